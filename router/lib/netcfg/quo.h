// The quorum records of the router engine: for every facility and every
// role this node holds in it (router or backend), whether that role is
// quorate. Routers elect their lowest reachable backend as quorum master and
// backends their lowest reachable router; each record reports its view of
// its partners to its master, and a master publishes one combined view back.
// Everything here runs on the engine's single event-loop thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/qbx_status.h"
#include "router/lib/netcfg/ncf.h"

enum : uint32_t { quo_role_router = 0, quo_role_backend = 1 };
// Quorum states; 3 and 4 count as quorate wherever a partner is judged.
enum : uint32_t { quo_bad_config = 0, quo_bad_view = 1, quo_minority = 2, quo_uncertain = 3, quo_quorate = 4 };
enum : uint32_t { quo_nss_configured = 0, quo_nss_reachable = 1, quo_nss_quorate = 2 };
enum : uint32_t {
  qcd_tr_view_of_bes_to_be0trqm = 0,
  qcd_be_view_of_trs_to_tr0beqm = 1,
  qcd_publish_view_of_trs_to_be = 2,
  qcd_publish_view_of_bes_to_tr = 3
};
// Events of the quorum subsystem: a backend or router record changed state,
// the quorum timer.
enum { quo_ev_be_state = 0, quo_ev_tr_state = 1, quo_ev_timer = 2 };

#define QUO_QRY_HDR_LEN 32u
#define QUO_NODE_INFO_LEN 92u
#define QUO_MAX_NODEINFO 578u
#define QUO_DSP_CODE 11
#define QUO_I_NORMAL QBX_MAKE_STATUS(2, 1, 18)

struct quo_role_counts_t {
  uint32_t nr_quorate = 0, nr_reachable = 0, nr_configured = 0;
  bool operator==(const quo_role_counts_t&) const = default;
};

struct quo_node_info_t {
  knl_net_full_id_t node_id = {};
  uint16_t nr_fes_configured = 0, nr_fes_connected = 0;
  uint32_t node_status = quo_nss_configured;
  uint32_t node_attr = 0;
};

struct quo_qry_hdr_t {
  uint32_t qry_code = 0;
  quo_role_counts_t colleagues, partners;
  uint32_t sender_quorum_state = 0;
};

// The last view report of one partner, kept while this node is its master.
struct quo_pvw_t {
  uint32_t partner = 0;  // node handle (ndb_sequence)
  quo_role_counts_t his_partners;
  uint32_t partner_quorum_state = 0;
  std::vector<quo_node_info_t> infos;
};

// The last publication of this record's quorum master.
struct quo_mop_t {
  uint32_t my_partner_qm = 0;
  std::vector<quo_node_info_t> infos;
};

// The quorum record of one facility and role. Nodes are held by handle
// (ndb_sequence, 0 for none): a node entry may go while the record stays.
struct quo_qri_t {
  uint32_t role = quo_role_router;
  uint32_t quorum_state = quo_bad_config;
  ncf_fdb_t* p_fdb_owner = nullptr;
  uint32_t my_partner_qm = 0;
  quo_role_counts_t partners, best_colleagues;
  uint32_t last_qm_informed = 0;
  uint32_t tr_seconds_since_quorate = 0;
  uint32_t quorum_master = 0;
  uint32_t qm_best_partner = 0;
  quo_role_counts_t qm_prv_partners, qm_prv_best_colleagues;
  uint32_t qm_prv_partner_is_qrts = 0;
  std::vector<quo_pvw_t*> pvws;  // creation order
  quo_mop_t* mop = nullptr;
};

// Wire form of a query: the 32-byte header and `partners.nr_configured`
// node infos of 92 bytes, least significant byte first. The length of the
// message; 0 when more than 578 infos were asked for or `room` is short.
size_t quo_put_query(const quo_qry_hdr_t& hdr, const quo_node_info_t* infos, uint8_t* out, size_t room);
// Reads a query from a peer: a known code, at most 578 node infos and
// exactly 32 + 92 x nr_configured bytes; the high 16 bits of the sender's
// state are cleared. QBX_STS_PROTOCOL when anything is off.
qbx_status_t quo_get_query(const uint8_t* msg, uint32_t len, quo_qry_hdr_t* hdr, std::vector<quo_node_info_t>* infos);

const char* quo_state_string(uint32_t state);
const char* quo_node_status_string(uint32_t status);
const char* quo_query_code_string(uint32_t code);

// Life in the engine.
void quo_startup(void);
qbx_status_t quo_hdl_fac_gain(ncf_fdb_t* fdb);
void quo_new_quorum_threshold(ncf_fdb_t* fdb, uint32_t new_qt);
// Forgets a facility's records (its deletion).
void quo_forget_facility(ncf_fdb_t* fdb);

// State of a facility's record of a role (0 without one).
uint32_t quo_get_backend_quorum_state(const ncf_fdb_t* fdb);
uint32_t quo_get_router_quorum_state(const ncf_fdb_t* fdb);
quo_qri_t* find_qri_for_fac_and_role(const ncf_fdb_t* fdb, uint32_t role);

// The protocol, for the event handlers and tests.
qbx_status_t quo_cb_qrm2quo_query_handler(qrm_rsp_id_t* qry_id, void* msg, uint32_t len, ncf_ndb_t* ndb,
                                          ncf_fdb_t* fdb, uintptr_t user);
uint32_t evaluate_my_view(quo_qri_t* qri);
void act_if_change_of_quorum(quo_qri_t* qri);
void send_my_view_to_master_partner(quo_qri_t* qri);
void quo__clarify_tr_uncertainty(ncf_fdb_t* fdb);
// Network configuration events: role 0 router, 1 backend (the role of the
// node the event names).
void handle_role_gain(ncf_ndb_t* ndb, ncf_fdb_t* fdb, uint32_t role);
void handle_role_loss(ncf_ndb_t* ndb, ncf_fdb_t* fdb, uint32_t role);
void handle_link_gain(ncf_ndb_t* ndb, ncf_fdb_t* fdb, uint32_t role);
void handle_link_loss(ncf_ndb_t* ndb, ncf_fdb_t* fdb, uint32_t role);
