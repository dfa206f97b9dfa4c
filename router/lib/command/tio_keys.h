// The key table of the terminal line editor: every named key with its code,
// its GOLD variant, the sequence a VT100 terminal sends for it, its termcap
// capability and the editor's routine for it; and the lookups on it.
#pragma once

#include <cstdint>

// The line being edited: the text left of the cursor and the text from the
// cursor on.
struct tio_line_t;

// An editing routine of the line editor: the character read, its key code,
// the prompt and the line; the code the editor is to act on (the code it
// was given unless said otherwise).
using tio_key_action_t = int (*)(int ch, int code, const char* prompt, tio_line_t& line);

// The editing routines, bound to keys by the key table and the control-key
// table.
int tio__nop_funct(int ch, int code, const char* prompt, tio_line_t& line);  // nothing, or the key's label
int tio__toggle_insert(int ch, int code, const char* prompt, tio_line_t& line);
int tio__start_of_line(int ch, int code, const char* prompt, tio_line_t& line);
int tio__end_of_line(int ch, int code, const char* prompt, tio_line_t& line);
int tio__toggle_gold(int ch, int code, const char* prompt, tio_line_t& line);
int tio__crs_left(int ch, int code, const char* prompt, tio_line_t& line);
int tio__crs_right(int ch, int code, const char* prompt, tio_line_t& line);
int tio__crs_up_down(int ch, int code, const char* prompt, tio_line_t& line);  // history up for CRS_UP
int tio__set_dev_mode(int ch, int code, const char* prompt, tio_line_t& line);
int tio__set_nrm_mode(int ch, int code, const char* prompt, tio_line_t& line);
int tio__single_esc(int ch, int code, const char* prompt, tio_line_t& line);  // empties the line
int tio__delete_left(int ch, int code, const char* prompt, tio_line_t& line);
int tio__delete_to_CRS(int ch, int code, const char* prompt, tio_line_t& line);  // empties the left part
int tio__redisplay_line(int ch, int code, const char* prompt, tio_line_t& line);
int tio__Ctrl_C(int ch, int code, const char* prompt, tio_line_t& line);  // cancels the input: 136
int tio__Ctrl_Z(int ch, int code, const char* prompt, tio_line_t& line);  // ends the program: 136

// A text bound to a key for one state group, one of a list on the key's
// row; the texts are copies in record memory.
struct _key_def_t {
  char* prgm_seq;     // the text the key stands for
  char* state_group;  // the group it answers in, or the group it sets
  int set_mode;       // 1: answers in every group and makes its own current
  int terminate;      // 1: a line feed follows the text, ending the line
  int echo;           // always 0
  int lock;           // listed only
  _key_def_t* nxt;
};

struct input_seq_t {
  const char* key_label;  // "" for the control keys
  int ret_code;           // the key code, equal to the row
  int gold_ret_code;      // the same key after GOLD, 0 for none
  uint16_t PC_scancode;   // 0 where none is noted
  const char* std_esc_seq;
  char termcap_token[3];        // "" where none is noted
  const char* termcap_esc_seq;  // from the terminal description, null without one
  tio_key_action_t action;
  _key_def_t* key_definition;  // the key's definitions, in the order made
};

struct alt_esc_seq_t {
  const char* esc_seq;  // null ends the table
  int esc_seq_code;
};

enum { TIO_KEY_CODES = 138 };

extern input_seq_t input_seq_table[TIO_KEY_CODES];

// Kinds of lookup of knltio_find_entry: `item` points at a text (by label,
// sequence, termcap token, termcap sequence) or at an int (the key codes).
enum {
  TIO_FIND_LABEL = 0,
  TIO_FIND_CODE = 1,
  TIO_FIND_GOLD_CODE = 2,
  TIO_FIND_STD_SEQ = 4,
  TIO_FIND_TERMCAP_TOKEN = 5,
  TIO_FIND_TERMCAP_SEQ = 6,
  TIO_FIND_SINGLE_CHAR_CODE = 9,
};

// The row found, or null; text lookups compare exactly and give the first
// match.
const input_seq_t* knltio_find_entry(int item_code, const void* item);
// The row `idx` of the other sequences that stand for a table key (the row
// after the last has a null sequence).
const alt_esc_seq_t* knltio_get_alt_esc_ptr(int idx);
// The key table row of an other sequence, or null.
const input_seq_t* knltio_find_alt_esc_seq(const char* esc_seq);

// The control keys, by character code 0 to 31: a label and the editing
// routine of the key typed with Ctrl held, null for a key without one.
struct ctrl_key_t {
  const char* key_label;
  tio_key_action_t action;
};

enum { TIO_CTRL_KEYS = 32 };

extern const ctrl_key_t ctrl_key_table[TIO_CTRL_KEYS];
