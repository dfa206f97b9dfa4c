// Events: life-cycle steps; the dispatcher itself is built on top of them.
#include "router/lib/kernel/env.h"

extern "C" {

void evt_first_call(void) {}
void evt_last_call(void) {}

}  // extern "C"
