// The select-table design-module form's data, as a caller without a form
// instance uses it; the buffers, the delete and the where-used check are
// those of the master-table family with the select-table looks.
#pragma once

#include "design/builder/mtab/design_module_data.h"

namespace stab {

mtab::DesignModuleData& stbma_data();
std::int16_t stbma_ms_AddBufferSlot();
std::string stbma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int slot, const std::string& value);
int stbma_mc_ChkDel(int slot, std::string& referencing, std::string& allowed);
int stbma_mc_DeleteRecord(int slot);

}  // namespace stab
