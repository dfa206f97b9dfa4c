// Transactions: life-cycle steps.
#include "router/lib/txn/txn.h"

#include "router/lib/txn/crm.h"

void crm_info_first_call(void);

extern "C" {

void crm_first_call(void) {
  crm_register_messages();
  crm_init_ddc_data();
  crm_info_first_call();
}
void crm_last_call(void) {}

}  // extern "C"
