// The display format of a column: a date pattern, a number pattern of "#"
// and "0", the check-box mark "#", or nothing.
#pragma once

#include <string>

#include "design/generator/reader/design_indexes.h"

namespace generator::reader {

// The display format of column-definition row `entry` (an empty text for a
// row that does not exist). Changes nothing.
std::string GetFieldFormat(const DesignIndexes& d, int entry);

}  // namespace generator::reader
