// The placing of a dialog whose controls were given no place: its fields
// in rows, each with its label on the left, a button that belongs to a field
// beside it, check boxes, option buttons, lists and texts in rows of their
// own, and the dialog's OK, Cancel and Help buttons in a column on the
// right. The dialog is made as large as what it holds and is centred on the
// screen. Controls that already have a place or a size keep them.
#pragma once

#include <map>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace appframe {

// `labels`: the label of a field where the dialog names one; `right`: the
// buttons of the right-hand column, in order.
void LayOutDialog(platform::forms::Form& dialog,
                  const std::map<const platform::forms::Control*, platform::forms::Label*>& labels,
                  const std::vector<platform::forms::CommandButton*>& right);

// Moves `form` to the middle of the screen, as large as it is.
void CentreOnScreen(platform::forms::Form& form);

// A label's text made from a control's name: "new_password" gives
// "New password:".
std::string LabelFromName(const std::string& name);

}  // namespace appframe
