// Processes: first call of the process layer, which is built on top of it.
extern "C" void knl_proc_first_call(void) {}
