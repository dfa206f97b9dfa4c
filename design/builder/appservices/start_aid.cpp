#include "design/builder/appservices/start_aid.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/dataset_check.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/info_windows.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/settings.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace appservices {

namespace forms = platform::forms;

std::string DemoUserName() { return GetSetting("DemoUserName=").value_or("admin"); }
std::string DemoPassword() { return GetSetting("DemoPassword=").value_or(""); }
std::string DemoMtsUserName() { return GetSetting("DemoMtsUserName=").value_or("sa"); }
std::string DemoMtsDataSource() { return GetSetting("DemoMtsDataSource=").value_or("PRAVIK_DEMO"); }

StartMini::StartMini() : Form("start_mini") {
  Caption = "Select Dataset";
  Width = 7000;
  Height = 5500;
  KeyPreview = true;
  for (forms::Control* c : std::initializer_list<forms::Control*>{&opt_newapp, &opt_other, &com_guide, &dset_info})
    c->SetContainer(&frame);
  chk_show.Caption = "Show this form at startup";
  chk_show.SetValue(forms::vbChecked);
  opt_newapp.Caption = "Predefined Demo Data Dictionary (Dataset KIVROD)";
  opt_newapp.SetValue(true);
  opt_other.Caption = "Other Dataset/Database";
  com_guide.Caption = "Guide Me";
  com_avhelp.Caption = "Available O&nline Help";
  com_aid.Caption = "Start &Aid";
  com_aid.Cancel = true;
  comQuit.Caption = "&Quit";
  comOK.Caption = "&OK";
  comOK.Default = true;

  LoadEvent += [this] {
    CentreOnScreen(*this);
    if (auto v = GetSetting("WOLKexeDirectory=")) gVsWolkExeDir = *v;
    dset_info.Caption =
        "In order to work in PRAVIK, you need a Dataset.\r\n"
        "The Dataset consists of a Repository (Design Database) and references to a file directory structure.\r\n"
        "For more information about Datasets and other PRAVIK concepts, press the Start Aid button.\r\n"
        "\r\n"
        "New Datasets are created in PRAVIK Utility, activated from the PRAVIK program group.\r\n"
        "\r\n"
        "Included in this kit is the predefined Dataset KIVROD, which contains:\r\n"
        "- A predefined demo Data Dictionary (data model) with a sample of tables in an Access compatible mdb "
        "file.\r\n"
        "- Predefined Server Projects for the VB4, 32 bits and VB5 environment (VB4_SRV and VB5_SRV).\r\n"
        "- Predefined Client Projects for the VB4, 32 bits and VB5 environment (VB4_CLI and VB5_CLI).\r\n"
        "The predefined projects do not contain any Design Modules.\r\n"
        "\r\n"
        "The KIVROD Dataset lets you try building a simple application, without first having to define a data "
        "model in the Data Dictionary.";
  };
  UnloadEvent += [this](bool&) {
    if (quitting_) return;
    // The switch line is inserted when missing; "0" only when cleared.
    if (!SearchSetting("ShowKIVRODOptionForm=")) InsertSettingBefore("DefaultDatasetInfo=", "ShowKIVRODOptionForm=1");
    if (chk_show.Value() == forms::vbChecked) return;
    if (SearchSetting("ShowKIVRODOptionForm=")) ReplaceSetting("ShowKIVRODOptionForm=", "0");
  };
  comOK.Click += [this] { Ok(); };
  comQuit.Click += [this] {
    quitting_ = true;
    forms::End();
  };
  com_aid.MouseDown += [](int, int, forms::Twips, forms::Twips) { gVsSkipFieldCheck = "Y"; };
  com_aid.Click += [] {
    gVsSkipFieldCheck = "Y";
    if (gShowWorkflowStartAid) gShowWorkflowStartAid();
    gVsSkipFieldCheck = "N";
  };
  com_avhelp.Click += [] {
    AvailHelp help;
    help.Show(forms::vbModal);
  };
  auto guide = [] {
    if (gShowGuideModal) gShowGuideModal("SELECT_DEMO_DATASET");
  };
  com_guide.MouseDown += [guide](int, int, forms::Twips, forms::Twips) { guide(); };
  KeyDown += [guide](int& key, int shift) {
    if (key == forms::vbKeyF1) glo_showHelpTopic("demo_start");
    else if (key == 71 && (shift & forms::vbAltMask)) guide();
  };
}

void StartMini::Failed() {
  // The caller shows the sign-in window exactly when the marker stands, so
  // a failed demo sign-in puts it back and closes the session it opened.
  WOLK_SrvLogout();
  gVsDatasetDataSource = kCheckOtherDataset;
  design::gVsDataset.clear();
}

void StartMini::Ok() {
  if (opt_other.Value()) {
    Unload();
    return;
  }
  const std::string ds = GetDatasetKey(kDemoDataset, "DataSourceName=").value_or("");
  gVsDatasetDataSource = ds;
  design::gVsDataSource = ds;
  design::gVsDbName.clear();
  std::string user = DemoUserName(), pass = DemoPassword();
  if (WOLK_SrvLogin("", user, pass) != 0) {
    forms::MsgBox("Call to WOLK_SrvLogin failed\r\n" + WOLK_SrvErrorText(), forms::vbExclamation,
                  design::gVsAppTitle);
    gVsDatasetDataSource = kCheckOtherDataset;
    return;
  }
  gVsDateLiteral = "1994/01/01";
  SetStatusText("Checking consistency of server connection and directory references...");
  SetProgressTextColor(forms::vbBlack);
  ShowProgress(0);
  forms::Screen().SetMousePointer(forms::vbHourglass);
  design::gVsDataset = kDemoDataset;

  std::string status, message;
  glo_chkDatasetItem("USER", DemoUserName(), status, message);
  if (status != "Y") {
    HideProgress();
    SetStatusText("");
    forms::Screen().SetMousePointer(forms::vbDefault);
    forms::MsgBox(message, forms::vbExclamation, design::gVsAppTitle);
    design::gVsDbUser.clear();
    Failed();
    return;
  }
  ShowProgress(15);
  static const CheckStep kSteps[] = {
      {"DEXE", "WOLKexeDirectory=", 30, forms::vbInformation},
      {"PROJ", "ProjectTemplate=", 45, forms::vbExclamation},
      {"FILE", "ProjectDirectory=", 60, forms::vbExclamation, false, -1, true},
      {"FILE", "ModulesDirectory=", 75, forms::vbExclamation},
      {"FILE", "ProjectExeDirectory=", 90, forms::vbInformation},
  };
  bool warning = RunWarningChecks(kSteps, 5);
  ShowProgress(100);
  SetStatusText("");
  HideProgress();
  forms::Screen().SetMousePointer(forms::vbDefault);
  if (warning && !ProceedDespiteWarnings()) {
    design::gVsDbUser.clear();
    Failed();
    return;
  }
  design::gVsDbUser = DemoUserName();
  design::gVsDataset = kDemoDataset;
  design::gVsDbPassword = DemoPassword();
  Unload();
}

}  // namespace appservices
