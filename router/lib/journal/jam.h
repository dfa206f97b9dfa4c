// The journal locks of a node: the owner lock, held exclusively by the
// engine that has the node's own journal open, and the standby lock. Journal
// maintenance (create, delete, modify) takes both and so never runs under an
// engine that holds the journal.
#pragma once

#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/knl_sys.h"
#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

// Takes the node's owner lock shared without waiting (its status when the
// node's engine holds it), then its standby lock exclusively, waiting.
qbx_status_t jam_grab_jnl_lock(const knl_net_full_id_t* p_node_id, knl_lksb_t* p_owner_lock,
                               knl_lksb_t* p_standby_lock);
// Releases what jam_grab_jnl_lock took.
void jam_free_jnl_lock(knl_lksb_t* p_owner_lock, knl_lksb_t* p_standby_lock);
// Takes the own node's owner lock as its owner: exclusive, waiting.
qbx_status_t jam_lock_own_jnl(knl_lksb_t* p_owner_lock);

#ifdef __cplusplus
}  // extern "C"
#endif
