// The domain and format maintenance forms and their open routines.
#pragma once

#include "design/builder/appservices/maintenance_form.h"

namespace dict_domains {

// Opens a new instance of "domma_mB" ("Maintain Domain").
void domma_ms_OpenForm(const appservices::CallingContext& context);
appservices::MaintenanceFamily& domma_mB();

// Opens a new instance of "fmtma_mB" ("Maintain Format").
void fmtma_ms_OpenForm(const appservices::CallingContext& context);
appservices::MaintenanceFamily& fmtma_mB();

}  // namespace dict_domains
