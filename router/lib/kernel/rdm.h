// Memory pools with allocation accounting per subsystem, and the record
// data manager: typed records under owners, links kept in ordered queues,
// resumable finds and hashed indexes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void rdm_first_call(void);
void rdm_last_call(void);
// The largest piece the pools give: its charged size (the request, the
// 8-byte header, rounded up to 8) must fit in 32 bits.
#define RDM_MAX_PIECE_SIZE ((size_t)0xFFFFFFF0u)
// Null for a request larger than RDM_MAX_PIECE_SIZE.
void* rdm_malloc(int sbs, size_t size);
void* rdm_calloc(int sbs, size_t size);
void rdm_free(int sbs, void* blkptr);
// As rdm_free, for a piece that nothing may read once it is freed: under the
// address checker its bytes are unaddressable until the pools hand them out
// again. (Some owners of plain pieces still read a freed piece's stamp to
// tell a stale one, so rdm_free itself leaves the bytes as they are.)
void rdm_free_checked(int sbs, void* blkptr);
unsigned rdm_free_freelists(void);

// The charged size of a piece (header included).
uint32_t rdm_charged_size(const void* blkptr);

// --- Records -----------------------------------------------------------------

typedef struct obj_hdr_t obj_hdr_t;
typedef struct obj_link_pair_t obj_link_pair_t;

typedef struct obj_link_t {
  struct obj_link_t* flink;
  struct obj_link_t* blink;
  obj_hdr_t* partnerp;       // header of the record this link leads to; null in a sentinel
  obj_link_pair_t* pairp;    // the pair that holds this link; null in a sentinel
  uint32_t seq_nr;
} obj_link_t;

struct obj_link_pair_t {
  obj_link_t links[2];
};

typedef struct obj_qhead_t {
  struct obj_qhead_t* upl;    // larger type numbers
  struct obj_qhead_t* downl;  // smaller type numbers
  obj_link_t ql;              // sentinel
  uint32_t cur_seq_nr;
  int32_t dtype;
} obj_qhead_t;

struct obj_hdr_t {
  obj_qhead_t qh1;
  obj_hdr_t* parent;
  obj_link_t* cached_linkp;
  obj_qhead_t* cached_qheadp;
  obj_link_pair_t parent_link_pair;
  int32_t dtype;
  int32_t sbs;
};

void* rdm_create_record(int sbs, void* ownerp, int dtype);
// A record of `size` bytes rather than its type's registered size: for an
// object that keeps more behind its described fields. Aligned for any
// object of at most 8-byte alignment.
void* rdm_create_record_sized(int sbs, void* ownerp, int dtype, size_t size);
void rdm_delete_record(int sbs, void* optr);
void rdm_link(void* optr1, void* optr2);
void rdm_unlink(void* optr1, void* optr2);
void* rdm_find(void* ass_optr, int dtype, uint32_t* ctxtp);
void* rdm_find_match(void* ass_optr, int dtype, uint32_t* ctxtp, uint32_t moffset, uint32_t msize, const void* mvalptr);
// Compares the pointer-wide word at `moffset` with `mvalue`.
void* rdm_find_match_pointer(void* ass_optr, int dtype, uint32_t* ctxtp, uint32_t moffset, uintptr_t mvalue);
void* rdm_parent(void* child_optr);

// --- Hashed indexes -----------------------------------------------------------

#define RDM_INDEX_BUCKETS 1024

typedef struct rdm__idxent_t {
  struct rdm__idxent_t* p_next;
  void* p_entry;
  uint32_t ctxt;
} rdm__idxent_t;

typedef struct rdm__index_t {
  uint32_t ctxt;
  uint32_t key_offset;
  uint32_t key_len;
  rdm__idxent_t* queues[RDM_INDEX_BUCKETS];
} rdm__index_t;

rdm__index_t* rdm_index_create(uint32_t key_offset, uint32_t key_len);
void rdm_index_insert(rdm__index_t* p_index, void* p_entry);
void rdm_index_remove(rdm__index_t* p_index, void* p_entry);
void* rdm_index_lookup(rdm__index_t* p_index, const void* p_key, uint32_t* p_ctxt);

#ifdef __cplusplus
}  // extern "C"
#endif
