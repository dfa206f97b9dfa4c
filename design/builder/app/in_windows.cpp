#include "design/builder/app/in_windows.h"

#include "design/builder/mainwindow/main_window.h"
#include "platform/appframe/qt/windows.h"
#include "platform/forms/printer.h"
#include "platform/forms/runtime.h"

namespace builder_app {

namespace forms = platform::forms;

int RunInWindows(mainwindow::MainMenu& frame, const std::string& journal_path) {
  // A person at the windows prints on the system's default printer.
  forms::Printer().SystemPrinter = true;
  const int rc = appframe::qt::RunInWindows(
      "ornave", journal_path,
      [&] {
        frame.Show();
        return true;
      },
      [&] { return frame.Loaded(); });
  if (frame.Loaded() && !forms::Ended()) forms::End();
  forms::Printer().SystemPrinter = false;
  return rc;
}

}  // namespace builder_app
