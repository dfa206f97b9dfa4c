// The view maintenance form and its open routine.
#pragma once

#include "design/builder/appservices/maintenance_form.h"

namespace views {

// Opens a new instance of "vwtma_mB" ("Maintain View").
void vwtma_ms_OpenForm(const appservices::CallingContext& context);
appservices::MaintenanceFamily& vwtma_mB();

}  // namespace views
