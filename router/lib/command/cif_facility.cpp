// Facility definition commands (CREATE and ADD FACILITY) and the link and
// node commands (DISCONNECT LINK, SET LINK, SET NODE). They run in the
// router engine, under exclusive protection, and hand the result to the
// network configuration.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/journal/jnl.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/utl.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/quo.h"

namespace {

enum { ROUTER = 0, BACKEND = 1, FRONTEND = 2 };
const char* const kRoleNames[3] = {"ROUTER", "BACKEND", "FRONTEND"};

struct node_role_set_type {
  int is[3] = {0, 0, 0};
};

struct s_node_entry_type {
  std::string node_name;
  node_role_set_type role_set[3];  // current definition, this command, result
  knl_net_full_id_t node_id = {};
  int definition_version = 0;
};

struct Command {
  std::vector<s_node_entry_type> nodes;
  knl_net_full_id_t own_id = {};
  char own_names[256] = "";
  int own = -1;
  node_role_set_type own_role_set, other_role_set;
  uint32_t call_out_roles_set = 0;
  int version = 1;
  int facility_operation = 0;  // 0 CREATE and ADD, 1 EXTEND and TRIM
};

bool IsTemplate(const std::string& n) { return n.find_first_of("*%?") != std::string::npos; }

uint32_t make_ncf_role_mask(const node_role_set_type& r) {
  return (r.is[FRONTEND] ? 1u : 0u) | (r.is[ROUTER] ? 2u : 0u) | (r.is[BACKEND] ? 4u : 0u);
}

bool AddName(Command& c, std::string name, int role);

// A node list file named twice in one value gives its names twice: the
// second time the first of them is refused here as a duplicate, which ends
// the reading.
bool AddValue(Command& c, const std::string& raw, int role) {
  return cifutil_each_named_node(raw, [&](const std::string& one) { return AddName(c, one, role); });
}

bool AddName(Command& c, std::string name, int role) {
  char translated[256];
  if (translate_logical(translated, name.c_str(), "LNM$FILE_DEV") && translated[0]) {
    name = translated;
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  if (name.size() >= 2 && name.compare(name.size() - 2, 2, "::") == 0) name.resize(name.size() - 2);
  name = name.substr(0, name.find('"'));
  knl_net_full_id_t id = {};
  bool tmpl = IsTemplate(name);
  if (!cifutil_get_node_id(name.c_str(), &id)) return false;
  if (tmpl && role != FRONTEND) {
    cif_error_message(QBX_STS_TEMPLATE_NOT_FE, name.c_str(), -1);
    return false;
  }
  for (s_node_entry_type& e : c.nodes) {
    bool same = (tmpl || IsTemplate(e.node_name)) ? e.node_name == name : cifutil_same_node_id(&e.node_id, &id);
    if (!same) continue;
    if (e.role_set[c.version].is[role]) {
      cif_error_message(QBX_STS_DUPNODNAM, name.c_str(), -1);
      return false;
    }
    e.role_set[c.version].is[role] = 1;
    return true;
  }
  s_node_entry_type e;
  e.node_name = name;
  e.role_set[c.version].is[role] = 1;
  e.definition_version = c.version;
  e.node_id = id;
  c.nodes.push_back(e);
  if (!tmpl && knl_net_compare_ids(&id, &c.own_id) == 0) c.own = static_cast<int>(c.nodes.size()) - 1;
  return true;
}

bool GatherNodes(Command& c) {
  char value[CDU_VALBUF_SIZE];
  while (cdu_get_value("ALL_ROLES", value) == QBX_STS_CLIPRESENT) {
    for (int r : {ROUTER, BACKEND, FRONTEND})
      if (!AddValue(c, value, r)) return false;
  }
  for (int r : {ROUTER, BACKEND, FRONTEND}) {
    while (cdu_get_value(kRoleNames[r], value) == QBX_STS_CLIPRESENT)
      if (!AddValue(c, value, r)) return false;
  }
  return true;
}

void MergeForAdding(Command& c) {
  for (s_node_entry_type& e : c.nodes) {
    for (int r = 0; r < 3; ++r) {
      e.role_set[1].is[r] = e.role_set[1].is[r] && !e.role_set[0].is[r];
      e.role_set[2].is[r] = e.role_set[1].is[r] || e.role_set[0].is[r];
    }
  }
}

void RoleSets(Command& c) {
  c.own_role_set = {};
  c.other_role_set = {};
  for (size_t i = 0; i < c.nodes.size(); ++i)
    for (int r = 0; r < 3; ++r) {
      if (static_cast<int>(i) == c.own)
        c.own_role_set.is[r] = c.nodes[i].role_set[2].is[r];
      else if (c.nodes[i].role_set[2].is[r])
        c.other_role_set.is[r] = 1;
    }
}

bool RoleCheck(const Command& c) {
  const node_role_set_type& o = c.own_role_set;
  const node_role_set_type& x = c.other_role_set;
  if (!o.is[ROUTER] && !o.is[BACKEND] && !o.is[FRONTEND]) {
    cif_error_message(QBX_STS_OWNNODMIS, c.own_names, -1);
    return false;
  }
  if (!o.is[ROUTER] && !x.is[ROUTER]) return cif_error_message(QBX_STS_NOROUTERS, -1), false;
  if (o.is[ROUTER] && !o.is[FRONTEND] && !x.is[FRONTEND]) return cif_error_message(QBX_STS_NOFRONTEN, -1), false;
  if (o.is[ROUTER] && !o.is[BACKEND] && !x.is[BACKEND]) return cif_error_message(QBX_STS_NOBACKEND, -1), false;
  return true;
}

// A frontend or backend knows only the routers; a pure router only the
// frontends and backends.
void TrimUnneeded(Command& c) {
  for (size_t i = 0; i < c.nodes.size(); ++i) {
    if (static_cast<int>(i) == c.own) continue;
    for (int set : {1, 2}) {
      node_role_set_type& r = c.nodes[i].role_set[set];
      if (!c.own_role_set.is[ROUTER]) r.is[BACKEND] = r.is[FRONTEND] = 0;
      if (!c.own_role_set.is[BACKEND] && !c.own_role_set.is[FRONTEND]) r.is[ROUTER] = 0;
    }
  }
}

}  // namespace

// A facility name: a letter, then letters, digits, "_" and "$", at most 30
// characters (the limit its message names).
extern "C" int cifutil_good_facility_name(const char* name) {
  size_t n = std::strlen(name);
  if (n == 0) return cif_error_message(QBX_STS_FACNAMBLA, -1), 0;
  if (n > 30) return cif_error_message(QBX_STS_FACNAMLON, name, -1), 0;
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return cif_error_message(QBX_STS_FACNAMSTA, name, -1), 0;
  for (size_t i = 1; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (std::isalnum(c) || c == '_' || c == '$') continue;
    // The message names one character: a byte of a longer character stands
    // as '?' (the name itself shows which it is), never a piece of it.
    const char shown = c < 0x80 ? static_cast<char>(c) : '?';
    return cif_error_message(QBX_STS_FACNAMILL, name, shown, -1), 0;
  }
  return 1;
}

namespace {

// The executing node's id and names, and the call-out roles of the command.
void Reset(Command& c) {
  knl_net_get_my_full_id(&c.own_id);
  knl_net_id_to_name(&c.own_id, c.own_names, sizeof c.own_names);
  char value[CDU_VALBUF_SIZE];
  while (cdu_get_value("CALL_OUT", value) == QBX_STS_CLIPRESENT) {
    char first = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    if (first == 'B') c.call_out_roles_set |= 4u;
    if (first == 'F') c.call_out_roles_set |= 1u;
    if (first == 'R') c.call_out_roles_set |= 2u;
  }
}

// A backend, and a router that calls out, keep the node's journal: the
// facility is not defined on a node whose journal cannot be read, and the
// journal's status says why.
bool JournalCheck(const Command& c, bool router_call_out) {
  if (!c.own_role_set.is[BACKEND] && !(c.own_role_set.is[ROUTER] && router_call_out)) return true;
  jnl_all_disks_description_t dsc;
  qbx_status_t sts = jnl_get_journal_defn(&c.own_id, &dsc);
  if (sts == QBX_STS_OK) return true;
  cif_error_message(sts, -1);
  return false;
}

void notify_ncf(ncf_ndb_t* n, ncf_fdb_t* f, uint8_t kind) {
  ncf_msg_t msg = {};
  msg.ncf_msg_hdr.hdr_typ = NCF_HDR_TYP;
  msg.ncf_msg_hdr.hdr_subtyp = kind;
  ncf_cfg_dispatch(n, f, &msg);
}

// A facility being deleted for a command whose reply waits until the
// network configuration has really deleted it: a record of the record
// memory under no owner, so that an operator's LIST finds it while the
// deletion runs. The request is found again by its header: its requester
// may have gone meanwhile. The registered type describes the leading
// fields only.
struct cifhacfacdel_t {
  ncf_fdb_t* p_fdb;
  char fname[32];
  cif_cmd_hdr_t request;
};
constexpr int kDtFacDel = 2215;  // the record type registered for it

// Deletes the facility; the command is answered once it is gone (or at
// once when no request waits for the answer).
// A facility whose deletion was asked for, or has begun, is no longer there
// for a command.
bool Dying(const ncf_fdb_t* f) { return (f->fdb_status & FDB_ST_MARKDEL) || (f->fdb_state & FDB_SA_DELPEND); }

void DeleteAndReply(ncf_fdb_t* f, const char* name) {
  if (cif_cmd_req_t* r = cifcomserv_save_cmd_for_later()) {
    void* rec = rdm_create_record_sized(env_sbs_cif, nullptr, kDtFacDel, sizeof(cifhacfacdel_t));
    std::memset(rec, 0, sizeof(cifhacfacdel_t));
    auto* d = new (rec) cifhacfacdel_t{f, {}, r->header};
    std::snprintf(d->fname, sizeof d->fname, "%s", name);
    notify_ncf(nullptr, f, 3);
    return;
  }
  notify_ncf(nullptr, f, 3);
  cif_error_message(QBX_STS_FACDELETE, name, -1);
}

// A node of the command joins the facility with its resulting roles.
ncf_ndb_t* add_a_nodes_roles(ncf_fdb_t* f, s_node_entry_type& e) {
  return ncf_add_node_to_facility(f, e.node_name.c_str(), &e.node_id, make_ncf_role_mask(e.role_set[2]));
}

// The nodes new to the facility that keep a role, in the command's order.
void add_nodes_and_roles(Command& c, ncf_fdb_t* f) {
  for (s_node_entry_type& e : c.nodes)
    if (e.definition_version == 1 && make_ncf_role_mask(e.role_set[2])) add_a_nodes_roles(f, e);
}

// CREATE, ADD, and EXTEND of a facility that does not exist yet.
// `read_name`: the facility's name as a caller already read it (a value
// can be read once only), or null to read it here.
qbx_status_t inform_ncf_of_new_facility(qbx_status_t success, const char* read_name = nullptr) {
  set_error_code(QBX_STS_OK);
  Command c;
  c.facility_operation = 0;
  Reset(c);
  if (!GatherNodes(c)) return get_error_code();
  MergeForAdding(c);
  RoleSets(c);
  char name[CDU_VALBUF_SIZE] = "";
  if (read_name)
    std::snprintf(name, sizeof name, "%s", read_name);
  else
    cdu_get_value("FACILITY_NAME", name);
  if (!cifutil_good_facility_name(name)) return get_error_code();
  if (ncf_facility_exists(name)) return cif_error_message(QBX_STS_FACALREXI, name, -1), get_error_code();
  if (!RoleCheck(c)) return get_error_code();
  TrimUnneeded(c);
  if (!JournalCheck(c, (c.call_out_roles_set & 2u) != 0)) return get_error_code();
  ncf_fdb_t* f = ncf_add_facility(name, c.nodes[static_cast<size_t>(c.own)].node_name.c_str(),
                                  make_ncf_role_mask(c.own_role_set), c.call_out_roles_set,
                                  cli_present("BALANCE") ? 1u : 0u);
  add_nodes_and_roles(c, f);
  notify_ncf(nullptr, f, 2);
  cif_error_message(success, name, -1);
  return QBX_STS_OK;
}

// BALANCE given switches the frontends' load balancing on, /NOBALANCE off.
void cifaddf__FeLoadBalance(ncf_fdb_t* f) {
  qbx_status_t b = cdu_present("BALANCE");
  if (!f) return;
  if (b == QBX_STS_CLIPRESENT) ncf_SetFeBalanceMode(f, 1);
  if (b == QBX_STS_CLINEGATED) ncf_SetFeBalanceMode(f, 0);
}

// The facility's current definition (version 0), then the command's own
// names are gathered as version 1.
bool LoadCurrent(Command& c, ncf_fdb_t* f) {
  c.version = 0;
  uint32_t roles = 0;
  bool ok = true;
  for (ncf_ndb_t* n = ncf_get_next_ndb(f, nullptr, &roles); n && ok; n = ncf_get_next_ndb(f, n, &roles)) {
    if (roles & 1u) ok = ok && AddName(c, n->ndb_name, FRONTEND);
    if (roles & 2u) ok = ok && AddName(c, n->ndb_name, ROUTER);
    if (roles & 4u) ok = ok && AddName(c, n->ndb_name, BACKEND);
  }
  c.version = 1;
  return ok;
}

// Only roles the node holds can go; the result is what stays.
void MergeForTrimming(Command& c) {
  for (s_node_entry_type& e : c.nodes) {
    for (int r = 0; r < 3; ++r) {
      e.role_set[1].is[r] = e.role_set[1].is[r] && e.role_set[0].is[r];
      e.role_set[2].is[r] = e.role_set[0].is[r] && !e.role_set[1].is[r];
    }
  }
}

qbx_status_t Trim() {
  set_error_code(QBX_STS_OK);
  char name[CDU_VALBUF_SIZE] = "";
  cdu_get_value("FACILITY_NAME", name);
  ncf_fdb_t* f = ncf_get_facility_fdbptr(name);
  if (!f || Dying(f)) return cif_error_message(QBX_STS_NOSUCHFAC, name, -1), get_error_code();
  Command c;
  c.facility_operation = 1;
  Reset(c);
  if (!LoadCurrent(c, f) || !GatherNodes(c)) return get_error_code();
  MergeForTrimming(c);
  RoleSets(c);
  const node_role_set_type& o = c.own_role_set;
  if (!o.is[ROUTER] && !o.is[BACKEND] && !o.is[FRONTEND]) {
    // Nothing left for this node: the facility goes here.
    DeleteAndReply(f, name);
    return QBX_STS_OK;
  }
  if (!RoleCheck(c)) return get_error_code();
  TrimUnneeded(c);
  std::vector<size_t> order;
  for (size_t i = 0; i < c.nodes.size(); ++i)
    if (static_cast<int>(i) != c.own) order.push_back(i);
  if (c.own >= 0) order.push_back(static_cast<size_t>(c.own));
  for (size_t i : order) {
    s_node_entry_type& e = c.nodes[i];
    if (!make_ncf_role_mask(e.role_set[1])) continue;
    ncf_ndb_t* n = nullptr;
    if (QBX_STATUS_FAILED(ncf_get_ndbe_ptrEx(e.node_name.c_str(), &e.node_id, &n)))
      KNL_DIE("TRIM FACILITY: a node of the facility has no entry");
    if (e.role_set[1].is[FRONTEND]) notify_ncf(n, f, 19);
    if (e.role_set[1].is[BACKEND]) notify_ncf(n, f, 21);
    if (e.role_set[1].is[ROUTER]) notify_ncf(n, f, 20);
  }
  cif_error_message(QBX_STS_FACTRIMMED, name, -1);
  return QBX_STS_OK;
}

qbx_status_t Extend() {
  set_error_code(QBX_STS_OK);
  char name[CDU_VALBUF_SIZE] = "";
  cdu_get_value("FACILITY_NAME", name);
  ncf_fdb_t* f = ncf_get_facility_fdbptr(name);
  if (!f) return inform_ncf_of_new_facility(QBX_STS_FACEXTENDED, name);
  if (Dying(f)) return cif_error_message(QBX_STS_NOSUCHFAC, name, -1), get_error_code();
  Command c;
  c.facility_operation = 1;
  Reset(c);
  bool ok = LoadCurrent(c, f) && GatherNodes(c);
  if (ok) {
    MergeForAdding(c);
    RoleSets(c);
    ok = RoleCheck(c);
  }
  if (ok) {
    TrimUnneeded(c);
    // The facility's own router call-out, not what an earlier command left.
    ok = JournalCheck(c, (f->fdb_attr & FDB_AT_TR_CALL_OUT) != 0);
  }
  if (ok) {
    std::vector<size_t> order;
    if (c.own >= 0) order.push_back(static_cast<size_t>(c.own));
    for (size_t i = 0; i < c.nodes.size(); ++i)
      if (static_cast<int>(i) != c.own) order.push_back(i);
    for (size_t i : order) {
      s_node_entry_type& e = c.nodes[i];
      if (!make_ncf_role_mask(e.role_set[1])) continue;
      ncf_ndb_t* n = nullptr;
      if (e.definition_version == 1) {
        n = add_a_nodes_roles(f, e);
      } else if (QBX_STATUS_FAILED(ncf_get_ndbe_ptrEx(e.node_name.c_str(), &e.node_id, &n))) {
        KNL_DIE("EXTEND FACILITY: a node of the facility has no entry");
      }
      if (e.role_set[1].is[ROUTER]) notify_ncf(n, f, 17);
      if (e.role_set[1].is[BACKEND]) notify_ncf(n, f, 18);
      if (e.role_set[1].is[FRONTEND]) notify_ncf(n, f, 16);
    }
    cif_error_message(QBX_STS_FACEXTENDED, name, -1);
  }
  cifaddf__FeLoadBalance(f);
  return get_error_code();
}

bool Logging() { return cdu_present("LOG") != QBX_STS_CLINEGATED; }

std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

bool Matches(const std::string& name, const std::string& pattern) {
  std::string n = Upper(name), p = Upper(pattern);
  return utl_str_match_wild(n.c_str(), p.c_str()) != 0;
}

}  // namespace

extern "C" {

qbx_status_t cifaddfac_create_facility(void) { return inform_ncf_of_new_facility(QBX_STS_FACCREATED); }
qbx_status_t cifaddfac_add_facility(void) { return inform_ncf_of_new_facility(QBX_STS_FACADDED); }
qbx_status_t cifaddfac_extend_facility(void) { return Extend(); }
qbx_status_t cifaddfac_trim_facility(void) { return Trim(); }

// The facility is marked for deletion at once; the network configuration
// tells its partners, stops it and deletes its entries a few seconds later,
// and the command is answered then.
qbx_status_t cifmodfac_delete_facility(void) {
  set_error_code(QBX_STS_OK);
  char name[CDU_VALBUF_SIZE] = "";
  cdu_get_value("FACILITY_NAME", name);
  ncf_fdb_t* f = ncf_get_facility_fdbptr(name);
  if (!f || Dying(f)) return cif_error_message(QBX_STS_NOSUCHFAC, name, -1), get_error_code();
  f->fdb_status |= FDB_ST_MARKDEL;
  DeleteAndReply(f, name);
  return QBX_STS_OK;
}

void cif_facility_gone(ncf_fdb_t* fdb) {
  uint32_t ctx = 0;
  void* rec = rdm_find_match_pointer(nullptr, kDtFacDel, &ctx, offsetof(cifhacfacdel_t, p_fdb),
                                     reinterpret_cast<uintptr_t>(fdb));
  if (!rec) return;
  const cifhacfacdel_t d = *static_cast<cifhacfacdel_t*>(rec);
  rdm_delete_record(env_sbs_cif, rec);
  if (cif_cmd_req_t* r = cifcomserv_find_matching_req(&d.request)) {
    cif_error_message_r(r, QBX_STS_FACDELETE, d.fname, -1);
    cifcomserv_send_final_reply_r(r, "");
  }
}

qbx_status_t cifsetfac_set_facility(void) {
  set_error_code(QBX_STS_OK);
  char name[CDU_VALBUF_SIZE] = "";
  cdu_get_value("FACILITY_NAME", name);
  ncf_fdb_t* f = ncf_get_facility_fdbptr(name);
  if (!f || Dying(f)) return cif_error_message(QBX_STS_NOSUCHFAC, name, -1), get_error_code();
  bool log = Logging();
  if (cli_present("QUORUM_THRESHOLD")) {
    int v = cifcli_integer("QUORUM_THRESHOLD", 0, 2147483647, 0, nullptr, 4);
    if (was_there_an_error()) {
      // The balancing asked for is set even when the threshold is refused.
      cifaddf__FeLoadBalance(f);
      return get_error_code();
    }
    if (log) {
      char text[160];
      std::snprintf(text, sizeof text, "quorum threshold set to %d (from %d) for facility %s\n", v,
                    static_cast<int>(f->fdb_iqt_cnt), f->fdb_f_name);
      cif_write(text);
    }
    f->fdb_iqt_cnt = static_cast<uint32_t>(v);
    quo_new_quorum_threshold(f, f->fdb_iqt_cnt);
  }
  cifaddf__FeLoadBalance(f);
  return QBX_STS_OK;
}

qbx_status_t cifdisc_disconnect_link(void) {
  set_error_code(QBX_STS_OK);
  bool log = Logging();
  char value[CDU_VALBUF_SIZE];
  while (cdu_get_value("LINK", value) == QBX_STS_CLIPRESENT) {
    for (ncf_ndb_t* n : std::vector<ncf_ndb_t*>(g_ncf_ndbs)) {
      if (n == NCF_NDB_SELF || !Matches(n->ndb_name, value)) continue;
      bool up = n->ndb_status & (NDB_CONNECTED | NDB_CONNECTING);
      std::string name = n->ndb_name;
      qbx_status_t sts = ncf_disconnect_link(n);
      if (QBX_STATUS_FAILED(sts)) {
        char text[64];
        std::snprintf(text, sizeof text, "bad call to ncf_disconnect_link %d\n", sts);
        cif_write(text);
        continue;
      }
      if (up && log) cif_error_message(QBX_STS_LNKDSC, name.c_str(), -1);
    }
  }
  return QBX_STS_OK;
}

qbx_status_t ciflink_set_link(void) {
  set_error_code(QBX_STS_OK);
  bool log = Logging();
  bool timer = cli_present("INACTIVITY_TIMER");
  uint32_t seconds = 0;
  if (timer) {
    char v[CDU_VALBUF_SIZE] = "";
    cdu_get_value("INACTIVITY_TIMER", v);
    if (v[0]) {
      seconds = static_cast<uint32_t>(cifcli_integer(nullptr, 1, 2147483647, 0, v, 4));
      if (was_there_an_error()) return get_error_code();
    } else {
      ncf_get_link_inactivity_timer(nullptr, &seconds);
    }
  }
  const int enable = cdu_present("ENABLE") == QBX_STS_CLIPRESENT;
  const int disable = cdu_present("DISABLE") == QBX_STS_CLIPRESENT;
  const qbx_status_t suspect = cdu_present("SUSPECT");
  char pattern[CDU_VALBUF_SIZE] = "";
  cdu_get_value("LINK_NAME", pattern);
  ciflink__set_ndb_entry(pattern, log, timer, enable, disable, suspect == QBX_STS_CLIPRESENT,
                         suspect == QBX_STS_CLINEGATED, seconds);
  return QBX_STS_OK;
}

void ciflink__set_ndb_entry(const char* pattern, int log, int timer, int enable, int disable, int suspect_on,
                            int suspect_off, uint32_t seconds) {
  for (ncf_ndb_t* n : g_ncf_ndbs) {
    if (!Matches(n->ndb_name, pattern)) continue;
    if (timer) {
      ncf_set_link_inactivity_timer(n, seconds);
      if (log) {
        char host[256] = "";
        knlnet_get_system_name(host, sizeof host);
        char text[512];
        std::snprintf(text, sizeof text, "%s: inactivity timeout set for : %s to %u seconds.\n", host,
                      n->ndb_name.c_str(), seconds);
        cif_write(text);
      }
    }
    if (enable) n->ndb_attr &= ~NDB_AT_CLOSED;
    if (disable) n->ndb_attr |= NDB_AT_CLOSED;
    if (suspect_on) n->ndb_attr |= NDB_AT_ISOLATED;
    if (suspect_off) n->ndb_attr &= ~NDB_AT_ISOLATED;
    if (!std::strchr(pattern, '*')) break;
  }
}

qbx_status_t ciflink_set_node(void) {
  set_error_code(QBX_STS_OK);
  bool log = Logging();
  if (cdu_present("INACTIVITY_TIMER") == QBX_STS_CLIPRESENT) {
    char v[CDU_VALBUF_SIZE] = "";
    cdu_get_value("INACTIVITY_TIMER", v);
    uint32_t seconds = v[0] ? static_cast<uint32_t>(cifcli_integer(nullptr, 1, 2147483647, 60, v, 4)) : 60u;
    if (was_there_an_error()) return get_error_code();
    ncf_set_link_inactivity_timer(nullptr, seconds);
    if (log) {
      char host[256] = "";
      knlnet_get_system_name(host, sizeof host);
      cif_write((std::string("inactivity timeout set for node : ") + host + "\n").c_str());
    }
  }
  qbx_status_t iso = cdu_present("ISOLATE");
  if (iso == QBX_STS_CLINEGATED) {
    env_node_counters.ncf_isolated = 0;
    env_node_counters.ncf_isol_ebld = 0;
  } else if (iso == QBX_STS_CLIPRESENT) {
    env_node_counters.ncf_isol_ebld = 0;
  }
  return QBX_STS_OK;
}

}  // extern "C"
