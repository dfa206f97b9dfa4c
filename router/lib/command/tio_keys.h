// The key table of the terminal line editor: every named key with its code,
// its GOLD variant, the sequence a VT100 terminal sends for it, its termcap
// capability and the editor's routine for it; and the lookups on it.
#pragma once

#include <cstdint>

// The line editor's routine for a key.
enum tio_key_action_t {
  tio__nop_funct,
  tio__toggle_insert,
  tio__start_of_line,
  tio__end_of_line,
  tio__toggle_gold,
  tio__crs_left,
  tio__crs_right,
  tio__crs_up_down,
  tio__set_dev_mode,
  tio__set_nrm_mode,
  tio__single_esc,
  tio__delete_left,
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
