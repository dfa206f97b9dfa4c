// Transactions and journal: life-cycle steps. The journal and the journal
// access manager register their message tables and record types here as
// they are built.
#include "router/lib/txn/txn.h"

#include "router/lib/txn/crm.h"

extern "C" {

void jnl_first_call(void) {}
void jam_first_call(void) {}
void crm_first_call(void) { crm_register_messages(); }
void crm_last_call(void) {}

}  // extern "C"
