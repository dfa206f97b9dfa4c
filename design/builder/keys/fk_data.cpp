// The data module of the foreign key form: rows of qvd_libdef_unitykeys of
// a source table, the foreign-key paths that a saved or deleted key brings
// up to date, the two column lists and the where-used check.
#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/keys/column_page.h"
#include "design/builder/keys/keys.h"
#include "design/dbaccess/text_services.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"

namespace keys {

namespace {

using appservices::kIoSuccess;

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

std::string D(const std::string& table, const std::string& column, int n) {
  return tfkma_ms_GetBufferValue("DATA", table, column, n);
}
std::string Src(int n) { return D(kUnityKeys, "source_table", n); }
std::string Tgt(int n) { return D(kUnityKeys, "target_table", n); }
std::string KeyColumn(int k) { return "key_column_" + std::to_string(k); }

// The stored columns of a foreign key in their buffer order.
const std::vector<std::string>& Record() {
  static const std::vector<std::string> r = [] {
    std::vector<std::string> c = {"source_table", "target_table"};
    for (int k = 1; k <= 9; ++k) c.push_back(KeyColumn(k));
    c.push_back("latest_update");
    return c;
  }();
  return r;
}

std::string SelectList() {
  std::string list;
  for (const std::string& c : Record()) list += (list.empty() ? "" : ", ") + c;
  return list;
}

// A row as the buffers hold it: the date part of latest_update.
std::vector<std::string> BufferForm(const design::ResultArray& r) {
  std::vector<std::string> values;
  for (const std::string& c : Record()) {
    std::string v = design::ResultColStr(r, platform::ToUpperAscii(c));
    if (c == "latest_update") {
      std::string out = v;
      design::WOLK_ConvertDate(v, "yyyy-mm-dd hh:nn:ss.tt", out, "yyyy-mm-dd");
      v = out;
    }
    values.push_back(v);
  }
  return values;
}

int ReadMatch(const std::string& kind, const std::string& src, const std::string& tgt, design::ResultArray& r) {
  return Module().Exec(kind,
                       "SELECT " + SelectList() +
                           " FROM qvd_libdef_unitykeys WHERE source_table = ? AND target_table = ? "
                           "ORDER BY source_table, target_table",
                       {src, tgt}, r, 1);
}

// The navigation read of a mode; false for a word that is none.
bool Navigate(const std::string& read_mode, int n, design::ResultArray& r, int& rc) {
  std::string op, value = Tgt(n), order;
  if (read_mode == "READ_MATCH") {
    op = "=";
  } else if (read_mode == "READ_FIRST") {
    op = ">=", value = " ";
  } else if (read_mode == "READ_PREV") {
    op = "<", order = " DESC";
  } else if (read_mode == "READ_NEXT") {
    op = ">";
  } else if (read_mode == "READ_LAST") {
    op = "<=", value = std::string(20, 'z'), order = " DESC";
  } else {
    return false;
  }
  rc = Module().Exec(read_mode,
                     "SELECT " + SelectList() + " FROM qvd_libdef_unitykeys WHERE source_table = ? AND target_table " +
                         op + " ? ORDER BY source_table" + order + ", target_table" + order,
                     {Src(n), value}, r, 1);
  return true;
}

// The relations check of the target table into DATA; -1 after a failed
// statement (handled), else its status.
int ReadRelations(int n, std::string& status) {
  design::ResultArray r;
  const int rc = Module().Exec("READ_RELATIONS",
                               "SELECT table_name FROM qvd_libdef_relations WHERE table_name = ? AND "
                               "(table_type IS NULL OR table_type <> 'L')",
                               {Tgt(n)}, r, 1);
  if (rc == 100) {
    status = appservices::kIoNotFound;
    return 0;
  }
  if (rc != 0) return Module().Fail("READ_RELATIONS");
  tfkma_ms_SetBufferValue("DATA", kRelations, "table_name", n, design::ResultColStr(r, "TABLE_NAME"));
  status = kIoSuccess;
  return 0;
}

// The comment, storage type and stored length of each key column into the
// numbered keys of DATA; `status` that of the last key column read.
int ReadKeyColumns(int n, std::string& status) {
  for (int k = 1; k <= 9; ++k) {
    const std::string column = platform::Trim(D(kUnityKeys, KeyColumn(k), n));
    if (column.empty()) continue;
    design::ResultArray r;
    const int rc = Module().Exec("READ_FIELDS",
                                 "SELECT comment_text, storage_type, char_stored FROM qvd_libdef_fields "
                                 "WHERE table_name = ? AND column_name = ?",
                                 {Src(n), column}, r, 1);
    if (rc == 100) {
      status = appservices::kIoNotFound;
      continue;
    }
    if (rc != 0) return Module().Fail("READ_FIELDS");
    status = kIoSuccess;
    for (const char* c : {"comment_text", "storage_type", "char_stored"})
      tfkma_ms_SetBufferValue("DATA", kFields, c + ("_" + std::to_string(k)), n,
                              design::ResultColStr(r, platform::ToUpperAscii(c)));
  }
  return 0;
}

}  // namespace

int tfkma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related) {
  design::gVsIoStatus = kIoSuccess;
  const bool into_curr = appservices::gVsReadIntoCurr == "Y";
  const bool is_related = read_mode == "READ_RELATED";
  if (!is_related) {
    design::ResultArray r;
    int rc = 0;
    if (!Navigate(read_mode, n, r, rc)) return -1;
    if (rc == 100) {
      design::gVsIoStatus = read_mode == "READ_MATCH" ? appservices::kIoNotFound : appservices::kIoEndOfFile;
    } else if (rc != 0) {
      return Module().Fail(read_mode);
    } else {
      const std::string buffer = into_curr ? "CURR" : "DATA";
      const std::vector<std::string> values = BufferForm(r);
      for (std::size_t i = 0; i < values.size(); ++i)
        tfkma_ms_SetBufferValue(buffer, kUnityKeys, Record()[i], n, values[i]);
    }
  }
  if (!into_curr) {
    std::string status = design::gVsIoStatus;
    if (!is_related || related == kRelations) {
      std::string s;
      if (ReadRelations(n, s) != 0) return -1;
      if (is_related) status = s;
    }
    if (!is_related || related == kFields) {
      std::string s = kIoSuccess;
      if (ReadKeyColumns(n, s) != 0) return -1;
      if (is_related) status = s;
    }
    design::gVsIoStatus = status;
  }
  const std::string status = design::gVsIoStatus;
  if (Module().Commit("READ_MATCH") != 0) return -1;
  design::gVsIoStatus = status;
  return 0;
}

int tfkma_mc_SaveRecord(const std::string& mode, int n) {
  const std::string src = Src(n), tgt = Tgt(n);
  design::ResultArray r;
  design::gVsIoStatus = kIoSuccess;
  if (mode == "INSERT") {
    design::TextArray values(1);
    values.push_back(appservices::TextParam(src));
    values.push_back(appservices::TextParam(tgt));
    for (int k = 1; k <= 9; ++k) values.push_back(appservices::TextParam(D(kUnityKeys, KeyColumn(k), n)));
    values.push_back(design::LatestUpdateParameter());
    if (design::ODBC_execSQLParams(Module().Stmt("INSERT"),
                                   "INSERT INTO qvd_libdef_unitykeys (" + SelectList() + ") VALUES (" +
                                       design::Markers(Record().size()) + ")",
                                   values, r) != 0)
      return Module().Fail("INSERT");
    std::string message, status = "Y";
    design::dict_insertFkPaths(src, tgt, "", "C", message, status);
    if (status == "R") {
      // The user kept the connection that runs through another table:
      // nothing of the save is stored.
      design::ODBC_rollback();
      design::gVsIoStatus = kIoSuccess;
      return 0;
    }
    if (status != "Y") return Module().Fail("INSERT");
  } else if (mode == "UPDATE") {
    // The row is taken for this transaction and written only while it is
    // still the foreign key that the form read: a change that another user
    // made after the form's own check is not overwritten.
    int rc = Module().Exec("LOCK",
                           "UPDATE qvd_libdef_unitykeys SET source_table = source_table "
                           "WHERE source_table = ? AND target_table = ?",
                           {src, tgt}, r);
    if (rc != 0 && rc != 100) return Module().Fail("LOCK");
    rc = ReadMatch("RECHECK", src, tgt, r);
    if (rc != 0 && rc != 100) return Module().Fail("RECHECK");
    bool same = rc == 0;
    if (same) {
      const std::vector<std::string> stored = BufferForm(r);
      for (std::size_t i = 0; i < stored.size() && same; ++i)
        same = platform::Trim(stored[i]) ==
               platform::Trim(tfkma_ms_GetBufferValue("SAVE", kUnityKeys, Record()[i], n));
    }
    if (!same) {
      design::ODBC_rollback();
      design::gVsIoStatus = appservices::kIoChanged;
      return 0;
    }
    std::string set;
    std::vector<std::string> values;
    for (int k = 1; k <= 9; ++k) {
      set += (set.empty() ? "" : ", ") + KeyColumn(k) + " = ?";
      values.push_back(D(kUnityKeys, KeyColumn(k), n));
    }
    values.push_back(src);
    values.push_back(tgt);
    rc = Module().Exec("UPDATE", "UPDATE qvd_libdef_unitykeys SET " + set + " WHERE source_table = ? AND target_table = ?",
                       values, r);
    if (rc != 0 && rc != 100) return Module().Fail("UPDATE");
    std::string message, status = "Y";
    design::bldrUpdateFkPaths(src, tgt, "", "C", message, status);
    if (status != "Y") return Module().Fail("UPDATE");
  }
  return Module().Commit(mode == "UPDATE" ? "UPDATE" : "INSERT");
}

int tfkma_mc_DeleteRecord(int n) {
  const std::string src = Src(n), tgt = Tgt(n);
  design::ResultArray r;
  design::gVsIoStatus = kIoSuccess;
  int rc = Module().Exec("DELETE", "DELETE FROM qvd_libdef_unitykeys WHERE source_table = ? AND target_table = ?",
                         {src, tgt}, r);
  if (rc != 0 && rc != 100) return Module().Fail("DELETE");
  std::string message, status = "Y";
  design::bldrDeleteFkPaths(src, tgt, message, status);
  if (status != "Y") return -1;  // failed, rolled back and described by the path routine
  if (src != tgt) {
    // The existence checks of the source columns that pointed at the target.
    design::gVsIoStatus = kIoSuccess;
    rc = Module().Exec("DELETE",
                       "UPDATE qvd_libdef_fields SET target_table = ?, existing_record = 'N' "
                       "WHERE table_name = ? AND target_table = ?",
                       {" ", src, tgt}, r);
    if (rc != 0 && rc != 100) return Module().Fail("DELETE");
  }
  if (Module().Commit("DELETE") != 0) return -1;
  if (src != tgt) dictionary_manager::dict_tviews().MarkOLEServerChanged(platform::ToUpperAscii(src));
  return 0;
}

int tfkma_mc_ChkDel(int n, std::string& used_in_table, std::string& module_name, std::string& third,
                    std::string& view_name, std::string& allowed) {
  design::gVsIoStatus = appservices::kIoNotFound;
  design::bldrChkFkWhereUsed(Src(n), Tgt(n), used_in_table, module_name, third, view_name, allowed);
  if (design::gVsIoStatus == appservices::kIoOdbcError) return -1;
  design::gVsIoStatus = appservices::kIoNotFound;
  return 0;
}

int tfkma_mo_ChkUnityKeys(int n, const std::string& column) {
  design::gVsIoStatus = kIoSuccess;
  std::string condition;
  std::vector<std::string> values = {Src(n), Tgt(n)};
  for (int k = 1; k <= 9; ++k) {
    condition += (condition.empty() ? "" : " OR ") + KeyColumn(k) + " = ?";
    values.push_back(column);
  }
  design::ResultArray r;
  const int rc = Module().Exec("CHK_KEYS",
                               "SELECT source_table FROM qvd_libdef_unitykeys WHERE source_table = ? AND "
                               "target_table = ? AND (" +
                                   condition + ") ORDER BY source_table, target_table",
                               values, r, 1);
  if (rc != 0 && rc != 100) return Module().Fail("CHK_KEYS");
  const std::string status = rc == 0 ? kIoSuccess : appservices::kIoNotFound;
  if (Module().Commit("CHK_KEYS") != 0) return -1;
  design::gVsIoStatus = status;
  return 0;
}

int tfkma_mc_GetPageAvail(int n, const std::string& page_mode, int rows_per_page, design::TextArray& names,
                          design::TextArray& storage_types, design::TextArray& lengths,
                          design::TextArray& comments) {
  return ReadColumnPage(Module(), "PAGE_AVAIL", "qvd_libdef_fields.table_name = ?", {Src(n)},
                        "qvd_libdef_fields.column_name", page_mode, rows_per_page, tfkma_PageNr(n), names,
                        storage_types, lengths, comments);
}

int tfkma_mc_GetPageTgtPKey(int n, const std::string& page_mode, int rows_per_page, design::TextArray& names,
                            design::TextArray& storage_types, design::TextArray& lengths,
                            design::TextArray& comments) {
  return ReadColumnPage(Module(), "PAGE_TGT", "qvd_libdef_fields.table_name = ? AND qvd_libdef_fields.key_part_1 > '0'",
                        {Tgt(n)}, "qvd_libdef_fields.key_part_1", page_mode, rows_per_page, tfkma_PageNr(n), names,
                        storage_types, lengths, comments);
}

}  // namespace keys
