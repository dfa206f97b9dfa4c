// The TableStructure File loader: rewrites the file with fresh rows or with
// the names of a table import, creates and fills tables, remembers the
// design tables' definitions, and hands tables to the design import.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/msgbox.h"
#include "design/dbaccess/structure_file.h"
#include "design/dbaccess/text_services.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"

namespace design {

namespace {

constexpr const char* kNullDate = "1858-11-17 00:00:00.00";

std::string Upper(const std::string& s) { return platform::ToUpperAscii(s); }
std::string Lower(const std::string& s) { return platform::ToLowerAscii(s); }
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool IsDesignTable(const std::string& name) { return StartsWith(Upper(name), "QVD_"); }
bool Succeeded(int rc) { return rc == 0 || rc == 1; }

long ToLong(const std::string& s) {
  try {
    return std::stol(platform::Trim(s));
  } catch (...) {
    return 0;
  }
}

std::filesystem::path Native(const std::string& p) {
  return platform::IsWindowsStylePath(p) ? platform::FromWindowsPath(p) : std::filesystem::path(p);
}

// The columns, keys and foreign keys gathered while the loader reads.
struct Columns {
  std::vector<StructColumnLine> cols;
  std::array<std::string, 10> keys;
  int key_count = 0;
  void Clear() {
    cols.clear();
    keys.fill("");
    key_count = 0;
  }
  void AddKey(const std::string& name, const std::string& position) {
    long p = ToLong(position);
    if (p <= 0) return;
    ++key_count;
    if (p <= 9) keys[p] = name;
  }
};

struct ForeignKeys {
  TextArray sources{""}, targets{""};
  std::array<TextArray, 10> columns;
  ForeignKeys() {
    for (auto& c : columns) c.assign(1, "");
  }
  int Count() const { return static_cast<int>(sources.size()) - 1; }
};

// Splits "WORD(n)" into the word and n.
void SplitType(const std::string& type, std::string& word, std::string& length) {
  std::string t = Upper(type);
  auto open = t.find('(');
  if (open == std::string::npos) {
    word = t;
    length.clear();
    return;
  }
  word = t.substr(0, open);
  auto close = t.find(')', open);
  length = t.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// The conversions of design tables and columns to the connected DBMS.
void ConvertTableName(std::string& name) {
  const std::string up = Upper(name);
  if (gVsViewWord != "view") {
    if (up == "QVD_LIBDEF_VIEWS") name = "QVD_LIBDEF_VIES";
    if (up == "QVD_LIBDEF_VIEW_COLS") name = "QVD_LIBDEF_VIE_COLS";
  } else {
    if (up == "QVD_LIBDEF_VIES") name = "QVD_LIBDEF_VIEWS";
    if (up == "QVD_LIBDEF_VIE_COLS") name = "QVD_LIBDEF_VIEW_COLS";
  }
}

void ConvertColumn(const std::string& table, StructColumnLine& c, bool data_to_file) {
  if (c.name.empty()) return;
  const std::string t = Upper(table);
  const std::string col = Upper(c.name);
  const bool vnx = gVsDriverKind == "ODBCdrvVNX";
  if (StartsWith(t, "QVD_SCREEN_FLDPAN") || StartsWith(t, "QVD_SCREEN_FIELDS") || StartsWith(t, "QVD_SCREEN_MENUE")) {
    if (!vnx && col == "ROW") c.name = "VT_ROW";
    if (vnx && col == "VT_ROW") c.name = "ROW";
  }
  if (!data_to_file) {
    const bool vie = gVsViewWord != "view";
    auto swap = [&](const char* view_form, const char* vie_form) {
      if (vie && col == view_form) c.name = vie_form;
      if (!vie && col == vie_form) c.name = view_form;
    };
    if (t == "QVD_LIBDEF_FIELDS") swap("VIEW_DBKEY_IND", "VIE_DBKEY_IND");
    if (t == "QVD_LIBDEF_VIEWS" || t == "QVD_LIBDEF_VIES") swap("VIEW_NAME", "VIE_NAME");
    if (t == "QVD_LIBDEF_VIEW_COLS" || t == "QVD_LIBDEF_VIE_COLS") {
      swap("VIEW_NAME", "VIE_NAME");
      swap("VIEW_COL_NAME", "VIE_COL_NAME");
    }
  }
  if (StartsWith(t, "QVD_") && col == "LATEST_UPDATE" && !c.data_type.empty()) {
    const std::string type = Upper(platform::Trim(c.data_type));
    if (!vnx && type == "DATE") c.data_type = "CHAR(19)";
    if (vnx && type == "CHAR(19)") c.data_type = "DATE";
  }
}

// One run of the loader.
class Loader {
 public:
  explicit Loader(const std::string& mode)
      : mode_(mode),
        to_file_(mode == "DATA_TO_FILE"),
        modify_(mode == "MODIFY_INFO"),
        to_db_(mode == "DATA_TO_DBASE"),
        to_design_(mode == "META_TO_DESIGN"),
        orig_(mode == "QVD_ORIG_INFO") {}

  int Run();

 private:
  bool Write(const std::string& line);
  int Abort();
  bool DataToFile(const std::string& table);
  // Creates the table and inserts the data lines from lines_[i_]; false when
  // the user interrupts.
  bool DataToDbase(const StructTableLine& t);
  bool UniqueIndex(const StructTableLine& t);
  bool AskInterrupt(const std::string& text);

  std::string mode_;
  bool to_file_, modify_, to_db_, to_design_, orig_;
  std::vector<std::string> lines_;
  std::size_t i_ = 0;
  std::ofstream tmp_;
  std::string message_;
  Columns columns_;
  ForeignKeys fks_;
  bool orig_replaced_ = false;
  std::string silenced_;
};

bool Loader::Write(const std::string& line) {
  tmp_ << line << "\r\n";
  if (!tmp_) {
    message_ = "Error during write to file " + gVsStructFilePath + ".TMP";
    return false;
  }
  return true;
}

int Loader::Abort() {
  if (tmp_.is_open()) tmp_.close();
  if (!message_.empty()) {
    glo_MsgBox(message_, vbOKOnly, gVsAppTitle);
    RepaintPromptParent();
  }
  if (to_file_) SetAutocommit(false);
  return -1;
}

bool Loader::AskInterrupt(const std::string& text) {
  int answer = glo_MsgBox(text, vbYesNo | vbExclamation | vbDefaultButton2, gVsAppTitle);
  RepaintPromptParent();
  return answer == vbYes;
}

bool Loader::DataToFile(const std::string& table) {
  SetStatusBarInfo("Storing data into TableStructure File, table '" + table + "'");
  StatementDescriptor& d = gVtOdbcLibStmts.data_pages;
  const bool paged = gViRowsPerPage >= 1;
  for (long page = 1;; ++page) {
    ODBC_stmtSetMaxRows(d, paged ? gViRowsPerPage : 0);
    ODBC_stmtSetSkipRows(d, paged ? static_cast<std::int32_t>(gViRowsPerPage * (page - 1)) : 0);
    std::string sql = "SELECT * FROM " + QuoteIdent(table);
    ResultArray r;
    int rc = ODBC_execSQL(d, sql, r);
    if (rc == SQL_NO_DATA_FOUND) {
      ODBC_rollback();
      return true;
    }
    if (rc != 0) {
      if (rc == kResultOverflow) {
        message_ = "Result overflow.";
      } else {
        ODBC_describeError(d);
        message_ = gVsOdbcErrorText;
      }
      ODBC_rollback();
      return false;
    }
    ODBC_rollback();
    // Result columns by the file's column names; a column the table lacks
    // gives an empty value, so that the values stay in their places.
    std::vector<int> source;
    bool any = false;
    for (const auto& c : columns_.cols) {
      int found = 0;
      for (int k = 1; k <= r.Cols(); ++k)
        if (Lower(std::string(r.Get(k, 0))) == Lower(c.name)) {
          found = k;
          break;
        }
      source.push_back(found);
      any = any || found;
    }
    if (any) {
      for (int row = 1; row <= r.UpperRow(); ++row) {
        std::string line;
        for (int k : source) {
          std::string v = k ? std::string(r.Get(k, row)) : "";
          v = WOLK_ReplaceSymbol(v, "\r\n", " ");
          while (!v.empty() && v.back() == ' ') v.pop_back();
          line += "*|*" + v;
        }
        if (!Write(line)) return false;
      }
    }
    if (!paged) {
      return true;
    }
  }
}

bool Loader::DataToDbase(const StructTableLine& t) {
  const std::string lower_t = Lower(t.name);
  const bool design = IsDesignTable(t.name);
  const bool oracle = gVsDriverKind == "ODBCdrvOracle";
  auto name_of = [&](const std::string& n) { return design ? (oracle ? Upper(n) : Lower(n)) : n; };
  SetStatusBarInfo("Creating metadata in database, table '" + lower_t + "'");

  std::vector<StructColumnLine> cols = columns_.cols;
  if (design && gVtOrigColumnInfo.size() > 1) {
    for (auto& c : cols) {
      for (std::size_t r = 1; r < gVtOrigColumnInfo.size(); ++r) {
        const auto& o = gVtOrigColumnInfo[r];
        if (Upper(o[1]) == Upper(t.name) && Upper(o[2]) == Upper(c.name)) {
          c.short_name = o[3], c.description = o[4], c.data_type = o[5], c.scale = o[6], c.key_position = o[7];
          break;
        }
      }
    }
    if (columns_.key_count == 0)
      for (const auto& c : cols) columns_.AddKey(c.name, c.key_position);
  }

  std::string create = "CREATE TABLE " + QuoteIdent(name_of(t.name)) + "(";
  std::vector<std::string> words;
  for (std::size_t k = 0; k < cols.size(); ++k) {
    const auto& c = cols[k];
    std::string word, length;
    if (StartsWith(Upper(c.name), "PACKED_INFO_0") && StartsWith(Upper(t.name), "QVD_MODULE_PROTDATA")) {
      if (gVsDriverKind == "ODBCdrvVNX") {
        word = "CHAR", length = "16000";
      } else {
        word = "VARYING", length = "1";
      }
    } else {
      SplitType(c.data_type, word, length);
    }
    words.push_back(word + (length.empty() ? "" : "(" + length + ")"));
    std::string decimals = ToLong(c.scale) < 1 ? "0" : platform::Trim(c.scale);
    std::string type;
    if (word == "CHAR") type = dict_sqlTypeName("A", length, "");
    else if (word == "VARYING") type = dict_sqlTypeName("V", length, "");
    else if (word == "WORD") type = dict_sqlTypeName("I", "2", decimals);
    else if (word == "INTEGER") type = dict_sqlTypeName("I", "4", decimals);
    else if (word == "QUAD") type = dict_sqlTypeName("I", "8", decimals);
    else if (word == "REAL") type = dict_sqlTypeName("F", "4", "");
    else if (word == "DOUBLE") type = dict_sqlTypeName("F", "8", "");
    else if (word == "DATE") type = dict_sqlTypeName("T", "", "");
    if (k) create += ",";
    create += QuoteIdent(name_of(c.name)) + " " + type;
  }
  create += ")";

  StatementDescriptor& cd = gVtOdbcLibStmts.create_table;
  ResultArray none;
  auto question = [&](const char* breaks) {
    return "CREATE TABLE failed for table '" + lower_t + "'.\r\n\r\nError:\r\n" + gVsOdbcErrorText + breaks +
           "If you interrupt the requested database update, already completed operations will not be rolled "
           "back.\r\n\r\nDo you want to interrupt the requested database update?";
  };
  int rc = ODBC_execSQL(cd, create, none);
  if (!Succeeded(rc)) {
    ODBC_describeError(cd);
    ODBC_rollback();
    if (!gVsOdbcErrorText.empty() && AskInterrupt(question("\r\n\r\n\r\n"))) return false;
  } else if (ODBC_commit() != 0) {
    ODBC_describeError(cd);
    ODBC_rollback();
    if (!gVsOdbcErrorText.empty() && AskInterrupt(question("\r\n\r\n"))) return false;
  }

  SetStatusBarInfo("Inserting data in database, table '" + lower_t + "'");
  gVtInsertStmts.emplace_back();
  const std::size_t slot = gVtInsertStmts.size() - 1;
  std::string insert = "INSERT INTO " + QuoteIdent(name_of(t.name)) + "(";
  std::string marks;
  for (std::size_t k = 0; k < cols.size(); ++k) {
    insert += (k ? "," : "") + QuoteIdent(name_of(cols[k].name));
    marks += k ? ",?" : "?";
  }
  insert += ") VALUES (" + marks + ")";

  for (; i_ < lines_.size() && ClassifyStructLine(lines_[i_]) != StructLineKind::kTable; ++i_) {
    std::vector<std::string> values = SplitDataLine(lines_[i_]);
    TextArray params(1);
    for (std::size_t k = 0; k < cols.size(); ++k) {
      std::string v = k < values.size() ? values[k] : " ";
      std::string word, length;
      SplitType(words[k], word, length);
      const std::string w = Upper(words[k]);
      if (v.empty() && (StartsWith(w, "CHAR") || StartsWith(w, "VARYING"))) v = " ";
      if (StartsWith(w, "DATE")) {
        if (platform::Trim(v).empty()) v = kNullDate;
        if (v.find('.') == std::string::npos) v += ".00";
        std::string escape;
        WOLK_ConvertDate(v, "yyyy-mm-dd hh:nn:ss.tt", escape, "{ts 'yyyy-mm-dd hh:nn:ss.tt'}");
        v = escape;
      }
      const std::string scale = platform::Trim(cols[k].scale);
      auto number = [&](const char* type_word, const char* bytes) {
        if (v.empty()) v = "0";
        v += std::string("*|*") + type_word + "%|%" + (gVbBindAsBytes ? std::string(bytes) : scale);
      };
      if (word == "CHAR") v += "*|*SQL_CHAR%|%" + length;
      else if (word == "VARYING") v += "*|*SQL_VARCHAR%|%" + length;
      else if (word == "WORD") number("SQL_SMALLINT", "2");
      else if (word == "INTEGER") number("SQL_INTEGER", "4");
      else if (word == "QUAD") number("SQL_BIGINT", "8");
      else if (word == "DOUBLE") v = (v.empty() ? "0" : v) + "*|*SQL_DOUBLE%|%8";
      else if (word == "REAL") v = (v.empty() ? "0" : v) + "*|*SQL_REAL%|%4";
      else if (word == "DATE") v += "*|*SQL_TIMESTAMP%|%8";
      params.push_back(v);
    }
    StatementDescriptor& d = gVtInsertStmts[slot];
    ResultArray r;
    rc = ODBC_execSQLParams(d, insert, params, r);
    if (rc == 0 && ODBC_commit() == 0) continue;
    ODBC_describeError(d);
    ODBC_rollback();
    if (!gVsOdbcErrorText.empty() && silenced_ != lower_t) {
      int answer = glo_MsgBox("INSERT INTO operation failed for table '" + lower_t + "'.\r\n\r\nError:\r\n" +
                                  gVsOdbcErrorText +
                                  "\r\n\r\nDo you want to ignore all INSERT INTO failure messages for table '" +
                                  lower_t + "'?",
                              vbYesNo | vbExclamation, gVsAppTitle);
      RepaintPromptParent();
      if (answer == vbYes) silenced_ = lower_t;
    }
  }
  return true;
}

bool Loader::UniqueIndex(const StructTableLine& t) {
  if (!IsDesignTable(t.name) || columns_.key_count < 1 || gVsDbmsName == "ACCESS") return true;
  const std::string lower_t = Lower(t.name);
  const bool oracle = gVsDriverKind == "ODBCdrvOracle";
  auto name_of = [&](const std::string& n) { return oracle ? Upper(n) : Lower(n); };
  SetStatusBarInfo("Creating Index, table '" + lower_t + "'");
  // Every pooled statement of the connection is dropped before the index.
  ConnectionRecord current;
  current.hdbc = gVlHdbc;
  ODBC_freeAllStmts(current);
  const std::string base = platform::Trim(t.short_name).empty() ? t.name : platform::Trim(t.short_name);
  const std::string index = Lower(base + "_IND_1");
  std::string sql = "CREATE UNIQUE INDEX " + QuoteIdent(index) + " ON " + QuoteIdent(name_of(t.name)) + " (";
  for (int k = 1; k <= columns_.key_count; ++k) {
    if (k > 1) sql += ",";
    sql += QuoteIdent(name_of(k <= 9 ? columns_.keys[k] : "")) + " ";
  }
  sql += ")";
  StatementDescriptor& d = gVtOdbcLibStmts.create_index;
  ResultArray none;
  int rc = ODBC_execSQL(d, sql, none);
  if (Succeeded(rc) && ODBC_commit() == 0) return true;
  ODBC_describeError(d);
  ODBC_rollback();
  if (gVsOdbcErrorText.empty()) return true;
  return !AskInterrupt("CREATE UNIQUE INDEX " + index + " failed for table '" + lower_t + "'.\r\n\r\nError:\r\n" +
                       gVsOdbcErrorText +
                       "\r\n\r\n\r\nIf you interrupt the requested database update, already completed operations "
                       "will not be rolled back.\r\n\r\nDo you want to interrupt the requested database update?");
}

int Loader::Run() {
  if (to_file_ && gVbTxnCapable && SetAutocommit(true) != 0) return -1;
  const std::string imp = gVsStructFilePath + ".IMP";
  const std::string tmp = gVsStructFilePath + ".TMP";
  if (!ReadStructFileLines(imp, lines_)) {
    message_ = "Can not open " + imp;
    return Abort();
  }
  if (to_file_ || modify_) {
    tmp_.open(Native(tmp), std::ios::binary | std::ios::trunc);
    if (!tmp_) {
      message_ = "Can not open " + tmp + " for output";
      return Abort();
    }
  }
  bool retained = true;
  i_ = 0;
  while (i_ < lines_.size()) {
    const std::string& line = lines_[i_];
    if (ClassifyStructLine(line) != StructLineKind::kTable) {
      if ((to_file_ || (modify_ && retained)) && !Write(line)) return Abort();
      ++i_;
      continue;
    }
    StructTableLine t = ParseTableLine(line);
    if (!to_file_) ConvertTableName(t.name);
    columns_.Clear();
    retained = false;
    std::string first_row;
    std::string out_line = line;
    if (modify_) {
      std::string a, b, code;
      int found = 0;
      pODBC_catalogLookup("TABLE", t.name, "", a, b, code, first_row, found);
      if (found && !StartsWith(code, "r")) {
        retained = true;
        StructTableLine rebuilt = {platform::Trim(a).empty() ? t.name : a, platform::Trim(b).empty() ? t.short_name : b,
                                   t.description};
        out_line = TableLineText(rebuilt);
      }
    }
    if ((to_file_ || (modify_ && retained)) && !Write(out_line)) return Abort();
    ++i_;
    for (; i_ < lines_.size(); ++i_) {
      const std::string& l = lines_[i_];
      StructLineKind kind = ClassifyStructLine(l);
      if (kind == StructLineKind::kTable || kind == StructLineKind::kData) break;
      std::string written = l;
      if (kind == StructLineKind::kColumn) {
        StructColumnLine c = ParseColumnLine(l);
        ConvertColumn(t.name, c, to_file_);
        columns_.cols.push_back(c);
        columns_.AddKey(c.name, c.key_position);
        if (modify_) {
          std::string new_name, new_short, code, start = first_row;
          int found = 0;
          pODBC_catalogLookup("COLUMN", t.name, c.name, new_name, new_short, code, start, found);
          StructColumnLine rebuilt = columns_.cols.back();
          if (found && !platform::Trim(new_name).empty()) rebuilt.name = new_name;
          if (found && !platform::Trim(new_short).empty()) rebuilt.short_name = new_short;
          written = ColumnLineText(rebuilt);
        }
      } else if (kind == StructLineKind::kForeignKey) {
        StructForeignKeyLine f = ParseForeignKeyLine(l);
        fks_.sources.push_back(t.name);
        fks_.targets.push_back(f.target);
        for (int k = 1; k <= 9; ++k) fks_.columns[k].push_back(f.columns[k]);
        if (modify_) {
          std::string a, b, c, d;
          int found = 0;
          pODBC_catalogLookup("TABLE", f.target, "", a, b, c, d, found);
          if (found && !platform::Trim(a).empty()) f.target = a;
          for (int k = 1; k <= 9; ++k) {
            std::string n, s2, code, start = first_row;
            found = 0;
            pODBC_catalogLookup("COLUMN", t.name, f.columns[k], n, s2, code, start, found);
            if (found && !platform::Trim(n).empty()) f.columns[k] = n;
          }
          written = ForeignKeyLineText(f, true);
        }
      }
      if ((to_file_ || (modify_ && retained)) && !Write(written)) return Abort();
    }
    if (to_file_ || modify_) {
      for (; i_ < lines_.size() && ClassifyStructLine(lines_[i_]) != StructLineKind::kTable; ++i_)
        if (modify_ && retained && !Write(lines_[i_])) return Abort();
    }
    const bool skip_protdata = to_file_ && StartsWith(Upper(t.name), "QVD_MODULE_PROTDATA");
    if (!columns_.cols.empty() && !modify_ && !skip_protdata) {
      if (orig_) {
        if (!orig_replaced_) {
          gVtOrigColumnInfo.assign(1, OrigColumnRow{});
          orig_replaced_ = true;
        }
        for (const auto& c : columns_.cols)
          gVtOrigColumnInfo.push_back(
              {"", Upper(t.name), Upper(c.name), c.short_name, c.description, c.data_type, c.scale, c.key_position});
      } else if (to_file_) {
        if (!DataToFile(t.name)) return Abort();
      } else if (to_db_) {
        if (!DataToDbase(t)) {
          message_.clear();
          return Abort();
        }
      } else if (to_design_) {
        TextArray names{""}, shorts{""}, descrs{""}, types{""}, scales{""}, keys{""};
        for (const auto& c : columns_.cols) {
          names.push_back(c.name), shorts.push_back(c.short_name), descrs.push_back(c.description);
          types.push_back(c.data_type), scales.push_back(c.scale), keys.push_back(c.key_position);
        }
        pODBC_insertTableDesign(t.name, t.short_name, t.description, static_cast<int>(columns_.cols.size()), names,
                                shorts, descrs, types, scales, keys);
      }
    }
    if (to_db_ && !UniqueIndex(t)) {
      message_.clear();
      return Abort();
    }
  }

  if (tmp_.is_open()) tmp_.close();
  if (to_file_ || modify_) {
    std::error_code ec;
    std::filesystem::path imp_path = Native(imp);
    if (auto found = platform::FindPathNoCase(imp_path)) imp_path = *found;
    if (!std::filesystem::remove(imp_path, ec) || ec) {
      int e = ec ? ec.value() : ENOENT;
      message_ = "Error during delete of file " + imp + ". Error  " + std::to_string(e) + ", " + std::strerror(e) + ".";
      return Abort();
    }
    std::filesystem::rename(Native(tmp), imp_path, ec);
    if (ec) {
      message_ = "Error during rename of file " + tmp + " to file " + imp + ". Error  " +
                 std::to_string(ec.value()) + ", " + ec.message() + ".";
      return Abort();
    }
  }
  if (to_design_ && fks_.Count() >= 1) pODBC_insertForeignKeys(fks_.Count(), fks_.sources, fks_.targets, fks_.columns);
  if (to_file_) SetAutocommit(false);
  return 0;
}

}  // namespace

int ODBC_loadTableStructureFile(const std::string& mode) {
  Loader loader(mode);
  return loader.Run();
}

void pODBC_catalogLookup(const std::string& kind, const std::string& table, const std::string& column,
                         std::string& first, std::string& second, std::string& third, std::string& fourth,
                         int& found) {
  found = 0;
  auto key = [](const std::string& s) { return Upper(platform::Trim(s)); };
  if (kind == "TABLE") {
    for (std::size_t r = 1; r < gVtImportTableCatalog.size(); ++r) {
      const auto& row = gVtImportTableCatalog[r];
      if (key(row[1]) != key(table)) continue;
      first = platform::Trim(row[2]), second = platform::Trim(row[3]), third = platform::Trim(row[4]);
      fourth = platform::Trim(row[5]);
      found = -1;
      return;
    }
  } else if (kind == "COLUMN") {
    long start = ToLong(fourth);
    if (start < 1) return;
    for (std::size_t r = static_cast<std::size_t>(start); r < gVtImportColumnCatalog.size(); ++r) {
      const auto& row = gVtImportColumnCatalog[r];
      if (key(row[1]) != key(table) || key(row[2]) != key(column)) continue;
      first = platform::Trim(row[3]), second = platform::Trim(row[4]), third = platform::Trim(row[5]);
      found = -1;
      return;
    }
  }
}

}  // namespace design
