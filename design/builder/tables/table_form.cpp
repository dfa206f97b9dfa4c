#include "design/builder/tables/table_form.h"

namespace tables {

appservices::MaintenanceFamily& tabma_mB() {
  static appservices::MaintenanceFamily family("tabma_mB", "Table Maintenance");
  return family;
}

void tabma_ms_OpenForm(const appservices::CallingContext& context) { tabma_mB().OpenForm(context); }

}  // namespace tables
