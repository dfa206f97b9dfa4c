// The combo box maintenance form and its open routine.
#pragma once

#include "design/builder/appservices/maintenance_form.h"

namespace dict_lists {

// Opens a new instance of "lotma_mB" ("Maintain Combo Box").
void lotma_ms_OpenForm(const appservices::CallingContext& context);
appservices::MaintenanceFamily& lotma_mB();

}  // namespace dict_lists
