// What the design-module forms share (the master-table form here, the
// select-table form later): the columns of a design module's row of
// qvd_screen_general, the key sets of the form buffers, the DATA slot that a
// caller without a window fills, the module's dates in the workstation's
// order, the where-used check before a delete, the delete of a module from
// every design-module table, and the rows that every new module gets (its
// second row and its nine default dialog panels). Each data call is one
// transaction on the design-database connection; every value reaches the
// SQL as a bound parameter or, for numbers, as a number checked to be one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/dbaccess/odbc_lib.h"

namespace mtab {

inline constexpr const char* kGeneral = "qvd_screen_general";

// The fourteen tables of a design module, in delete order, each with the
// column that names the module.
const std::vector<std::pair<const char*, const char*>>& ModuleTables();
// The 85 columns of a design module's row that the form buffers hold, in
// buffer order ("list A").
const std::vector<std::string>& ModuleColumns();
// The columns of qvd_screen_general written as numbers.
bool IsNumberColumn(const std::string& column);
// The buffer keys of a design-module form: DATA with its work keys, list A
// and the base table's comment and name; SAVE and VALID list A with the
// comment and name; CURR list A.
// `extra_columns` of qvd_screen_general follow list A in each buffer;
// `table_check` adds the DATA keys that the master-table form's check of
// the base table reads (its kind, a view's single-table flag, its first key
// column).
std::vector<appservices::BufferKeySpec> DesignModuleKeys(const std::vector<std::string>& extra_columns = {},
                                                         bool table_check = true);

class DesignModuleData {
 public:
  // A look of the where-used check: a row of `table` whose `column` names
  // the module refers to it; that row's module_name is reported.
  using Look = std::pair<std::string, std::string>;
  // The data of a form whose windows the support module keeps: a slot is
  // numbered after the form's instances and shares their DATA texts.
  DesignModuleData(appservices::MaintenanceSupport& support, std::vector<Look> looks);

  // A DATA slot for a caller without a window: list A, pc_modal and
  // pc_buff_size, all empty. The slot is one past the form's instances
  // (1 when the form never opened); a second call gives the same number
  // and empties it; an opening of the form may reuse or drop it.
  std::int16_t AddBufferSlot();
  // Stores `value` under <table><column> of `buffer` ("DATA", "SAVE",
  // "CURR", "VALID") of instance or slot `n`: "Y" stored, "N" key absent or
  // value "#|#".
  std::string SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                             int n, const std::string& value);
  // The value under <table><column>, "#|#" when absent.
  std::string GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                             int n) const;
  std::string BufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                          int n) const {
    return GetBufferValue(buffer, table, column, n);
  }
  // Where-used check of the module named in DATA of `n`: `allowed` "N" and
  // `referencing` the first module found that refers to it, else "Y" and
  // " ". Result 0 (gVsIoStatus "NOT_FOUND      "); -1 on a database error
  // (gVsIoStatus "ODBC_UNEXPERROR", rolled back, `allowed` still "Y").
  int ChkDel(int n, std::string& referencing, std::string& allowed);
  // Deletes the module named in DATA of `n` from every design-module table
  // in one transaction, with the progress in the main window, and takes it
  // off the generation candidates. Result 0 (gVsIoStatus "SUCCESSFUL_I/O "),
  // or -1 (gVsIoStatus "ODBC_UNEXPERROR", rolled back) on the first failure.
  int DeleteRecord(int n);
  // Inside the update of a module that window `n` shows: takes the stored
  // row of the module for this transaction and compares its `columns`
  // with SAVE of `n` (the `check_boxes` in their screen form "-1"/"0").
  // 0 when it is still the row read on entering the attributes; 1 when
  // another user changed or deleted it (rolled back, gVsIoStatus
  // "CHANGED_RECORD "); -1 on a database failure (rolled back).
  int HoldIfUnchanged(int n, const std::vector<std::string>& columns, const std::vector<std::string>& check_boxes);
  // True when `n` is an open window's instance (not a caller's slot).
  bool IsWindow(int n) const;
  // The nine default dialog panels of the module named in DATA of `n`,
  // inside the caller's transaction. 0, or -1 after the first failed insert
  // (gVsIoStatus "ODBC_UNEXPERROR", rolled back).
  int InsertDefaultPanels(int n);
  // The module's row of qvd_screen_general_2, inside the caller's
  // transaction. 0, or -1 as above.
  int InsertGeneral2(int n);

  appservices::MaintenanceSupport& Support() { return *support_; }
  appservices::DataModule& Module() { return module_; }
  // Drops every slot.
  void Reset() { support_->Reset(); }

 private:
  appservices::MaintenanceSupport* support_;
  std::vector<Look> looks_;
  appservices::DataModule module_;
};

// A stored value of a module's row (result `r`) as the form buffers hold
// it: latest_update its date part, programmer_date in the workstation's
// order, pc_shortname the module's name in a client-only or server-only
// project.
std::string BufferValueOf(const design::ResultArray& r, const std::string& column);
// A number column's value as a statement writes it: the whole number the
// text holds (an empty text is 0). False for any other text.
bool WholeNumber(const std::string& text, std::string& out);
bool ClientOrServerOnly();

// The master-table design-module form's data.
DesignModuleData& mtbma_data();
std::int16_t mtbma_ms_AddBufferSlot();
std::string mtbma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int slot, const std::string& value);
std::string mtbma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int slot);
int mtbma_mc_ChkDel(int slot, std::string& referencing, std::string& allowed);
int mtbma_mc_DeleteRecord(int slot);
int mtbma_mc_InsertDefaultPanels(int n);
int mtbma_mc_InsertGeneral2(int n);
// The master-table data module (mtab_data.cpp).
// Reads by ReadMode into DATA (CURR while gVsReadIntoCurr is "Y"): 0 done
// (outcome in gVsIoStatus), -1 database failure.
int mtbma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
// The module that owns a short name: 0 (gVsIoStatus "SUCCESSFUL_I/O " with
// `module` set, or "NOT_FOUND      "), -1 database failure.
int mtbma_mc_GetModuleByShortName(const std::string& short_name, std::string& module);
// Stores DATA of `n` as a new module ("INSERT") or over the stored one
// ("UPDATE"), with its default panels and, when new, its second row, in one
// transaction, then marks it for code generation.
int mtbma_mc_SaveRecord(const std::string& mode, int n);

// The keys of qvd_screen_general with pc_modal and pc_buff_size,
// <table><column>.
std::vector<std::string> ScreenGeneralKeys();

}  // namespace mtab
