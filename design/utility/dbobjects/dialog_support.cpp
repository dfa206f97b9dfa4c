#include "design/utility/dbobjects/dialog_support.h"

#include <cstdlib>
#include <cstdio>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/settings.h"
#include "design/dbaccess/session_state.h"
#include "design/utility/dbobjects/sql_script.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/base/windir.h"
#include "platform/base/winpath.h"

namespace dbobjects {

namespace forms = platform::forms;

std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string WindowsDir() { return platform::WindowsDirectory().string(); }

std::string ProjectBaseDirectory(const std::string& dataset) {
  const auto value = appservices::GetDatasetKey(dataset, "ProjectDirectory=");
  if (!value) return "";
  const std::string v = platform::Trim(*value);
  const auto at = platform::ToUpperAscii(v).find("\\PROJ");
  if (at == std::string::npos || at == 0) return "";
  return v.substr(0, at);
}

std::string WorkDirectory(const std::string& dataset) {
  if (const std::string temp = platform::Trim(EnvValue("TEMP")); !temp.empty()) return temp;
  if (std::string base = ProjectBaseDirectory(dataset); !base.empty()) return base;
  return WindowsDir();
}

void WireDialogKeys(forms::Form& form, forms::CommandButton& help, forms::CommandButton& cancel,
                    forms::Panel3D& guide, const std::string& topic, const std::string& guide_id,
                    bool skip_field_check) {
  appservices::WireHelpKeys(form, help, cancel, topic);
  auto show = [guide_id, skip_field_check] {
    if (!appservices::gShowGuideModal) return;
    if (skip_field_check) appservices::gVsSkipFieldCheck = "Y";
    appservices::gShowGuideModal(guide_id);
    if (skip_field_check) appservices::gVsSkipFieldCheck = "N";
  };
  guide.MouseDown += [show](int, int, forms::Twips, forms::Twips) { show(); };
  form.KeyDown += [show](int& key, int shift) {
    if (key == 71 && (shift & 4) != 0) show();
  };
}

void SetUpDialog(forms::Form& form, const std::string& caption, int border, forms::Twips width, forms::Twips height,
                 const DialogParts& parts, const std::string& topic, const std::string& guide_id) {
  form.Caption = caption;
  form.BorderStyle = border;
  form.MinButton = form.MaxButton = false;
  form.SetClientSize(width, height);
  parts.cancel.Caption = "&Cancel";
  parts.cancel.Cancel = true;
  parts.help.Caption = "He&lp";
  parts.guide.Caption = "Guide Me";
  if (parts.ok != nullptr) {
    parts.ok->Caption = "&OK";
    parts.ok->Default = true;
  }
  WireDialogKeys(form, parts.help, parts.cancel, parts.guide, topic, guide_id, parts.skip_field_check_around_guide);
}

void DrawGuideLine(forms::Panel3D& guide, forms::LineControl& line) {
  line.SetContainer(&guide);
  line.X1 = 60;
  line.X2 = guide.Width - 60;
  line.Y1 = line.Y2 = guide.Height - 75;
}

void PlaceButtonRow(std::initializer_list<forms::CommandButton*> buttons, forms::Twips top, forms::Twips left,
                    forms::Twips width) {
  for (forms::CommandButton* b : buttons) {
    b->Move(left, top, width, 375);
    left += width + 120;
  }
}

void KeptLogin::Keep() {
  connected = design::gVsDataset;
  source = design::gVsDataSource;
  user = design::gVsDbUser;
  password = design::gVsDbPassword;
}

int KeptLogin::LoginAgain() {
  design::gVsDataSource = source;
  std::string u = user, p = password;
  const int rc = appservices::WOLK_SrvLogin("", u, p);
  connected = design::gVsDataset;
  return rc;
}

void KeptLogin::PutBack() {
  design::gVsDataSource = source;
  design::gVsDbUser = user;
  design::gVsDbPassword = password;
  if (platform::Trim(connected).empty()) LoginAgain();
  password.clear();
}

forms::Form* gVoDialogForm = nullptr;

DialogFormScope::DialogFormScope(forms::Form& form) : prompt_parent_before_(design::gVoPromptParent) {
  gVoDialogForm = &form;
  design::gVoPromptParent = &form;
  design::SetPromptParentRepaint([&form] { form.Refresh(); });
}

DialogFormScope::~DialogFormScope() {
  design::SetPromptParentRepaint(nullptr);
  design::gVoPromptParent = prompt_parent_before_;
  gVoDialogForm = nullptr;
}

bool CreateEmptyFile(const std::string& path) {
  // A new empty file renamed into place: a link at the name is never written
  // through.
  return platform::WriteFileAtomically(NativeFilePath(path), "");
}

// Whether `path` is a regular file that opens to be read; whoever reads it
// bounds what is read.
bool CanReadFile(const std::string& path) {
  std::FILE* f = platform::OpenRegularForReading(NativeFilePath(path).c_str(), static_cast<std::size_t>(-1));
  if (f) std::fclose(f);
  return f != nullptr;
}

}  // namespace dbobjects

namespace dbobjects {
std::string JoinDir(const std::string& dir, const std::string& name) {
  return dir + (platform::IsWindowsStylePath(dir) ? "\\" : "/") + name;
}
}  // namespace dbobjects
