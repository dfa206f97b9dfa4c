// A router library with the channel interface, for the probe's test.
extern "C" __attribute__((visibility("default"))) int qbx_open_channel() { return 0; }
