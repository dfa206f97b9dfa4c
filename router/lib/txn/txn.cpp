// Transactions and journal: life-cycle steps. The journal, the journal
// access manager and the transaction manager register their message tables
// and record types here as they are built.
#include "router/lib/txn/txn.h"

extern "C" {

void jnl_first_call(void) {}
void jam_first_call(void) {}
void crm_first_call(void) {}
void crm_last_call(void) {}

}  // extern "C"
