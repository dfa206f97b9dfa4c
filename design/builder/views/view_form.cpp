#include "design/builder/views/view_form.h"

namespace views {

appservices::MaintenanceFamily& vwtma_mB() {
  static appservices::MaintenanceFamily family("vwtma_mB", "Maintain View");
  return family;
}

void vwtma_ms_OpenForm(const appservices::CallingContext& context) { vwtma_mB().OpenForm(context); }

}  // namespace views
