// Design import: the tables, columns and foreign keys of a TableStructure
// File become dictionary rows with their paths.
#include <algorithm>
#include <iterator>
#include <cstdio>

#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/msgbox.h"
#include "design/dbaccess/structure_file.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"

namespace design {

namespace {

StatementDescriptor g_table_stmt, g_column_stmt, g_fk_stmt;

std::string Today() {
  std::tm t = platform::LocalNow();
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday);
  return buf;
}

std::string DictName(const std::string& short_name, const std::string& name) {
  return platform::ToUpperAscii(platform::Trim(platform::Trim(short_name).empty() ? name : short_name));
}

void ShowErrorText() {
  if (gVsOdbcErrorText.empty()) return;
  glo_MsgBox(gVsOdbcErrorText, vbOKOnly, gVsAppTitle);
  RepaintPromptParent();
}

struct Derived {
  const char* data_type;
  long char_input;
  std::string decimals;
  const char* storage_type;
  long char_stored;
  const char* justification;
  const char* domain;
};

// Whether the import takes the type of a column line at all: its word (the
// text before the first "(") is one of the eight, written exactly so, and a
// CHAR or VARYING has a "(" followed later by a ")". A table with any other
// column is left out of the dictionary without a word.
bool ImportedTypeWord(const std::string& type) {
  const std::string t = platform::Trim(type);
  const auto open = t.find('(');
  const std::string word = t.substr(0, open);
  static const char* const kWords[] = {"CHAR", "VARYING", "WORD", "INTEGER", "QUAD", "REAL", "DOUBLE", "DATE"};
  if (std::none_of(std::begin(kWords), std::end(kWords), [&](const char* w) { return word == w; })) return false;
  if (word != "CHAR" && word != "VARYING") return true;
  return open != std::string::npos && t.find(')', open + 1) != std::string::npos;
}

// A whole number of a dictionary row bound as the row's tables give it:
// SQL_INTEGER with the length 4.
std::string Integer4(long value) { return std::to_string(value) + "*|*SQL_INTEGER%|%4"; }

// The dictionary attributes of a checked column type; false for a type word
// not written in upper case, which the import does not take.
bool Derive(const std::string& type, const StructColumnType& t, Derived& d) {
  const std::string written = platform::Trim(type);
  if (written.compare(0, t.word.size(), t.word) != 0) return false;
  const long n = static_cast<long>(t.length);
  const std::string sc = std::to_string(t.scale);
  if (t.word == "CHAR") d = {"A", std::min(n, 60L), "0", "A", std::min(n, 32000L), "R", " "};
  else if (t.word == "VARYING") d = {"A", std::min(n, 60L), "0", "V", std::min(n, 32000L), "R", " "};
  else if (t.word == "WORD") d = {"N", 4, sc, "I", 2, "L", " "};
  else if (t.word == "INTEGER") d = {"N", 8, sc, "I", 4, "L", " "};
  else if (t.word == "QUAD") d = {"N", 12, sc, "I", 8, "L", " "};
  else if (t.word == "REAL") d = {"N", 8, "2", "F", 4, "L", " "};
  else if (t.word == "DOUBLE") d = {"N", 12, "2", "F", 8, "L", " "};
  else if (t.word == "DATE") d = {"D", 11, "0", "T", 8, "L", "DEFAULT_DATE"};
  else return false;
  return true;
}

}  // namespace

void pODBC_insertTableDesign(const std::string& table, const std::string& short_name, const std::string& description,
                             int column_count, const TextArray& names, const TextArray& short_names,
                             const TextArray& descriptions, const TextArray& types, const TextArray& scales,
                             const TextArray& key_positions) {
  const std::string n = DictName(short_name, table);
  const std::string today = Today();
  SetStatusBarInfo("Updating design tables, table '" + n + "'");
  auto end_without_commit = [] { ODBC_rollback(); };
  auto failure = [&](StatementDescriptor& d) {
    ODBC_describeError(d);
    ODBC_rollback();
    ShowErrorText();
    end_without_commit();
  };

  const std::string comment = platform::Trim(description).empty() ? n : platform::Trim(description);
  TextArray rel{"", CharParameter(n, 20), CharParameter(comment, 25), CharParameter(comment, 60),
                CharParameter(" ", 5), CharParameter(today, 6), CharParameter(" ", 3), CharParameter(today, 6),
                CharParameter(" ", 3), CharParameter(" ", 1)};
  std::string rel_cols =
      "table_name, comment_text, description, version, cre_date, cre_sign, mod_date, mod_sign, delete_module";
  for (int i = 1; i <= 10; ++i) {
    char c[32];
    std::snprintf(c, sizeof c, ", child_table_%02d", i);
    rel_cols += c;
    rel.push_back(CharParameter(" ", 20));
  }
  for (int i = 1; i <= 10; ++i) {
    char c[32];
    std::snprintf(c, sizeof c, ", delete_code_%02d", i);
    rel_cols += c;
    rel.push_back(CharParameter(" ", 1));
  }
  rel_cols += ", table_name_long, database_name, table_type, latest_update";
  rel.push_back(CharParameter(platform::Trim(table), 31));
  rel.push_back(CharParameter("DBASE_NAME", 31));
  rel.push_back(CharParameter("T", 1));
  rel.push_back(LatestUpdateParameter());
  ResultArray r;
  if (ODBC_execSQLParams(g_table_stmt,
                         "INSERT INTO qvd_libdef_relations (" + rel_cols + ") VALUES (" + Markers(rel.size() - 1) + ")",
                         rel, r) != 0)
    return failure(g_table_stmt);

  const std::string field_sql =
      "INSERT INTO qvd_libdef_fields (" + JoinColumns(FieldColumns()) + ") VALUES (" + Markers(52) + ")";
  bool has_key = false;
  for (int i = 1; i <= column_count && i < static_cast<int>(names.size()); ++i) {
    const std::string c = DictName(short_names[i], names[i]);
    // A type the import does not know ends the table silently; a column
    // line whose length or scale may not reach a statement refuses the table
    // with a message.
    if (!ImportedTypeWord(types[i])) return end_without_commit();
    StructColumnType checked;
    std::string why;
    if (!CheckStructColumn({names[i], short_names[i], descriptions[i], types[i], scales[i], key_positions[i]},
                           checked, why)) {
      glo_MsgBox("Table " + n + " is not imported." + std::string("\r\n") + why, vbOKOnly | vbExclamation,
                 gVsAppTitle);
      RepaintPromptParent();
      return end_without_commit();
    }
    Derived d;
    if (!Derive(types[i], checked, d)) return end_without_commit();
    if (key_positions[i] > "0") has_key = true;
    const std::string col_comment = platform::Trim(descriptions[i]).empty() ? c : platform::Trim(descriptions[i]);
    TextArray v{"", CharParameter(n, 20), CharParameter(c, 15), CharParameter(col_comment, 25),
                CharParameter(today, 6), CharParameter(d.domain, 15), CharParameter(d.data_type, 1),
                Integer4(d.char_input), d.decimals + "*|*SQL_INTEGER%|%4",
                CharParameter("P", 1), CharParameter(d.storage_type, 1), Integer4(d.char_stored),
                Integer4(9999), CharParameter(key_positions[i], 1)};
    for (int k = 2; k <= 9; ++k) v.push_back(CharParameter("0", 1));
    const std::pair<const char*, int> rest[] = {{"Y", 1}, {"N", 1}, {" ", 60}, {" ", 1}, {"N", 1}, {"N", 1}};
    for (const auto& [value, length] : rest) v.push_back(CharParameter(value, length));
    v.push_back(CharParameter(d.justification, 1));
    v.push_back(CharParameter("N", 1));   // extra_test
    v.push_back(CharParameter("Y", 1));   // modify_code
    v.push_back(CharParameter(" ", 60));  // validation
    v.push_back(CharParameter("N", 1));   // foreign_key_ref
    v.push_back(CharParameter(" ", 20));  // target_table
    v.push_back(CharParameter("N", 1));   // existing_record
    v.push_back(CharParameter(" ", 40));  // error_message
    v.push_back(CharParameter(" ", 10));  // deletion_test
    for (int k = 1; k <= 7; ++k) v.push_back(CharParameter(" ", 60));
    v.push_back(CharParameter(" ", 10));  // status_codes
    v.push_back(CharParameter("N", 1));   // lov_code
    v.push_back(CharParameter(" ", 20));  // lov_table_name
    v.push_back(CharParameter(c, 25));    // screen_label
    v.push_back(CharParameter("9999", 4));
    v.push_back(CharParameter(platform::Trim(names[i]), 31));
    v.push_back(CharParameter(" ", 37));  // def_value
    v.push_back("1*|*SQL_INTEGER%|%2");   // view_dbkey_ind
    v.push_back(LatestUpdateParameter());
    if (ODBC_execSQLParams(g_column_stmt, field_sql, v, r) != 0) return failure(g_column_stmt);
  }
  if (!dict_calcStartPositions(n)) {
    ShowErrorText();
    return end_without_commit();
  }
  std::string message, status = "Y";
  dict_insertFkPaths(n, n, "", "S", message, status);
  if (status != "Y") {
    glo_MsgBox(message, vbOKOnly | vbExclamation, gVsAppTitle);
    return end_without_commit();
  }
  ODBC_commit();
  SetStatusBarInfo("Completed");
  if (!has_key) {
    glo_MsgBox("Primary Key information is missing for table " + n + ".\r\nPlease use the Builder to enter Primary Key information.",
               vbOKOnly | vbExclamation, gVsAppTitle);
    RepaintPromptParent();
  }
}

void pODBC_insertForeignKeys(int count, const TextArray& sources, const TextArray& targets,
                             const std::array<TextArray, 10>& columns) {
  SetStatusBarInfo("Updating design tables, foreign keys");
  auto up = [](const std::string& s) { return platform::ToUpperAscii(platform::Trim(s)); };
  for (int i = 1; i <= count && i < static_cast<int>(sources.size()); ++i) {
    TextArray v{"", CharParameter(up(sources[i]), 20), CharParameter(up(targets[i]), 20)};
    for (int k = 1; k <= 9; ++k) v.push_back(CharParameter(up(columns[k][i]), 15));
    v.push_back(LatestUpdateParameter());
    ResultArray r;
    int rc = ODBC_execSQLParams(g_fk_stmt,
                                "INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1, "
                                "key_column_2, key_column_3, key_column_4, key_column_5, key_column_6, key_column_7, "
                                "key_column_8, key_column_9, latest_update) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                                v, r);
    if (rc != 0) {
      ODBC_describeError(g_fk_stmt);
      ODBC_rollback();
      ShowErrorText();
      continue;
    }
    std::string message, status = "Y";
    dict_insertFkPaths(up(sources[i]), up(targets[i]), "", "C", message, status);
    if (status == "Y") {
      ODBC_commit();
    } else if (status == "R") {
      ODBC_rollback();
    }
  }
  ODBC_rollback();
}

}  // namespace design
