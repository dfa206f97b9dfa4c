// Builders of design-index rows for the reader's tests.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "design/generator/reader/design_indexes.h"

namespace generator::reader::testing {

template <int N>
TextRow<N> Row(std::initializer_list<std::pair<int, std::string>> values) {
  TextRow<N> row;
  for (const auto& [col, value] : values) row[static_cast<size_t>(col)] = value;
  return row;
}

// A column definition of `table`.`column` with the given fields set.
inline ColDefRow ColDef(std::string table, std::string column,
                        std::initializer_list<std::pair<int, std::string>> values = {}) {
  ColDefRow row = Row<coldef::kCount>(values);
  row[coldef::TABLE_NAME] = std::move(table);
  row[coldef::COLUMN_NAME] = std::move(column);
  return row;
}

inline DomainRow Domain(std::string name, std::string format_code) {
  return Row<domain::kCount>({{domain::DOMAIN_NAME, std::move(name)}, {domain::FORMAT_CODE, std::move(format_code)}});
}

inline FormatRow Format(std::string code, std::string format_string) {
  return Row<format::kCount>({{format::FORMAT_CODE, std::move(code)}, {format::FORMAT_STRING, std::move(format_string)}});
}

// A screen field as the screen-field reader appends it.
inline ScreenField Field(std::string table, std::string column, std::string field_type = "I",
                         std::string input_length = "0") {
  ScreenField f;
  f.table = std::move(table);
  f.column = std::move(column);
  f.field_type = std::move(field_type);
  f.visible = "Y";
  f.editable = f.field_type == "V" ? "N" : "Y";
  f.input_length = std::move(input_length);
  return f;
}

}  // namespace generator::reader::testing
