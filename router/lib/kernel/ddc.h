// Data descriptions: the registry of record and message types with their
// description strings, the field walk, values as text, and the conversion of
// messages between the data representations of different architectures.
//
// Description strings ("msgfmt") are sequences of fields "%<count><kind>..."
// as registered by every subsystem. Host sizes of pointer fields are those of
// this build (records in memory hold real pointers); every other kind has
// the fixed size of its table.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define DDC_MAX_DTYPE 2900
#define DDC_NAME_LEN 32

// Field kinds.
enum {
  DDC_UL = 0, DDC_UB = 1, DDC_SL = 2, DDC_SB = 3, DDC_UW = 4, DDC_SW = 5, DDC_C = 6, DDC_B = 7, DDC_FL = 8,
  DDC_T = 9, DDC_E = 10, DDC_O = 11, DDC_FN = 12, DDC_UC = 13, DDC_PTR = 14, DDC_STR = 15, DDC_SQ = 16, DDC_UQ = 17
};

typedef struct ddc_dtype_info_t {
  char name[DDC_NAME_LEN];
  uint32_t size;
  const char* dsdef;
  uint8_t required_alignment;  // 255 until computed
} ddc_dtype_info_t;

typedef struct ddc_unknown_types_t {
  const char* type_name;
  uint32_t type_size;
  uint32_t type_alignment;
} ddc_unknown_types_t;

void ddc_first_call(void);
// `dsdef_list`: string pieces ending with an empty string.
void ddc_define_ds(const char* name, int dtype, uint32_t size, const char* const* dsdef_list);
uint32_t ddc_dtype_to_size(int dtype);
const char* ddc_dtype_to_dsdef(int dtype);
const char* ddc_typename_from_dtype(int dtype);
int ddc_find_dtype(const char* record_typename);
int ddc_find_dtype_wild(const char* record_name, char* returned_name, int* context);
void ddc_EnumDtypes(void (*UserCallback)(int dtype, const char* name, void* UserArg), void* UserArg);
const ddc_unknown_types_t* ddc__get_unknown_type(const char* type_name);

// Called for every field whose name matches: (field name, kind, type text,
// count, position, context). The position is an address or an offset; an
// object field that matched is advanced by the routine, not by the walk.
typedef void (*ddc_matsub_t)(const char* field_name, int kind, const char* type_text, uint32_t count,
                             uintptr_t* adrvalptr, void* context);
qbx_status_t ddc_find_fields(const char* ds_def, uintptr_t* adrvalptr, const char* fname, ddc_matsub_t matsub,
                             void* context);
qbx_status_t ddc_examine_dsdef(const char* ds_def, uint32_t* tlen);
// The size of a record in a description's layout on this host: every field
// (pointers, bit sets and nested records included) at its alignment, the end
// padded to the largest alignment.
uint32_t ddc_layout_size(const char* ds_def);
// One entry of a subsystem's table of record types; a size of 0 stands for
// that of the description's layout on this host (ddc_layout_size).
typedef struct {
  int dtype;
  const char* name;
  uint32_t size;
  const char* dsdef;
} ddc_type_def_t;
// Registers each type of the table that is not registered yet.
void ddc_define_types(const ddc_type_def_t* defs, size_t count);
void ddc_convert_2_text(const char* texts, int field_type, uint32_t nr_dimensions, const void* valptr, char* outbuf,
                        size_t outbufsiz);
int ddc_bit_nr_from_name(const char* texts, const char* bit_name, uint32_t nr_dimensions);
int ddc_boolean_from_bit_nr(int bit_nr, const void* bitptr);
void ddc_dump_ddc_types(const char* match_string, void (*output_routine)(const char* text));
// Required alignment of a named type (registered or from the table of types
// without description).
uint32_t ddc__find_required_alignment(const char* type_name);

// --- Marshalling -------------------------------------------------------------

enum {
  DDC_ARCH_V2_YLZ = 0, DDC_ARCH_V3_YLZ = 1, DDC_ARCH_OSF1 = 2, DDC_ARCH_I386 = 3, DDC_ARCH_PARISC = 4,
  DDC_ARCH_RS6000 = 5, DDC_ARCH_MIPS = 6, DDC_ARCH_SPARC = 7, DDC_ARCH_POWERPC = 8, DDC_ARCH_68000 = 9
};
extern const char* const arch_string[10];

// Conversion bits.
#define DDC_MOP_SWAP 0x01u
#define DDC_MOP_PACKED 0x02u
#define DDC_MOP_NET_TO_HOST 0x04u
#define DDC_MOP_INVERT_SWAP 0x08u
#define DDC_MOP_REVERSE_BITSET 0x10u
#define DDC_MOP_MIRROR_BITS 0x20u

typedef struct ddc_marshal_operation_t {
  int32_t mop_arch_sendr;
  int32_t mop_arch_rcvr;
  uint8_t* mop_last;       // network address of the last field converted
  uint32_t mop_last_len;   // its network length
  uint8_t* mop_item_next;  // network address after the message converted last
  uint32_t mop_flags;
} ddc_marshal_operation_t;

int ddc_marshal_action(int psend, int pdir, int precvr, ddc_marshal_operation_t* oper);
// Converts one message in the operation's direction. Host to network:
// `*rlen` is the length for an undescribed copy and receives the network
// length. Network to host: `*rlen` holds the number of bytes received at
// `netp`; every field is checked against it before it is read, and a
// message too short for its format gives QBX_STS_INVMSGFMT with nothing
// read past its end.
qbx_status_t ddc_marshal_msg(void* inp, int dtype, void* netp, ddc_marshal_operation_t* oper, uint32_t* rlen,
                             const char* dsdefin);
// `*psiz`: on entry, for network to host, the bytes available at `p_nt`.
qbx_status_t ddc_MoveTranslatedArrays(void* p_hst, void* p_nt, ddc_marshal_operation_t* oper, uint32_t pelem,
                                      int pdtype, uint32_t* psiz);
// `*rlen`: on entry, for network to host, the bytes available at `outp`.
qbx_status_t ddc_marshal_message_list(void* inp, const int* list, void* outp, ddc_marshal_operation_t* oper,
                                      uint32_t* rlen);
uint16_t ddc_swabs(uint16_t v);
uint32_t ddc_swabl(uint32_t v);
uint64_t ddc_swabq(uint64_t v);
void ddc_swab_bit(uint8_t* in, uint32_t pu_cnt);

#ifdef __cplusplus
}  // extern "C"
#endif

#ifdef __cplusplus
#include <vector>
// Data described by a description text (one that came with a message, so
// from a peer), in the form a node of another architecture reads (`op` from
// ncf_marshal_action, host to network): the record the text describes
// converted field by field, any bytes after it as they are. False, with
// nothing converted, when the text is no valid description or the data is
// shorter than the record it describes.
bool ddc_marshal_described(const char* text, const uint8_t* data, size_t len, const ddc_marshal_operation_t& op,
                           std::vector<uint8_t>* out);
// The offset in this host's layout of a registered type of its first field
// named `name`, nested records included; -1 when it has none.
long ddc_field_offset(int dtype, const char* name);
#endif
