#include "design/builder/appservices/dataset_check.h"

#include <sql.h>
#include <unistd.h>
#include <sqlext.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/settings.h"
#include "design/dbaccess/odbc_lib.h"
#include "platform/base/files.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace appservices {

namespace fs = std::filesystem;

namespace {

design::StatementDescriptor g_check_stmt;

// A folder or file named by a Windows path (or a native one), found without
// regard to case.
fs::path Native(const std::string& text) {
  return platform::IsWindowsStylePath(text) ? platform::FromWindowsPath(text) : fs::path(text);
}


std::string LabelMessage(const std::string& label) {
  return "Label '" + label + "' in file " + SettingsFile() + " not found.";
}

std::string Trimmed(const std::string& s) { return platform::Trim(s); }

}  // namespace

bool ProcedureExists(const std::string& name) {
  SQLHSTMT h = SQL_NULL_HSTMT;
  if (design::gVlHdbc == SQL_NULL_HDBC || !SQL_SUCCEEDED(SQLAllocStmt(design::gVlHdbc, &h))) return false;
  std::string n = name;
  bool found = false;
  if (SQL_SUCCEEDED(SQLProcedures(h, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(n.data()),
                                  static_cast<SQLSMALLINT>(n.size()))))
    found = SQL_SUCCEEDED(SQLFetch(h));
  SQLFreeStmt(h, SQL_DROP);
  return found;
}

bool FileFoundNoCase(const std::string& path) {
  try {
    auto p = platform::FindPathNoCase(Native(path));
    return p && fs::is_regular_file(*p);
  } catch (...) {
    return false;
  }
}

void glo_chkDatasetItem(const std::string& item, const std::string& argument, std::string& status,
                        std::string& message) {
  status = "N";
  const std::string ini = kSettingsFileName;

  if (item == "DSRC") {
    std::string v = WOLK_ReadIniString("ODBC Data Sources", gVsDatasetDataSource, "ODBC.INI");
    if (v.empty())
      message = "Datasource '" + gVsDatasetDataSource + "' not found in ODBC.INI (ODBC Data Sources) as specified for '" +
                platform::ToUpperAscii(argument) + "DataSourceName=' in " + ini + ".";
    else
      status = "Y";
    return;
  }

  if (item == "USER") {
    design::ResultArray r;
    design::TextArray values = {"", platform::ToUpperText(Trimmed(argument))};
    int rc = design::ODBC_execSQLParams(
        g_check_stmt, "SELECT op_username, op_batch_que, op_print_que FROM qvd_system_operator WHERE op_username = ?",
        values, r);
    if (rc == 0) {
      status = "Y";
      gVsBatchQueue = design::ResultColStr(r, "OP_BATCH_QUE");
      gVsPrintQueue = design::ResultColStr(r, "OP_PRINT_QUE");
    } else if (rc == 100) {
      message = "The specified user is not defined as operator in the dataset.";
    } else {
      status = "E";
      message = "Error while reading operator in the dataset.";
      design::ODBC_describeError(g_check_stmt);
      platform::forms::MsgBox(message + "\r\n" + WOLK_SrvErrorText(), platform::forms::vbExclamation,
                              design::gVsAppTitle);
    }
    design::ODBC_rollback();
    return;
  }

  if (item == "DB21") {
    design::ResultArray r;
    std::string sql = "SELECT calling_module FROM qvd_screen_deli_data WHERE calling_module >= ' '";
    int rc = design::ODBC_execSQL(g_check_stmt, sql, r);
    if (rc == 0 || rc == 100)
      status = "Y";
    else
      message = "The Design Database is not recognized to be version 2.1 or later.";
    design::ODBC_rollback();
    return;
  }

  if (item == "STOR") {
    // A DBMS without the procedure (or without stored procedures at all)
    // answers like a failed call.
    int rc = -1;
    design::ResultArray r;
    if (ProcedureExists("wolk_server")) {
      std::string sql = "call wolk_server(' ', ' ', ' ', '95'";
      for (int i = 0; i < 12; ++i) sql += ", ' '";
      sql += ", ?)";
      rc = design::ODBC_execSQL(g_check_stmt, sql, r);
    }
    if (rc != 0) {
      message = "Failed to call the Server Job Handler (stored procedure).";
    } else {
      std::string v = r.UpperRow() >= 1 && r.Cols() >= 1 ? r.Str(1, 1) : std::string();
      v.erase(0, v.find_first_not_of(' ') == std::string::npos ? v.size() : v.find_first_not_of(' '));
      if (v.empty())
        message = "Failed to receive a value from the Server Job Handler (stored procedure).";
      else if (v == "KQV" || v == "Sorbel")
        status = "Y";
      else
        message = "Received '" + v +
                  "' from Server Job Handler while checking the server environment. Expected 'KQV' or 'Sorbel'.";
    }
    design::ODBC_rollback();
    return;
  }

  if (item == "ODBC") {
    const std::string name = platform::ToUpperAscii(argument);
    std::string driver = WOLK_ReadIniString("ODBC Data Sources", name, "ODBC.INI");
    if (driver.empty()) {
      status = "E";
      message = "'" + name + "' not found in ODBC.INI (ODBC Data Sources).";
      return;
    }
    if (driver != "VNX ODBC Driver") {
      status = "Y";
      return;
    }
    std::string v = WOLK_ReadIniString("VNX ODBC Driver", "ProcOutParms", "WIN.INI");
    if (v.empty()) {
      status = "E";
      message = "'ProcOutParms' not found in WIN.INI (VNX ODBC Driver).";
    } else if (v == "YES") {
      status = "Y";
    } else {
      message = "'ProcOutParms' must be set to 'YES' in WIN.INI (VNX ODBC Driver).";
    }
    return;
  }

  if (item == "FILE") {
    auto value = GetDatasetKey(design::gVsDataset, argument);
    if (!value) {
      message = LabelMessage(argument);
      return;
    }
    const std::string dir = platform::ToUpperAscii(*value);
    bool ok = false;
    try {
      fs::path test = platform::ResolvePathNoCase(Native(dir + "\\TESTFILE.TMP"));
      std::error_code ec;
      if (fs::is_directory(test.parent_path(), ec)) {
        // Made anew and removed again; a file or link at the name is never
        // written through.
        platform::StagedFile f;
        ok = f.Create(test.string());
        f.Discard();
      }
    } catch (...) {
      ok = false;
    }
    if (ok)
      status = "Y";
    else
      message = "Failed to use directory '" + dir + "' as specified for '" + design::gVsDataset + argument + "' in " +
                ini + ".";
    return;
  }

  if (item == "DEXE" || item == "VEXE") {
    auto value = GetSetting(argument);
    if (!value) {
      message = LabelMessage(argument);
      return;
    }
    const std::string dir = platform::ToUpperAscii(*value);
    if (item == "DEXE") {
      if (FileFoundNoCase(dir + "\\wolkhelp.HLP"))
        status = "Y";
      else
        message = "File WOLKHELP.HLP not found on directory '" + dir + "' as specified for '" + argument + "' in " +
                  ini + ".";
    } else {
      if (FileFoundNoCase(dir + "\\VB.EXE"))
        status = "Y";
      else
        message = "File VB.EXE for VB3 environment not found on directory '" + dir + "' as specified for '" +
                  argument + "' in " + ini + ".\r\n" +
                  "You can specify your file locations for the VB3 and VB4 EXE files in BUILDER in the Options "
                  "(Environment) screen available from the View menu.";
    }
    return;
  }

  if (item == "PROJ") {
    auto value = GetDatasetKey(design::gVsDataset, argument);
    if (!value) {
      message = LabelMessage(argument);
      return;
    }
    const std::string dir = platform::ToUpperAscii(*value);
    static const char* const kTemplates[][2] = {
        {"\\PROJT\\VB432\\WOLKPROJ.VBP", "Project Template file WOLKPROJ.VBP not found on subdirectory PROJT\\VB432 to directory '"},
        {"\\PROJT\\VB432\\WOLKPRJC.VBP", "Project Template file WOLKPRJC.VBP not found on subdirectory PROJT\\VB432 to directory '"},
        {"\\PROJT\\VB432\\WOLKPRJS.VBP", "Project Template file WOLKPRJS.VBP not found on subdirectory PROJT\\VB432 to directory '"},
        {"\\PROJT\\VB5\\WOLKPRJC.VBP", "Project Template file WOLKPRJC.VBP not found on subdirectory PROJT\\VB5 to directory '"},
        {"\\PROJT\\VB5\\WOLKPRJS.VBP", "Project Template file WOLKPRJS.VBP not found on subdirectory PROJT\\VB5 to directory '"},
    };
    for (const auto& t : kTemplates) {
      if (!FileFoundNoCase(dir + t[0])) {
        message = std::string(t[1]) + dir + "' as specified for '" + design::gVsDataset + argument + "' in " + ini + ".";
        return;
      }
    }
    status = "Y";
    return;
  }
  // Any other item word: "N" without a message.
}

bool RunWarningChecks(const CheckStep* steps, int count) {
  namespace forms = platform::forms;
  bool warning = false;
  for (int i = 0; i < count; ++i) {
    const CheckStep& s = steps[i];
    if (s.white) {
      SetProgressTextColor(forms::vbWhite);
      if (s.white_at >= 0) ShowProgress(s.white_at);
    }
    std::string status, message;
    glo_chkDatasetItem(s.item, s.argument, status, message);
    if (s.white_after) SetProgressTextColor(forms::vbWhite);
    ShowProgress(s.progress);
    if (status != "Y") {
      forms::Screen().SetMousePointer(forms::vbDefault);
      forms::MsgBox(message, s.icon, design::gVsAppTitle);
      forms::Screen().SetMousePointer(forms::vbHourglass);
      warning = true;
    }
  }
  return warning;
}

bool ProceedDespiteWarnings() {
  return platform::forms::MsgBox("Do you want to proceed with login despite given warnings ?", platform::forms::vbYesNo,
                                 design::gVsAppTitle) == platform::forms::vbYes;
}

}  // namespace appservices
