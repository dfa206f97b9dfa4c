// Routing and network: life-cycle steps. Each layer registers its message
// table and record types here as it is built; the process counter pages that
// the routing layer's last call deletes do not exist yet.
#include "router/lib/netcfg/netcfg.h"

#include "router/lib/netcfg/ncf_msgs.h"

extern "C" {

void ncf_info_first_call(void);

void ncf_first_call(void) {
  ncf_register_messages();
  ncf_info_first_call();
}
void quo_first_call(void) {}
void rsc_first_call(void) {}
void rsc_last_call(void) {}

}  // extern "C"
