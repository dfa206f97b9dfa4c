// The data module of the master-table design-module form: reads of design
// modules and of their base table's dictionary rows, the short-name look-up
// and the save of a module with its dependent rows.
#include <cstdlib>

#include "design/builder/appservices/app_state.h"
#include "design/builder/mtab/design_module_data.h"
#include "design/builder/mtab/mtab_form.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/text_services.h"
#include "platform/base/text.h"

namespace mtab {

namespace {

using appservices::kIoSuccess;

constexpr const char* kRelations = "qvd_libdef_relations";
constexpr const char* kBlocks = " AND build_block IN ('M_TAB', 'M_CHA', 'M_KEY')";

appservices::DataModule& Module() { return mtbma_data().Module(); }

std::string Data(const std::string& column, int n) { return mtbma_ms_GetBufferValue("DATA", kGeneral, column, n); }

std::string SelectList() {
  std::string list;
  for (const std::string& c : ModuleColumns()) list += (list.empty() ? "" : ", ") + c;
  return list;
}

// The row as the buffers hold it after a read (check boxes still "Y"/"N").
std::vector<std::string> BufferForm(const design::ResultArray& r) {
  std::vector<std::string> values;
  for (const std::string& c : ModuleColumns()) {
    const std::string v = BufferValueOf(r, c);
    values.push_back(v);
  }
  return values;
}


// The state of instance n, nullptr for a slot without a window.
const appservices::FormInstanceState* StateOf(int n) {
  auto& states = mtbma_ms().mVtFormState;
  if (n < 0 || n >= static_cast<int>(states.size()) || !states[static_cast<std::size_t>(n)].InUse) return nullptr;
  return &states[static_cast<std::size_t>(n)];
}

int Refused(const std::string& why) {
  design::gVsIoStatus = appservices::kIoOdbcError;
  design::gVsOdbcErrorText = why;
  design::ODBC_rollback();
  return -1;
}

// The related look-ups of a read: the base table's dictionary row and,
// while a new module is entered, whether it is a single-table view and its
// first key column. Returns the look-up status, or "" after a failure.
std::string ReadRelated(int n) {
  const std::string table = Data("table_name", n);
  design::ResultArray r;
  int rc = Module().Exec("RELATED",
                         "SELECT comment_text, table_name, table_type FROM qvd_libdef_relations "
                         "WHERE table_name = ? AND table_type <> 'L'",
                         {table}, r, 1);
  if (rc == 100) return appservices::kIoNotFound;
  if (rc != 0) return Module().Fail("RELATED"), "";
  for (const char* c : {"comment_text", "table_name", "table_type"})
    mtbma_ms_SetBufferValue("DATA", kRelations, c, n, design::ResultColStr(r, platform::ToUpperAscii(c)));
  const appservices::FormInstanceState* state = StateOf(n);
  if (!state || state->FormMode != "INSERT") return kIoSuccess;
  if (platform::Trim(mtbma_ms_GetBufferValue("DATA", kRelations, "table_type", n)) == "V") {
    const std::string& word = design::gVsViewWord;
    design::ResultArray v;
    rc = Module().Exec("RELATED",
                       "SELECT single_table FROM qvd_libdef_" + word + "s WHERE " + word + "_name = ?", {table}, v,
                       1);
    if (rc != 0 && rc != 100) return Module().Fail("RELATED"), "";
    mtbma_ms_SetBufferValue("DATA", "qvd_libdef_views", "single_table", n,
                            rc == 0 ? platform::Trim(design::ResultColStr(v, "SINGLE_TABLE")) : "");
  }
  design::ResultArray k;
  rc = Module().Exec("KEYCOLUMN",
                     "SELECT column_name, key_part_1 FROM qvd_libdef_fields WHERE table_name = ? "
                     "AND key_part_1 <> '0' AND key_part_1 <> ' '",
                     {table}, k);
  if (rc != 0 && rc != 100) return Module().Fail("KEYCOLUMN"), "";
  std::string key;
  if (rc == 0) {
    // A key part that the database keeps empty is no key part either.
    const design::TextArray parts = design::ResultColArr(k, "KEY_PART_1");
    for (std::size_t i = 1; i < parts.size() && key.empty(); ++i) {
      const std::string p = platform::Trim(parts[i]);
      if (!p.empty() && p != "0") key = p;
    }
  }
  mtbma_ms_SetBufferValue("DATA", "qvd_libdef_fields", "key_part_1", n, key);
  return kIoSuccess;
}

}  // namespace

DesignModuleData& mtbma_data() {
  static DesignModuleData data(mtbma_ms(), {{"qvd_screen_extsub", "module_to_call"},
                                            {"qvd_screen_general", "select_column"},
                                            {"qvd_screen_general", "print_form"}});
  return data;
}

int mtbma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related) {
  design::gVsIoStatus = kIoSuccess;
  const bool into_curr = appservices::gVsReadIntoCurr == "Y";
  appservices::ReadModeRule rule;
  if (read_mode != "READ_RELATED" && appservices::ReadModeCondition(read_mode, rule)) {
    std::string value = rule.fixed_value ? rule.value : Data("module_name", n);
    if (read_mode == "READ_LAST") value = std::string(15, 'z');
    const std::string blocks = read_mode == "READ_MATCH" ? "" : kBlocks;
    design::ResultArray r;
    const int rc = Module().Exec(read_mode,
                                 "SELECT " + SelectList() + " FROM qvd_screen_general WHERE module_name " + rule.op +
                                     " ?" + blocks + " ORDER BY module_name" + (rule.descending ? " DESC" : ""),
                                 {value}, r, 1);
    if (rc == 100) {
      design::gVsIoStatus = read_mode == "READ_MATCH" ? appservices::kIoNotFound : appservices::kIoEndOfFile;
    } else if (rc != 0) {
      return Module().Fail(read_mode);
    } else {
      const std::string buffer = into_curr ? "CURR" : "DATA";
      const std::vector<std::string> values = BufferForm(r);
      const std::vector<std::string>& columns = ModuleColumns();
      for (std::size_t i = 0; i < values.size(); ++i) mtbma_ms_SetBufferValue(buffer, kGeneral, columns[i], n, values[i]);
    }
  }
  if (!into_curr && (read_mode != "READ_RELATED" || related == kRelations)) {
    const std::string status = ReadRelated(n);
    if (status.empty()) return -1;
    if (read_mode == "READ_RELATED") design::gVsIoStatus = status;
  }
  return Module().Commit("READ_MATCH");
}

int mtbma_mc_GetModuleByShortName(const std::string& short_name, std::string& module) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  // In a client-only or server-only project a short name is a module's
  // name.
  const int rc = ClientOrServerOnly()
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

int mtbma_mc_SaveRecord(const std::string& mode, int n) {
  const std::string module = Data("module_name", n);
  std::string shortname = Data("pc_shortname", n);
  if (ClientOrServerOnly()) shortname = "notused";
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  if (mode == "INSERT") {
    std::string columns, values_text;
    std::vector<std::string> values;
    auto add = [&](const std::string& column, const std::string& value, bool number) {
      columns += (columns.empty() ? "" : ", ") + column;
      if (number) {
        values_text += (values_text.empty() ? "" : ", ") + value;
      } else {
        values_text += values_text.empty() ? "?" : ", ?";
        values.push_back(value);
      }
    };
    for (const std::string& c : ModuleColumns()) {
      std::string v = Data(c, n);
      if (c == "build_block") v = "M_TAB";
      if (c == "programmer_date") v = appservices::StoredShortDate(v);
      if (c == "pc_shortname") v = shortname;
      if (c == "latest_update") {
        design::dict_sqlNowLiteral(v, 1);
      }
      if (IsNumberColumn(c)) {
        std::string number;
        if (!WholeNumber(v, number)) return Refused(" " + c + " is not a number: " + v);
        add(c, number, true);
      } else {
        add(c, v, false);
      }
    }
    add("pc_modal", "N", false);
    add("pc_buff_size", "0", true);
    if (Module().Exec("INSERT", "INSERT INTO qvd_screen_general (" + columns + ") VALUES (" + values_text + ")",
                      values, r) != 0)
      return Module().Fail("INSERT");
  } else if (mode == "UPDATE") {
    // The row is taken for this transaction first, and written only when
    // it is still the row that was read when the attributes were entered.
    if (mtbma_data().IsWindow(n)) {
      const int held = mtbma_data().HoldIfUnchanged(n, ModuleColumns(), {"storage_code", "modify_code", "delete_code"});
      if (held < 0) return -1;
      if (held > 0) return 0;
    }
    std::vector<std::string> values;
    std::string sets;
    for (const char* c : {"delete_code", "description", "modify_code", "pc_shortname", "programmer_date",
                          "programmer_sign", "program_name", "screen_heading", "storage_code", "table_name",
                          "handbook_text_1", "handbook_text_2", "handbook_text_3", "handbook_text_4",
                          "handbook_text_5", "handbook_text_6", "handbook_text_7"}) {
      const std::string column = c;
      std::string v = Data(column, n);
      if (column == "pc_shortname") v = shortname;
      if (column == "programmer_date") v = appservices::StoredShortDate(v);
      sets += (sets.empty() ? "" : ", ") + column + " = ?";
      values.push_back(v);
    }
    values.push_back(module);
    const int rc = Module().Exec("UPDATE", "UPDATE qvd_screen_general SET " + sets + " WHERE module_name = ?",
                                 values, r);
    if (rc != 0 && rc != 100) return Module().Fail("UPDATE");
  } else {
    return 0;
  }
  const int panels = Module().Exec("PANELQUERY",
                                   "SELECT panel_name FROM qvd_screen_panels WHERE module_name = ? AND panel_name "
                                   "LIKE 'WOLK_PC_DBOX_%' ORDER BY module_name",
                                   {module}, r, 1);
  if (panels != 0 && panels != 100) return Module().Fail("PANELQUERY");
  // A failed sub-step has rolled the save back and left its status.
  if (panels == 100 && mtbma_mc_InsertDefaultPanels(n) != 0) return 0;
  if (mode == "INSERT" && mtbma_mc_InsertGeneral2(n) != 0) return 0;
  if (design::ODBC_commit() != 0) return Module().Fail("INSERT");
  appservices::bldrMarkForCodeGen(module);
  design::gVsIoStatus = kIoSuccess;
  return 0;
}

}  // namespace mtab
