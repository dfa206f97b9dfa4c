#include "design/generator/reader/sql_names.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace generator::reader {

namespace {

// The reserved words of standard SQL that a table or column may be named
// after, in upper case and sorted.
constexpr std::array<std::string_view, 96> kReserved{
    "ADD",      "ALL",       "ALTER",    "AND",       "ANY",      "AS",        "ASC",     "BETWEEN",
    "BY",       "CASE",      "CAST",     "CHAR",      "CHECK",    "COLUMN",    "COMMIT",  "CONSTRAINT",
    "CREATE",   "CROSS",     "CURRENT",  "CURSOR",    "DATE",     "DECIMAL",   "DECLARE", "DEFAULT",
    "DELETE",   "DESC",      "DISTINCT", "DOUBLE",    "DROP",     "ELSE",      "END",     "ESCAPE",
    "EXCEPT",   "EXISTS",    "FETCH",    "FLOAT",     "FOR",      "FOREIGN",   "FROM",    "FULL",
    "GRANT",    "GROUP",     "HAVING",   "IN",        "INDEX",    "INNER",     "INSERT",  "INTEGER",
    "INTERSECT", "INTO",     "IS",       "JOIN",      "KEY",      "LEFT",      "LIKE",    "NATURAL",
    "NOT",      "NULL",      "NUMERIC",  "OF",        "ON",       "OPTION",    "OR",      "ORDER",
    "OUTER",    "PRIMARY",   "REAL",     "REFERENCES", "RIGHT",   "ROLLBACK",  "ROW",     "ROWS",
    "SELECT",   "SESSION",   "SET",      "SIZE",      "SMALLINT", "SOME",      "TABLE",   "THEN",
    "TIME",     "TIMESTAMP", "TO",       "UNION",     "UNIQUE",   "UPDATE",    "USER",    "VALUE",
    "VALUES",   "VARCHAR",   "VIEW",     "WHEN",      "WHERE",    "WITH",      "WORK",    "ZONE"};

bool IsReserved(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return std::binary_search(kReserved.begin(), kReserved.end(), std::string_view(upper));
}

bool IsNameByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalnum(u) || c == '_' || c == '$' || c == '#' || c == '-' || c == ' ';
}

bool IsDelimited(std::string_view name) {
  return name.size() >= 3 && name.front() == '"' && name.back() == '"';
}

bool IsPlain(std::string_view name) {
  if (name.empty()) return false;
  const auto first = static_cast<unsigned char>(name[0]);
  if (!std::isalpha(first) && name[0] != '_') return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || (!std::isalnum(u) && c != '_')) return false;
  }
  return !IsReserved(name);
}

}  // namespace

bool IsWritableSqlName(std::string_view name) {
  if (IsDelimited(name)) name = name.substr(1, name.size() - 2);
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  return std::all_of(name.begin(), name.end(), IsNameByte);
}

std::string SqlIdentifier(std::string_view name) {
  if (IsDelimited(name) || IsPlain(name)) return std::string(name);
  return "\"" + std::string(name) + "\"";
}

}  // namespace generator::reader
