#include "design/generator/tpserver/ntx12_write.h"

#include "design/generator/tpserver/ntx12_binding.h"

namespace generator::tpserver {

namespace {

std::string Literal(int n, const std::string& sql) { return std::string(static_cast<size_t>(n), ' ') + CLiteral(sql); }

std::string Par(const ServerScope& s, int number, const std::string& table, const std::string& column, int link) {
  return NTX12GetRecordPar(s, "MTAB", number, table, column, link);
}

// The key condition of `table`, one literal line per key part.
std::string KeyCondition(const ServerScope& s, const std::string& table, int indent) {
  std::vector<std::string> lines;
  for (const KeyPart& k : KeyPartsOf(s.d, table))
    lines.push_back(Literal(indent, (lines.empty() ? "" : "AND ") + std::string("(") + SqlName(s, k.link, k.column) +
                                        " = ?)"));
  return Join(lines);
}

// The SET list of the input fields of `table`.
std::string SetList(const ServerScope& s, const std::string& table) {
  std::vector<std::string> lines;
  for (int f : InputFieldsOf(s.d, table)) {
    const reader::ScreenField& field = s.d.ScreenFieldIndex[f];
    lines.push_back(Literal(8, (lines.empty() ? "" : ", ") + SqlName(s, field.coldef_link, field.column) + " = ?"));
  }
  return Join(lines);
}

// The bindings of the input fields of `table` as parameters 1 to J; each
// binding is followed by a line end.
std::string FieldBindings(const ServerScope& s, const std::string& table, int& number) {
  std::string out;
  for (int f : InputFieldsOf(s.d, table)) {
    const reader::ScreenField& field = s.d.ScreenFieldIndex[f];
    if (number > 0) out += "\r\n";
    out += Par(s, ++number, field.table, field.column, field.coldef_link) + "\r\n";
  }
  return out;
}

}  // namespace

std::string MTNTX12WSRVDeleteRecord(const ServerScope& s, const std::string& mode) {
  s.Trace("MTNTX12WSRVDeleteRecord, Mode '" + mode + "'");
  if (mode == "1") return KeyCondition(s, s.MainTable(), 8);
  if (mode != "0") return {};
  std::string out;
  int number = 0;
  for (const KeyPart& k : KeyPartsOf(s.d, s.MainTable())) {
    if (number > 0) out += "\r\n";
    out += Par(s, ++number, s.MainTable(), k.column, k.link) + "\r\n";
  }
  return out;
}

std::string MTNTX12WSRVSaveRecord(const ServerScope& s, const std::string& mode) {
  s.Trace("MTNTX12WSRVSaveRecord, Mode '" + mode + "'");
  const std::string& main = s.MainTable();
  if (mode == "UPDATE1") return SetList(s, main);
  if (mode == "UPDATE2") return KeyCondition(s, main, 8);
  if (mode == "UPDATE0") {
    int number = 0;
    std::string out = FieldBindings(s, main, number);
    for (const KeyPart& k : KeyPartsOf(s.d, main)) out += "\r\n" + Par(s, ++number, main, k.column, k.link) + "\r\n";
    return out;
  }
  std::vector<std::string> lines;
  int number = 0;
  for (const reader::MainColRow& c : s.d.MainColIndex) {
    const bool first = lines.empty() && number == 0;
    if (mode == "INSERT1")
      lines.push_back(Literal(8, (first ? "" : ", ") + SqlName(s, c.coldef_link, c.column)));
    else if (mode == "INSERT2")
      lines.push_back(Literal(8, first ? "?" : ", ?"));
    else if (mode == "INSERT0")
      lines.push_back(Par(s, ++number, c.table, c.column, c.coldef_link) + "\r\n");
  }
  return Join(lines);
}

std::string MTNTX12WSRVSaveRel(const ServerScope& s, int rel, const std::string& code) {
  s.Trace("MTNTX12WSRVSaveRel, Index ' " + std::to_string(rel) + "', Marker '" + code + "'");
  if (rel < 1 || rel > s.d.RelTabIndex.Count()) return {};
  const std::string& r = s.d.RelTabIndex[rel].table;
  const ForeignKey fk = ForeignKeyOf(s.d, rel);
  const std::vector<KeyPart> key = KeyPartsOf(s.d, r);
  auto source = [&](const KeyPart& k) { return fk.columns[static_cast<std::size_t>(k.position - 1)]; };
  if (code == "1") return key.empty() ? std::string() : Literal(11, SqlName(s, key[0].link, key[0].column));
  if (code == "2" || code == "4") return KeyCondition(s, r, 11);
  if (code == "3") return SetList(s, r);
  if (code == "B1") {
    std::string out;
    int number = 0;
    for (const KeyPart& k : key) {
      if (number > 0) out += "\r\n";
      out += Par(s, ++number, fk.source, source(k), k.link) + "\r\n";
    }
    return out;
  }
  if (code == "B2") {
    int number = 0;
    std::string out = FieldBindings(s, r, number);
    for (const KeyPart& k : key) out += "\r\n" + Par(s, ++number, fk.source, source(k), k.link) + "\r\n";
    return out;
  }
  return {};
}

}  // namespace generator::tpserver
