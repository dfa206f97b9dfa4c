// Record data manager: records, owners, links and finds; hashed indexes.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/rdm.h"

namespace {

bool rdm_ddc_init_done = false;
rdm__index_t* root_index_ptr = nullptr;
int last_dt = -1;
obj_hdr_t* dt_root = nullptr;

obj_hdr_t* Hdr(void* optr) { return static_cast<obj_hdr_t*>(optr) - 1; }
void* Rec(obj_hdr_t* h) { return h + 1; }

bool IsSentinel(const obj_link_t* l) { return l->partnerp == nullptr; }

void InitQhead(obj_qhead_t* q, int dtype) {
  q->upl = q->downl = nullptr;
  q->ql.flink = q->ql.blink = &q->ql;
  q->ql.partnerp = nullptr;
  q->ql.pairp = nullptr;
  q->ql.seq_nr = 0;
  q->cur_seq_nr = 1;
  q->dtype = dtype;
}

// "a is at or after b" with wrap-around over 32 bits.
bool AtOrAfter(uint32_t a, uint32_t b) { return static_cast<uint32_t>(a - b) < 0x7FFFFFFFu; }

obj_qhead_t* FindQhead(obj_hdr_t* r, int dtype) {
  if (r->cached_qheadp && r->cached_qheadp->dtype == dtype) return r->cached_qheadp;
  obj_qhead_t* q = &r->qh1;
  for (;;) {
    if (q->dtype == dtype) break;
    obj_qhead_t** child = dtype > q->dtype ? &q->upl : &q->downl;
    if (!*child) {
      auto* n = static_cast<obj_qhead_t*>(rdm_malloc(env_sbs_rdm, sizeof(obj_qhead_t)));
      InitQhead(n, dtype);
      *child = n;
      q = n;
      break;
    }
    q = *child;
  }
  r->cached_qheadp = q;
  return q;
}

void Append(obj_qhead_t* q, obj_link_t* l) {
  env_node_counters_t& n = env_node_counters;
  l->seq_nr = q->cur_seq_nr;
  l->blink = q->ql.blink;
  l->flink = &q->ql;
  q->ql.blink->flink = l;
  q->ql.blink = l;
  ++n.rdm_malloc_zzz;
  uint32_t spread = l->seq_nr - q->ql.flink->seq_nr;
  if (spread > n.rdm_malloc_zzz_bytes) n.rdm_malloc_zzz_bytes = spread;
  if (l->seq_nr > n.rdm_free_zzz_bytes) n.rdm_free_zzz_bytes = l->seq_nr;
  q->cur_seq_nr = q->cur_seq_nr >= 0xFFFFFFFEu ? 1 : q->cur_seq_nr + 1;
}

// The record whose queue holds this half of a pair.
obj_hdr_t* HolderOf(obj_link_t* half) {
  obj_link_pair_t* p = half->pairp;
  return (half == &p->links[0] ? p->links[1] : p->links[0]).partnerp;
}

void TakeOut(obj_link_t* half) {
  obj_hdr_t* holder = HolderOf(half);
  if (holder->cached_linkp == half) holder->cached_linkp = half->flink;
  half->blink->flink = half->flink;
  half->flink->blink = half->blink;
  half->flink = half->blink = half;
  ++env_node_counters.rdm_free_zzz;
}

// Puts a pair between a and b: the first half in a's queue leads to b.
void LinkPair(obj_link_pair_t* pair, obj_hdr_t* a, obj_hdr_t* b) {
  pair->links[0].partnerp = b;
  pair->links[0].pairp = pair;
  pair->links[1].partnerp = a;
  pair->links[1].pairp = pair;
  Append(FindQhead(a, b->dtype), &pair->links[0]);
  Append(FindQhead(b, a->dtype), &pair->links[1]);
}

void RegisterOwnTypes() {
  if (rdm_ddc_init_done) return;
  rdm_ddc_init_done = true;
  static const char* const hdr_def[] = {"%ULlh_cnt", ""};
  static const char* const list_def[] = {
      "%O(void)*l_self%ULl_sbs%UWl_initial%ULl_current%ULl_free%ULl_dtype%ULl_bufsiz%ULl_gets%O(void)*l_ownerp"
      "%O(void)*l_free_list",
      ""};
  ddc_define_ds("rdm_hdr_t", 201, 4, hdr_def);
  ddc_define_ds("rdm_list_t", 202, 40, list_def);
}

obj_hdr_t* RootOf(int dtype) {
  if (dtype == last_dt && dt_root) return dt_root;
  if (!root_index_ptr) root_index_ptr = rdm_index_create(offsetof(obj_hdr_t, dtype), 4);
  int32_t key = dtype;
  uint32_t ctx = 0;
  auto* root = static_cast<obj_hdr_t*>(rdm_index_lookup(root_index_ptr, &key, &ctx));
  if (!root) {
    root = static_cast<obj_hdr_t*>(rdm_malloc(env_sbs_rdm, sizeof(obj_hdr_t)));
    std::memset(root, 0, sizeof *root);
    InitQhead(&root->qh1, dtype);
    root->parent = root;
    root->dtype = dtype;
    root->sbs = env_sbs_rdm;
    root->cached_linkp = &root->qh1.ql;
    root->cached_qheadp = &root->qh1;
    rdm_index_insert(root_index_ptr, root);
  }
  last_dt = dtype;
  dt_root = root;
  return root;
}

void DeleteLinks(obj_hdr_t* r, obj_qhead_t* q) {
  while (q->ql.flink != &q->ql) {
    obj_link_t* l = q->ql.flink;
    obj_hdr_t* partner = l->partnerp;
    if (partner->parent == r && partner != r) {
      rdm_delete_record(partner->sbs, Rec(partner));
    } else {
      obj_link_pair_t* pair = l->pairp;
      TakeOut(&pair->links[0]);
      TakeOut(&pair->links[1]);
      if (pair != &r->parent_link_pair && pair != &partner->parent_link_pair) rdm_free(env_sbs_rdm, pair);
    }
  }
}

void DeleteSubtree(obj_hdr_t* r, obj_qhead_t* q) {
  if (!q) return;
  DeleteSubtree(r, q->upl);
  DeleteSubtree(r, q->downl);
  DeleteLinks(r, q);
  if (r->cached_qheadp == q) r->cached_qheadp = &r->qh1;
  rdm_free(env_sbs_rdm, q);
}

// Index helpers.
uint32_t Hash(const uint8_t* key, uint32_t len) {
  uint32_t h = 0;
  for (uint32_t i = 0; i < len; ++i) {
    int8_t b = static_cast<int8_t>(key[i]);
    if (b == 0) continue;
    h = h * 37 + static_cast<uint32_t>(static_cast<int32_t>(b));
  }
  return h % RDM_INDEX_BUCKETS;
}

const uint8_t* KeyOf(const rdm__index_t* x, const void* entry) {
  return static_cast<const uint8_t*>(entry) + x->key_offset;
}

// Sign of (k - e).
int Compare(const rdm__index_t* x, const uint8_t* k, const uint8_t* e) {
  if (x->key_len == 4) {
    uint32_t a, b;
    std::memcpy(&a, k, 4);
    std::memcpy(&b, e, 4);
    int32_t d = static_cast<int32_t>(a - b);
    return d < 0 ? -1 : d > 0 ? 1 : 0;
  }
  return std::memcmp(k, e, x->key_len);
}

// The link that points at the element where a search for (key, stamp) stops.
rdm__idxent_t** Search(rdm__index_t* x, const uint8_t* key, uint32_t stamp) {
  rdm__idxent_t** pp = &x->queues[Hash(key, x->key_len)];
  while (*pp) {
    int c = Compare(x, key, KeyOf(x, (*pp)->p_entry));
    if (c > 0) break;                        // entry key smaller than the key
    if (c == 0 && (*pp)->ctxt > stamp) break;  // equal key, later stamp
    pp = &(*pp)->p_next;
  }
  return pp;
}

}  // namespace

extern "C" {

void* rdm_create_record(int sbs, void* ownerp, int dtype) {
  return rdm_create_record_sized(sbs, ownerp, dtype, ddc_dtype_to_size(dtype));
}

void* rdm_create_record_sized(int sbs, void* ownerp, int dtype, size_t size) {
  static_assert(sizeof(obj_hdr_t) % 8 == 0, "a record after its header keeps the pieces' 8-byte alignment");
  RegisterOwnTypes();
  obj_hdr_t* owner = ownerp ? Hdr(ownerp) : RootOf(dtype);
  auto* h = static_cast<obj_hdr_t*>(rdm_malloc(sbs, sizeof(obj_hdr_t) + size));
  InitQhead(&h->qh1, owner->dtype);
  h->parent = owner;
  h->dtype = dtype;
  h->sbs = sbs;
  h->cached_linkp = &h->qh1.ql;
  h->cached_qheadp = &h->qh1;
  LinkPair(&h->parent_link_pair, owner, h);
  return Rec(h);
}

void rdm_delete_record(int sbs, void* optr) {
  if (!optr) std::abort();
  obj_hdr_t* r = Hdr(optr);
  DeleteSubtree(r, r->qh1.upl);
  DeleteSubtree(r, r->qh1.downl);
  r->qh1.upl = r->qh1.downl = nullptr;
  r->cached_qheadp = &r->qh1;
  DeleteLinks(r, &r->qh1);
  rdm_free_checked(sbs, r);
}

void rdm_link(void* optr1, void* optr2) {
  obj_hdr_t* a = optr1 ? Hdr(optr1) : RootOf(Hdr(optr2)->dtype);
  obj_hdr_t* b = optr2 ? Hdr(optr2) : RootOf(Hdr(optr1)->dtype);
  auto* pair = static_cast<obj_link_pair_t*>(rdm_malloc(env_sbs_rdm, sizeof(obj_link_pair_t)));
  LinkPair(pair, a, b);
}

void rdm_unlink(void* optr1, void* optr2) {
  obj_hdr_t* a = optr1 ? Hdr(optr1) : RootOf(Hdr(optr2)->dtype);
  obj_hdr_t* b = optr2 ? Hdr(optr2) : RootOf(Hdr(optr1)->dtype);
  obj_qhead_t* q = FindQhead(a, b->dtype);
  obj_link_t* l = q->ql.flink;
  while (l != &q->ql && l->partnerp != b) l = l->flink;
  knl_assert(l != &q->ql, "linkp != &qheadp->ql", __FILE__, __LINE__);
  obj_link_pair_t* pair = l->pairp;
  TakeOut(&pair->links[0]);
  TakeOut(&pair->links[1]);
  rdm_free(env_sbs_rdm, pair);
}

void* rdm_find(void* ass_optr, int dtype, uint32_t* ctxtp) {
  obj_hdr_t* r = ass_optr ? Hdr(ass_optr) : RootOf(dtype);
  uint32_t ctx = *ctxtp;
  obj_link_t* start = nullptr;
  obj_link_t* c = r->cached_linkp;
  obj_qhead_t* q;
  if (ctx != 0 && c && !IsSentinel(c) && AtOrAfter(ctx, c->seq_nr) && c->partnerp->dtype == dtype) {
    start = c;
    q = nullptr;
  } else {
    q = FindQhead(r, dtype);
    start = q->ql.flink;
  }
  for (obj_link_t* l = start; !IsSentinel(l); l = l->flink) {
    if (ctx == 0 || AtOrAfter(l->seq_nr, ctx)) {
      r->cached_linkp = l;
      *ctxtp = l->seq_nr + 1;
      return Rec(l->partnerp);
    }
  }
  return nullptr;
}

void* rdm_find_match(void* ass_optr, int dtype, uint32_t* ctxtp, uint32_t moffset, uint32_t msize,
                     const void* mvalptr) {
  for (;;) {
    void* rec = rdm_find(ass_optr, dtype, ctxtp);
    if (!rec || std::memcmp(static_cast<char*>(rec) + moffset, mvalptr, msize) == 0) return rec;
  }
}

void* rdm_find_match_pointer(void* ass_optr, int dtype, uint32_t* ctxtp, uint32_t moffset, uintptr_t mvalue) {
  obj_hdr_t* r = ass_optr ? Hdr(ass_optr) : RootOf(dtype);
  obj_link_t* saved = r->cached_linkp;
  uint32_t ctx = *ctxtp;
  for (;;) {
    void* rec = rdm_find(ass_optr, dtype, &ctx);
    if (!rec) {
      r->cached_linkp = saved;
      return nullptr;
    }
    uintptr_t v;
    std::memcpy(&v, static_cast<char*>(rec) + moffset, sizeof v);
    if (v == mvalue) {
      *ctxtp = ctx;
      return rec;
    }
  }
}

void* rdm_parent(void* child_optr) { return Rec(Hdr(child_optr)->parent); }

rdm__index_t* rdm_index_create(uint32_t key_offset, uint32_t key_len) {
  auto* x = static_cast<rdm__index_t*>(rdm_calloc(env_sbs_rdm, sizeof(rdm__index_t)));
  x->key_offset = key_offset;
  x->key_len = key_len;
  return x;
}

void rdm_index_insert(rdm__index_t* p_index, void* p_entry) {
  p_index->ctxt = p_index->ctxt == 0xFFFFFFFFu ? 1 : p_index->ctxt + 1;
  auto* e = static_cast<rdm__idxent_t*>(rdm_malloc(env_sbs_rdm, sizeof(rdm__idxent_t)));
  e->p_entry = p_entry;
  e->ctxt = p_index->ctxt;
  rdm__idxent_t** pp = Search(p_index, KeyOf(p_index, p_entry), e->ctxt);
  e->p_next = *pp;
  *pp = e;
}

void rdm_index_remove(rdm__index_t* p_index, void* p_entry) {
  rdm__idxent_t** pp = Search(p_index, KeyOf(p_index, p_entry), 0);
  while (*pp && (*pp)->p_entry != p_entry) pp = &(*pp)->p_next;
  if (!*pp) return;
  rdm__idxent_t* e = *pp;
  *pp = e->p_next;
  rdm_free(env_sbs_rdm, e);
}

void* rdm_index_lookup(rdm__index_t* p_index, const void* p_key, uint32_t* p_ctxt) {
  const uint8_t* key = static_cast<const uint8_t*>(p_key);
  rdm__idxent_t** pp = Search(p_index, key, *p_ctxt);
  if (*pp && Compare(p_index, key, KeyOf(p_index, (*pp)->p_entry)) == 0) {
    *p_ctxt = (*pp)->ctxt;
    return (*pp)->p_entry;
  }
  return nullptr;
}

}  // extern "C"
