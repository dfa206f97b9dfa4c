// Physical table DDL of the prototype tables, SQL type texts, date literals,
// start positions, identifier check and the digits-only key filter.
#include <cstdio>
#include <ctime>

#include "design/common/number.h"
#include "design/dbaccess/dictionary.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"

namespace design {

DictStmts gVtDictStmts;
std::string gVsDateLiteral;

namespace {

const std::string& KindName(int kind) {
  static const std::string empty;
  int slot = gViTypeKind[kind];
  return slot ? gVsTypeInfo[slot][kTiTypeName] : empty;
}
long KindPrecision(int kind) {
  int slot = gViTypeKind[kind];
  return slot ? WholeNumberOr(gVsTypeInfo[slot][kTiPrecision]) : 0;
}

std::string TextType(int kind, int long_kind, const std::string& n) {
  if (WholeNumberOr(n) > KindPrecision(kind)) {
    const std::string& long_name = KindName(long_kind);
    if (long_name != KindName(kind)) return long_name;
    return long_name + "(" + n + ")";
  }
  return KindName(kind) + "(" + n + ")";
}

bool Succeeded(int rc) { return rc == 0 || rc == 1; }

int CommitFirst() {
  if (gVsDdlCommitFirst == "Y" && ODBC_commit() != 0) return -1;
  return 0;
}

int RunDdl(StatementDescriptor& d, const std::string& sql) {
  std::string text = sql;
  ResultArray r;
  return Succeeded(ODBC_execSQL(d, text, r)) ? 0 : -1;
}

std::string Char(const std::string& v, int len) { return (v.empty() ? " " : v) + "*|*SQL_CHAR%|%" + std::to_string(len); }

}  // namespace

std::string dict_sqlTypeName(const std::string& storage_type, const std::string& length, const std::string& decimals) {
  if (storage_type == "A") return TextType(WOLK_CHAR, WOLK_LONGCHAR, length);
  if (storage_type == "V") return TextType(WOLK_VARYING, WOLK_LONGVARYING, length);
  if (storage_type == "F") {
    int kind = length == "4" ? WOLK_REAL : WOLK_DOUBLE;
    std::string name = KindName(kind);
    if (gVsDriverKind == "ODBCdrvVNX" && gViTypeKind[kind] == 6) name += kind == WOLK_REAL ? "(24)" : "(53)";
    return name;
  }
  if (storage_type == "T") return KindName(WOLK_DATE);
  if (storage_type == "I") {
    struct IntegerForm {
      const char* length;
      int plain_kind, scale_kind;
      const char* digits;
      const char* chars;
    };
    static const IntegerForm forms[] = {{"2", WOLK_WORD_NOSCALE, WOLK_WORD_SCALE, "4", "6"},
                                        {"4", WOLK_INTEGER_NOSCALE, WOLK_INTEGER_SCALE, "9", "11"},
                                        {"8", WOLK_QUAD_NOSCALE, WOLK_QUAD_SCALE, "18", "20"}};
    const bool scale = decimals != "0";
    for (const IntegerForm& f : forms) {
      if (length != f.length) continue;
      const int kind = scale ? f.scale_kind : f.plain_kind;
      const int slot = gViTypeKind[kind];
      std::string name = KindName(kind);
      const std::string up = platform::ToUpperAscii(platform::Trim(name));
      const bool exact = slot == 2 || slot == 3 || (slot >= 20 && slot <= 25);
      std::string suffix;
      if (exact) {
        if (up != "CURRENCY" && up != "MONEY" && up != "SMALLMONEY") suffix.append("(").append(f.digits).append(",").append(decimals).append(")");
      } else if (slot == 1 || slot == 12) {
        suffix.append("(").append(f.chars).append(")");
      } else if (scale) {
        suffix.append("(").append(decimals).append(")");
      }
      return name.append(suffix);
    }
    return "";
  }
  return "";
}

void dict_sqlNowLiteral(std::string& text, int mode) {
  std::tm t = platform::LocalNow();
  char buf[64];
  if (gVsDriverKind == "ODBCdrvVNX") {
    static const char* months[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    std::snprintf(buf, sizeof buf, "%02d-%s-%04d %02d:%02d:%02d", t.tm_mday, months[t.tm_mon % 12],
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
  }
  gVsDateLiteral = buf;
  if (mode == 1) {
    text = gVsDateLiteral;
  } else {
    text += "," + SqlLiteral(gVsDateLiteral);
  }
}

int dict_execTableDDL(const std::string& mode, const std::string& dict_table, const std::string& phys_table,
                      std::string& create_text, const std::string& phys_column, const std::string& column_type,
                      StatementDescriptor& d) {
  enum Action { kNothing, kAlter, kDrop, kDropAdd, kRecreate, kTextOnly };
  const std::string& letters = gVsDdlAlter;
  Action action = kNothing;
  if (mode == "ALTER") {
    if (letters == "AMD" || letters == "AM") action = kAlter;
    else if (letters == "AD") action = kDropAdd;
    else if (letters == "A") action = kRecreate;
  } else if (mode == "DROP") {
    if (letters == "AMD" || letters == "AD") action = kDrop;
    else if (letters == "AM" || letters == "A") action = kRecreate;
  } else if (mode == "DROPCREATETABLE") {
    action = kRecreate;
  } else if (mode == "NEWDBCREATETABLE") {
    action = kTextOnly;
  }
  const std::string table = QuoteIdent(phys_table);
  const std::string column = QuoteIdent(phys_column);
  switch (action) {
    case kNothing:
      return 0;
    case kAlter:
      if (CommitFirst() != 0) return -1;
      return RunDdl(d, "ALTER TABLE " + table + " ALTER COLUMN " + column + " " + column_type);
    case kDrop:
      if (CommitFirst() != 0) return -1;
      return RunDdl(d, "ALTER TABLE " + table + " DROP " + column);
    case kDropAdd:
      if (CommitFirst() != 0) return -1;
      if (RunDdl(d, "ALTER TABLE " + table + " DROP " + column) != 0) return -1;
      return RunDdl(d, "ALTER TABLE " + table + " ADD " + column + " " + column_type);
    case kRecreate:
    case kTextOnly:
      break;
  }
  if (action == kRecreate) {
    if (CommitFirst() != 0) return -1;
    RunDdl(d, "DROP TABLE " + table);
  }
  ResultArray r;
  int rc = ODBC_execSQLParams(d,
                              "SELECT column_name, decimals, storage_type, char_stored, col_name_long "
                              "FROM qvd_libdef_fields WHERE table_name = ? ORDER BY table_name, start_pos_asc",
                              {"", Char(platform::ToUpperAscii(dict_table), 20)}, r);
  if (rc != 0) return -1;
  TextArray names = ResultColArr(r, "column_name"), decimals = ResultColArr(r, "decimals"),
            storage = ResultColArr(r, "storage_type"), stored = ResultColArr(r, "char_stored"),
            longs = ResultColArr(r, "col_name_long");
  std::string text = "CREATE TABLE " + table + "(";
  for (std::size_t i = 1; i < names.size(); ++i) {
    std::string phys = platform::Trim(longs[i]).empty() ? platform::ToLowerAscii(names[i]) : longs[i];
    if (i > 1) text += ",";
    text += QuoteIdent(phys) + "  " +
            dict_sqlTypeName(platform::Trim(storage[i]), platform::Trim(stored[i]), platform::Trim(decimals[i]));
  }
  text += ")";
  if (action == kTextOnly) {
    create_text = text;
    return 0;
  }
  if (CommitFirst() != 0) return -1;
  return RunDdl(d, text);
}

bool dict_calcStartPositions(const std::string& dict_table) {
  DictStmts& s = gVtDictStmts;
  const std::string table = Char(dict_table, 20);
  ResultArray r;
  auto fail = [&](StatementDescriptor& d) {
    ODBC_describeError(d);
    ODBC_rollback();
    return false;
  };
  int rc = ODBC_execSQLParams(s.pos_list,
                              "SELECT column_name, key_part_1, char_stored FROM qvd_libdef_fields "
                              "WHERE table_name = ? ORDER BY table_name, start_pos_asc",
                              {"", table}, r);
  if (rc == 100) return true;
  if (rc != 0) return fail(s.pos_list);
  TextArray names = ResultColArr(r, "column_name"), keys = ResultColArr(r, "key_part_1"),
            stored = ResultColArr(r, "char_stored");
  long key_len[10] = {0}, key_start[10] = {0};
  int key_count = 0;
  for (std::size_t i = 1; i < names.size(); ++i) {
    std::string k = platform::Trim(keys[i]);
    if (k.empty() || k == "0") continue;
    long pos = WholeNumberOr(k);
    if (pos >= 1 && pos <= 9) key_len[pos] = WholeNumberOr(stored[i]);
    ++key_count;
  }
  long p = 1;
  for (int k = 1; k <= key_count && k <= 9; ++k) {
    if (key_len[k] != 0) {
      key_start[k] = p;
      p += key_len[k];
    }
  }
  long listing = 1;
  for (std::size_t i = 1; i < names.size(); ++i) {
    ResultArray one;
    ODBC_stmtSetMaxRows(s.pos_read, 1);
    rc = ODBC_execSQLParams(s.pos_read,
                            "SELECT key_part_1, char_stored, start_pos_asc, start_pos FROM qvd_libdef_fields "
                            "WHERE table_name = ? AND column_name = ?",
                            {"", table, Char(names[i], 15)}, one);
    if (rc != 0) continue;
    std::string key = platform::Trim(ResultColStr(one, "key_part_1"));
    long len = WholeNumberOr(ResultColStr(one, "char_stored"));
    std::string asc = platform::Trim(ResultColStr(one, "start_pos_asc"));
    if (asc.empty()) asc = "0000";
    long old_start = WholeNumberOr(ResultColStr(one, "start_pos"));
    long start;
    if (!key.empty() && key != "0") {
      long pos = WholeNumberOr(key);
      start = (pos >= 1 && pos <= 9) ? key_start[pos] : 0;
    } else {
      start = p;
      p += len;
    }
    if (listing >= 10000) listing = 9999;
    char digits[24];
    std::snprintf(digits, sizeof digits, "%04ld", listing);
    long new_start = start > 65000 ? 65000 : start;
    if (WholeNumberOr(asc) != listing || old_start != start) {
      ResultArray none;
      rc = ODBC_execSQLParams(s.pos_update,
                              "UPDATE qvd_libdef_fields SET start_pos_asc = ?, start_pos = ? "
                              "WHERE table_name = ? AND column_name = ?",
                              {"", Char(digits, 4), std::to_string(new_start) + "*|*SQL_INTEGER%|%0", table,
                               Char(names[i], 15)},
                              none);
      if (rc != 0) return fail(s.pos_update);
    }
    listing += len;
  }
  return true;
}

std::vector<std::string> FieldColumns() {
  std::vector<std::string> c = {"table_name", "column_name", "comment_text", "mod_date", "domain_name", "data_type",
                                "char_input", "decimals", "neg_pos", "storage_type", "char_stored", "start_pos"};
  for (int k = 1; k <= 9; ++k) c.push_back("key_part_" + std::to_string(k));
  for (const char* n : {"outside_casckey", "key_incr", "access_test", "cop_def_value", "echo_code", "upcase",
                        "justification", "extra_test", "modify_code", "validation", "foreign_key_ref", "target_table",
                        "existing_record", "error_message", "deletion_test"})
    c.push_back(n);
  for (int k = 1; k <= 7; ++k) c.push_back("handbook_text_" + std::to_string(k));
  for (const char* n : {"status_codes", "lov_code", "lov_table_name", "screen_label", "start_pos_asc", "col_name_long",
                        "def_value"})
    c.push_back(n);
  c.push_back(gVsViewWord + "_dbkey_ind");
  c.push_back("latest_update");
  return c;
}

std::string JoinColumns(const std::vector<std::string>& columns) {
  std::string s;
  for (const auto& c : columns) s += (s.empty() ? "" : ", ") + c;
  return s;
}

std::string Markers(std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += i ? ",?" : "?";
  return s;
}

void dict_chkIdentifier(const std::string& text, std::string& flag) {
  flag = "Y";
  if (text.empty()) {
    flag = "N";
    return;
  }
  const std::string up = platform::ToUpperAscii(text);
  for (std::size_t i = 0; i < up.size(); ++i) {
    char c = up[i];
    bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9' && i > 0) ||
              (c == '_' && i > 0 && i + 1 < up.size());
    if (!ok) {
      flag = "N";
      return;
    }
  }
}

void dict_keyDigitsOnly(int& key_code) {
  if ((key_code >= '0' && key_code <= '9') || key_code == 8 || key_code == 9 || key_code == 13) return;
  // The key is swallowed, and the person hears so.
  key_code = 0;
  platform::forms::Beep();
}

}  // namespace design
