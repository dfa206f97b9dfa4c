// The table maintenance form and its open routine.
#pragma once

#include "design/builder/appservices/maintenance_form.h"

namespace tables {

// Opens a new instance of "tabma_mB" ("Table Maintenance").
void tabma_ms_OpenForm(const appservices::CallingContext& context);
appservices::MaintenanceFamily& tabma_mB();

}  // namespace tables
