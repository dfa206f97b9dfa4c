// CREATE (INITIALIZE), DELETE, MODIFY and SHOW JOURNAL, LOG, and DUMP
// JOURNAL: the journal definition of the executing node, and its records
// printed with the final state of each transaction and record statistics.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_api.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_journal.h"
#include "router/lib/kernel/knl_w32.h"
#include "router/lib/journal/jnl.h"
#include "router/lib/journal/jnl_internal.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/kernel/utl.h"
#include "router/lib/txn/crm.h"
#include "router/lib/txn/crm_msg.h"

namespace {

constexpr uint32_t kMinBlocks = 1000, kMaxBlocks = 1000000;

bool Explicit(const char* name) { return cdu_present(name) == QBX_STS_CLIPRESENT; }

std::string Value(const char* name) {
  char value[CDU_VALBUF_SIZE] = "";
  cdu_get_value(name, value);
  std::string s = value;
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t b = 0;
  while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  return s.substr(b);
}

// A block count of BLOCKS or MAXIMUM_BLOCKS: 1000 without a value; false
// (reported) when it is not a count in range.
bool Blocks(const char* name, uint32_t* out) {
  std::string v = Value(name);
  if (v.empty()) {
    *out = kMinBlocks;
    return true;
  }
  char* end = nullptr;
  unsigned long n = std::strtoul(v.c_str(), &end, 10);
  if (*end != '\0' || v[0] == '-' || n < kMinBlocks || n > kMaxBlocks) {
    cif_write((std::string(name) + " must be a count of 1000 to 1000000 blocks\n").c_str());
    set_error_code(QBX_STS_NFW);
    return false;
  }
  *out = static_cast<uint32_t>(n);
  return true;
}

// After a disk was refused: where the journal disks are named, and how to
// name one, when none is.
void SayWhereDisksAreSet() {
  char value[1024];
  if (knl_w32_get_qbx_registry_entry("JOURNAL_DISKS", value, sizeof value - 1) != 0) return;
  cif_write("  No journal disk is set: the registry entry JOURNAL_DISKS names the\n"
            "  journal disk folders. Set it with: qbx registry set JOURNAL_DISKS \"/folder/\"\n");
}

// The definition that DISK, BLOCKS and MAXIMUM_BLOCKS give; false when an
// error was reported.
bool DefinitionParameters(jnl_all_disks_description_t* dsc, bool create) {
  std::memset(dsc, 0, sizeof *dsc);
  char value[CDU_VALBUF_SIZE] = "";
  qbx_status_t sts = cdu_get_value("DISK", value);
  std::string disk = sts == QBX_STS_CLIABSENT ? "" : std::string(value);
  if (disk.empty()) {
    char def[256] = "";
    jnl_get_default_disk_name(def, sizeof def);
    disk = def;
    if (disk.empty()) {
      cif_error_message(QBX_STS_NODEFDEV, -1);
      return false;
    }
    sts = QBX_STS_CLIABSENT;  // the default is the only disk
  }
  for (;;) {
    char name[256];
    std::snprintf(name, sizeof name, "%s", disk.c_str());
    if (jnl_good_disk(name) != QBX_STS_OK) {
      cif_error_message(QBX_STS_ILLDEVTYP, disk.c_str(), -1);
      SayWhereDisksAreSet();
      return false;
    }
    if (dsc->nr_disks >= JNL_MAX_DISKS) {
      cif_error_message(QBX_STS_TOOMANDIS, -1);
      return false;
    }
    jnl_one_disk_description_t& d = dsc->dskdsc[dsc->nr_disks];
    if (disk.size() >= sizeof d.dde_disk_name) {
      cif_error_message(QBX_STS_INVDEVNAM, -1);
      return false;
    }
    // BLOCKS and MAXIMUM_BLOCKS belong to the disk they follow.
    uint32_t wanted = 0, maximum = 0;
    if (Explicit("BLOCKS") && !Blocks("BLOCKS", &wanted)) return false;
    if (Explicit("MAXIMUM_BLOCKS")) {
      if (!Blocks("MAXIMUM_BLOCKS", &maximum)) return false;
    } else if (create) {
      maximum = wanted;
    }
    d.dde_desi_nr_blox = wanted;
    d.dde_maxi_nr_blox = maximum;
    d.dde_disk_name_length = static_cast<uint32_t>(disk.size());
    std::memcpy(d.dde_disk_name, disk.data(), disk.size());
    d.dde_file_name_length = static_cast<uint32_t>(disk.size());
    std::memcpy(d.dde_file_name, disk.data(), disk.size());
    ++dsc->nr_disks;
    if (sts == QBX_STS_CLIABSENT || cdu_get_value("DISK", value) == QBX_STS_CLIABSENT) break;
    disk = value;
    if (disk.empty()) break;
  }
  return true;
}

std::string DiskName(const jnl_one_disk_description_t& d) {
  return std::string(d.dde_disk_name, strnlen(d.dde_disk_name, std::min<size_t>(d.dde_disk_name_length,
                                                                                   sizeof d.dde_disk_name)));
}

void ReportEachDisk(qbx_status_t msg, const jnl_all_disks_description_t& dsc) {
  for (uint32_t i = 0; i < dsc.nr_disks && i < JNL_MAX_DISKS; ++i)
    cif_error_message(msg, DiskName(dsc.dskdsc[i]).c_str(), -1);
}

// ---- the dump ------------------------------------------------------------------------

constexpr uint32_t kOutputBytes = 8192;

// Text of the dump, sent as a text reply whenever the next piece would not fit.
class Output {
 public:
  explicit Output(const std::function<void(const std::string&)>& sink) : sink_(sink) {}
  void Add(const std::string& s) {
    if (buf_.size() + s.size() > kOutputBytes && !buf_.empty()) Send();
    buf_ += s;
  }
  void Send() {
    if (!buf_.empty()) sink_(buf_);
    buf_.clear();
  }

 private:
  const std::function<void(const std::string&)>& sink_;
  std::string buf_;
};

std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* fmt, ...) {
  char line[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  return line;
}

const char* ClassName(uint32_t cls) {
  switch (cls) {
    case 0x1: return "jrc_enq";
    case 0x2: return "jrc_vote";
    case 0x4: return "jrc_commit";
    case 0x8: return "jrc_abort";
    case 0x10: return "jrc_pri_done";
    case 0x20: return "jrc_sec_done";
    case 0x40: return "jrc_pri_forget";
    case 0x80: return "jrc_sec_down";
    case 0x100: return "jrc_pri_start";
    case 0x200: return "jrc_dtx_info";
    default: return "unknown";
  }
}

const char* const kStateNames[] = {"ENQ",      "VOTED",    "COMMIT",   "ABORT",
                                   "DONE",     "PRI_DONE", "SEC_DONE", "PRI_FORGET"};
std::string StateName(int32_t s) {
  std::string n = s >= 0 && s < 8 ? kStateNames[s] : "???";
  n.resize(10, ' ');
  return n;
}
const char* const kKrStateNames[] = {"LCL_REC", "SHD_REC", "ACTIVE", "SEC_ACT", "PRI_ACT", "PRI_LONE", "CATCHUP_SEC"};
std::string KrStateName(uint32_t s) {
  std::string n = s < 7 ? kKrStateNames[s] : "???";
  n.resize(11, ' ');
  return n;
}

uint32_t U32(const std::vector<uint8_t>& body, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= body.size()) std::memcpy(&v, body.data() + at, 4);
  return v;
}

// Dump lines of 16 bytes, each after three blanks: offset, the bytes in
// hex, the printable characters, as under the heading.
std::string HexLines(const uint8_t* p, size_t n) {
  std::string out;
  uint32_t offset = 0;
  uint32_t left = static_cast<uint32_t>(n);
  while (left > 0) {
    char line[160];
    cif_make_dump_line(&offset, &p, &left, 16, line, sizeof line);
    out += std::string("   ") + line;
  }
  return out;
}

struct TxState {
  bool is_new = true;
  crm_qbx_tid_t tid{};
  std::string start, user, fac;
  int32_t state = crm_tkj_enq;
  uint32_t nr_records = 0, nr_enqs = 0, commit_seq_nr = 0;
};

struct Record {
  uint32_t cls = 0;
  crm_tx_dx_t dx{};
  std::string fac, user, start;
  std::vector<uint8_t> body;
};

Record Decode(const std::vector<uint8_t>& rec) {
  Record r;
  const crm_jnl_record_hdr_t hdr = crm_jnl_get_hdr(rec.data(), rec.size());
  r.cls = hdr.cls;
  r.dx.tx_id = hdr.tx_id;
  r.dx.tx_start_time = hdr.tx_start_time;
  std::memcpy(r.dx.fe_user, hdr.fe_user, sizeof r.dx.fe_user);
  r.fac.assign(hdr.fac_name, strnlen(hdr.fac_name, sizeof hdr.fac_name - 1));
  r.user.assign(r.dx.fe_user, strnlen(r.dx.fe_user, sizeof r.dx.fe_user));
  char when[64] = "";
  tim_timblk_to_string(&r.dx.tx_start_time, when, sizeof when);
  r.start = when;
  if (rec.size() > CRM_JNL_HDR_LEN) r.body.assign(rec.begin() + CRM_JNL_HDR_LEN, rec.end());
  return r;
}

void PrintRecord(Output* out, int nr, const Record& r) {
  out->Add(Fmt("\n    %s #%d\n", "Record ", nr));
  out->Add(Fmt("\t%s %s\n", "facility name   = ", r.fac.c_str()));
  if (r.cls != 0x200) {
    out->Add(Fmt("\t%s %s\n", "txid            = ", crm_tid_text(r.dx.tx_id).c_str()));
    out->Add(Fmt("\t%s %s\n", "tx start        = ", r.start.c_str()));
    out->Add(Fmt("\t%s %s\n", "fe user         = ", r.user.c_str()));
  }
  out->Add(std::string("\trecord class    =  ") + ClassName(r.cls) + "\n");
  if (r.cls & (0x1 | 0x2)) out->Add("\trecord state:\n");
  const std::vector<uint8_t>& b = r.body;
  if (r.cls == 0x1) {
    out->Add(Fmt("\t    %s %d \t%s %d\n", "kr_id           = ", static_cast<int>(U32(b, 0)), "first_kr_enq    = ",
                 static_cast<int>(U32(b, 4))));
    uint32_t buflen = U32(b, 12);
    out->Add(Fmt("\t    %s %d \t\t%s %d\n", "enq_nr          = ", static_cast<int>(U32(b, 8)), "buflen          = ",
                 static_cast<int>(buflen)));
    out->Add(Fmt("\n\t%s\n", "Message: "));
    out->Add("    Offset  Bytes                                            Text\n");
    // The length is the record's word: never more than the record holds.
    size_t have = b.size() > 16 ? b.size() - 16 : 0;
    size_t n = std::min<size_t>({buflen, have, 256});
    if (n) out->Add(HexLines(b.data() + 16, n));
  } else if (r.cls == 0x2) {
    out->Add(Fmt("\t    %s %d \t%s %d\n", "kr_id           = ", static_cast<int>(U32(b, 0)), "first_kr_enq    = ",
                 static_cast<int>(U32(b, 4))));
    out->Add(Fmt("\t    %s %d \t\t%s %d\n", "nr_kr_enqs      = ", static_cast<int>(U32(b, 8)), "nr_tx_enqs      = ",
                 static_cast<int>(U32(b, 20))));
    int8_t state = b.size() > 12 ? static_cast<int8_t>(b[12]) : 0;
    uint8_t kr_state = b.size() > 24 ? b[24] : 0;
    out->Add(Fmt("\t    %s %s \t%s %s\n", "state           = ", StateName(state).c_str(), "kr_state        = ",
                 KrStateName(kr_state).c_str()));
    out->Add(Fmt("\t    %s %d\n", "commit_seq_nr   = ", static_cast<int>(U32(b, 16))));
  } else if (r.cls == 0x200) {
    out->Add(Fmt("\t%s %s\n", "created         = ", r.start.c_str()));
    uint8_t id[16] = {};
    if (b.size() > 4) std::memcpy(id, b.data() + 4, std::min<size_t>(16, b.size() - 4));
    uint32_t a;
    uint16_t c, d;
    std::memcpy(&a, id, 4);
    std::memcpy(&c, id + 4, 2);
    std::memcpy(&d, id + 6, 2);
    out->Add(Fmt("\t%s %08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X\n", "dtx log id      = ", a, c, d, id[8],
                 id[9], id[10], id[11], id[12], id[13], id[14], id[15]));
  }
}

// Statistics: one per class in order, then others.
enum { kStEnq, kStVote, kStCommit, kStAbort, kStPriDone, kStSecDone, kStPriForget, kStSecDown, kStPriStart, kStDtx,
       kStOthers, kStTotal, kStRestart, kStShadow, kNrStats };

void Count(uint32_t counters[kNrStats], uint32_t cls) {
  ++counters[kStTotal];
  if (cls == 0x200) {
    ++counters[kStDtx];
    return;
  }
  for (int bit = 0; bit < 9; ++bit) {
    if (cls & (1u << bit)) {
      ++counters[kStEnq + bit];
      return;
    }
  }
  ++counters[kStOthers];
}

}  // namespace

extern "C" {

qbx_status_t cifjournal_create_journal(void) {
  set_error_code(QBX_STS_OK);
  jnl_all_disks_description_t dsc;
  if (!DefinitionParameters(&dsc, true)) return QBX_STS_OK;
  // On by default for INITIALIZE JOURNAL.
  if (cli_present("SUPERSEDE")) {
    qbx_status_t sts = jnl_delete_journal();
    if (sts != QBX_STS_OK && sts != QBX_STS_JOUNOTFOU) cif_error_message(sts, -1);
  }
  qbx_status_t sts = jnl_create_journal(&dsc);
  if (sts != QBX_STS_OK) {
    cif_error_message(sts, -1);
    return QBX_STS_OK;
  }
  ReportEachDisk(QBX_STS_JOURNALINI, dsc);
  return QBX_STS_OK;
}

qbx_status_t cifjournal_delete_journal(void) {
  set_error_code(QBX_STS_OK);
  qbx_status_t sts = jnl_delete_journal();
  if (sts != QBX_STS_OK) cif_error_message(sts, -1);
  return QBX_STS_OK;
}

qbx_status_t cifjournal_modify_journal(void) {
  set_error_code(QBX_STS_OK);
  jnl_all_disks_description_t dsc;
  if (!DefinitionParameters(&dsc, false)) return QBX_STS_OK;
  qbx_status_t sts = jnl_modify_journal(&dsc);
  if (sts != QBX_STS_OK) {
    cif_error_message(sts, -1);
    return QBX_STS_OK;
  }
  ReportEachDisk(QBX_STS_JOURNALMOD, dsc);
  return QBX_STS_OK;
}

qbx_status_t cifshowjourn_show_journal(void) {
  set_error_code(QBX_STS_OK);
  jnl_all_disks_description_t dsc;
  qbx_status_t sts = jnl_get_journal_defn(nullptr, &dsc);
  if (sts != QBX_STS_OK) {
    cif_error_message(sts, -1);
    return QBX_STS_OK;
  }
  const bool filenames = cli_present("FILENAMES") != 0, full = cli_present("FULL") != 0;
  std::string text = "\nQBX journal:-\n\n";
  for (uint32_t i = 0; i < dsc.nr_disks && i < JNL_MAX_DISKS; ++i) {
    const jnl_one_disk_description_t& d = dsc.dskdsc[i];
    std::string nr = dsc.nr_disks > 1 ? Fmt("(%u)", i + 1) : "";
    text += "Disk" + nr + ":\t" + DiskName(d) + "\t" + Fmt("Blocks: %8u", d.dde_desi_nr_blox);
    // Allocated counts blocks as Blocks and Maximum do: the file's first
    // block, its definition, is not one of them.
    if (full) text += Fmt(" Allocated: %u Maximum: %u", jnl_disk_data_blocks(&d), d.dde_maxi_nr_blox);
    text += "\n";
    if (filenames) {
      std::string file(d.dde_file_name, strnlen(d.dde_file_name, sizeof d.dde_file_name));
      size_t bracket = file.find(']');
      if (bracket != std::string::npos) file = file.substr(bracket + 1);
      text += "File" + nr + ":\t" + file + "\n";
    }
  }
  text += "\n";
  cif_write(text.c_str());
  return QBX_STS_OK;
}

qbx_status_t cifjournal_log(void) {
  set_error_code(QBX_STS_OK);
  std::string entry = Value("LOG_ENTRY");
  err_write_operator_log(QBX_STS_QBXLOGENT, 1, reinterpret_cast<intptr_t>(entry.c_str()), -1);
  return QBX_STS_OK;
}

}  // extern "C"

qbx_status_t cifjournal__dump(const std::function<qbx_status_t(std::vector<uint8_t>*)>& next,
                              const char* facility_pattern, const char* user_pattern, const char* tid_pattern,
                              uint32_t mask, const std::function<void(const std::string&)>& sink) {
  uint32_t counters[kNrStats] = {};
  std::list<TxState> txs;
  Output out(sink);
  qbx_status_t sts = QBX_STS_OK;
  std::string fac_pattern = facility_pattern ? facility_pattern : "";
  for (char& c : fac_pattern) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int record_nr = 0;
  uint32_t last_cls = 0;
  TxState* current = nullptr;
  bool any = false;
  std::vector<uint8_t> rec;
  for (;;) {
    sts = next(&rec);
    if (sts != QBX_STS_OK) break;
    Record r = Decode(rec);
    last_cls = r.cls;
    any = true;
    if (mask & 0x100) {
      std::string fac = r.fac;
      for (char& c : fac) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!utl_str_match_wild(fac.c_str(), fac_pattern.c_str())) continue;
    }
    if ((mask & 0x10) && !utl_str_match_wild(r.user.c_str(), user_pattern)) continue;
    if ((mask & 0x1000) && !utl_str_match_wild(crm_tid_text(r.dx.tx_id).c_str(), tid_pattern)) continue;
    Count(counters, r.cls);
    ++record_nr;
    if (mask & 0x1) PrintRecord(&out, record_nr, r);
    if (r.cls == 0x200) continue;
    if (!current || !(current->tid == r.dx.tx_id)) {
      current = nullptr;
      for (TxState& t : txs)
        if (t.tid == r.dx.tx_id) current = &t;
      if (!current) {
        txs.emplace_back();
        current = &txs.back();
        current->tid = r.dx.tx_id;
        current->user = r.user;
        current->fac = r.fac;
        current->start = r.start;
      }
    }
    TxState& t = *current;
    if (r.cls == crm_jnl_enq) {
      t.is_new = false;
      ++t.nr_enqs;
      t.state = crm_tkj_enq;
    } else if (r.cls == crm_jnl_vote) {
      t.commit_seq_nr = U32(r.body, 16);
      t.state = t.is_new ? crm_tkj_done : crm_tkj_voted;
    } else if (r.cls == crm_jnl_abort) {
      t.state = crm_tkj_abort;
    } else if (t.state != crm_tkj_done) {
      if (r.cls == crm_jnl_commit) t.state = crm_tkj_commit;
      else if (r.cls == crm_jnl_pri_done) t.state = crm_tkj_pri_done;
      else if (r.cls == crm_jnl_sec_done) t.state = crm_tkj_sec_done;
    }
    ++t.nr_records;
  }
  if (!(any && last_cls == 0x200) && !txs.empty()) {
    out.Add("\n\n    Final Tx States\n");
    out.Add(" ===================================\n");
    int n = 0;
    for (const TxState& t : txs) {
      if (t.state == crm_tkj_voted || t.state == crm_tkj_commit) ++counters[kStRestart];
      if (t.state == crm_tkj_pri_done) ++counters[kStShadow];
      out.Add(Fmt("\n    %s #%d\n", "TX ", ++n));
      out.Add(Fmt("\t%s %s\n", "facility name   = ", t.fac.c_str()));
      out.Add(Fmt("\t%s %s\n", "txid            = ", crm_tid_text(t.tid).c_str()));
      out.Add(Fmt("\t%s %s\n", "tx start        = ", t.start.c_str()));
      out.Add(Fmt("\t%s %s\n", "fe user         = ", t.user.c_str()));
      out.Add("\tfinal tx state  =  " + StateName(t.state) + "\n");
      out.Add(Fmt("\t%s %d\n", "number of enqs  = ", static_cast<int>(t.nr_enqs)));
      out.Add(Fmt("\t%s %d\n", "num of records  = ", static_cast<int>(t.nr_records)));
      out.Add(Fmt("\t%s %d\n", "commit_seq_nr   = ", static_cast<int>(t.commit_seq_nr)));
    }
  }
  if (sts == JNL_STS_RNF) {
    out.Add(Fmt("\n\n%s\n", "   Journal Record Statistics"));
    out.Add(" ===================================\n");
    out.Add(Fmt("%s %d\n", "  total records processed   = ", static_cast<int>(counters[kStTotal])));
    const char* labels[] = {"   jrc_enq        = ", "   jrc_vote       = ", "   jrc_commit     = ",
                            "   jrc_abort      = ", "   jrc_pri_done   = ", "   jrc_sec_done   = ",
                            "   jrc_pri_forget = ", "   jrc_sec_down   = ", "   jrc_pri_start  = ",
                            "   jrc_dtx_info   = ", "   others         = "};
    for (int i = 0; i <= kStOthers; ++i) out.Add(Fmt("%s %d\n", labels[i], static_cast<int>(counters[i])));
    out.Add(Fmt("\n%s %d\n", " restart recovery txns   = ", static_cast<int>(counters[kStRestart])));
    out.Add(Fmt("%s %d\n\n", " shadow recovery txns    = ", static_cast<int>(counters[kStShadow])));
  }
  out.Send();
  return sts;
}

qbx_status_t cifjournal__next_record(jnl_channel_t channel, uint32_t* p_context, std::vector<uint8_t>* buf,
                                     std::vector<uint8_t>* rec) {
  jnl_je_id_t id{};
  uint16_t nr = 0;
  uint32_t len = 0, cls = 0;
  jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(buf->size()), buf->data()}, {0, nullptr}};
  qbx_status_t s = jnl_read_next_record(channel, p_context, &id, &nr, kDumpClasses, bl, &len, &cls);
  if (s == QBX_STS_OK) rec->assign(buf->begin(), buf->begin() + std::min<size_t>(len, buf->size()));
  return s;
}

extern "C" {

qbx_status_t dumpjnl_dump_journal(const char* facility_pattern, const char* user_pattern, const char* tid_pattern,
                                  uint32_t mask) {
  knl_net_full_id_t me;
  knl_net_get_my_full_id(&me);
  jnl_channel_t channel = 0;
  qbx_status_t sts = jnl_open_journal(&me, env_sbs_cif, 0, &channel, 0);
  if (sts != QBX_STS_OK) {
    cif_error_message(sts, -1);
    return QBX_STS_OK;
  }
  std::vector<uint8_t> buf(CRM_JNL_HDR_LEN + 65552);
  uint32_t ctx = 0;
  auto next = [&](std::vector<uint8_t>* rec) { return cifjournal__next_record(channel, &ctx, &buf, rec); };
  // What is written stays when the reading stops early; the status follows.
  sts = cifjournal__dump(next, facility_pattern, user_pattern, tid_pattern, mask,
                         [](const std::string& text) { cif_write(text.c_str()); });
  if (sts != JNL_STS_RNF) cif_error_message(sts, -1);
  jnl_close_journal(channel);
  return QBX_STS_OK;
}

qbx_status_t cifjournal_dump_journal(void) {
  set_error_code(QBX_STS_OK);
  uint32_t mask = 0;
  std::string fac, user, tid;
  if (cli_present("FACILITY")) {
    fac = Value("FACILITY");
    mask |= 0x100;
  }
  if (cli_present("USER_NAME")) {
    user = Value("USER_NAME");
    mask |= 0x10;
  }
  if (cli_present("TID")) {
    tid = Value("TID");
    mask |= 0x1000;
  }
  if (cli_present("FULL")) mask |= 0x1;
  return dumpjnl_dump_journal(fac.c_str(), user.c_str(), tid.c_str(), mask);
}

}  // extern "C"
