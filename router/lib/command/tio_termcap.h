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
// The sequence in force of terminal operation `index` (0 cursor motion ...
// 16 initialisation, 17 reset; "%d" takes a number), "" for none.
const char* tio_termcap_operation(int index);
// Diagnostic listings, line by line: the terminal operations, the key
// sequences, the alternate cursor sequences.
enum { TIO_LIST_OPERATIONS = 0, TIO_LIST_INPUT = 1, TIO_LIST_ALTERNATE = 2 };
void tio_termcap_listing(int which, void (*put)(const char* line));
// A sequence as the listings show it (25 columns, <esc>, <ctrl-X>).
const char* tio_termcap_shown(const char* sequence);

#ifdef __cplusplus
}  // extern "C"
#endif
