// What the select-table emitters share: the selection fields and grid
// columns as they read them, and the pieces of generated lines.
#pragma once

#include <string>
#include <string_view>

#include "design/generator/emitters/emit_scope.h"
#include "design/generator/emitters/emit_support.h"

namespace generator::stab::detail {

using emit::EmitScope;
using reader::GridColRow;
using reader::ScreenField;

// Lines joined by CR LF (Add puts a line end before every line but the
// first, AddAfterBreak one before its line whatever came before).
using Text = emitters::Lines;

std::string Ind(int n, std::string_view text);
// A grid column without a database column (its table begins "TLOC_").
bool LocalWorkField(const GridColRow& g);
// "tse2" marks the to field of a range criterion.
bool ToField(const ScreenField& f);
// The column definition of a selection field or grid column.
const std::string& Col(const EmitScope& s, int link, int column);
// The dictionary table of a column definition, lower case.
std::string ColTable(const EmitScope& s, int link);
// The database column name of a column definition: its long name when that
// is not blank, else its name in lower case.
std::string DbColumn(const EmitScope& s, int link);
// The grid column number and the display width of a grid column, written
// as whole numbers: the design holds them as numbers, and no other text of
// theirs may reach the code.
std::string GridPosition(const GridColRow& g);
std::string GridWidth(const GridColRow& g);
// `{table}_{column}` of a grid column, both trimmed.
std::string Item(const GridColRow& g);
std::string Trimmed(std::string_view text);
// Text of the module's own definition row.
const std::string& ModuleValue(const EmitScope& s, int column);
// The text as a Basic string literal (a double quote inside is doubled).
std::string Literal(std::string_view text);

}  // namespace generator::stab::detail
