#include "design/generator/app/in_windows.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>

#include "design/generator/driver/windows_ui.h"
#include "platform/appframe/qt/windows.h"
#include "platform/appframe/script.h"
#include "platform/forms/app.h"
#include "platform/forms/qt/renderer.h"
#include "platform/forms/runtime.h"

namespace generator::app {

namespace forms = platform::forms;
namespace fqt = platform::forms::qt;

int RunInWindows(const StartInput& input, DesignDatabase& db, const GenerationSteps& steps) {
  if (!appframe::qt::OpenDisplay("telmir", "without --gui")) return 1;
  // A run may be long: nothing reads its journal.
  forms::GetJournal().SetEnabled(false);
  fqt::Renderer renderer;
  fqt::WindowUser user(renderer);
  GeneratorMainWindow main_window;
  GenStatusWindow progress;
  WindowsUi ui(main_window, progress,
               {[&renderer] {
                  renderer.Sync();
                  QCoreApplication::processEvents();
                },
                [] {
                  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->clear();
                }});
  int status = kExitDone;
  // The whole run happens while the main window is being loaded.
  main_window.LoadEvent += [&] { status = RunGenerator(input, ui, db, steps); };
  try {
    main_window.Load();
    if (main_window.Loaded()) main_window.Unload();
  } catch (const forms::RuntimeError& e) {
    std::cerr << "telmir: run-time error " << e.number() << ": " << appframe::EscapeControls(e.what()) << "\n";
    return 1;
  }
  return status;
}

}  // namespace generator::app
