// The column pages of the two key windows' lists: rows of qvd_libdef_fields
// of one table, a page at a time.
#pragma once

#include <string>
#include <vector>

#include "design/builder/appservices/data_module.h"

namespace keys {

// Reads page "FPAGE" (1) or "NPAGE" (page_nr + 1) of the column rows that
// `condition` selects (on the alias qvd_libdef_fields, with `values` for its
// markers) in `order`. Rows: page_nr, gViPageNr and gViRowsPerPage take the
// page and the four arrays its rows. No row: "NOT_FOUND      " on the first
// page, "END_OF_FILE    " after it, nothing else changed. Another page word:
// -1 with nothing changed.
int ReadColumnPage(appservices::DataModule& module, const std::string& kind, const std::string& condition,
                   const std::vector<std::string>& values, const std::string& order, const std::string& page_mode,
                   int rows_per_page, int& page_nr, design::TextArray& names, design::TextArray& storage_types,
                   design::TextArray& lengths, design::TextArray& comments);

}  // namespace keys
