// Transactions and journal: their life-cycle steps.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void jam_first_call(void);
void crm_first_call(void);
void crm_last_call(void);

#ifdef __cplusplus
}  // extern "C"
#endif
