// What the start-up windows set on the main window (gVoMdiFrame): the status
// text panel "status_bar_info" and the progress indicator "percent_ind".
// The controls are looked up by name, so any main window that declares them
// serves; without a main window the calls only keep the status text.
//
// The neighbouring windows that the start-up windows open (the workflow
// start aid, the Guide Me window) belong to the guided workflow, which this
// library cannot reach: the main window installs them here when it is made.
#pragma once

#include <functional>
#include <string>

#include "platform/forms/types.h"

namespace platform::forms {
class Form;
class Control;
class CommandButton;
}  // namespace platform::forms

namespace appservices {

void SetStatusText(const std::string& text);
// Shows the indicator at `percent`.
void ShowProgress(int percent);
void HideProgress();
void SetProgressTextColor(platform::forms::Color color);

// Centres a window on the screen.
void CentreOnScreen(platform::forms::Form& form);

// A button of an explorer that acts when the left mouse button goes down
// on it; the click that follows such a press does not act again (`pressed`
// remembers the press), a click without a press (the keyboard) acts.
void WirePressButton(platform::forms::CommandButton& button, bool& pressed, std::function<void()> action);

// Shows the workflow start aid window "wflow2_aid" modally.
extern std::function<void()> gShowWorkflowStartAid;
// Sets guide_form_modal.guide_id and shows the Guide Me window modally.
extern std::function<void(const std::string& guide_id)> gShowGuideModal;

}  // namespace appservices
