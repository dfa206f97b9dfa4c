// Where the controls of the design-module wizards and their twin windows
// sit, in twips inside their containers: a page's instruction text on top,
// fields with their captions to the left, the page's buttons in one row at
// the bottom right with the Guide Me panel left of them, and the choosers
// (the list on offer on the left, the move buttons between, the chosen
// list with its order buttons on the right).
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace wizards {

class ColumnLists;

namespace layout {

using platform::forms::Twips;

// A wizard page (a frame of the window) and the window around its pages.
inline constexpr Twips kPageLeft = 60, kPageTop = 60, kPageWidth = 9600, kPageHeight = 6000;
inline constexpr Twips kWindowWidth = kPageLeft * 2 + kPageWidth, kWindowHeight = kPageTop * 2 + kPageHeight;
// Inside a page: the margin, the instruction text's row and the button row.
inline constexpr Twips kMargin = 120, kTextTop = 300, kTextHeight = 315;
inline constexpr Twips kButtonWidth = 1080, kButtonHeight = 360, kGap = 60;
inline constexpr Twips kButtonTop = kPageHeight - kButtonHeight - 120;
// A field's height and the distance from one field row to the next.
inline constexpr Twips kFieldHeight = 315, kRow = 420;

struct Spot {
  platform::forms::Control* control;
  Twips left, top, width, height;
};
void Place(std::initializer_list<Spot> spots);

// A caption to the left of its field, both on the row at `top`.
void PlaceField(platform::forms::Control& caption, platform::forms::Control& field, Twips left, Twips top,
                Twips caption_width, Twips width, Twips height = kFieldHeight);

// The instruction text across the top of a page `width` wide.
void PlaceText(platform::forms::Control& text, Twips width = kPageWidth);

// Buttons of one size in one row at `top`, the first leftmost, the last
// ending at `right`.
void PlaceButtonRow(std::initializer_list<platform::forms::Control*> from_left, Twips right, Twips top,
                    Twips width = kButtonWidth);

// The Column Information frame across `width`: description and domain in
// the left half, data type and control type in the right one, each value
// beside its caption (`t_descr` and `t_dtype` may be absent). `marker`,
// when given, sits after the control type.
struct ColumnInfoParts {
  platform::forms::Label *t_descr, *t_domain, *t_dtype, *t_cntrl, *descr, *domain, *dtype, *cntrl;
  platform::forms::Control* marker = nullptr;
};
inline constexpr Twips kColumnInfoHeight = 1020;
void PlaceColumnInfo(platform::forms::Frame& frame, const ColumnInfoParts& parts, Twips left, Twips top, Twips width);

// A chooser in the area `left`, `top`, `width` x `height`: `available` on
// the left, the move buttons between, the lists of `included` (one shown
// at a time) on the right under the tab strip `tabs` (if any), the order
// buttons right of them.
struct ChooserParts {
  platform::forms::ListBox* available;
  std::vector<platform::forms::ListBox*> included;
  platform::forms::CommandButton *right_one, *right_all, *left_one, *left_all, *up, *down;
  platform::forms::TabStrip* tabs = nullptr;
};
// The left and the width of the included lists of a chooser so placed.
struct ChooserColumns {
  Twips list_width, included_left;
};
ChooserColumns PlaceChooser(const ChooserParts& parts, Twips left, Twips top, Twips width, Twips height);

// The column lists of a form: the chooser with its tab strip, and under
// the included lists the caption row of the extra tabs.
void PlaceColumnLists(ColumnLists& lists, Twips left, Twips top, Twips width, Twips height);

}  // namespace layout
}  // namespace wizards
