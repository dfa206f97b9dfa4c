// SHOW commands: the router's live objects read from the engine through
// information requests and laid out by the display tables; SHOW QBX, NODE,
// MODE and LOG from the process's own state.
#include "router/lib/command/cif_show.h"

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "router/lib/api/api_chan.h"
#include "router/lib/api/api_info.h"
#include "router/lib/command/cdu.h"
#include "router/lib/command/cif.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_user.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/utl.h"

namespace {

// Display options (options_t).
enum : uint32_t {
  opt_dump = 1u << 0,
  opt_counters = 1u << 1,
  opt_delta = 1u << 2,
  opt_parameters = 1u << 3,
  opt_status = 1u << 4,
  opt_version = 1u << 5,
  opt_config = 1u << 6,
  opt_link = 1u << 7,
  opt_load_balance = 1u << 8,
  opt_facility = 1u << 9,
  opt_pid = 1u << 10,
  opt_full = 1u << 11,
  opt_txid = 1u << 12,
  opt_backend = 1u << 13,
  opt_frontend = 1u << 14,
  opt_router = 1u << 15,
  opt_devmode = 1u << 16,
  opt_print_names = 1u << 17
};

constexpr size_t kItemListLimit = 16384;
constexpr int32_t kMtClosed = 10;
constexpr int32_t kMtRequestInfo = 11;
const char kQbxVersion[] = "QBX V3.1D (167)";

struct Options {
  uint32_t flags = 0;
  std::string facility = "*";
  std::string id = "*";
  std::string counters = "~";
};

Options g_opt;

std::string Value(const char* entity) {
  char value[CDU_VALBUF_SIZE] = "";
  cdu_get_value(entity, value);
  std::string v = value;
  const size_t b = v.find_first_not_of(" \t");
  const size_t e = v.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
}

// The options every table-based SHOW shares; false after an error.
bool CommonOptions() {
  g_opt = Options();
  if (cdu_present("QUICHE") == QBX_STS_CLINEGATED) {
    if (!cifutil_developer()) {
      cif_error_message(QBX_STS_CMDRESDEV, -1);
      return false;
    }
    g_opt.flags |= opt_dump;
  }
  if (cli_present("FACILITIES")) g_opt.flags |= opt_facility;
  std::string fac = cli_present("FACILITY_NAME") ? Value("FACILITY_NAME") : "";
  if (fac.empty() && cli_present("FACILITY")) fac = Value("FACILITY");
  g_opt.facility = fac.empty() ? "*" : fac;
  if (cli_present("IDENTIFICATION")) {
    g_opt.flags |= opt_pid;
    g_opt.id = Value("IDENTIFICATION");
    if (g_opt.id.empty()) g_opt.id = "*";
    if (!cifutil_valid_pid_string(g_opt.id.c_str())) {
      cif_error_message(QBX_STS_PROCIDILL, g_opt.id.c_str(), -1);
      return false;
    }
  }
  if (cli_present("FULL")) g_opt.flags |= opt_full;
  if (cli_present("FIELD_NAMES")) g_opt.flags |= opt_print_names;
  if (cli_present("COUNTERS")) {
    g_opt.flags |= opt_counters;
    g_opt.counters = Value("COUNTERS");
    if (g_opt.counters.empty()) g_opt.counters = "*";
    if (cli_present("DELTA")) g_opt.flags |= opt_delta;
  }
  return true;
}

// The records of an information stream as their values.
qbx_status_t ReceiveStream(uint32_t channel, const std::function<void(const std::vector<std::string>&)>& record,
                           bool* gone) {
  return cifshow__receive_stream(
      channel, [&](const uint8_t* data, uint32_t len) { record(cifshow__split_values(data, len)); }, gone);
}

// The item-list display (counters).
void ItemListShow(const char* title, const std::string& clanam, const std::string& selval,
                  const std::string& pattern) {
  if (clanam != "fac" && clanam != "lnk" && clanam != "qbx" && clanam != "prc" && clanam != "rpt") {
    cif_error_message(QBX_STS_FUNCNOTSUP, -1);
    return;
  }
  const std::vector<std::string> names = cifshow__counter_names(clanam, pattern);
  std::string itmlst;
  for (const std::string& n : names) itmlst += (itmlst.empty() ? "" : ",") + n;
  uint32_t channel = 0;
  qbx_status_t sts = qbx_request_info(&channel, 0, clanam.c_str(), "$name", selval.c_str(), itmlst.c_str());
  if (QBX_STATUS_FAILED(sts)) {
    cif_error_message(sts, -1);
    return;
  }
  cif_write((std::string("\n") + title + "\n\n").c_str());
  bool gone = false;
  sts = ReceiveStream(
      channel, [&](const std::vector<std::string>& values) { cif_write(cifshow__format_items(names, values).c_str()); },
      &gone);
  if (!gone && QBX_STATUS_FAILED(sts)) cif_error_message(sts, -1);
}

// False after an error was reported. A selection other than "*" that no
// record matches is reported with `no_match` (and the selection) when that
// is not OK, in place of the title.
bool TableBasedShow(const char* title, const char* clanam, const std::vector<field_desc_t>& table,
                    const std::string& selval, const char* selitm, bool brief, uint32_t mask, bool counters,
                    qbx_status_t no_match = QBX_STS_OK) {
  CifShowLayout layout;
  layout.brief = brief;
  layout.mask = mask;
  layout.print_names = (g_opt.flags & opt_print_names) != 0;
  layout.facility_pattern = g_opt.facility;
  layout.id_pattern = g_opt.id;
  const std::string itmlst = cifshow__item_list(table, layout);
  uint32_t channel = 0;
  qbx_status_t sts = qbx_request_info(&channel, 0, clanam, selitm, selval.c_str(), itmlst.c_str());
  if (QBX_STATUS_FAILED(sts)) {
    cif_error_message(sts, -1);
    return false;
  }
  // The title goes ahead of the first record, or at the end.
  bool titled = false;
  auto write_title = [&] {
    if (!titled) cif_write((std::string(title) + "\n").c_str());
    titled = true;
  };
  bool first = true, gone = false, any = false;
  const bool with_counters = counters && g_opt.counters != "~";
  sts = ReceiveStream(
      channel,
      [&](const std::vector<std::string>& values) {
        std::string text = "\n";
        if (brief && first) text += cifshow__headings(table) + "\n";
        std::string body;
        if (!cifshow__format_record(table, layout, values, &body)) return;
        write_title();
        first = false;
        any = true;
        text += body;
        if (!brief) text += "\n";
        cif_write(text.c_str());
        if (with_counters) {
          ItemListShow("\nCounters:-", clanam, values.empty() ? "*" : values[0], g_opt.counters);
          if (brief) first = true;
        }
      },
      &gone);
  if (gone) return false;
  if (!any && !QBX_STATUS_FAILED(sts) && no_match != QBX_STS_OK && selval != "*") {
    cif_error_message(no_match, selval.c_str(), -1);
    return false;
  }
  write_title();
  cif_write(brief ? "\n\n" : "\n");
  if (QBX_STATUS_FAILED(sts)) {
    cif_error_message(sts, -1);
    return false;
  }
  return true;
}

// The engine's process id is known and the process runs; else a message.
bool EngineRunning() {
  const uint32_t pid = cifutil_get_acp_pid();
  if (pid == 0) {
    cif_error_message(QBX_STS_QBXNOTSTA, -1);
    return false;
  }
  char text[ENV_PARAM_VALUE_LEN] = "";
  env_prm_get_parameter(1, "acp_pid", text, sizeof text);
  if (!knl_shmem_pid_exist(pid, text)) {
    cif_error_message(QBX_STS_ACPDIED, -1);
    return false;
  }
  return true;
}

}  // namespace

// --- Layout -----------------------------------------------------------------

namespace {

bool Shown(const field_desc_t& row, const CifShowLayout& layout) {
  return layout.brief ? row.brief_field_width > 0 : (row.display_set & layout.mask) != 0;
}

bool Asked(const field_desc_t& row) { return row.use_real_value && row.field_name[0] != '\0'; }

std::string Cut(const std::string& text, int width, bool left) {
  if (width <= 0) return "";
  const size_t w = static_cast<size_t>(width);
  std::string t = text.substr(0, w);
  std::string pad(w - t.size(), ' ');
  return left ? t + pad : pad + t;
}

std::vector<std::string> Elements(const std::string& value) {
  std::vector<std::string> out;
  if (value.empty()) return out;
  size_t start = 0;
  for (size_t comma; (comma = value.find(',', start)) != std::string::npos; start = comma + 1)
    out.push_back(value.substr(start, comma - start));
  out.push_back(value.substr(start));
  return out;
}

}  // namespace

std::vector<std::string> cifshow__split_values(const uint8_t* data, uint32_t len) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < len) {
    const void* nul = std::memchr(data + at, 0, len - at);
    const size_t end = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : len;
    out.emplace_back(reinterpret_cast<const char*>(data + at), end - at);
    at = end + 1;
  }
  return out;
}

std::string cifshow__make_printable(const std::string& in) {
  std::string out;
  for (unsigned char c : in) {
    if (c >= 0x20 && c <= 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%2.2x>", c);
      out += hex;
    }
  }
  return out;
}

std::string cifshow__item_list(const std::vector<field_desc_t>& table, const CifShowLayout& layout) {
  std::string list;
  for (const field_desc_t& row : table) {
    if (!Asked(row) || !Shown(row, layout)) continue;
    if (!list.empty()) list += ",";
    list += row.field_name;
  }
  return list;
}

std::string cifshow__headings(const std::vector<field_desc_t>& table) {
  std::string out;
  for (const field_desc_t& row : table)
    if (row.brief_field_width > 0) out += Cut(row.field_label, row.brief_field_width, true);
  return out;
}

bool cifshow__format_record(const std::vector<field_desc_t>& table, const CifShowLayout& layout,
                            const std::vector<std::string>& values, std::string* out) {
  std::vector<std::string> val(table.size());
  size_t next = 0;
  for (size_t i = 0; i < table.size(); ++i)
    if (Asked(table[i]) && Shown(table[i], layout)) val[i] = next < values.size() ? values[next++] : "";
  for (size_t i = 0; i < table.size(); ++i) {
    const field_desc_t& row = table[i];
    if (!Asked(row) || !Shown(row, layout) || row.SelectAlso == 0) continue;
    const std::string& pattern = row.SelectAlso == 1 ? layout.facility_pattern : layout.id_pattern;
    if (!utl_str_match_wild_case(val[i].c_str(), pattern.c_str())) {
      if (row.SelectAlso == 1)
        ERR_TRACE(env_sbs_cif, "FurtherSelection: facility: %s does not match %s", val[i].c_str(), pattern.c_str());
      else
        ERR_TRACE(env_sbs_cif, "FurtherSelection: ID: %s does not match %s", val[i].c_str(), pattern.c_str());
      return false;
    }
  }
  auto text_of = [&](const field_desc_t& row, const std::string& value) -> std::string {
    if (layout.print_names) return row.field_name;
    if (row.field_name[0] == '\0') return "";
    if (!row.use_real_value) return "*tbs*";
    return cifshow__special_display(row.special_display_routine, value);
  };
  auto cell = [&](const field_desc_t& row, const std::string& value, bool repeated) {
    const std::string text = cifshow__make_printable(text_of(row, value));
    if (layout.brief) {
      *out += Cut(text, row.brief_field_width, true);
      return;
    }
    if (row.title[0] != '\0') *out += repeated ? std::string("\n") : "\n" + std::string(row.title) + "\n\n";
    const bool filler = row.field_label[0] == '\0';
    const int width = row.full_field_width - static_cast<int>(std::strlen(row.field_label)) - (filler ? 0 : 1);
    *out += std::string(row.field_label) + (filler ? "" : ":") + Cut(text, width, false) + row.postfield_separator;
  };
  for (size_t i = 0; i < table.size();) {
    if (!Shown(table[i], layout)) {
      ++i;
      continue;
    }
    if (layout.brief || !table[i].individual) {
      cell(table[i], val[i], false);
      ++i;
      continue;
    }
    // A group of individual rows, printed once per element of its values.
    size_t end = i;
    while (end < table.size() && table[end].individual) ++end;
    std::vector<std::vector<std::string>> elements(table.size());
    size_t count = 0;
    bool counted = false;
    for (size_t k = i; k < end; ++k) {
      if (!Asked(table[k]) || !Shown(table[k], layout)) continue;
      elements[k] = Elements(val[k]);
      if (!counted) count = elements[k].size(), counted = true;
    }
    for (size_t rep = 0; rep < count; ++rep) {
      for (size_t k = i; k < end; ++k) {
        if (!Shown(table[k], layout)) continue;
        const std::string element = rep < elements[k].size() ? elements[k][rep] : "";
        cell(table[k], element, rep > 0);
      }
    }
    i = end;
  }
  return true;
}

// Receives the information stream of a channel: each record goes to
// `record`; the stream's final status comes back. `gone` is set when the
// operator's request went away meanwhile (the caller then ends silently).
qbx_status_t cifshow__receive_stream(uint32_t channel, const std::function<void(const uint8_t*, uint32_t)>& record,
                                     bool* gone, bool clear_current) {
  static std::vector<uint8_t> buffer(API_INFO_DATA_LEN);
  const uint32_t list[2] = {channel, 0};
  *gone = false;
  for (;;) {
    cif_cmd_req_t* saved = cur_req_ptr;
    const cif_cmd_hdr_t header = saved ? saved->header : cif_cmd_hdr_t{};
    uint32_t from = 0;
    api_msgsb_t sb{};
    if (clear_current) cur_req_ptr = nullptr;
    const qbx_status_t sts = qbx_receive_message(&from, 0, list, buffer.data(), API_INFO_DATA_LEN, 0xFFFFFFFFu, &sb);
    // A server's request is looked up again in its list; the command
    // program's own request is not one of the list.
    cif_cmd_req_t* found = saved && cif_state != CIF_CLIENT ? cifcomserv_find_this_req(&header, saved) : saved;
    const bool gone_now = saved && (cif_state == CIF_CLIENT ? saved->header.rq_ipchdl == 0 : !found);
    cur_req_ptr = clear_current ? found : saved;
    if (gone_now) {
      *gone = true;
      return QBX_STS_OK;
    }
    if (QBX_STATUS_FAILED(sts)) return sts;
    if (sb.msgtype == kMtClosed) {
      qbx_status_t final_status = QBX_STS_OK;
      if (sb.msglen >= 4) std::memcpy(&final_status, buffer.data(), 4);
      return final_status;
    }
    if (sb.msgtype != kMtRequestInfo) {
      // Not an answer of the stream: it ends nothing.
      ERR_TRACE(env_sbs_cif, "information stream: message of kind %d skipped", static_cast<int>(sb.msgtype));
      continue;
    }
    const std::vector<uint8_t> data(buffer.begin(), buffer.begin() + std::min<uint32_t>(sb.msglen, API_INFO_DATA_LEN));
    record(data.data(), static_cast<uint32_t>(data.size()));
  }
}

std::string cifshow__format_items(const std::vector<std::string>& names, const std::vector<std::string>& values) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string value = cifshow__make_printable(i < values.size() ? values[i] : "");
    out += names[i] + ":" + Cut(value, 49 - static_cast<int>(names[i].size()), false) + "\n";
  }
  return out + "\n";
}

std::vector<std::string> cifshow__counter_names(const std::string& clanam, const std::string& pattern) {
  std::vector<std::string> out;
  size_t length = 0;
  for (const std::string& name : api_info::CounterNames(clanam)) {
    if (!utl_str_match_wild_case(name.c_str(), pattern.c_str())) continue;
    const size_t add = name.size() + (out.empty() ? 0 : 1);
    if (length + add > kItemListLimit) continue;
    length += add;
    out.push_back(name);
  }
  return out;
}

// --- Action routines ----------------------------------------------------------

extern "C" {

qbx_status_t cifshowfac_show_facility(void) {
  set_error_code(QBX_STS_OK);
  if (!CommonOptions()) return QBX_STS_OK;
  if (cli_present("CONFIGURATION")) g_opt.flags |= opt_config;
  if (cli_present("STATE")) g_opt.flags |= opt_status;
  if (cli_present("LINKS")) g_opt.flags |= opt_link;
  if (cli_present("BALANCE")) g_opt.flags |= opt_load_balance;
  if (g_opt.flags & opt_full) g_opt.flags |= opt_config | opt_status | opt_link | opt_counters;
  uint32_t mask = 0;
  if (g_opt.flags & opt_config) mask += 2;
  if (g_opt.flags & opt_status) mask += 4;
  if (g_opt.flags & opt_load_balance) mask += 16;
  if (g_opt.flags & opt_link) mask += 8;
  const bool brief = mask == 0;
  if (brief) mask = 1;
  TableBasedShow("Facilities:", "fac", ciftab_show_facility, g_opt.facility, "$name", brief, mask,
                 (g_opt.flags & opt_counters) != 0, QBX_STS_NOSUCHFAC);
  return QBX_STS_OK;
}

qbx_status_t cifshowsrv_show_server(void) {
  set_error_code(QBX_STS_OK);
  if (!CommonOptions()) return QBX_STS_OK;
  const bool brief = (g_opt.flags & opt_full) == 0;
  TableBasedShow("Servers:", "srv", ciftab_show_server, g_opt.id.empty() ? "*" : g_opt.id, "$name", brief, 1, false);
  return QBX_STS_OK;
}

qbx_status_t cifshowreq_show_requester(void) {
  set_error_code(QBX_STS_OK);
  if (!CommonOptions()) return QBX_STS_OK;
  const bool brief = (g_opt.flags & opt_full) == 0;
  TableBasedShow("Clients:", "cli", ciftab_show_client, g_opt.id.empty() ? "*" : g_opt.id, "$name", brief, 1, false);
  return QBX_STS_OK;
}

qbx_status_t cifshowprt_show_partition(void) {
  set_error_code(QBX_STS_OK);
  if (!CommonOptions()) return QBX_STS_OK;
  const bool brief = (g_opt.flags & opt_full) == 0;
  bool router = cli_present("ROUTER"), backend = cli_present("BACKEND");
  if (!router && !backend) router = backend = true;
  if (router) TableBasedShow("Router partitions:", "rpt", ciftab_show_prt_router, "*", "", brief, 1, false);
  if (backend) TableBasedShow("Backend partitions:", "bpt", ciftab_show_prt_backend, "*", "", brief, 1, false);
  return QBX_STS_OK;
}

qbx_status_t cifshowproc_show_process(void) {
  set_error_code(QBX_STS_OK);
  if (!CommonOptions()) return QBX_STS_OK;
  const bool brief = (g_opt.flags & opt_full) == 0;
  TableBasedShow("Processes:", "prc", ciftab_show_process, g_opt.id, "$name", brief, 1,
                 (g_opt.flags & opt_counters) != 0);
  return QBX_STS_OK;
}

qbx_status_t cifshowksg_show_segment(void) {
  set_error_code(QBX_STS_OK);
  if (!CommonOptions()) return QBX_STS_OK;
  const bool brief = (g_opt.flags & opt_full) == 0;
  TableBasedShow("Key Segments:", "ksg", ciftab_show_segment, "*", "", brief, 1, false);
  return QBX_STS_OK;
}

qbx_status_t cifshowtx_show_transaction(void) {
  set_error_code(QBX_STS_OK);
  if (!CommonOptions()) return QBX_STS_OK;
  const bool brief = (g_opt.flags & opt_full) == 0;
  bool frontend = cli_present("FRONTEND"), router = cli_present("ROUTER"), backend = cli_present("BACKEND");
  if (!frontend && !router && !backend) frontend = router = backend = true;
  // The transactions are not chosen by their times: every one is shown.
  for (const char* q : {"BEFORE", "SINCE", "ARRIVED", "STARTED"}) {
    if (!cli_present(q)) continue;
    std::string name = std::string("/") + q;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    cif_error_message(QBX_STS_OPTSUPSED, name.c_str(), -1);
  }
  const struct {
    bool chosen;
    const char* title;
    const char* clanam;
    const std::vector<field_desc_t>& table;
  } kinds[] = {{frontend, "Frontend transactions:", "ftx", ciftab_show_tx_frontend},
               {router, "Router transactions:", "rtx", ciftab_show_tx_router},
               {backend, "Backend transactions:", "btx", ciftab_show_tx_backend}};
  for (const auto& k : kinds) {
    if (!k.chosen) continue;
    if (!TableBasedShow(k.title, k.clanam, k.table, "*", "", brief, 1, false)) break;
  }
  return QBX_STS_OK;
}

qbx_status_t cifshowlink_show_link(void) {
  set_error_code(QBX_STS_OK);
  if (!CommonOptions()) return QBX_STS_OK;
  std::string link = cli_present("NODE_NAME") ? Value("NODE_NAME") : "";
  if (link.empty()) link = "*";
  if (cli_present("DELTA")) g_opt.flags |= opt_delta;
  if (cli_present("STATUS")) g_opt.flags |= opt_status;
  if (g_opt.flags & opt_full) g_opt.flags |= opt_facility | opt_status | opt_counters;
  uint32_t mask = 0;
  if (g_opt.flags & opt_facility) mask += 32;
  if (g_opt.flags & opt_status) mask += 4;
  const bool brief = mask == 0;
  if (brief) mask = 1;
  TableBasedShow("Links:", "lnk", ciftab_show_link, link, "$name", brief, mask, (g_opt.flags & opt_counters) != 0,
                 QBX_STS_NOSUCHNOD);
  return QBX_STS_OK;
}

// The node's shared parameters whose names match the PARAMETERS value, as
// this process sees them.
static void SharedMemoryDump() {
  std::string value = Value("PARAMETERS");
  if (!value.empty() && value[0] == '/') value = value.size() > 4 ? value.substr(4) : std::string();
  const std::string pattern = value.empty() ? std::string("*") : "*" + value + "*";
  const char* kind = cif_state == CIF_ACP ? "acp" : cif_state == CIF_SERVER ? "csv" : "cli";
  std::string text = std::string("QBX Shared Memory Dump as seen by : ") + kind + "\n" + std::string(39, '=') + "\n\n";
  size_t names = 0, values = 0;
  unsigned position = 0;
  while (const env_param_entry_t* e = env_get_next_shmem_prm(&position)) {
    const std::string name(e->param_name, strnlen(e->param_name, sizeof e->param_name));
    const std::string val(e->param_value, strnlen(e->param_value, sizeof e->param_value));
    names += name.size() + 1;
    values += val.size() + 1;
    if (!utl_str_match_wild_case(name.c_str(), pattern.c_str())) continue;
    const std::string quoted_name = "\"" + cifshow__make_printable(name) + "\"";
    const std::string quoted_value = "\"" + cifshow__make_printable(val) + "\"";
    char slot[16];
    std::snprintf(slot, sizeof slot, "[%4u] ", position - 1);
    char cells[2048];
    std::snprintf(cells, sizeof cells, "%-48s%-64s\n", quoted_name.c_str(), quoted_value.c_str());
    text += slot;
    text += cells;
  }
  char total[128];
  std::snprintf(total, sizeof total, "total Byte-usage  names : %zu \t values : %zu\n", names, values);
  text += total + std::string(48, '=') + "\n\n";
  cif_write(text.c_str());
}

qbx_status_t cifshowqbx_show_qbx(void) {
  set_error_code(QBX_STS_OK);
  if (!CommonOptions()) return QBX_STS_OK;
  if (cli_present("PARAMETERS")) g_opt.flags |= opt_parameters;
  if (cli_present("STATUS")) g_opt.flags |= opt_status;
  if (cli_present("VERSION")) g_opt.flags |= opt_version;
  if (g_opt.flags & opt_full) g_opt.flags |= opt_counters | opt_status;
  // The state is the default only when no option at all was given.
  if (g_opt.flags == 0) g_opt.flags |= opt_status;
  const bool developer = cifutil_developer() != 0;
  if ((g_opt.flags & opt_parameters) && developer) SharedMemoryDump();
  if (g_opt.flags & opt_version) {
    std::string text = std::string("\nQBX version:\t") + kQbxVersion;
    if (developer) {
      text += " (" __DATE__ " " __TIME__ ") \n";
      text += std::string("KRL version:\t") + cif_GetClassName() + " (" + cif_GetPlatformName() + ")\n\n";
    } else {
      text += "\n\n";
    }
    cif_write(text.c_str());
  }
  if (!EngineRunning()) return QBX_STS_OK;
  if (g_opt.flags & opt_status) {
    char line[400];
    std::snprintf(line, sizeof line, "\nQBX running on node %s%s\n\n", g_our_node_name,
                  cifutil_dsp_group_or_not(nullptr));
    cif_write(line);
  }
  // The option is obsolete, whether or not the dump was shown.
  if (g_opt.flags & opt_parameters) cif_error_message(QBX_STS_OPTSUPSED, "/parameter", -1);
  if ((g_opt.flags & opt_counters) && g_opt.counters != "~")
    ItemListShow("Counters:-", "qbx", "*", g_opt.counters);
  return QBX_STS_OK;
}

qbx_status_t cifshownode_show_node(void) {
  set_error_code(QBX_STS_OK);
  if (env_node_counters.ncf_isolated) {
    cif_write("Node is isolated from the network\n");
  } else {
    cif_write(env_node_counters.ncf_isol_ebld ? "Node isolation on congestion enabled\n"
                                              : "Node isolation on congestion disabled\n");
  }
  return QBX_STS_OK;
}

qbx_status_t cifshowmode_show_mode(void) {
  set_error_code(QBX_STS_OK);
  std::string text = "\n";
  if (cifutil_developer()) text += "UNSUPPORTED mode is enabled\n\n";
  text += std::string("GROUP name is \"") + cifutil_get_my_group() + "\"\n\n";
  cif_write(text.c_str());
  return QBX_STS_OK;
}

// The developer commands answer so outside unsupported mode.
const char kUnsupportedRequired[] = "\nERROR: UNSUPPORTED mode is required for this command\n\n";

qbx_status_t cifshow_knl_get_privilege(void) {
  set_error_code(QBX_STS_OK);
  if (!cifutil_developer()) {
    cif_write(kUnsupportedRequired);
    return QBX_STS_OK;
  }
  switch (knl_get_privilege()) {
    case KNL_PRIV_NONE: cif_write("\nPrivilege = NONE \n\n"); break;
    case KNL_PRIV_INFO: cif_write("\nPrivilege = INFO \n\n"); break;
    case KNL_PRIV_OPERATOR: cif_write("\nPrivilege = OPERATOR \n\n"); break;
    default: cif_write("\nERROR: Unrecognised privilege\n\n"); break;
  }
  return QBX_STS_OK;
}

qbx_status_t cifshow_rdm_free_freelists(void) {
  set_error_code(QBX_STS_OK);
  if (!cifutil_developer()) {
    cif_write(kUnsupportedRequired);
    return QBX_STS_OK;
  }
  rdm_free_freelists();
  return QBX_STS_OK;
}

// RAISE: the process ends through its own fatal paths, writing its dump in
// the dump directory, as a real fault would.
static qbx_status_t RaiseException() {
  set_error_code(QBX_STS_OK);
  if (!cifutil_developer()) return QBX_STS_OK;
  cifutil_goto_dump_directory();
  char kind[CDU_VALBUF_SIZE] = "";
  cdu_get_value("P1", kind);
  switch (std::toupper(static_cast<unsigned char>(kind[0]))) {
    case 'A': knl_assert(0, "!strcmp( \"not\", \"equal\")", "cif_show.c", __LINE__); break;
    case 'B': knl_die("Test exception", "cif_show.c", __LINE__); break;
    // An exception nobody expects: a processor fault of the process.
    case 'E': raise(SIGSEGV); break;
    default: cif_write("Unrecognised exception\n"); break;
  }
  return QBX_STS_OK;
}

qbx_status_t cifraise_requester(void) { return RaiseException(); }
qbx_status_t cifraise_server(void) { return RaiseException(); }
qbx_status_t cifraise_acp(void) { return RaiseException(); }

qbx_status_t cifshowlog_show_log(void) {
  set_error_code(QBX_STS_OK);
  const err_log_data_t* log = err_get_operator_log();
  if (!log || (log->num_files == 0 && !log->output_to_console && !log->output_to_tty)) {
    cif_error_message(QBX_STS_LOGNOTACT, -1);
    return QBX_STS_OK;
  }
  std::string text = "\nMessages ";
  if (!log->output_to_console) text += "not ";
  text += "being sent to operator console\n";
  for (int i = 0; i < log->num_files && i < ERR_MAX_LOG_FILES; ++i) {
    char line[ERR_LOG_FILE_LEN + 32];
    std::snprintf(line, sizeof line, "Log file[%1d]:\t%.*s\n", i, static_cast<int>(ERR_LOG_FILE_LEN),
                  log->file_list[i]);
    text += line;
  }
  cif_write(text.c_str());
  return QBX_STS_OK;
}

}  // extern "C"
