// The router library zentrix: the subsystem libraries linked whole into one
// shared library whose exported calls are the C calls named qbx_...; every
// other symbol stays local to the library (zentrix.map).
