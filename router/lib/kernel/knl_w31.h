// Exception handling of router processes: the description of a fatal
// error or a processor fault for the operator, and the rotating dump file
// (qbx_0.dmp to qbx_9.dmp in the current directory, next number in
// qbxindx.dat). Processor faults arrive as signals; their handler writes
// with async-signal-safe calls only.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KNL_EXC_ACCESS_VIOLATION 0xC0000005u
#define KNL_EXC_IN_PAGE_ERROR 0xC0000006u
#define KNL_EXC_ILLEGAL_INSTRUCTION 0xC000001Du
#define KNL_EXC_INT_DIVIDE_BY_ZERO 0xC0000094u

typedef struct knl_exception_record_t {
  uint32_t code;
  uintptr_t address;   // where the fault happened
  uint32_t nparams;
  uintptr_t params[3];  // fatal errors: text, source file, line; access violation: write flag, address
} knl_exception_record_t;

// Describes the exception, writes the dump (not for knl_finish), runs the
// kernel's last call unless `in_signal`; returns 0 (the search goes on and
// the process ends).
int knlw31__exception_filter(const knl_exception_record_t* rec, int in_signal);
void knlw31__exception_handler(const knl_exception_record_t* rec);
// Without message boxes the texts go to the command program's output (as
// with QBX_NOMSGBOX): the output title, the text and three line ends.
void knlw31__display_EXCEPTION_MSGBOX(const char* box_title, const char* box_text, const char* output_title);
const char* knlw31__GetStateText(int role);
// The text of an exception code, in a static buffer.
const char* knlw31__GetExceptionCodeText(const knl_exception_record_t* rec);
// Router processes: fatal errors and the faults SIGSEGV, SIGBUS, SIGFPE
// and SIGILL go through the exception filter.
void knl_w31_install_exception_handlers(void);

#ifdef __cplusplus
}  // extern "C"
#endif
