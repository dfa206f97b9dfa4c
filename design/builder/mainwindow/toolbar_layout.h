// The toolbar layout of the main window: the 26 buttons with their settings
// words, their places before any setting is applied and the built-in
// default layout; the reading of a stored slot value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mainwindow {

struct ToolbarButton {
  const char* control;  // "toolbar_img_" + word in lower case
  const char* word;     // the settings word
  int initial_left;
  int default_left[2];
  bool default_shown[2];
  const char* picture;  // the picture word: "toolbar_img_" + it + "_up", "_down", "_disabled"
  const char* status;   // the status text on a toolbar row
  const char* tip;
};

// The button of a toolbar image's control name; nullptr when none.
const ToolbarButton* ToolbarButtonNamed(std::string_view control);

inline constexpr int kToolbarButtons = 26;

// The 26 buttons in settings-word order (the order of load and save).
const ToolbarButton (&ToolbarCatalogue())[kToolbarButtons];

// "Toolbar" + row (1 or 2) + word + "=".
std::string ToolbarSlotLabel(int row, std::string_view word);

// The number at the start of a text, blanks ignored wherever they stand,
// rounded to the nearest whole number (halves to the even neighbour); 0 when
// the text does not begin with a number.
double LeadingNumber(std::string_view text);

struct ToolbarSlot {
  bool shown;
  int left;
};
// A stored slot value: negative means hidden at -value - 1, else shown at
// value - 1. nullopt when the value lies outside the 16-bit range (the
// button then keeps its place).
std::optional<ToolbarSlot> ParseToolbarSlot(std::string_view value);
// The text stored for a button: left + 1, negated when hidden; nullopt when
// it does not fit 16 bits.
std::optional<std::string> ToolbarSlotText(int left, bool shown);

}  // namespace mainwindow
