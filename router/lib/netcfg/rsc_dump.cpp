// Dumps of the routing layer's declaration lists, event-mask lists and
// key-range trees to its trace, for following what a declaration or a
// message changed. A dump writes its records only when its opening trace
// line is selected.
#include "router/lib/netcfg/rsc_dump.h"

#include <cstdio>

#include "router/lib/kernel/err.h"
#include "router/lib/netcfg/ncf.h"

namespace {

constexpr int kSbs = env_sbs_rsc;
constexpr uint32_t kHexMax = 40;

// The opening line of a dump: written like any trace point; true when it
// is selected, so that the dump goes on.
#define RSC_DUMP_OPENING(result, text, arg)                                                    \
  do {                                                                                         \
    static uint32_t gen_ = 0;                                                                  \
    static int on_ = 0;                                                                        \
    (result) = false;                                                                          \
    if (err_global_trace_id) {                                                                 \
      const uint32_t w_ = err_trace_generation();                                              \
      if (w_ != gen_) {                                                                        \
        on_ = err_new_check_trace_state(kSbs, __FILE__, __func__, (text));                     \
        gen_ = w_;                                                                             \
      }                                                                                        \
      if (on_ || err_trace_log_enabled) err_new_write_trace(kSbs, __FILE__, __func__, __LINE__, (text), on_, (arg)); \
      (result) = on_ != 0;                                                                     \
    }                                                                                          \
  } while (0)

const char* NodeName(const ncf_ndb_t* n) { return n ? n->ndb_name.c_str() : "-"; }

unsigned long Address(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

uint32_t KeyLength(const std::vector<rsc_ksd_t>& ksd) {
  uint32_t len = 0;
  for (const rsc_ksd_t& k : ksd) len += k.ksd_length;
  return len;
}

}  // namespace

const char* rsc_dump_hex(uint32_t len, const uint8_t* val) {
  static char text[2 * kHexMax + 1];
  text[0] = '\0';
  if (!val) return text;
  const uint32_t n = len < kHexMax ? len : kHexMax;
  for (uint32_t i = 0; i < n; ++i) std::snprintf(text + 2 * i, 3, "%02x", val[len - 1 - i]);
  return text;
}

void rsc_dump_dpb(const char* str, const std::vector<std::unique_ptr<rsc_dpb_t>>& list_hdr, bool requesters) {
  bool go = false;
  RSC_DUMP_OPENING(go, "DPB dump %s", str);
  if (!go) return;
  int nr = 0;
  for (const auto& d : list_hdr) {
    if (((d->dpb_dclflg & RSC_DCL_CLIENT) != 0) != requesters) continue;
    ++nr;
    ERR_TRACE(kSbs, "DPB(%d) %lX, pid %d, chan %d", nr, Address(d.get()), static_cast<int>(d->dpb_pid),
              static_cast<int>(d->dpb_chan));
    ERR_TRACE(kSbs, "DPB(%d) %lX, krid %X", nr, Address(d.get()), d->dpb_krid);
    ERR_TRACE(kSbs, "DPB - EVTNAM %s", d->dpb_evtnam.c_str());
  }
}

void rsc_dump_ems(const char* str, const std::vector<std::unique_ptr<rsc_ems_t>>& emshdr, uint32_t kind) {
  bool go = false;
  RSC_DUMP_OPENING(go, "EMS dump %s", str);
  if (!go) return;
  int nr = 0;
  for (const auto& e : emshdr) {
    rsc_check_ems_block(e.get());
    if (e->kind != kind) continue;
    ++nr;
    ERR_TRACE(kSbs, "EMS(%d) %lX, node  %s", nr, Address(e.get()), NodeName(e->ems_ndbe));
    ERR_TRACE(kSbs, " qbx-mask %s", rsc_dump_hex(sizeof e->ems_qbx_evtnum, e->ems_qbx_evtnum));
    ERR_TRACE(kSbs, " user-mask %s", rsc_dump_hex(sizeof e->ems_user_evtnum, e->ems_user_evtnum));
    // The names: a length byte, then the characters; one that runs past the
    // table ends the list.
    size_t at = 0;
    for (uint32_t i = 0; i < e->ems_nr_evtnams && at < e->ems_evtnamtab.size(); ++i) {
      const size_t n = e->ems_evtnamtab[at];
      if (at + 1 + n > e->ems_evtnamtab.size()) break;
      ERR_TRACE(kSbs, " evtnam %.*s", static_cast<int>(n),
                reinterpret_cast<const char*>(e->ems_evtnamtab.data() + at + 1));
      at += 1 + n;
    }
  }
}

void rsc_dump_tree(const char* str, const rsc_fad_t* fadadr) {
  bool go = false;
  RSC_DUMP_OPENING(go, "KRB tree dump %s", str);
  if (!go || !fadadr) return;
  struct Walk {
    uint32_t key_len;
  } walk{KeyLength(fadadr->tree.ksd)};
  rsc_traverse_tree(fadadr->fad_facid, [](rsc_node_header_t* n, void* param) {
    const rsc_krb_t* k = rsc_node_krb(n);
    const uint32_t key_len = static_cast<const Walk*>(param)->key_len;
    if (const rsc_bpsb_t* p = k->krb_pri_act_bpsbptr) {
      ERR_TRACE(kSbs, "KRB primary node %s, krid %X sts %X", NodeName(p->bpsb_ndbptr), p->bpsb_krid, k->krb_sts);
    } else {
      ERR_TRACE(kSbs, "KRB has no primary active node");
    }
    if (const rsc_bpsb_t* s = k->krb_sec_act_bpsbptr)
      ERR_TRACE(kSbs, "KRB shadow active node %s, krid %X sts %X", NodeName(s->bpsb_ndbptr), s->bpsb_krid, k->krb_sts);
    const uint32_t lo = key_len < k->krb_low_bound.size() ? key_len : static_cast<uint32_t>(k->krb_low_bound.size());
    const uint32_t hi = key_len < k->krb_high_bound.size() ? key_len : static_cast<uint32_t>(k->krb_high_bound.size());
    ERR_TRACE(kSbs, "KRB low : %s", rsc_dump_hex(lo, k->krb_low_bound.data()));
    ERR_TRACE(kSbs, "KRB high: %s", rsc_dump_hex(hi, k->krb_high_bound.data()));
    return 1;
  }, &walk);
}

void rsc_dump_all(void) {
  for (ncf_fdb_t* f : g_ncf_fdbs) {
    const rsc_fad_t* d = rsc_get_fad_or_null(f);
    if (!d) continue;
    if (f->fdb_attr & FDB_AT_IS_FE) rsc_dump_dpb("for requesters", d->dpbs, true);
    if (f->fdb_attr & FDB_AT_IS_BE) rsc_dump_dpb("for servers", d->dpbs, false);
    if (f->fdb_attr & FDB_AT_IS_RTR) {
      rsc_dump_ems("for frontends", d->ems, 1);
      rsc_dump_ems("for backends", d->ems, 2);
      rsc_dump_tree("", d);
    }
  }
}
