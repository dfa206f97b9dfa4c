// The journal verification tool: the router library's tool with the static
// block it works in.
#include "router/lib/journal/jnl_ivp.h"

namespace {
jnlivp_static_t g_static;
}  // namespace

int main(int argc, char** argv) { return qbx_jnlivp(argc, argv, &g_static); }
