// The backend's counts per partition, kept in the routing core's partition
// counters (the slot of the key range id).
#pragma once

#include <stdint.h>

#include "router/lib/netcfg/rsc_engine.h"

rsc_prt_counter_t& crm_prt(uint32_t kr_id);
// A key-range transaction's server state moves: the outstanding prepares,
// votes and acknowledgements follow it (a state of 0 when it goes away).
void crm_prt_move(uint32_t kr_id, uint32_t from, uint32_t to);
// A message of that type and data length goes to a server.
void crm_prt_to_server(uint32_t kr_id, int32_t msgtype, uint32_t len);
