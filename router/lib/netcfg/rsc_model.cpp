// The routing core's data model: state texts, key definitions and key
// comparison, access codes, key-range ids, and the height-balanced tree of
// a router's key ranges.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/netcfg/rsc.h"
#include "router/lib/netcfg/rsc_engine.h"

uint32_t rsc_ga_kritab[RSC_MAX_KRIDS];

namespace {

bool g_kritab_set = false;

template <typename T>
T Read(const uint8_t* p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
int Cmp(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

const char* rsc_state_text(uint32_t state) {
  static const char kText[16][12] = {"WT_TR_OK   ", "WT_QUORUM  ", "LCL_REC    ", "LCL_REC_FAI", "LCL_REC_ICP",
                                     "LCL_REC_CPL", "SHD_REC    ", "SHD_REC_FAI", "SHD_REC_ICP", "SHD_REC_CPL",
                                     "CATCHUP    ", "STANDBY    ", "ACTIVE     ", "PRI_ACT    ", "SEC_ACT    ",
                                     "REMEMBER   "};
  return state < 16 ? kText[state] : "?";
}

bool rsc_ksd_type(const rsc_open_seg_t& seg, uint32_t* dtyp) {
  static const uint32_t kSigned[] = {rsc_dt_sb, rsc_dt_sw, rsc_dt_sl, rsc_dt_sq};
  static const uint32_t kUnsigned[] = {rsc_dt_ub, rsc_dt_uw, rsc_dt_ul, rsc_dt_uq};
  if (seg.ks_type == 2) {
    *dtyp = rsc_dt_c;
    return true;
  }
  if (seg.ks_type > 1) return false;
  int index;
  switch (seg.ks_length) {
    case 1: index = 0; break;
    case 2: index = 1; break;
    case 4: index = 2; break;
    case 8: index = 3; break;
    default: return false;
  }
  *dtyp = seg.ks_type == 0 ? kSigned[index] : kUnsigned[index];
  return true;
}

bool rsc_verify_keydef(const std::vector<rsc_open_seg_t>& segs) {
  uint32_t dtyp;
  for (const rsc_open_seg_t& s : segs)
    if (!rsc_ksd_type(s, &dtyp)) return false;
  return true;
}

uint32_t rsc_type_width(uint32_t dtyp) {
  switch (dtyp) {
    case rsc_dt_ul: case rsc_dt_sl: return 4;
    case rsc_dt_uw: case rsc_dt_sw: return 2;
    case rsc_dt_ub: case rsc_dt_sb: return 1;
    case rsc_dt_uq: case rsc_dt_sq: return 8;
    case rsc_dt_c: return 0;
    default: return UINT32_MAX;
  }
}

void rsc_check_ksd_block(const rsc_ksd_t* d) {
  if (!d) KNL_DIE("RSC__INVALBLADR");
  if (d->ksd_blid != RSC_KSD_TAG) KNL_DIE("RSC__INVALBLID");
}

void rsc_check_ems_block(const rsc_ems_t* ems) {
  if (!ems) KNL_DIE("RSC__INVALBLADR");
}

rsc_ems_t* rsc_allocate_ems(rsc_fad_t* d) {
  d->ems.push_back(std::make_unique<rsc_ems_t>());
  rsc_ems_t* e = d->ems.back().get();
  e->ems_blid = RSC_EMS_TAG;
  return e;
}

void rsc_deallocate_ems(rsc_ems_t* ems) {
  rsc_check_ems_block(ems);
  ems->ems_evtnamtab.clear();
  for (const auto& d : rsc_all_fads()) {
    auto& v = d->ems;
    auto at = std::find_if(v.begin(), v.end(), [ems](const auto& e) { return e.get() == ems; });
    if (at == v.end()) continue;
    v.erase(at);
    return;
  }
}

rsc_tpsb_t* rsc_find_tpsb(rsc_ppb_t* p, const ncf_ndb_t* n) {
  for (auto& t : p->tpsbs)
    if (t->tpsb_ndbptr == n) return t.get();
  return nullptr;
}

rsc_tpsb_t* rsc_create_tpsb(rsc_ppb_t* p, ncf_ndb_t* n) {
  auto t = std::make_unique<rsc_tpsb_t>();
  t->tpsb_ndbptr = n;
  t->tpsb_ppbptr = p;
  p->tpsbs.push_back(std::move(t));
  return p->tpsbs.back().get();
}

rsc_bpsb_t* rsc_find_bpsb(rsc_krb_t* k, const ncf_ndb_t* n) {
  for (auto& b : k->bpsbs)
    if (b->bpsb_ndbptr == n) return b.get();
  return nullptr;
}

uint32_t rsc_get_key_length(const std::vector<rsc_ksd_t>& ksd) {
  uint32_t n = 0;
  for (const rsc_ksd_t& d : ksd) {
    rsc_check_ksd_block(&d);
    n += d.ksd_length;
  }
  return n;
}

uint32_t rsc_get_min_msglen(const std::vector<rsc_ksd_t>& ksd) {
  uint32_t n = 0;
  for (const rsc_ksd_t& d : ksd) {
    rsc_check_ksd_block(&d);
    if (d.ksd_offset + d.ksd_length > n) n = d.ksd_offset + d.ksd_length;
  }
  return n;
}

int rsc_compare_key_func(const std::vector<rsc_ksd_t>& ksd, const uint8_t* key1, const uint8_t* key2,
                         bool concatenated) {
  uint32_t at = 0;
  for (const rsc_ksd_t& d : ksd) {
    const uint8_t* a = concatenated ? key1 + at : key1 + d.ksd_offset;
    const uint8_t* b = key2 + at;
    int c;
    switch (d.ksd_dtyp) {
      case rsc_dt_ul: c = Cmp(Read<uint32_t>(a), Read<uint32_t>(b)); break;
      case rsc_dt_ub: c = Cmp(a[0], b[0]); break;
      case rsc_dt_sl: c = Cmp(Read<int32_t>(a), Read<int32_t>(b)); break;
      case rsc_dt_sb: c = Cmp(static_cast<int8_t>(a[0]), static_cast<int8_t>(b[0])); break;
      case rsc_dt_uw: c = Cmp(Read<uint16_t>(a), Read<uint16_t>(b)); break;
      case rsc_dt_sw: c = Cmp(Read<int16_t>(a), Read<int16_t>(b)); break;
      case rsc_dt_c: {
        const int m = memcmp(a, b, d.ksd_length);
        c = m < 0 ? -1 : (m > 0 ? 1 : 0);
        break;
      }
      // 8-byte integers are compared as integers too.
      case rsc_dt_uq: c = Cmp(Read<uint64_t>(a), Read<uint64_t>(b)); break;
      case rsc_dt_sq: c = Cmp(Read<int64_t>(a), Read<int64_t>(b)); break;
      default: {
        char text[96];
        std::snprintf(text, sizeof text, "Invalid DDC type %d len %d offset %d", static_cast<int>(d.ksd_dtyp),
                      static_cast<int>(d.ksd_length), static_cast<int>(d.ksd_offset));
        KNL_DIE(text);
      }
    }
    if (c) return c;
    at += d.ksd_length;
  }
  return 0;
}

uint32_t rsc_hash_access_str(const char* str, size_t len) {
  uint8_t acc[4] = {0, 0, 0, 0};
  for (size_t i = 0; str && i < len; ++i) acc[i % 4] = static_cast<uint8_t>(acc[i % 4] + static_cast<uint8_t>(str[i]));
  const uint32_t v = acc[0] | (static_cast<uint32_t>(acc[1]) << 8) | (static_cast<uint32_t>(acc[2]) << 16) |
                     (static_cast<uint32_t>(acc[3]) << 24);
  return ~v;
}

void rsc_reset_krids(void) {
  for (uint32_t i = 0; i < RSC_MAX_KRIDS; ++i) rsc_ga_kritab[i] = i;
  g_kritab_set = true;
}

qbx_status_t rsc_get_next_krid(uint32_t kind, uint32_t* krid) {
  if (!g_kritab_set) rsc_reset_krids();
  for (uint32_t i = 0; i < RSC_MAX_KRIDS; ++i) {
    if ((rsc_ga_kritab[i] >> 24) != 0) continue;
    rsc_ga_kritab[i] = (kind << 24) | (rsc_ga_kritab[i] & 0xFFFFFFu);
    *krid = rsc_ga_kritab[i];
    return QBX_STS_OK;
  }
  return QBX_STS_NOMOREPRT;
}

void rsc_free_krid(uint32_t krid) {
  const uint32_t slot = rsc_krid_slot(krid);
  if (slot >= RSC_MAX_KRIDS || rsc_ga_kritab[slot] != krid) KNL_DIE("QBX_STS_ILLKRIDVAL");
  rsc_ga_kritab[slot] = (krid + 0x10000u) & 0xFFFFFFu;
}

// --- AVL tree --------------------------------------------------------------

namespace {

using Node = rsc_node_header_t;

// Rotations that repair a subtree leaning by 2 towards `left`; the new
// root of the subtree.
Node* RepairLeft(Node* p) {
  Node* l = p->left_link;
  if (l->balance <= 0) {  // single right rotation
    p->left_link = l->right_link;
    l->right_link = p;
    p->balance = l->balance = 0;
    return l;
  }
  Node* g = l->right_link;  // double rotation
  l->right_link = g->left_link;
  p->left_link = g->right_link;
  g->left_link = l;
  g->right_link = p;
  l->balance = g->balance == 1 ? -1 : 0;
  p->balance = g->balance == -1 ? 1 : 0;
  g->balance = 0;
  return g;
}

Node* RepairRight(Node* p) {
  Node* r = p->right_link;
  if (r->balance >= 0) {
    p->right_link = r->left_link;
    r->left_link = p;
    p->balance = r->balance = 0;
    return r;
  }
  Node* g = r->left_link;
  r->left_link = g->right_link;
  p->right_link = g->left_link;
  g->right_link = r;
  g->left_link = p;
  r->balance = g->balance == -1 ? 1 : 0;
  p->balance = g->balance == 1 ? -1 : 0;
  g->balance = 0;
  return g;
}

// Inserts below *link; true when the subtree there has grown.
qbx_status_t Insert(Node** link, const void* key, uint32_t flags, rsc_tree_cmp_t cmp, Node* node, const void* user,
                    bool* grown) {
  Node* p = *link;
  if (!p) {
    node->left_link = node->right_link = nullptr;
    node->balance = 0;
    *link = node;
    *grown = true;
    return QBX_STS_OK;
  }
  const int c = cmp(key, p, user);
  if (c == 0 && !(flags & 1u)) {
    *grown = false;
    return RSC_I_DUPLICATE;
  }
  const bool right = c > 0;
  qbx_status_t sts = Insert(right ? &p->right_link : &p->left_link, key, flags, cmp, node, user, grown);
  if (sts != QBX_STS_OK || !*grown) return sts;
  p->balance = static_cast<int16_t>(p->balance + (right ? 1 : -1));
  if (p->balance == 0) {
    *grown = false;
  } else if (p->balance == 2) {
    *link = RepairRight(p);
    *grown = false;
  } else if (p->balance == -2) {
    *link = RepairLeft(p);
    *grown = false;
  }
  return QBX_STS_OK;
}

}  // namespace

qbx_status_t lib_insert_tree(rsc_node_header_t** root, const void* key, uint32_t flags, rsc_tree_cmp_t cmp,
                             rsc_node_header_t* node, const void* user) {
  Node* r = *root;
  bool grown = false;
  const qbx_status_t sts = Insert(&r, key, flags, cmp, node, user, &grown);
  if (sts == QBX_STS_OK) *root = r;
  return sts;
}

qbx_status_t lib_lookup_tree(rsc_node_header_t* root, const void* key, rsc_tree_cmp_t cmp, rsc_node_header_t** out,
                             const void* user) {
  for (Node* p = root; p;) {
    const int c = cmp(key, p, user);
    if (c == 0) {
      *out = p;
      return QBX_STS_OK;
    }
    p = c > 0 ? p->right_link : p->left_link;
  }
  *out = nullptr;
  return RSC_I_NOTFOUND;
}

int lib_traverse_tree(rsc_node_header_t* root, rsc_tree_act_t action, void* user) {
  if (!root) return 1;
  int r = lib_traverse_tree(root->left_link, action, user);
  if (r <= 0) return r;
  if ((r = action(root, user)) <= 0) return r;
  return lib_traverse_tree(root->right_link, action, user);
}

// --- The key-range tree ----------------------------------------------------

namespace {

rsc_krb_t* Krb(rsc_node_header_t* n) { return reinterpret_cast<rsc_krb_t*>(n); }

int CompareRanges(const void* key, const rsc_node_header_t* node, const void* user) {
  const auto* t = static_cast<const rsc_tree_t*>(user);
  const auto* a = static_cast<const rsc_krb_t*>(key);
  const auto* b = reinterpret_cast<const rsc_krb_t*>(node);
  const int lc = rsc_compare_key_func(t->ksd, a->krb_low_bound.data(), b->krb_low_bound.data(), true);
  const int hc = rsc_compare_key_func(t->ksd, a->krb_high_bound.data(), b->krb_high_bound.data(), true);
  if (lc != hc) KNL_DIE("lc == hc");
  return lc;
}

template <bool Concatenated>
rsc_krb_t* Search(const rsc_tree_t* t, const uint8_t* key, rsc_krb_t** below) {
  if (below) *below = nullptr;
  for (rsc_krb_t* p = t->root; p;) {
    if (rsc_compare_key_func(t->ksd, key, p->krb_high_bound.data(), Concatenated) > 0) {
      if (below) *below = p;
      p = Krb(p->krb_tree_hdr.right_link);
    } else if (rsc_compare_key_func(t->ksd, key, p->krb_low_bound.data(), Concatenated) >= 0) {
      return p;
    } else {
      p = Krb(p->krb_tree_hdr.left_link);
    }
  }
  return nullptr;
}

void PostOrder(rsc_node_header_t* n, std::vector<rsc_krb_t*>* out) {
  if (!n) return;
  PostOrder(n->left_link, out);
  PostOrder(n->right_link, out);
  out->push_back(Krb(n));
}

}  // namespace

void rsc_lib_insert_tree(rsc_tree_t* t, rsc_krb_t* krb) {
  rsc_node_header_t* root = t->root ? &t->root->krb_tree_hdr : nullptr;
  const qbx_status_t sts = lib_insert_tree(&root, krb, 0, CompareRanges, &krb->krb_tree_hdr, t);
  if (sts != QBX_STS_OK) KNL_DIE(err_qbx_message_text(sts));
  t->root = Krb(root);
}

rsc_krb_t* rsc_search_krb(const rsc_tree_t* t, const uint8_t* key, rsc_krb_t** below) {
  return Search<true>(t, key, below);
}

rsc_krb_t* rsc_search_krb_offset(const rsc_tree_t* t, const uint8_t* msg) { return Search<false>(t, msg, nullptr); }

int rsc_lib_traverse_tree(const rsc_tree_t* t, rsc_tree_act_t action, void* param) {
  const int sts = lib_traverse_tree(t->root ? &t->root->krb_tree_hdr : nullptr, action, param);
  if (QBX_STATUS_FAILED(sts)) KNL_DIE(err_qbx_message_text(sts));
  return sts;
}

std::vector<rsc_krb_t*> rsc_tree_detach(rsc_tree_t* t) {
  std::vector<rsc_krb_t*> out;
  PostOrder(t->root ? &t->root->krb_tree_hdr : nullptr, &out);
  t->root = nullptr;
  return out;
}

std::vector<uint8_t> rsc_generate_key_msg(const std::vector<rsc_ksd_t>& ksd, const uint8_t* low,
                                          const uint8_t* high) {
  std::string fmt;
  for (const rsc_ksd_t& d : ksd) {
    const char* notation;
    switch (d.ksd_dtyp) {
      case rsc_dt_ul: notation = "UL"; break;
      case rsc_dt_sl: notation = "SL"; break;
      case rsc_dt_uw: notation = "UW"; break;
      case rsc_dt_sw: notation = "SW"; break;
      case rsc_dt_ub: notation = "UB"; break;
      case rsc_dt_sb: notation = "SB"; break;
      case rsc_dt_uq: notation = "UQ"; break;
      case rsc_dt_sq: notation = "SQ"; break;
      default: notation = "C"; break;
    }
    const uint32_t w = rsc_type_width(d.ksd_dtyp);
    fmt += '%';
    if (w == 0 || w == UINT32_MAX ? d.ksd_length >= 2 : d.ksd_length >= 2 * w) fmt += std::to_string(d.ksd_length);
    fmt += notation;
  }
  std::vector<uint8_t> out(fmt.begin(), fmt.end());
  out.insert(out.end(), fmt.begin(), fmt.end());
  out.push_back(0);
  const size_t start = out.size();
  uint32_t largest = 1;
  for (const uint8_t* bound : {low, high}) {
    uint32_t at = 0;
    for (const rsc_ksd_t& d : ksd) {
      const uint32_t w = rsc_type_width(d.ksd_dtyp);
      const uint32_t align = w >= 2 && w <= 8 ? w : 1;
      largest = std::max(largest, align);
      while ((out.size() - start) % align) out.push_back(0);
      out.insert(out.end(), bound + at, bound + at + d.ksd_length);
      at += d.ksd_length;
    }
  }
  while ((out.size() - start) % largest) out.push_back(0);
  return out;
}

namespace {

// The walk of the key offsets over a message format's fields.
struct KeyWalk {
  std::vector<rsc_ksd_t> ksd;  // working copy; offsets replaced as done
  size_t next = 0;             // the descriptor looked for
  uint64_t remote = 0, local = 0;
  uint32_t mop_flags = 0;
  qbx_status_t result = QBX_STS_MSGFMTTOOSHORT;

  // Descriptor `next` now starts at `at`; checks the order of the next one
  // against its untranslated offset (`strictly`: an equal offset is out of
  // order too).
  void Done(uint32_t at, bool strictly) {
    const uint32_t was = ksd[next].ksd_offset;
    ksd[next].ksd_offset = at;
    if (++next == ksd.size()) {
      result = QBX_STS_OK;
      return;
    }
    const uint32_t following = ksd[next].ksd_offset;
    if (following < was || (strictly && following == was)) result = QBX_STS_BADKSDORDERING;
  }
  bool Busy() const { return result == QBX_STS_MSGFMTTOOSHORT && next < ksd.size(); }

  void Field(int kind, uint32_t n) {
    switch (kind) {
      case DDC_UL: case DDC_SL: case DDC_B: case DDC_T: case DDC_E: Elements(n, 4); break;
      case DDC_UW: case DDC_SW: Elements(n, 2); break;
      case DDC_UB: case DDC_SB: case DDC_C: case DDC_UC: Bytes(n); break;
      case DDC_FL: Flags(n); break;
      default:
        ERR_TRACE(env_sbs_rsc, "rsc__consume_key: Unsupported data type %d", kind);
        result = QBX_STS_UNRECOGMSGFMT;
        break;
    }
  }
  void Elements(uint32_t n, uint32_t size) {
    const uint64_t end = remote + uint64_t{n} * size;
    while (Busy()) {
      const uint64_t off = ksd[next].ksd_offset;
      if (off < remote || off >= end) break;
      if ((off - remote) % size) {
        result = QBX_STS_INCONSTMSGFMT;
        break;
      }
      Done(static_cast<uint32_t>(local + (off - remote)), false);
    }
    local += end - remote;
    remote = end;
  }
  void Bytes(uint32_t n) {
    while (Busy()) {
      const rsc_ksd_t& d = ksd[next];
      if (d.ksd_offset < remote || d.ksd_offset >= remote + n) break;
      const uint64_t into = d.ksd_offset - remote;
      // A segment that starts inside the field must end inside it.
      if (into > 0 && into + d.ksd_length > n) {
        result = QBX_STS_INCONSTMSGFMT;
        break;
      }
      Done(static_cast<uint32_t>(local + into), true);
    }
    remote += n;
    local += n;
  }
  void Flags(uint32_t n) {
    const uint32_t rsize = (mop_flags & DDC_MOP_PACKED) ? (n + 7) / 8 : 4;
    ERR_TRACE(env_sbs_rsc, "rsc__consume_key: remote bitfield size: %u ; local: %u ; type: %s", rsize, 4u, "FL");
    if (Busy()) {
      const rsc_ksd_t& d = ksd[next];
      if (d.ksd_offset == remote) {
        if (d.ksd_length > rsize)
          result = QBX_STS_INCONSTMSGFMT;
        else
          Done(static_cast<uint32_t>(local), false);
      } else if (d.ksd_offset > remote && d.ksd_offset < remote + rsize) {
        result = QBX_STS_INCONSTMSGFMT;
      }
    }
    remote += rsize;
    local += 4;
  }
};

// The fields of a format description in the type-description notation
// ("%<count><kind>[(<type>)]<name>"), each handed to the walk in order
// until its result is settled. The description comes with a frontend's
// message, so it is read here rather than by the kernel's field walk,
// which stops the process on what it cannot read: every kind the key walk
// does not know ends it as an unrecognised format.
void WalkFields(const char* fmt, KeyWalk* w) {
  for (const char* p = std::strchr(fmt, '%'); p && w->Busy(); p = std::strchr(p, '%')) {
    ++p;
    uint64_t count = 0;
    bool digits = false;
    for (; *p >= '0' && *p <= '9'; ++p, digits = true)
      if (count <= UINT32_MAX) count = count * 10 + static_cast<uint32_t>(*p - '0');
    if (!digits) count = 1;
    int kind = -1;
    const char c = *p ? *p++ : '\0';
    const char d = *p;
    switch (c) {
      case 'B': kind = DDC_B; break;
      case 'C': kind = DDC_C; break;
      case 'T': kind = DDC_T; break;
      case 'E': kind = DDC_E; break;
      case 'F': if (d == 'L') kind = DDC_FL, ++p; break;
      case 'S':
        if (d == 'L' || d == 'W' || d == 'B') kind = d == 'L' ? DDC_SL : d == 'W' ? DDC_SW : DDC_SB, ++p;
        break;
      case 'U':
        if (d == 'L' || d == 'W' || d == 'B' || d == 'C')
          kind = d == 'L' ? DDC_UL : d == 'W' ? DDC_UW : d == 'B' ? DDC_UB : DDC_UC, ++p;
        break;
      case 'O': kind = DDC_O; break;
      default: break;
    }
    if (kind == DDC_E || kind == DDC_FL || kind == DDC_O) {
      // The type in parentheses; for flags, the flags' names.
      const size_t n = *p == '(' ? std::strcspn(p + 1, ")%") : 0;
      if (*p != '(' || p[1 + n] != ')') kind = -1;
      else p += n + 2;
    }
    if (*p == '*') kind = DDC_PTR, ++p;  // a pointer
    const size_t name_len = std::strcspn(p, "%");
    const std::string name(p, name_len);
    p += name_len;
    if (kind < 0 || count > UINT32_MAX) {
      ERR_TRACE(env_sbs_rsc, "rsc__consume_key: Unsupported data type in field %s", name.c_str());
      w->result = QBX_STS_UNRECOGMSGFMT;
      return;
    }
    ERR_TRACE(env_sbs_rsc, "rsc__consume_key(field_name %s type 0x%X)", name.c_str(), static_cast<unsigned>(kind));
    w->Field(kind, static_cast<uint32_t>(count));
  }
}

}  // namespace

qbx_status_t rsc_translate_key_offsets(std::vector<rsc_ksd_t>* ksd, const char* msgfmt, uint32_t mop_flags) {
  KeyWalk w;
  w.ksd = *ksd;
  w.mop_flags = mop_flags;
  if (w.ksd.empty()) return QBX_STS_OK;
  if (!msgfmt) return QBX_STS_UNRECOGMSGFMT;
  WalkFields(msgfmt, &w);
  if (w.result == QBX_STS_OK) *ksd = w.ksd;
  return w.result;
}
