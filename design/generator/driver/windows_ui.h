// The generator's two windows and what it shows in them: the main window
// PRAVIKGEN (loaded for the whole run, never shown) and the progress window
// gen_status that the user follows, each with the status strip status_bar
// and its panel status_bar_info; message boxes and input dialogs titled
// "PRAVIK Generator". Built on the form run time, so that a program in
// windows draws them and a test reads them from the model.
#pragma once

#include <functional>
#include <memory>

#include "design/generator/driver/ui.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace generator {

class GeneratorMainWindow : public platform::forms::MdiForm {
 public:
  GeneratorMainWindow();
  platform::forms::PictureBox status_bar{this, "status_bar"};
  platform::forms::Panel3D status_bar_info{this, "status_bar_info"};
};

class GenStatusWindow : public platform::forms::Form {
 public:
  GenStatusWindow();
  platform::forms::PictureBox status_bar{this, "status_bar"};
  platform::forms::Panel3D status_bar_info{this, "status_bar_info"};
};

// The user interface of a run in windows.
class WindowsUi : public GeneratorUi {
 public:
  // What the desktop the windows are on does for the run.
  struct Desktop {
    std::function<void()> pump;             // lets pending events run (repaints)
    std::function<void()> clear_clipboard;  // empties the system clipboard
  };
  WindowsUi(GeneratorMainWindow& main, GenStatusWindow& status, Desktop desktop = {});
  void ClearClipboard() override;
  void ShowProgressWindow() override;
  void MainStatus(std::string_view text) override;
  void ProgressStatus(std::string_view text) override;
  void MessageBox(std::string_view text) override;
  void ActivateWindow() override;
  std::optional<std::string> InputBox(std::string_view prompt, bool masked) override;
  void BusyPointer(bool busy) override;
  void PumpEvents() override;
  void RunSummary(std::string_view text) override;
  void CloseProgressWindow() override;

 private:
  GeneratorMainWindow& main_;
  GenStatusWindow& status_;
  Desktop desktop_;
};

}  // namespace generator
