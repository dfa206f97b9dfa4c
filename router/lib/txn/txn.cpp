// Transactions: life-cycle steps. The journal access manager registers its
// message table and record types here as it is built.
#include "router/lib/txn/txn.h"

#include "router/lib/txn/crm.h"

void crm_info_first_call(void);

extern "C" {

void jam_first_call(void) {}
void crm_first_call(void) {
  crm_register_messages();
  crm_init_ddc_data();
  crm_info_first_call();
}
void crm_last_call(void) {}

}  // extern "C"
