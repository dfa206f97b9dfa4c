#include "design/utility/dbobjects/create_db.h"

#include <sstream>

#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/dbaccess/session_state.h"
#include "design/utility/dbobjects/sql_script.h"
#include "design/utility/dbobjects/type_tables.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace dbobjects {

namespace forms = platform::forms;

namespace {

bool StartsNoCase(const std::string& line, const char* word) {
  return platform::ToUpperAscii(line.substr(0, std::string(word).size())) == word;
}

std::string TrimLeft(const std::string& s) {
  const auto p = s.find_first_not_of(" \t");
  return p == std::string::npos ? std::string() : s.substr(p);
}

void Exclaim(const std::string& text) { forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle); }

void FailWithError(const std::string& text) {
  forms::Beep();
  Exclaim(text + "\r\n" + appservices::WOLK_SrvErrorText());
}

}  // namespace

std::vector<FileStatement> ReadStatementFile(std::istream& in, bool views) {
  std::vector<FileStatement> out;
  bool inside = false;
  FileStatement current;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (StartsNoCase(line, "GO")) {
      if (inside) out.push_back(current);
      inside = false;
      continue;
    }
    if (StartsNoCase(line, "CREATE") || StartsNoCase(line, "EXECUTE")) {
      const bool view = StartsNoCase(line, "CREATE") && platform::ToUpperAscii(line).find("VIEW") != std::string::npos;
      inside = !view || views;
      current = {line, TrimLeft(line)};
      continue;
    }
    // Every further line up to the GO belongs to the statement, wherever it
    // starts; a blank one adds nothing.
    if (inside && !TrimLeft(line).empty()) current.text += " " + TrimLeft(line);
  }
  return out;
}

int ExecStatementFile(const std::string& path, design::StatementDescriptor& d) {
  // A script of the design database's statements; none comes near the bound.
  std::string text;
  if (platform::ReadRegularFile(NativeFilePath(path), 64u << 20, &text) != platform::ReadFileStatus::kOk) {
    Exclaim("Can not open " + path + " for input");
    return 0;
  }
  std::istringstream in(text);
  const std::vector<FileStatement> statements = ReadStatementFile(in, platform::Trim(design::gVsDdlViews) == "Y");
  int failed = 0;
  auto report = [&](const std::string& text) {
    ++failed;
    design::ODBC_describeError(d);
    forms::Screen().SetMousePointer(forms::vbDefault);
    Exclaim("Error during execution of statement:\r\n" + text + "\r\n\r\nThe following ODBC error was received:" +
            design::ODBC_getErrorText());
    forms::Screen().SetMousePointer(forms::vbHourglass);
    design::ODBC_rollback();
  };
  for (const FileStatement& s : statements) {
    design::SetStatusBarInfo("Executing statement " + s.first_line + "...");
    design::ResultArray r;
    std::string text = s.text;
    const int rc = design::ODBC_execSQL(d, text, r);
    if (rc != 0 && rc != 1 && rc != 100) report(s.text);
    if (design::ODBC_commit() != 0) report(s.text);
  }
  return failed;
}

CreateDb::CreateDb() : Form("create_db") {
  SetUpDialog(*this, "Create Database Objects", 1, 7800, 2400, {com_cancel, com_helpF1, com_guide}, "create_db",
              "CREATE_DB");
  // The progress text on top, the two connections under it, the buttons
  // along the bottom.
  t_descr.Move(120, 120, 7560, 720);
  Label1.Move(120, 990, 1620, 255);
  pan_from_db.Move(1800, 960, 5880, 315);
  Label2.Move(120, 1410, 1620, 255);
  pan_to_database.Move(1800, 1380, 5880, 315);
  com_to_db.Move(120, 1890, 2400, 375);
  PlaceButtonRow({&com_cancel, &com_helpF1}, 1890, 2640);
  com_guide.Move(6600, 1890, 1080, 375);
  DrawGuideLine(com_guide, guide_line);
  t_descr.MultiLine = true;
  t_descr.BorderStyle = 0;  // the form's colour, without a border
  t_descr.BackColor = forms::vbButtonFace;
  Label1.Caption = "From Datasource:";
  Label2.Caption = "To Datasource:";
  com_to_db.Caption = "Select To &Datasource...";
  LoadEvent += [this] { OnLoad(); };
  UnloadEvent += [this](bool&) { OnUnload(); };
  com_to_db.Click += [this] { Run(); };
  com_cancel.Click += [this] {
    design::SetStatusBarInfo("");
    Unload();
  };
}

std::string CreateDb::ExecutionFile(const std::string& dataset) { return JoinDir(WorkDirectory(dataset), "ODBCEXEC.SQL"); }

void CreateDb::OnLoad() {
  appservices::CentreOnScreen(*this);
  dialog_ = std::make_unique<DialogFormScope>(*this);
  dataset_.Keep();
  t_descr.SetText("");
  pan_from_db.Caption = ConnectionDescription();
}

void CreateDb::OnUnload() {
  dialog_.reset();
  dataset_.PutBack();
  target_password_.clear();
}

bool CreateDb::LoginDataset(const std::string& failure) {
  if (dataset_.LoginAgain() != 0) {
    FailWithError(failure);
    return false;
  }
  return true;
}

void CreateDb::Run() {
  const std::string path = ExecutionFile(design::gVsDataset);
  auto logout = [this](bool beep) {
    if (appservices::WOLK_SrvLogout() == 0) return true;
    if (beep) forms::Beep();
    Exclaim("Call to WOLK_SrvLogout Failed\r\n" + appservices::WOLK_SrvErrorText());
    return false;
  };
  if (!platform::Trim(dataset_.connected).empty()) {
    if (!logout(false)) return;
    dataset_.connected.clear();
  }
  t_descr.SetText("Opening the 'to' database...");
  design::gVsConnectResult = "CREDB";
  std::string user = "AUTO", password = "AUTO";
  const int rc = [&] {
    // The target may be a new database.
    design::PromptForScope target(design::PromptFor::kNewOrOtherDatabase);
    return appservices::WOLK_SrvLogin("", user, password);
  }();
  t_descr.SetText("");
  if (rc != 0) {
    if (design::gVsConnectResult != "QUIT") FailWithError("Login to 'to' Database Failed.");
    return;
  }
  // The target: its type table, quote, names and login.
  TypeTable target_types;
  sqlgen_saveTypeTable(target_types);
  const std::string target_quote = design::gVsIdentQuote;
  const std::string target_source = design::ODBC_getInfo("SQL_DATA_SOURCE_NAME");
  const std::string target_dbms = design::ODBC_getInfo("SQL_DBMS_NAME");
  const std::string target_database = design::ODBC_getInfo("SQL_DATABASE_NAME");
  const std::string target_owner =
      platform::Trim(design::ODBC_getInfo("SQL_OWNER_TERM")).empty() ? "" : design::ODBC_getInfo("SQL_USER_NAME");
  target_source_ = design::gVsDataSource;
  target_user_ = design::gVsDbUser;
  target_password_ = design::gVsDbPassword;
  pan_to_database.Caption = ConnectionDescription();
  if (!logout(true)) return;

  t_descr.SetText("Opening the 'from' database...");
  const bool back = LoginDataset("Login to 'from' Database Failed.");
  t_descr.SetText("");
  if (!back) return;
  if (!platform::Trim(design::gVsIdentQuote).empty() && platform::Trim(target_quote).empty()) {
    const int answer = forms::MsgBox(
        "The chosen target database does not support spaces within a Table or Column name.\r\nIf 'Table (DB)' for a "
        "table or 'Column Name (Database)' for a column in your Datadictionary contains spaces, this operation will "
        "fail.\r\n\r\nContinue ?",
        forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle);
    if (answer != forms::vbYes) return;
  }
  forms::Screen().SetMousePointer(forms::vbHourglass);
  t_descr.SetText("Extracting info from the 'from' database...");
  Refresh();
  std::string result;
  {
    TargetTypesInstalled installed(target_types, target_quote);
    // A file left by an earlier run is never executed: the run starts from
    // an empty file.
    CreateEmptyFile(path);
    sqlgen_generate("ODBCEXEC", dataset_.user, target_source, target_dbms, target_database, target_owner, path,
                    result);
  }
  design::SetStatusBarInfo("");
  forms::Screen().SetMousePointer(forms::vbDefault);
  t_descr.SetText("");
  if (result != "Y") return;

  if (!logout(true)) return;
  dataset_.connected.clear();
  t_descr.SetText("Opening the 'to' database...");
  design::gVsDataSource = target_source_;
  user = target_user_;
  password = target_password_;
  if (appservices::WOLK_SrvLogin("", user, password) != 0) {
    t_descr.SetText("");
    FailWithError("Login to 'to' Database Failed.");
    return;
  }
  t_descr.SetText("");
  forms::Screen().SetMousePointer(forms::vbHourglass);
  t_descr.SetText("Creating Tables and Views in the 'to' database...");
  ExecStatementFile(path, stmt_);
  forms::Screen().SetMousePointer(forms::vbDefault);
  t_descr.SetText("");
  if (!logout(true)) return;
  if (!LoginDataset("Login to 'from' Database Failed.")) return;
  pan_to_database.Caption = "";
  design::SetStatusBarInfo("");
  forms::MsgBox("Create Database Objects request completed.", forms::vbInformation, design::gVsAppTitle);
}

}  // namespace dbobjects
