// Node and facility databases: entries, memberships, node naming with
// transport prefixes and templates, and the lookups.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <list>
#include <new>
#include <random>
#include <utility>

#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/kernel/utl.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/quo.h"

ncf_ndb_t* NCF_NDB_SELF = nullptr;
std::vector<ncf_ndb_t*> g_ncf_ndbs;
std::vector<ncf_fdb_t*> g_ncf_fdbs;
ncf_db_hdr_t* NCF_NDBH = nullptr;
ncf_db_hdr_t* NCF_FDBH = nullptr;
ncf_db_hdr_t* NCF_FACH = nullptr;
ncf_db_hdr_t* NCF_Q_NETQHDR = nullptr;
ncf_db_hdr_t* NCF_Q_RCBQHDR = nullptr;

namespace {

constexpr int kDtQHdr = 401, kDtNdbHdr = 402, kDtFdbHdr = 403, kDtFacHdr = 404, kDtNdb = 411, kDtFdb = 416,
              kDtFac = 419, kDtRcb = 423, kDtNewtr = 465;
// Router candidates are held under no head, only linked to their membership.
ncf_db_hdr_t* const kNoHead = nullptr;

// An entry is a record of its object's own size under its database's head,
// zeroed, then built; the record memory keeps it until DeleteEntry. Its
// registered type describes its leading fields only.
template <class T>
T* NewEntry(ncf_db_hdr_t* const& head, int dtype) {
  static_assert(alignof(T) <= 8, "records are 8-byte aligned");
  ncf_make_heads();
  void* rec = rdm_create_record_sized(env_sbs_ncf, head, dtype, sizeof(T));
  std::memset(rec, 0, sizeof(T));
  return new (rec) T;
}

template <class T>
void DeleteEntry(T* entry) {
  entry->~T();
  rdm_delete_record(env_sbs_ncf, entry);
}

// Requests of a membership that wait for its node's link go with it.
// Whether an initial negotiation was among them.
bool WithdrawWaitingOnNode(ncf_fac_t* fac) {
  ncf_ndb_t* n = fac->fac_ndb;
  if (!n) return false;
  bool closed = false;
  for (ncf_rcb_t* r : std::list<ncf_rcb_t*>(n->rcbs)) {
    if (r->rcb_facb != fac) continue;
    ncf_rcb_leave(n, r);
    closed |= ncf_close_init(fac->fac_ifn, r);
    ncf_free_rcb(r);
  }
  return closed;
}

uint32_t g_next_fdb_id = 1;
// Handles start at 1: 0 stands for "no node" wherever a handle is kept.
uint32_t g_next_sequence = 1;

const char* Prefix(const char* var, const char* dflt) {
  const char* v = std::getenv(var);
  return v ? v : dflt;
}

bool Resolves(const char* name, knl_net_full_id_t* id) {
  knl_net_full_id_t scratch;
  return knl_net_name_to_id(name, id ? id : &scratch) == QBX_STS_OK;
}

// The facility's member list in ascending order of node id.
void Insert(ncf_fdb_t* fdb, ncf_fac_t* fac) {
  ncf_fac_t** at = &fdb->fdb_nlink;
  while (*at && knl_net_compare_ids((*at)->fac_ndb->ndb_idp, fac->fac_ndb->ndb_idp) != 2) at = &(*at)->fac_nlink;
  fac->fac_nlink = *at;
  *at = fac;
}

void Unlink(ncf_fdb_t* fdb, ncf_fac_t* fac) {
  for (ncf_fac_t** at = &fdb->fdb_nlink; *at; at = &(*at)->fac_nlink) {
    if (*at == fac) {
      *at = fac->fac_nlink;
      fac->fac_nlink = nullptr;
      return;
    }
  }
  KNL_DIE("ncf: membership not on its facility's list");
}

template <class T>
void Erase(std::vector<T*>& v, T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

bool ncf_close_init(ncf_fdb_t* fdb, ncf_rcb_t* r) {
  if (!(r->rcb_reason_bits & RCB_INIT)) return false;
  r->rcb_reason_bits &= ~RCB_INIT;
  if (fdb->fdb_ng_cnt) --fdb->fdb_ng_cnt;
  return true;
}

extern "C" {

void ncf_make_heads(void) {
  if (NCF_NDBH) return;
  for (auto [head, dtype] : {std::pair{&NCF_NDBH, kDtNdbHdr}, {&NCF_FDBH, kDtFdbHdr}, {&NCF_FACH, kDtFacHdr},
                             {&NCF_Q_NETQHDR, kDtQHdr}, {&NCF_Q_RCBQHDR, kDtQHdr}}) {
    void* rec = rdm_create_record_sized(env_sbs_ncf, nullptr, dtype, sizeof(ncf_db_hdr_t));
    *head = new (rec) ncf_db_hdr_t{0};
  }
}

const char* ncf_GetTunnelPrefix(void) { return Prefix("QBX_TUNNEL_PREFIX", "tunnel."); }
const char* ncf_GetTcpPrefix(void) { return Prefix("QBX_TCP_PREFIX", "tcp."); }
const char* ncf_GetVnpPrefix(void) { return Prefix("QBX_VNP_PREFIX", "vnp."); }

int ncf_UnAliasName(const char* name, char* out, size_t len) {
  if (out && len) out[0] = '\0';
  const struct {
    const char* prefix;
    int kind;
  } kinds[] = {
      {ncf_GetTunnelPrefix(), ncf_tunnelname}, {ncf_GetTcpPrefix(), ncf_tcppref}, {ncf_GetVnpPrefix(), ncf_vnppref}};
  int kind = ncf_realname;
  const char* result = name;
  for (const auto& k : kinds) {
    size_t n = std::strlen(k.prefix);
    if (std::strncmp(name, k.prefix, n) == 0) {
      kind = k.kind;
      if (Resolves(name + n, nullptr)) {
        result = name + n;
      } else if (Resolves(name, nullptr)) {
        kind = ncf_realname;
        result = name;
      } else {
        kind = ncf_type_unknown;
        result = nullptr;
      }
      break;
    }
  }
  if (result && out && len) {
    std::strncpy(out, result, len);
    out[len - 1] = '\0';
  }
  return kind;
}

qbx_status_t ncf_AliasedNameToId(const char* name, knl_net_full_id_t* id) {
  char stripped[1024];
  int kind = ncf_UnAliasName(name, stripped, sizeof stripped);
  if (kind == ncf_type_unknown) return -1;
  uint32_t flags = 0;
  if (knl_net_name_to_idEx(stripped, id, &flags) != QBX_STS_OK) return -1;
  int pos = 0;
  if (kind == ncf_tcppref) return knl_net_first_proto(id, 1, &pos) ? QBX_STS_OK : -1;
  if (kind == ncf_vnppref)
    return knl_net_first_proto(id, 2, &pos) || knl_net_first_proto(id, 3, &pos) || knl_net_first_proto(id, 4, &pos)
               ? QBX_STS_OK
               : -1;
  return QBX_STS_OK;
}

int ncf_IsTemplateName(const char* name) { return std::strpbrk(name, "*%?") ? 1 : 0; }

uint32_t ncf_GetNewSortId(void) {
  static std::minstd_rand gen = [] {
    knl_timespec_t tod{};
    knl_tod(&tod);
    uint32_t seed = tod.nanoseconds ? tod.nanoseconds
                    : tod.seconds   ? tod.seconds
                                    : static_cast<uint32_t>(time(nullptr));
    return std::minstd_rand(seed);
  }();
  return static_cast<uint32_t>(gen() % 32768);
}

ncf_ndb_t* ncf__get_node_ptr_in_ndb(const char* name) {
  knl_net_full_id_t id = {};
  bool tmpl = ncf_IsTemplateName(name);
  if (!tmpl && ncf_AliasedNameToId(name, &id) != QBX_STS_OK) std::memset(&id, 0, sizeof id);
  for (ncf_ndb_t* n : g_ncf_ndbs) {
    if (tmpl || (n->ndb_status & NDB_TEMPLATE)) {
      if (n->ndb_name == name) return n;
    } else if (id.size && knl_net_compare_ids(n->ndb_idp, &id) == 0) {
      return n;
    }
  }
  return nullptr;
}

int ncf_node_defined(const char* name) { return ncf__get_node_ptr_in_ndb(name) ? 1 : 0; }

ncf_ndb_t* ncf_create_ndb(const char* name, int* existed) {
  if (ncf_ndb_t* n = ncf__get_node_ptr_in_ndb(name)) {
    *existed = 1;
    return n;
  }
  auto* n = NewEntry<ncf_ndb_t>(NCF_NDBH, kDtNdb);
  n->ndb_name = name;
  n->ndb_reservation = NDB_RV_RPTLOSS | NDB_RV_RPTGAIN | NDB_RV_RPTRJCT;
  ncf_set_link_inactivity_timer(n, ncf_lw_inact);
  n->ndb_sequence = g_next_sequence++;
  if (ncf_IsTemplateName(name)) {
    n->ndb_status |= NDB_TEMPLATE;
  } else {
    n->ndb_cn_count_links = 1;
  }
  char real[1024];
  n->ndb_name_type = static_cast<uint32_t>(ncf_UnAliasName(name, real, sizeof real));
  if (n->ndb_name_type == ncf_tunnelname) n->ndb_status |= NDB_TUNNELER;
  n->ndb_realname = real;
  g_ncf_ndbs.push_back(n);
  *existed = 0;
  return n;
}

ncf_fdb_t* ncf_get_facility_fdbptr(const char* name) {
  for (ncf_fdb_t* f : g_ncf_fdbs)
    if (utl_strcase_cmp(f->fdb_f_name, name)) return f;
  return nullptr;
}

int ncf_facility_exists(const char* name) { return ncf_get_facility_fdbptr(name) ? 1 : 0; }

ncf_fdb_t* ncf_add_facility(const char* name, const char* own_node, uint32_t roles, uint32_t call_out,
                            uint32_t balance) {
  auto* f = NewEntry<ncf_fdb_t>(NCF_FDBH, kDtFdb);
  f->fdb_id = g_next_fdb_id++;
  std::snprintf(f->fdb_f_name, sizeof f->fdb_f_name, "%s", name);
  uint32_t a = roles & 7u;
  if ((call_out & 1u) && (a & FDB_AT_IS_FE)) a |= FDB_AT_FE_CALL_OUT;
  if ((call_out & 2u) && (a & FDB_AT_IS_RTR)) a |= FDB_AT_TR_CALL_OUT;
  if ((call_out & 4u) && (a & FDB_AT_IS_BE)) a |= FDB_AT_BE_CALL_OUT;
  if (balance & 1u) a |= FDB_AT_FESHARE;
  f->fdb_attr = a;
  g_ncf_fdbs.push_back(f);
  int existed = 0;
  ncf_ndb_t* own = ncf_create_ndb(own_node, &existed);
  if (!NCF_NDB_SELF) {
    NCF_NDB_SELF = own;
    int order = 0, arch = ncf_arch_i386;
    knl_gethostplatform(&order, &arch);
    own->ndb_arch = static_cast<uint32_t>(arch);
    own->ndb_arch_mon = arch;
    if (order) own->ndb_attr |= NDB_AT_BENDIAN;
    knl_net_get_my_full_id(own->ndb_idp);
  } else if (NCF_NDB_SELF != own) {
    KNL_DIE("ncf_add_facility(): own node name names another node");
  }
  return f;
}

ncf_fac_t* ncf_add_membership(ncf_fdb_t* fdb, ncf_ndb_t* n, uint32_t role_mask) {
  auto* fac = NewEntry<ncf_fac_t>(NCF_FACH, kDtFac);
  fac->fac_ifn = fdb;
  fac->fac_ndb = n;
  rdm_link(fac, n);
  rdm_link(fac, fdb);
  if (role_mask & 2u) fac->fac_tr |= ROL_CFG;
  if (role_mask & 1u) fac->fac_fe |= ROL_CFG;
  if (role_mask & 4u) fac->fac_be |= ROL_CFG;
  n->facs.push_back(fac);
  fdb->members.push_back(fac);
  Insert(fdb, fac);
  fac->fac_sort_id = ncf_GetNewSortId();
  return fac;
}

ncf_ndb_t* ncf_add_node_to_facility(ncf_fdb_t* fdb, const char* name, const knl_net_full_id_t* id, uint32_t role_mask) {
  int existed = 0;
  ncf_ndb_t* n = ncf_create_ndb(name, &existed);
  if (!existed && n != NCF_NDB_SELF && id) *n->ndb_idp = *id;
  if (is_role_set(role_mask)) ncf_add_membership(fdb, n, role_mask);
  return n;
}

ncf_fac_t* ncf_find_facb(ncf_ndb_t* ndb, ncf_fdb_t* fdb) {
  for (ncf_fac_t* f : ndb->facs)
    if (f->fac_ifn == fdb) return f;
  return nullptr;
}

void ncf_delete_ndb(ncf_ndb_t* ndb) {
  if (NCF_NDB_SELF == ndb) NCF_NDB_SELF = nullptr;
  if (ndb->ndb_status & NDB_KHNDL) knl_net_drop_link(ndb->ndb_knlhdl);
  // A block still waiting here gets no answer: the negotiation it held is
  // over.
  std::list<uint32_t> closed;
  for (ncf_rcb_t* r : ndb->rcbs) {
    ncf_fdb_t* f = ncf_handle_to_fdb(r->rcb_fdb_id);
    if (f && ncf_close_init(f, r)) closed.push_back(f->fdb_id);
    ncf_free_rcb(r);
  }
  nio_break_link(ndb);
  if (ndb->ndb_connect_tid) tim_cancel_timer(ndb->ndb_connect_tid);
  if (ndb->ndb_htid) tim_cancel_timer(ndb->ndb_htid);
  Erase(g_ncf_ndbs, ndb);
  // Found by no handle any more: flow control lets go of it.
  if (fct_node_deleted) fct_node_deleted(ndb);
  DeleteEntry(ndb);
  for (uint32_t id : closed)
    if (ncf_fdb_t* f = ncf_handle_to_fdb(id); f && NCF_NDB_SELF) ncf_chk_facinit(NCF_NDB_SELF, f);
}

qbx_status_t ncf_remove_node_from_facility(ncf_fdb_t* fdb, ncf_ndb_t* ndb) {
  ncf_fac_t* fac = ncf_find_facb(ndb, fdb);
  if (!fac) return QBX_STS_OK;
  Unlink(fdb, fac);
  Erase(fdb->members, fac);
  const bool closed = WithdrawWaitingOnNode(fac);
  ncf_lose_node_from_facs_of_node(ndb, fac);
  ncf_delete_fac(fac);
  if (closed) ncf_chk_facinit(NCF_NDB_SELF, fdb);
  return QBX_STS_OK;
}

void ncf_lose_node_from_facs_of_node(ncf_ndb_t* ndb, ncf_fac_t* fac) {
  Erase(ndb->facs, fac);
  if (fac->fac_ndb == ndb) fac->fac_ndb = nullptr;
  if (ndb->facs.empty()) ncf_delete_ndb(ndb);
}

void ncf_delete_fac(ncf_fac_t* fac) {
  ncf_fdb_t* fdb = fac->fac_ifn;
  for (ncf_fac_t* f = fdb->fdb_nlink; f; f = f->fac_nlink) {
    if (f != fac) continue;
    Unlink(fdb, fac);
    break;
  }
  if (fdb->fdb_qmbe == fac) fdb->fdb_qmbe = nullptr;
  if (fdb->fdb_qmtr == fac) fdb->fdb_qmtr = nullptr;
  if (fac->fac_newtr_tmrid) tim_cancel_timer(fac->fac_newtr_tmrid);
  if (fac->fac_newtr_run_timer_id) tim_cancel_timer(fac->fac_newtr_run_timer_id);
  // Answers still to come for the block free their requests; an initial
  // negotiation among them has had its outcome.
  bool closed = WithdrawWaitingOnNode(fac);
  for (ncf_rcb_t* r : fac->rcbs) {
    r->rcb_reason_bits |= RCB_MRKDEL;
    r->rcb_facb = nullptr;
    closed |= ncf_close_init(fdb, r);
  }
  // Requests parked on the facility for the block go with it.
  for (ncf_rcb_t* r : std::list<ncf_rcb_t*>(fdb->rcbs)) {
    if (r->rcb_facb != fac) continue;
    fdb->rcbs.remove(r);
    ncf_free_rcb(r);
  }
  if (fdb->rcbs.empty() && fdb->fdb_tid) {
    tim_cancel_timer(fdb->fdb_tid);
    fdb->fdb_tid = 0;
  }
  Erase(fdb->members, fac);
  if (fac->fac_ndb) Erase(fac->fac_ndb->facs, fac);
  while (!fac->fac_newtr.empty()) ncf_delete_newtr(fac->fac_newtr.back());
  // Deleting the record takes its links to the node and the facility along.
  DeleteEntry(fac);
  if (closed) ncf_chk_facinit(NCF_NDB_SELF, fdb);
}

ncf_newtr_t* ncf_add_newtr(ncf_fac_t* fac, const knl_net_full_id_t* id) {
  auto* newtr = NewEntry<ncf_newtr_t>(kNoHead, kDtNewtr);
  newtr->newtr_id = *id;
  newtr->newtr_fac = fac;
  rdm_link(newtr, fac);
  fac->fac_newtr.push_back(newtr);
  return newtr;
}

void ncf_delete_newtr(ncf_newtr_t* newtr) {
  if (!newtr || !newtr->newtr_fac) KNL_DIE("ncf_delete_newtr(): no membership holds the router candidate");
  std::list<ncf_newtr_t*>& held = newtr->newtr_fac->fac_newtr;
  for (auto it = held.begin(); it != held.end(); ++it)
    if (*it == newtr) {
      held.erase(it);
      // Deleting the record takes its link to the membership along.
      DeleteEntry(newtr);
      return;
    }
  KNL_DIE("ncf_delete_newtr(): no membership holds the router candidate");
}

int is_role_set(uint32_t role_mask) { return (role_mask & 7u) != 0; }

void ncf__BuildListsForFacility(ncf_fdb_t* fdb) {
  std::vector<ncf_fac_t*> former;
  for (ncf_fac_t* f = fdb->fdb_nlink; f; f = f->fac_nlink) former.push_back(f);
  fdb->fdb_nlink = nullptr;
  for (ncf_fac_t* f : former) {
    f->fac_nlink = nullptr;
    Insert(fdb, f);
  }
}

void ncf___BuildListsForLink(ncf_ndb_t* ndb) {
  for (ncf_fac_t* f : ndb->facs) ncf__BuildListsForFacility(f->fac_ifn);
}

ncf_rcb_t* ncf_get_rcb(void) { return NewEntry<ncf_rcb_t>(NCF_Q_RCBQHDR, kDtRcb); }

// Deleting the record takes its link to a node it still waits on along.
void ncf_free_rcb(ncf_rcb_t* rcb) {
  if (rcb->rcb_type != 96) KNL_DIE("ncf_free_rcb(): not a role control block");
  DeleteEntry(rcb);
}

void ncf_rcb_wait_on(ncf_ndb_t* ndb, ncf_rcb_t* rcb) {
  ndb->rcbs.push_back(rcb);
  rdm_link(rcb, ndb);
}

void ncf_rcb_leave(ncf_ndb_t* ndb, ncf_rcb_t* rcb) {
  ndb->rcbs.remove(rcb);
  rdm_unlink(rcb, ndb);
}

ncf_ndb_t* ncf_handle_to_ndb(uint32_t sequence) {
  for (ncf_ndb_t* n : g_ncf_ndbs)
    if (n->ndb_sequence == sequence) return n;
  return nullptr;
}

ncf_fdb_t* ncf_handle_to_fdb(uint32_t facility_number) {
  for (ncf_fdb_t* f : g_ncf_fdbs)
    if (f->fdb_id == facility_number) return f;
  return nullptr;
}

int ncf_MatchNames(const char* template_name, const char* names) {
  char pattern[1024];
  std::snprintf(pattern, sizeof pattern, "%s", template_name);
  utl_string_upper(pattern);
  std::string all = names ? names : "";
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find(' ', at);
    if (end == std::string::npos) end = all.size();
    std::string one = all.substr(at, end - at);
    at = end + 1;
    if (one.empty()) continue;
    std::vector<char> up(one.begin(), one.end());
    up.push_back('\0');
    utl_string_upper(up.data());
    if (utl_str_match_wild(up.data(), pattern)) return 1;
  }
  return 0;
}

void ncf_delete_fdb(ncf_fdb_t* f) {
  if (fct_facility_deleted) fct_facility_deleted(f);
  if (api_facility_deleted) api_facility_deleted(f);
  quo_forget_facility(f);
  for (uint32_t* t : {&f->fdb_tid, &f->fdb_tidld})
    if (*t) tim_cancel_timer(*t);
  for (ncf_rcb_t* r : f->rcbs) ncf_free_rcb(r);
  f->rcbs.clear();
  // Negotiations its memberships close raise nothing for a facility that
  // goes.
  f->fdb_status &= ~FDB_ST_STARTED;
  while (!f->members.empty()) ncf_remove_node_from_facility(f, f->members.back()->fac_ndb);
  Erase(g_ncf_fdbs, f);
  f->fdb_type = 0;
  f->fdb_size = 0;
  DeleteEntry(f);
}

void ncf_reset_databases(void) {
  while (!g_ncf_fdbs.empty()) {
    ncf_fdb_t* f = g_ncf_fdbs.back();
    ncf_delete_fdb(f);
  }
  while (!g_ncf_ndbs.empty()) ncf_delete_ndb(g_ncf_ndbs.back());
  NCF_NDB_SELF = nullptr;
}

}  // extern "C"
