// Error services: message tables and message lines, the trace, the operator
// log, and the conversion to and from the older completion codes.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

// One entry of a message table.
typedef struct err_msg_struct_t {
  const char* code;
  const char* message;
  uint16_t parameter_count;
} err_msg_struct_t;

// The registration of one subsystem's table.
typedef struct err_message_info_t {
  int16_t low_message_idx;
  int16_t hi_message_idx;
  const err_msg_struct_t* message_array;
} err_message_info_t;

extern const char err_level_letter[8];
extern const char no_such_message_status[];

qbx_status_t err_register_messages(int subsystem, int16_t low_message_idx, int16_t hi_message_idx,
                                   const err_msg_struct_t* message);
const char* err_get_message_text(qbx_status_t thestatus, uint16_t* param_count);
// The same message as a line shows it: the text above is a format, its
// leading "%" doubled; here it is printed once.
const char* err_get_message_line(qbx_status_t status);
const char* err_qbx_message_text(qbx_status_t status);
const char* err_get_code_text(qbx_status_t status);

// --- Trace and operator log ---------------------------------------------

#define ERR_PATTERN_LEN 32
#define ERR_LOG_FILE_LEN 256
#define ERR_MAX_LOG_FILES 4

typedef struct err_trace_conditions_t {
  int32_t err_tracing_on;
  char exclude_list[ENV_NUM_SUBSYSTEMS][ERR_PATTERN_LEN];
  int32_t num_exclude_list_items;
  char match_list[ENV_NUM_SUBSYSTEMS][ERR_PATTERN_LEN];
  int32_t num_match_list_items;
} err_trace_conditions_t;

typedef struct err_trace_fmt_t {
  uint32_t trace_id;
  uint16_t node_length;
  uint16_t proc_name;
  uint16_t date_length;
  uint16_t sub_length;
  uint16_t msg_length;
  uint16_t time_length;
} err_trace_fmt_t;

// The last member is four stream slots that this runtime never fills; they
// are kept 32 bits wide so that the record has the same size everywhere.
typedef struct err_log_data_t {
  int32_t output_to_console;
  int32_t output_to_tty;
  uint16_t num_files;
  char file_list[ERR_MAX_LOG_FILES][ERR_LOG_FILE_LEN];
  uint32_t file_ptr[ERR_MAX_LOG_FILES];
} err_log_data_t;

// Address of the trace generation (four characters) in the shared area, or
// of a process-local dummy; null before the error services start.
extern volatile char* err_global_trace_id;
extern int err_trace_log_enabled;

void err_first_call(void);
void err_last_call(void);

int err_new_check_trace_state(int subsystem, const char* file, const char* function, const char* trace_text);
int err_check_trace_state(int subsystem, const char* trace_text);
// The trace text is a format for the arguments that follow; the ring of
// recent trace points keeps the text itself whether or not the line is
// written.
void err_new_write_trace(int subsystem, const char* file, const char* function, unsigned line,
                         const char* trace_text, int file_enabled, ...) __attribute__((format(printf, 5, 7)));
void err_write_trace(int subsystem, const char* trace_text, int file_enabled, ...)
    __attribute__((format(printf, 2, 4)));
void err_hex_dump(int subsystem, const char* trace_msg, const char* title, const void* start, unsigned count);
void err_EnumTrace(void (*callback)(void* param, const char* text), void* param);
// The ring of the last 100 trace points passed: each slot holds the trace
// point's own text (or, for a text built at run time, a copy of the text),
// and the index of the slot written next.
extern const char* err_szxSavedTraceAdr[100];
extern int err_NextSavedTraceIndex;
// The same walk without the start-up check and the reload of the settings,
// for the dump of a process that is failing.
void err_enum_saved_trace_texts(void (*callback)(void* param, const char* text), void* param);

void err_set_trace_conditions(const char (*match_list)[ERR_PATTERN_LEN], const char (*exclude_list)[ERR_PATTERN_LEN]);
void err_set_trace_format(uint16_t node_length, uint16_t proc_name, uint16_t date_length, uint16_t sub_length,
                          uint16_t msg_length, uint16_t time_length);
void err_enable_trace(void);
void err_disable_trace(void);
qbx_status_t err_set_operator_and_terminal(int output_to_console, int output_to_tty);
qbx_status_t err_set_operator_log(int output_to_console, int output_to_tty, const char* log_file1,
                                  const char* log_file2, const char* log_file3, const char* log_file4,
                                  const char** failed_file);
void err_get_trace_settings(const err_trace_fmt_t** format, const err_trace_conditions_t** conditions);
const err_log_data_t* err_get_operator_log(void);

// Arguments: a status, then (when its message takes parameters) a count and
// that many argument words, then the next status ...; -1 ends the list.
// Argument words are intptr_t (texts are passed as pointers).
qbx_status_t err_write_operator_log(qbx_status_t status, ...);
qbx_status_t err_write_file(const char* text);

// Reads the trace generation word (the first four bytes of the trace id).
static inline uint32_t err_trace_generation(void) {
  uint32_t w = 0;
  volatile char* p = err_global_trace_id;
  if (p) w = __atomic_load_n((const uint32_t*)(const void*)p, __ATOMIC_RELAXED);
  return w;
}

// A trace point: its own cached decision, renewed when the trace id changes.
#define ERR_TRACE(sbs, text, ...) ERR_TRACE_FROM((sbs), __FILE__, (text), ##__VA_ARGS__)

// A trace point that names its source file itself (the name trace
// conditions match and the trace line shows), for code that traces on
// behalf of a module of another name.
#define ERR_TRACE_FROM(sbs, source, text, ...)                                                  \
  do {                                                                                          \
    static uint32_t err_tp_gen_ = 0;                                                            \
    static int err_tp_on_ = 0;                                                                  \
    if (err_global_trace_id) {                                                                  \
      uint32_t err_tp_w_ = err_trace_generation();                                              \
      if (err_tp_w_ != err_tp_gen_) {                                                           \
        err_tp_on_ = err_new_check_trace_state((sbs), (source), __func__, (text));              \
        err_tp_gen_ = err_tp_w_;                                                                \
      }                                                                                         \
      if (err_tp_on_ || err_trace_log_enabled)                                                  \
        err_new_write_trace((sbs), (source), __func__, __LINE__, (text), err_tp_on_, ##__VA_ARGS__); \
    }                                                                                           \
  } while (0)

// --- Older completion codes -----------------------------------------------

qbx_status_t err_v2cc_to_v3status(uint32_t code);
uint32_t err_v3status_to_v2cc(qbx_status_t status);

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(err_trace_conditions_t) == 1868, "err_trace_conditions_t layout");
static_assert(sizeof(err_trace_fmt_t) == 16, "err_trace_fmt_t layout");
static_assert(sizeof(err_log_data_t) == 1052, "err_log_data_t layout");
#endif
