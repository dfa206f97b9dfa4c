#include "design/builder/dict_lists/combo_box_form.h"

namespace dict_lists {

appservices::MaintenanceFamily& lotma_mB() {
  static appservices::MaintenanceFamily family("lotma_mB", "Maintain Combo Box");
  return family;
}

void lotma_ms_OpenForm(const appservices::CallingContext& context) { lotma_mB().OpenForm(context); }

}  // namespace dict_lists
