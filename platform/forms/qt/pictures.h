// The pictures of the Qt view. The model knows a picture only by its name
// ("toolbar_img_first_up", "nav_next"); the view draws one for each word it
// knows, at the size asked, in the state the name ends with ("_up", "_down",
// "_disabled").
#pragma once

#include <QPixmap>
#include <QSize>
#include <string>
#include <string_view>

namespace platform::forms::qt {

// The picture drawn for `name`; a null pixmap when no word of the name is
// one the view draws.
QPixmap DrawPicture(std::string_view name, QSize size);

// The picture of an image list's key, a drag picture or a window icon
// ("MODULE", "MOD_INCONSISTENT", "MODULE_DRAG", "NO_DROP", "img_min_dict"):
// what DrawPicture draws for the name; else a picture of the kind the words
// of the name tell (a folder for a project, a table, a module), with a mark
// for the state they tell (inconsistent, selected, being dragged); a name of
// no kind known is a tile with its first letter. Never null.
QPixmap DrawSymbol(std::string_view name, QSize size);

// The word of a picture's name, shown where no picture is drawn for it:
// "toolbar_img_vbrun_up" is "vbrun".
std::string PictureWord(std::string_view name);

}  // namespace platform::forms::qt
