// The domain maintenance form and its open routine; the format window is
// in format_form.h.
#pragma once

#include "design/builder/appservices/maintenance_form.h"
#include "design/builder/dict_domains/format_form.h"

namespace dict_domains {

// Opens a new instance of "domma_mB" ("Maintain Domain").
void domma_ms_OpenForm(const appservices::CallingContext& context);
appservices::MaintenanceFamily& domma_mB();

}  // namespace dict_domains
