// The terminal layer of the command program: input levels (the terminal or
// standard input, command files), terminal output and its redirection,
// key definitions and subprocesses.
#pragma once

#include <stddef.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TIO_LINE_TOO_LONG (-2)
#define TIO_MAX_LINE 1023

// The terminal's start for a program of init type `init_type` (0 no screen,
// for a process that becomes a server or the engine; 1 a screen; 2 the
// operator's interactive use, with history and key definitions): the
// kernel's status.
qbx_status_t tio_init_term(int init_type);
// The window-resize (rows, columns) and keyboard notifications of the
// monitor; the terminal layer keeps them and does not call them.
typedef void (*tio_winsz_cb_t)(int rows, int cols);
typedef void (*tio_read_cb_t)(void);
// Starts the terminal (tio_init_term) and reports its size in `mon_width`
// (columns) and `mon_height` (rows) when given: 1 when the start gave OK.
int tio_init_tio(int* mon_width, int* mon_height, tio_winsz_cb_t winsz_cb, tio_read_cb_t read_cb, int init_type);
// Ends the terminal (the editor of type 2) and flushes its output; 1.
int tio_end_tio(int init_type);
// Lines are read from the command file `filename` (".com" added when the
// name's last component has no '.'), echoed when `verify` is set; the
// current level keeps `prompt`. An empty name does nothing. OK, or
// ERRACCFIL (reported) when the file cannot be read.
qbx_status_t tio_open_command_file(const char* filename, int verify, const char* prompt);
void tio_get_size(int* rows, int* cols);
// The width command output is laid out for, wherever it goes (a file of
// /OUTPUT too): the terminal's columns, 132 when there is no terminal.
int tio_output_columns(void);
// Reads one line with the text in `line_to_edit` (room for `size` bytes)
// already typed, left of the cursor; the finished line is copied back into
// it, cut to its room. The line as read, valid until the next read, or null
// at the end of the input.
const char* tio_get_input_line(char* line_to_edit, size_t size, const char* prompt);
// Reads one line (through tio_get_input_line, from an empty line): 1, -1 at
// the end of the input or when the input level ended or was asked to end
// while the line was read, TIO_LINE_TOO_LONG.
int tio_read_composed_line(char* line, size_t size, const char* prompt);
// 1 when lines are read from the operator at a terminal, 0 when from a
// command file, a QBX_INP= file or a pipe.
int tio_input_is_terminal(void);
// Lines are read from the command file `path` (its level echoes them when
// `verify` is set) until it is popped; the current level keeps `prompt`.
int tio_push_input_file(const char* path, int verify, const char* prompt);
void tio_pop_input_file(void);
int tio_get_ctrl_z_exit(void);
int tio_write_err(const char* text);
// Text for the terminal (or where the output is redirected) alone; the
// virtual screen does not see it. Piped, nothing is written while the
// output goes to the virtual screen only.
void tio_terminal_bytes(const char* text);
// Input and output named on the command line (QBX_INP=, QBX_OUT=).
int tio_set_feeding(const char* in_file, const char* out_file);
// Runs a command line through the system's command interpreter and waits.
qbx_status_t tio_spawn(const char* command, const char* output_file);
qbx_status_t tio_add_key_def(const char* key_label, const char* prgm_seq, const char* set_state,
                             const char* if_state, int attributes);
void tio_list_key_defs(const char* key_name, const char* if_state, int all, int full);
// Deleting a key definition is not offered: always -2.
int tio_delete_key_def(const char* key_label, const char* if_state);
// The definition of key code `*ret_code` in the state group in force (the
// GOLD variant's while GOLD is armed, which it disarms): its text in
// `esc_seq` (room for `size` bytes) and the code 51 of ordinary characters.
// Without a definition, or without room for it, both stay as they are.
void tiokey_return_programmed_seq(int* ret_code, char* esc_seq, size_t size);

#ifdef __cplusplus
}  // extern "C"
#endif
