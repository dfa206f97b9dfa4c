// Routing and network: life-cycle steps. Each layer registers its message
// table and record types here as it is built (the quorum module's first call
// is in quo.cpp, which traces it as one of its operations); the routing
// layer's last call deletes its process counter pages.
#include "router/lib/netcfg/netcfg.h"

#include "router/lib/netcfg/ncf_msgs.h"

extern "C" {

void ncf_info_first_call(void);
}
void rsc_core_last_call(void);
void rsc_info_first_call(void);
extern "C" {

void ncf_first_call(void) {
  ncf_init_ddc_data();
  ncf_register_messages();
  ncf_info_first_call();
}
void rsc_first_call(void) {
  rsc_init_ddc_data();
  rsc_info_first_call();
}
void rsc_last_call(void) { rsc_core_last_call(); }

}  // extern "C"
