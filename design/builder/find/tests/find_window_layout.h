// What the find windows' template (find_window.cpp) lays over each other
// on purpose: the exceptions that the layout checks of the programs that
// show find windows (the builder, the utility) give the Qt view's check.
#pragma once

#include <vector>

#include "platform/forms/qt/layout_check.h"

namespace find::testing {

inline const std::vector<platform::forms::qt::StackedOnPurpose> kFindWindowStacked = {
    {"*_sB", "picture_hide_buttons", "com_*", "the find windows' picture box covers the buttons that only the keys press"},
    {"*_sB", "t_com_surrounding", "*", "the area round a find window's buttons lies beneath them and the list's edge"},
    {"*_sB", "t_tsel*", "Pan_tsel*", "a find window's selection label reaches into the top edge of its box's panel"},
};

}  // namespace find::testing
