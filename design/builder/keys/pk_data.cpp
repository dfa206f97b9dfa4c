// The data module of the primary key chooser: the key positions
// (key_part_1) of the column rows of the current table.
#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/keys/column_page.h"
#include "design/builder/keys/keys.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"

namespace keys {

namespace {

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

}  // namespace

int tpkma_bd_UpdatePrimaryKey(int /*n*/, const std::vector<std::string>& key_columns) {
  const std::string table = appservices::gVsCurrTable;
  design::gVsIoStatus = appservices::kIoSuccess;
  design::ResultArray r;
  int rc = Module().Exec("UPDATE", "UPDATE qvd_libdef_fields SET key_part_1 = '0' WHERE table_name = ?", {table}, r);
  if (rc != 0 && rc != 100) return Module().Fail("UPDATE");
  if (key_columns.empty()) return Module().Commit("UPDATE");
  for (std::size_t i = 0; i < key_columns.size(); ++i) {
    design::gVsIoStatus = appservices::kIoSuccess;
    rc = Module().Exec("UPDATE", "UPDATE qvd_libdef_fields SET key_part_1 = ? WHERE table_name = ? AND column_name = ?",
                       {std::to_string(i + 1), table, key_columns[i]}, r);
    if (rc != 0) return Module().Fail("UPDATE");
  }
  if (Module().Commit("UPDATE") != 0) return -1;
  dictionary_manager::dict_tviews().MarkOLEServerChanged(platform::ToUpperAscii(table));
  return 0;
}

int tpkma_bd_GetPagePKey(int n, const std::string& page_mode, int rows_per_page, design::TextArray& names,
                         design::TextArray& storage_types, design::TextArray& lengths, design::TextArray& comments) {
  return ReadColumnPage(Module(), "PAGE_PKEY",
                        "qvd_libdef_fields.table_name = ? AND qvd_libdef_fields.key_part_1 > '0'",
                        {appservices::gVsCurrTable}, "qvd_libdef_fields.key_part_1", page_mode, rows_per_page,
                        tpkma_PageNr(n), names, storage_types, lengths, comments);
}

int tpkma_bd_GetPageAvail(int n, const std::string& page_mode, int rows_per_page, design::TextArray& names,
                          design::TextArray& storage_types, design::TextArray& lengths,
                          design::TextArray& comments) {
  return ReadColumnPage(Module(), "PAGE_AVAIL",
                        "qvd_libdef_fields.table_name = ? AND qvd_libdef_fields.key_part_1 = '0'",
                        {appservices::gVsCurrTable}, "qvd_libdef_fields.start_pos_asc", page_mode, rows_per_page,
                        tpkma_PageNr(n), names, storage_types, lengths, comments);
}

}  // namespace keys
