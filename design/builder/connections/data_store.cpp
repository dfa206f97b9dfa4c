// The data operations of the delivering and returning data forms: the two
// lists of a connection read in one order, so that row n of one pairs with
// row n of the other, the attributes of one dictionary column, and the save
// that replaces a connection's pairs in one transaction.
#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/grid_utils.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/connections/data_forms.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"

namespace connections {

namespace {

using appservices::kIoSuccess;

constexpr const char* kConstant = "WOLK_CONSTANT";

appservices::DataModule& Module(const DataSide& side) {
  static appservices::DataModule delivering, returning;
  return side.returning ? returning : delivering;
}

DataFormSupport& Support(const DataSide& side) { return side.returning ? dtrma_bs() : dtdma_bs(); }

// The order of both list reads.
std::string Order(const DataSide& side) {
  return side.returning ? " ORDER BY calling_module, called_module, receiving_table, receiving_col"
                        : " ORDER BY calling_module, called_module, sending_table, sending_column";
}

bool PageOf(const std::string& page_mode, const DataSide& side, int n, int& page) {
  if (page_mode == "FPAGE") {
    page = 1;
  } else if (page_mode == "NPAGE") {
    DataFormSupport& s = Support(side);
    page = (n >= 0 && n < static_cast<int>(s.mVtFormState.size()) ? s.mVtFormState[static_cast<std::size_t>(n)].page : 0) + 1;
  } else {
    return false;
  }
  return true;
}

// Runs a page read; on rows the instance's page and the page globals follow.
int PageRead(const DataSide& side, const std::string& kind, const std::string& sql, const std::string& calling,
             const std::string& called, int n, int page, int rows_per_page, const std::string& page_mode,
             design::ResultArray& r) {
  design::gVsIoStatus = kIoSuccess;
  const int rc = Module(side).Exec(kind, sql, {calling, called}, r, page * rows_per_page);
  if (rc != 0 && rc != 100) return Module(side).Fail(kind);
  if (rc == 100 || r.UpperRow() <= (page - 1) * rows_per_page) {
    design::gVsIoStatus = page_mode == "FPAGE" ? appservices::kIoNotFound : appservices::kIoEndOfFile;
    return 1;
  }
  DataFormSupport& s = Support(side);
  if (n >= 0 && n < static_cast<int>(s.mVtFormState.size())) s.mVtFormState[static_cast<std::size_t>(n)].page = page;
  design::gViPageNr = page;
  design::gViRowsPerPage = rows_per_page;
  return 0;
}

int GetPageSend(const DataSide& side, int n, const std::string& page_mode, int rows_per_page,
                const std::string& calling, const std::string& called, PairList& out) {
  int page = 0;
  if (!PageOf(page_mode, side, n, page)) return -1;
  design::ResultArray r;
  const int rc = PageRead(side, "SEND",
                          "SELECT sending_table, sending_column, const_value FROM " + side.table +
                              " WHERE calling_module = ? AND called_module = ?" + Order(side),
                          calling, called, n, page, rows_per_page, page_mode, r);
  if (rc == -1) return -1;
  if (rc == 0) {
    design::ODBC_resultColPage2arr(r, "SENDING_TABLE", out.table);
    design::ODBC_resultColPage2arr(r, "SENDING_COLUMN", out.column);
    design::ODBC_resultColPage2arr(r, "CONST_VALUE", out.const_value);
    const std::size_t count = out.table.size();
    out.data_type.assign(count, "");
    out.char_stored.assign(count, "");
    out.comment.assign(count, "");
    for (std::size_t i = 1; i < count; ++i) {
      design::gVsIoStatus = kIoSuccess;
      design::ResultArray f;
      const int frc = Module(side).Exec("SEND_ATTRIBUTES",
                                        "SELECT data_type, char_stored, comment_text FROM qvd_libdef_fields WHERE "
                                        "table_name = ? AND column_name = ?",
                                        {out.table[i], out.column[i]}, f, 1);
      if (frc != 0 && frc != 100) return Module(side).Fail("SEND_ATTRIBUTES");
      if (frc == 0) {
        out.data_type[i] = design::ResultColStr(f, "DATA_TYPE");
        out.char_stored[i] = design::ResultColStr(f, "CHAR_STORED");
        out.comment[i] = design::ResultColStr(f, "COMMENT_TEXT");
      }
    }
  }
  return Module(side).Commit("SEND");
}

int GetPageRec(const DataSide& side, int n, const std::string& page_mode, int rows_per_page,
               const std::string& calling, const std::string& called, PairList& out) {
  int page = 0;
  if (!PageOf(page_mode, side, n, page)) return -1;
  design::ResultArray r;
  // Every stored pair keeps its row, also when its receiving column is no
  // longer in the dictionary, so that the two lists still pair by position.
  const std::string t = side.table;
  const int rc = PageRead(side, "REC",
                          "SELECT d.receiving_table, d.receiving_col, f.char_stored, f.comment_text, f.data_type FROM " +
                              t + " d LEFT JOIN qvd_libdef_fields f ON f.table_name = d.receiving_table AND "
                                  "f.column_name = d.receiving_col WHERE d.calling_module = ? AND d.called_module = ? "
                                  "ORDER BY d.calling_module, d.called_module, " +
                              (side.returning ? "d.receiving_table, d.receiving_col" : "d.sending_table, d.sending_column"),
                          calling, called, n, page, rows_per_page, page_mode, r);
  if (rc == -1) return -1;
  if (rc == 0) {
    design::ODBC_resultColPage2arr(r, "RECEIVING_TABLE", out.table);
    design::ODBC_resultColPage2arr(r, "RECEIVING_COL", out.column);
    design::ODBC_resultColPage2arr(r, "DATA_TYPE", out.data_type);
    design::ODBC_resultColPage2arr(r, "CHAR_STORED", out.char_stored);
    design::ODBC_resultColPage2arr(r, "COMMENT_TEXT", out.comment);
  }
  return Module(side).Commit("REC");
}

int GetColumnInfo(const DataSide& side, int n, const std::string& table, const std::string& column) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module(side).Exec("COLUMN",
                                   "SELECT data_type, char_stored, comment_text FROM qvd_libdef_fields WHERE "
                                   "table_name = ? AND column_name = ? ORDER BY table_name, column_name",
                                   {table, column}, r, 1);
  if (rc != 0 && rc != 100) return Module(side).Fail("COLUMN");
  DataFormSupport& s = Support(side);
  const bool found = rc == 0;
  if (!found) design::gVsIoStatus = appservices::kIoNotFound;
  s.SetBufferValue("DATA", "tmp", "DataType", n, found ? design::ResultColStr(r, "DATA_TYPE") : "");
  s.SetBufferValue("DATA", "tmp", "CharStored", n, found ? design::ResultColStr(r, "CHAR_STORED") : "");
  s.SetBufferValue("DATA", "tmp", "CommentText", n, found ? design::ResultColStr(r, "COMMENT_TEXT") : "");
  return Module(side).Commit("COLUMN");
}

int SaveData(const DataSide& side, int n, platform::forms::Grid& send, platform::forms::Grid& rec) {
  DataFormSupport& s = Support(side);
  const std::string calling = s.GetBufferValue("DATA", "tsel", "calling_module", n);
  const std::string called = s.GetBufferValue("DATA", "tsel", "called_module", n);
  design::ResultArray r;
  const int del = Module(side).Exec("DELETE",
                                    "DELETE FROM " + side.table + " WHERE calling_module = ? AND called_module = ?",
                                    {calling, called}, r);
  if (del != 0 && del != 100) return Module(side).Fail("DELETE");
  design::gVsIoStatus = kIoSuccess;
  if (appservices::bldrGridIsEmpty(send)) return Module(side).Commit("DELETE");
  const std::string columns = side.returning
                                  ? "calling_module, called_module, receiving_table, receiving_col, sending_table, "
                                    "sending_column, const_value, latest_update"
                                  : "calling_module, called_module, sending_table, sending_column, receiving_table, "
                                    "receiving_col, const_value, latest_update";
  for (int row = 1; row < send.Rows(); ++row) {
    const std::string send_table = send.TextMatrix(row, 0), send_column = send.TextMatrix(row, 1);
    const std::string rec_table = row < rec.Rows() ? rec.TextMatrix(row, 0) : "";
    const std::string rec_column = row < rec.Rows() ? rec.TextMatrix(row, 1) : "";
    const std::string value = send_table == kConstant ? send.TextMatrix(row, 5) : "";
    // Every value bound, each text whole.
    std::vector<appservices::WriteValue> params;
    auto c = [](const std::string& v, int len) { return appservices::CharValue(v, len); };
    params.push_back(c(calling, 15));
    params.push_back(c(called, 15));
    if (side.returning) {
      params.push_back(c(rec_table, 20));
      params.push_back(c(rec_column, 15));
      params.push_back(c(send_table, 20));
      params.push_back(c(send_column, 15));
    } else {
      params.push_back(c(send_table, 20));
      params.push_back(c(send_column, 15));
      params.push_back(c(rec_table, 20));
      params.push_back(c(rec_column, 15));
    }
    params.push_back(c(value, 40));
    params.push_back(appservices::TypedValue(design::LatestUpdateParameter()));
    design::gVsIoStatus = kIoSuccess;
    if (Module(side).ExecWrite("INSERT",
                               "INSERT INTO " + side.table + " (" + columns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                               params, r) != 0)
      return Module(side).Fail("INSERT");
  }
  if (Module(side).Commit("INSERT") != 0) return -1;
  appservices::bldrMarkForCodeGen(calling);
  appservices::bldrMarkForCodeGen(called);
  return 0;
}

}  // namespace

int dtdma_bd_GetPageSend(int n, const std::string& page_mode, int rows_per_page, const std::string& calling,
                         const std::string& called, PairList& out) {
  return GetPageSend(DeliveringSide(), n, page_mode, rows_per_page, calling, called, out);
}
int dtdma_bd_GetPageRec(int n, const std::string& page_mode, int rows_per_page, const std::string& calling,
                        const std::string& called, PairList& out) {
  return GetPageRec(DeliveringSide(), n, page_mode, rows_per_page, calling, called, out);
}
int dtdma_bd_ReadColumnInfo(int n, const std::string& table, const std::string& column) {
  return GetColumnInfo(DeliveringSide(), n, table, column);
}
int dtdma_bd_SaveData(int n, platform::forms::Grid& send, platform::forms::Grid& rec) {
  return SaveData(DeliveringSide(), n, send, rec);
}
int dtrma_bd_GetPageSend(int n, const std::string& page_mode, int rows_per_page, const std::string& calling,
                         const std::string& called, PairList& out) {
  return GetPageSend(ReturningSide(), n, page_mode, rows_per_page, calling, called, out);
}
int dtrma_bd_GetPageRec(int n, const std::string& page_mode, int rows_per_page, const std::string& calling,
                        const std::string& called, PairList& out) {
  return GetPageRec(ReturningSide(), n, page_mode, rows_per_page, calling, called, out);
}
int dtrma_bd_ReadColumnInfo(int n, const std::string& table, const std::string& column) {
  return GetColumnInfo(ReturningSide(), n, table, column);
}
int dtrma_bd_SaveData(int n, platform::forms::Grid& send, platform::forms::Grid& rec) {
  return SaveData(ReturningSide(), n, send, rec);
}

}  // namespace connections
