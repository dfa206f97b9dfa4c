// The key table of the terminal line editor and its lookups.
#include "router/lib/command/tio_keys.h"

#include <cstring>

namespace {

// The plain keys, codes 1 to 48, with their sequences, scan codes and
// termcap capabilities; their GOLD variants are 61 codes further on.
struct PlainKey {
  const char* label;
  uint16_t scan;
  const char* seq;
  const char* token;
  tio_key_action_t action;
  tio_key_action_t gold_action;
};

const PlainKey kPlainKeys[48] = {
    {"KP0", 0, "\x1bOp", "", tio__nop_funct, tio__nop_funct},
    {"KP1", 0, "\x1bOq", "", tio__nop_funct, tio__nop_funct},
    {"KP2", 0, "\x1bOr", "", tio__nop_funct, tio__nop_funct},
    {"KP3", 0, "\x1bOs", "", tio__nop_funct, tio__nop_funct},
    {"KP4", 0, "\x1bOt", "", tio__nop_funct, tio__start_of_line},
    {"KP5", 0, "\x1bOu", "", tio__nop_funct, tio__end_of_line},
    {"KP6", 0, "\x1bOv", "", tio__nop_funct, tio__nop_funct},
    {"KP7", 0, "\x1bOw", "", tio__nop_funct, tio__nop_funct},
    {"KP8", 0, "\x1bOx", "", tio__nop_funct, tio__nop_funct},
    {"KP9", 0, "\x1bOy", "", tio__nop_funct, tio__nop_funct},
    {"PERIOD", 0, "\x1bOn", "", tio__nop_funct, tio__nop_funct},
    {"ENTER", 0, "\x1bOM", "", tio__nop_funct, tio__nop_funct},
    {"MINUS", 0, "\x1bOm", "", tio__nop_funct, tio__nop_funct},
    {"COMMA", 0, "\x1bOl", "", tio__nop_funct, tio__nop_funct},
    {"INSERT", 0, "\x1b[2~", "", tio__toggle_insert, tio__nop_funct},
    {"HOME", 0, "\x1b[1~", "", tio__start_of_line, tio__nop_funct},
    {"DELETE", 0, "\x1b[3~", "", tio__nop_funct, tio__nop_funct},
    {"END", 0, "\x1b[4~", "", tio__end_of_line, tio__nop_funct},
    {"PGUP", 0x49, "\x1b[5~", "kP", tio__nop_funct, tio__nop_funct},
    {"PGDWN", 0x51, "\x1b[6~", "kN", tio__nop_funct, tio__nop_funct},
    {"PF1", 0, "\x1bOP", "", tio__toggle_gold, tio__nop_funct},
    {"PF2", 0, "\x1bOQ", "", tio__nop_funct, tio__nop_funct},
    {"PF3", 0, "\x1bOR", "", tio__nop_funct, tio__nop_funct},
    {"PF4", 0, "\x1bOS", "", tio__nop_funct, tio__nop_funct},
    {"F1", 0x3B, "\x1b[11~", "k1", tio__nop_funct, tio__nop_funct},
    {"F2", 0x3C, "\x1b[12~", "k2", tio__nop_funct, tio__nop_funct},
    {"F3", 0x3D, "\x1b[13~", "k3", tio__nop_funct, tio__nop_funct},
    {"F4", 0x3E, "\x1b[14~", "k4", tio__nop_funct, tio__nop_funct},
    {"F5", 0x3F, "\x1b[15~", "k5", tio__nop_funct, tio__nop_funct},
    {"F6", 0x40, "\x1b[17~", "k6", tio__nop_funct, tio__nop_funct},
    {"F7", 0x41, "\x1b[18~", "k7", tio__nop_funct, tio__nop_funct},
    {"F8", 0x42, "\x1b[19~", "k8", tio__nop_funct, tio__nop_funct},
    {"F9", 0x43, "\x1b[20~", "k9", tio__nop_funct, tio__nop_funct},
    {"F10", 0x44, "\x1b[21~", "k ", tio__nop_funct, tio__nop_funct},
    {"F11", 0x54, "\x1b[23~", "k<", tio__nop_funct, tio__nop_funct},
    {"F12", 0x55, "\x1b[24~", "k>", tio__nop_funct, tio__nop_funct},
    {"F13", 0x56, "\x1b[25~", "k!", tio__nop_funct, tio__nop_funct},
    {"F14", 0x57, "\x1b[26~", "k@", tio__nop_funct, tio__nop_funct},
    {"F15", 0x58, "\x1b[28~", "k#", tio__nop_funct, tio__nop_funct},
    {"F16", 0x59, "\x1b[29~", "k$", tio__nop_funct, tio__nop_funct},
    {"F17", 0x5A, "\x1b[31~", "k%", tio__nop_funct, tio__nop_funct},
    {"F18", 0x5B, "\x1b[32~", "k^", tio__nop_funct, tio__nop_funct},
    {"F19", 0x5C, "\x1b[33~", "k&", tio__nop_funct, tio__nop_funct},
    {"F20", 0x5D, "\x1b[34~", "k*", tio__nop_funct, tio__nop_funct},
    {"CRS_LEFT", 0x4B, "\x1b[D", "kl", tio__crs_left, tio__nop_funct},
    {"CRS_DOWN", 0x50, "\x1b[B", "kd", tio__crs_up_down, tio__nop_funct},
    {"CRS_RIGHT", 0x4D, "\x1b[C", "kr", tio__crs_right, tio__nop_funct},
    {"CRS_UP", 0x48, "\x1b[A", "ku", tio__crs_up_down, tio__nop_funct},
};

// Codes 49 to 61: the developer-mode switches and the control characters.
const struct {
  const char* seq;
  tio_key_action_t action;
} kControlKeys[13] = {
    {"\x1b[42Z", tio__set_dev_mode}, {"\x1b[41Z", tio__set_nrm_mode}, {"", tio__nop_funct},
    {"\x1b", tio__nop_funct},        {"\t", tio__nop_funct},          {"\r", tio__nop_funct},
    {"\n", tio__nop_funct},          {"\b", tio__delete_left},        {"\x7f", tio__delete_left},
    {"\x17", tio__nop_funct},        {"\x01", tio__toggle_insert},    {"", tio__single_esc},
    {"", tio__nop_funct},
};

// The GOLD labels: GOLD_ and the plain label, CRS_ left out; then GOLD_A
// to GOLD_Z.
char g_gold_labels[48 + 26][16];

const alt_esc_seq_t kAltEscSeq[] = {
    {"\x1bOD", 45}, {"\x1bOB", 46}, {"\x1bOC", 47}, {"\x1bOA", 48}, {nullptr, 0}};

input_seq_t Row(int code) {
  input_seq_t r = {"", code, 0, 0, "", "", nullptr, tio__nop_funct, nullptr};
  if (code >= 1 && code <= 48) {
    const PlainKey& k = kPlainKeys[code - 1];
    r.key_label = k.label;
    r.gold_ret_code = code + 61;
    r.PC_scancode = k.scan;
    r.std_esc_seq = k.seq;
    std::memcpy(r.termcap_token, k.token, std::strlen(k.token) + 1);
    r.action = k.action;
  } else if (code >= 49 && code <= 61) {
    r.std_esc_seq = kControlKeys[code - 49].seq;
    r.action = kControlKeys[code - 49].action;
  } else if (code >= 62 && code <= 135) {
    char* label = g_gold_labels[code - 62];
    if (code <= 109) {
      const char* plain = kPlainKeys[code - 62].label;
      if (std::strncmp(plain, "CRS_", 4) == 0) plain += 4;
      std::memcpy(label, "GOLD_", 5);
      std::memcpy(label + 5, plain, std::strlen(plain) + 1);
      r.action = kPlainKeys[code - 62].gold_action;
    } else {
      std::memcpy(label, "GOLD_", 5);
      label[5] = static_cast<char>('A' + code - 110);
      label[6] = '\0';
    }
    r.key_label = label;
  }
  return r;
}

struct Table {
  Table() {
    for (int code = 0; code < TIO_KEY_CODES; ++code) input_seq_table[code] = Row(code);
  }
};

bool Same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

input_seq_t input_seq_table[TIO_KEY_CODES];

const ctrl_key_t ctrl_key_table[TIO_CTRL_KEYS] = {
    {"CTRL_@", nullptr},           {"CTRL_A", tio__toggle_insert}, {"CTRL_B", nullptr},
    {"CTRL_C", tio__Ctrl_C},       {"CTRL_D", tio__crs_left},      {"CTRL_E", tio__end_of_line},
    {"CTRL_F", tio__crs_right},    {"CTRL_G", nullptr},            {"CTRL_H", tio__start_of_line},
    {"CTRL_I", nullptr},           {"CTRL_J", nullptr},            {"CTRL_K", nullptr},
    {"CTRL_L", nullptr},           {"CTRL_M", nullptr},            {"CTRL_N", nullptr},
    {"CTRL_O", nullptr},           {"CTRL_P", nullptr},            {"CTRL_Q", nullptr},
    {"CTRL_R", tio__redisplay_line}, {"CTRL_S", nullptr},          {"CTRL_T", nullptr},
    {"CTRL_U", tio__delete_to_CRS}, {"CTRL_V", nullptr},           {"CTRL_W", nullptr},
    {"CTRL_X", nullptr},           {"CTRL_Y", nullptr},            {"CTRL_Z", tio__Ctrl_Z},
    {"CTRL_[", nullptr},           {"CTRL_\\", nullptr},           {"CTRL_]", nullptr},
    {"CTRL_^", nullptr},           {"CTRL__", nullptr},
};

namespace {
const Table g_built;
}  // namespace

const input_seq_t* knltio_find_entry(int item_code, const void* item) {
  if (!item) return nullptr;
  const char* text = static_cast<const char*>(item);
  const int number = item_code == TIO_FIND_CODE || item_code == TIO_FIND_GOLD_CODE ||
                             item_code == TIO_FIND_SINGLE_CHAR_CODE
                         ? *static_cast<const int*>(item)
                         : 0;
  switch (item_code) {
    case TIO_FIND_CODE:
    case TIO_FIND_SINGLE_CHAR_CODE: {
      if (number < 0 || number >= TIO_KEY_CODES || input_seq_table[number].ret_code != number) return nullptr;
      const input_seq_t& r = input_seq_table[number];
      if (item_code == TIO_FIND_SINGLE_CHAR_CODE && std::strlen(r.std_esc_seq) != 1) return nullptr;
      return &r;
    }
    case TIO_FIND_GOLD_CODE:
      for (const input_seq_t& r : input_seq_table)
        if (r.gold_ret_code != 0 && r.gold_ret_code == number) return &r;
      return nullptr;
    case TIO_FIND_LABEL:
    case TIO_FIND_STD_SEQ:
    case TIO_FIND_TERMCAP_TOKEN:
    case TIO_FIND_TERMCAP_SEQ:
      for (const input_seq_t& r : input_seq_table) {
        const char* field = item_code == TIO_FIND_LABEL           ? r.key_label
                            : item_code == TIO_FIND_STD_SEQ       ? r.std_esc_seq
                            : item_code == TIO_FIND_TERMCAP_TOKEN ? r.termcap_token
                                                                  : r.termcap_esc_seq;
        if (Same(field, text)) return &r;
      }
      return nullptr;
    default:
      return nullptr;
  }
}

const alt_esc_seq_t* knltio_get_alt_esc_ptr(int idx) {
  const int rows = static_cast<int>(sizeof kAltEscSeq / sizeof kAltEscSeq[0]);
  return idx >= 0 && idx < rows ? &kAltEscSeq[idx] : nullptr;
}

const input_seq_t* knltio_find_alt_esc_seq(const char* esc_seq) {
  for (const alt_esc_seq_t* a = kAltEscSeq; a->esc_seq; ++a)
    if (Same(a->esc_seq, esc_seq)) return &input_seq_table[a->esc_seq_code];
  return nullptr;
}
