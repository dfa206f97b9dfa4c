// The help library: its file ("CNV_HELP V1.01", records ended by NUL), the
// topic index read once per process, and HELP's topic dialogue.
#pragma once

#include <stddef.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CIFHELP_IDENT "CNV_HELP V1.01"

typedef struct list_element_t {
  int help_lev;
  int same_lev;
  int down_lev;
  char title[80];
  long text_pos;
  int text_length;
} list_element_t;

// Reads a prompted line into the buffer (1 when read, else end of input).
typedef int (*cifhelp_input_t)(const char* prompt, char* buf, size_t size);
typedef void (*cifhelp_output_t)(const char* text);

qbx_status_t cifhelp_help(const char* cmdlin_input, int num_of_lines, int num_of_cols);
qbx_status_t cifhelp_provide_help(const char* cmdlin_input, cifhelp_input_t get_input_line,
                                  cifhelp_output_t write_output_line, int num_of_lin, int num_of_col);
// The library name used by the last load (empty before).
const char* cifhelp_library_name(void);
// Forgets the loaded index (the next HELP loads the library again).
void cifhelp_forget(void);
// Loads a library from bytes in memory, as from its file; HLBNCPTBL when
// it is not a help library or its index does not fit the file.
qbx_status_t cifhelp_load_bytes(const char* data, size_t size);

#ifdef __cplusplus
}  // extern "C"
#endif
