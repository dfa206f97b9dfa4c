// Every row of every SHOW display table and every element of every
// conversion, each as the display is meant to lay it out.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/command/cif_show.h"

namespace {

constexpr uint32_t kAll = CIF_ALL_SETS;

struct ExpectedRow {
  const std::vector<field_desc_t>* table;
  const char* table_name;
  const char* label;
  const char* item;
  int brief;
  int full;
  const char* after;
  int use_real_value;
  int individual;
  int conversion;
  uint32_t groups;
  const char* title;
  int select;
};

// In table order; a table holds these rows and no others.
const ExpectedRow kRows[] = {
    {&ciftab_show_facility, "ciftab_show_facility", "Facility", "fdb_f_name", 36, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Frontend", "fdb_attr.fdb_attr_bits.is_fe", 12, 24, "   ", 1, 0, 0, 2, "Configuration:-", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Router", "fdb_attr.fdb_attr_bits.is_qbx", 12, 24, "   ", 1, 0, 0, 2, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Backend", "fdb_attr.fdb_attr_bits.is_be", 12, 24, "\n", 1, 0, 0, 2, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "", "", 0, 24, "   ", 0, 0, 0, 2, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Router call-out", "fdb_attr.fdb_attr_bits.tr_call_out", 0, 24, "   ", 1, 0, 0, 2, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Backend call-out", "fdb_attr.fdb_attr_bits.be_call_out", 0, 24, "\n", 1, 0, 0, 2, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "", "", 0, 24, "   ", 0, 0, 0, 2, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Load balance", "fdb_attr.fdb_attr_bits.feshare", 0, 24, "   ", 1, 0, 0, 2, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Quorum-check off", "fdb_attr.fdb_attr_bits.qrt_chk", 0, 24, "\n", 1, 0, 0, 2, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "FE -> TR", "fdb_trsrch", 0, 24, "   ", 1, 0, 9, 4, "State:-", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Router quorate", "fdb_state.fdb_state_bits.tr_qrt", 0, 24, "   ", 1, 0, 0, 4, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Backend quorate", "fdb_state.fdb_state_bits.be_qrt", 0, 24, "\n", 1, 0, 0, 4, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "", "", 0, 24, "   ", 0, 0, 0, 4, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Quorum threshold", "fdb_iqt_cnt", 0, 24, "   ", 1, 0, 0, 4, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Min broadcast rate", "fdb_cn_fct_min_brd_out_rate", 0, 24, "\n", 1, 0, 0, 4, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Frontends connected", "fdb_fecnt", 0, 36, "     ", 1, 0, 0, 16, "Load:-", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Frontends allowed", "fdb_fecdt", 0, 36, "\n", 1, 0, 0, 16, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Load coordinator", "fdb_status.fdb_status_bits.qm_be", 0, 36, "     ", 1, 0, 0, 16, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Quorate routers", "fdb_trtot", 0, 36, "\n", 1, 0, 0, 16, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Total Frontends", "fdb_fetot", 0, 36, "     ", 1, 0, 0, 16, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Current Credit", "fdb_curcdt", 0, 36, "\n", 1, 0, 0, 16, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "FE -> TR", "fdb_trsrch", 0, 36, "\n", 1, 0, 9, 16, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Link to", "fac_ndb", 0, 36, "\n", 1, 1, 0, 8, "Links:-", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Frontend", "fac_fe.rol_bits.rol_cfg", 0, 24, "   ", 1, 1, 0, 8, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Router", "fac_tr.rol_bits.rol_cfg", 0, 24, "   ", 1, 1, 0, 8, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Backend", "fac_be.rol_bits.rol_cfg", 0, 24, "\n", 1, 1, 0, 8, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Router -> Frontend", "fac_reasons.fac_reason_bits.trfelnk", 0, 24, "   ", 1, 1, 0, 8, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Frontend -> Router", "fac_reasons.fac_reason_bits.fetrlnk", 0, 24, "\n", 1, 1, 0, 8, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "", "", 0, 24, "   ", 0, 1, 0, 8, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Backend -> Router", "fac_reasons.fac_reason_bits.betrlnk", 0, 24, "   ", 1, 1, 0, 8, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Router -> Backend", "fac_reasons.fac_reason_bits.trbelnk", 0, 24, "\n", 1, 1, 0, 8, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "", "", 0, 24, "   ", 0, 1, 0, 8, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Router quorate", "fac_tr.rol_bits.rol_quorum", 0, 24, "   ", 1, 1, 0, 8, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Backend quorate", "fac_be.rol_bits.rol_quorum", 0, 24, "\n", 1, 1, 0, 8, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "", "", 0, 24, "   ", 0, 1, 0, 8, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Router current", "fac_tr.rol_bits.rol_cur", 0, 24, "   ", 1, 1, 0, 8, "", 0},
    {&ciftab_show_facility, "ciftab_show_facility", "Backend coordinator", "fac_be.rol_bits.rol_qmaster", 0, 24, "\n", 1, 1, 0, 8, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "To Node", "ndb_name", 32, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Address", "ndb_idp", 32, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Outgoing message sequence nr", "ndb_xcnt", 0, 36, "     ", 1, 0, 0, 4, "Status:-", 0},
    {&ciftab_show_link, "ciftab_show_link", "Incoming message sequence nr", "ndb_rcnt", 0, 36, "\n", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Current receive buffer size", "ndb_credit", 0, 36, "     ", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Current transmit buffer size", "ndb_cdt_out", 0, 36, "\n", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Current number of link users", "ndb_reasons", 0, 36, "     ", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Write buffer timed out", "ndb_status.wbuftmo", 0, 36, "\n", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Write buffer full, may be sent", "ndb_status.wbufrdy", 0, 36, "     ", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Write buffer allocated", "ndb_status.wbufalc", 0, 36, "\n", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "I/O error detected in write", "ndb_status.wrerror", 0, 36, "     ", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "I/O error detected in read", "ndb_status.rderror", 0, 36, "\n", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Pipe temporarily blocked", "ndb_status.blocked", 0, 36, "     ", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Connection broken", "ndb_status.aborted", 0, 36, "\n", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Write issued, not completed", "ndb_status.writing", 0, 36, "     ", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Read is pending", "ndb_status.reading", 0, 36, "\n", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Node initiated the connection", "ndb_status.initiator", 0, 36, "     ", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Connection established", "ndb_status.connected", 0, 36, "\n", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Connection in progress", "ndb_status.connecting", 0, 36, "     ", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Node is configured", "ndb_status.configured", 0, 36, "\n", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Link is in disabled state", "ndb_attr.attr_bits.closed", 0, 36, "     ", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Link may be suspect", "ndb_attr.attr_bits.isolated", 0, 36, "\n", 1, 0, 0, 4, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "In facility", "fac_ifn", 0, 36, "\n", 1, 1, 0, 32, "Facilities:-", 0},
    {&ciftab_show_link, "ciftab_show_link", "Frontend", "fac_fe.rol_bits.rol_cfg", 0, 24, "   ", 1, 1, 0, 32, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Router", "fac_tr.rol_bits.rol_cfg", 0, 24, "   ", 1, 1, 0, 32, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Backend", "fac_be.rol_bits.rol_cfg", 0, 24, "\n", 1, 1, 0, 32, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Router -> Frontend", "fac_reasons.fac_reason_bits.trfelnk", 0, 24, "   ", 1, 1, 0, 32, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Frontend -> Router", "fac_reasons.fac_reason_bits.fetrlnk", 0, 24, "\n", 1, 1, 0, 32, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "", "", 0, 24, "   ", 0, 1, 0, 32, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Backend -> Router", "fac_reasons.fac_reason_bits.betrlnk", 0, 24, "   ", 1, 1, 0, 32, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Router -> Backend", "fac_reasons.fac_reason_bits.trbelnk", 0, 24, "\n", 1, 1, 0, 32, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "", "", 0, 24, "   ", 0, 1, 0, 32, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Router quorate", "fac_tr.rol_bits.rol_quorum", 0, 24, "   ", 1, 1, 0, 32, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Backend quorate", "fac_be.rol_bits.rol_quorum", 0, 24, "\n", 1, 1, 0, 32, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "", "", 0, 24, "   ", 0, 1, 0, 32, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Router current", "fac_tr.rol_bits.rol_cur", 0, 24, "   ", 1, 1, 0, 32, "", 0},
    {&ciftab_show_link, "ciftab_show_link", "Backend coordinator", "fac_be.rol_bits.rol_qmaster", 0, 24, "\n", 1, 1, 0, 32, "", 0},
    {&ciftab_show_process, "ciftab_show_process", "Process-id", "process_id", 13, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_process, "ciftab_show_process", "Process Name", "process_name", 20, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_frontend, "ciftab_show_tx_frontend", "Tid", "tb_txdx.tx_id", 36, 50, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_frontend, "ciftab_show_tx_frontend", "Facility", "fac_id", 22, 36, "\n", 1, 0, 0, kAll, "", 1},
    {&ciftab_show_tx_frontend, "ciftab_show_tx_frontend", "FE-User", "tb_txdx.fe_user", 13, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_frontend, "ciftab_show_tx_frontend", "State", "state", 8, 36, "\n", 1, 0, 4, kAll, "", 0},
    {&ciftab_show_tx_frontend, "ciftab_show_tx_frontend", "Start time", "tb_txdx.tx_start_time", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_frontend, "ciftab_show_tx_frontend", "Router", "tr_ndbptr", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_frontend, "ciftab_show_tx_frontend", "Nr-Enqs", "enqs_from_rq", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_frontend, "ciftab_show_tx_frontend", "Nr-Replies", "replys_rcvd", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_router, "ciftab_show_tx_router", "Tid", "tb_txdx.tx_id", 36, 50, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_router, "ciftab_show_tx_router", "Facility", "fac_id", 22, 36, "\n", 1, 0, 0, kAll, "", 1},
    {&ciftab_show_tx_router, "ciftab_show_tx_router", "FE-User", "tb_txdx.fe_user", 13, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_router, "ciftab_show_tx_router", "State", "state", 8, 36, "\n", 1, 0, 5, kAll, "", 0},
    {&ciftab_show_tx_router, "ciftab_show_tx_router", "Start time", "tb_txdx.tx_start_time", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_router, "ciftab_show_tx_router", "Frontend", "fe_node_id", 0, 36, "\n", 0, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_router, "ciftab_show_tx_router", "FE-Connected", "fe_ndbptr", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_router, "ciftab_show_tx_router", "Total-Tx-Enqs", "nr_tx_enqs", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_router, "ciftab_show_tx_router", "First-Enq", "first_enq_nr", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_router, "ciftab_show_tx_router", "Nr-Enqs", "nr_enqs", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_router, "ciftab_show_tx_router", "Backend", "be_ndbptr", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_router, "ciftab_show_tx_router", "Key-Range-State", "kr_state", 0, 36, "\n", 1, 0, 11, kAll, "", 0},
    {&ciftab_show_tx_router, "ciftab_show_tx_router", "Key-Range-Id", "kr_id", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_router, "ciftab_show_tx_router", "Journal-State", "be_state", 0, 36, "\n", 1, 0, 7, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Tid", "tb_txdx.tx_id", 36, 50, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Facility", "fac_id", 22, 36, "\n", 1, 0, 0, kAll, "", 1},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Frontend", "fe_node_id", 0, 36, "     ", 0, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "FE-User", "tb_txdx.fe_user", 13, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "State", "state", 8, 36, "     ", 1, 0, 6, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Start time", "tb_txdx.tx_start_time", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Router", "tr_ndbptr", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Invocation", "invocation", 0, 36, "\n", 1, 0, 12, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Active-Key-Ranges", "#crm_tx_kr_block", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Recovering-Key-Ranges", "#crm_tr_block", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Total-Tx-Enqs", "nr_tx_enqs", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Key-Range-Id", "kr_id", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Server-Pid", "pid", 0, 36, "     ", 1, 0, 0, kAll, "", 2},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Server-State", "sr_state", 0, 36, "\n", 1, 0, 8, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Journal-Node", "jnl_node_id", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Journal-State", "jnl_state", 0, 36, "\n", 1, 0, 7, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "First-Enq", "first_enq_nr", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Nr-Enqs", "nr_enqs", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_tx_backend, "ciftab_show_tx_backend", "Nr-Replies", "nr_replys", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_prt_router, "ciftab_show_prt_router", "Facility", "fdb_f_name", 31, 36, "     ", 1, 0, 0, kAll, "", 1},
    {&ciftab_show_prt_router, "ciftab_show_prt_router", "State", "krb_sts", 0, 36, "\n", 1, 0, 14, kAll, "", 0},
    {&ciftab_show_prt_router, "ciftab_show_prt_router", "Low Bound", "krb_low_bound", 17, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_prt_router, "ciftab_show_prt_router", "High Bound", "krb_high_bound", 17, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_prt_router, "ciftab_show_prt_router", "Backends", "bpsb_ndbptr", 0, 77, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_prt_router, "ciftab_show_prt_router", "States", "bpsb_pst.prt_ps", 0, 77, "\n", 1, 0, 13, kAll, "", 0},
    {&ciftab_show_prt_router, "ciftab_show_prt_router", "Primary Main", "krb_pri_act_bpsbptr.bpsb_ndbptr", 14, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_prt_router, "ciftab_show_prt_router", "Shadow Main", "krb_sec_act_bpsbptr.bpsb_ndbptr", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_prt_backend, "ciftab_show_prt_backend", "Facility", "fac_id", 31, 36, "\n", 1, 0, 0, kAll, "", 1},
    {&ciftab_show_prt_backend, "ciftab_show_prt_backend", "Low Bound", "ppb_krd.krd_low_bound", 17, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_prt_backend, "ciftab_show_prt_backend", "High Bound", "ppb_krd.krd_high_bound", 17, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_prt_backend, "ciftab_show_prt_backend", "Active Servers", "srb_active_q.#crm_server_block", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_prt_backend, "ciftab_show_prt_backend", "Free Servers", "srb_free_q.#crm_server_block", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_prt_backend, "ciftab_show_prt_backend", "State", "ppb_pst.prt_ps", 14, 36, "     ", 1, 0, 13, kAll, "", 0},
    {&ciftab_show_prt_backend, "ciftab_show_prt_backend", "Last Rcvy BE", "last_lcl_rec_be", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_prt_backend, "ciftab_show_prt_backend", "Txns Active", "tkb_q.#crm_tx_kr_block", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_prt_backend, "ciftab_show_prt_backend", "Txns Rcvrd", "rec_be_txs", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_server, "ciftab_show_server", "Process-id", "dpb_pid", 13, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_server, "ciftab_show_server", "Facility", "fdb_f_name", 33, 36, "\n", 1, 0, 0, kAll, "", 1},
    {&ciftab_show_server, "ciftab_show_server", "Channel", "dpb_chan", 10, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_server, "ciftab_show_server", "Flags", "dpb_dclflg", 10, 36, "\n", 1, 0, 1, kAll, "", 0},
    {&ciftab_show_server, "ciftab_show_server", "State", "ppb_pst.prt_ps", 10, 36, "     ", 1, 0, 13, kAll, "", 0},
    {&ciftab_show_server, "ciftab_show_server", "Low Bound", "ppb_krd.krd_low_bound", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_server, "ciftab_show_server", "High Bound", "ppb_krd.krd_high_bound", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_server, "ciftab_show_server", "rcpnam", "dpb_evtnam", 0, 36, "\n", 1, 0, 3, kAll, "", 0},
    {&ciftab_show_server, "ciftab_show_server", "User Events", "dpb_user_evtnum", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_server, "ciftab_show_server", "QBX Events", "dpb_qbx_evtnum", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_server, "ciftab_show_server", "Partition-Id", "dpb_krid", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_client, "ciftab_show_client", "Process-id", "dpb_pid", 13, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_client, "ciftab_show_client", "Facility", "fdb_f_name", 33, 36, "\n", 1, 0, 0, kAll, "", 1},
    {&ciftab_show_client, "ciftab_show_client", "Channel", "dpb_chan", 10, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_client, "ciftab_show_client", "Flags", "dpb_dclflg", 10, 36, "\n", 1, 0, 1, kAll, "", 0},
    {&ciftab_show_client, "ciftab_show_client", "State", "dpb_req_sts", 10, 36, "     ", 1, 0, 2, kAll, "", 0},
    {&ciftab_show_client, "ciftab_show_client", "rcpnam", "dpb_evtnam", 0, 36, "\n", 1, 0, 3, kAll, "", 0},
    {&ciftab_show_client, "ciftab_show_client", "User Events", "dpb_user_evtnum", 0, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_client, "ciftab_show_client", "QBX Events", "dpb_qbx_evtnum", 0, 36, "\n", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_segment, "ciftab_show_segment", "Facility", "fdb_f_name", 32, 36, "     ", 1, 0, 0, kAll, "", 1},
    {&ciftab_show_segment, "ciftab_show_segment", "Data Type", "ksd_dtyp", 23, 36, "\n", 1, 0, 10, kAll, "", 0},
    {&ciftab_show_segment, "ciftab_show_segment", "Length", "ksd_length", 12, 36, "     ", 1, 0, 0, kAll, "", 0},
    {&ciftab_show_segment, "ciftab_show_segment", "Offset", "ksd_offset", 12, 36, "\n", 1, 0, 0, kAll, "", 0},
};

TEST(ShowTablesTest, EveryRowOfEveryTable) {
  std::map<const std::vector<field_desc_t>*, size_t> next;
  for (const ExpectedRow& e : kRows) {
    const std::vector<field_desc_t>& table = *e.table;
    const size_t i = next[e.table]++;
    ASSERT_LT(i, table.size()) << e.table_name << " lacks the row " << e.label << " " << e.item;
    const field_desc_t& r = table[i];
    const std::string where = std::string(e.table_name) + " row " + std::to_string(i) + " (" + e.label + ")";
    EXPECT_STREQ(r.field_label, e.label) << where;
    EXPECT_STREQ(r.field_name, e.item) << where;
    EXPECT_EQ(r.brief_field_width, e.brief) << where;
    EXPECT_EQ(r.full_field_width, e.full) << where;
    EXPECT_STREQ(r.postfield_separator, e.after) << where;
    EXPECT_EQ(r.use_real_value, e.use_real_value) << where;
    EXPECT_EQ(r.individual, e.individual) << where;
    EXPECT_EQ(r.special_display_routine, e.conversion) << where;
    EXPECT_EQ(r.display_set, e.groups) << where;
    EXPECT_STREQ(r.title, e.title) << where;
    EXPECT_EQ(r.SelectAlso, e.select) << where;
  }
  EXPECT_EQ(next.size(), 11u);
  for (const auto& [table, rows] : next) EXPECT_EQ(table->size(), rows) << "a table has rows beyond those expected";
}

struct Element {
  int kind;
  const char* from;
  const char* to;
};

const Element kElements[] = {
    {4, "0", "SENDING"},
    {4, "1", "VOTING"},
    {5, "0", "SENDING"},
    {5, "1", "VOTING"},
    {5, "2", "COMMITTING"},
    {5, "3", "ABORTING"},
    {6, "0", "RECEIVING"},
    {6, "1", "VOTED"},
    {6, "2", "COMMIT"},
    {6, "3", "ABORT"},
    {7, "0", "SENDING"},
    {7, "1", "VOTED"},
    {7, "2", "COMMIT"},
    {7, "3", "ABORT"},
    {7, "4", "DONE"},
    {7, "5", "PRI_DONE"},
    {7, "6", "SEC_DONE"},
    {7, "7", "PRI_FORGET"},
    {8, "0", "WAITING"},
    {8, "1", "RECEIVING"},
    {8, "2", "VREQ"},
    {8, "3", "VOTED"},
    {8, "4", "COMMIT"},
    {8, "5", "ABORT"},
    {8, "6", "DONE"},
    {9, "ncf_unused", "unused"},
    {9, "ncf_waiting", "waiting"},
    {9, "ncf_cncting", "connecting"},
    {9, "ncf_asking", "negotiating"},
    {9, "ncf_abort", "aborting"},
    {9, "ncf_current", "current"},
    {10, "0", "signed"},
    {10, "1", "unsigned"},
    {10, "2", "string"},
    {11, "0", "locl_rec"},
    {11, "1", "shad_rec"},
    {11, "2", "active"},
    {11, "3", "sec_act"},
    {11, "4", "pri_act"},
    {11, "5", "pri_lone"},
    {11, "6", "sec_chup"},
    {12, "0", "ORIGINAL"},
    {12, "1", "REPLAY"},
    {12, "2", "RECOVERY"},
    {14, "1", "BLOCKED"},
    {14, "2", "ACTIVE"},
    {14, "3", "CATCHUP"},
    {14, "4", "TAKEOVR"},
    {14, "5", "LAGGING"},
};

TEST(ShowTablesTest, EveryElementOfEveryConversion) {
  std::map<int, std::pair<std::string, std::string>> joined;
  for (const Element& e : kElements) {
    EXPECT_EQ(cifshow__special_display(e.kind, e.from), e.to) << "kind " << e.kind << " element " << e.from;
    auto& [from, to] = joined[e.kind];
    from += (from.empty() ? "" : ",") + std::string(e.from);
    to += (to.empty() ? "" : ",") + std::string(e.to);
  }
  // A list converts element by element; an element of no conversion is kept.
  for (const auto& [kind, pair] : joined) {
    EXPECT_EQ(cifshow__special_display(kind, pair.first + ",99,x"), pair.second + ",99,x") << "kind " << kind;
    EXPECT_EQ(cifshow__special_display(kind, "-1"), "-1") << "kind " << kind;
  }
}

struct Flag {
  const char* name;
  uint32_t bit;
};

const Flag kFlags[] = {
    {"CLI", 0x1},
    {"SRV", 0x2},
    {"EXA", 0x4},
    {"FEC", 0x8},
    {"TRC", 0x10},
    {"BEC", 0x20},
    {"SHD", 0x40},
    {"NSB", 0x80},
    {"NCC", 0x100},
    {"EXP", 0x200},
    {"DTM", 0x400},
};

TEST(ShowTablesTest, EveryDeclarationFlagByItsShortName) {
  std::string all;
  uint32_t bits = 0;
  for (const Flag& f : kFlags) {
    EXPECT_EQ(cifshow__special_display(1, std::to_string(f.bit)), f.name) << f.bit;
    // The unnamed bits come first, in hexadecimal.
    EXPECT_EQ(cifshow__special_display(1, std::to_string(f.bit | 0x1000)), std::string("1000,") + f.name) << f.bit;
    all += (all.empty() ? "" : ",") + std::string(f.name);
    bits |= f.bit;
  }
  EXPECT_EQ(cifshow__special_display(1, std::to_string(bits)), all);
}

}  // namespace
