// Data descriptions: life-cycle step; the type registry is built on top of it.
#include "router/lib/kernel/env.h"

extern "C" void ddc_first_call(void) {}
