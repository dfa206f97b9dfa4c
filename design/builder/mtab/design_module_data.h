// The data side of the design-module forms as far as a caller without a form
// instance uses it: the record buffers (DATA, SAVE, CURR, VALID) with one
// slot per form instance, the where-used check before a module is deleted
// and the delete of a module with all its definitions. The master-table
// (M_TAB) family is here; the select-table family (stab) differs only in
// its keys and its where-used looks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "design/dbaccess/odbc_lib.h"

namespace mtab {

class DesignModuleData {
 public:
  // A look of the where-used check: a row of `table` whose `column` names
  // the module refers to it; that row's module_name is reported.
  using Look = std::pair<std::string, std::string>;
  DesignModuleData(std::vector<std::string> extra_keys, std::vector<Look> looks);

  // A new DATA slot with every key present and empty. Result: its number.
  std::int16_t AddBufferSlot();
  // Stores `value` under <table><column> of slot `slot` of `buffer` ("DATA",
  // "SAVE", "CURR", "VALID"): "Y" stored, "N" key absent or value "#|#".
  std::string SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                             int slot, const std::string& value);
  // The value under <table><column>; empty when absent.
  std::string BufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                          int slot) const;
  // Where-used check of the module named in the slot: `allowed` "N" and
  // `referencing` the first module found that refers to it, else "Y" and
  // " ". Result 0; -1 on a database error (gVsIoStatus "ODBC_UNEXPERROR",
  // rolled back, `allowed` left as it was).
  int ChkDel(int slot, std::string& referencing, std::string& allowed);
  // Deletes the module named in the slot from every design-module table in
  // one transaction. Result 0, or -1 (gVsIoStatus "ODBC_UNEXPERROR", rolled
  // back) on the first failure.
  int DeleteRecord(int slot);

  // Drops every slot.
  void Reset() { buffers_.clear(); }

 private:
  using Slot = std::map<std::string, std::string>;
  std::vector<std::string> keys_;
  std::vector<Look> looks_;
  design::StatementDescriptor stmt_;
  std::map<std::string, std::vector<Slot>> buffers_;  // buffer -> slots (index 0 = slot 1)
};

// The master-table design-module form's data.
DesignModuleData& mtbma_data();
std::int16_t mtbma_ms_AddBufferSlot();
std::string mtbma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int slot, const std::string& value);
int mtbma_mc_ChkDel(int slot, std::string& referencing, std::string& allowed);
int mtbma_mc_DeleteRecord(int slot);

// The keys of qvd_screen_general, <table><column>.
std::vector<std::string> ScreenGeneralKeys();

}  // namespace mtab
