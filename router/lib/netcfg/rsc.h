// The routing core of the router engine: the declarations of servers and
// requesters, the partitions of a backend, the key ranges of a router with
// the backends that serve them, and the messages by which frontends,
// routers and backends keep them consistent. Everything runs on the
// engine's single event-loop thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/qbx_status.h"
#include "router/lib/netcfg/ncf.h"

// --- Partition states ------------------------------------------------------
enum rsc_prt_ps_t : uint32_t {
  rsc_ps_wt_tr_ok = 0,
  rsc_ps_wt_quorum = 1,
  rsc_ps_lcl_rec = 2,
  rsc_ps_lcl_rec_fail = 3,
  rsc_ps_lcl_rec_icpl = 4,
  rsc_ps_lcl_rec_cpl = 5,
  rsc_ps_shd_rec = 6,
  rsc_ps_shd_rec_fail = 7,
  rsc_ps_shd_rec_icpl = 8,
  rsc_ps_shd_rec_cpl = 9,
  rsc_ps_catchup = 10,
  rsc_ps_standby = 11,
  rsc_ps_active = 12,
  rsc_ps_pri_act = 13,
  rsc_ps_sec_act = 14,
  rsc_ps_remember = 15
};
// The 11-character text of a state ("?" past the table).
const char* rsc_state_text(uint32_t state);

// --- Declare flags ---------------------------------------------------------
enum : uint32_t {
  RSC_DCL_CLIENT = 0x01,
  RSC_DCL_SERVER = 0x02,
  RSC_DCL_TR_CALL_OUT = 0x10,
  RSC_DCL_BE_CALL_OUT = 0x20,
  RSC_DCL_SHADOW = 0x40,
  RSC_DCL_NO_STANDBY = 0x80,
  RSC_DCL_NOT_CONCURRENT = 0x100
};

// --- Key segments ----------------------------------------------------------
// Segment type codes as the descriptors hold them.
enum : uint32_t {
  rsc_dt_ul = 0, rsc_dt_ub = 1, rsc_dt_sl = 2, rsc_dt_sb = 3, rsc_dt_uw = 4, rsc_dt_sw = 5, rsc_dt_c = 6,
  rsc_dt_sq = 16, rsc_dt_uq = 17
};
constexpr uint32_t RSC_KSD_TAG = 'k' | ('s' << 8) | ('d' << 16);
constexpr uint32_t RSC_MAX_KEYSEGS = 20;
constexpr uint32_t RSC_MAX_KEYLEN = 64000;

struct rsc_ksd_t {
  uint32_t ksd_blid = RSC_KSD_TAG;
  uint32_t ksd_dtyp = 0;
  uint32_t ksd_length = 0;
  uint32_t ksd_offset = 0;
  bool operator==(const rsc_ksd_t&) const = default;
};

// A segment of an open message: type 0 signed, 1 unsigned, 2 string.
struct rsc_open_seg_t {
  uint32_t ks_type = 0, ks_length = 0, ks_offset = 0;
};

// The segment type code of an open-message segment; false when the
// segment is not valid (a signed or unsigned one not 1, 2, 4 or 8 bytes
// long, or an unknown type).
bool rsc_ksd_type(const rsc_open_seg_t& seg, uint32_t* dtyp);
bool rsc_verify_keydef(const std::vector<rsc_open_seg_t>& segs);
// The width a type code fixes (0 for strings, which take any length;
// UINT32_MAX for an unknown code).
uint32_t rsc_type_width(uint32_t dtyp);
// Stops the process when `d` is no key segment descriptor: none
// ("RSC__INVALBLADR") or one without the descriptor's tag ("RSC__INVALBLID").
void rsc_check_ksd_block(const rsc_ksd_t* d);
uint32_t rsc_get_key_length(const std::vector<rsc_ksd_t>& ksd);
uint32_t rsc_get_min_msglen(const std::vector<rsc_ksd_t>& ksd);

// A key range: the descriptors and the two bounds (the segment values
// back to back in segment order, integers in this host's byte order).
struct rsc_krd_t {
  std::vector<rsc_ksd_t> ksd;
  std::vector<uint8_t> low, high;
  bool operator==(const rsc_krd_t&) const = default;
};

// Compares key 1 (concatenated, or at the descriptors' offsets in a
// message when `concatenated` is false) with the concatenated key 2:
// -1, 0 or 1. Both keys must hold every segment.
int rsc_compare_key_func(const std::vector<rsc_ksd_t>& ksd, const uint8_t* key1, const uint8_t* key2,
                         bool concatenated);

// Translates the offsets of a key definition expressed in another
// architecture's layout into this node's, by walking the fields of the
// message's format description (type-description notation) side by side
// in both layouts; `mop_flags` are the conversion's flags (a packed flag
// field takes one bit per flag there). On success `ksd` holds the new
// offsets; on failure it is left alone and the status says why.
qbx_status_t rsc_translate_key_offsets(std::vector<rsc_ksd_t>* ksd, const char* msgfmt, uint32_t mop_flags);

// --- Access codes and key-range ids ----------------------------------------
// The 32-bit code of an access string. Access strings are matching keys,
// not secrets: different strings can give the same code.
uint32_t rsc_hash_access_str(const char* str, size_t len);

constexpr uint32_t RSC_MAX_KRIDS = 500;
enum : uint32_t { rsc_krid_range = 1, rsc_krid_tr_call_out = 3, rsc_krid_be_call_out = 4 };
inline uint32_t rsc_krid_kind(uint32_t krid) { return krid >> 24; }
inline uint32_t rsc_krid_slot(uint32_t krid) { return krid & 0xFFFFu; }
// The key-range id of each slot: kind 0 marks a free slot.
extern uint32_t rsc_ga_kritab[RSC_MAX_KRIDS];
void rsc_reset_krids(void);
qbx_status_t rsc_get_next_krid(uint32_t kind, uint32_t* krid);
void rsc_free_krid(uint32_t krid);

// --- Key-range tree (router) -----------------------------------------------
struct rsc_node_header_t {
  rsc_node_header_t* left_link = nullptr;
  rsc_node_header_t* right_link = nullptr;
  int16_t balance = 0;
};

struct rsc_krb_t;

// Backend partition state block: one backend that serves a key range.
struct rsc_bpsb_t {
  knl_net_full_id_t bpsb_cluid = {};
  ncf_ndb_t* bpsb_ndbptr = nullptr;
  uint32_t bpsb_seq_nr = 0;
  uint32_t bpsb_krid = 0;
  uint32_t bpsb_pst = rsc_ps_wt_tr_ok;
  knl_net_full_id_t bpsb_rvy_be = {};
  rsc_krb_t* bpsb_krbptr = nullptr;
};

// Key-range block. The tree links come first, so a block is its node.
struct rsc_krb_t {
  rsc_node_header_t krb_tree_hdr;
  uint16_t krb_sts = 1;
  uint32_t krb_dclflg = 0;
  std::vector<uint8_t> krb_low_bound, krb_high_bound;
  rsc_bpsb_t* krb_pri_act_bpsbptr = nullptr;
  ncf_ndb_t* krb_prv_pri_ndbptr = nullptr;
  rsc_bpsb_t* krb_sec_act_bpsbptr = nullptr;
  ncf_ndb_t* krb_prv_sec_ndbptr = nullptr;
  uint32_t krb_flags = 0;
  ncf_fdb_t* krb_fdbptr = nullptr;
  std::vector<std::unique_ptr<rsc_bpsb_t>> bpsbs;  // link order
};

// The range's block of backend `n`, or null.
rsc_bpsb_t* rsc_find_bpsb(rsc_krb_t* k, const ncf_ndb_t* n);

// Tree statuses: an equal node exists; no node matched.
#define RSC_I_DUPLICATE QBX_MAKE_STATUS(1, 3, 13)
#define RSC_I_NOTFOUND QBX_MAKE_STATUS(2, 3, 13)

// Compare routine: key against a node (-1, 0, 1).
using rsc_tree_cmp_t = int (*)(const void* key, const rsc_node_header_t* node, const void* user);
// Inserts `node` (AVL). Bit 0 of `flags` lets an equal node in.
qbx_status_t lib_insert_tree(rsc_node_header_t** root, const void* key, uint32_t flags, rsc_tree_cmp_t cmp,
                             rsc_node_header_t* node, const void* user);
qbx_status_t lib_lookup_tree(rsc_node_header_t* root, const void* key, rsc_tree_cmp_t cmp, rsc_node_header_t** out,
                             const void* user);
// Visits the nodes in order; 0 from the action stops the walk with 0.
using rsc_tree_act_t = int (*)(rsc_node_header_t* node, void* user);
int lib_traverse_tree(rsc_node_header_t* root, rsc_tree_act_t action, void* user);

// The key ranges of one facility's router role.
struct rsc_tree_t {
  rsc_krb_t* root = nullptr;
  std::vector<rsc_ksd_t> ksd;  // the facility's key definition
};
// Inserts a range into the tree; a failure (an equal range already there)
// stops the process with the status's text.
void rsc_lib_insert_tree(rsc_tree_t* t, rsc_krb_t* krb);
// The range that holds the concatenated key, or null; `below` gets the
// last range passed on the low side.
rsc_krb_t* rsc_search_krb(const rsc_tree_t* t, const uint8_t* key, rsc_krb_t** below);
// The same for a key in a message (the caller checked the length).
rsc_krb_t* rsc_search_krb_offset(const rsc_tree_t* t, const uint8_t* msg);
// Visits the ranges in key order, `action` with `param` for each; 0 from
// the action stops the walk with 0, a failure status stops the process
// with the status's text.
int rsc_lib_traverse_tree(const rsc_tree_t* t, rsc_tree_act_t action, void* param);
// The range of a tree node that an action is given.
inline rsc_krb_t* rsc_node_krb(rsc_node_header_t* n) { return reinterpret_cast<rsc_krb_t*>(n); }
// Takes the ranges out of the tree (the root becomes null), in the
// order in which they can be re-inserted or freed.
std::vector<rsc_krb_t*> rsc_tree_detach(rsc_tree_t* t);

// Routing event 0 (subsystem 13): a router removed a backend from a key
// range; krid 0 means from every range. The transaction manager listens.
constexpr int32_t RSC_EVT_TR_PRT = 0;
struct rsc_tr_prt_evt_data_t {
  ncf_fdb_t* tpe_fdbptr;
  ncf_ndb_t* tpe_ndbptr;
  uint32_t tpe_krid;
};

// The self-describing key-range message of the key-range gain and loss
// events: the format of the segments twice (low values, then high values)
// and a zero byte, then the record of both bounds' values, each integer
// aligned to its width from the record's start.
std::vector<uint8_t> rsc_generate_key_msg(const std::vector<rsc_ksd_t>& ksd, const uint8_t* low,
                                          const uint8_t* high);

// --- Messages between nodes (dispatch code 15) -----------------------------
enum : uint32_t { RSC_K_UPDMSK = 1, RSC_K_DCLSRV = 2, RSC_K_DCLSTS = 3, RSC_K_KEYINF = 4, RSC_K_DELSCL = 5 };
constexpr uint16_t RSC_DSP_CODE = 15;
constexpr uint32_t RSC_UPDMSK_FIXED = 532, RSC_DCLSRV_FIXED = 200, RSC_DCLSTS_LEN = 104, RSC_KEYINF_FIXED = 20,
                   RSC_DELSCL_LEN = 12;

struct rsc_updmsk_t {
  uint32_t node = 0;
  uint8_t qbx_evtnum[255] = {};
  uint8_t user_evtnum[255] = {};
  uint32_t nr_evtnams = 0;
  std::vector<uint8_t> evtnamtab;
};
struct rsc_dclsrv_t {
  knl_net_full_id_t cluid = {};
  uint32_t access = 0, pst = 0;
  knl_net_full_id_t rvy_be = {};
  uint32_t krid = 0;
  int32_t seq_nr = 0;
  uint32_t dclflg = 0;
  rsc_krd_t krd;
};
struct rsc_dclsts_t {
  uint32_t krid = 0;
  int32_t seq_nr = 0;
  qbx_status_t status = 0;
  uint32_t pst = 0;
  knl_net_full_id_t rvy_be = {};
};
struct rsc_keyinf_t {
  uint32_t access = 0;
  std::vector<rsc_ksd_t> ksd;
};

// Builders: the message in network byte order.
std::vector<uint8_t> rsc_put_updmsk(const rsc_updmsk_t& m);
std::vector<uint8_t> rsc_put_dclsrv(const rsc_dclsrv_t& m);
std::vector<uint8_t> rsc_put_dclsts(const rsc_dclsts_t& m);
std::vector<uint8_t> rsc_put_keyinf(const rsc_keyinf_t& m);
std::vector<uint8_t> rsc_put_delscl(uint32_t krid);
// Readers of a peer's message: every count and length checked against the
// bytes received; QBX_STS_PROTOCOL when anything is off.
qbx_status_t rsc_msg_type(const uint8_t* msg, uint32_t len, uint32_t* type);
qbx_status_t rsc_get_updmsk(const uint8_t* msg, uint32_t len, rsc_updmsk_t* out);
qbx_status_t rsc_get_dclsrv(const uint8_t* msg, uint32_t len, rsc_dclsrv_t* out);
qbx_status_t rsc_get_dclsts(const uint8_t* msg, uint32_t len, rsc_dclsts_t* out);
qbx_status_t rsc_get_keyinf(const uint8_t* msg, uint32_t len, rsc_keyinf_t* out);
qbx_status_t rsc_get_delscl(const uint8_t* msg, uint32_t len, uint32_t* krid);

// Older peers (version 19940400 or lower): only the update mask and the
// key information have an older form. It travels in the older peer's byte
// order (`big`: big-endian), with its own segment type codes and event
// masks of user events 0 to 95 and router events 0 to 31.
constexpr uint32_t RSC_V2_UPDMSK_FIXED = 36, RSC_V2_KEYINF_FIXED = 16;
bool rsc_v2_form_exists(uint32_t type);
// Segment type codes between the two forms; `mapped` false for a code the
// other form does not know (4, or 0 back).
uint32_t rsc_dtyp_to_v2(uint32_t dtyp, bool* mapped);
uint32_t rsc_dtyp_from_v2(uint32_t v2, bool* mapped);
// The older form of a current message (network byte order); FUNCNOTSUP for
// a type without one. `unmapped` counts segment types the peer lacks.
qbx_status_t rsc_cnv_to_v2(const uint8_t* msg, uint32_t len, bool big, std::vector<uint8_t>* out,
                           uint32_t* unmapped);
// The current form (network byte order) of an older peer's message, every
// count and length checked against the bytes received: QBX_STS_PROTOCOL
// when it does not read, FUNCNOTSUP for a type without an older form.
qbx_status_t rsc_cnv_from_v2(const uint8_t* msg, uint32_t len, bool big, std::vector<uint8_t>* out,
                             uint32_t* unmapped);

// --- Life in the engine ----------------------------------------------------
// Returns the status of the journal declaration.
qbx_status_t rsc_startup(void);
// The conversion routine of routing messages for older peers, as the query
// manager calls it for the first older peer of each form in a query: the
// older form of the message (network byte order) in that peer's byte
// order in p_msgout, its length in *plen_out (in: the room there). A
// message without an older form is refused (not sent to older peers); a
// type that is no routing message's is the caller's fault and stops.
qbx_status_t rsc__cnv_to_v2(ncf_ndb_t* p_ndb, void* q_parm, int pdtype, const void* p_msg, uint32_t len_in,
                            void* p_msgout, uint32_t* plen_out);
// The conversion routine of the routing dispatch code for what older peers
// send: the message in the current form in p_msgout, its length in
// *plen_out (in: the room there).
qbx_status_t rsc__cnv_from_v2(ncf_ndb_t* p_ndb, const void* p_msg, uint32_t len_in, void* p_msgout, uint32_t* plen_out,
                              void* user_parameter);
// The query handler of dispatch code 15 (also for the fuzz target).
qbx_status_t rsc__qrm_dispatcher(qrm_rsp_id_t* rsp_id, void* msg, uint32_t len, ncf_ndb_t* ndb, ncf_fdb_t* fdb,
                                 uintptr_t user);
