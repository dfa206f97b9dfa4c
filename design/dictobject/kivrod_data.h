// The dictionary of the demo dataset KIVROD as the library KIVRODY carries
// it: common texts, the six tables with their columns, and the lists of
// values.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "design/dictobject/serv_lib.h"

namespace dictobject {

struct CommonText {
  std::string item;
  std::string text;
};

// The check of a column's validation procedure.
struct Rule {
  enum Kind { kNone, kNotBlank, kLess, kGreater, kOneOf, kList } kind = kNone;
  std::vector<std::string> values;  // the constant, the texts, or the list name

  static Rule None() { return {}; }
  static Rule NotBlank() { return {kNotBlank, {}}; }
  static Rule Less(std::string c) { return {kLess, {std::move(c)}}; }
  static Rule Greater(std::string c) { return {kGreater, {std::move(c)}}; }
  static Rule OneOf(std::vector<std::string> texts) { return {kOneOf, std::move(texts)}; }
  static Rule List(std::string name) { return {kList, {std::move(name)}}; }
};

// One column: the properties that differ from the defaults (by property
// name; a flag's value is "True" or "False"), its rule and its texts.
struct DemoColumn {
  std::string name;
  Rule rule;
  std::string error, title;
  std::vector<std::string> help;
  std::map<std::string, std::string> props;

  DemoColumn& Set(const std::string& property, const std::string& value = "True") {
    props[property] = value;
    return *this;
  }
  DemoColumn& Fixed() { return Set("Changeable", "False"); }
};

inline DemoColumn Col(std::string name, Rule rule, std::string error, std::string title,
                      std::vector<std::string> help) {
  return DemoColumn{std::move(name), std::move(rule), std::move(error), std::move(title), std::move(help), {}};
}

struct DemoTable {
  std::string name;
  std::vector<DemoColumn> columns;
  // "L" for a local workspace table, whose fields are no database columns.
  std::string kind{};
};

struct ListOfValues {
  std::string name;
  std::vector<std::string> values;
};

const std::vector<CommonText>& CommonTexts();
const std::vector<DemoTable>& DemoTables();
const std::vector<ListOfValues>& DemoLists();

}  // namespace dictobject
