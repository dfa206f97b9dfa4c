#include "design/builder/app/in_windows.h"

#include <iostream>

#include "design/builder/mainwindow/main_window.h"
#include "platform/appframe/script.h"
#include "platform/forms/form.h"
#include "platform/forms/qt/renderer.h"
#include "platform/forms/runtime.h"

namespace builder_app {

namespace forms = platform::forms;

int RunInWindows(mainwindow::MainMenu& frame, const std::string& journal_path) {
  namespace fqt = forms::qt;
  fqt::EnsureApplication(false);
  forms::GetJournal().SetEnabled(!journal_path.empty());
  int rc = 0;
  fqt::Renderer renderer;
  fqt::WindowUser user(renderer);
  try {
    frame.Show();
    renderer.RunWhile([&] { return frame.Loaded(); });
  } catch (const std::exception& e) {
    std::cerr << "ornave: " << e.what() << "\n";
    rc = 1;
  }
  if (!appframe::WriteJournal("ornave", journal_path) && rc == 0) rc = 1;
  if (frame.Loaded() && !forms::Ended()) forms::End();
  return rc;
}

}  // namespace builder_app
