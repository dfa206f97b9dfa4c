// Timers: life-cycle steps; the timer service itself is built on top of them.
#include "router/lib/kernel/env.h"

extern "C" {

void tim_first_call(void) {}
void tim_last_call(void) {}

}  // extern "C"
