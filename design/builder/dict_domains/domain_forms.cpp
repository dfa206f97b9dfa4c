#include "design/builder/dict_domains/domain_forms.h"

namespace dict_domains {

appservices::MaintenanceFamily& domma_mB() {
  static appservices::MaintenanceFamily family("domma_mB", "Maintain Domain");
  return family;
}

void domma_ms_OpenForm(const appservices::CallingContext& context) { domma_mB().OpenForm(context); }


}  // namespace dict_domains
