// The information classes of the routing core, read by SHOW SERVER ("srv"),
// SHOW REQUESTER ("cli"), SHOW PARTITION ("rpt" a router's key ranges
// with their backends), SHOW PROCESS ("prc" the counter blocks of the
// node's processes) and SHOW SEGMENT ("ksg" the key segments of each
// facility), and the paths of a backend's partitions and of the routers'
// views of them that the transaction manager's key ranges ("bpt") lead to.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/api/api.h"
#include "router/lib/api/api_info.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/netcfg/ncf_info.h"
#include "router/lib/netcfg/rsc_engine.h"

namespace {

using api_info::Field;
using api_info::Visit;

const char* StateName(uint32_t s) {
  static const char* const kNames[16] = {
      "rsc_ps_wt_tr_ok",     "rsc_ps_wt_quorum",    "rsc_ps_lcl_rec",      "rsc_ps_lcl_rec_fail",
      "rsc_ps_lcl_rec_icpl", "rsc_ps_lcl_rec_cpl",  "rsc_ps_shd_rec",      "rsc_ps_shd_rec_fail",
      "rsc_ps_shd_rec_icpl", "rsc_ps_shd_rec_cpl",  "rsc_ps_catchup",      "rsc_ps_standby",
      "rsc_ps_active",       "rsc_ps_pri_act",      "rsc_ps_sec_act",      "rsc_ps_remember"};
  return s < 16 ? kNames[s] : "?";
}

const char* RequesterState(uint32_t s) {
  switch (s) {
    case rsc_rs_notreq: return "rsc_rs_notreq";
    case rsc_rs_wait_keyinf: return "rsc_rs_wait_keyinf";
    case rsc_rs_declared: return "rsc_rs_declared";
    default: return "?";
  }
}

std::string FacName(const ncf_fdb_t* f) {
  return f ? std::string(f->fdb_f_name, strnlen(f->fdb_f_name, sizeof f->fdb_f_name)) : "";
}
std::string NodeName(const ncf_ndb_t* n) { return n ? n->ndb_name : ""; }

// A key as text: each segment by its type (integers in decimal, strings as
// their printable characters), segments joined by "/".
std::string KeyText(const std::vector<rsc_ksd_t>& ksd, const std::vector<uint8_t>& key) {
  std::string out;
  uint32_t at = 0;
  for (const rsc_ksd_t& d : ksd) {
    if (at + d.ksd_length > key.size()) break;
    if (!out.empty()) out += "/";
    const uint8_t* p = key.data() + at;
    char buf[32];
    switch (d.ksd_dtyp) {
      case rsc_dt_ub: std::snprintf(buf, sizeof buf, "%u", p[0]); break;
      case rsc_dt_sb: std::snprintf(buf, sizeof buf, "%d", static_cast<int8_t>(p[0])); break;
      case rsc_dt_uw: { uint16_t v; memcpy(&v, p, 2); std::snprintf(buf, sizeof buf, "%u", v); break; }
      case rsc_dt_sw: { int16_t v; memcpy(&v, p, 2); std::snprintf(buf, sizeof buf, "%d", v); break; }
      case rsc_dt_ul: { uint32_t v; memcpy(&v, p, 4); std::snprintf(buf, sizeof buf, "%u", v); break; }
      case rsc_dt_sl: { int32_t v; memcpy(&v, p, 4); std::snprintf(buf, sizeof buf, "%d", v); break; }
      case rsc_dt_uq: { unsigned long long v; memcpy(&v, p, 8); std::snprintf(buf, sizeof buf, "%llu", v); break; }
      case rsc_dt_sq: { long long v; memcpy(&v, p, 8); std::snprintf(buf, sizeof buf, "%lld", v); break; }
      default: buf[0] = '\0'; break;
    }
    if (d.ksd_dtyp == rsc_dt_c) {
      for (uint32_t i = 0; i < d.ksd_length; ++i) out += (p[i] >= 0x20 && p[i] < 0x7F) ? static_cast<char>(p[i]) : '.';
    } else {
      out += buf;
    }
    at += d.ksd_length;
  }
  return out;
}

// The numbers of the events set in a 255-byte mask, joined by commas.
std::string EventList(const uint8_t* mask) {
  std::string out;
  for (int n = 0; n < 255 * 8; ++n)
    if (mask[n / 8] & (1u << (n % 8))) out += (out.empty() ? "" : ",") + std::to_string(n);
  return out;
}

// The values of a ring that are still held, oldest first.
std::string Ring(const rsc_hist_ulong_t& h) {
  std::string out;
  const uint32_t n = h.total < 32 ? h.total : 32;
  for (uint32_t i = 0; i < n; ++i)
    out += (out.empty() ? "" : ",") + std::to_string(h.hist[(h.next + 32 - n + i) % 32]);
  return out;
}

template <typename T, typename F>
Field Make(const char* name, F f) {
  return Field{name, [f](const void* rec) -> std::string { return f(static_cast<const T*>(rec)); }};
}

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

std::vector<Field> DeclarationFields() {
  using T = rsc_dpb_t;
  return {
      Make<T>("dpb_pid", [](const T* r) { return Hex(r->dpb_pid); }),
      Make<T>("fdb_f_name", [](const T* r) { return FacName(r->fdb); }),
      Make<T>("dpb_chan", [](const T* r) { return std::to_string(r->dpb_chan & 0xFFFFu); }),
      Make<T>("dpb_dclflg", [](const T* r) { return std::to_string(r->dpb_dclflg); }),
      Make<T>("ppb_pst.prt_ps", [](const T* r) { return std::string(r->ppb ? StateName(r->ppb->ppb_pst) : ""); }),
      Make<T>("ppb_krd.krd_low_bound",
              [](const T* r) { return r->ppb ? KeyText(r->ppb->ppb_krd.ksd, r->ppb->ppb_krd.low) : ""; }),
      Make<T>("ppb_krd.krd_high_bound",
              [](const T* r) { return r->ppb ? KeyText(r->ppb->ppb_krd.ksd, r->ppb->ppb_krd.high) : ""; }),
      Make<T>("dpb_evtnam", [](const T* r) { return r->dpb_evtnam; }),
      Make<T>("dpb_user_evtnum", [](const T* r) { return EventList(r->dpb_user_evtnum); }),
      Make<T>("dpb_qbx_evtnum", [](const T* r) { return EventList(r->dpb_qbx_evtnum); }),
      Make<T>("dpb_krid", [](const T* r) { return Hex(r->dpb_krid); }),
      Make<T>("dpb_req_sts", [](const T* r) { return std::string(RequesterState(r->dpb_req_sts)); }),
  };
}

// A facility declaration record's own fields.
std::vector<Field> DeclarationRecordFields() {
  using T = rsc_fad_t;
  return {
      Make<T>("fdb_f_name", [](const T* r) { return FacName(r->fad_facid); }),
      Make<T>("fad_flags", [](const T* r) { return std::to_string(r->fad_flags); }),
      Make<T>("fad_minmsglen", [](const T* r) { return std::to_string(r->fad_minmsglen); }),
      Make<T>("fad_tr_access", [](const T* r) { return std::to_string(r->fad_tr_access); }),
      Make<T>("fad_fe_access", [](const T* r) { return std::to_string(r->fad_fe_access); }),
      Make<T>("fad_key_arch", [](const T* r) { return std::to_string(r->fad_key_arch); }),
      Make<T>("fad_fe_nr_keysegs", [](const T* r) { return std::to_string(r->fe_ksd.size()); }),
      Make<T>("fad_tr_nr_keysegs", [](const T* r) { return std::to_string(r->tree.ksd.size()); }),
  };
}

void Declarations(bool servers, const Visit& visit) {
  for (auto& d : rsc_all_fads())
    for (auto& dp : d->dpbs)
      if (((dp->dpb_dclflg & RSC_DCL_CLIENT) == 0) == servers && !visit(dp.get())) return;
}

const std::vector<rsc_ksd_t>& RouterKeys(const rsc_krb_t* k) {
  static const std::vector<rsc_ksd_t> none;
  const rsc_fad_t* d = rsc_get_fad_or_null(k->krb_fdbptr);
  return d ? d->tree.ksd : none;
}

std::vector<Field> RangeFields() {
  using T = rsc_krb_t;
  const auto low_bound = [](const T* r) { return KeyText(RouterKeys(r), r->krb_low_bound); };
  return {
      Make<T>("fdb_f_name", [](const T* r) { return FacName(r->krb_fdbptr); }),
      Make<T>("krb_sts", [](const T* r) { return std::to_string(r->krb_sts); }),
      Make<T>("krb_low_bound", low_bound),
      // A key range is named by its low bound: the name field of its class.
      Make<T>("krb_low_range", low_bound),
      Make<T>("krb_high_bound", [](const T* r) { return KeyText(RouterKeys(r), r->krb_high_bound); }),
      Make<T>("krb_pri_act_bpsbptr.bpsb_ndbptr",
              [](const T* r) { return r->krb_pri_act_bpsbptr ? NodeName(r->krb_pri_act_bpsbptr->bpsb_ndbptr) : ""; }),
      Make<T>("krb_sec_act_bpsbptr.bpsb_ndbptr",
              [](const T* r) { return r->krb_sec_act_bpsbptr ? NodeName(r->krb_sec_act_bpsbptr->bpsb_ndbptr) : ""; }),
  };
}

std::vector<Field> BackendBlockFields() {
  using T = rsc_bpsb_t;
  return {
      Make<T>("bpsb_ndbptr", [](const T* r) { return NodeName(r->bpsb_ndbptr); }),
      Make<T>("bpsb_pst.prt_ps", [](const T* r) { return std::string(StateName(r->bpsb_pst)); }),
      Make<T>("bpsb_seq_nr", [](const T* r) { return std::to_string(r->bpsb_seq_nr); }),
      Make<T>("bpsb_krid", [](const T* r) { return Hex(r->bpsb_krid); }),
  };
}

// The transaction manager's view of a partition: all zero without one.
rsc_crm_kr_view_t CrmView(const rsc_ppb_t* p) {
  rsc_crm_kr_view_t v;
  if (crm_kr_view && !crm_kr_view(p->ppb_krid, &v)) v = {};
  return v;
}

std::vector<Field> PartitionFields() {
  using T = rsc_ppb_t;
  return {
      Make<T>("fac_id", [](const T* r) { return FacName(r->ppb_fdbptr); }),
      Make<T>("ppb_krd.krd_low_bound", [](const T* r) { return KeyText(r->ppb_krd.ksd, r->ppb_krd.low); }),
      Make<T>("ppb_krd.krd_high_bound", [](const T* r) { return KeyText(r->ppb_krd.ksd, r->ppb_krd.high); }),
      Make<T>("ppb_pst.prt_ps", [](const T* r) { return std::string(StateName(r->ppb_pst)); }),
      Make<T>("ppb_krid", [](const T* r) { return Hex(r->ppb_krid); }),
      Make<T>("ppb_seq_nr", [](const T* r) { return std::to_string(r->ppb_seq_nr); }),
      Make<T>("rsc_servers", [](const T* r) { return std::to_string(rsc_counters(r->ppb_krid)->rsc_servers); }),
      Make<T>("rsc_be_state", [](const T* r) { return std::to_string(rsc_counters(r->ppb_krid)->rsc_be_state); }),
      Make<T>("partition_start", [](const T* r) { return std::string(rsc_counters(r->ppb_krid)->partition_start); }),
      Make<T>("image_name", [](const T* r) { return std::string(rsc_counters(r->ppb_krid)->image_name); }),
#define RSC_CRM_PRT_ITEM(name) \
  Make<T>(#name, [](const T* r) { return std::to_string(rsc_counters(r->ppb_krid)->name); }),
      RSC_CRM_PRT_COUNTERS(RSC_CRM_PRT_ITEM)
#undef RSC_CRM_PRT_ITEM
      Make<T>("bpt_state_hist", [](const T* r) { return Ring(rsc_counters(r->ppb_krid)->bpt_state_hist); }),
      Make<T>("bpt_call_hist", [](const T* r) { return Ring(rsc_counters(r->ppb_krid)->bpt_call_hist); }),
      Make<T>("bpt_call_state_hist", [](const T* r) { return Ring(rsc_counters(r->ppb_krid)->bpt_call_state_hist); }),
      Make<T>("last_lcl_rec_be", [](const T* r) {
        char name[256] = "";
        if (!knl_net_id_is_zero(&r->ppb_last_lcl_rvy_be)) knl_net_id_to_name(&r->ppb_last_lcl_rvy_be, name, sizeof name);
        return std::string(name);
      }),
      Make<T>("srb_active_q.#crm_server_block", [](const T* r) { return std::to_string(CrmView(r).active_servers); }),
      Make<T>("srb_free_q.#crm_server_block", [](const T* r) { return std::to_string(CrmView(r).free_servers); }),
      Make<T>("tkb_q.#crm_tx_kr_block", [](const T* r) { return std::to_string(CrmView(r).txns); }),
      Make<T>("rec_be_txs", [](const T* r) { return std::to_string(CrmView(r).rec_be_txs); }),
  };
}

// A router's view of a partition: the router and the state it asks for.
std::vector<Field> RouterViewFields() {
  using T = rsc_tpsb_t;
  return {
      Make<T>("tpsb_ndbptr", [](const T* r) { return NodeName(r->tpsb_ndbptr); }),
      Make<T>("tpsb_pst.prt_ps", [](const T* r) { return std::string(StateName(r->tpsb_pst)); }),
  };
}

// A counter block's fields: its owner and every counter.
std::vector<Field> ProcessFields() {
  using T = rsc_prc_cntr_t;
  std::vector<Field> f = {
      Make<T>("process_id", [](const T* r) { return Hex(r->process_id); }),
      Make<T>("process_name",
              [](const T* r) { return std::string(r->process_name, strnlen(r->process_name, sizeof r->process_name)); }),
      Make<T>("image_name",
              [](const T* r) { return std::string(r->image_name, strnlen(r->image_name, sizeof r->image_name)); }),
      Make<T>("block_in_use", [](const T* r) { return std::to_string(r->block_in_use); }),
  };
#define PRC_COUNTER(name) f.push_back(Make<T>(#name, [](const T* r) { return std::to_string(r->name); }));
#include "router/lib/api/api_counters.inc"
#undef PRC_COUNTER
  f.push_back(Make<T>("process_spare_1", [](const T* r) { return std::to_string(r->process_spare_1); }));
  return f;
}

// One key segment of a facility.
struct KeySegment {
  const rsc_fad_t* fad;
  const rsc_ksd_t* ksd;
};

// The kind of a segment's type as an open names it: 0 signed, 1 unsigned,
// 2 string.
uint32_t SegmentKind(uint32_t dtyp) {
  switch (dtyp) {
    case rsc_dt_sl: case rsc_dt_sb: case rsc_dt_sw: case rsc_dt_sq: return 0;
    case rsc_dt_c: return 2;
    default: return 1;
  }
}

std::vector<Field> SegmentFields() {
  using T = KeySegment;
  return {
      Make<T>("ksd_blid", [](const T* r) { return std::to_string(r->ksd->ksd_blid); }),
      Make<T>("ksd_dtyp", [](const T* r) { return std::to_string(SegmentKind(r->ksd->ksd_dtyp)); }),
      Make<T>("ksd_length", [](const T* r) { return std::to_string(r->ksd->ksd_length); }),
      Make<T>("ksd_offset", [](const T* r) { return std::to_string(r->ksd->ksd_offset); }),
  };
}

// Key segments: the fields of the table, then those of the descriptor.
api_info::Path SegmentsPath() {
  return api_info::DescribedTablePath("rsc_ksd_t", SegmentFields(),
                                      [](const void* obj) -> const void* { return static_cast<const KeySegment*>(obj)->ksd; });
}

// A facility's key segments: a frontend's, else a router's, else those of
// its first partition.
const std::vector<rsc_ksd_t>* SegmentsOf(const rsc_fad_t& d) {
  if (!d.fe_ksd.empty()) return &d.fe_ksd;
  if (!d.tree.ksd.empty()) return &d.tree.ksd;
  if (!d.ppbs.empty()) return &d.ppbs.front()->ppb_krd.ksd;
  return nullptr;
}

// The path from an object to its facility, `facility` giving it (or null).
template <typename T>
api_info::Path FacilityOf(const ncf_fdb_t* (*facility)(const T*)) {
  api_info::Path p = ncf_info_facility_path();
  p.related = [facility](const void* obj, const Visit& visit) {
    if (const ncf_fdb_t* f = facility(static_cast<const T*>(obj))) visit(f);
  };
  return p;
}

}  // namespace

api_info::Path rsc_info_facility_declaration_path() {
  return api_info::DescribedTablePath("rsc_fad_t", DeclarationRecordFields());
}

api_info::Path rsc_info_partition_path() { return api_info::DescribedTablePath("rsc_ppb_t", PartitionFields()); }

api_info::Path rsc_info_router_views_path() {
  return api_info::DescribedTablePath("rsc_tpsb_t", RouterViewFields());
}

api_info::Path rsc_info_facility_segments_path() {
  api_info::Path p = SegmentsPath();
  p.related = [](const void* obj, const Visit& visit) {
    const rsc_fad_t* d = static_cast<const rsc_fad_t*>(obj);
    const std::vector<rsc_ksd_t>* segs = SegmentsOf(*d);
    if (!segs) return;
    for (const rsc_ksd_t& k : *segs) {
      const KeySegment seg{d, &k};
      if (!visit(&seg)) return;
    }
  };
  return p;
}

void rsc_info_first_call(void) {
  // The records that hold their first fields as their descriptions give
  // them (the rings of the partition counters keep a total behind them).
  api_info::LiveLayout("rsc_prc_cntr_t", "");
  api_info::LiveLayout("rsc_ksd_t", "");
  api_info::LiveLayout("rsc_tpsb_t", "");
  api_info::LiveLayout("rsc_ppb_t", "ppb_rvy_be");
  api_info::LiveLayout("rsc_prt_counter_t", "partition_epoch");
  // Where the records keep the other fields of their descriptions: every
  // one but the key bounds, key definitions and event names, which they
  // keep in containers, and a key range's previous backends, which it keeps
  // only to compare with (the nodes may have gone).
#define P(member) API_INFO_PLACE(rsc_fad_t, member)
  api_info::LivePlaces("rsc_fad_t", {
      P(fad_flags), P(fad_facid), P(fad_minmsglen), P(fad_tr_access), P(fad_fe_access), P(fad_key_arch)
  });
#undef P
#define P(member) API_INFO_PLACE(rsc_krb_t, member)
  api_info::LivePlaces("rsc_krb_t", {
      P(krb_tree_hdr), P(krb_sts), P(krb_dclflg), P(krb_pri_act_bpsbptr), P(krb_sec_act_bpsbptr), P(krb_flags),
      P(krb_fdbptr)
  });
#undef P
#define P(member) API_INFO_PLACE(rsc_bpsb_t, member)
  api_info::LivePlaces("rsc_bpsb_t", {
      P(bpsb_cluid), P(bpsb_ndbptr), P(bpsb_seq_nr), P(bpsb_krid), P(bpsb_pst), P(bpsb_rvy_be), P(bpsb_krbptr)
  });
#undef P
#define P(member) API_INFO_PLACE(rsc_dpb_t, member)
  api_info::LivePlaces("rsc_dpb_t", {
      P(dpb_krid), P(dpb_mhqid), P(dpb_chan), P(dpb_pid), P(dpb_dclflg), P(dpb_flags), P(dpb_qbx_evtnum),
      P(dpb_user_evtnum), P(dpb_req_sts), P(dpb_req_access)
  });
#undef P
#define P(member) API_INFO_PLACE(rsc_ppb_t, member)
  api_info::LivePlaces("rsc_ppb_t", {
      P(ppb_master_tpsb), P(ppb_access), P(ppb_fdbptr), P(ppb_remember_pending)
  });
#undef P

  api_info::InfoClass prc;
  prc.name = "prc";
  prc.name_field = "process_id";
  prc.objects = [](const Visit& visit) {
    uint32_t context = 0;
    while (const rsc_prc_cntr_t* b = rsc_get_next_prc(&context))
      if (!visit(b)) return;
  };
  prc.paths.push_back(api_info::DescribedTablePath("rsc_prc_cntr_t", ProcessFields()));
  api_info::RegisterClass(std::move(prc));

  api_info::InfoClass ksg;
  ksg.name = "ksg";
  ksg.name_field = "ksd_blid";
  ksg.objects = [](const Visit& visit) {
    for (auto& d : rsc_all_fads()) {
      const std::vector<rsc_ksd_t>* segs = SegmentsOf(*d);
      if (!segs) continue;
      for (const rsc_ksd_t& k : *segs) {
        const KeySegment seg{d.get(), &k};
        if (!visit(&seg)) return;
      }
    }
  };
  ksg.paths.push_back(SegmentsPath());
  ksg.paths.push_back(FacilityOf<KeySegment>([](const KeySegment* s) -> const ncf_fdb_t* { return s->fad->fad_facid; }));
  api_info::RegisterClass(std::move(ksg));

  for (bool servers : {true, false}) {
    api_info::InfoClass c;
    c.name = servers ? "srv" : "cli";
    c.name_field = "dpb_pid";
    c.objects = [servers](const Visit& visit) { Declarations(servers, visit); };
    c.paths.push_back(api_info::DescribedTablePath("rsc_dpb_t", DeclarationFields()));
    // The declaration record of its facility, a server's partition, and
    // the facility of a server or client.
    api_info::Path record = rsc_info_facility_declaration_path();
    record.related = [](const void* obj, const Visit& visit) {
      if (const ncf_fdb_t* f = static_cast<const rsc_dpb_t*>(obj)->fdb)
        if (const rsc_fad_t* d = rsc_get_fad_or_null(f)) visit(d);
    };
    c.paths.push_back(record);
    if (servers) {
      api_info::Path partition = rsc_info_partition_path();
      partition.related = [](const void* obj, const Visit& visit) {
        if (const rsc_ppb_t* p = static_cast<const rsc_dpb_t*>(obj)->ppb) visit(p);
      };
      c.paths.push_back(partition);
    }
    c.paths.push_back(FacilityOf<rsc_dpb_t>([](const rsc_dpb_t* d) -> const ncf_fdb_t* { return d->fdb; }));
    api_info::RegisterClass(std::move(c));
  }

  api_info::InfoClass rpt;
  rpt.name = "rpt";
  rpt.name_field = "krb_low_range";
  rpt.objects = [](const Visit& visit) {
    bool more = true;
    struct Walk {
      const Visit* visit;
      bool* more;
    } walk{&visit, &more};
    for (auto& d : rsc_all_fads()) {
      if (!more) return;
      const qbx_status_t sts = rsc_traverse_tree(d->fad_facid,
                                                 [](rsc_node_header_t* n, void* p) {
                                                   const Walk* w = static_cast<const Walk*>(p);
                                                   *w->more = (*w->visit)(rsc_node_krb(n));
                                                   return *w->more ? 1 : 0;
                                                 },
                                                 &walk);
      KNL_ASSERT(!QBX_STATUS_FAILED(sts));
    }
  };
  rpt.paths.push_back(api_info::DescribedTablePath("rsc_krb_t", RangeFields()));
  rpt.paths.push_back(FacilityOf<rsc_krb_t>([](const rsc_krb_t* k) -> const ncf_fdb_t* { return k->krb_fdbptr; }));
  api_info::Path backends = api_info::DescribedTablePath("rsc_bpsb_t", BackendBlockFields());
  backends.related = [](const void* obj, const Visit& visit) {
    for (auto& b : static_cast<const rsc_krb_t*>(obj)->bpsbs)
      if (!visit(b.get())) return;
  };
  rpt.paths.push_back(backends);
  api_info::RegisterClass(std::move(rpt));
}
