// The monitor: calculations over router counters, the display list built
// from DISPLAY commands, the sample list and the values of a picture.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CIFCALC_MAX_OPERATIONS 64
#define CIFMON_NR_CLASSES 12

enum {
  CALC_NEGATE = 0, CALC_ADD = 1, CALC_SUBTRACT = 2, CALC_MULTIPLY = 3, CALC_DIVIDE = 4, CALC_CONSTANT = 5,
  CALC_COUNTER = 6, CALC_AND = 7, CALC_OR = 8, CALC_NOT = 9, CALC_LESS = 10, CALC_LESS_EQUAL = 11,
  CALC_EQUAL = 12, CALC_GREATER_EQUAL = 13, CALC_GREATER = 14, CALC_NOT_EQUAL = 15
};

typedef struct _operation_type {
  int32_t operation_class;
  union {
    struct {
      double val;
    } v_constant_op;
    struct {
      uint16_t offset;
      uint16_t len;
    } v_strconst_op;
    struct {
      int32_t infcla;
      int32_t val_nr;
    } v_counter_op;
  } u;
  int32_t is_text;  // a text constant (v_strconst_op) rather than a number
} _operation_type;

typedef struct _calculation_type {
  char formula[1024];
  uint16_t nr_operations;
  _operation_type operation[CIFCALC_MAX_OPERATIONS];
} _calculation_type;

// Compiles an expression; errors are reported as command messages (the
// caller checks was_there_an_error()).
_calculation_type cifcalc_compiled_calculation(const char* formula);
double cifcalc_num_calc_result(const _calculation_type* calc);
const char* cifcalc_str_calc_result(const _calculation_type* calc);

// Information classes: the word of DISPLAY qualifiers and the request name.
extern const char* const cifmon_class_word[CIFMON_NR_CLASSES];
extern const char* const cifmon_class_request[CIFMON_NR_CLASSES];

// A counter name completed to "class:item" (lower case): OK or FLDNFND
// (reported).
qbx_status_t cifutil_expand_variable(const char* name, char* r_field_name, size_t size);

// The cross reference of the counters that monitor files use: collected
// while switched on (MONITOR /XREF), each variable with the files that use
// it, and written by MONITOR /GEN_XREF to used_var.txt in the bin folder of
// CIF_XREF_BUILD_DIR under HOME.
#define CIF_XREF_BUILD_DIR "qbx_build"
void cifutil_set_xref(int on);
// The monitor file being read (null or empty: none).
void cifutil_set_xref_file(const char* file_name);
void store_to_used_list(const char* clanam, const char* varnam);
void cifutil_list_used_var_list(void);
void cifutil_clear_used_var_list(void);

// Sample list.
void cifsample_clear_sample_list(void);
void cifsample_set_selval(int infcla, const char* selval);
int cifsample_add_to_sample_list(const char* clanam, const char* itmnam);
const char* cifsample_item_list(int infcla);

// Counter values for the value being built (0 / empty outside a picture).
double cifgetmonval_get_numeric_value(int infcla, int val_nr);
const char* cifgetmonval_get_string_value(int infcla, int val_nr);

#ifdef __cplusplus
}  // extern "C"
#include <string>
// The lines of used_var.txt.
std::string cifutil_used_var_text(void);
// Finds the monitor definition file `name` names: as given, else name.mon,
// else the one file name*.mon, in the current folder and then in the
// router's folder; the path found replaces `name`. NOSUCHDIS or AMBIGDISP.
qbx_status_t cifmoni__find_file(std::string& name);
#endif
