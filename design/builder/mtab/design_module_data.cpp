#include "design/builder/mtab/design_module_data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/settings.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/text_services.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"

namespace mtab {

namespace {

constexpr int kProgress[] = {0, 8, 15, 22, 29, 36, 43, 50, 58, 65, 72, 79, 86, 93, 100};

// The current date and time as the connected driver takes it.
std::string Now() {
  std::string literal;
  design::dict_sqlNowLiteral(literal, 1);
  return literal;
}

}  // namespace

const std::vector<std::pair<const char*, const char*>>& ModuleTables() {
  static const std::vector<std::pair<const char*, const char*>> tables = {
      {"qvd_screen_general", "module_name"},   {"qvd_screen_deli_data", "calling_module"},
      {"qvd_screen_retu_data", "calling_module"}, {"qvd_screen_subparam", "module_name"},
      {"qvd_screen_functions", "module_name"}, {"qvd_screen_panels", "module_name"},
      {"qvd_common_select", "module_name"},    {"qvd_screen_extsub", "module_name"},
      {"qvd_screen_extsubpar", "module_name"}, {"qvd_screen_fldpan", "module_name"},
      {"qvd_screen_fldtxtpan", "module_name"}, {"qvd_screen_formnames", "module_name"},
      {"qvd_screen_messages", "module_name"},  {"qvd_screen_general_2", "module_name"}};
  return tables;
}

const std::vector<std::string>& ModuleColumns() {
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> c = {
        "module_name", "table_name", "build_block", "description", "screen_heading", "program_name",
        "storage_code", "modify_code", "delete_code", "q_cop_def_val", "q_update_ok", "q_storing_ok",
        "select_column", "window_nr", "start_row", "start_col", "nr_rows", "nr_cols", "video_type", "border",
        "border_label", "input_dir", "output_dir", "gen_date", "gen_version", "man_modified"};
    for (int i = 1; i <= 7; ++i) c.push_back("handbook_text_" + std::to_string(i));
    for (const char* s : {"page_rows", "page_cols", "row_adr_type", "new_page", "q_extra_page", "q_batch_mode",
                          "q_clear_file", "end_row", "end_col", "start_row_page", "start_col_page", "print_form",
                          "sub_rout_gen", "code_language", "data_base", "screen_man", "printer_version",
                          "screenhead_attr", "programmer_sign", "programmer_date", "first_panel"})
      c.push_back(s);
    for (const char* part : {"input", "inpord", "record"})
      for (int i = 1; i <= 9; ++i) c.push_back("keyfld_" + std::to_string(i) + "_" + part);
    for (const char* s : {"design_version", "max_page_sel", "latest_update", "pc_shortname"}) c.push_back(s);
    return c;
  }();
  return columns;
}

bool IsNumberColumn(const std::string& column) {
  static const char* const kNumbers[] = {"window_nr", "start_row",      "start_col",      "nr_rows",
                                         "nr_cols",   "video_type",     "gen_version",    "page_rows",
                                         "page_cols", "end_row",        "end_col",        "start_row_page",
                                         "start_col_page", "max_page_sel", "pc_buff_size"};
  return std::find(std::begin(kNumbers), std::end(kNumbers), column) != std::end(kNumbers);
}

std::vector<appservices::BufferKeySpec> DesignModuleKeys(const std::vector<std::string>& extra_columns,
                                                         bool table_check) {
  std::vector<appservices::BufferKeySpec> keys = {{"tmp", "CurrModule", "D"}, {"tmp", "CurrBblock", "D"}};
  if (table_check)
    keys.insert(keys.end(), {{"qvd_libdef_relations", "table_type", "D"},
                             {"qvd_libdef_views", "single_table", "D"},
                             {"qvd_libdef_fields", "key_part_1", "D"}});
  for (const std::string& c : ModuleColumns()) keys.push_back({kGeneral, c, "DSCV"});
  for (const std::string& c : extra_columns) keys.push_back({kGeneral, c, "DSCV"});
  keys.push_back({"qvd_libdef_relations", "comment_text", "DSV"});
  keys.push_back({"qvd_libdef_relations", "table_name", "DSV"});
  return keys;
}

std::vector<std::string> ScreenGeneralKeys() {
  std::vector<std::string> keys;
  for (const std::string& c : ModuleColumns()) keys.push_back(kGeneral + c);
  keys.push_back(std::string(kGeneral) + "pc_modal");
  keys.push_back(std::string(kGeneral) + "pc_buff_size");
  return keys;
}

bool ClientOrServerOnly() {
  return design::gVsProjectType == "ClientOnly" || design::gVsProjectType == "ServerOnly";
}

std::string BufferValueOf(const design::ResultArray& r, const std::string& column) {
  std::string v = design::ResultColStr(r, platform::ToUpperAscii(column));
  if (column == "latest_update") {
    std::string out = v;
    design::WOLK_ConvertDate(v, "yyyy-mm-dd hh:nn:ss.tt", out, "yyyy-mm-dd");
    return out;
  }
  if (column == "programmer_date") return appservices::ShownShortDate(v);
  // A client-only or server-only project names its modules' sources after
  // the module.
  if (column == "pc_shortname" && ClientOrServerOnly()) return design::ResultColStr(r, "MODULE_NAME");
  return v;
}

bool WholeNumber(const std::string& text, std::string& out) {
  const std::string t = platform::Trim(text);
  if (t.empty()) {
    out = "0";
    return true;
  }
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (end == nullptr || *end != '\0' || t.size() > 9) return false;
  out = std::to_string(v);
  return true;
}

// ---- the data ----------------------------------------------------------------

DesignModuleData::DesignModuleData(appservices::MaintenanceSupport& support, std::vector<Look> looks)
    : support_(&support), looks_(std::move(looks)) {}

std::int16_t DesignModuleData::AddBufferSlot() {
  auto& s = *support_;
  std::size_t slot = 1;
  if (s.mVoForms.empty()) {
    s.mVtBuffers.assign(2, appservices::RecordBuffers{});
  } else {
    slot = s.mVoForms.size();
    if (s.mVtBuffers.size() < slot + 1) s.mVtBuffers.resize(slot + 1);
    s.mVtBuffers[slot] = appservices::RecordBuffers{};
  }
  std::vector<appservices::BufferKey> keys;
  for (const std::string& c : ModuleColumns()) keys.emplace_back(kGeneral, c);
  keys.emplace_back(kGeneral, "pc_modal");
  keys.emplace_back(kGeneral, "pc_buff_size");
  s.mVtBuffers[slot].data = appservices::BuildRecordBuffer(keys);
  return static_cast<std::int16_t>(slot);
}

std::string DesignModuleData::SetBufferValue(const std::string& buffer, const std::string& table,
                                             const std::string& column, int n, const std::string& value) {
  return support_->SetBufferValue(buffer, table, column, n, value);
}

std::string DesignModuleData::GetBufferValue(const std::string& buffer, const std::string& table,
                                             const std::string& column, int n) const {
  return support_->GetBufferValue(buffer, table, column, n);
}

int DesignModuleData::ChkDel(int n, std::string& referencing, std::string& allowed) {
  design::gVsIoStatus = appservices::kIoNotFound;
  const std::string module = GetBufferValue("DATA", kGeneral, "module_name", n);
  referencing = " ";
  allowed = "Y";
  for (const auto& [table, column] : looks_) {
    design::ResultArray r;
    const int rc = module_.Exec("CHKDEL", "SELECT module_name FROM " + table + " WHERE " + column + " = ?",
                                {module}, r, 1);
    if (rc != 0 && rc != 100) return module_.Fail("CHKDEL");
    design::ODBC_rollback();
    if (rc == 0) {
      allowed = "N";
      const design::TextArray found = design::ResultColArr(r, "MODULE_NAME");
      referencing = found.size() > 1 ? platform::Trim(found[1]) : " ";
      break;
    }
  }
  return 0;
}

int DesignModuleData::DeleteRecord(int n) {
  const std::string module = GetBufferValue("DATA", kGeneral, "module_name", n);
  appservices::SetStatusText("Deleting Design Module Definitions...");
  // Black figures on the empty gauge; white once the flood reaches them.
  appservices::SetProgressTextColor(0x000000);
  appservices::ShowProgress(kProgress[0]);
  design::gVsIoStatus = appservices::kIoSuccess;
  auto failed = [this] {
    module_.Fail("DELETE");
    appservices::HideProgress();
    appservices::SetStatusText("");
    return -1;
  };
  int step = 0;
  for (const auto& [table, column] : ModuleTables()) {
    design::ResultArray r;
    const int rc =
        module_.Exec("DELETE", std::string("DELETE FROM ") + table + " WHERE " + column + " = ?", {module}, r);
    // A delete that meets no row is done as well.
    if (rc != 0 && rc != 100) return failed();
    if (kProgress[step + 1] == 50) appservices::SetProgressTextColor(0xFFFFFF);
    appservices::ShowProgress(kProgress[++step]);
  }
  if (design::ODBC_commit() != 0) return failed();
  appservices::HideProgress();
  appservices::SetStatusText("");
  appservices::bldrUnmarkForCodeGen(module);
  return 0;
}

bool DesignModuleData::IsWindow(int n) const {
  const auto& states = support_->mVtFormState;
  return n >= 0 && n < static_cast<int>(states.size()) && states[static_cast<std::size_t>(n)].InUse;
}

int DesignModuleData::HoldIfUnchanged(int n, const std::vector<std::string>& columns,
                                      const std::vector<std::string>& check_boxes) {
  const std::string module = GetBufferValue("DATA", kGeneral, "module_name", n);
  design::ResultArray r;
  // A no-op update takes the row for this transaction before it is read.
  int rc = module_.Exec("LOCK", "UPDATE qvd_screen_general SET module_name = module_name WHERE module_name = ?",
                        {module}, r);
  if (rc != 0 && rc != 100) return module_.Fail("LOCK");
  std::string list;
  for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
  rc = module_.Exec("RECHECK", "SELECT " + list + " FROM qvd_screen_general WHERE module_name = ?", {module}, r, 1);
  if (rc != 0 && rc != 100) return module_.Fail("RECHECK");
  bool same = rc == 0;
  for (std::size_t i = 0; i < columns.size() && same; ++i) {
    std::string v = BufferValueOf(r, columns[i]);
    if (std::find(check_boxes.begin(), check_boxes.end(), columns[i]) != check_boxes.end())
      v = v == "Y" ? "-1" : v == "N" ? "0" : v;
    same = v == GetBufferValue("SAVE", kGeneral, columns[i], n);
  }
  if (same) return 0;
  design::ODBC_rollback();
  design::gVsIoStatus = appservices::kIoChanged;
  return 1;
}

int DesignModuleData::InsertDefaultPanels(int n) {
  const std::string module = GetBufferValue("DATA", kGeneral, "module_name", n);
  design::gVsIoStatus = appservices::kIoSuccess;
  static const char* const kColumns =
      "module_name, panel_name, panel_type, description, deact_panel, start_row, start_col, nr_rows, nr_cols, "
      "video_type, border, border_label, display_sel, display_fld, display_key, quit_return_fld, "
      "read_return_fld, ready_leave_key, read_choice_sel, quit_choice_sel, quit_query, last_fld_action, "
      "perform_valid, select_eq_func, q_update_ok, q_storing_ok, fun_always_act, ext_act_if_fld, keypart_i_o, "
      "panel_nr_ext, latest_update";
  for (int panel = 0; panel <= 8; ++panel) {
    const std::string name = panel == 0 ? "WOLK_PC_DBOX_BP" : "WOLK_PC_DBOX_E" + std::to_string(panel);
    const std::vector<std::string> values = {
        module, name, panel == 0 ? "FLD" : "EXT", panel == 0 ? "Main PC Form" : " ", "N", "N", " ", "N", "N",
        "N",    "N",  "N",                        "K",                           "K", "L", "N", "R", "N",
        "0",    "N",  "N",                        "N",                           "N", "N", std::to_string(panel),
        Now()};
    design::ResultArray r;
    const int rc = module_.Exec("PANELS",
                                std::string("INSERT INTO qvd_screen_panels (") + kColumns +
                                    ") VALUES (?, ?, ?, ?, ?, 2, 1, 20, 80, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                    "?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                values, r);
    if (rc != 0) return module_.Fail("PANELS");
  }
  return 0;
}

int DesignModuleData::InsertGeneral2(int n) {
  const std::string module = GetBufferValue("DATA", kGeneral, "module_name", n);
  design::gVsIoStatus = appservices::kIoSuccess;
  std::string columns = "module_name";
  std::string marks = "?";
  std::vector<std::string> values = {module};
  std::vector<std::string> blanks;
  for (int i = 1; i <= 9; ++i) blanks.push_back("keyfld_" + std::to_string(i) + "_colnam");
  for (const char* c : {"code_gen_link", "compile_link", "code_gen", "compile", "input_dir", "output_dir",
                        "sub_rout_gen", "data_base", "enviroment", "code_lang", "code_s_tab", "update_zrn", "debug",
                        "comp_zrn", "link_forms", "debug_link"})
    blanks.push_back(c);
  for (const std::string& c : blanks) {
    columns += ", " + c;
    marks += ", ?";
    values.push_back(" ");
  }
  columns += ", latest_update";
  marks += ", ?";
  values.push_back(Now());
  design::ResultArray r;
  if (module_.Exec("GENERAL2", "INSERT INTO qvd_screen_general_2 (" + columns + ") VALUES (" + marks + ")", values,
                   r) != 0)
    return module_.Fail("GENERAL2");
  return 0;
}

std::int16_t mtbma_ms_AddBufferSlot() { return mtbma_data().AddBufferSlot(); }
std::string mtbma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int slot, const std::string& value) {
  return mtbma_data().SetBufferValue(buffer, table, column, slot, value);
}
std::string mtbma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int slot) {
  return mtbma_data().GetBufferValue(buffer, table, column, slot);
}
int mtbma_mc_ChkDel(int slot, std::string& referencing, std::string& allowed) {
  return mtbma_data().ChkDel(slot, referencing, allowed);
}
int mtbma_mc_DeleteRecord(int slot) { return mtbma_data().DeleteRecord(slot); }
int mtbma_mc_InsertDefaultPanels(int n) { return mtbma_data().InsertDefaultPanels(n); }
int mtbma_mc_InsertGeneral2(int n) { return mtbma_data().InsertGeneral2(n); }

}  // namespace mtab
