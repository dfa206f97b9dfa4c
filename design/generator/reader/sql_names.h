// Database names of the design (a table's or column's long name) as the
// generated servers' SQL writes them.
#pragma once

#include <string>
#include <string_view>

namespace generator::reader {

// True when `name` can be written into generated SQL, literals and comments
// of every language the generator writes: letters (non-ASCII included),
// digits, "_", "$", "#", "-" and blanks inside the name, or such a name
// already written as a delimited identifier ("Phone No").
bool IsWritableSqlName(std::string_view name);

// `name` as it stands in generated SQL: as it is when it is a plain
// identifier that is no reserved word, or already delimited; else between
// double quotes, as the generated clients quote it at run time.
std::string SqlIdentifier(std::string_view name);

}  // namespace generator::reader
