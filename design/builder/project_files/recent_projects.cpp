#include "design/builder/project_files/recent_projects.h"

#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/form.h"
#include "platform/forms/menu.h"

namespace project_files {

namespace forms = platform::forms;

namespace {

forms::MenuItem* Item(int k) {
  auto* frame = appservices::gVoMdiFrame;
  return frame ? dynamic_cast<forms::MenuItem*>(frame->Find("project" + std::to_string(k) + "_item")) : nullptr;
}

std::string Caption(int k) {
  forms::MenuItem* m = Item(k);
  return m ? m->Caption : std::string();
}

void SetCaption(int k, const std::string& caption) {
  if (forms::MenuItem* m = Item(k)) m->Caption = caption;
}

}  // namespace

void bldrUpdateRecentProjects(std::string& result) {
  const std::string project = appservices::gVsProject;
  std::vector<std::string> kept;
  for (int k = 1; k <= 5; ++k) kept.push_back(Caption(k));
  SetCaption(1, "&1 " + project);
  std::vector<std::string> list;
  for (const std::string& caption : kept) {
    if (caption.size() >= 4 && caption.substr(3) == project) continue;
    if (list.size() < 4) list.push_back(caption);
  }
  list.resize(4);
  for (int k = 2; k <= 5; ++k) {
    std::string entry = list[static_cast<std::size_t>(k - 2)];
    if (!entry.empty()) entry.replace(0, std::min<std::size_t>(2, entry.size()), "&" + std::to_string(k));
    SetCaption(k, entry);
  }
  const std::string file = appservices::SettingsFile();
  const std::string work = appservices::SettingsWorkFile();
  const std::string prefix = platform::ToUpperAscii(platform::Trim(design::gVsDataset));
  for (int k = 1; k <= 5; ++k) {
    const std::string caption = Caption(k);
    std::string value = caption.size() > 3 ? caption.substr(3) : std::string();
    WOLK_EditTextFile("Y", file, work, file, "ONE", "REPL_ENDOF_LINE", prefix + "PROJ" + std::to_string(k) + "=", "",
                      value, result);
  }
}

}  // namespace project_files
