#include "design/builder/mtab/design_module_data.h"

#include "design/builder/appservices/main_window_parts.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"

namespace mtab {

namespace {

constexpr const char* kGeneral = "qvd_screen_general";

// The tables of a design module, in delete order, with the column that
// names the module.
const std::pair<const char*, const char*> kModuleTables[] = {
    {"qvd_screen_general", "module_name"},   {"qvd_screen_deli_data", "calling_module"},
    {"qvd_screen_retu_data", "calling_module"}, {"qvd_screen_subparam", "module_name"},
    {"qvd_screen_functions", "module_name"}, {"qvd_screen_panels", "module_name"},
    {"qvd_common_select", "module_name"},    {"qvd_screen_extsub", "module_name"},
    {"qvd_screen_extsubpar", "module_name"}, {"qvd_screen_fldpan", "module_name"},
    {"qvd_screen_fldtxtpan", "module_name"}, {"qvd_screen_formnames", "module_name"},
    {"qvd_screen_messages", "module_name"},  {"qvd_screen_general_2", "module_name"}};
constexpr int kProgress[] = {0, 8, 15, 22, 29, 36, 43, 50, 58, 65, 72, 79, 86, 93, 100};

std::string ModuleOf(const DesignModuleData& data, int slot) {
  return platform::ToUpperAscii(platform::Trim(data.BufferValue("DATA", kGeneral, "module_name", slot)));
}

int Fail(const design::StatementDescriptor& stmt) {
  design::ODBC_describeError(stmt);
  design::gVsIoStatus = "ODBC_UNEXPERROR";
  design::ODBC_rollback();
  return -1;
}

}  // namespace

std::vector<std::string> ScreenGeneralKeys() {
  std::vector<std::string> columns = {
      "module_name", "table_name", "build_block", "description", "screen_heading", "program_name",
      "storage_code", "modify_code", "delete_code", "q_cop_def_val", "q_update_ok", "q_storing_ok",
      "select_column", "window_nr", "start_row", "start_col", "nr_rows", "nr_cols", "video_type", "border",
      "border_label", "input_dir", "output_dir", "gen_date", "gen_version", "man_modified"};
  for (int i = 1; i <= 7; ++i) columns.push_back("handbook_text_" + std::to_string(i));
  for (const char* c : {"page_rows", "page_cols", "row_adr_type", "new_page", "q_extra_page", "q_batch_mode",
                        "q_clear_file", "end_row", "end_col", "start_row_page", "start_col_page", "print_form",
                        "sub_rout_gen", "code_language", "data_base", "screen_man", "printer_version",
                        "screenhead_attr", "programmer_sign", "programmer_date", "first_panel"})
    columns.push_back(c);
  for (const char* part : {"input", "inpord", "record"})
    for (int i = 1; i <= 9; ++i) columns.push_back("keyfld_" + std::to_string(i) + "_" + part);
  for (const char* c : {"design_version", "max_page_sel", "latest_update", "pc_shortname", "pc_modal",
                        "pc_buff_size"})
    columns.push_back(c);
  for (std::string& c : columns) c = kGeneral + c;
  return columns;
}

DesignModuleData::DesignModuleData(std::vector<std::string> extra_keys, std::vector<Look> looks)
    : keys_(ScreenGeneralKeys()), looks_(std::move(looks)) {
  keys_.insert(keys_.end(), extra_keys.begin(), extra_keys.end());
}

std::int16_t DesignModuleData::AddBufferSlot() {
  Slot slot;
  for (const std::string& k : keys_) slot[k];
  auto& data = buffers_["DATA"];
  data.push_back(std::move(slot));
  return static_cast<std::int16_t>(data.size());
}

std::string DesignModuleData::SetBufferValue(const std::string& buffer, const std::string& table,
                                             const std::string& column, int slot, const std::string& value) {
  auto b = buffers_.find(buffer);
  if (value == "#|#" || b == buffers_.end() || slot < 1 || slot > static_cast<int>(b->second.size())) return "N";
  auto k = b->second[slot - 1].find(table + column);
  if (k == b->second[slot - 1].end()) return "N";
  k->second = value;
  return "Y";
}

std::string DesignModuleData::BufferValue(const std::string& buffer, const std::string& table,
                                          const std::string& column, int slot) const {
  auto b = buffers_.find(buffer);
  if (b == buffers_.end() || slot < 1 || slot > static_cast<int>(b->second.size())) return "";
  auto k = b->second[slot - 1].find(table + column);
  return k == b->second[slot - 1].end() ? "" : k->second;
}

int DesignModuleData::ChkDel(int slot, std::string& referencing, std::string& allowed) {
  referencing = " ";
  allowed = "Y";
  const std::string module = design::SqlLiteral(ModuleOf(*this, slot));
  for (const auto& [table, column] : looks_) {
    std::string sql = "SELECT module_name FROM " + table + " WHERE " + column + " = " + module;
    design::ResultArray r;
    const int rc = design::ODBC_execSQL(stmt_, sql, r);
    if (rc == 100) continue;
    if (rc != 0 && rc != design::kResultOverflow) return Fail(stmt_);
    allowed = "N";
    referencing = platform::Trim(design::ResultColStr(r, "module_name"));
    break;
  }
  design::ODBC_commit();
  return 0;
}

int DesignModuleData::DeleteRecord(int slot) {
  const std::string module = ModuleOf(*this, slot);
  const std::string literal = design::SqlLiteral(module);
  appservices::SetStatusText("Deleting Design Module Definitions...");
  appservices::ShowProgress(kProgress[0]);
  auto failed = [this] {
    Fail(stmt_);
    appservices::HideProgress();
    appservices::SetStatusText("");
    return -1;
  };
  int step = 0;
  for (const auto& [table, column] : kModuleTables) {
    std::string sql = std::string("DELETE FROM ") + table + " WHERE " + column + " = " + literal;
    design::ResultArray r;
    const int rc = design::ODBC_execSQL(stmt_, sql, r);
    if (rc != 0 && rc != 100) return failed();
    appservices::ShowProgress(kProgress[++step]);
  }
  if (design::ODBC_commit() != 0) return failed();
  appservices::HideProgress();
  appservices::SetStatusText("");
  return 0;
}

DesignModuleData& mtbma_data() {
  static DesignModuleData data({}, {{"qvd_screen_extsub", "module_to_call"},
                                    {"qvd_screen_general", "select_column"},
                                    {"qvd_screen_general", "print_form"}});
  return data;
}

std::int16_t mtbma_ms_AddBufferSlot() { return mtbma_data().AddBufferSlot(); }
std::string mtbma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int slot, const std::string& value) {
  return mtbma_data().SetBufferValue(buffer, table, column, slot, value);
}
int mtbma_mc_ChkDel(int slot, std::string& referencing, std::string& allowed) {
  return mtbma_data().ChkDel(slot, referencing, allowed);
}
int mtbma_mc_DeleteRecord(int slot) { return mtbma_data().DeleteRecord(slot); }

}  // namespace mtab
