// Command definition parser: command tables and the parse of one line.
//
// A command table lists verbs and sub-syntaxes, their parameters,
// qualifiers and keywords, and programs of forbidden combinations. The parser
// reads one line against a table, calls the action routine of the syntax the
// line selects, and answers the routine's questions about the line.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef qbx_status_t (*cdu_action_t)(void);

typedef struct cdu_vs_dsc {
  const char* verb_name;  // "" for a sub-syntax, null ends the array
  int min_chars_required;
  cdu_action_t action_routine_p;
  int disallow_idx;  // -1: none
  int nr_allowed_params;
  int param_start_idx;
  int nr_allowed_quals;
  int qual_start_idx;
} cdu_vs_dsc_t;

enum { CDU_KWD_FREE = -1, CDU_KWD_REST_OF_LINE = -42 };

typedef struct cdu_pqt_dsc {
  const char* pqt_name;
  int min_chars_reqd;
  int pqt_default;
  int negatable;
  const char* label;
  int syntax_idx;  // -1: none
  int value;
  const char* default_string;  // may be null
  int list;
  int required;
  int kwd_idx;  // CDU_KWD_FREE, CDU_KWD_REST_OF_LINE or the first keyword
  int nr_keywords;
  const char* prompt;
  int placement;  // 1 or 3 global, 2 positional, else local
} cdu_pqt_dsc_t;

enum { CDU_PUSH = 0, CDU_AND = 1, CDU_OR = 2, CDU_NOT = 3, CDU_NOP = 4, CDU_ANY2 = 5, CDU_END = 6 };

typedef union cdu_disallow {
  int instruction;
  int int_parameter;
  const char* string_parameter;
} cdu_disallow_t;

typedef struct cdu_table {
  uint32_t nr_vs_entries;
  const cdu_vs_dsc_t* vs;
  uint32_t nr_pqt_entries;
  const cdu_pqt_dsc_t* pqt;
  uint32_t nr_disall_entries;
  const cdu_disallow_t* disallows;
} cdu_table_t;

typedef void (*cdu_error_output_t)(const char* text);

#define CDU_MAX_NESTED_PARSES 10
#define CDU_VALBUF_SIZE 1024

// Parses `command_line` against `table` and runs the selected action.
// Returns OK, the action's status or the parser's failure code; the first
// failure's message goes to `error_output_routine`.
qbx_status_t cdu_parse_and_dispatch(char* command_line, void* param_routine, const char* prompt_string,
                                    void* prompt_routine, cdu_error_output_t error_output_routine,
                                    cdu_table_t table);
// The number of parses under way (a command file's commands run inside the
// parse of the command that started it); a parse started at
// CDU_MAX_NESTED_PARSES is refused with CMDTOOLON.
int cdu_nested_parses(void);
// Presence of a parameter (by "Pn" or label) or qualifier of the line under
// execution: CLIPRESENT, CLIDEFAULTED, CLINEGATED or CLIABSENT.
qbx_status_t cdu_present(const char* namptr);
// Next value of an entity into `valptr` (CDU_VALBUF_SIZE bytes).
qbx_status_t cdu_get_value(const char* namptr, char* valptr);
// The parser's first and last calls in the process's chains.
void cdu_first_call(void);
void cdu_last_call(void);

#ifdef __cplusplus
}  // extern "C"
#endif
