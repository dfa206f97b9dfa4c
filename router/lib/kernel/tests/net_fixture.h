// Test support for the kernel's processes, links and IPC: the event loop
// pumped until a condition holds or a time limit passes, and a private
// network namespace for tests that need fixed ports.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace router_test {

// Runs the event loop (dispatch, timers, a short I/O wait) until `done`
// holds or `seconds` have passed: whether it held.
bool Pump(const std::function<bool()>& done, double seconds = 10);

// Whether the process runs as root (namespaces, fixed ports).
bool IsRoot();

// In a forked child: a network namespace of its own with loopback up, so
// that the fixed base port of the network daemon is free. False when that
// cannot be done.
bool EnterPrivateNetwork();

// A network daemon in a child process, answering on the fixed base port
// once this returns; its pid. For a process in a network of its own.
pid_t StartDaemon();
void StopDaemon(pid_t pid);

// Ends the daemon on every way out of a check.
struct DaemonGuard {
  pid_t pid;
  ~DaemonGuard() { StopDaemon(pid); }
};

}  // namespace router_test
