#include "design/builder/appservices/signin.h"

#include <tuple>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/dataset_check.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/settings.h"
#include "design/dbaccess/odbc_lib.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace appservices {

namespace forms = platform::forms;

namespace {

bool Blank(const std::string& s) { return platform::Trim(s).empty(); }

void Pointer(int p) { forms::Screen().SetMousePointer(p); }

int Box(const std::string& text, int buttons) { return forms::MsgBox(text, buttons, design::gVsAppTitle); }

}  // namespace

std::string NoDatasetsMessage() {
  return std::string("There are no Datasets defined.\n") + "You must do the following:\n\n" + "1. Create a database.\n" +
         "Please use the corresponding product to create the database you want to use, i.e. for an Access database, "
         "enter Access and select 'New...' from the File menu.\n\n" +
         "2. Use ODBC Administrator to create a data source referencing your database.\n\n" +
         "3. Use PRAVIK, Utility and select 'New Dataset' in the File menu.\n";
}

Signin::Signin() : Form("Signin") {
  Caption = "PRAVIK, Open Dataset";
  Width = 8400;
  Height = 4500;
  // A fixed border without control menu, minimise or maximise buttons:
  // only a completed OK and Cancel close the window.
  BorderStyle = 3;
  ControlBox = false;
  MinButton = false;
  MaxButton = false;
  KeyPreview = true;
  t_datasource.Caption = "Dataset:";
  t_datasource_name.Caption = "Datasource:";
  t_Username.Caption = "Username:";
  t_password.Caption = "Password:";
  t_Nodename.Caption = "Node Name:";
  t_Database.Caption = "Database:";
  datasource.Sorted = true;
  com_browse_dset.Caption = "&Find...";
  password.PasswordChar = "*";
  Username.SetContainer(&panUsername);
  password.SetContainer(&panpassword);
  Database.SetContainer(&panDatabase);
  chk_sel_dbase.Caption = "Select Datasource/Database";
  icon_ok.Caption = "OK";
  icon_ok.Default = true;
  icon_quit.Caption = "&Cancel";
  com_aid.Caption = "Start &Aid";
  com_aid.Cancel = true;
  com_helpF1.Caption = "He&lp";
  com_guide.Caption = "Guide Me";
  // The window's layout: the labels on the left of their fields (each field
  // on its sunken panel), the buttons in a row at the bottom. The node
  // name, shown only when the settings name a node, shares the check box's
  // row.
  const forms::Twips row = 420, label_x = 120, field_x = 1560, field_w = 3000, height = 315;
  int y = 150;
  t_datasource.Move(label_x, y + 30, field_x - label_x - 60, 285);
  datasource.Move(field_x, y, field_w, height);
  com_browse_dset.Move(field_x + field_w + 90, y - 15, 1170, 345);
  y += row;
  t_datasource_name.Move(label_x, y + 30, field_x - label_x - 60, 285);
  // The data source's path may be long: it has the rest of the row.
  datasource_name.Move(field_x, y, Width - field_x - 240, height);
  for (auto [label, panel, field] : {std::tuple{&t_Username, &panUsername, &Username},
                                     std::tuple{&t_password, &panpassword, &password},
                                     std::tuple{&t_Database, &panDatabase, &Database}}) {
    y += row;
    label->Move(label_x, y + 30, field_x - label_x - 60, 285);
    panel->Move(field_x, y, field_w, height);
    field->Move(0, 0, field_w, height);
  }
  y += row;
  chk_sel_dbase.Move(label_x, y, 3300, 285);
  t_Nodename.Move(3480, y + 30, 1200, 285);
  panNodename.Move(4680, y, 1380, height);
  Nodename.Move(0, 0, 1380, height);
  Nodename.SetContainer(&panNodename);
  y += row + 120;
  forms::Twips x = label_x;
  for (forms::Control* c : std::initializer_list<forms::Control*>{&icon_ok, &icon_quit, &com_aid, &com_helpF1, &com_guide}) {
    c->Move(x, y, 1110, 360);
    x += 1200;
  }
  Height = y + 360 + 600;
  // Tab order: dataset, Find, user, password, database, OK, Cancel, check
  // box, Start Aid, Help; the node name box is never reachable.
  int tab = 0;
  for (forms::Control* c : std::initializer_list<forms::Control*>{&datasource, &com_browse_dset, &Username, &password,
                                                                   &Database, &icon_ok, &icon_quit, &chk_sel_dbase,
                                                                   &com_aid, &com_helpF1})
    c->TabIndex = tab++;
  Nodename.TabIndex = tab++;
  Nodename.TabStop = false;

  LoadEvent += [this] { OnLoad(); };
  // No control menu: only a completed OK and Cancel close the window.
  QueryUnload += [](bool& cancel, int mode) {
    if (mode == forms::vbFormControlMenu) cancel = true;
  };
  UnloadEvent += [](bool&) { gVoPromptParent = nullptr; };

  datasource.GotFocus += [this] {
    last_focus_ = "datasource";
    com_browse_dset.SetEnabled(true);
    datasource.SetSelStart(0);
    datasource.SetSelLength(static_cast<int>(datasource.Text().size()));
  };
  datasource.Click += [this] {
    if (datasource.Text() == kNoDatasets) Box(NoDatasetsMessage(), forms::vbInformation);
  };
  datasource.LostFocus += [this] { DatasetLostFocus(); };
  for (forms::TextBox* box : {&Username, &Nodename, &Database})
    box->GotFocus += [box] {
      box->SetSelStart(0);
      box->SetSelLength(static_cast<int>(box->Text().size()));
    };
  for (forms::Control* c : std::initializer_list<forms::Control*>{&Username, &password, &Nodename, &Database, &icon_ok,
                                                                   &icon_quit})
    c->GotFocus += [this] { com_browse_dset.SetEnabled(false); };
  com_browse_dset.GotFocus += [this] { last_focus_ = "com_browse_dset"; };

  icon_ok.Click += [this] { Ok(); };

  auto skip = [](int, int, forms::Twips, forms::Twips) { gVsSkipFieldCheck = "Y"; };
  com_helpF1.MouseDown += skip;
  com_browse_dset.MouseDown += skip;
  com_aid.MouseDown += skip;

  com_helpF1.Click += [this] { SendHelpKey(&datasource); };
  com_browse_dset.Click += [this] {
    last_focus_ = "com_browse_dset";
    design::gVsDataSourceText.clear();
    gVsSkipFieldCheck = "N";
    datasource.SetFocus();
  };
  com_aid.Click += [] {
    gVsSkipFieldCheck = "Y";
    if (gShowWorkflowStartAid) gShowWorkflowStartAid();
    gVsSkipFieldCheck = "N";
  };
  auto guide = [] {
    if (gShowGuideModal) gShowGuideModal("OPEN_DATASET");
  };
  com_guide.MouseDown += [guide](int button, int, forms::Twips, forms::Twips) { guide(); };
  // Cancel closes the main window, which asks its exit question: No refuses
  // the close and the sign-in stays open; Yes logs out and ends the builder.
  auto quit = [] {
    if (gVoMdiFrame && gVoMdiFrame->Loaded() && !gVoMdiFrame->Unload()) return;
    if (!forms::Ended()) forms::End();
  };
  // A press while the dataset box has the focus skips the check that the
  // focus move to Cancel would run: after No to the exit question no dataset
  // message follows. With the focus elsewhere no leave of the box would use
  // up the skip, so none is set.
  icon_quit.MouseDown += [this, quit](int, int, forms::Twips, forms::Twips) {
    if (ActiveControl() == &datasource) gVsSkipFieldCheck = "Y";
    quit_on_press_ = true;
    quit();
  };
  icon_quit.Click += [this, quit] {
    if (quit_on_press_) {
      quit_on_press_ = false;
      return;
    }
    quit();
  };

  KeyDown += [this, guide](int& key, int shift) {
    if (key == forms::vbKeyF1) {
      forms::Control* active = ActiveControl();
      glo_showHelpTopic(active == &com_helpF1 ? "login" : "loginxxx");
      return;
    }
    forms::App().HelpFile.clear();
    if (key == 71 && (shift & forms::vbAltMask)) guide();
  };
}

std::string Signin::Name() const { return platform::ToUpperAscii(platform::Trim(datasource.Text())); }

void Signin::OnLoad() {
  CentreOnScreen(*this);
  if (auto v = GetSetting("USER=")) Username.SetText(*v);
  if (auto v = GetSetting("NODE=")) Nodename.SetText(*v);
  if (auto v = GetSetting("DATASET=")) datasource.SetText(*v);
  if (auto v = GetSetting("WOLKexeDirectory=")) gVsWolkExeDir = *v;

  datasource_name.Caption.clear();
  Nodename.SetVisible(false);
  Nodename.SetEnabled(false);
  const bool node = !Nodename.Text().empty();
  t_Nodename.SetVisible(node);
  panNodename.SetVisible(node);
  if (node) panNodename.Caption = Nodename.Text();

  bool opened = false;
  auto names = DatasetNames(&opened);
  for (const auto& n : names) datasource.AddItem(n);
  if (!opened || names.empty()) {
    datasource.AddItem(kNoDatasets);
    datasource.SetText(kNoDatasets);
  }
}

void Signin::NoDatasets() {
  Box(NoDatasetsMessage(), forms::vbInformation);
  datasource.SetFocus();
  datasource_name.Caption.clear();
}

std::string Signin::LookUp(const std::string& name, std::string& data_source) {
  data_source.clear();
  if (!DatasetExists(name)) return "1";
  auto v = GetDatasetKey(name, "DataSourceName=");
  if (!v) return "2";
  data_source = *v;
  return "Y";
}

void Signin::DatasetLostFocus() {
  if (gVsSkipFieldCheck == "Y") {
    gVsSkipFieldCheck = "N";
    return;
  }
  if (WOLK_GetKeyState(forms::vbKeyTab) == -1 && Blank(datasource.Text())) last_focus_.clear();
  if (last_focus_ != "datasource") return;
  if (datasource.Text() == kNoDatasets) {
    NoDatasets();
    return;
  }
  const std::string name = Name();
  std::string ds;
  std::string status = LookUp(name, ds);
  if (status != "Y") {
    if (status == "1")
      Box("Dataset \"" + name + "\" not defined as a Dataset in file " + SettingsFile(), forms::vbOKOnly);
    else
      Box("Label '" + name + "DataSourceName=' in file " + SettingsFile() + " not found.", forms::vbOKOnly);
    datasource.SetFocus();
    datasource_name.Caption.clear();
    return;
  }
  data_source_ = ds;
  datasource_name.Caption = WOLK_WrapPath(ds);
  std::string node = WOLK_ReadIniString(platform::ToUpperAscii(datasource_name.Caption), "ServerName", "ODBC.INI");
  if (!node.empty() && node != Nodename.Text()) {
    Nodename.SetText(node);
    panNodename.Caption = node;
  }
}

void Signin::FailedAttempt() {
  password.SetText("");
  Username.SetFocus();
}

void Signin::Ok() {
  if (datasource.Text() == kNoDatasets) {
    NoDatasets();
    return;
  }
  if (Username.Text().empty()) {
    forms::Beep();
    Box("Username Required - Please Enter Username", forms::vbExclamation);
    Username.SetFocus();
    return;
  }
  if (Nodename.Text().empty() && gVsMiddleware != "ODBC") {
    forms::Beep();
    Box("Nodename Required - Please Enter Nodename", forms::vbExclamation);
    return;
  }
  if (datasource.Text().empty() && gVsMiddleware == "ODBC") {
    forms::Beep();
    Box("Dataset Required - Please Enter Dataset.", forms::vbExclamation);
    datasource.SetFocus();
    return;
  }
  std::string ds;
  if (LookUp(Name(), ds) != "Y" && gVsMiddleware == "ODBC") {
    forms::Beep();
    Box("Dataset not found.", forms::vbExclamation);
    datasource.SetFocus();
    return;
  }
  if (gVsMiddleware == "ODBC") {
    data_source_ = ds;
    datasource_name.Caption = WOLK_WrapPath(ds);
    gVsDatasetDataSource = ds;
    design::gVsDataSource = ds;
  }
  if (!Blank(design::gVsDataset)) {
    last_call_ = WOLK_SrvLogout();
    if (last_call_ != 0) {
      Box("Call to WOLK_SrvLogout Failed\r\n" + WOLK_SrvErrorText(), forms::vbExclamation);
      return;
    }
    design::gVsDataset.clear();
  }
  design::gVsDbName = Database.Text();

  const bool prompted = chk_sel_dbase.Value() == forms::vbChecked;
  if (prompted) {
    gVoPromptParent = this;
    design::gVsConnectResult.clear();
    std::string user = "AUTO", pass = "AUTO";
    last_call_ = WOLK_SrvLogin("", user, pass);
  } else {
    std::string user = Username.Text(), pass = password.Text();
    last_call_ = WOLK_SrvLogin(Nodename.Text(), user, pass);
  }
  if (last_call_ != 0) {
    Box("Call to WOLK_SrvLogin failed\r\n" + WOLK_SrvErrorText(), forms::vbExclamation);
    FailedAttempt();
    return;
  }

  std::string panel = datasource_name.Caption + ", " + design::ODBC_getInfo("SQL_DBMS_NAME");
  const std::string database = design::ODBC_getInfo("SQL_DATABASE_NAME");
  if (ShowsDatabaseName(database)) panel += ", " + database;
  if (!Blank(design::ODBC_getInfo("SQL_OWNER_TERM"))) panel += ", owner " + design::ODBC_getInfo("SQL_USER_NAME");
  datasource_name.Caption = panel;

  if (design::gVsDriverKind == "ODBCdrvVNX") gVsDateLiteral = "01-JAN-1994";
  else if (design::gVsDriverKind == "ODBCdrvMSAccess020") gVsDateLiteral = "1994/01/01";

  SetStatusText("Checking consistency of server connection and directory references...");
  SetProgressTextColor(forms::vbBlack);
  ShowProgress(0);
  Pointer(forms::vbHourglass);
  design::gVsDataset = Name();

  std::string status, message;
  glo_chkDatasetItem("USER", Username.Text(), status, message);
  if (status == "Y") {
    ShowProgress(8);
    glo_chkDatasetItem("DB21", "", status, message);
  }
  if (status != "Y") {
    HideProgress();
    SetStatusText("");
    Pointer(forms::vbDefault);
    Box(message, forms::vbExclamation);
    design::gVsDbUser.clear();
    FailedAttempt();
    return;
  }
  ShowProgress(16);
  ShowProgress(24);
  ShowProgress(32);

  static const CheckStep kSteps[] = {
      {"DEXE", "WOLKexeDirectory=", 40, forms::vbInformation},
      {"PROJ", "ProjectTemplate=", 56, forms::vbExclamation, true, 48},
      {"FILE", "ProjectDirectory=", 64, forms::vbExclamation},
      {"FILE", "ModulesDirectory=", 72, forms::vbExclamation},
      {"FILE", "ProjectExeDirectory=", 80, forms::vbInformation},
      {"FILE", "ServerDirectory=", 88, forms::vbInformation},
  };
  bool warning = RunWarningChecks(kSteps, 6);
  ShowProgress(100);
  HideProgress();
  Pointer(forms::vbDefault);

  if (warning && !ProceedDespiteWarnings()) {
    SetStatusText("");
    design::gVsDbUser.clear();
    FailedAttempt();
    return;
  }

  SetStatusText("Completed");
  ReplaceSetting("USER=", Username.Text());
  ReplaceSetting("NODE=", design::gVsServerName);
  ReplaceSetting("DATASET=", datasource.Text());
  // After a prompted login the user and password are those the driver
  // manager returned, which later connections (the generator's among them)
  // sign in with; the window's texts would not let them in. A driver that
  // returns no user name leaves the one checked as operator.
  if (!prompted) {
    design::gVsDbUser = Username.Text();
    design::gVsDbPassword = password.Text();
  } else if (design::gVsDbUser.empty()) {
    design::gVsDbUser = Username.Text();
  }
  design::gVsDataset = Name();
  Unload();
}

}  // namespace appservices
