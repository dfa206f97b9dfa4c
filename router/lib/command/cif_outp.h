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
// A status, its message's arguments (texts as const char*, numbers as int),
// optionally further codes each with their arguments, and -1 at the end.
qbx_status_t cif_error_message(qbx_status_t code, ...);
qbx_status_t cif_error_message_r(cif_cmd_req_t* cmdptr, qbx_status_t code, ...);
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

#ifdef __cplusplus
}  // extern "C"
#endif
