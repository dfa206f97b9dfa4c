// What the demo dataset's dictionary must say about each column of its six
// car-rental tables, as the generated dictionary field object of the demo
// presents it, and the derivation of those properties from the design rows.
// Shared by the checks of the shipped file and of a loaded database.
#pragma once

#include <string>
#include <vector>

#include "design/templates/tests/imp_file.h"

namespace templates_test {

// The column properties a generated dictionary object answers with.
struct ColumnProps {
  std::string pkey = "0";
  std::string data_type = "String";
  std::string format, named_format;
  bool uppercased = false, negative = false;
  std::string justification = "Left";
  std::string default_value;
  bool changeable = true, validation = false;
  std::string lov_table, related_table;
  std::string error;
  std::vector<std::string> help;  // lines 1..n (trailing empty lines dropped)
  std::string title;
};

// The rule of a column: "" none, "not blank", "<46", ">0", ">49.99",
// "one of R,O,I", "list country".
struct ExpectedColumn {
  std::string table, column;
  ColumnProps props;
  std::string rule;
};

const std::vector<ExpectedColumn>& ExpectedDictionary();
const std::vector<std::string>& ExpectedCountries();

// The dictionary as rows of its design tables (values right-trimmed).
struct DictionaryRows {
  std::vector<Row> relations, fields, domains, formats, lov_values, unity, unitykeys;
};

// Checks (as a test expectation) each property against the expected one.
void ExpectSameProps(const ColumnProps& actual, const ColumnProps& expected);

// The properties of one qvd_libdef_fields row.
ColumnProps PropsOf(const Row& field, const DictionaryRows& dict);

// Whether a value passes a column's stored rule (validation text, or the
// column's list of values when it has one).
bool RulePasses(const Row& field, const DictionaryRows& dict, const std::string& value);

// The display format of a numeric or date column from its lengths and domain.
std::string FieldFormat(const Row& field, const DictionaryRows& dict);

}  // namespace templates_test
