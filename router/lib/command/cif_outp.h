// Command output, the error code of the command being executed, messages
// and value conversion.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/command/cif_req.h"
#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

// Where finished output lines go (the terminal in the command program, reply
// text in the servers).
typedef void (*cif_line_sink_t)(const char* line);
void cif_set_line_sink(cif_line_sink_t sink);

void configure_output(unsigned screen_width, unsigned tab_width);
void write_string(unsigned ParamNum, ...);
// Ends the line (and forgets the blanks owed by write_justified).
void write_new_line(void);
// The number right-aligned in `width` columns.
void write_integer(int c_int, unsigned width);
// Two columns: `left_str` and `right_str` fill `width` columns, the right
// one flush right, and five blanks (one when the pair barely fits) are owed
// before the next text of the writer.
void write_justified(const char* left_str, const char* right_str, int width);
// Writes one text (the common case of write_string).
void cif_write(const char* text);

void set_error_code(qbx_status_t errcod);
qbx_status_t get_error_code(void);
int was_there_an_error(void);
// Writes the messages of `words`: a status, its message's arguments (texts
// as pointers, numbers as their values), optionally further codes each with
// their arguments, and -1 at the end. A message whose arguments run out
// (-1 or the end of the words before all its placeholders are filled) is
// written unformatted, and nothing after it. The status is kept in
// `cmdptr` when `use_request` is set, else in the current request.
qbx_status_t cif_error_message_words(int use_request, cif_cmd_req_t* cmdptr, const intptr_t* words, size_t count);
void cif_set_return_status(void);

// Current request of this process (null when none).
extern cif_cmd_req_t* cur_req_ptr;

int cli_present(const char* entity);
// Hexadecimal digits (no "0x") of at most `int_size` bytes.
long cifcli_hex_string_to_long(const char* hex_str, int int_size);
int cifcli_integer(const char* entity, int minimum, int maximum, int c_default, const char* number_str,
                   unsigned sizeof_integer);
uint32_t cifcli_uinteger(const char* entity, uint32_t minimum, uint32_t maximum, uint32_t c_default,
                         const char* number_str, unsigned sizeof_integer);
// The 64-bit forms (hexadecimal text of 8 bytes).
int64_t cifcli_squadword(const char* entity, int64_t minimum, int64_t maximum, int64_t c_default,
                         const char* number_str, unsigned sizeof_integer);
uint64_t cifcli_uquadword(const char* entity, uint64_t minimum, uint64_t maximum, uint64_t c_default,
                          const char* number_str, unsigned sizeof_integer);
uint64_t cifcli_hex_string_to_quad(const char* hex_str, int int_size);

// `str` without its double quotes, into `r_strip_quotes` (as long as `str`
// at least); inside a quoted part two double quotes in a row give one.
char* strip_quotes(char* r_strip_quotes, const char* str);
// `whole` without `trailer` at its end (a non-empty one), into
// `r_remove_trailing`; `whole` as it is when it does not end so.
char* remove_trailing(char* r_remove_trailing, const char* trailer, const char* whole);
// `whole` without `prefix` at its beginning, into `r_remove_leading`.
char* remove_leading(char* r_remove_leading, const char* prefix, const char* whole);
// Where `SStr` (not empty) or `C` first stands in `S`, from 0; 65535 when
// it does not.
unsigned PosStr(const char* SStr, const char* S);
unsigned PosCh(char C, const char* S);
// Appends `len` characters of `str` at `*pos` of `buf` (fewer where the
// `size` characters of `buf` would not hold them and the closing NUL) and
// moves `*pos` past them.
char* append_str(char* buf, unsigned* pos, unsigned size, const char* str, unsigned len);
// Mark a text and a number among a message's arguments.
const char* errstr(const char* str);
int errint(int c_int);

#ifdef __cplusplus
}  // extern "C"
#endif

#ifdef __cplusplus
#include <type_traits>

// The message calls take their arguments as words, each text or number in
// one, as the routines above read them.
template <class T>
inline intptr_t cif_message_word(T value) {
  if constexpr (std::is_null_pointer_v<T>) return 0;
  else if constexpr (std::is_pointer_v<T>) return reinterpret_cast<intptr_t>(value);
  else {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "a message argument is a text or a number");
    return static_cast<intptr_t>(value);
  }
}

template <class... Args>
inline qbx_status_t cif_error_message(qbx_status_t code, Args... args) {
  const intptr_t words[] = {static_cast<intptr_t>(code), cif_message_word(args)...};
  return cif_error_message_words(0, nullptr, words, sizeof words / sizeof words[0]);
}

template <class... Args>
inline qbx_status_t cif_error_message_r(cif_cmd_req_t* cmdptr, qbx_status_t code, Args... args) {
  const intptr_t words[] = {static_cast<intptr_t>(code), cif_message_word(args)...};
  return cif_error_message_words(1, cmdptr, words, sizeof words / sizeof words[0]);
}
#endif
