// The data module of the view form: rows of the views table (named with the
// connection's view word), the base table's row, the save and the delete
// through the dictionary's view service, and the where-used check.
#include "design/builder/appservices/data_module.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/views/view_form.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/text_services.h"
#include "design/dbaccess/views.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace views {

namespace {

using appservices::kIoSuccess;

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

std::string Views() { return "qvd_libdef_" + design::gVsViewWord + "s"; }
std::string Key() { return design::gVsViewWord + "_name"; }

std::string Data(const std::string& column, int n) { return vwtma_ms_GetBufferValue("DATA", kViews, column, n); }

// The stored columns in buffer order: the key column under its own name.
std::string StoredColumn(const std::string& column) { return column == "view_name" ? Key() : column; }

std::string SelectList() {
  std::string list;
  for (const std::string& c : ViewColumns()) list += (list.empty() ? "" : ", ") + StoredColumn(c);
  return list;
}

// The stored row as the buffers hold it after a read: dates in the
// workstation's order, the latest update cut to its date.
std::vector<std::string> BufferForm(const design::ResultArray& r) {
  std::vector<std::string> values;
  for (const std::string& c : ViewColumns())
    values.push_back(appservices::BufferValue(c, design::ResultColStr(r, platform::ToUpperAscii(StoredColumn(c)))));
  return values;
}

int ReadView(const std::string& kind, const std::string& read_mode, const std::string& key, design::ResultArray& r) {
  appservices::ReadModeRule rule;
  appservices::ReadModeCondition(read_mode, rule);
  std::string value = rule.fixed_value ? rule.value : key;
  if (read_mode == "READ_LAST") value = std::string(20, 'z');
  return Module().Exec(kind,
                       "SELECT " + SelectList() + " FROM " + Views() + " WHERE " + Key() + " " + rule.op + " ? ORDER BY " +
                           Key() + (rule.descending ? " DESC" : " ASC"),
                       {value}, r, 1);
}

void StatusPanel(const std::string& text) { design::SetStatusBarInfo(text); }

// A refusal of the view service: its message after a beep, the work of
// the call rolled back.
int ServiceRefused(const std::string& message) {
  platform::forms::Beep();
  platform::forms::MsgBox(message, platform::forms::vbExclamation, design::gVsAppTitle);
  design::gVsIoStatus = appservices::kIoOdbcError;
  design::ODBC_rollback();
  return 0;
}

}  // namespace

int vwtma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related) {
  design::gVsIoStatus = kIoSuccess;
  appservices::ReadModeRule rule;
  const bool into_curr = appservices::gVsReadIntoCurr == "Y";
  if (read_mode != "READ_RELATED" && appservices::ReadModeCondition(read_mode, rule)) {
    design::ResultArray r;
    const int rc = ReadView(read_mode, read_mode, Data("view_name", n), r);
    if (rc == 100) {
      design::gVsIoStatus = read_mode == "READ_MATCH" ? appservices::kIoNotFound : appservices::kIoEndOfFile;
    } else if (rc != 0) {
      return Module().Fail(read_mode);
    } else {
      const std::vector<std::string> values = BufferForm(r);
      const std::vector<std::string>& columns = ViewColumns();
      for (std::size_t i = 0; i < values.size(); ++i)
        vwtma_ms_SetBufferValue(into_curr ? "CURR" : "DATA", kViews, columns[i], n, values[i]);
    }
  }
  const bool base_read = read_mode != "READ_RELATED" || related == "qvd_libdef_relations" ||
                         related == "qvd_libdef_relations_view";
  if (!into_curr && base_read) {
    // Whether a table has the view's name, or the base table's row.
    const bool name_check = related == "qvd_libdef_relations_view";
    const std::string name = name_check ? Data("view_name", n) : Data("table_name", n);
    design::ResultArray r;
    const int rc = Module().Exec("READ_BASE",
                                 "SELECT comment_text, table_name FROM qvd_libdef_relations WHERE table_name = ? AND " +
                                     std::string(name_check ? "table_type <> 'V'" : "table_type = 'T'"),
                                 {name}, r, 1);
    if (rc != 0 && rc != 100) return Module().Fail("READ_BASE");
    if (rc == 0) {
      vwtma_ms_SetBufferValue("DATA", kRelations, "comment_text", n, design::ResultColStr(r, "COMMENT_TEXT"));
      vwtma_ms_SetBufferValue("DATA", kRelations, "table_name", n, design::ResultColStr(r, "TABLE_NAME"));
    }
    if (read_mode == "READ_RELATED") design::gVsIoStatus = rc == 0 ? kIoSuccess : appservices::kIoNotFound;
  }
  return Module().Commit(read_mode.empty() ? "READ_MATCH" : read_mode);
}

int vwtma_mc_SaveRecord(const std::string& form_mode, int n) {
  const std::string view = Data("view_name", n), table = Data("table_name", n), comment = Data("comment_text", n);
  const std::string cdate = appservices::StoredShortDate(Data("cre_date", n)),
                    mdate = appservices::StoredShortDate(Data("mod_date", n));
  const std::string csign = Data("cre_sign", n), msign = Data("mod_sign", n), single = Data("single_table", n);
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  if (form_mode == "INSERT") {
    std::string now;
    design::dict_sqlNowLiteral(now, 1);
    if (Module().Exec("INSERT",
                      "INSERT INTO " + Views() + " (" + Key() +
                          ", table_name, comment_text, description, cre_date, cre_sign, mod_date, mod_sign, "
                          "single_table, latest_update) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {view, table, comment, comment, cdate, csign, mdate, msign, single, now}, r) != 0)
      return Module().Fail("INSERT");
    StatusPanel("Creating View...");
    std::string message, status;
    design::ViewService(view, single == "Y" ? "A" : "I", message, status);
    if (status == "Y") {
      design::ViewService(view, "N", message, status);
      // A renumbering that failed took the view's row back with it.
      if (status == "Y" && !design::dict_calcStartPositions(platform::ToUpperAscii(view))) {
        StatusPanel("");
        design::gVsIoStatus = "ODBC_UNEXPERROR";
        return -1;
      }
    }
    StatusPanel("");
    if (status != "Y") return ServiceRefused(message);
    dictionary_manager::dict_tviews().AddToOLEServer(platform::ToUpperAscii(view), "VIEW");
  } else if (form_mode == "UPDATE") {
    // The row is taken for this transaction first and written only when it
    // is still the row that was read when the attributes were entered, so
    // that another user's change in between is never overwritten.
    int rc = Module().Exec("LOCK", "UPDATE " + Views() + " SET " + Key() + " = " + Key() + " WHERE " + Key() + " = ?",
                           {view}, r);
    if (rc != 0 && rc != 100) return Module().Fail("LOCK");
    rc = ReadView("RECHECK", "READ_MATCH", view, r);
    if (rc != 0 && rc != 100) return Module().Fail("RECHECK");
    bool same = rc == 0;
    if (same) {
      std::vector<std::string> stored = BufferForm(r);
      const std::vector<std::string>& columns = ViewColumns();
      for (std::size_t i = 0; i < stored.size() && same; ++i) {
        std::string v = stored[i];
        if (columns[i] == "single_table") v = v == "Y" ? "-1" : v == "N" ? "0" : v;
        const std::string saved = vwtma_ms_GetBufferValue("SAVE", kViews, columns[i], n);
        same = ShownStoredValue(columns[i], v, saved) == saved;
      }
    }
    if (!same) {
      design::ODBC_rollback();
      design::gVsIoStatus = appservices::kIoChanged;
      return 0;
    }
    rc = Module().Exec("UPDATE",
                       "UPDATE " + Views() +
                           " SET comment_text = ?, cre_date = ?, cre_sign = ?, mod_date = ?, mod_sign = ?, "
                           "single_table = ?, table_name = ?, description = ? WHERE " + Key() + " = ?",
                       {comment, cdate, csign, mdate, msign, single, table, comment, view}, r);
    if (rc != 0) return Module().Fail("UPDATE");
  }
  return Module().Commit(form_mode.empty() ? "SAVE" : form_mode);
}

int vwtma_mc_DeleteRecord(int n) {
  const std::string view = Data("view_name", n);
  design::gVsIoStatus = kIoSuccess;
  StatusPanel("Deleting View...");
  std::string message, status;
  design::ViewService(view, "D", message, status);
  StatusPanel("");
  if (status != "Y") return ServiceRefused(message);
  if (Module().Commit("DELETE") != 0) return -1;
  dictionary_manager::dict_tviews().RemoveFromOLEServer(platform::ToUpperAscii(view));
  return 0;
}

int vwtma_mc_ChkDel(int n, tables::TableUse& use) {
  // The answer is in `use`; the status word stays.
  design::gVsIoStatus = appservices::kIoNotFound;
  return tables::WhereUsed(Module(), Data("view_name", n), true, use);
}

int vwtma_mc_ChkChilds(int /*n*/) {
  design::gVsIoStatus = appservices::kIoNotFound;
  return Module().Commit("CHKCHILDS");
}

}  // namespace views
