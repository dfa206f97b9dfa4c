// The keys of a dictionary table: its foreign keys (rows of
// qvd_libdef_unitykeys, maintained by the foreign key form tfkma_mB with the
// paths of qvd_libdef_unity kept up to date) and its primary key (the key
// positions key_part_1 of its column rows, arranged by the primary key
// chooser tpkma_bB). This unit gives the support modules' buffers and the
// two data modules.
#pragma once

#include <string>
#include <vector>

#include "design/builder/appservices/maintenance_template.h"
#include "design/dbaccess/odbc_lib.h"

namespace keys {

inline constexpr const char* kUnityKeys = "qvd_libdef_unitykeys";
inline constexpr const char* kFields = "qvd_libdef_fields";
inline constexpr const char* kRelations = "qvd_libdef_relations";

// ---- foreign key form support ----------------------------------------------

appservices::MaintenanceSupport& tfkma_ms();
std::string tfkma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string tfkma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);
// A DATA buffer for a caller without a window (the explorer's delete).
int tfkma_ms_AddBufferSlot();
// The page number of the slot's last page query (shared by both lists).
int& tfkma_PageNr(int n);

// ---- foreign key data module: 0 done (outcome in gVsIoStatus), -1 failed ----

int tfkma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int tfkma_mc_SaveRecord(const std::string& mode, int n);
int tfkma_mc_DeleteRecord(int n);
int tfkma_mc_ChkDel(int n, std::string& used_in_table, std::string& module_name, std::string& third,
                    std::string& view_name, std::string& allowed);
int tfkma_mo_ChkUnityKeys(int n, const std::string& column);
// One page of the columns of the source table / of the target table's
// primary key; the arrays are 1-based.
int tfkma_mc_GetPageAvail(int n, const std::string& page_mode, int rows_per_page, design::TextArray& names,
                          design::TextArray& storage_types, design::TextArray& lengths,
                          design::TextArray& comments);
int tfkma_mc_GetPageTgtPKey(int n, const std::string& page_mode, int rows_per_page, design::TextArray& names,
                            design::TextArray& storage_types, design::TextArray& lengths,
                            design::TextArray& comments);

// ---- primary key chooser support -------------------------------------------

appservices::MaintenanceSupport& tpkma_bs();
std::string tpkma_bs_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string tpkma_bs_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);
int& tpkma_PageNr(int n);

// ---- primary key data module (the table of gVsCurrTable) --------------------

// Writes the key: the named columns get the positions 1, 2 ... from the
// first, every other column of the table 0; one transaction.
int tpkma_bd_UpdatePrimaryKey(int n, const std::vector<std::string>& key_columns);
int tpkma_bd_GetPagePKey(int n, const std::string& page_mode, int rows_per_page, design::TextArray& names,
                         design::TextArray& storage_types, design::TextArray& lengths, design::TextArray& comments);
int tpkma_bd_GetPageAvail(int n, const std::string& page_mode, int rows_per_page, design::TextArray& names,
                          design::TextArray& storage_types, design::TextArray& lengths,
                          design::TextArray& comments);

}  // namespace keys
