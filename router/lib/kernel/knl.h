// Kernel layer: start-up and shut-down, fatal errors, number and text
// helpers, the time of day, and the application name.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

// Exception codes of the fatal errors.
#define KNL_EXC_DIE 0xE0000000u
#define KNL_EXC_ASSERT 0xE0000001u
#define KNL_EXC_FINISH 0xE0000002u

void knl_first_call(void);
void knl_last_call(void);

uint32_t knl_get_os_version(void);
void knl_gethostplatform(int* byte_order, int* architecture);

uint64_t knl_strtouq(const char* text, char** end, int base);
int64_t knl_strtoq(const char* text, char** end, int base);
int knl_uqtoa(char* buffer, uint64_t value);
int knl_qtoa(char* buffer, int64_t value);

int knl_snprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int knl_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

typedef struct knl_timespec_t {
  int64_t seconds;
  uint32_t nanoseconds;
} knl_timespec_t;
int knl_tod(knl_timespec_t* tod);

void knl_set_appname(const char* name);
const char* knl_get_appname(void);
void knl_exit(int exit_code, const char* caller);
void knl_abort(const char* caller);

// Fatal errors: they do not return.
void knl_die(const char* text, const char* file, unsigned line) __attribute__((noreturn));
void knl_assert(int value, const char* text, const char* file, unsigned line);
void knl_finish(const char* text, const char* file, unsigned line) __attribute__((noreturn));
#define KNL_DIE(text) knl_die((text), __FILE__, __LINE__)
#define KNL_ASSERT(cond) knl_assert((cond) ? 1 : 0, #cond, __FILE__, __LINE__)

// Where a fatal error goes after it was logged. The default writes the
// reason to standard error and aborts the process (SIGABRT). A handler that
// returns is followed by the default; one that does not return (a test that
// throws) takes over.
typedef void (*knl_fatal_handler_t)(uint32_t exception_code, const char* text, const char* file, unsigned line);
knl_fatal_handler_t knl_set_fatal_handler(knl_fatal_handler_t handler);

void knl_save_trace(const char* text);
int knl_enumerate_saved_trace(void (*routine)(void* param, const char* text), void* param);

int knl_ValidPidString(const char* text);
// The short name of a node: its first name, upper-cased and cut at its
// first "." (host.domain gives HOST). The buffer holds at least 256 bytes.
struct knl_net_full_id_t;
char* knl_node_id_to_name(const struct knl_net_full_id_t* node_id, char* buffer, size_t bufsize);
const char* knl_GetSystemMessageText(uint32_t code, char* buffer, size_t size);

// Shows a text to the operator. There are no message boxes here: the text
// goes to standard error, as with QBX_NOMSGBOX.
void knl_message_box(const char* title, const char* text);

#ifdef __cplusplus
}  // extern "C"
#endif
