// The data modules of the combo box and item windows: rows of
// qvd_libdef_lov_table and qvd_libdef_lov_value.
#include "design/builder/appservices/data_module.h"
#include "design/builder/dict_domains/dict_forms.h"
#include "design/builder/dict_lists/combo_box_form.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"

namespace dict_lists {

namespace {

using appservices::kIoSuccess;

constexpr const char* kList = "qvd_libdef_lov_table";
constexpr const char* kValue = "qvd_libdef_lov_value";
constexpr const char* kLast = "zzzzzzzzzzzzzzzzzzzz";
// The codes of one page of the item window's code list.
constexpr int kCodePage = 50;

appservices::DataModule& Lists() {
  static appservices::DataModule module;
  return module;
}

appservices::DataModule& Items() {
  static appservices::DataModule module;
  return module;
}

std::string ListData(const std::string& column, int n) { return lotma_ms_GetBufferValue("DATA", kList, column, n); }
std::string ItemData(const std::string& column, int n) { return locma_ms_GetBufferValue("DATA", kValue, column, n); }

// The dictionary object holds every combo box: a change that was committed
// marks it for generation.
int MarkedChanged(int rc) {
  if (rc == 0) dictionary_manager::dict_tviews().MarkOLEServerChanged("#COMBOBOX#");
  return rc;
}

}  // namespace

static dict_domains::DictRead ListReader(int n) {
  dict_domains::DictRead read;
  read.module = &Lists();
  read.table = kList;
  read.columns = {"lov_table_name", "description",  "code_length", "text_length", "error_message", "label_text",
                  "code_heading",   "text_heading", "nr_of_rows",  "heb_type",    "latest_update"};
  read.key = "lov_table_name";
  read.key_value = ListData("lov_table_name", n);
  read.last = kLast;
  read.set = [n](const std::string& buffer, const std::string& column, const std::string& value) {
    lotma_ms_SetBufferValue(buffer, kList, column, n, value);
  };
  return read;
}

int lotma_mc_GetRecord(const std::string& read_mode, int n, const std::string& /*related*/) {
  return dict_domains::ReadDictRecord(read_mode, ListReader(n));
}

int lotma_mc_SaveRecord(const std::string& form_mode, int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  if (form_mode == "INSERT") {
    // The numbers go into the statement as numbers: only whole numbers get
    // that far.
    std::string code_length, text_length, rows;
    if (!dict_domains::WholeNumber(ListData("code_length", n), code_length) ||
        !dict_domains::WholeNumber(ListData("text_length", n), text_length) ||
        !dict_domains::WholeNumber(ListData("nr_of_rows", n), rows)) {
      design::gVsIoStatus = "ODBC_UNEXPERROR";
      return -1;
    }
    std::string now;
    design::dict_sqlNowLiteral(now, 1);
    const int rc = Lists().Exec(
        "INSERT",
        "INSERT INTO qvd_libdef_lov_table (lov_table_name, description, code_length, text_length, error_message, "
        "label_text, code_heading, text_heading, nr_of_rows, heb_type, latest_update) VALUES (?, ?, " +
            code_length + ", " + text_length + ", ?, ?, ?, ?, " + rows + ", ?, ?)",
        {ListData("lov_table_name", n), ListData("description", n), ListData("error_message", n),
         ListData("label_text", n), ListData("code_heading", n), ListData("text_heading", n),
         ListData("heb_type", n), now},
        r);
    if (rc != 0) return Lists().Fail("INSERT");
  } else if (form_mode == "UPDATE") {
    const int same = dict_domains::StillAsRead(ListReader(n), [n](const std::string& c) {
      return lotma_ms_GetBufferValue("SAVE", kList, c, n);
    });
    if (same != 0) return same < 0 ? -1 : 0;
    const int rc = Lists().Exec("UPDATE", "UPDATE qvd_libdef_lov_table SET description = ? WHERE lov_table_name = ?",
                                {ListData("description", n), ListData("lov_table_name", n)}, r);
    if (rc != 0 && rc != 100) return Lists().Fail("UPDATE");
  }
  return MarkedChanged(Lists().Commit(form_mode.empty() ? "UPDATE" : form_mode));
}

int lotma_mc_DeleteRecord(int n) {
  design::gVsIoStatus = kIoSuccess;
  const std::string name = ListData("lov_table_name", n);
  design::ResultArray r;
  int rc = Lists().Exec("DELETE", "DELETE FROM qvd_libdef_lov_table WHERE lov_table_name = ?", {name}, r);
  if (rc != 0 && rc != 100) return Lists().Fail("DELETE");
  rc = Lists().Exec("DELETE_ITEMS", "DELETE FROM qvd_libdef_lov_value WHERE lov_table_name = ?", {name}, r);
  if (rc != 0 && rc != 100) return Lists().Fail("DELETE_ITEMS");
  return MarkedChanged(Lists().Commit("DELETE"));
}

int lotma_mc_ChkDel(int n, std::string& table, std::string& table_name, std::string& column_name,
                    std::string& allowed) {
  design::gVsIoStatus = appservices::kIoNotFound;
  table = table_name = column_name = " ";
  allowed = "Y";
  design::ResultArray r;
  const int rc = Lists().Exec("WHERE_USED",
                              "SELECT table_name, column_name FROM qvd_libdef_fields WHERE lov_table_name = ?",
                              {ListData("lov_table_name", n)}, r, 1);
  if (rc != 0 && rc != 100) return Lists().Fail("WHERE_USED");
  if (rc == 0) {
    allowed = "N";
    table = "QVD_LIBDEF_FIELDS";
    table_name = platform::Trim(design::ResultColStr(r, "TABLE_NAME"));
    column_name = platform::Trim(design::ResultColStr(r, "COLUMN_NAME"));
  }
  return 0;
}

static dict_domains::DictRead ItemReader(int n) {
  dict_domains::DictRead read;
  read.module = &Items();
  read.table = kValue;
  read.columns = {"lov_table_name", "lov_code", "lov_descr", "latest_update"};
  read.scope = "lov_table_name = ?";
  read.scope_values = {ItemData("lov_table_name", n)};
  read.key = "lov_code";
  read.key_value = ItemData("lov_code", n);
  read.last = kLast;
  read.set = [n](const std::string& buffer, const std::string& column, const std::string& value) {
    locma_ms_SetBufferValue(buffer, kValue, column, n, value);
  };
  return read;
}

int locma_mc_GetRecord(const std::string& read_mode, int n, const std::string& /*related*/) {
  return dict_domains::ReadDictRecord(read_mode, ItemReader(n));
}

int locma_mc_SaveRecord(const std::string& form_mode, int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  if (form_mode == "INSERT") {
    std::string now;
    design::dict_sqlNowLiteral(now, 1);
    const int rc = Items().Exec(
        "INSERT", "INSERT INTO qvd_libdef_lov_value (lov_table_name, lov_code, lov_descr, latest_update) VALUES (?, ?, ?, ?)",
        {ItemData("lov_table_name", n), ItemData("lov_code", n), ItemData("lov_descr", n), now}, r);
    if (rc != 0) return Items().Fail("INSERT");
  } else if (form_mode == "UPDATE") {
    const int same = dict_domains::StillAsRead(ItemReader(n), [n](const std::string& c) {
      return locma_ms_GetBufferValue("SAVE", kValue, c, n);
    });
    if (same != 0) return same < 0 ? -1 : 0;
    const int rc = Items().Exec(
        "UPDATE", "UPDATE qvd_libdef_lov_value SET lov_descr = ? WHERE lov_code = ? AND lov_table_name = ?",
        {ItemData("lov_descr", n), ItemData("lov_code", n), ItemData("lov_table_name", n)}, r);
    if (rc != 0 && rc != 100) return Items().Fail("UPDATE");
  }
  return MarkedChanged(Items().Commit(form_mode.empty() ? "UPDATE" : form_mode));
}

int locma_mc_DeleteRecord(int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Items().Exec("DELETE", "DELETE FROM qvd_libdef_lov_value WHERE lov_table_name = ? AND lov_code = ?",
                              {ItemData("lov_table_name", n), ItemData("lov_code", n)}, r);
  if (rc != 0 && rc != 100) return Items().Fail("DELETE");
  return MarkedChanged(Items().Commit("DELETE"));
}

int locma_mc_ReadCodes(const std::string& list, int page, std::vector<std::string>& codes) {
  codes.clear();
  design::ResultArray r;
  // Page `page` is the codes after the 50 times `page` codes before it:
  // counted by rows, so a code that ends in blanks is read once whatever
  // the database makes of the blanks in a comparison.
  design::StatementDescriptor& d = Items().Stmt("CODES");
  design::ODBC_stmtSetSkipRows(d, page * kCodePage);
  const int rc = Items().Exec("CODES",
                              "SELECT lov_code FROM qvd_libdef_lov_value WHERE lov_table_name = ? "
                              "ORDER BY lov_code ASC",
                              {list}, r, kCodePage);
  design::ODBC_stmtSetSkipRows(d, 0);
  if (rc == 100) {
    if (page == 0) {
      design::ODBC_rollback();
      return 100;
    }
    return Items().Commit("CODES") == 0 ? 100 : -1;
  }
  if (rc != 0 && rc != 1) return Items().Fail("CODES");
  // Only the text shown loses its trailing blanks.
  const design::TextArray shown = design::ResultColArr(r, "LOV_CODE");
  codes.assign(shown.begin() + 1, shown.end());
  if (codes.empty()) {
    design::ODBC_rollback();
    return 100;
  }
  return 0;
}

}  // namespace dict_lists
