// Transactions and journal: their life-cycle steps.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void crm_first_call(void);
// Registers the transaction manager's record and message types (1501 to
// 1535) with the data descriptions; called by the first call.
void crm_init_ddc_data(void);
void crm_last_call(void);

#ifdef __cplusplus
}  // extern "C"
#endif
