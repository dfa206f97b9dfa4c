#include "design/builder/project_files/project_settings.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/menu.h"

namespace project_files {

namespace forms = platform::forms;

std::function<void(const std::string&)> gWriteGenList;

namespace {

std::string Look(const std::string& file, const std::string& command, const std::string& search, std::string& value) {
  std::string result;
  WOLK_EditTextFile("N", file, file, file, "ONE", command, search, "", value, result);
  return result;
}

bool Found(const std::string& file, const std::string& text) {
  std::string value;
  return Look(file, "SEARCH_INFO", text, value) == "Y";
}

bool Exists(const std::string& file) {
  std::string value;
  return Look(file, "TRY_OPEN", "", value) == "Y";
}

// A quoted value without its quotes; a value of fewer than two characters
// stands for no value.
std::string Unquoted(const std::string& value) { return value.size() >= 2 ? value.substr(1, value.size() - 2) : ""; }

// The dataset setup script's TP environment check; "" or "TPENV" with the
// message in `message`.
std::string CheckTpEnvironment(const std::string& directory, std::string& message) {
  gVsTpEnvironment.clear();
  const std::string dataset = platform::ToUpperAscii(platform::Trim(design::gVsDataset));
  std::string candidate;
  if (FindDatasetSetupFile(directory, candidate)) {
    std::string value;
    if (Look(candidate, "GET_INFO_EOL", "TPEnvironment=", value) == "Y") gVsTpEnvironment = value;
    if (IsTpEnvironmentText(gVsTpEnvironment)) return "";
    message = "'TPEnvironment' invalid in the Dataset setup file '" + candidate + "'.";
    return "TPENV";
  }
  std::string enable;
  if (appservices::LookUpDatasetKey(dataset, "EnableTp=", enable) == "Y" && (enable == "Y" || enable == "Ylong")) {
    message = "Your Dataset is set up for TP usage but the required Dataset setup file '" + candidate +
              "' is not found.";
    return "TPENV";
  }
  return "";
}

template <class T>
T* On(const std::string& name, int index = -1) {
  auto* frame = appservices::gVoMdiFrame;
  return frame ? dynamic_cast<T*>(frame->Find(name, index)) : nullptr;
}

}  // namespace

bool FindDatasetSetupFile(const std::string& directory, std::string& path) {
  const std::string dataset = platform::ToUpperAscii(platform::Trim(design::gVsDataset));
  const bool long_names = Directories().tp_long_names == "Y";
  path = directory + "\\" + dataset + (long_names ? "_SETUP.COM" : "S.COM");
  if (Exists(path)) return true;
  path = directory + "\\" + dataset + (long_names ? "_SETUP.BAT" : "S.BAT");
  if (Exists(path)) return true;
  path = platform::ToLowerAscii(directory) + "\\" + platform::ToLowerAscii(dataset) +
         (long_names ? "_setup.csh" : "s.csh");
  return Exists(path);
}

bool ReadProjectConstant(const std::string& file, const std::string& label, bool quoted, std::string& value) {
  std::string rest;
  if (Look(file, "GET_INFO_EOL", label, rest) != "Y") return false;
  value = quoted ? Unquoted(rest) : rest;
  return true;
}

void SetProjectCommands() {
  const std::string& type = design::gVsProjectType;
  const bool server_only = type == "ServerOnly";
  const bool web = !server_only && gVsClientKind == "VBS20";
  const bool vb = !server_only && !web;
  const bool client_only = type == "ClientOnly";
  // The toolbar's picture refresh reads the client kind from the window state.
  appservices::gVsProjectClient = gVsClientKind == "VBS20" ? "VBS20" : "VB";
  auto show = [](const char* name, bool visible) {
    if (auto* m = On<forms::MenuItem>(name)) m->SetVisible(visible);
  };
  show("openvb_m_item", !web);
  show("openalx_m_item", web);
  show("prjrnweb_m_item", web);
  for (int row : {0, 1})
    if (auto* c = On<forms::Control>("toolbar_img_vbent", row)) c->SetEnabled(!web);
  show("prjms_m_item", vb);
  show("project_sep_2", vb);
  show("prjmk_m_item", vb);
  show("prjrn_m_item", vb);
  show("srvdll_m_item", server_only);
  show("srvexe_m_item", server_only);
  show("project_sep_6", vb && !client_only);
  show("prjsplit_item", vb && !client_only);
  show("srvcom_m_item", !server_only && client_only);
}

void bldrReadProjectSettings(std::string& project, std::string& status) {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  appservices::SetProgressTextColor(0x000000);
  appservices::ShowProgress(0);
  appservices::SetStatusText("Getting information from Project MDIform file...");
  status.clear();
  const BuilderDirectories dirs = Directories();
  const std::string file = dirs.project + "\\" + project + "M.FRM";
  if (!Exists(file)) {
    status = "OPEN";
    forms::Screen().SetMousePointer(forms::vbDefault);
    appservices::HideProgress();
    return;
  }
  appservices::ShowProgress(17);
  // The middleware and the TP environment are read before the checks that
  // may still refuse the project; a refusal puts them back.
  const std::string kept_mware = CurrMware, kept_tp_environment = gVsTpEnvironment;
  status = "CURR";
  std::string value;
  if (ReadProjectConstant(file, "Const CurrMware = ", true, value)) {
    CurrMware = value;
    status.clear();
  }
  if (status.empty()) {
    status = "V21";
    if (Found(file, "Const CurrVBversion = ")) status.clear();
  }
  appservices::ShowProgress(34);
  if (status.empty()) {
    std::string message;
    status = CheckTpEnvironment(dirs.project, message);
    if (!status.empty()) project = message;
  }
  if (status.empty()) {
    const std::string leaving = platform::Trim(appservices::gVsProject);
    if (!leaving.empty() && gWriteGenList) gWriteGenList(leaving);
    ODBCType = ReadProjectConstant(file, "Const ODBCType = ", true, value) ? value : "ODBCdrvVNX";
    appservices::SetProgressTextColor(0xFFFFFF);
    appservices::ShowProgress(51);
    TbarMode = ReadProjectConstant(file, "Const TbarMode = ", false, value) ? value : "0";
    appservices::ShowProgress(68);
    SbarMode = ReadProjectConstant(file, "Const SbarMode = ", false, value) ? value : "0";
    appservices::ShowProgress(85);
    ToolTips = ReadProjectConstant(file, "Const ToolTips = ", true, value) ? value : "Y";
    gVsClientKind = "VB";
    const std::string q = "\"";
    if (Found(file, "VERSION 4")) {
      CurrVBversion = Found(file, "Const CurrVBversion = " + q + "VB432" + q) ? "VB432" : "VB4";
    } else if (Found(file, "Const CurrVBversion = " + q + "VB5" + q)) {
      CurrVBversion = "VB5";
    } else if (Found(file, "Const CurrVBversion = " + q + "VBS20" + q)) {
      CurrVBversion = "VB5";
      gVsClientKind = "VBS20";
    } else {
      CurrVBversion = "VB3";
    }
    design::gVsProjectType =
        ReadProjectConstant(file, "Const ProjectType = ", true, value) ? value : std::string("ClientAndServer");
    SetProjectCommands();
    appservices::ShowProgress(100);
  } else {
    CurrMware = kept_mware;
    gVsTpEnvironment = kept_tp_environment;
  }
  appservices::HideProgress();
  appservices::SetStatusText("Completed");
  forms::Screen().SetMousePointer(forms::vbDefault);
}

}  // namespace project_files
