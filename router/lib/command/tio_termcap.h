// Terminal capabilities: key sequences from a termcap description.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Loads the description of `termtype` ("vt100" when null or empty) from the
// file or entry text that TERMCAP names: 1 when one was found, else 0 (the
// standard sequences stay in force).
int tio_init_termcap(const char* termtype);
// The key label whose sequence from the description is `sequence`, or null.
const char* tio_termcap_key(const char* sequence);

#ifdef __cplusplus
}  // extern "C"
#endif
