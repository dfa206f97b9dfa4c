// What the renderer's tests share: an offscreen application and a
// comparison of a form's widgets with its model.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/qt/renderer.h"

namespace platform::forms::qt::testing {

// Every difference between the shown window of `form` and the model: the
// window's caption and client size (the form's, or larger where the controls
// shown need more, an MDI child only taller; a maximised window's is the
// screen's), and for each control with a widget its
// place and size in pixels, its container, caption or text, Enabled and
// Visible; for each menu item its caption, Enabled and Visible. Empty when
// they agree.
std::vector<std::string> Differences(const Renderer& renderer, const Form& form);

}  // namespace platform::forms::qt::testing
