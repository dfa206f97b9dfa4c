// A router library without the channel interface, for the probe's test.
extern "C" __attribute__((visibility("default"))) int qbx_open() { return 0; }
