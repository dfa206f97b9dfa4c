// The select-table design-module data: the record buffers (the form keys
// of the master-table family with the modal flag and the page's buffer
// size), the reads by ReadMode (browsing sees S_TAB modules only), the
// short-name look-up, the save of a module with its main panel, its ten
// parameter rows and its second row, and the where-used check and delete.
// Each data call is one transaction; values reach the SQL as bound
// parameters, numbers only as whole numbers checked to be one.
#pragma once

#include "design/builder/mtab/design_module_data.h"

namespace stab {

mtab::DesignModuleData& stbma_data();
std::int16_t stbma_ms_AddBufferSlot();
std::string stbma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int slot, const std::string& value);
std::string stbma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int slot);
// The where-used check: a called module or a print form naming the module.
int stbma_mc_ChkDel(int slot, std::string& referencing, std::string& allowed);
int stbma_mc_DeleteRecord(int slot);

// The 87 columns of an S_TAB module's row: the shared list with pc_modal
// and pc_buff_size.
const std::vector<std::string>& SelectModuleColumns();
// Reads by ReadMode into DATA (CURR while gVsReadIntoCurr is "Y"), with the
// base table's comment: 0 done (outcome in gVsIoStatus), -1 database
// failure (gVsIoStatus "ODBC_UNEXPERROR", rolled back).
int stbma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
// The module that uses a short name, of any building block: 0
// ("SUCCESSFUL_I/O " with `module` set, or "NOT_FOUND      "), -1 failure.
int stbma_mc_FindShortName(const std::string& short_name, std::string& module);
// Stores DATA of `n` (pc_modal "Y"/"N") as a new S_TAB module ("INSERT")
// or over the stored one ("UPDATE"), with its main panel row and, when
// new, its parameter rows and second row, in one transaction; then marks
// it for code generation. -1 when the module's row or the panel look-up
// fails or a number is not one; 0 with "ODBC_UNEXPERROR" when a dependent
// row fails; all of it rolled back either way.
int stbma_mc_SaveRecord(const std::string& mode, int n);
// Inside a save: the main panel row ("INSERT") or the row count of the
// module's panels (any other mode) from the page size; 0 or -1.
int stbma_mc_SavePanels(int n, const std::string& mode, const std::string& page_size);
// Inside a save of a new module: its ten parameter rows; 0 or -1.
int stbma_mc_InsertSubParams(int n);
int stbma_mc_InsertGeneral2(int n);

}  // namespace stab
