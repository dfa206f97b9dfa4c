// The operator command language: its table and its action routines.
#pragma once

#include "router/lib/command/cdu.h"

#ifdef __cplusplus
extern "C" {
#endif

extern cdu_table_t cif_cdu_table;
// Builds the table at the first call; returns it.
const cdu_table_t* cif_init_cdu_table(void);
// The action routine bound to a name such as "ACTION_SHOW_QBX"; null when unknown.
cdu_action_t cif_action_routine(const char* name);

#ifdef __cplusplus
}  // extern "C"
#endif
