// The message and input boxes of the access library. Every box goes through
// glo_MsgBox and glo_InputBox, which hand it to the form run time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/forms/msgbox.h"

namespace design {

using platform::forms::vbCancel;
using platform::forms::vbDefaultButton2;
using platform::forms::vbExclamation;
using platform::forms::vbInformation;
using platform::forms::vbNo;
using platform::forms::vbOK;
using platform::forms::vbOKOnly;
using platform::forms::vbYes;
using platform::forms::vbYesNo;

// Shows a message box and returns the button pressed.
int glo_MsgBox(std::string_view prompt, int buttons, std::string_view title);

// Shows an input box; a cancelled box gives the empty text.
std::string glo_InputBox(std::string_view prompt, std::string_view title, std::string_view default_answer);

// Batch programs (the demo loader) and tests may answer the boxes themselves
// instead of the form run time; nullptr hands them back. An input answerer
// returns nullopt for Cancel.
using MsgBoxAnswerer = std::function<int(std::string_view prompt, int buttons, std::string_view title)>;
using InputBoxAnswerer =
    std::function<std::optional<std::string>(std::string_view prompt, std::string_view title, std::string_view def)>;
void SetMsgBoxAnswerer(MsgBoxAnswerer answerer);
void SetInputBoxAnswerer(InputBoxAnswerer answerer);

}  // namespace design
