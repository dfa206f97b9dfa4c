#include "design/utility/dbobjects/script_form.h"

#include <memory>

#include "design/builder/appservices/main_window_parts.h"
#include "design/dbaccess/session_state.h"
#include "design/utility/dbobjects/sql_script.h"
#include "design/utility/dbobjects/type_tables.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace dbobjects {

namespace forms = platform::forms;

CreSqlScript::CreSqlScript() : Form("cre_sql_script") {
  SetUpDialog(*this, "Generate SQL Script", 1, 7800, 2880, {com_cancel, com_helpF1, com_guide}, "cre_script",
              "CREATE_SCRIPT");
  // In the frame: the design database, the three targets in a row and the
  // file; below it the buttons.
  copy_frame.Move(120, 60, 7560, 2220);
  Label1.Move(120, 300, 1620, 255);
  pan_from_db.Move(1800, 270, 5640, 315);
  frame_option.Move(120, 690, 7320, 720);
  opt_sqlsrv.Move(240, 300, 1800, 315);
  opt_ora.Move(2760, 300, 1800, 315);
  opt_rdb.Move(5280, 300, 1800, 315);
  Label3.Move(120, 1620, 1620, 255);
  pan_filename.Move(1800, 1560, 5640, 375);
  filename.Move(45, 45, 5550, 285);
  com_from_db.Move(120, 2400, 1800, 375);
  PlaceButtonRow({&com_cancel, &com_helpF1}, 2400, 2040);
  com_guide.Move(6600, 2400, 1080, 375);
  Label1.Caption = "From Datasource:";
  frame_option.Caption = "Target Database";
  opt_sqlsrv.Caption = "SQLServer";
  opt_ora.Caption = "Oracle";
  opt_rdb.Caption = "Rdb";
  for (auto* o : {&opt_sqlsrv, &opt_ora, &opt_rdb}) o->SetContainer(&frame_option);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&Label1, &pan_from_db, &frame_option, &Label3,
                                                                  &pan_filename})
    c->SetContainer(&copy_frame);
  opt_sqlsrv.SetValue(true);
  Label3.Caption = "SQL Script File:";
  filename.SetContainer(&pan_filename);
  filename.BorderStyle = 0;  // the panel is its frame
  com_from_db.Caption = "Generate &Script";
  com_from_db.Default = true;
  LoadEvent += [this] { OnLoad(); };
  UnloadEvent += [this](bool&) { dialog_.reset(); };
  com_from_db.Click += [this] { Generate(); };
  com_cancel.Click += [this] {
    design::SetStatusBarInfo("");
    Unload();
  };
}

std::string CreSqlScript::DefaultFileName(const std::string& dataset) {
  std::string dir = ProjectBaseDirectory(dataset);
  if (dir.empty()) dir = EnvValue("temp");
  if (dir.empty()) dir = EnvValue("TEMP");
  if (dir.empty()) dir = WindowsDir();
  return JoinDir(dir, "DBSCRIPT");
}

void CreSqlScript::OnLoad() {
  appservices::CentreOnScreen(*this);
  dialog_ = std::make_unique<DialogFormScope>(*this);
  filename.SetText(DefaultFileName(design::gVsDataset));
  pan_from_db.Caption = ConnectionDescription();
}

void CreSqlScript::Generate() {
  const std::string name = platform::ToUpperAscii(filename.Text());
  // The extension is lower case on a native path, so that the file is the
  // one the user named on a case-sensitive file system.
  const std::string path = filename.Text() + ".SQL";
  if (!CreateEmptyFile(path)) {
    forms::MsgBox("Failed to open file '" + name + ".SQL' as a SQL Script File.", forms::vbExclamation,
                  design::gVsAppTitle);
    return;
  }
  forms::Screen().SetMousePointer(forms::vbHourglass);
  struct Target {
    const char* mode;
    const char* dbms;
    const char* quote;
    void (*fill)(TypeTable&);
  };
  const Target target = opt_ora.Value()   ? Target{"ORA_SCRIPT", "Oracle7", "\"", cre_sql_script_FillOracleTypes}
                        : opt_rdb.Value() ? Target{"RDB_SCRIPT", "Rdb", "", cre_sql_script_FillRdbTypes}
                                          : Target{"SRV_SCRIPT", "Microsoft SQL Server", "",
                                                   cre_sql_script_FillSqlServerTypes};
  TypeTable table = EmptyTypeTable();
  target.fill(table);
  if (!platform::Trim(design::gVsIdentQuote).empty() && std::string(target.quote).empty()) {
    forms::Screen().SetMousePointer(forms::vbDefault);
    const int answer = forms::MsgBox(
        "The chosen target database does not support spaces within a Table or Column name.\r\nIf 'Table (DB)' for a "
        "table or 'Column Name (Database)' for a column in your Datadictionary contains spaces, the generated "
        "script file will contain syntax errors.\r\n\r\nContinue ?",
        forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle);
    if (answer != forms::vbYes) return;
    forms::Screen().SetMousePointer(forms::vbHourglass);
  }
  std::string result;
  {
    TargetTypesInstalled installed(table, target.quote);
    sqlgen_generate(target.mode, design::gVsDbUser, "", target.dbms, "", "", path, result);
  }
  design::SetStatusBarInfo("");
  forms::Screen().SetMousePointer(forms::vbDefault);
  if (result == "Y") {
    design::SetStatusBarInfo("");
    forms::MsgBox("Generate SQL Script File request completed.", forms::vbInformation, design::gVsAppTitle);
  }
}

}  // namespace dbobjects
