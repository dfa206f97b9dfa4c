// The kernel's terminal service: the virtual copy of the screen that the
// terminal library keeps up to date with everything it writes, and the
// terminal state the library and the kernel share.
#pragma once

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
