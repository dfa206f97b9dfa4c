// Journal files: first call of the journal file layer, which is built on top of it.
extern "C" void knl_jnl_first_call(void) {}
