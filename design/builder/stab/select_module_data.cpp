#include "design/builder/stab/select_module_data.h"

namespace stab {

mtab::DesignModuleData& stbma_data() {
  // A select module is referred to only as a called module or as the
  // general definition's print form.
  static mtab::DesignModuleData data({}, {{"qvd_screen_extsub", "module_to_call"},
                                          {"qvd_screen_general", "print_form"}});
  return data;
}

std::int16_t stbma_ms_AddBufferSlot() { return stbma_data().AddBufferSlot(); }
std::string stbma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int slot, const std::string& value) {
  return stbma_data().SetBufferValue(buffer, table, column, slot, value);
}
int stbma_mc_ChkDel(int slot, std::string& referencing, std::string& allowed) {
  return stbma_data().ChkDel(slot, referencing, allowed);
}
int stbma_mc_DeleteRecord(int slot) { return stbma_data().DeleteRecord(slot); }

}  // namespace stab
