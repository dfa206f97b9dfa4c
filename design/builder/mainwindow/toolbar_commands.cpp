// The toolbar layout of the main window: loaded from the settings file at
// start-up, stored by the Customize Toolbars dialog.
#include <algorithm>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/main_window.h"
#include "design/builder/mainwindow/toolbar_layout.h"
#include "design/builder/project_files/edit_text_file.h"
#include "platform/forms/app.h"

namespace mainwindow {

namespace forms = platform::forms;

void MainMenu::bldrLoadToolbarLayout() {
  std::string value;
  for (int row = 1; row <= 2; ++row) {
    for (const ToolbarButton& b : ToolbarCatalogue()) {
      value.clear();
      if (LookUp(ToolbarSlotLabel(row, b.word), value) != "Y") continue;
      const auto slot = ParseToolbarSlot(value);
      if (!slot) continue;
      forms::Image& image = ToolbarImage(b.control, row - 1);
      image.SetVisible(slot->shown);
      image.Left = slot->left;
    }
  }
  const std::pair<const char*, forms::PictureBox*> bars[] = {
      {"Toolbar1=", &tool_bar[0]}, {"Toolbar2=", &tool_bar[1]}, {"Statusbar=", &status_bar}};
  for (auto [label, bar] : bars) {
    value.clear();
    if (LookUp(label, value) != "Y") continue;
    if (value == "0") {
      bar->SetVisible(false);
    } else if (value == "1" || value == "2") {
      bar->Align = value == "1" ? 1 : 2;
      bar->SetVisible(true);
    }
  }
  LayoutBars();
  value.clear();
  const std::string answer = LookUp("ShowTooltips=", value);
  appservices::gVsShowTooltips = answer != "Y" || value == "1" ? "Y" : "N";
}

void MainMenu::SaveToolbarLayout() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  appservices::SetStatusText("Saving customizations...");
  appservices::SetProgressTextColor(forms::vbBlack);
  int percent = 4;
  appservices::ShowProgress(percent);
  const std::string file = appservices::SettingsFile();
  const std::string work = appservices::SettingsWorkFile();
  for (int row = 1; row <= 2; ++row) {
    for (const ToolbarButton& b : ToolbarCatalogue()) {
      forms::Image& image = ToolbarImage(b.control, row - 1);
      if (auto text = ToolbarSlotText(image.Left, image.Visible())) {
        std::string value = *text, result;
        project_files::WOLK_EditTextFile("Y", file, work, file, "ONE", "REPL_ENDOF_LINE", ToolbarSlotLabel(row, b.word),
                                         "", value, result);
      }
      if (std::string_view(b.word) != "Attributes" && std::string_view(b.word) != "Vbrun") {
        percent += 2;
        appservices::ShowProgress(percent);
      }
    }
  }
  forms::Screen().SetMousePointer(forms::vbDefault);
  appservices::SetStatusText("Completed");
  appservices::ShowProgress(100);
  appservices::HideProgress();
}

void MainMenu::DropOnRow(int row, forms::Control& source, forms::Twips x) {
  const std::string key = source.Tag;
  const ToolbarButton* b = nullptr;
  for (const ToolbarButton& candidate : ToolbarCatalogue()) {
    const std::string word = std::string(candidate.control).substr(12);
    if (key == "tbar_drag_" + word || key == candidate.control) b = &candidate;
  }
  if (!b) return;
  forms::Image& target = ToolbarImage(b->control, row);
  // Held at the row's left edge: a button left of it would not come back
  // as a shown button after the layout is stored.
  target.Left = std::max<forms::Twips>(0, x - gVfDragOffsetX);
  target.SetVisible(true);
  target.ZOrder(forms::vbBringToFront);
  if (key == b->control && source.index() != row) source.SetVisible(false);
}

void MainMenu::ApplyDefaultToolbarLayout() {
  for (int row = 0; row < 2; ++row) {
    for (const ToolbarButton& b : ToolbarCatalogue()) ToolbarImage(b.control, row).Left = b.default_left[row];
    for (const ToolbarButton& b : ToolbarCatalogue()) ToolbarImage(b.control, row).SetVisible(b.default_shown[row]);
  }
}

}  // namespace mainwindow
