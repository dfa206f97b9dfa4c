// The data layer of the view's columns: the view column rows of the View
// Columns window and its call wrappers, the related tables of the Related
// Tables window, and the view column name of the Attributes window. Every
// value is a bound parameter; the view tables carry the connection's view
// word in their names.
#include <algorithm>
#include <functional>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/views/view_columns.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace views {

namespace forms = platform::forms;
using appservices::kIoNotFound;
using appservices::kIoSuccess;

namespace {

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

std::string W() { return design::gVsViewWord; }
std::string Views() { return "qvd_libdef_" + W() + "s"; }
std::string ViewCols() { return "qvd_libdef_" + W() + "_cols"; }
std::string Key() { return W() + "_name"; }
std::string ColName() { return W() + "_col_name"; }

ViewColumnsInstance& Inst(int n) {
  if (n < 0) n = 0;
  if (gVtVwcmaInst.size() <= static_cast<std::size_t>(n)) gVtVwcmaInst.resize(static_cast<std::size_t>(n) + 1);
  return gVtVwcmaInst[static_cast<std::size_t>(n)];
}

// An outcome read by a query: 0 or 100 (NOT_FOUND), else the failure.
int Outcome(const std::string& kind, int rc) {
  if (rc == 100) {
    design::gVsIoStatus = kIoNotFound;
    return 0;
  }
  return rc == 0 ? 0 : Module().Fail(kind);
}

// Appends the six columns of each result row to `rows` (row 0 the names).
void AppendRows(const design::ResultArray& r, design::ResultArray& rows) {
  static const char* const kNames[] = {"TABLE_NAME", "COLUMN_NAME", "STORAGE_TYPE",
                                       "CHAR_STORED", "DOMAIN_NAME", "COMMENT_TEXT"};
  if (rows.Cols() != 6) rows.Reset(6, 0);
  for (int c = 1; c <= 6; ++c) rows.Set(c, 0, kNames[c - 1]);
  const int first = rows.UpperRow();
  rows.SetUpperRow(first + r.UpperRow());
  for (int i = 1; i <= r.UpperRow(); ++i)
    for (int c = 1; c <= 6; ++c) rows.Set(c, first + i, TrimRight(std::string(r.Get(c, i))));
}

// The status words that a wrapper lets pass without a box.
bool Passes(const std::string& status, std::initializer_list<const char*> silent) {
  for (const char* s : silent)
    if (status == s) return true;
  return false;
}

// Where a wrapper shows the hourglass: around the data procedure only, over
// the whole wrapper, or not at all (the writes inside the window's save,
// which keeps its own hourglass up throughout).
enum class Pointer { kAroundCall, kWholeWrapper, kNone };

// The pointer of a wrapper that shows the hourglass from start to end.
class WholeWrapperHourglass {
 public:
  explicit WholeWrapperHourglass(Pointer p) : on_(p == Pointer::kWholeWrapper) {
    if (on_) forms::Screen().SetMousePointer(forms::vbHourglass);
  }
  ~WholeWrapperHourglass() {
    if (on_) forms::Screen().SetMousePointer(forms::vbDefault);
  }
  WholeWrapperHourglass(const WholeWrapperHourglass&) = delete;
  WholeWrapperHourglass& operator=(const WholeWrapperHourglass&) = delete;

 private:
  bool on_;
};

// Runs a data procedure through the middleware switch; every word but
// "ODBC" ("OTHER" too) is a failed call here.
void Wrap(const std::string& name, const std::function<int()>& call, std::initializer_list<const char*> silent,
          bool all_but_unexpected, Pointer pointer) {
  appservices::DataCallRule rule;
  rule.hourglass = pointer == Pointer::kAroundCall;
  rule.other_succeeds = false;
  if (appservices::CallDataProcedure(name, call, "", rule) != 0) return;
  const std::string& status = design::gVsIoStatus;
  const bool passes = all_but_unexpected ? status != "UNEXP_ERROR" : Passes(status, silent);
  if (!passes) {
    forms::Beep();
    forms::MsgBox("Unexpected error: " + status, forms::vbExclamation, design::gVsAppTitle);
  }
}

}  // namespace

// ---- View Columns --------------------------------------------------------------

int vwcma_bd_ReadViews(int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("READ_VIEWS",
                               "SELECT table_name, single_table FROM " + Views() + " WHERE " + Key() + " = ? ORDER BY " +
                                   Key() + " ASC",
                               {Inst(n).view_name}, r, 1);
  if (Outcome("READ_VIEWS", rc) != 0) return -1;
  if (rc == 0) {
    Inst(n).base_table = design::ResultColStr(r, "TABLE_NAME");
    Inst(n).single_table = design::ResultColStr(r, "SINGLE_TABLE");
  }
  return Module().Commit("READ_VIEWS");
}

int vwcma_bd_get_page(int n, int max_rows, TextList& tables) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("GET_PAGE",
                               "SELECT a.table_name, a.column_name, b.storage_type, b.char_stored, b.domain_name, "
                               "b.comment_text FROM " + ViewCols() +
                                   " a, qvd_libdef_fields b WHERE a." + Key() +
                                   " = ? AND a.table_name = b.table_name AND a.column_name = b.column_name ORDER BY a." +
                                   Key() + ", a.table_name, a.column_name",
                               {Inst(n).view_name}, r, max_rows);
  if (Outcome("GET_PAGE", rc) != 0) return -1;
  gVsInclCols.Reset(6, 0);
  if (rc == 0) {
    AppendRows(r, gVsInclCols);
    tables = design::ResultColArr(r, "TABLE_NAME");
  }
  return Module().Commit("GET_PAGE");
}

int vwcma_bd_get_available(int /*n*/, int max_rows, const std::string& table) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("GET_AVAILABLE",
                               "SELECT table_name, column_name, storage_type, char_stored, domain_name, comment_text "
                               "FROM qvd_libdef_fields WHERE table_name = ? ORDER BY column_name",
                               {table}, r, max_rows);
  if (Outcome("GET_AVAILABLE", rc) != 0) return -1;
  if (rc == 0) AppendRows(r, gVsAvailCols);
  return Module().Commit("GET_AVAILABLE");
}

int vwcma_bd_ChkKey(int n, const std::string& column) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec(
      "CHK_KEY",
      "SELECT key_part_1 FROM qvd_libdef_fields WHERE table_name = ? AND column_name = ? AND key_part_1 <> '0'",
      {Inst(n).base_table, column}, r, 1);
  if (Outcome("CHK_KEY", rc) != 0) return -1;
  return Module().Commit("CHK_KEY");
}

int vwcma_bd_ReadViewCols(int n, const std::string& table, const std::string& column) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  return Outcome("READ_VIEW_COLS",
                 Module().Exec("READ_VIEW_COLS",
                               "SELECT " + ColName() + " FROM " + ViewCols() + " WHERE " + Key() +
                                   " = ? AND table_name = ? AND column_name = ?",
                               {Inst(n).view_name, table, column}, r, 1));
}

int vwcma_bd_GetViewColumn(const std::string& mode, int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  std::string sql = "SELECT table_name, column_name, " + ColName() + " FROM " + ViewCols() + " WHERE " + Key() + " = ?";
  std::vector<std::string> args = {Inst(n).view_name};
  if (mode == "ONE") {
    sql += " AND table_name = ? AND column_name = ?";
    args.push_back(gVtViewColumn.table_name);
    args.push_back(gVtViewColumn.column_name);
  }
  const int rc = Module().Exec("GET_VIEW_COLUMN", sql, args, r, 1);
  if (Outcome("GET_VIEW_COLUMN", rc) != 0) return -1;
  if (rc == 0 && mode == "ONE") {
    gVtViewColumn.table_name = design::ResultColStr(r, "TABLE_NAME");
    gVtViewColumn.column_name = design::ResultColStr(r, "COLUMN_NAME");
    gVtViewColumn.view_col_name = design::ResultColStr(r, platform::ToUpperAscii(ColName()));
  }
  return Module().Commit("GET_VIEW_COLUMN");
}

int vwcma_bd_DeleteViewCols(int n, const std::string& table, const std::string& column) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("DELETE_VIEW_COLS",
                               "DELETE FROM " + ViewCols() + " WHERE " + Key() + " = ? AND table_name = ? AND column_name = ?",
                               {Inst(n).view_name, table, column}, r);
  return rc == 0 || rc == 100 ? 0 : Module().Fail("DELETE_VIEW_COLS");
}

int vwcma_bd_SaveViewCols(const std::string& mode, int /*n*/, std::string& table, std::string& column) {
  design::gVsIoStatus = kIoSuccess;
  const ViewColumnRecord& v = gVtViewColumn;
  design::ResultArray r;
  int rc = Module().Exec("SAVE_VIEW_COLS_CHECK",
                         "SELECT table_name, column_name FROM " + ViewCols() + " WHERE " + Key() +
                             " = ? AND (table_name <> ? OR column_name <> ?) AND " + ColName() + " = ?",
                         {v.view_name, v.table_name, v.column_name, v.view_col_name}, r, 1);
  if (rc == 0) {
    table = design::ResultColStr(r, "TABLE_NAME");
    column = design::ResultColStr(r, "COLUMN_NAME");
    return 0;
  }
  if (rc != 100) return Module().Fail("SAVE_VIEW_COLS_CHECK");
  design::gVsIoStatus = kIoNotFound;
  table.clear();
  column.clear();
  if (mode == "INSERT") {
    std::string now;
    design::dict_sqlNowLiteral(now, 1);
    rc = Module().Exec("SAVE_VIEW_COLS_INSERT",
                       "INSERT INTO " + ViewCols() + " (" + Key() + ", table_name, column_name, " + ColName() +
                           ", latest_update) VALUES (?, ?, ?, ?, ?)",
                       {v.view_name, v.table_name, v.column_name, v.view_col_name, now}, r);
    return rc == 0 ? 0 : Module().Fail("SAVE_VIEW_COLS_INSERT");
  }
  if (mode == "UPDATE") {
    rc = Module().Exec("SAVE_VIEW_COLS_UPDATE",
                       "UPDATE " + ViewCols() + " SET " + ColName() + " = ? WHERE " + Key() +
                           " = ? AND table_name = ? AND column_name = ?",
                       {v.view_col_name, v.view_name, v.table_name, v.column_name}, r);
    return rc == 0 ? 0 : Module().Fail("SAVE_VIEW_COLS_UPDATE");
  }
  return 0;
}

int vwcma_bo_Commit() { return Module().Commit("COMMIT"); }

void vwcma_bo_ReadViews(int n) {
  Wrap("vwcma_bd_ReadViews", [n] { return vwcma_bd_ReadViews(n); }, {}, true, Pointer::kAroundCall);
  if (design::gVsIoStatus == kIoNotFound) {
    forms::Beep();
    forms::MsgBox("Can not find current View in the database.\nCheck that " + appservices::gVsCurrView +
                      " is defined as a View in the Dictionary.",
                  forms::vbExclamation, design::gVsAppTitle);
  }
}

void vwcma_bo_get_page(ViewColumnsForm& form, int n) {
  const WholeWrapperHourglass hourglass(Pointer::kWholeWrapper);
  TextList tables;
  Wrap("vwcma_bd_get_page", [&] { return vwcma_bd_get_page(n, 5000, tables); }, {kIoSuccess, kIoNotFound}, false,
       Pointer::kWholeWrapper);
  if (design::gVsIoStatus == kIoNotFound) {
    appservices::glo_clearControl(form.grd_avail);
    form.grd_avail.SetSelStartRow(1);
    form.grd_avail.SetSelEndRow(1);
    return;
  }
  if (design::gVsIoStatus != kIoSuccess) return;
  for (std::size_t i = 1; i < tables.size(); ++i) {
    if (i == 1) {
      gVsColTables.assign(1, tables[i]);
    } else if (std::find(tables.begin() + 1, tables.begin() + static_cast<long>(i), tables[i]) ==
               tables.begin() + static_cast<long>(i)) {
      gVsColTables.push_back(tables[i]);
    }
  }
}

void vwcma_bo_get_available(int n, const std::string& table) {
  const WholeWrapperHourglass hourglass(Pointer::kWholeWrapper);
  Wrap("vwcma_bd_get_available", [&] { return vwcma_bd_get_available(n, 5000, table); },
       {kIoSuccess, kIoNotFound, appservices::kIoEndOfFile}, false, Pointer::kWholeWrapper);
}

void vwcma_bo_ChkKey(int n, const std::string& column) {
  Wrap("vwcma_bd_ChkKey", [&] { return vwcma_bd_ChkKey(n, column); }, {}, true, Pointer::kAroundCall);
}

void vwcma_bo_ReadViewCols(int n, const std::string& table, const std::string& column) {
  Wrap("vwcma_bd_ReadViewCols", [&] { return vwcma_bd_ReadViewCols(n, table, column); }, {}, true, Pointer::kNone);
}

void vwcma_bo_DeleteViewCols(int n, const std::string& table, const std::string& column) {
  Wrap("vwcma_bd_DeleteViewCols", [&] { return vwcma_bd_DeleteViewCols(n, table, column); }, {}, true,
       Pointer::kNone);
}

void vwcma_bo_SaveViewCols(const std::string& mode, int n, std::string& table, std::string& column) {
  Wrap("vwcma_bd_SaveViewCols", [&] { return vwcma_bd_SaveViewCols(mode, n, table, column); }, {}, true,
       Pointer::kNone);
}

// ---- Related Tables -------------------------------------------------------------

int vwcrt_bd_GetRelated(int /*n*/, int max_rows, design::ResultArray& related) {
  return appservices::ReadRelatedTables(Module(), gVtVwcrtInst.base_table, max_rows, related);
}

// The comments of the listed tables, one row per table.
int vwcrt_bd_SetInclTab(const TextList& tables, design::ResultArray& rows) {
  return appservices::ReadTableComments(Module(), tables, rows);
}

// ---- Attributes -----------------------------------------------------------------

int vwcat_uo_ChkResWord(const std::string& name, std::string& flag) {
  flag = "N";
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  if (Module().Exec("CHK_RES_WORD", "SELECT reserved_word FROM qvd_system_res_words WHERE reserved_word = ?", {name},
                    r, 1) == 0)
    flag = "Y";
  return Module().Commit("CHK_RES_WORD");
}

int vwcat_uo_ChkViewColName(std::string& table, std::string& column, int /*slot*/) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("CHK_VIEW_COL_NAME",
                               "SELECT table_name, column_name FROM " + ViewCols() + " WHERE " + Key() + " = ? AND " +
                                   ColName() + " = ?",
                               {gVtViewColAttr.ViewName, gVtViewColAttr.ViewColName}, r, 1);
  if (Outcome("CHK_VIEW_COL_NAME", rc) != 0) return -1;
  if (rc == 0) {
    table = design::ResultColStr(r, "TABLE_NAME");
    column = design::ResultColStr(r, "COLUMN_NAME");
  }
  return Module().Commit("CHK_VIEW_COL_NAME");
}

int vwcat_uo_UpdateViewColName(int /*slot*/) {
  design::gVsIoStatus = kIoSuccess;
  const ViewColAttrState& s = gVtViewColAttr;
  design::ResultArray r;
  if (Module().Exec("UPDATE_VIEW_COL_NAME",
                    "UPDATE " + ViewCols() + " SET " + ColName() + " = ? WHERE " + Key() +
                        " = ? AND table_name = ? AND column_name = ?",
                    {s.ViewColName, s.ViewName, s.TableName, s.ColumnName}, r) != 0)
    return Module().Fail("UPDATE_VIEW_COL_NAME");
  return Module().Commit("UPDATE_VIEW_COL_NAME");
}

}  // namespace views
