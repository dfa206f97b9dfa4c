#include "design/builder/keys/column_page.h"

#include "design/builder/appservices/maintenance_template.h"
#include "design/dbaccess/session_state.h"

namespace keys {

int ReadColumnPage(appservices::DataModule& module, const std::string& kind, const std::string& condition,
                   const std::vector<std::string>& values, const std::string& order, const std::string& page_mode,
                   int rows_per_page, int& page_nr, design::TextArray& names, design::TextArray& storage_types,
                   design::TextArray& lengths, design::TextArray& comments) {
  int page = 0;
  if (page_mode == "FPAGE") {
    page = 1;
  } else if (page_mode == "NPAGE") {
    page = page_nr + 1;
  } else {
    return -1;
  }
  design::gVsIoStatus = appservices::kIoSuccess;
  // The rows up to the end of the page, a 16-bit count.
  const long limit = static_cast<long>(page) * rows_per_page;
  const int max_rows = static_cast<int>(limit > 32767 ? 32767 : (limit < 1 ? 1 : limit));
  design::ResultArray r;
  const int rc = module.Exec(kind,
                             "SELECT qvd_libdef_fields.column_name, qvd_libdef_fields.char_stored, "
                             "qvd_libdef_fields.comment_text, qvd_libdef_fields.storage_type "
                             "FROM qvd_libdef_fields qvd_libdef_fields WHERE " +
                                 condition + " ORDER BY " + order,
                             values, r, max_rows);
  // Rows that all end before the page (the last page was full) are no row
  // of it either.
  if (rc == 0 && r.UpperRow() <= static_cast<long>(page - 1) * rows_per_page) {
    design::gVsIoStatus = page == 1 ? appservices::kIoNotFound : appservices::kIoEndOfFile;
  } else if (rc == 100) {
    design::gVsIoStatus = page == 1 ? appservices::kIoNotFound : appservices::kIoEndOfFile;
  } else if (rc != 0) {
    return module.Fail(kind);
  } else {
    page_nr = page;
    design::gViPageNr = page;
    design::gViRowsPerPage = rows_per_page;
    design::ODBC_resultColPage2arr(r, "COLUMN_NAME", names);
    design::ODBC_resultColPage2arr(r, "STORAGE_TYPE", storage_types);
    design::ODBC_resultColPage2arr(r, "CHAR_STORED", lengths);
    design::ODBC_resultColPage2arr(r, "COMMENT_TEXT", comments);
  }
  return module.Commit(kind);
}

}  // namespace keys
