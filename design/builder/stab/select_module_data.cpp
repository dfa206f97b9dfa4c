#include "design/builder/stab/select_module_data.h"

#include "design/builder/stab/stab_form.h"

#include "design/builder/appservices/app_state.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"

namespace stab {

namespace {

using appservices::kIoSuccess;
using mtab::kGeneral;

appservices::DataModule& Module() { return stbma_data().Module(); }

std::string Data(const std::string& column, int n) { return stbma_ms_GetBufferValue("DATA", kGeneral, column, n); }

std::string Now() {
  std::string literal;
  design::dict_sqlNowLiteral(literal, 1);
  return literal;
}

std::string SelectList() {
  std::string list;
  for (const std::string& c : SelectModuleColumns()) list += (list.empty() ? "" : ", ") + c;
  return list;
}

int Refused(const std::string& why) {
  design::gVsIoStatus = appservices::kIoOdbcError;
  design::gVsOdbcErrorText = why;
  design::ODBC_rollback();
  return -1;
}

// The ten parameter rows of a new select module: type, name, description
// and length.
struct SubParam {
  const char* type;
  const char* name;
  const char* description;
  const char* length;
};
constexpr SubParam kSubParams[] = {{"A", "P_FIRST_PANEL", "S-PAR, panel to enter first", "15"},
                                   {"N", "P_START_ROW", "S-PAR, not used", "0"},
                                   {"N", "P_START_COL", "S-PAR, not used", "0"},
                                   {"N", "P_NR_ROWS", "S-PAR, not used", "0"},
                                   {"A", "P_RETURN_DATA", "S-PAR, return value (Y/K/N)", "1"},
                                   {"A", "P_KEY_VALUE", "S-PAR, fixed keyvalue/select 1", "0"},
                                   {"A", "P_SELECT_2", "S-PAR, selection 2", "0"},
                                   {"A", "P_SELECT_3", "S-PAR, selection 3", "0"},
                                   {"A", "P_SELECT_4", "S-PAR, selection 4", "0"},
                                   {"A", "P_SELECT_5", "S-PAR, selection 5", "0"}};

}  // namespace

mtab::DesignModuleData& stbma_data() {
  // A select module is referred to only as a called module or as the
  // general definition's print form.
  static mtab::DesignModuleData data(stbma_ms(), {{"qvd_screen_extsub", "module_to_call"},
                                                  {"qvd_screen_general", "print_form"}});
  return data;
}

std::int16_t stbma_ms_AddBufferSlot() { return stbma_data().AddBufferSlot(); }
std::string stbma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int slot, const std::string& value) {
  return stbma_data().SetBufferValue(buffer, table, column, slot, value);
}
std::string stbma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int slot) {
  return stbma_data().GetBufferValue(buffer, table, column, slot);
}
int stbma_mc_ChkDel(int slot, std::string& referencing, std::string& allowed) {
  return stbma_data().ChkDel(slot, referencing, allowed);
}
int stbma_mc_DeleteRecord(int slot) { return stbma_data().DeleteRecord(slot); }
int stbma_mc_InsertGeneral2(int n) { return stbma_data().InsertGeneral2(n); }

const std::vector<std::string>& SelectModuleColumns() {
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> c = mtab::ModuleColumns();
    c.push_back("pc_modal");
    c.push_back("pc_buff_size");
    return c;
  }();
  return columns;
}

int stbma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related) {
  design::gVsIoStatus = kIoSuccess;
  const bool into_curr = appservices::gVsReadIntoCurr == "Y";
  appservices::ReadModeRule rule;
  if (read_mode != "READ_RELATED") {
    if (!appservices::ReadModeCondition(read_mode, rule)) return Refused(" unknown read mode " + read_mode);
    std::string value = rule.fixed_value ? rule.value : Data("module_name", n);
    if (read_mode == "READ_LAST") value = std::string(15, 'z');
    const std::string block = read_mode == "READ_MATCH" ? "" : " AND build_block = 'S_TAB'";
    design::ResultArray r;
    const int rc = Module().Exec(read_mode,
                                 "SELECT " + SelectList() + " FROM qvd_screen_general WHERE module_name " + rule.op +
                                     " ?" + block + " ORDER BY module_name" + (rule.descending ? " DESC" : ""),
                                 {value}, r, 1);
    if (rc == 100) {
      design::gVsIoStatus = read_mode == "READ_MATCH" ? appservices::kIoNotFound : appservices::kIoEndOfFile;
    } else if (rc != 0) {
      return Module().Fail(read_mode);
    } else {
      const std::string buffer = into_curr ? "CURR" : "DATA";
      for (const std::string& c : SelectModuleColumns())
        stbma_ms_SetBufferValue(buffer, kGeneral, c, n, mtab::BufferValueOf(r, c));
    }
  }
  if (!into_curr && (read_mode != "READ_RELATED" || related == "qvd_libdef_relations")) {
    design::ResultArray r;
    const int rc = Module().Exec("RELATED",
                                 "SELECT comment_text, table_name FROM qvd_libdef_relations "
                                 "WHERE table_name = ? AND table_type <> 'L'",
                                 {Data("table_name", n)}, r, 1);
    if (rc != 0 && rc != 100) return Module().Fail("RELATED");
    if (rc == 0)
      for (const char* c : {"comment_text", "table_name"})
        stbma_ms_SetBufferValue("DATA", "qvd_libdef_relations", c, n,
                                design::ResultColStr(r, platform::ToUpperAscii(c)));
    if (read_mode == "READ_RELATED") design::gVsIoStatus = rc == 0 ? kIoSuccess : appservices::kIoNotFound;
  }
  return Module().Commit(read_mode);
}

int stbma_mc_FindShortName(const std::string& short_name, std::string& module) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  // In a client-only or server-only project a short name is a module's
  // name.
  const int rc = mtab::ClientOrServerOnly()
                     ? Module().Exec("SHORTNAME", "SELECT module_name FROM qvd_screen_general WHERE module_name = ?",
                                     {platform::ToUpperAscii(short_name)}, r, 1)
                     : Module().Exec("SHORTNAME", "SELECT module_name FROM qvd_screen_general WHERE pc_shortname = ?",
                                     {short_name}, r, 1);
  if (rc == 100) {
    design::gVsIoStatus = appservices::kIoNotFound;
  } else if (rc != 0) {
    return Module().Fail("SHORTNAME");
  } else {
    module = platform::Trim(design::ResultColStr(r, "MODULE_NAME"));
  }
  return Module().Commit("SHORTNAME");
}

int stbma_mc_SaveRecord(const std::string& mode, int n) {
  if (mode != "INSERT" && mode != "UPDATE") return 0;
  const std::string module = Data("module_name", n);
  // The value of a column as the statement writes it; false for a number
  // column that holds no whole number.
  auto value = [&](const std::string& c, std::string& out) {
    out = Data(c, n);
    if (c == "build_block") out = "S_TAB";
    if (c == "programmer_date") out = appservices::StoredShortDate(out);
    if (c == "pc_shortname" && mtab::ClientOrServerOnly()) out = "notused";
    if (c == "latest_update") design::dict_sqlNowLiteral(out, 1);
    return !mtab::IsNumberColumn(c) || mtab::WholeNumber(out, out);
  };
  std::string page_rows;
  if (!mtab::WholeNumber(Data("pc_buff_size", n), page_rows) || std::stol(page_rows) > 32766)
    return Refused(" pc_buff_size is not a page size: " + Data("pc_buff_size", n));
  design::gVsIoStatus = kIoSuccess;
  std::vector<std::string> values;
  std::string sql;
  if (mode == "INSERT") {
    std::string columns, marks;
    for (const std::string& c : SelectModuleColumns()) {
      std::string v;
      if (!value(c, v)) return Refused(" " + c + " is not a number: " + v);
      columns += (columns.empty() ? "" : ", ") + c;
      marks += marks.empty() ? "" : ", ";
      if (mtab::IsNumberColumn(c)) {
        marks += v;
      } else {
        marks += "?";
        values.push_back(v);
      }
    }
    sql = "INSERT INTO qvd_screen_general (" + columns + ") VALUES (" + marks + ")";
  } else {
    std::string sets;
    std::vector<std::string> update = {"description",  "pc_buff_size",   "pc_modal",       "pc_shortname",
                                       "programmer_date", "programmer_sign", "program_name", "screen_heading",
                                       "table_name"};
    for (int i = 1; i <= 7; ++i) update.push_back("handbook_text_" + std::to_string(i));
    for (const std::string& c : update) {
      std::string v;
      if (!value(c, v)) return Refused(" " + c + " is not a number: " + v);
      sets += (sets.empty() ? "" : ", ") + c + " = " + (mtab::IsNumberColumn(c) ? v : "?");
      if (!mtab::IsNumberColumn(c)) values.push_back(v);
    }
    values.push_back(module);
    sql = "UPDATE qvd_screen_general SET " + sets + " WHERE module_name = ?";
    // The row that a window shows is taken for this transaction first, and
    // written only when it is still the row read on entering the
    // attributes: another user's change is never overwritten.
    if (stbma_data().IsWindow(n)) {
      const int held = stbma_data().HoldIfUnchanged(n, SelectModuleColumns(), {"pc_modal"});
      if (held < 0) return -1;
      if (held > 0) return 0;
    }
  }
  design::ResultArray r;
  int rc = Module().Exec(mode, sql, values, r);
  if (rc != 0) return Module().Fail(mode);
  rc = Module().Exec("PANELQUERY",
                     "SELECT panel_name FROM qvd_screen_panels WHERE module_name = ? AND panel_name LIKE "
                     "'WOLK_PC_DBOX_%' ORDER BY module_name",
                     {module}, r, 1);
  if (rc != 0 && rc != 100) return Module().Fail("PANELQUERY");
  // A failed dependent row has rolled the save back and left its status.
  if (stbma_mc_SavePanels(n, rc == 0 ? "UPDATE" : "INSERT", Data("pc_buff_size", n)) != 0) return 0;
  if (mode == "INSERT" && (stbma_mc_InsertSubParams(n) != 0 || stbma_mc_InsertGeneral2(n) != 0)) return 0;
  if (design::ODBC_commit() != 0) return Module().Fail("COMMIT");
  appservices::bldrMarkForCodeGen(module);
  design::gVsIoStatus = kIoSuccess;
  return 0;
}

int stbma_mc_SavePanels(int n, const std::string& mode, const std::string& page_size) {
  std::string rows;
  if (!mtab::WholeNumber(page_size, rows) || std::stol(rows) > 32766)
    return Refused(" pc_buff_size is not a page size: " + page_size);
  rows = std::to_string(std::stol(rows) + 1);
  const std::string module = Data("module_name", n);
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  int rc = 0;
  if (mode == "INSERT") {
    rc = Module().Exec(
        "PANELS",
        "INSERT INTO qvd_screen_panels (module_name, panel_name, panel_type, description, deact_panel, start_row, "
        "start_col, nr_rows, nr_cols, video_type, border, border_label, display_sel, display_fld, display_key, "
        "quit_return_fld, read_return_fld, ready_leave_key, read_choice_sel, quit_choice_sel, quit_query, "
        "last_fld_action, perform_valid, select_eq_func, q_update_ok, q_storing_ok, fun_always_act, "
        "ext_act_if_fld, keypart_i_o, panel_nr_ext, latest_update) VALUES (?, 'WOLK_PC_DBOX_BP', 'FLD', "
        "'Main PC Form', 'N', 2, 1, " +
            rows +
            ", 80, 0, 'N', ' ', 'N', 'N', 'N', 'N', 'N', 'K', 'K', 'L', 'N', 'R', 'N', '0', 'N', 'N', 'N', 'N', "
            "'N', '0', ?)",
        {module, Now()}, r);
  } else {
    rc = Module().Exec("PANELS", "UPDATE qvd_screen_panels SET nr_rows = " + rows + " WHERE module_name = ?",
                       {module}, r);
  }
  if (rc != 0 && rc != 100) return Module().Fail("PANELS");
  return 0;
}

int stbma_mc_InsertSubParams(int n) {
  const std::string module = Data("module_name", n);
  design::gVsIoStatus = kIoSuccess;
  int nr = 0;
  for (const SubParam& p : kSubParams) {
    ++nr;
    const std::string param_nr = (nr < 10 ? "0" : "") + std::to_string(nr);
    design::ResultArray r;
    const int rc = Module().Exec(
        "SUBPARAM",
        std::string("INSERT INTO qvd_screen_subparam (module_name, param_nr, param_type, param_name, description, "
                    "param_ret, param_length, mod_field_name, mod_field_mode, table_name, latest_update) VALUES "
                    "(?, ?, ?, ?, ?, 'N', ") +
            p.length + ", ' ', ' ', ' ', ?)",
        {module, param_nr, p.type, p.name, p.description, Now()}, r);
    if (rc != 0) return Module().Fail("SUBPARAM");
  }
  return 0;
}

}  // namespace stab
