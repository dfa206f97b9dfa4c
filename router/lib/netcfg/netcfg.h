// Routing and network: their life-cycle steps.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void qrm_first_call(void);
void ncf_first_call(void);
// Registers the configuration's record and message types (401 to 465).
void ncf_init_ddc_data(void);
// The record types of the quorum module and of the routing layer.
void quo_init_ddc_data(void);
void rsc_init_ddc_data(void);
// The record types of the link transport (501 to 507) and of the
// query/response manager (1201 to 1209); each layer's first call registers
// its types and its message table.
void nio_init_ddc_data(void);
void qrm_init_ddc_data(void);
void nio_first_call(void);
void quo_first_call(void);
void rsc_first_call(void);
void nio_last_call(void);
void rsc_last_call(void);

#ifdef __cplusplus
}  // extern "C"
#endif
