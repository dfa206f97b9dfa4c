// Values that the code emitters write into generated code and use to size
// and place generated controls. Set once by the start-up; the emitters read
// them and never change them, the top toggle excepted.
#pragma once

#include <string_view>

namespace generator {

// Texts for flag and truth values in generated code.
inline constexpr std::string_view kGenTrueFlag = "-1";
inline constexpr std::string_view kGenFalseFlag = "0";
inline constexpr std::string_view kGenOneFlag = "1";
inline constexpr std::string_view kGenTrueWord = "True";
inline constexpr std::string_view kGenFalseWord = "False";

// Twips to the extent unit of generated controls.
inline constexpr double kTwipsToExtent = 1.76;
// Width in twips per display position of a field.
inline constexpr int kTwipsPerDisplayPosition = 160;
// Width in twips per character of a caption or label text.
inline constexpr int kTwipsPerCaptionChar = 120;
// Extra width of a panel, check box or option button.
inline constexpr int kPanelExtraWidth = 90;
// Extra width of a combo box.
inline constexpr int kComboExtraWidth = 375;
// Upward shift in twips of a field's top (check boxes excepted; three times
// that for an option button).
inline constexpr int kFieldTopShift = 60;
// Tops that stand in, in turn with 0, for a stored top above this limit.
inline constexpr int kLargeTopLimit = 99999;
inline constexpr int kLargeTopAlternate = 100;
// Base added to a field's input order to give its stacking order in the web
// layout.
inline constexpr int kWebStackingBase = 100;

// The top of the next field whose stored top is above kLargeTopLimit: 0 first,
// then kLargeTopAlternate, and so on in turn, shared by all emitters of a run.
int TakeLargeFieldTop();

// Puts the toggle back to its start (0 first); done by the start-up.
void ResetGenerationConstants();

}  // namespace generator
