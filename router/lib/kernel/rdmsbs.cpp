// Memory pools with allocation accounting per subsystem.
//
// Every piece carries an 8-byte header: the offset of the piece inside its
// small-block buffer (or kOwnBlock when the piece has a heap block of its own)
// and its charged size. With the header kept at 8 bytes the charged sizes are
// the same on every build: the request plus 8, rounded up to a multiple of 8.
#include <cstdlib>
#include <cstring>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/rdm_checked.h"

// Under the address checker a piece freed by rdm_free_checked is marked
// unaddressable until the pools hand its bytes out again, so a read or write
// through a stale pointer is reported as it is for the heap's own blocks.
#ifdef RDM_ADDRESSES_CHECKED
#include <sanitizer/asan_interface.h>
#endif

namespace {

#ifdef RDM_ADDRESSES_CHECKED
void Poison(const void* p, size_t len) { __asan_poison_memory_region(p, len); }
void Unpoison(const void* p, size_t len) { __asan_unpoison_memory_region(p, len); }
#else
void Poison(const void*, size_t) {}
void Unpoison(const void*, size_t) {}
#endif

constexpr uint32_t kOwnBlock = 0xFFFFFFFFu;
constexpr uint32_t kCarveArea = 4096;
constexpr uint32_t kBlockUnit = 4100;
constexpr int kFreeLists = 18;

struct block_hdr_t {
  uint32_t buff_offset;
  uint32_t alloc_size;
};
static_assert(sizeof(block_hdr_t) == 8, "piece header is 8 bytes");

struct Counters {
  uint32_t* malloc_ctr_ptr;
  uint32_t* malloc_bytes_ctr_ptr;
  uint32_t* free_ctr_ptr;
  uint32_t* free_bytes_ctr_ptr;
};

struct per_sbs_data_t {
  Counters ctr;
  char* cur_small_block_buff_ptr;
  uint32_t cur_small_block_buff_idx;
};

per_sbs_data_t sbs_data[ENV_NUM_SUBSYSTEMS];
Counters g_all, g_os;
void* freelist[kFreeLists];
uint32_t freelist_rets_since_purge = 0;
bool l_init_done = false;
uint32_t g_scratch[4];  // counters of subsystems that have none

uint32_t& InUse(char* buffer) { return *reinterpret_cast<uint32_t*>(buffer + kCarveArea); }

void Count(const Counters& c, bool is_malloc, uint32_t bytes) {
  if (is_malloc) {
    ++*c.malloc_ctr_ptr;
    *c.malloc_bytes_ctr_ptr += bytes;
  } else {
    ++*c.free_ctr_ptr;
    *c.free_bytes_ctr_ptr += bytes;
  }
}

unsigned EmptyFreeLists() {
  env_node_counters_t& n = env_node_counters;
  ++n.rdm_free_freelists;
  freelist_rets_since_purge = 0;
  unsigned given = 0;
  for (int i = 0; i < kFreeLists; ++i) {
    while (freelist[i]) {
      void* b = freelist[i];
      std::memcpy(&freelist[i], b, sizeof(void*));
      Unpoison(b, (i + 1) * kBlockUnit);
      std::free(b);
      ++*g_os.free_ctr_ptr;
      *g_os.free_bytes_ctr_ptr += (i + 1) * kBlockUnit;
      ++given;
    }
  }
  return given;
}

void* HeapAlloc(size_t len) {
  void* p;
  while ((p = std::malloc(len)) == nullptr) {
    if (EmptyFreeLists() == 0) break;
  }
  if (!p) {
    ERR_TRACE(env_sbs_rdm, "malloc failed: malloc_os_bytes=%d,free_os_bytes =%d", *g_os.malloc_bytes_ctr_ptr,
              *g_os.free_bytes_ctr_ptr);
    knl_die("rdm__malloc: not enough memory", __FILE__, __LINE__);
  }
  ++*g_os.malloc_ctr_ptr;
  *g_os.malloc_bytes_ctr_ptr += static_cast<uint32_t>(len);
  return p;
}

void* TakeBlock(size_t len) {
  size_t i = (len - 1) / kBlockUnit;
  if (i >= kFreeLists) return HeapAlloc(len);
  if (freelist[i]) {
    void* b = freelist[i];
    std::memcpy(&freelist[i], b, sizeof(void*));
    return b;
  }
  return HeapAlloc((i + 1) * kBlockUnit);
}

void GiveBlock(void* block, size_t len) {
  size_t i = (len - 1) / kBlockUnit;
  if (i >= kFreeLists) {
    Unpoison(block, len);
    std::free(block);
    ++*g_os.free_ctr_ptr;
    *g_os.free_bytes_ctr_ptr += static_cast<uint32_t>(len);
    return;
  }
  std::memcpy(block, &freelist[i], sizeof(void*));
  freelist[i] = block;
  if (freelist_rets_since_purge++ > 1000) EmptyFreeLists();
}

Counters Bind(uint32_t& m, uint32_t& mb, uint32_t& f, uint32_t& fb) { return Counters{&m, &mb, &f, &fb}; }

}  // namespace

extern "C" {

void rdm_first_call(void) {
  if (l_init_done) return;
  l_init_done = true;
  env_node_counters_t& n = env_node_counters;
  for (auto& s : sbs_data) s.ctr = Counters{&g_scratch[0], &g_scratch[1], &g_scratch[2], &g_scratch[3]};
#define RDM_BIND(id, o) \
  sbs_data[id].ctr = Bind(n.rdm_malloc_##o, n.rdm_malloc_##o##_bytes, n.rdm_free_##o, n.rdm_free_##o##_bytes);
  RDM_BIND(0, env) RDM_BIND(1, ddc) RDM_BIND(2, rdm) RDM_BIND(3, evt) RDM_BIND(4, ncf) RDM_BIND(5, nio)
  RDM_BIND(6, jnl) RDM_BIND(8, tio) RDM_BIND(9, err) RDM_BIND(10, cdu) RDM_BIND(12, qrm) RDM_BIND(13, rsc)
  RDM_BIND(14, api) RDM_BIND(15, crm) RDM_BIND(16, knl) RDM_BIND(17, fct) RDM_BIND(18, quo) RDM_BIND(19, jam)
  RDM_BIND(21, brm) RDM_BIND(22, cif) RDM_BIND(23, tim) RDM_BIND(24, utl) RDM_BIND(25, ipc) RDM_BIND(26, qbx)
  RDM_BIND(27, ios)
#undef RDM_BIND
  g_all = Bind(n.rdm_malloc_all, n.rdm_malloc_all_bytes, n.rdm_free_all, n.rdm_free_all_bytes);
  g_os = Bind(n.rdm_malloc_os, n.rdm_malloc_os_bytes, n.rdm_free_os, n.rdm_free_os_bytes);
}

void rdm_last_call(void) {}

void* rdm_malloc(int sbs, size_t size) {
  if (!l_init_done) rdm_first_call();
  // A larger request would wrap its charged size and get a piece too small.
  if (size > RDM_MAX_PIECE_SIZE) return nullptr;
  uint32_t alloc_size = static_cast<uint32_t>((size + sizeof(block_hdr_t) + 7) & ~static_cast<size_t>(7));
  block_hdr_t* hdr;
  if (alloc_size > kCarveArea) {
    hdr = static_cast<block_hdr_t*>(TakeBlock(alloc_size));
    knl_assert(hdr != nullptr, "p_hdr = get_from_freelist( alloc_size )", __FILE__, __LINE__);
    Unpoison(hdr, alloc_size);
    hdr->buff_offset = kOwnBlock;
  } else {
    per_sbs_data_t& s = sbs_data[sbs];
    if (alloc_size > s.cur_small_block_buff_idx) {
      if (!s.cur_small_block_buff_ptr || InUse(s.cur_small_block_buff_ptr) != 0) {
        s.cur_small_block_buff_ptr = static_cast<char*>(TakeBlock(kBlockUnit));
        InUse(s.cur_small_block_buff_ptr) = 0;
      }
      s.cur_small_block_buff_idx = kCarveArea;
    }
    s.cur_small_block_buff_idx -= alloc_size;
    hdr = reinterpret_cast<block_hdr_t*>(s.cur_small_block_buff_ptr + s.cur_small_block_buff_idx);
    Unpoison(hdr, alloc_size);
    ++InUse(s.cur_small_block_buff_ptr);
    hdr->buff_offset = s.cur_small_block_buff_idx;
  }
  hdr->alloc_size = alloc_size;
  Count(g_all, true, alloc_size);
  Count(sbs_data[sbs].ctr, true, alloc_size);
  return hdr + 1;
}

void* rdm_calloc(int sbs, size_t size) {
  void* p = rdm_malloc(sbs, size);
  if (p) std::memset(p, 0, size);
  return p;
}

void rdm_free(int sbs, void* blkptr) {
  block_hdr_t* hdr = static_cast<block_hdr_t*>(blkptr) - 1;
  uint32_t alloc_size = hdr->alloc_size;
  Count(g_all, false, alloc_size);
  Count(sbs_data[sbs].ctr, false, alloc_size);
  if (hdr->buff_offset == kOwnBlock) {
    GiveBlock(hdr, alloc_size);
    return;
  }
  char* buffer = reinterpret_cast<char*>(hdr) - hdr->buff_offset;
  if (--InUse(buffer) != 0) return;
  // A buffer stays while it is the current buffer of any subsystem, not only
  // of the one the piece is freed under: a piece freed under another
  // subsystem must not hand back a buffer that its owner still carves from.
  for (const per_sbs_data_t& s : sbs_data) {
    if (s.cur_small_block_buff_ptr == buffer) return;
  }
  GiveBlock(buffer, kBlockUnit);
}

void rdm_free_checked(int sbs, void* blkptr) {
  // The header stays readable: the pools keep their own links there.
  Poison(blkptr, (static_cast<block_hdr_t*>(blkptr) - 1)->alloc_size - sizeof(block_hdr_t));
  rdm_free(sbs, blkptr);
}

unsigned rdm_free_freelists(void) { return EmptyFreeLists(); }

uint32_t rdm_charged_size(const void* blkptr) { return (static_cast<const block_hdr_t*>(blkptr) - 1)->alloc_size; }

}  // extern "C"
