// System and cluster names; node and cluster locks.
//
// A lock is an open lock file under a file lock: shared requests take a
// shared lock, exclusive ones an exclusive lock, and a request that
// conflicts is refused at once. A waiter announces itself by holding a
// second file, the doorbell, in its own mode; the holder probes it. Node
// locks live in the installation directory (ROOT), cluster locks in the
// cluster's journal directory when the failover product is active, else
// beside the node locks. A lock held by a process that died is free.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KNL_LOCK_NONE 0xFFFFFFFFu
#define KNL_FILE_SHARE_READ 1
// Lock events of subsystem KNL; the message is the status block's address.
#define KNL_EVT_LOCK_GRANTED 34
#define KNL_EVT_LOCK_BLOCKING 35
#define KNL_EVT_LOCK_RETRY 38
#define KNL_EVT_LOCK_DOORBELL 39

typedef struct knl_lksb_t {
  uint32_t status;
  uint32_t ui32lockid;  // the open lock file while held; KNL_LOCK_NONE otherwise
  int32_t i32_ylz_efn;
  void* pcallbackparam;
  uint32_t seqn, hndl, type;
  void* io_han;
  int32_t imode;  // KNL_FILE_SHARE_READ for a shared lock, 0 for an exclusive one
  uint32_t ui32doorbellid;
  uint32_t ui32doorbelltimerid;
  char szresourcename[64];
  char szfilename[256];
} knl_lksb_t;

void knl_sys_first_call(void);
qbx_status_t knl_get_system_name(char* pszSystemName, size_t cbReturnBuffer);
const char* knl_get_env_string(const char* pszEnvVariable);
void knl_get_my_cluster_id(char* idbuf, size_t buflen);
int knl_get_ase_service_list(const char*** p_services);
int knl_get_cluster_node_name(uint32_t* ctxtp, char* nambuf, size_t buflen);
void knl_init_lock(knl_lksb_t* pLksb, const char* resource_name);
qbx_status_t knl_get_node_lock(knl_lksb_t* pLksb, int fExclusive, int fGrantCallback, int fBlockingCallback,
                               int fQueued);
qbx_status_t knl_get_cluster_lock(knl_lksb_t* pLksb, int fExclusive, int fGrantCallback, int fBlockingCallback,
                                  int fQueued);
qbx_status_t knl_free_node_lock(knl_lksb_t* pLksb);
qbx_status_t knl_dtx_get_xid(uint32_t channel, void* tx_id);
// The name spaces in force (lock file name = name space + resource + ".LCK").
const char* knl_node_namespace(void);
const char* knl_cluster_namespace(void);

#ifdef __cplusplus
}  // extern "C"
#endif
