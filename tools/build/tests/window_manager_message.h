// What a window manager sends a client window, sent from a test as the
// manager sends it (on the X display of the program's windows).
#pragma once

namespace voltane::testing {

// The message for a press on the window's caption help button
// (WM_PROTOCOLS with _NET_WM_CONTEXT_HELP); false when the display cannot be
// opened or the message not sent.
bool SendContextHelpMessage(unsigned long window);

}  // namespace voltane::testing
