#include "design/generator/stab/emitter_support.h"

#include "design/generator/emitters/emit_support.h"

namespace generator::stab::detail {

std::string Ind(int n, std::string_view text) { return emit::Indent(n, text); }

bool LocalWorkField(const GridColRow& g) { return reader::Upper(g.table).rfind("TLOC_", 0) == 0; }

bool ToField(const ScreenField& f) { return f.table == "tse2"; }

const std::string& Col(const EmitScope& s, int link, int column) { return s.Col(link, column); }

std::string ColTable(const EmitScope& s, int link) { return reader::Lower(Col(s, link, reader::coldef::TABLE_NAME)); }

std::string DbColumn(const EmitScope& s, int link) {
  const std::string& long_name = Col(s, link, reader::coldef::COL_NAME_LONG);
  if (!reader::TrimText(long_name).empty()) return long_name;
  return reader::Lower(Col(s, link, reader::coldef::COLUMN_NAME));
}

std::string GridPosition(const GridColRow& g) { return std::to_string(reader::TextToInt(g.col_pos)); }

std::string GridWidth(const GridColRow& g) { return std::to_string(reader::TextToInt(g.heading_len)); }

std::string Item(const GridColRow& g) { return Trimmed(g.table) + "_" + Trimmed(g.column); }

std::string Trimmed(std::string_view text) { return reader::TrimText(text); }

const std::string& ModuleValue(const EmitScope& s, int column) {
  static const std::string kEmpty;
  if (s.d.ModuleDefIndex.Empty()) return kEmpty;
  return s.d.ModuleDefIndex[1][column];
}

std::string Literal(std::string_view text) { return emitters::Quoted(text); }

}  // namespace generator::stab::detail
