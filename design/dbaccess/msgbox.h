// The message and input boxes of the access library. Every box goes through
// glo_MsgBox, the one place that hands it to the form run time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace design {

// Button and icon flags, and the answers.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbYesNo = 4;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// Shows a message box and returns the button pressed.
int glo_MsgBox(std::string_view prompt, int buttons, std::string_view title);

// Shows an input box; nullopt when the user cancels.
std::optional<std::string> glo_InputBox(std::string_view prompt, std::string_view title,
                                        std::string_view default_answer);

// Who answers the boxes until the form run time is linked in: tests and
// batch programs install an answerer. Without one, a box is written to
// standard error and answered with its default button (the input box with
// its default answer).
using MsgBoxAnswerer = std::function<int(std::string_view prompt, int buttons, std::string_view title)>;
using InputBoxAnswerer =
    std::function<std::optional<std::string>(std::string_view prompt, std::string_view title, std::string_view def)>;
void SetMsgBoxAnswerer(MsgBoxAnswerer answerer);
void SetInputBoxAnswerer(InputBoxAnswerer answerer);

}  // namespace design
