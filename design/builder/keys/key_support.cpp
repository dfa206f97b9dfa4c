// The instances and record buffers of the foreign key form and of the
// primary key chooser.
#include <map>

#include "design/builder/keys/fk_form.h"
#include "design/builder/keys/keys.h"

namespace keys {

namespace {

std::vector<appservices::BufferKeySpec> FkKeys() {
  std::vector<appservices::BufferKeySpec> k = {
      {"tmp", "CurrTable", "D"}, {"tmp", "CurrTabType", "D"}, {"tmp", "SelColumn", "D"},
      {kUnityKeys, "source_table", "DSCV"}, {kUnityKeys, "target_table", "DSCV"}};
  for (int i = 1; i <= 9; ++i) k.push_back({kUnityKeys, "key_column_" + std::to_string(i), "DSCV"});
  k.push_back({kUnityKeys, "latest_update", "DSCV"});
  for (int i = 1; i <= 9; ++i)
    for (const char* c : {"comment_text_", "storage_type_", "char_stored_"})
      k.push_back({kFields, c + std::to_string(i), "DS"});
  k.push_back({kFields, "table_name", "DSV"});
  k.push_back({kFields, "column_name", "DSV"});
  k.push_back({kRelations, "table_name", "DSV"});
  return k;
}

std::vector<appservices::BufferKeySpec> PkKeys() {
  return {{"tmp", "CurrTable", "D"},
          {"tsel", "column_name", "DV"},
          {kFields, "column_name", "C"},
          {kFields, "data_type", "C"},
          {kFields, "char_input", "C"},
          {kFields, "comment_text", "C"}};
}

}  // namespace

appservices::MaintenanceSupport& tfkma_ms() {
  static appservices::MaintenanceSupport* support = [] {
    auto* s = new appservices::MaintenanceSupport("tfkma_mB", FkKeys(),
                                                  [] { return std::make_unique<ForeignKeyForm>(); });
    appservices::RegisterFindCaller("tfkma_mB", {tfkma_ms_DisableForm, tfkma_ms_ReturnFromFind});
    return s;
  }();
  return *support;
}

std::string tfkma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return tfkma_ms().GetBufferValue(buffer, table, column, n);
}

std::string tfkma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  return tfkma_ms().SetBufferValue(buffer, table, column, n, value);
}

// A caller without a window names a foreign key by its two tables only.
int tfkma_ms_AddBufferSlot() {
  return tfkma_ms().AddDataSlot({{kUnityKeys, "source_table"}, {kUnityKeys, "target_table"}});
}

int& tfkma_PageNr(int n) {
  static std::map<int, int> pages;
  return pages[n];
}

appservices::MaintenanceSupport& tpkma_bs() {
  static appservices::MaintenanceSupport support("tpkma_bB", PkKeys(), [] { return nullptr; });
  return support;
}

std::string tpkma_bs_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  if (buffer == "SAVE") return appservices::kBufferAbsent;
  return tpkma_bs().GetBufferValue(buffer, table, column, n);
}

std::string tpkma_bs_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  if (buffer == "SAVE") return "N";
  return tpkma_bs().SetBufferValue(buffer, table, column, n, value);
}

int& tpkma_PageNr(int n) {
  static std::map<int, int> pages;
  return pages[n];
}

}  // namespace keys
