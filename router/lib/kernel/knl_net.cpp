// Network: first call of the network layer, which is built on top of it.
extern "C" void knl_net_first_call(void) {}
