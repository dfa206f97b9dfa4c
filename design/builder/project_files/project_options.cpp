#include <sstream>
#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/project_files/client_project.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/generation_status.h"
#include "design/builder/project_files/project_dialogs.h"
#include "design/builder/project_files/project_lines.h"
#include "design/builder/project_files/project_settings.h"
#include "design/builder/project_files/vb_launch.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/common/text_services.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/files.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace project_files {

namespace forms = platform::forms;
using appservices::gVsProject;

namespace {

constexpr char kQuote[] = "\"";
constexpr char kMtsReference[] =
    "Reference=*\\G{74C08640-CEDB-11CF-8B49-00AA00B8A790}#1.0#0#MTXAS.DLL#Microsoft Transaction Server 1.0 Type "
    "Library";

std::string CondCompLine(bool on) {
  return std::string("CondComp=") + kQuote + "gCCvUseMTS = " + (on ? "1" : "0") + kQuote;
}

// The four lines of a TP environment, by its index in the list.
std::string TpInformation(int index) {
  static const char* const rows[7][4] = {
      {"OpenYLZ", "PELX", "VNX Cobol", "Rdb"},
      {"OpenYLZ", "PELXxp, Composable Tasks", "VNX Cobol", "Rdb"},
      {"OpenYLZ", "PELXxp, NonComposable Tasks", "VNX Cobol", "Rdb"},
      {"WindowsNT", "PELXxp, Composable Tasks", "C", "SQLServer"},
      {"WindowsNT", "PELXxp, NonComposable Tasks", "C", "SQLServer"},
      {"Tarvent Unix", "PELXxp, Composable Tasks", "VNX Cobol", "Oracle"},
      {"Tarvent Unix", "PELXxp, NonComposable Tasks", "VNX Cobol", "Oracle"}};
  const auto& r = rows[index];
  return std::string("Environment:      ") + r[0] + "\r\nMonitor:              " + r[1] + "\r\n3GL Language:  " + r[2] +
         "\r\nDatabase:          " + r[3];
}

std::string Look(const std::string& file, const std::string& command, const std::string& search) {
  std::string value, result;
  WOLK_EditTextFile("N", file, file, file, "ONE", command, search, "", value, result);
  return result;
}

std::string Edit(const std::string& file, const std::string& command, const std::string& search, std::string value) {
  std::string result;
  WOLK_EditTextFile("Y", file, ProjectWorkFile(), file, "ONE", command, search, "", value, result);
  return result;
}

// The progress indicator of the main window, with the value it shows.
struct Progress {
  int shown = 0;
  void Show(int percent) {
    shown = percent;
    appservices::ShowProgress(percent);
  }
  void White() { appservices::SetProgressTextColor(0xFFFFFF); }
};

// One library line of the client project file.
struct LibraryLine {
  std::string name;        // the file name looked for
  std::string prefix_vb4;  // prefix in the VB4 column
  std::string prefix;      // prefix in the VB432 and VB5 columns
  std::string vb4_path;    // path in the VB4 column ("": the step needs class versions)
  std::string folder;      // the template folder of the VB432 and VB5 paths
  std::string plain_path;  // path of the plain form
  int changed = -1, kept = -1;
  bool white = false;
};

// The library-line chain of the OK button.
class LibraryLines {
 public:
  LibraryLines(std::string file, std::string column, bool plain, bool classes, Progress& progress,
               std::string& result, std::string& looked_for, bool changed)
      : file_(std::move(file)),
        column_(std::move(column)),
        plain_(plain),
        classes_(classes),
        progress_(progress),
        result_(result),
        looked_for_(looked_for),
        changed_(changed),
        anchor_(design::gVsProjectType == "ServerOnly" ? "SERV_LIB.BAS" : "WOLK_LIB.BAS"),
        t_(Directories().project_template) {}

  // Sets a line (only while the result is "Y").
  void Set(const LibraryLine& l, bool optional_insert = false) {
    if (result_ != "Y") return;
    std::string line;
    if (!l.folder.empty() && l.folder.front() == '=') {
      line = (plain_ ? std::string() : l.prefix) + l.folder.substr(1);
    } else if (plain_ && !l.vb4_path.empty()) {
      line = t_ + l.plain_path;
    } else if (column_ == "VB4") {
      line = l.prefix_vb4 + t_ + l.vb4_path;
    } else {
      line = l.prefix + t_ + "\\" + l.folder + "\\" + column_ + "\\" + l.name;
    }
    looked_for_ = l.name;
    if (Look(file_, "SEARCH_INFO", l.name) == "Y")
      result_ = Edit(file_, "REPL_LINE", l.name, line);
    else
      result_ = optional_insert ? "Y" : Edit(file_, "INSERT_BEFORE", anchor_, line);
    if (optional_insert) result_ = "Y";
    Step(l);
  }
  void Remove(const std::string& name) {
    result_ = Look(file_, "SEARCH_INFO", name) == "Y" ? Edit(file_, "DELETE_LINE", name, "") : "Y";
  }
  bool Classes() const { return classes_; }
  const std::string& Result() const { return result_; }

 private:
  void Step(const LibraryLine& l) {
    if (l.white) progress_.White();
    const int value = changed_ ? l.changed : l.kept;
    if (value >= 0) progress_.Show(value);
  }
  std::string file_, column_;
  bool plain_, classes_;
  Progress& progress_;
  std::string& result_;
  std::string& looked_for_;
  bool changed_;
  std::string anchor_, t_;
};

}  // namespace

void bldrRenameModuleMwareFiles(const std::string& project_file, const std::string& work_file,
                                const std::string& old_mware, const std::string& new_mware, std::string& result,
                                design::StatementDescriptor& stmt, bool plain_form, int& progress) {
  if (design::gVsProjectType == "ClientOnly") return;
  const bool server_only = design::gVsProjectType == "ServerOnly";
  std::vector<std::string> modules;
  std::string text;
  platform::ReadRegularFile(platform::ResolvePathNoCase(platform::FromWindowsPath(project_file)), 64u << 20, &text);
  std::istringstream in(text);
  std::string line;
  while (in && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto found = ModuleShortNameOfLine(line, server_only);
    if (!found) continue;
    const std::string& short_name = *found;
    design::ResultArray r;
    std::string sql = "SELECT module_name FROM qvd_screen_general WHERE pc_shortname = '" +
                      design::WOLK_ReplaceSymbolExact(short_name, "'", "''") + "'";
    std::string module;
    if (design::ODBC_execSQL(stmt, sql, r) != 0) {
      design::ODBC_describeError(stmt);
      design::ODBC_rollback();
    } else {
      std::string column = "MODULE_NAME";
      design::ODBC_resultCol2str(r, column, module);
    }
    if (design::ODBC_commit() != 0) {
      design::ODBC_describeError(stmt);
      design::ODBC_rollback();
    }
    if (!platform::Trim(module).empty()) modules.push_back(platform::ToUpperAscii(short_name));
  }
  result = "Y";
  const std::string from = MiddlewareLetter(old_mware), to = MiddlewareLetter(new_mware);
  // Without a letter for both, a module's file name would lose its letter.
  if (modules.empty() || from.empty() || to.empty()) return;
  const int step = (99 - progress) / static_cast<int>(modules.size());
  for (const std::string& s : modules) {
    std::string value = s + to + ".BAS";
    WOLK_EditTextFile("Y", project_file, work_file, project_file, "ONE", "REPL_STRING", s + from + ".BAS", "", value,
                      result);
    if (result == "Y" && !plain_form) {
      value = "Module=" + s + to + ";";
      WOLK_EditTextFile("Y", project_file, work_file, project_file, "ONE", "REPL_STRING", "Module=" + s + from + ";",
                        "", value, result);
    }
    progress += step;
    appservices::ShowProgress(progress);
    if (result != "Y") return;
  }
}

ProjSetup::ProjSetup() : Form("proj_setup") {
  Caption = "Project Options";
  BorderStyle = 3;
  t_project_name.Caption = "Project Name:";
  t_description.Caption = "Description:";
  frame_vbversion.Caption = "Code Template Version";
  opt_vbs.Caption = "HTML && VBScript";
  opt_vb5.Caption = "VB5";
  opt_vb432.Caption = "VB4, 32 bit controls";
  opt_vb3.Caption = "VB3";
  opt_vb4.Caption = "VB4, 16 bit controls";
  opt_vb3.SetVisible(false);
  opt_vb4.SetVisible(false);
  for (auto* o : {&opt_vbs, &opt_vb5, &opt_vb432, &opt_vb3, &opt_vb4}) o->SetContainer(&frame_vbversion);
  frame_projtype.Caption = "Project Type";
  opt_clientonly.Caption = "Client Only";
  opt_clientserver.Caption = "Client And Server";
  opt_serveronly.Caption = "Server Only";
  for (auto* o : {&opt_clientonly, &opt_clientserver, &opt_serveronly}) o->SetContainer(&frame_projtype);
  frame_run_mware.Caption = "Runtime MiddleWare Options";
  opt_mware_odbc.Caption = "ODBC (optionally with MTS, Microsoft Transaction Server)";
  opt_mware_pelx.Caption = "Other TP Monitors";
  for (auto* o : {&opt_mware_odbc, &opt_mware_pelx}) o->SetContainer(&frame_run_mware);
  tp_env.SetContainer(&pan_tp_env);
  tp_env.Style = 2;
  t_tpinfo.Caption = "TP Monitor Information";
  chk_useMTS.Caption = "Compile for the use of MTS, Microsoft Transaction Server";
  com_mts.Caption = "M&TS Implementation Information...";
  com_mts.SetEnabled(false);
  com_mdi_options.Caption = "&MDIform Options...";
  com_ok.Caption = "OK";
  com_ok.Default = true;
  com_cancel.Caption = "&Cancel";
  com_cancel.Cancel = true;
  com_helpF1.Caption = "He&lp";
  com_guide.Caption = "Guide Me";
  // The layout (twips): the name and the description with their labels,
  // the version and type frames side by side, the middleware frame with the
  // TP environment beside its option, its information, the MTS switch, the
  // buttons.
  SetClientSize(7440, 6000);
  t_project_name.Move(120, 150, 1440, 255);
  project_name.Move(1680, 120, 5640, 315);
  t_description.Move(120, 570, 1440, 255);
  proj_description.Move(1680, 540, 5640, 315);
  frame_vbversion.Move(120, 1000, 3540, 1200);
  frame_projtype.Move(3780, 1000, 3540, 1200);
  // The two versions never shown lie under the first.
  for (auto* o : {&opt_vb3, &opt_vb4}) o->Move(120, 300, 3240, 255);
  int top = 300;
  for (auto* o : {&opt_vb432, &opt_vb5, &opt_vbs}) o->Move(120, top, 3240, 255), top += 280;
  top = 300;
  for (auto* o : {&opt_clientonly, &opt_clientserver, &opt_serveronly}) o->Move(120, top, 3240, 255), top += 280;
  frame_run_mware.Move(120, 2320, 7200, 1020);
  opt_mware_odbc.Move(120, 300, 6960, 255);
  opt_mware_pelx.Move(120, 620, 2400, 255);
  pan_tp_env.SetContainer(&frame_run_mware);
  pan_tp_env.Move(2640, 580, 4440, 315);
  tp_env.Move(0, 0, 4440, 315);
  t_tpinfo.Move(120, 3460, 7200, 1020);
  t_tpinfo.WordWrap = true;
  chk_useMTS.Move(120, 4560, 7200, 255);
  com_mts.Move(120, 4890, 3600, 345);
  int left = 120;
  for (auto* b : {&com_ok, &com_cancel, &com_helpF1}) b->Move(left, 5460, 1200, 375), left += 1320;
  com_mdi_options.Move(left, 5460, 2040, 375);
  com_guide.Move(6240, 5460, 1080, 375);
  LoadEvent += [this] { LoadSettings(); };
  com_cancel.Click += [this] {
    appservices::SetStatusText("");
    Unload();
  };
  com_mdi_options.Click += [] {
    appservices::SetStatusText("");
    ProjMdiOpt dialog;
    dialog.Show(forms::vbModal);
  };
  com_mts.Click += [this] { ShowMtsInformation(); };
  chk_useMTS.Click += [this] { com_mts.SetEnabled(chk_useMTS.Value() == forms::vbChecked); };
  com_ok.Click += [this] { Ok(); };
  auto guide = [] {
    if (appservices::gShowGuideModal) appservices::gShowGuideModal("PROJ_OPTIONS");
  };
  com_guide.MouseDown += [guide](int, int, forms::Twips, forms::Twips) { guide(); };
  appservices::WireHelpKeys(*this, com_helpF1, com_cancel, "proj_opts");
  KeyDown += [guide](int& key, int shift) {
    if (key == 'G' && (shift & 4)) guide();
  };
}

void ProjSetup::LoadSettings() {
  appservices::CentreOnScreen(*this);
  forms::Screen().SetMousePointer(forms::vbHourglass);
  const std::string file = ProjectMainFormFile();
  std::string value;
  if (!ReadProjectConstant(file, "Const CurrMware = ", true, value)) {
    forms::Screen().SetMousePointer(forms::vbDefault);
    forms::MsgBox("CurrMware not found or invalid in file " + file, forms::vbExclamation, design::gVsAppTitle);
    Unload();
    return;
  }
  mVsLoadedMware = value;
  (value == "ODBC" ? opt_mware_odbc : opt_mware_pelx).SetValue(true);
  if (Look(file, "SEARCH_INFO", "Const CurrVBversion = ") != "Y") {
    Edit(file, "INSERT_AFTER", "Const CurrMware = ", "Const CurrVBversion = " + std::string(kQuote) + CurrVBversion + kQuote);
    if (Look(file, "GET_INFO_EOL", "Const CboxType = ") != "Y")
      Edit(file, "INSERT_AFTER", "Const CurrMware = ",
           "Const CboxType = " + std::string(kQuote) + (CurrVBversion == "VB3" ? "-1/0" : "True/False") + kQuote);
  }
  if (CurrVBversion == "VB3") {
    opt_vb3.SetValue(true);
    for (auto* o : {&opt_vb432, &opt_vb5}) o->SetEnabled(false);
    mVsLoadedVBversion = "VB3";
  } else if (CurrVBversion == "VB4") {
    opt_vb4.SetValue(true);
    for (auto* o : {&opt_vb3, &opt_vb432, &opt_vb5}) o->SetEnabled(false);
    mVsLoadedVBversion = "VB4";
  } else if (CurrVBversion == "VB432") {
    opt_vb432.SetValue(true);
    for (auto* o : {&opt_vb3, &opt_vb4, &opt_vb5}) o->SetEnabled(false);
    mVsLoadedVBversion = "VB432";
  } else {
    (gVsClientKind == "VBS20" ? opt_vbs : opt_vb5).SetValue(true);
    for (auto* o : {&opt_vb3, &opt_vb5, &opt_vb432}) o->SetEnabled(false);
    mVsLoadedVBversion = "VB5";
  }
  proj_description.SetText(ReadProjectConstant(file, "ProjDescr = ", true, value)
                               ? value
                               : "Unable to find ProjDescr in file " + file);
  const std::string& type = design::gVsProjectType;
  com_mdi_options.SetEnabled(true);
  if (type == "ClientOnly") opt_clientonly.SetValue(true);
  if (type == "ServerOnly") {
    opt_serveronly.SetValue(true);
    com_mdi_options.SetEnabled(false);
  }
  if (type == "ClientAndServer") opt_clientserver.SetValue(true);
  if (gVsClientKind == "VBS20") com_mdi_options.SetEnabled(false);
  chk_useMTS.SetValue(forms::vbUnchecked);
  chk_useMTS.SetEnabled(false);
  com_mts.SetEnabled(false);
  if (type == "ClientOnly" || type == "ServerOnly") {
    const std::string vbp = Directories().project + "\\" + gVsProject + "M.VBP";
    if (Look(vbp, "SEARCH_INFO", CondCompLine(true)) == "Y") {
      chk_useMTS.SetValue(forms::vbChecked);
      chk_useMTS.SetEnabled(true);
      com_mts.SetEnabled(true);
      mVbLoadedUseMTS = true;
    } else if (Look(vbp, "SEARCH_INFO", CondCompLine(false)) == "Y") {
      chk_useMTS.SetEnabled(true);
      com_mts.SetEnabled(false);
      mVbLoadedUseMTS = false;
    }
  }
  project_name.SetText(gVsProject);
  forms::Screen().SetMousePointer(forms::vbDefault);
  std::string enable;
  if (appservices::LookUpDatasetKey(platform::ToUpperAscii(platform::Trim(design::gVsDataset)), "EnableTp=", enable) !=
      "Y")
    enable.clear();
  t_tpinfo.Caption.clear();
  if ((enable != "Y" && enable != "Ylong") || platform::Trim(gVsTpEnvironment).empty()) {
    opt_mware_pelx.SetEnabled(false);
  } else {
    opt_mware_pelx.SetEnabled(true);
    for (const char* t : TpEnvironmentTexts()) tp_env.AddItem(t);
    int index = 0;
    for (int i = 0; i < 7; ++i)
      if (gVsTpEnvironment == TpEnvironmentTexts()[i]) index = i;
    tp_env.SetListIndex(index);
    if (IsTpEnvironmentText(gVsTpEnvironment)) t_tpinfo.Caption = TpInformation(index);
  }
  tp_env.SetEnabled(false);
}

void ProjSetup::ShowMtsInformation() {
  std::vector<std::string> lines;
  if (design::gVsProjectType == "ServerOnly") {
    lines = {"In order to implement MTS usage in your Server, you need to create a Server DLL file (doubleclick 'Make "
             "Server DLL File' in the Project Manager).",
             "When the Server DLL file is created, do the following:",
             "",
             "1. Enter the Transaction Server Explorer.",
             "2. Create a new Package by clicking on Packages Installed and select New from the File menu.",
             "    Create an empty package named '" + gVsProject + "', which is your project name.",
             "3. Create new components in your '" + gVsProject +
                 "' package. Click on Components and select New from the File menu.",
             "    Choose Install new component(s) in the Component Wizard.",
             "    Click Add Files to retrieve your created Server DLL file. Press Finish.",
             "4. Enter the Properties window for each of the new components. Select the Transaction tab and set "
             "Transaction",
             "    support to 'Requires a transaction'.",
             "5. Start Microsoft Transaction Server.",
             "    Click the right mouse button from My Computer and select 'Start MSDTC'.",
             "6. Run the client. Use the Client EXE/HTM file created by PRAVIK for the Client project."};
  } else if (design::gVsProjectType == "ClientOnly") {
    lines = {"In order to implement MTS in your application, you need to create a Server DLL file for each Server "
             "package referenced from your Client project:",
             "",
             "1. Open the Server project in PRAVIK corresponding to the referenced Server package.",
             "2. Set up the project for MTS usage. Doubleclick 'Project Options' in the Project Manager.",
             "3. Create a Server DLL file by doubleclicking 'Make Server DLL File' in the Project Manager.",
             "",
             "When the necessary Server DLL files are created, they must be installed in the Microsoft Transaction "
             "Explorer.",
             "Please refer to help information available from 'MTS Implementation Information' in ServerOnly "
             "projects.",
             "",
             "To run your application in the MTS environment after having installed the Server packages:",
             "",
             "1. Start Microsoft Transaction Server from the Transaction Explorer.",
             "    Click the right mouse button from My Computer and select 'Start MSDTC'.",
             gVsClientKind == "VBS20" ? "2. Run the client (select 'Run Web Client' in the Project menu)."
                                      : "2. Run the client. Use the Client EXE file created by PRAVIK (select 'Make VB "
                                        "EXE file' in the Project menu)."};
  } else {
    return;
  }
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  forms::MsgBox(text, forms::vbInformation, design::gVsAppTitle);
}

void ProjSetup::Ok() {
  const std::string description = proj_description.Text();
  if (description.find('"') != std::string::npos) {
    forms::Beep();
    forms::MsgBox("Description may not contain \".", forms::vbExclamation, design::gVsAppTitle);
    proj_description.SetFocus();
    return;
  }
  if (opt_vbs.Value()) opt_vb5.SetValue(true);
  forms::Screen().SetMousePointer(forms::vbHourglass);
  appservices::SetStatusText("Updating Project MDIform File...");
  appservices::SetProgressTextColor(0x000000);
  Progress progress;
  progress.Show(0);
  const std::string main_form = ProjectMainFormFile();
  const bool odbc = opt_mware_odbc.Value();
  std::string failed_file = main_form, looked_for;
  std::string result = Edit(main_form, "REPL_ENDOF_LINE", "Const ProjDescr = ", kQuote + description + kQuote);
  const bool kind_kept = (mVsLoadedMware == "ODBC") == odbc;
  progress.Show(kind_kept ? (odbc ? 10 : 25) : 5);
  bool changed = false;
  if (result == "Y") {
    // With the TP option but no TP environment to offer (the dataset is not
    // set up for TP use) the project keeps the middleware it has.
    const std::string mware = odbc ? std::string("ODBC") : tp_env.Text().empty() ? mVsLoadedMware : tp_env.Text();
    result = Edit(main_form, "REPL_ENDOF_LINE", "Const CurrMware = ", kQuote + mware + kQuote);
    if (result == "Y") CurrMware = mware;
    changed = mVsLoadedMware != CurrMware;
    if (changed) {
      progress.Show(10);
    } else if (odbc) {
      progress.Show(20);
    } else {
      progress.White();
      progress.Show(50);
    }
  }
  const bool plain = opt_vb3.Value() || mVsLoadedVBversion == "VB3";
  const std::string project_file = Directories().project + "\\" + gVsProject + (plain ? "M.MAK" : "M.VBP");
  const std::string& type = design::gVsProjectType;
  if (result == "Y") {
    failed_file = project_file;
    appservices::SetStatusText(plain ? "Updating Project MAK File..." : "Updating Project VBP File...");
  }
  if (result == "Y" && type != "ClientOnly") {
    const std::string column = opt_vb4.Value() ? "VB4" : opt_vb432.Value() ? "VB432" : "VB5";
    const bool classes = opt_vb432.Value() || opt_vb5.Value();
    LibraryLines lib(project_file, column, plain, classes, progress, result, looked_for, changed);
    const std::string d_bas = gVsProject + "D.BAS";
    auto remove_all = [&](std::initializer_list<std::string> names) {
      for (const std::string& n : names)
        if (!n.empty()) lib.Remove(n);
    };
    auto when_classes = [&](const char* name) { return classes ? std::string(name) : std::string(); };
    auto rename = [&] {
      if (result != "Y") return;
      looked_for.clear();
      bldrRenameModuleMwareFiles(project_file, ProjectWorkFile(), mVsLoadedMware, CurrMware, result, mVtSetupStmt,
                                 plain, progress.shown);
    };
    if (odbc) {
      if (!classes) lib.Set({"SQLQUERY.FRM", "Form=", "Form=", "\\ODBC\\SQLQUERY.FRM", "ODBC", "\\ODBC\\SQLQUERY.FRM", 15, 30}, true);
      lib.Set({classes ? "ODBC_LIB.CLS" : "ODBC_LIB.BAS", "Module=ODBC_LIB; ", "Class=DBMware; ",
               "\\ODBC\\VB4\\ODBC_LIB.BAS", "ODBC", "\\ODBC\\ODBC_LIB.BAS", 20, 40});
      lib.Set({"ODBCOR_G.BAS", "Module=ODBCOR_G; ", "Module=ODBCOR_G; ", "\\ODBC\\ODBCOR_G.BAS", "ODBC",
               "\\ODBC\\ODBCOR_G.BAS", 25, 50, true});
      lib.Set({"ODBCOR_M.BAS", "Module=ODBCOR_M; ", "Module=ODBCOR_M; ", "\\ODBC\\VB4\\ODBCOR_M.BAS", "ODBC",
               "\\ODBC\\ODBCOR_M.BAS", 30, 60});
      lib.Set({"ODBEXT_G.BAS", "Module=ODBEXT_G; ", "Module=ODBEXT_G; ", "\\ODBC\\ODBEXT_G.BAS", "ODBC",
               "\\ODBC\\ODBEXT_G.BAS", 35, 70});
      lib.Set({"ODBEXT_M.BAS", "Module=ODBEXT_M; ", "Module=ODBEXT_M; ", "\\ODBC\\VB4\\ODBEXT_M.BAS", "ODBC",
               "\\ODBC\\ODBEXT_M.BAS", 40, 80});
      lib.Set({"LGIOODBC.BAS", "Module=LGIOODBC; ", "Module=LGIOODBC; ", "\\ODBC\\LGIOODBC.BAS", "ODBC",
               "\\ODBC\\LGIOODBC.BAS", 45, 90});
      if (classes) lib.Set({"DB_STMTS.CLS", "", "Class=DBStmtHandle; ", "", "ODBC", "", -1, -1});
      if (changed && result == "Y") {
        remove_all({when_classes("PELX_LIB.CLS"), "PELX_LIB.BAS", when_classes("TPXP_LIB.CLS"), d_bas});
        progress.White();
        progress.Show(50);
        remove_all({"LGIOPELX.BAS", "LGIOTPXP.BAS"});
        progress.Show(55);
        rename();
      }
    } else {
      const std::string env = tp_env.Text();
      const bool pelx = env == TpEnvironmentTexts()[0];
      const bool pelxxp = !pelx && IsTpEnvironmentText(env);
      if (pelx) {
        lib.Set({"LGIOPELX.BAS", "Module=LGIOPELX; ", "Module=LGIOPELX; ", "\\PELX\\LGIOPELX.BAS", "PELX",
                 "\\PELX\\LGIOPELX.BAS", 15, 75});
        lib.Set({"PELX_LIB.BAS", "Module=PELX_LIB; ", "Module=PELX_LIB; ", "\\PELX\\PELX_LIB.BAS", "PELX",
                 "\\PELX\\PELX_LIB.BAS", 20, 100});
        if (classes) lib.Set({"PELX_LIB.CLS", "", "Class=DBMware; ", "", "PELX", "", -1, -1});
      } else if (pelxxp) {
        lib.Set({"LGIOTPXP.BAS", "Module=LGIOTPXP; ", "Module=LGIOTPXP; ", "\\PELXXP\\LGIOTPXP.BAS", "PELXXP",
                 "\\PELXXP\\LGIOTPXP.BAS", 15, 75});
        lib.Set({d_bas, "Module=TPXP_LIB; ", "Module=TPXP_LIB; ", "", "=" + Directories().project + "\\" + d_bas, "",
                 20, 100});
        if (classes) lib.Set({"TPXP_LIB.CLS", "", "Class=DBMware; ", "", "PELXXP", "", -1, -1});
      }
      if (changed && result == "Y") {
        if (pelx) {
          remove_all({when_classes("TPXP_LIB.CLS"), d_bas});
          if (result == "Y") lib.Remove("LGIOTPXP.BAS");
        } else if (pelxxp) {
          remove_all({when_classes("PELX_LIB.CLS"), "PELX_LIB.BAS"});
          if (result == "Y") lib.Remove("LGIOPELX.BAS");
        }
      }
      if (changed && result == "Y") {
        lib.Remove(classes ? "DB_STMTS.CLS" : "SQLQUERY.FRM");
        progress.Show(25);
        lib.Remove(classes ? "ODBC_LIB.CLS" : "ODBC_LIB.BAS");
        const std::pair<const char*, int> rest[] = {
            {"ODBCOR_G.BAS", 30}, {"ODBCOR_M.BAS", 35}, {"ODBEXT_G.BAS", 40}, {"ODBEXT_M.BAS", 45}};
        for (auto [name, before] : rest) {
          progress.Show(before);
          lib.Remove(name);
        }
        progress.Show(50);
        progress.White();
        lib.Remove("LGIOODBC.BAS");
        progress.Show(55);
        rename();
      }
    }
  }
  const bool mts_checked = chk_useMTS.Value() == forms::vbChecked;
  const bool mts_changed = mts_checked != mVbLoadedUseMTS;
  if (result == "Y" && (type == "ClientOnly" || type == "ServerOnly")) {
    looked_for = std::string("CondComp=") + kQuote + "gCCvUseMTS";
    result = Look(project_file, "SEARCH_INFO", looked_for);
    if (result == "Y") result = Edit(project_file, "REPL_LINE", looked_for, CondCompLine(mts_checked));
  }
  if (result == "Y" && type == "ServerOnly") {
    Edit(project_file, "DELETE_LINE", kMtsReference, "");
    result = "Y";
    if (mts_checked)
      result = Edit(project_file, "INSERT_BEFORE", CurrVBversion == "VB5" ? "Startup=" : "ProjWinSize=", kMtsReference);
    if (mts_changed || changed) {
      if (forms::Node* n = project_manager::design_tviews().tree_design.Find("DM Modules#MakeDLL"))
        n->Image = "MAKE_DLL_ALERT";
    }
  }
  if (result == "Y" && gVsClientKind == "VBS20" && mts_changed)
    project_manager::design_tviews().UpdateALXFile({}, "MTS_CHANGED");
  progress.Show(100);
  appservices::HideProgress();
  forms::Screen().SetMousePointer(forms::vbDefault);
  if (result != "Y") {
    appservices::SetStatusText("");
    std::string text = "Error while editing file " + failed_file + ".\r\n";
    if (!looked_for.empty()) text += "String '" + looked_for + "' not found.";
    forms::MsgBox(text, forms::vbOKOnly, design::gVsAppTitle);
  } else {
    appservices::SetStatusText("Completed");
    gVsEditedFileWord = "MAK/VBP";
  }
  Unload();
}

}  // namespace project_files
