// The kernel's terminal service: the virtual copy of the screen that the
// terminal library keeps up to date with everything it writes, and the
// terminal state the library and the kernel share.
#pragma once

#include <stddef.h>
#include <stdio.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

// The virtual screen: 100 rows of 132 cells, characters and attribute
// bytes of the same cells, and one byte more. The terminal library
// allocates both blocks; before that the virtual screen is not kept.
enum { KNLTIO_VSCREEN_ROWS = 100, KNLTIO_VSCREEN_COLS = 132 };
enum { KNLTIO_VSCREEN_SIZE = KNLTIO_VSCREEN_ROWS * KNLTIO_VSCREEN_COLS + 1 };
extern char* VSCREEN;
extern char* VSCREEN_ATTR;
// The virtual cursor: column 0-131, row 0-99.
extern int g_VSCR_X;
extern int g_VSCR_Y;

// Set when the terminal library has started.
extern int g_TIO_inited;
// The keypad is in application mode.
extern int g_kp_appl_mode;
// Output echo allowed (the line editor clears it while it reads a line
// from a command file or a pipe).
extern int g_knltio_echo_enabled;

// Whether the program runs under a remote shell or a pipe (not all three
// standard streams are terminals): 2 until known, then 0 or 1; and the
// descriptor of the standard output it then writes to.
extern int g_piped_to_rshd;
extern int g_org_stdout_handle;
// The input comes from a remote shell client: its lines neither go to the
// history nor bring the recall back to the newest line.
extern int g_feeded_from_rsh;
// Set by the operator's interrupt, which ends the program.
extern int g_ctrl_c_flag;
// Set when the operator typed Ctrl-Z: the command loop stops on it.
extern int TIO_Ctrl_Z_exit_requested;

// Starts the terminal service once (until the terminal library sets
// g_TIO_inited): decides whether the program is piped and installs the
// interrupt handler, which ends the program with exit code 0. `init_type` 2
// is the operator's own terminal, whose line mode the line editor sets up.
qbx_status_t knltio_init_term(int init_type);
// The terminal for the current input level, and its end: nothing to do.
qbx_status_t knltio_open_tty(void* redir_info);
qbx_status_t knltio_close_term(void);
// Decides once whether the program is piped (g_piped_to_rshd).
int test_for_rshd_piping(void);

// The operator's Ctrl-Z: asks the kernel to end the program with exit code
// 1 and marks the request for the command loop.
void knltio_Ctrl_Z(void);
void knltio_set_ctrl_z_exit(int yes);
int knltio_get_ctrl_z_exit(void);

// One standard stream of an input level.
typedef struct tio_IO_t {
  int redirected;   // output that is no terminal
  int is_it_a_tty;
  FILE* file_ptr;
  int dev_type;     // 1 terminal or standard stream, 0 a file
  int filehandle;
  char* fname;      // the file's name when the stream is a file opened here
} tio_IO_t;

// One input level: the outermost one on the standard streams, one more for
// each command file being read.
typedef struct _redir_info_ {
  struct _redir_info_* nxt;  // the next (newer) level
  struct _redir_info_* prv;  // the previous (older) level
  char* termio_data;
  int piped_to_rshd;
  tio_IO_t in, out, err;
  int exit_requested;  // the input ended at the outermost level
  int end_of_file;
  int verify;
  int verify_before_output;  // the level's verify before its output went to a file
  int not_to_history;       // lines of this level are not put into the history
  int virtual_screen_only;  // output goes to the virtual screen only
  char* prompt;             // the prompt to restore when the level above ends
  int mode, scroll_x, scroll_y;
} _redir_info_;

extern _redir_info_* g_TIO_redir_list_root;
extern _redir_info_* g_TIO_curr_redir;

// 1 while the command interface compiles a monitor picture.
extern int g_cifmoni_compile_mode;

// Input levels. With a name: a new level reads that file (a regular file,
// read up to a bound; "SYS$INPUT" is the outermost level's own input) and
// becomes current, taking over the current level's output; the current
// level keeps a copy of `prompt`. ERRACCFIL when the file cannot be opened
// (nothing changes), TIOSYS_FAILURE when no level can be made. Without a
// name and with `its_a_tty` set the current level ends (TIOSYS_FAILURE at
// the outermost level); without `its_a_tty` (its input ended) the same, but
// the outermost level only notes exit_requested. A level that ends gives its
// saved prompt back in `prompt` (room for `prompt_size` bytes).
qbx_status_t knltio_set_input(const char* filename, int verify, char* prompt, size_t prompt_size, int its_a_tty);
// With a name the current level's output goes to that file, created anew
// (a regular file only), and the commands the level reads are echoed on
// the error output: ERRACCFIL when it cannot be. Without one, a file output
// is closed, the standard output is used again and the level's verify is
// what it was before; ERRACCFIL when what was written did not reach the
// file whole (with a name, the new file is then not opened).
qbx_status_t knltio_set_output(const char* filename);
void knltio__free_redir_info(_redir_info_* info);
// The program's own input or output read or written instead of the standard
// streams (the files named when it starts): 0 when the file cannot be
// opened.
int knltio_feed_input(const char* filename);
int knltio_feed_output(const char* filename);

// Whether output may go to the terminal: 0 while a monitor picture is
// compiled, 1 when piped, 0 without a current level, else the echo switch.
int knltio_output_enabled(void);
void knltio_set_virtual_scr_only(int virtual_only);
int knltio_to_virtual_scr_only(void);
int knltio_output_isatty(void);
int knltio_input_isatty(void);
// The current level's input and output streams.
FILE* knltio_input_stream(void);
FILE* knltio_output_stream(void);

// Text for the terminal, or for the file the output goes to. When piped a
// string is not written while the level writes to the virtual screen only;
// a character always is.
void knltio_put_char(int ch);
void knltio_put_str(const char* str);

// What a line editor may ask of the terminal. The editor repaints its line
// itself, always (1): a request to the terminal to repaint it is a fatal
// error. A visible screen and a monitor mode need no work here.
int knltio_repaint_line_enabled(void);
void knltio_repaint_line(void) __attribute__((noreturn));
void knltio_update_visible_screen(void);
void knltio_set_monitor_mode(void);
// A line recalled from the history becomes both the editor's line and its
// copy of the recalled line, each cut to `size` bytes with its end (nothing
// written when `size` is 0; no text gives empty lines).
void knltio_do_history(char* l_part, char* g_recalled_line, const char* hist_ptr, size_t size);

// WAIT has no work on this system. Its answer goes to the terminal (or the
// file the output goes to), or, in a server, to the given reply routine
// instead. Returns the answer.
const char* knltio_wait(void (*send_text_reply)(const char* text));

// The terminal's window as last seen.
extern int g_TIO_ROWS;
extern int g_TIO_COLS;
// The window's rows and columns, of the standard output's terminal (32 and
// 132 when it cannot be asked): 1 when they differ from g_TIO_ROWS and
// g_TIO_COLS, which then take them, else 0.
int knltio_get_rows_and_cols(int* rows, int* cols);

// The attribute bits in force (1 reverse, 2 bold, 4 blink, 8 underline),
// kept by the attribute functions of knltio_write_esc_seq.
extern int g_curr_attribute;
// The attribute of the last character written with one.
extern int old_attribute;
// A character written with attribute `attr`: when it differs from the last
// one's, attribute 0 switches the attributes off, any other switches on
// blink, bold, reverse and underline for its bits 4, 2, 1, 8 (on top of
// those in force); then the character.
void knltio_put_char_incl_attr(int ch, int attr);

// One input unit: a byte of a command file or a pipe, or what the terminal
// gives at once (a key, or a key's whole escape sequence), into `in_buf`;
// its length, or -1 when there is none (the end of the input).
int knltio_read_something(char* in_buf, int buf_size);

// The screen functions, with their standard sequences and the ones in force
// from the terminal's description (null: the standard one).
typedef struct knltio_output_seq_t {
  const char* func_description;
  int output_seq_enum;
  const char* termcap_name;
  const char* std_esc_seq;
  const char* termcap_esc_seq;
} knltio_output_seq_t;
enum { KNLTIO_OUTPUT_SEQS = 18 };
extern knltio_output_seq_t output_seq[KNLTIO_OUTPUT_SEQS];
// The row of screen function `esc_func`, or null.
knltio_output_seq_t* knltio__get_output_seq_ptr(int esc_func);
// The sequence in force of screen function `esc_func` ("" for none).
const char* knltio__seq_in_force(int esc_func);
// Performs screen function `esc_func` (0 cursor to row, column; 1 down; 2
// left by n; 3 right by n; 4 up; 5 and 6 keypad application mode on and
// off; 7 clear and home; 8 clear to the end of the line; 9 home; 10 blink,
// 11 bold, 12 reverse, 13 underline on; 14 underline off; 15 attributes off;
// 16 initialisation, 17 reset), its numbers in `arg1`, `arg2`: 1 when the
// level writes to the virtual screen only (nothing is done), else 0.
// The screen functions act on the terminal itself: they go to the
// program's standard output while it is a terminal, never to the file the
// output goes to, and do nothing on a pipe or a file.
int knltio_write_esc_seq(int esc_func, int arg1, int arg2);
// Terminal sequences for the terminal itself, as the screen functions.
void knltio_put_console_seq(const char* seq);
// The text of screen function `esc_func` with its numbers put in.
const char* knltio__esc_seq_text(int esc_func, int arg1, int arg2);

// The codes of knltio_update_VSCREEN besides a character.
enum {
  KNLTIO_VSCR_ERASE_TO_END = 0,      // blanks from the cursor to the end of its row
  KNLTIO_VSCR_LINE_FEED = 10,        // the next row, column 0; the screen scrolls at the last
  KNLTIO_VSCR_RETURN = 13,           // column 0
  KNLTIO_VSCR_SUSPEND = 0x100,       // updating off
  KNLTIO_VSCR_SUSPEND_TEMP = 0x101,  // updating off for a while
  KNLTIO_VSCR_RESUME = 0x102,
  KNLTIO_VSCR_RESUME_TEMP = 0x103,
  KNLTIO_VSCR_CURSOR_TO = 0x104,  // row, column, both from 1
  KNLTIO_VSCR_COLUMN = 0x105,     // column, from 0
  KNLTIO_VSCR_COLUMN_BY = 0x106,  // the column moved by n
  KNLTIO_VSCR_CLEAR = 0x107,      // both blocks cleared, the cursor home
};

// Keeps the virtual screen: `ch` a code above, 7 or 8 (nothing), or a
// character (its low byte) stored with attribute byte `arg1` at the cursor,
// which advances; a row takes at most 131 characters. The cursor stays on
// the screen. Nothing happens before the blocks exist or while updating is
// off (then only the matching resume code is taken).
void knltio_update_VSCREEN(int ch, int arg1, int arg2);

#ifdef __cplusplus
}  // extern "C"
#endif
