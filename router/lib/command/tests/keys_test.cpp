// The key table of the line editor and its lookups by each kind.
#include <string>

#include <gtest/gtest.h>

#include "router/lib/command/tio_keys.h"

namespace {

TEST(KeyTable, EachKindOfLookupFindsItsRow) {
  struct Case {
    const char* what;
    int kind;
    const char* text;  // null: look up `number`
    int number;
    int row;  // -1: none
  };
  const Case cases[] = {
      {"a label", TIO_FIND_LABEL, "PF1", 0, 21},
      {"a GOLD label", TIO_FIND_LABEL, "GOLD_UP", 0, 109},
      {"GOLD with a letter", TIO_FIND_LABEL, "GOLD_Z", 0, 135},
      {"a label unknown", TIO_FIND_LABEL, "pf1", 0, -1},
      {"a code", TIO_FIND_CODE, nullptr, 137, 137},
      {"a code past the table", TIO_FIND_CODE, nullptr, 138, -1},
      {"a code below it", TIO_FIND_CODE, nullptr, -1, -1},
      {"a GOLD code", TIO_FIND_GOLD_CODE, nullptr, 82, 21},
      {"the GOLD code of the up arrow", TIO_FIND_GOLD_CODE, nullptr, 109, 48},
      {"no GOLD code", TIO_FIND_GOLD_CODE, nullptr, 0, -1},
      {"a sequence", TIO_FIND_STD_SEQ, "\x1b[24~", 0, 36},
      {"a keypad sequence", TIO_FIND_STD_SEQ, "\x1bOx", 0, 9},
      {"a single character", TIO_FIND_STD_SEQ, "\x7f", 0, 57},
      {"a termcap token", TIO_FIND_TERMCAP_TOKEN, "k ", 0, 34},
      {"a termcap token of F11", TIO_FIND_TERMCAP_TOKEN, "k<", 0, 35},
      {"no termcap sequence in the table as built", TIO_FIND_TERMCAP_SEQ, "\x1b[A", 0, -1},
      {"a single-character key by code", TIO_FIND_SINGLE_CHAR_CODE, nullptr, 54, 54},
      {"a key of a longer sequence by code", TIO_FIND_SINGLE_CHAR_CODE, nullptr, 45, -1},
      {"another kind", 3, "PF1", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const input_seq_t* row = c.text ? knltio_find_entry(c.kind, c.text) : knltio_find_entry(c.kind, &c.number);
    if (c.row < 0) {
      EXPECT_EQ(row, nullptr);
    } else {
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row - input_seq_table, c.row);
      EXPECT_EQ(row->ret_code, c.row);
    }
  }
}

TEST(KeyTable, RowsCarryTheirGoldVariantsAndActions) {
  EXPECT_STREQ(input_seq_table[25].key_label, "F1");
  EXPECT_EQ(input_seq_table[25].PC_scancode, 0x3B);
  EXPECT_STREQ(input_seq_table[25].std_esc_seq, "\x1b[11~");
  EXPECT_STREQ(input_seq_table[25].termcap_token, "k1");
  EXPECT_EQ(input_seq_table[25].gold_ret_code, 86);
  EXPECT_STREQ(input_seq_table[86].key_label, "GOLD_F1");
  EXPECT_STREQ(input_seq_table[106].key_label, "GOLD_LEFT");
  EXPECT_EQ(input_seq_table[66].action, tio__start_of_line);  // GOLD_KP4
  EXPECT_EQ(input_seq_table[67].action, tio__end_of_line);    // GOLD_KP5
  EXPECT_EQ(input_seq_table[21].action, tio__toggle_gold);
  EXPECT_EQ(input_seq_table[56].action, tio__delete_left);
  EXPECT_EQ(input_seq_table[59].action, tio__toggle_insert);
  EXPECT_EQ(input_seq_table[60].action, tio__single_esc);
  EXPECT_STREQ(input_seq_table[0].key_label, "");
  EXPECT_EQ(input_seq_table[137].gold_ret_code, 0);
}

// One row for each control character; nine of them bound to a routine.
TEST(KeyTable, TheControlKeyTableBindsNineKeysTypedWithCtrl) {
  const struct {
    int ch;
    tio_key_action_t action;
  } kBound[] = {{1, tio__toggle_insert}, {3, tio__Ctrl_C},         {4, tio__crs_left},
                {5, tio__end_of_line},   {6, tio__crs_right},      {8, tio__start_of_line},
                {18, tio__redisplay_line}, {21, tio__delete_to_CRS}, {26, tio__Ctrl_Z}};
  for (int c = 0; c < TIO_CTRL_KEYS; ++c) {
    SCOPED_TRACE(c);
    ASSERT_NE(ctrl_key_table[c].key_label, nullptr);
    EXPECT_STRNE(ctrl_key_table[c].key_label, "");
    tio_key_action_t want = nullptr;
    for (const auto& b : kBound)
      if (b.ch == c) want = b.action;
    EXPECT_EQ(ctrl_key_table[c].action, want);
  }
  EXPECT_STREQ(ctrl_key_table[1].key_label, "CTRL_A");
  EXPECT_STREQ(ctrl_key_table[26].key_label, "CTRL_Z");
}

TEST(KeyTable, OtherSequencesStandForTheCursorKeys) {
  const input_seq_t* left = knltio_find_alt_esc_seq("\x1bOD");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->ret_code, 45);
  ASSERT_NE(knltio_find_alt_esc_seq("\x1bOA"), nullptr);
  EXPECT_EQ(knltio_find_alt_esc_seq("\x1bOA")->ret_code, 48);
  EXPECT_EQ(knltio_find_alt_esc_seq("\x1b[A"), nullptr);
  int rows = 0;
  while (knltio_get_alt_esc_ptr(rows)->esc_seq) ++rows;
  EXPECT_EQ(rows, 4);
}

}  // namespace
