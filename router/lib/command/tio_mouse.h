// Mouse selection on the operator's terminal, from the terminal's mouse
// reports (xterm reporting in its SGR form): dragging with the left button
// selects screen text, which is highlighted; a left double click selects
// the word under the pointer; a right double click hands the selection to
// the line being edited as typed input.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// The sequences that switch the terminal's mouse reports on and off.
const char* tio_mouse_on_sequence(void);
const char* tio_mouse_off_sequence(void);

typedef struct tio_mouse_report_t {
  int button;   // 0 left, 1 middle, 2 right, 3 none
  int motion;   // 1 when the pointer moved with the button held
  int pressed;  // 1 press (or movement), 0 release
  int x, y;     // the cell, 1-based
} tio_mouse_report_t;

// Parses the parameters of one report, the text after ESC "[<" up to and
// including its final "M" or "m": 1 when it is a report.
int tio_mouse_parse(const char* text, size_t length, tio_mouse_report_t* report);

// Handles one report; `put` takes bytes for the terminal (the highlight),
// `rows` and `cols` are the terminal's size. Returns the text to paste (a
// right double click with a selection), or null.
const char* tio_mouse_handle(const tio_mouse_report_t* report, int rows, int cols, void (*put)(const char* bytes));

// The selection taken last ("" before), and forgetting it and its
// highlight state (start-up).
const char* tio_mouse_selection(void);
void tio_mouse_reset(void);

#ifdef __cplusplus
}  // extern "C"
#endif
