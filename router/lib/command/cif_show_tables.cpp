// Display tables of the SHOW commands: the items each asks the engine for,
// their labels, widths and groups, and the conversions of raw values.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "router/lib/command/cif_show.h"
#include "router/lib/kernel/knl.h"

namespace {

constexpr uint32_t kAll = CIF_ALL_SETS;
const char* const kB3 = "   ";
const char* const kB5 = "     ";
const char* const kEol = "\n";

// A plain row; the others are built from it.
field_desc_t Row(const char* label, const char* item, int brief, int full, const char* after, uint32_t set,
                 const char* title = "", int conv = 0) {
  return field_desc_t{label, item, brief, full, after, 1, 0, conv, set, title, 0};
}
field_desc_t Filler(int full, const char* after, uint32_t set, int individual = 0) {
  return field_desc_t{"", "", 0, full, after, 0, individual, 0, set, "", 0};
}
field_desc_t Each(const char* label, const char* item, int full, const char* after, uint32_t set,
                  const char* title = "") {
  return field_desc_t{label, item, 0, full, after, 1, 1, 0, set, title, 0};
}

// A row that also selects by the facility pattern.
field_desc_t FacilityRow(const char* item, int brief, const char* after) {
  field_desc_t r = Row("Facility", item, brief, 36, after, kAll);
  r.SelectAlso = 1;
  return r;
}

// The routing core's displays: server and client declarations, a router's
// key ranges and a backend's partitions.
std::vector<field_desc_t> ServerTable(bool servers) {
  std::vector<field_desc_t> t = {Row("Process-id", "dpb_pid", 13, 36, kB5, kAll), FacilityRow("fdb_f_name", 33, kEol),
                                 Row("Channel", "dpb_chan", 10, 36, kB5, kAll),
                                 Row("Flags", "dpb_dclflg", 10, 36, kEol, kAll, "", 1)};
  if (servers) {
    t.push_back(Row("State", "ppb_pst.prt_ps", 10, 36, kB5, kAll, "", 13));
    t.push_back(Row("Low Bound", "ppb_krd.krd_low_bound", 0, 36, kEol, kAll));
    t.push_back(Row("High Bound", "ppb_krd.krd_high_bound", 0, 36, kB5, kAll));
  } else {
    t.push_back(Row("State", "dpb_req_sts", 10, 36, kB5, kAll, "", 2));
  }
  t.push_back(Row("rcpnam", "dpb_evtnam", 0, 36, kEol, kAll, "", 3));
  t.push_back(Row("User Events", "dpb_user_evtnum", 0, 36, kB5, kAll));
  t.push_back(Row("QBX Events", "dpb_qbx_evtnum", 0, 36, kEol, kAll));
  if (servers) t.push_back(Row("Partition-Id", "dpb_krid", 0, 36, kEol, kAll));
  return t;
}

std::vector<field_desc_t> RouterPartitionTable() {
  return {FacilityRow("fdb_f_name", 31, kB5),
          Row("State", "krb_sts", 0, 36, kEol, kAll, "", 14),
          Row("Low Bound", "krb_low_bound", 17, 36, kB5, kAll),
          Row("High Bound", "krb_high_bound", 17, 36, kEol, kAll),
          Row("Backends", "bpsb_ndbptr", 0, 77, kEol, kAll),
          Row("States", "bpsb_pst.prt_ps", 0, 77, kEol, kAll, "", 13),
          Row("Primary Main", "krb_pri_act_bpsbptr.bpsb_ndbptr", 14, 36, kB5, kAll),
          Row("Shadow Main", "krb_sec_act_bpsbptr.bpsb_ndbptr", 0, 36, kEol, kAll)};
}

std::vector<field_desc_t> BackendPartitionTable() {
  return {FacilityRow("fac_id", 31, kEol),
          Row("Low Bound", "ppb_krd.krd_low_bound", 17, 36, kB5, kAll),
          Row("High Bound", "ppb_krd.krd_high_bound", 17, 36, kEol, kAll),
          Row("Active Servers", "srb_active_q.#crm_server_block", 0, 36, kB5, kAll),
          Row("Free Servers", "srb_free_q.#crm_server_block", 0, 36, kEol, kAll),
          Row("State", "ppb_pst.prt_ps", 14, 36, kB5, kAll, "", 13),
          Row("Last Rcvy BE", "last_lcl_rec_be", 0, 36, kEol, kAll),
          Row("Txns Active", "tkb_q.#crm_tx_kr_block", 0, 36, kB5, kAll),
          Row("Txns Rcvrd", "rec_be_txs", 0, 36, kEol, kAll)};
}

// A row whose value is also selected by the identification pattern.
field_desc_t IdRow(const char* label, const char* item, const char* after) {
  field_desc_t r = Row(label, item, 0, 36, after, kAll);
  r.SelectAlso = 2;
  return r;
}
// A row shown without asking for its value.
field_desc_t NoValue(const char* label, const char* item, const char* after) {
  field_desc_t r = Row(label, item, 0, 36, after, kAll);
  r.use_real_value = 0;
  return r;
}

std::vector<field_desc_t> ProcessTable() {
  return {Row("Process-id", "process_id", 13, 36, kB5, kAll), Row("Process Name", "process_name", 20, 36, kEol, kAll)};
}

std::vector<field_desc_t> SegmentTable() {
  return {FacilityRow("fdb_f_name", 32, kB5), Row("Data Type", "ksd_dtyp", 23, 36, kEol, kAll, "", 10),
          Row("Length", "ksd_length", 12, 36, kB5, kAll), Row("Offset", "ksd_offset", 12, 36, kEol, kAll)};
}

// The rows every transaction table begins with.
std::vector<field_desc_t> TxHead() {
  return {Row("Tid", "tb_txdx.tx_id", 36, 50, kEol, kAll), FacilityRow("fac_id", 22, kEol)};
}

std::vector<field_desc_t> FrontendTxTable() {
  std::vector<field_desc_t> t = TxHead();
  t.insert(t.end(), {Row("FE-User", "tb_txdx.fe_user", 13, 36, kB5, kAll),
                     Row("State", "state", 8, 36, kEol, kAll, "", 4),
                     Row("Start time", "tb_txdx.tx_start_time", 0, 36, kB5, kAll),
                     Row("Router", "tr_ndbptr", 0, 36, kEol, kAll), Row("Nr-Enqs", "enqs_from_rq", 0, 36, kB5, kAll),
                     Row("Nr-Replies", "replys_rcvd", 0, 36, kEol, kAll)});
  return t;
}

std::vector<field_desc_t> RouterTxTable() {
  std::vector<field_desc_t> t = TxHead();
  t.insert(t.end(), {Row("FE-User", "tb_txdx.fe_user", 13, 36, kB5, kAll),
                     Row("State", "state", 8, 36, kEol, kAll, "", 5),
                     Row("Start time", "tb_txdx.tx_start_time", 0, 36, kB5, kAll),
                     NoValue("Frontend", "fe_node_id", kEol),
                     Row("FE-Connected", "fe_ndbptr", 0, 36, kB5, kAll),
                     Row("Total-Tx-Enqs", "nr_tx_enqs", 0, 36, kEol, kAll),
                     Row("First-Enq", "first_enq_nr", 0, 36, kB5, kAll), Row("Nr-Enqs", "nr_enqs", 0, 36, kEol, kAll),
                     Row("Backend", "be_ndbptr", 0, 36, kB5, kAll),
                     Row("Key-Range-State", "kr_state", 0, 36, kEol, kAll, "", 11),
                     Row("Key-Range-Id", "kr_id", 0, 36, kB5, kAll),
                     Row("Journal-State", "be_state", 0, 36, kEol, kAll, "", 7)});
  return t;
}

std::vector<field_desc_t> BackendTxTable() {
  std::vector<field_desc_t> t = TxHead();
  t.insert(t.end(), {NoValue("Frontend", "fe_node_id", kB5),
                     Row("FE-User", "tb_txdx.fe_user", 13, 36, kEol, kAll),
                     Row("State", "state", 8, 36, kB5, kAll, "", 6),
                     Row("Start time", "tb_txdx.tx_start_time", 0, 36, kEol, kAll),
                     Row("Router", "tr_ndbptr", 0, 36, kB5, kAll),
                     Row("Invocation", "invocation", 0, 36, kEol, kAll, "", 12),
                     Row("Active-Key-Ranges", "#crm_tx_kr_block", 0, 36, kB5, kAll),
                     Row("Recovering-Key-Ranges", "#crm_tr_block", 0, 36, kEol, kAll),
                     Row("Total-Tx-Enqs", "nr_tx_enqs", 0, 36, kB5, kAll),
                     Row("Key-Range-Id", "kr_id", 0, 36, kEol, kAll), IdRow("Server-Pid", "pid", kB5),
                     Row("Server-State", "sr_state", 0, 36, kEol, kAll, "", 8),
                     Row("Journal-Node", "jnl_node_id", 0, 36, kB5, kAll),
                     Row("Journal-State", "jnl_state", 0, 36, kEol, kAll, "", 7),
                     Row("First-Enq", "first_enq_nr", 0, 36, kB5, kAll), Row("Nr-Enqs", "nr_enqs", 0, 36, kEol, kAll),
                     Row("Nr-Replies", "nr_replys", 0, 36, kEol, kAll)});
  return t;
}

// The membership rows that SHOW FACILITY /LINKS and SHOW LINK /FACILITIES share.
void AddMembershipRows(std::vector<field_desc_t>& t, uint32_t set) {
  t.push_back(Each("Frontend", "fac_fe.rol_bits.rol_cfg", 24, kB3, set));
  t.push_back(Each("Router", "fac_tr.rol_bits.rol_cfg", 24, kB3, set));
  t.push_back(Each("Backend", "fac_be.rol_bits.rol_cfg", 24, kEol, set));
  t.push_back(Each("Router -> Frontend", "fac_reasons.fac_reason_bits.trfelnk", 24, kB3, set));
  t.push_back(Each("Frontend -> Router", "fac_reasons.fac_reason_bits.fetrlnk", 24, kEol, set));
  t.push_back(Filler(24, kB3, set, 1));
  t.push_back(Each("Backend -> Router", "fac_reasons.fac_reason_bits.betrlnk", 24, kB3, set));
  t.push_back(Each("Router -> Backend", "fac_reasons.fac_reason_bits.trbelnk", 24, kEol, set));
  t.push_back(Filler(24, kB3, set, 1));
  t.push_back(Each("Router quorate", "fac_tr.rol_bits.rol_quorum", 24, kB3, set));
  t.push_back(Each("Backend quorate", "fac_be.rol_bits.rol_quorum", 24, kEol, set));
  t.push_back(Filler(24, kB3, set, 1));
  t.push_back(Each("Router current", "fac_tr.rol_bits.rol_cur", 24, kB3, set));
  t.push_back(Each("Backend coordinator", "fac_be.rol_bits.rol_qmaster", 24, kEol, set));
}

std::vector<field_desc_t> FacilityTable() {
  std::vector<field_desc_t> t = {
      Row("Facility", "fdb_f_name", 36, 36, kEol, kAll),
      Row("Frontend", "fdb_attr.fdb_attr_bits.is_fe", 12, 24, kB3, 2, "Configuration:-"),
      Row("Router", "fdb_attr.fdb_attr_bits.is_qbx", 12, 24, kB3, 2),
      Row("Backend", "fdb_attr.fdb_attr_bits.is_be", 12, 24, kEol, 2),
      Filler(24, kB3, 2),
      Row("Router call-out", "fdb_attr.fdb_attr_bits.tr_call_out", 0, 24, kB3, 2),
      Row("Backend call-out", "fdb_attr.fdb_attr_bits.be_call_out", 0, 24, kEol, 2),
      Filler(24, kB3, 2),
      Row("Load balance", "fdb_attr.fdb_attr_bits.feshare", 0, 24, kB3, 2),
      Row("Quorum-check off", "fdb_attr.fdb_attr_bits.qrt_chk", 0, 24, kEol, 2),
      Row("FE -> TR", "fdb_trsrch", 0, 24, kB3, 4, "State:-", 9),
      Row("Router quorate", "fdb_state.fdb_state_bits.tr_qrt", 0, 24, kB3, 4),
      Row("Backend quorate", "fdb_state.fdb_state_bits.be_qrt", 0, 24, kEol, 4),
      Filler(24, kB3, 4),
      Row("Quorum threshold", "fdb_iqt_cnt", 0, 24, kB3, 4),
      Row("Min broadcast rate", "fdb_cn_fct_min_brd_out_rate", 0, 24, kEol, 4),
      Row("Frontends connected", "fdb_fecnt", 0, 36, kB5, 16, "Load:-"),
      Row("Frontends allowed", "fdb_fecdt", 0, 36, kEol, 16),
      Row("Load coordinator", "fdb_status.fdb_status_bits.qm_be", 0, 36, kB5, 16),
      Row("Quorate routers", "fdb_trtot", 0, 36, kEol, 16),
      Row("Total Frontends", "fdb_fetot", 0, 36, kB5, 16),
      Row("Current Credit", "fdb_curcdt", 0, 36, kEol, 16),
      Row("FE -> TR", "fdb_trsrch", 0, 36, kEol, 16, "", 9),
      Each("Link to", "fac_ndb", 36, kEol, 8, "Links:-"),
  };
  AddMembershipRows(t, 8);
  return t;
}

std::vector<field_desc_t> LinkTable() {
  std::vector<field_desc_t> t = {
      Row("To Node", "ndb_name", 32, 36, kB5, kAll),
      Row("Address", "ndb_idp", 32, 36, kEol, kAll),
      Row("Outgoing message sequence nr", "ndb_xcnt", 0, 36, kB5, 4, "Status:-"),
      Row("Incoming message sequence nr", "ndb_rcnt", 0, 36, kEol, 4),
      Row("Current receive buffer size", "ndb_credit", 0, 36, kB5, 4),
      Row("Current transmit buffer size", "ndb_cdt_out", 0, 36, kEol, 4),
      Row("Current number of link users", "ndb_reasons", 0, 36, kB5, 4),
      Row("Write buffer timed out", "ndb_status.wbuftmo", 0, 36, kEol, 4),
      Row("Write buffer full, may be sent", "ndb_status.wbufrdy", 0, 36, kB5, 4),
      Row("Write buffer allocated", "ndb_status.wbufalc", 0, 36, kEol, 4),
      Row("I/O error detected in write", "ndb_status.wrerror", 0, 36, kB5, 4),
      Row("I/O error detected in read", "ndb_status.rderror", 0, 36, kEol, 4),
      Row("Pipe temporarily blocked", "ndb_status.blocked", 0, 36, kB5, 4),
      Row("Connection broken", "ndb_status.aborted", 0, 36, kEol, 4),
      Row("Write issued, not completed", "ndb_status.writing", 0, 36, kB5, 4),
      Row("Read is pending", "ndb_status.reading", 0, 36, kEol, 4),
      Row("Node initiated the connection", "ndb_status.initiator", 0, 36, kB5, 4),
      Row("Connection established", "ndb_status.connected", 0, 36, kEol, 4),
      Row("Connection in progress", "ndb_status.connecting", 0, 36, kB5, 4),
      Row("Node is configured", "ndb_status.configured", 0, 36, kEol, 4),
      Row("Link is in disabled state", "ndb_attr.attr_bits.closed", 0, 36, kB5, 4),
      Row("Link may be suspect", "ndb_attr.attr_bits.isolated", 0, 36, kEol, 4),
      Each("In facility", "fac_ifn", 36, kEol, 32, "Facilities:-"),
  };
  AddMembershipRows(t, 32);
  return t;
}

struct Conversion {
  const char* from;
  const char* to;
};

const std::vector<Conversion>& Table(int kind) {
  static const std::vector<Conversion> k4 = {{"0", "SENDING"}, {"1", "VOTING"}};
  static const std::vector<Conversion> k5 = {{"0", "SENDING"}, {"1", "VOTING"}, {"2", "COMMITTING"}, {"3", "ABORTING"}};
  static const std::vector<Conversion> k6 = {{"0", "RECEIVING"}, {"1", "VOTED"}, {"2", "COMMIT"}, {"3", "ABORT"}};
  static const std::vector<Conversion> k7 = {{"0", "SENDING"}, {"1", "VOTED"}, {"2", "COMMIT"},   {"3", "ABORT"},
                                             {"4", "DONE"},    {"5", "PRI_DONE"}, {"6", "SEC_DONE"}, {"7", "PRI_FORGET"}};
  static const std::vector<Conversion> k8 = {{"0", "WAITING"}, {"1", "RECEIVING"}, {"2", "VREQ"}, {"3", "VOTED"},
                                             {"4", "COMMIT"},  {"5", "ABORT"},     {"6", "DONE"}};
  static const std::vector<Conversion> k9 = {{"ncf_unused", "unused"},   {"ncf_waiting", "waiting"},
                                             {"ncf_cncting", "connecting"}, {"ncf_asking", "negotiating"},
                                             {"ncf_abort", "aborting"}, {"ncf_current", "current"}};
  static const std::vector<Conversion> k10 = {{"0", "signed"}, {"1", "unsigned"}, {"2", "string"}};
  static const std::vector<Conversion> k11 = {{"0", "locl_rec"}, {"1", "shad_rec"}, {"2", "active"}, {"3", "sec_act"},
                                              {"4", "pri_act"},  {"5", "pri_lone"}, {"6", "sec_chup"}};
  static const std::vector<Conversion> k12 = {{"0", "ORIGINAL"}, {"1", "REPLAY"}, {"2", "RECOVERY"}};
  static const std::vector<Conversion> k14 = {
      {"1", "BLOCKED"}, {"2", "ACTIVE"}, {"3", "CATCHUP"}, {"4", "TAKEOVR"}, {"5", "LAGGING"}};
  static const std::vector<Conversion> none;
  switch (kind) {
    case 4: return k4;
    case 5: return k5;
    case 6: return k6;
    case 7: return k7;
    case 8: return k8;
    case 9: return k9;
    case 10: return k10;
    case 11: return k11;
    case 12: return k12;
    case 14: return k14;
    default: return none;
  }
}

std::string RemoveAll(std::string s, const std::string& prefix) {
  for (size_t at; (at = s.find(prefix)) != std::string::npos;) s.erase(at, prefix.size());
  return s;
}

// Declaration flags by their short names; bits without one in hexadecimal first.
std::string DeclarationFlags(const std::string& in, size_t size) {
  static const char* const kNames[] = {"CLI", "SRV", "EXA", "FEC", "TRC", "BEC", "SHD", "NSB", "NCC", "EXP", "DTM"};
  const unsigned long v = std::strtoul(in.c_str(), nullptr, 10);
  std::string names;
  for (unsigned i = 0; i < 11; ++i) {
    if (!(v & (1ul << i))) continue;
    if (!names.empty()) names += ",";
    names += kNames[i];
  }
  std::string out;
  if (v & ~0x7FFul) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%lx,", v & ~0x7FFul);
    out = hex;
  }
  out += names;
  if (out.size() >= size) return "!" + in;
  return out;
}

}  // namespace

const std::vector<field_desc_t> ciftab_show_facility = FacilityTable();
const std::vector<field_desc_t> ciftab_show_link = LinkTable();
const std::vector<field_desc_t> ciftab_show_server = ServerTable(true);
const std::vector<field_desc_t> ciftab_show_client = ServerTable(false);
const std::vector<field_desc_t> ciftab_show_prt_router = RouterPartitionTable();
const std::vector<field_desc_t> ciftab_show_prt_backend = BackendPartitionTable();
const std::vector<field_desc_t> ciftab_show_process = ProcessTable();
const std::vector<field_desc_t> ciftab_show_segment = SegmentTable();
const std::vector<field_desc_t> ciftab_show_tx_frontend = FrontendTxTable();
const std::vector<field_desc_t> ciftab_show_tx_router = RouterTxTable();
const std::vector<field_desc_t> ciftab_show_tx_backend = BackendTxTable();

std::string cifshow__special_display(int kind, const std::string& in) {
  switch (kind) {
    case 0: return in;
    case 1: return DeclarationFlags(in, 256);
    case 2: return RemoveAll(in, "rsc_rs_");
    case 3: return "\"" + in + "\"";
    case 13: return RemoveAll(in, "rsc_ps_");
    case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 14: break;
    default: {
      // The display tables name no other conversion.
      char text[64];
      std::snprintf(text, sizeof text, "cifshow__special_display: no conversion of kind %d", kind);
      KNL_DIE(text);
    }
  }
  const std::vector<Conversion>& table = Table(kind);
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t comma = in.find(',', start);
    std::string element = in.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    for (const Conversion& c : table) {
      if (element == c.from) {
        element = c.to;
        break;
      }
    }
    out += element;
    if (comma == std::string::npos) break;
    out += ",";
    start = comma + 1;
  }
  return out;
}
