// Shared by the kernel's fuzz targets: a router kernel started once in the
// fuzzing process (its shared sections in a folder of its own), a loopback
// client that hands the input to a listener, and the event loop pumped
// until the listener's side has ended that connection.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kernel_fuzz {

// Starts the kernel once (an application process).
void Start();

// Connects to 127.0.0.1:`port`, sends the bytes and ends the sending side:
// the connected socket, or -1.
int SendAndShutdown(uint16_t port, const uint8_t* data, size_t size);

// Runs the event loop until the far end has closed `s` or the loop has been
// idle for a while; then closes `s`.
void PumpUntilClosed(int s);

}  // namespace kernel_fuzz
