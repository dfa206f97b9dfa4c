#include "design/builder/wizards/wizard_data.h"

#include <map>

#include "design/builder/project_files/client_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/dbaccess/dictionary.h"
#include "design/builder/appservices/session.h"
#include "design/builder/project_files/current_project.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/base/text.h"

namespace wizards {

using platform::ToLowerAscii;
using platform::ToUpperAscii;
using platform::Trim;

design::StatementDescriptor& WizardStmt(const std::string& kind) {
  static std::map<std::string, design::StatementDescriptor> stmts;
  return stmts[kind];
}

int RunStatement(const std::string& kind, const std::string& sql, const std::vector<std::string>& values,
                 design::ResultArray& result) {
  design::StatementDescriptor& d = WizardStmt(kind);
  if (values.empty()) {
    std::string copy = sql;
    return design::ODBC_execSQL(d, copy, result);
  }
  design::TextArray params(1);
  for (const std::string& v : values) {
    // The bind text separates the value from its type with "*|*".
    if (v.find("*|*") != std::string::npos) return 100;
    params.push_back(design::CharParameter(v, static_cast<int>(v.empty() ? 1 : v.size())));
  }
  return design::ODBC_execSQLParams(d, sql, params, result);
}

int ReadOneRow(const std::string& kind, const std::string& sql, const std::vector<std::string>& values,
               design::ResultArray& result) {
  design::StatementDescriptor& d = WizardStmt(kind);
  design::ODBC_stmtSetMaxRows(d, 1);
  design::ODBC_stmtSetSkipRows(d, 0);
  const int rc = RunStatement(kind, sql, values, result);
  if ((rc == 0 || rc == 1) && result.UpperRow() < 1) return 100;
  return rc == 1 ? 0 : rc;
}

int ReadPages(const std::string& kind, const std::string& sql, const std::vector<std::string>& values,
              const std::function<void(const design::ResultArray&)>& page) {
  design::StatementDescriptor& d = WizardStmt(kind);
  bool any = false;
  auto fail = [&] {
    design::ODBC_describeError(d);
    design::ODBC_rollback();
    design::ODBC_stmtSetSkipRows(d, 0);
    return -1;
  };
  for (int n = 0;; ++n) {
    design::ODBC_stmtSetMaxRows(d, 50);
    design::ODBC_stmtSetSkipRows(d, 50 * n);
    design::ResultArray r;
    const int rc = RunStatement(kind, sql, values, r);
    if (rc != 0 && rc != 1 && rc != 100) return fail();
    if (rc == 100 || r.UpperRow() < 1) {
      design::ODBC_stmtSetSkipRows(d, 0);
      if (!any) {
        design::ODBC_rollback();
        return 0;
      }
      return design::ODBC_commit() == 0 ? 0 : fail();
    }
    any = true;
    page(r);
  }
}

DictColumn DictColumnAt(const design::ResultArray& r, int i, const std::string& table) {
  DictColumn c;
  c.table = table;
  c.column = Trim(r.Str(1, i));
  c.key_part = Trim(r.Str(2, i));
  c.comment = Trim(r.Str(3, i));
  c.domain = Trim(r.Str(4, i));
  c.data_type = Trim(r.Str(5, i));
  c.char_input = Trim(r.Str(6, i));
  c.decimals = Trim(r.Str(7, i));
  c.storage_type = Trim(r.Str(8, i));
  c.char_stored = Trim(r.Str(9, i));
  c.lov_code = Trim(r.Str(10, i));
  return c;
}

const ColumnInfoRow* FindColumnInfo(const std::vector<ColumnInfoRow>& rows, const std::string& table,
                                    const std::string& column, const std::string& kind, std::string& caption) {
  const std::string t = ToLowerAscii(Trim(table)), c = ToLowerAscii(Trim(column));
  for (const ColumnInfoRow& row : rows) {
    if (row[0] != t || row[1] != c) continue;
    caption = std::string(" ") + (kind == "AVAIL" ? "Available" : "Included") + " Column, '" + t + "." + c + "' ";
    return &row;
  }
  return nullptr;
}

bool ServerOnlyProject() { return design::gVsProjectType == "ServerOnly"; }
bool ClientOnlyProject() { return design::gVsProjectType == "ClientOnly"; }
bool WebClientProject() { return project_files::gVsClientKind == "VBS20"; }
void BusyPointer() { platform::forms::Screen().SetMousePointer(platform::forms::vbHourglass); }
void NormalPointer() { platform::forms::Screen().SetMousePointer(platform::forms::vbDefault); }

void ShowDbFailure(const std::string& text) {
  NormalPointer();
  platform::forms::MsgBox(text + "\r\n" + appservices::WOLK_SrvErrorText(),
                          platform::forms::vbOKOnly | platform::forms::vbExclamation, design::gVsAppTitle);
}

ColumnInfoRow ColumnInfoOf(const DictColumn& c) {
  std::string dtype = c.data_type + c.char_input;
  if (!c.decimals.empty() && c.decimals != "0") dtype += "." + c.decimals;
  if (c.data_type != "A") dtype += "  (" + c.storage_type + c.char_stored + ")";
  std::string control = "TEXTBOX";
  if (c.lov_code == "O") control = "OPTIONBUTTON";
  if (c.lov_code == "C" || c.lov_code == "Y") control = "COMBOBOX";
  if (c.storage_type == "T") control = "MASK ED.BOX";
  if (control == "TEXTBOX" && c.storage_type == "A" && c.char_stored == "1" && !c.domain.empty()) {
    design::ResultArray r;
    if (ReadOneRow("FORMAT_CODE", "SELECT format_code FROM qvd_libdef_gl_fields WHERE domain_name = ?",
                   {ToUpperAscii(c.domain)}, r) == 0 &&
        Trim(r.Str(1, 1)) == "###")
      control = "CHECKBOX";
  }
  return {ToLowerAscii(Trim(c.table)), ToLowerAscii(c.column), c.comment, c.domain, dtype, control, c.key_part};
}

bool ModuleInProject(const std::string& module) {
  const std::string file = project_files::ClientProjectFile();
  const std::string suffix = design::gVsProjectType == "ServerOnly" ? "D.CLS" : "B.FRM";
  for (const std::string& name : {ToUpperAscii(module), ToLowerAscii(module)}) {
    std::string value, result;
    project_files::WOLK_EditTextFile("N", file, file, file, "ONE", "SEARCH_INFO", "\\" + name + suffix, "", value,
                                     result);
    if (result == "Y") return true;
  }
  return false;
}

}  // namespace wizards
