// The terminal line editor: raw mode on the operator's terminal, key
// decoding, editing, history and key definitions.
#pragma once

#include <stddef.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

void tio_edit_start(void);
void tio_edit_end(void);
int tio_edit_active(void);
// Reads one edited line: 1, -1 at the end of input, TIO_LINE_TOO_LONG.
// Keys come from the terminal (`source` null, the line shown as it is
// edited) or from `source` (a command file or a pipe, decoded the same way).
// Unless `to_history` is set the line is neither stored in the history nor
// run as a recall command.
int tio_edit_read_line(char* line, size_t size, const char* prompt, FILE* source, int to_history);
// The same with `initial_text` already typed, left of the cursor.
int tio_edit_read_line_from(char* line, size_t size, const char* initial_text, const char* prompt, FILE* source,
                            int to_history);
// One key of the operator's terminal when one is there, read without
// editing and without waiting: 1 and its character in `ch` (NUL for the
// first character of an escape sequence, whose rest the next line reads), or
// 0 and NUL when no key is there. The monitor polls with the first, the
// command window with the second.
int tio_keypressed_mon_win(char* ch);
int tio_keypressed_com_win(char* ch);
// Text read by the next line as if typed before any other key.
void tio_edit_type_ahead(const char* text);
// A line of the history: with `cmnd_num` above 0 the cmnd_num-th counted
// from the oldest stored line, otherwise the newest beginning with
// `match_str` (the newest of all when it is empty); null when there is none.
const char* tio_return_input_line(int cmnd_num, const char* match_str);
// Developer mode (ESC [42Z on, ESC [41Z off, as keys of the terminal).
int tio_edit_developer_mode(void);
void tio_edit_set_developer_mode(int on);
// Gives the terminal back around a subprocess.
void tio_edit_suspend(void);
void tio_edit_resume(void);

#ifdef __cplusplus
}  // extern "C"
#endif
