#include "platform/appframe/qt/windows.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "platform/appframe/script.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/qt/renderer.h"
#include "platform/forms/runtime.h"

namespace appframe::qt {

namespace forms = platform::forms;

bool OpenDisplay(const std::string& program, const std::string& otherwise) {
  namespace fqt = forms::qt;
  if (const std::string reason = fqt::DisplayUnreachable(); !reason.empty()) {
    const char* display = std::getenv("DISPLAY");
    std::cerr << program << ": no display is reachable for its windows (DISPLAY="
              << EscapeControls(display ? display : "") << ": " << reason << "); start it on a desktop or under Xvfb, or "
              << otherwise << "\n";
    return false;
  }
  fqt::EnsureApplication(false);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    forms::Screen().Width = area.width() * forms::Screen().TwipsPerPixelX;
    forms::Screen().Height = area.height() * forms::Screen().TwipsPerPixelY;
  }
  return true;
}

int RunInWindows(const std::string& program, const std::string& journal_path, const std::function<bool()>& start,
                 const std::function<bool()>& running) {
  namespace fqt = forms::qt;
  if (!OpenDisplay(program, "run it headless with --script FILE")) return 1;
  forms::GetJournal().SetEnabled(!journal_path.empty());
  int rc = 0;
  {
    fqt::Renderer renderer;
    fqt::WindowUser user(renderer);
    try {
      if (start()) renderer.RunWhile([&] { return !forms::Ended() && running(); });
    } catch (const forms::RuntimeError& e) {
      std::cerr << program << ": run-time error " << e.number() << ": " << EscapeControls(e.what()) << "\n";
      rc = 1;
    } catch (const std::exception& e) {
      std::cerr << program << ": " << EscapeControls(e.what()) << "\n";
      rc = 1;
    }
  }
  if (!WriteJournal(program, journal_path) && rc == 0) rc = 1;
  return rc;
}

int RunToolInWindows(int argc, char** argv, HeadlessProgram& p) {
  std::string journal_path;
  std::vector<const char*> own{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--gui") continue;
    if (arg == "--script") {
      std::cerr << p.usage;
      return 2;
    }
    if (arg == "--journal" && i + 1 < argc) journal_path = argv[++i];
    else own.push_back(argv[i]);
  }
  if (!CheckJournal(p.name, journal_path)) return 2;
  const CommandLineInfo cmd = ParseCommandLine(static_cast<int>(own.size()), own.data());
  bool started = false;
  int rc = RunInWindows(
      p.name, journal_path, [&] { return started = p.start(cmd); },
      [&] {
        forms::MdiForm* frame = p.frame();
        return frame != nullptr && frame->Loaded();
      });
  // The exit code of a program that ended at its start-up.
  if (!started && rc == 0 && p.ending) (void)p.ending(false, rc);
  if (p.finish) p.finish();
  if (!forms::Ended()) forms::End();
  return rc;
}

}  // namespace appframe::qt
