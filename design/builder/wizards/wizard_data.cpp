#include "design/builder/wizards/wizard_data.h"

#include <map>

#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/connections/define_form.h"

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
  for (const std::string& v : values)
    params.push_back(design::CharParameter(v, static_cast<int>(v.empty() ? 1 : v.size())));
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

bool IsKeyPart(const std::string& key_part) {
  const std::string k = Trim(key_part);
  return !k.empty() && k != "0";
}

bool ReadList(const std::string& kind, const std::string& sql, const std::vector<std::string>& values,
              const std::function<void(const design::ResultArray&)>& page, const std::string& failure) {
  BusyPointer();
  if (ReadPages(kind, sql, values, page) < 0) {
    ShowDbFailure(failure);
    return false;
  }
  NormalPointer();
  return true;
}

void ReadDictColumns(const std::string& kind, const std::string& table, bool base,
                     const std::function<void(const DictColumn&)>& column, const std::function<void()>& page_done) {
  ReadList(
      kind,
      "SELECT column_name, key_part_1, comment_text, domain_name, data_type, char_input, decimals, storage_type, "
      "char_stored, lov_code FROM qvd_libdef_fields WHERE table_name = ? ORDER BY table_name ASC" +
          std::string(base ? ", key_part_1 ASC" : "") + ", column_name ASC",
      {ToUpperAscii(Trim(table))},
      [&](const design::ResultArray& r) {
        for (int i = 1; i <= r.UpperRow(); ++i) {
          DictColumn c = DictColumnAt(r, i, table);
          if (!base) c.key_part = "0";
          column(c);
        }
        if (page_done) page_done();
      },
      "Error while retrieving list of columns");
}

std::vector<std::string> RelatedTables(const std::string& base_table) {
  const std::string base = ToUpperAscii(Trim(base_table));
  std::vector<std::string> targets;
  ReadList(
      "RELATED",
      "SELECT target_table FROM qvd_libdef_unity WHERE table_name = ? AND target_table <> ? ORDER BY target_table "
      "ASC",
      {base, base},
      [&](const design::ResultArray& r) {
        for (int i = 1; i <= r.UpperRow(); ++i) targets.push_back(Trim(r.Str(1, i)));
      },
      "Error while retrieving related tables");
  return targets;
}

std::string ServerFieldTypeOf(const std::string& module, const std::string& table, const std::string& column,
                              bool& ok, bool in_save) {
  ok = true;
  design::ResultArray r;
  const int rc = ReadOneRow(
      "SERVER_FIELD_TYPE",
      "SELECT field_type FROM qvd_screen_fldpan WHERE module_name = ? AND table_name = ? AND column_name = ?",
      {ToUpperAscii(Trim(module)), ToUpperAscii(Trim(table)), ToUpperAscii(Trim(column))}, r);
  if ((rc == 0 || rc == 100) && (in_save || design::ODBC_commit() == 0))
    return rc == 0 ? Trim(r.Str(1, 1)) : std::string();
  ok = false;
  design::ODBC_describeError(WizardStmt("SERVER_FIELD_TYPE"));
  design::ODBC_rollback();
  ShowDbFailure("Error while retrieving fieldtype for a Server column");
  return {};
}

bool NewFieldType(const std::string& table, const std::string& column, const std::string& base_table,
                  const std::string& key_part, bool mtab, const std::string& base_server,
                  const std::string& updating, std::string& type) {
  const std::string t = ToUpperAscii(Trim(table));
  if (t != ToUpperAscii(Trim(base_table))) type = t.empty() ? "C" : "V";
  else if (mtab || !updating.empty()) type = IsKeyPart(key_part) ? "K" : "I";
  else type = "V";
  if (!ClientOnlyProject()) return true;
  bool ok = true;
  if (mtab) {
    const std::string server = ServerFieldTypeOf(base_server, table, column, ok, true);
    if (!server.empty()) type = server;
  } else if (!updating.empty()) {
    const std::string server = ServerFieldTypeOf(updating, table, column, ok, true);
    type = server.empty() ? "V" : server;
  } else {
    type = "V";
  }
  return ok;
}

std::string ColumnAccessText(const std::string& table, bool mtab, const std::string& updating,
                             const std::function<std::string(bool updating)>& type_of) {
  const std::string t = ToUpperAscii(Trim(table));
  if (t.size() > 4 && t.rfind("TLOC_", 0) == 0) return "Local Field";
  if (mtab) {
    const std::string word = type_of(false);
    return word == "K" ? "Primary Key" : word == "I" ? "Update" : word == "V" ? "Read Only" : "";
  }
  if (updating.empty()) return "Read Only";
  const std::string word = type_of(true);
  if (word.empty()) return "Read Only";
  return (word == "K" ? "Primary Key (" : word == "I" ? "Update (" : "Read Only (") + updating + ")";
}

void SetFormFieldValues(const std::string& module, const std::string& table, const std::string& column,
                        const std::string& type, bool stab) {
  connections::FieldPanelRecord& f = connections::gVtFldPan;
  const connections::ColumnDictValues& d = connections::gVtDictValues;
  connections::SetNewFieldDefaults(f);
  f.module_name = ToUpperAscii(Trim(module));
  f.table_name = table;
  f.column_name = column;
  f.field_type = type;
  f.screen_group = type == "K" && !stab ? 1 : 2;
  f.char_input = connections::WholeNumber(d.char_input);
  f.decimals = connections::WholeNumber(d.decimals);
}

std::string FormColumnsHint(bool mtab, bool updating, const std::string& info) {
  const std::string grid =
      "The included list defines the grid columns in your new form where the order in the included list determines "
      "the column order in the grid.";
  const std::string keys =
      "The primary key columns in the basetable are mandatory in the included list (marked with '*').";
  const std::string base =
      "The basetable columns are prefixed with a '_' to position them in the beginning of the sorted list of "
      "available columns.";
  const std::string order = "The order in the included list determines the tab order in your new form.";
  const std::string tabs =
      "You determine what 'tab' the field shall be positioned on by selecting "
      "'Main/Tab1/Tab2/Tab3/Tab4/Tab5/Tab6/Tab6/Tab8'.";
  const bool server_only = ServerOnlyProject();
  if (mtab)
    return server_only ? keys + "\n" + base + "\n\n" + info
                       : keys + "\n" + order + "\n\n" + tabs + "\n\n" + base + "\n\n" + info;
  if (updating) return grid + "\n\n" + keys + "\n" + base + "\n\n" + info;
  return server_only ? base + "\n\n" + info : grid + "\n\n" + base + "\n\n" + info;
}

int NewLayoutSlot(const std::string& module, const std::string& base_table, bool mtab) {
  connections::DefineFormInstance inst;
  inst.module_name = ToUpperAscii(Trim(module));
  inst.table_name = ToUpperAscii(Trim(base_table));
  inst.build_block = mtab ? "M_TAB" : "S_TAB";
  connections::gVtFrmmaInst.push_back(inst);
  connections::frmma_bs_InitFieldPositions();
  return static_cast<int>(connections::gVtFrmmaInst.size()) - 1;
}

std::string WriteLayout(ColumnLists& lists, bool mtab,
                        const std::function<std::string(const std::string&, const std::string&)>& field,
                        const std::function<std::string(const std::string&, const std::string&)>& caption) {
  std::string ok = "Y";
  for (int k = 0; k <= (mtab ? 8 : 0) && ok == "Y"; ++k) {
    const platform::forms::ListBox& list = lists.Included(k);
    for (int i = 0; i < list.ListCount() && ok == "Y"; ++i) {
      ok = field(list.List(i), PanelName(k));
      if (ok == "Y" && k > 0 && i == 0) ok = caption(lists.TabCaption(k).Text(), PanelName(k));
    }
  }
  return ok;
}

bool TabCaptionsAccepted(ColumnLists& lists, bool mtab) {
  std::vector<appservices::CaptionText> texts;
  for (int k = 1; k <= (mtab ? 8 : 0); ++k)
    if (lists.Included(k).ListCount() > 0)
      texts.push_back({&lists.TabCaption(k), "Tab " + std::to_string(k) + " Caption", lists.TabCaption(k).Text()});
  return appservices::CaptionTextsAccepted(texts);
}

std::string UpdateTabCaption(const std::string& module, const std::string& caption, const std::string& panel,
                             bool commit) {
  design::ResultArray r;
  design::ODBC_stmtSetMaxRows(WizardStmt("TAB_CAPTION"), 0);
  const int rc = RunStatement(
      "TAB_CAPTION",
      "UPDATE qvd_screen_panels SET description = ?, border_label = ? WHERE module_name = ? AND panel_name = ?",
      {caption, caption, ToUpperAscii(Trim(module)), panel}, r);
  if (rc != 0 && rc != 1 && rc != 100) {
    design::ODBC_describeError(WizardStmt("TAB_CAPTION"));
    design::ODBC_rollback();
    ShowDbFailure("Error while updating Tab caption");
    return "N";
  }
  if (commit && design::ODBC_commit() != 0) {
    design::ODBC_rollback();
    return "N";
  }
  return "Y";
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

void ReadModuleServers(const std::string& module, std::string& base_server, std::string& updating_server) {
  base_server.clear();
  updating_server.clear();
  design::ResultArray r;
  const int rc =
      ReadOneRow("MODULE_SERVERS", "SELECT print_form, select_column FROM qvd_screen_general WHERE module_name = ?",
                 {ToUpperAscii(Trim(module))}, r);
  if (rc == 0 && design::ODBC_commit() == 0) {
    base_server = Trim(r.Str(1, 1));
    updating_server = Trim(r.Str(2, 1));
    return;
  }
  design::ODBC_rollback();
}

bool ServerOnlyProject() { return design::gVsProjectType == "ServerOnly"; }
bool ClientOnlyProject() { return design::gVsProjectType == "ClientOnly"; }
bool WebClientProject() { return project_files::gVsClientKind == "VBS20"; }
std::string GuideId(const std::string& stem) {
  if (ServerOnlyProject()) return stem + "_SERVERONLY";
  const bool three_way = stem == "STAB_FORM" || stem == "NEWSTAB_SELCRIT";
  if (ClientOnlyProject()) return stem + (WebClientProject() && !three_way ? "_CLIENTWEB" : "_CLIENTONLY");
  return stem;
}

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
