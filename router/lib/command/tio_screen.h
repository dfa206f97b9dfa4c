// The screen side of the terminal layer: a virtual copy of the screen that
// every write reaches as well as the terminal, the command and monitor
// windows (the monitor window shifted by its scroll offsets), field writes
// that skip text already shown, batches of monitor updates, repaints, and
// the dumps of the screen to a file, to a print file and to a remote shell
// client.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TIO_VSCREEN_ROWS 100
#define TIO_VSCREEN_COLS 132

// Attribute bits; TIO_ATTR_BLANK only in a field rendition.
enum { TIO_ATTR_REVERSE = 1, TIO_ATTR_BOLD = 2, TIO_ATTR_BLINK = 4, TIO_ATTR_UNDERLINE = 8, TIO_ATTR_BLANK = 16 };

// Terminal bytes written by the program elsewhere (the line editor): the
// virtual screen follows them (line ends, carriage returns, cursor moves,
// erasing and display attributes of the usual escape sequences).
void tio_vscreen_feed(const char* bytes, size_t length);

// Writes to the terminal when output is enabled and to the virtual screen.
void tio_put_string(const char* str);
void tio_clrscr(void);
void tio_clreol(void);
void tio_ring_bell(void);
// Character output: a character, a character or string with its own
// attribute (one byte per character; the terminal's attributes switch when
// it differs from the last one used so), and a string whose visible part
// goes to the terminal and the whole to the virtual screen.
void tio_put_char(char ch);
void tio_put_char_incl_attr(char ch, int attr);
void tio_put_string_incl_attr(const char* str, const char* attr_str);
void tio_put_string_scrolled(const char* str, const char* vscr_str);
// The attributes off, or one of them on (the terminal operations in force).
void tio__attr_off(void);
void tio__bold_on(void);
void tio__blink_on(void);
void tio__reverse_on(void);
void tio__underline_on(void);
// The cursor to column `xpos` of its row (0 the first), or moved right or
// left; the virtual cursor moves with it.
void tio__put_cursor(int xpos);
void tio__cursor_right(int moves);
void tio__cursor_left(int moves);
// The character in reverse and bold, then the attributes off.
void tio__write_shift_marker(char ch);
void tio__bell(void);
int tio_write_str(const char* str);
int tio_get_num_of_lines(void);
int tio_get_num_of_cols(void);
// Renditions of a region: nothing to do on this terminal.
int tio_change_rendition(int row, int col, int num_rows, int num_cols, int attrs);
// Positioned write, 1-based virtual-screen coordinates; returns 1.
int tio_write_str_XY(const char* str, int lin, int col);
// Monitor field with its rendition (attribute bits, TIO_ATTR_BLANK shows
// blanks); nothing is written when the screen holds it already. Returns 1.
int tio_put_chars(const char* str, int row, int col, int attrs);
int tio_begin_batch_update(void);
int tio_end_batch_update(void);
int tio_set_cmd_mode(void);
int tio_set_mon_mode(int resume_mode, int virtual_only);
int tio_move_win(int y, int x);
int tio_redraw_screen(void);
// Appends the screen to `filename` ("%PID%" becomes the process id), or to
// the current output when null; 1, or 0 when the file cannot be opened.
int tio_snapshot(const char* filename);
// Writes the screen to a new print file of its own; 1, or 0 when it cannot
// be made. The name of the file made last, or of the one that could not be
// made (empty before).
int tio_print_pasteboard(const char* queue);
const char* tio_print_file_name(void);
// Whether the program's standard streams are not all terminals (it runs
// under a remote shell or a pipe).
int tio_piped_to_rshd(void);
void tio_prepare_dump_screen_to_rshd(void);
void tio_dump_screen_to_rshd(void);
int tio_limit_g_count_if_piped(int g_count);
// The text of virtual row `row` (0-based) without trailing blanks, and the
// attribute of a cell.
const char* tio_vscreen_row(int row);
int tio_vscreen_attr(int row, int col);
// The virtual cursor's row (0-based).
int tio_vscreen_cursor_row(void);
// Clears the virtual screen and the window state (start-up).
void tio_screen_reset(void);

#ifdef __cplusplus
}  // extern "C"
#endif
