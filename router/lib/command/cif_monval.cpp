// Monitor samples and values: the item list per information class, the
// samples the command servers return for them, and the values of every
// display entry built from the samples by its aggregation per class.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/api/api_info.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_monitor.h"
#include "router/lib/command/cif_monlist.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"

extern "C" {
const char* const cifmon_class_word[CIFMON_NR_CLASSES] = {
    "NODE", "LINK", "FACILITY", "PROCESS", "PARTITION", "KEYRANGE", "SEGMENT", "FE_TRANSACTION", "TR_TRANSACTION",
    "BE_TRANSACTION", "SERVER", "CLIENT"};
const char* const cifmon_class_request[CIFMON_NR_CLASSES] = {"qbx", "lnk", "fac", "prc", "rpt", "bpt",
                                                             "ksg", "ftx", "rtx", "btx", "srv", "cli"};
}

namespace {

constexpr size_t kItemListMax = 15000;

struct SampleListEntry {
  std::string itmlst;
  std::string selval;
};
SampleListEntry g_sample_list[CIFMON_NR_CLASSES];

// One returned object: the class name, the object's name (three texts for
// PROCESS) and the items, all as text.
typedef std::vector<std::string> Sample;
struct NodeSamples {
  std::string node;
  std::vector<Sample> samples;
};
std::vector<NodeSamples> g_saved;

int ClassOf(const std::string& request_name) {
  for (int i = 0; i < CIFMON_NR_CLASSES; ++i)
    if (request_name == cifmon_class_request[i]) return i;
  return -1;
}

size_t NameTexts(int infcla) { return infcla == 3 ? 3 : 1; }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The counter names of earlier versions: the facility and link counters
// without their prefix, in upper case, a leading "crm" of the rest as "TM".
struct CounterName {
  std::string new_name, old_name;
};

std::vector<CounterName> ConversionTable(const char* clanam, const std::string& prefix) {
  std::vector<CounterName> rows;
  for (const std::string& field : api_info::CounterNames(clanam)) {
    if (field.compare(0, prefix.size(), prefix) != 0) continue;
    std::string rest = field.substr(prefix.size());
    if (rest.compare(0, 3, "crm") == 0) rest = "tm" + rest.substr(3);
    for (char& c : rest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    rows.push_back({field, rest});
  }
  return rows;
}

// The new name of an old counter name, or empty.
std::string ConvertToNewName(const std::string& name) {
  std::string up = name;
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The facility table first, then the link table.
  for (const auto& table : {ConversionTable("fac", "fdb_cn_"), ConversionTable("lnk", "ndb_cn_")})
    for (const CounterName& row : table)
      if (row.old_name == up) return row.new_name;
  return "";
}

// The information class that knew the last name without a class.
int g_last_class = 0;

// A lower-case name completed to "class:item" and entered in the
// used-variable list; false when no class knows it.
bool ExpandVariable(const std::string& n, bool convert, std::string* field) {
  size_t colon = n.find(':');
  if (colon != std::string::npos) {
    std::string cls = n.substr(0, colon), item = n.substr(colon + 1);
    if (!api_valid_item_name(cls.c_str(), item.c_str())) return false;
    store_to_used_list(cls.c_str(), item.c_str());
    *field = n;
    return true;
  }
  if (convert) {
    std::string converted = ConvertToNewName(n);
    if (!converted.empty()) return ExpandVariable(converted, false, field);
  }
  for (int i = 0; i < CIFMON_NR_CLASSES; ++i) {
    int cls = (g_last_class + i) % CIFMON_NR_CLASSES;
    const char* clanam = api_info_class_to_name(cls);
    if (!api_valid_item_name(clanam, n.c_str())) continue;
    g_last_class = cls;
    store_to_used_list(clanam, n.c_str());
    *field = std::string(clanam) + ":" + n;
    return true;
  }
  return false;
}

// The entry and the instance names of the value being built.
const cifmon_entry_t* g_cur_entry = nullptr;
const std::string* g_cur_names = nullptr;

const std::vector<Sample>* SamplesOf(const std::string& node) {
  for (const NodeSamples& n : g_saved)
    if (n.node == node) return &n.samples;
  return nullptr;
}

// The nodes of the command's node list, in its order; this node alone
// while no list was built.
std::vector<std::string> Nodes() {
  std::vector<std::string> nodes;
  for (int i = 0; const char* n = cifsample_node_nr_to_name(i); ++i) nodes.push_back(n);
  if (nodes.empty()) nodes.push_back(g_our_node_name);
  return nodes;
}

std::string SampleName(const Sample& s, int infcla) { return s.size() > 1 ? s[1] : ""; }

// The process name and image of the process instance being built (empty
// for all processes together).
const int kProcessClass = 3;
std::string g_process_name, g_image_name;

void TakeProcessTexts(const Sample* s) {
  g_process_name = s && s->size() > 2 ? (*s)[2] : "";
  g_image_name = s && s->size() > 3 ? (*s)[3] : "";
}

// Calls `use` with the item text of every sample that counts for the value.
template <class F>
void ForEachItem(int infcla, int val_nr, F use) {
  if (!g_cur_entry || !g_cur_names || infcla < 0 || infcla >= CIFMON_NR_CLASSES || val_nr < 1) return;
  const char* cls = cifmon_class_request[infcla];
  bool node_separate = g_cur_entry->aggregate[0] == CIFMON_SEPARATE;
  bool class_separate = g_cur_entry->aggregate[infcla] == CIFMON_SEPARATE;
  for (const std::string& node : Nodes()) {
    if (node_separate && node != g_cur_names[0]) continue;
    const std::vector<Sample>* samples = SamplesOf(node);
    if (!samples) continue;
    for (const Sample& s : *samples) {
      if (s.empty() || s[0] != cls) continue;
      if (class_separate && SampleName(s, infcla) != g_cur_names[infcla]) continue;
      size_t at = NameTexts(infcla) + static_cast<size_t>(val_nr);
      use(at < s.size() ? s[at] : std::string());
      if (class_separate) break;
    }
  }
}

cifmon_value_t* FindOld(cifmon_value_t* old, const std::string* names) {
  for (cifmon_value_t* v = old; v; v = v->nxt) {
    bool same = true;
    for (int i = 0; i < CIFMON_NR_CLASSES && same; ++i) same = v->val_name[i] == names[i];
    if (same) return v;
  }
  return nullptr;
}

void AddValue(cifmon_entry_t* e, std::string* names, cifmon_value_t* old, cifmon_value_t**& tail) {
  g_cur_entry = e;
  g_cur_names = names;
  if (e->has_attr[CIFMON_ATTR_SELECT] && cifcalc_num_calc_result(&e->attr[CIFMON_ATTR_SELECT]) == 0) return;
  auto* v = new cifmon_value_t();
  for (int i = 0; i < CIFMON_NR_CLASSES; ++i) v->val_name[i] = names[i];
  v->val_process_name = g_process_name;
  v->val_image_name = g_image_name;
  if (e->value_display == CIFMON_STRING) v->string_value = cifcalc_str_calc_result(&e->calculation);
  else v->raw_value = cifcalc_num_calc_result(&e->calculation);
  int* flags[] = {&v->bell, &v->blank, &v->blink, &v->bold, &v->underline, &v->reverse};
  const int attrs[] = {CIFMON_ATTR_BELL, CIFMON_ATTR_BLANK, CIFMON_ATTR_BLINK, CIFMON_ATTR_BOLD,
                       CIFMON_ATTR_UNDERLINE, CIFMON_ATTR_REVERSE};
  for (int i = 0; i < 6; ++i)
    if (e->has_attr[attrs[i]]) *flags[i] = cifcalc_num_calc_result(&e->attr[attrs[i]]) != 0;
  if (cifmon_value_t* o = FindOld(old, names)) {
    v->previous_bell = o->bell;
    v->previous_raw_value = o->raw_value;
    v->previous_displayed_value = o->displayed_value;
  } else {
    v->previous_bell = v->bell;
    v->previous_raw_value = v->raw_value;
    // A new instance has no rate yet; without a rate it starts from itself.
    v->previous_displayed_value = e->rate ? 0 : v->raw_value;
  }
  *tail = v;
  tail = &v->nxt;
}

void Build(cifmon_entry_t* e, int cls, std::string* names, cifmon_value_t* old, cifmon_value_t**& tail) {
  if (cls == CIFMON_NR_CLASSES) {
    AddValue(e, names, old, tail);
    return;
  }
  if (cls == 0) {
    std::vector<std::string> nodes = Nodes();
    if (e->aggregate[0] == CIFMON_SEPARATE) {
      for (const std::string& n : nodes) {
        names[0] = n;
        Build(e, 1, names, old, tail);
      }
    } else {
      names[0] = nodes.size() == 1 ? nodes[0] : "-ALL-";
      Build(e, 1, names, old, tail);
    }
    return;
  }
  std::string node = e->aggregate[0] == CIFMON_SEPARATE ? names[0] : Nodes()[0];
  std::vector<const Sample*> instances;
  if (const std::vector<Sample>* samples = SamplesOf(node))
    for (const Sample& s : *samples)
      if (!s.empty() && s[0] == cifmon_class_request[cls]) instances.push_back(&s);
  if (e->aggregate[cls] == CIFMON_SEPARATE) {
    // One branch per instance and no more: a further pass after the last
    // partition would show its key ranges again, or a row for no partition.
    for (const Sample* i : instances) {
      names[cls] = SampleName(*i, cls);
      if (cls == kProcessClass) TakeProcessTexts(i);
      Build(e, cls + 1, names, old, tail);
    }
    names[cls].clear();
  } else {
    const Sample* only = instances.size() == 1 ? instances[0] : nullptr;
    names[cls] = only ? SampleName(*only, cls) : "-ALL-";
    if (cls == kProcessClass) TakeProcessTexts(only);
    Build(e, cls + 1, names, old, tail);
  }
  if (cls == kProcessClass) TakeProcessTexts(nullptr);
}

}  // namespace

extern "C" {

qbx_status_t cifutil_expand_variable(const char* name, char* r_field_name, size_t size) {
  std::string n = Lower(name ? name : "");
  std::string field;
  if (ExpandVariable(n, true, &field)) {
    std::snprintf(r_field_name, size, "%s", field.c_str());
    return QBX_STS_OK;
  }
  cif_error_message(QBX_STS_FLDNFND, name ? name : "", -1);
  return QBX_STS_FLDNFND;
}

void cifsample_clear_sample_list(void) {
  for (SampleListEntry& e : g_sample_list) e = SampleListEntry();
  g_saved.clear();
}

void cifsample_set_selval(int infcla, const char* selval) {
  if (infcla >= 0 && infcla < CIFMON_NR_CLASSES) g_sample_list[infcla].selval = selval ? selval : "";
}

int cifsample_add_to_sample_list(const char* clanam, const char* itmnam) {
  int cls = ClassOf(clanam ? clanam : "");
  if (cls < 0) knl_die("unknown information class", "cif_sample.c", __LINE__);
  std::string& list = g_sample_list[cls].itmlst;
  std::string item = itmnam ? itmnam : "";
  int pos = 1;
  for (size_t at = 0; at < list.size(); ++pos) {
    size_t comma = list.find(',', at);
    if (list.compare(at, comma - at, item) == 0 && comma - at == item.size()) return pos;
    at = comma + 1;
  }
  if (list.size() + item.size() + 1 >= kItemListMax) {
    ERR_TRACE(env_sbs_cif, "cifsample_add_to_sample_list() failed with error %d", static_cast<int>(QBX_STS_ITMLSTTOOBIG));
    cif_error_message(QBX_STS_ITMLSTTOOBIG, -1);
    return 0;
  }
  list += item + ",";
  return pos;
}

const char* cifsample_item_list(int infcla) {
  return infcla >= 0 && infcla < CIFMON_NR_CLASSES ? g_sample_list[infcla].itmlst.c_str() : "";
}

// The request text of one class.
int cifsample_request_text(int infcla, char* text, size_t size) {
  const SampleListEntry& e = g_sample_list[infcla];
  if (e.itmlst.empty()) return 0;
  if (infcla == 3)
    std::snprintf(text, size, "%s,%s,process_id,process_name,image_name,%s", cifmon_class_request[infcla],
                  e.selval.c_str(), e.itmlst.c_str());
  else
    std::snprintf(text, size, "%s,%s,$name,%s", cifmon_class_request[infcla], e.selval.c_str(), e.itmlst.c_str());
  return 1;
}

void cifremexe_clear_saved_samples(void) { g_saved.clear(); }

qbx_status_t cifsample_get_next_sample(void) {
  cifremexe_clear_saved_samples();
  for (int c = 0; c < CIFMON_NR_CLASSES; ++c) {
    char text[16000];
    if (!cifsample_request_text(c, text, sizeof text)) continue;
    const qbx_status_t sts = cifremexe_contact_servers(cif_req_sample, text);
    if (QBX_STATUS_FAILED(sts)) return sts;
  }
  return QBX_STS_OK;
}

const char* cifsample_find_sample_value(int node_nr, const char* clanam, int samp_nr, int val_nr) {
  const char* node = cifsample_node_nr_to_name(node_nr);
  if (!node || !clanam || samp_nr < 0 || val_nr < 0) return nullptr;
  const int cls = ClassOf(clanam);
  const std::vector<Sample>* samples = cls < 0 ? nullptr : SamplesOf(node);
  if (!samples) return nullptr;
  int nr = 0;
  for (const Sample& s : *samples) {
    if (s.empty() || s[0] != clanam || nr++ != samp_nr) continue;
    // Item 0 is the object's name; the items follow all its name texts.
    const size_t at = val_nr == 0 ? 1 : NameTexts(cls) + static_cast<size_t>(val_nr);
    return at < s.size() ? s[at].c_str() : nullptr;
  }
  return nullptr;
}

const char* cifsample_node_nr_to_name(int node_nr) {
  return node_nr < 0 ? nullptr : cifremexe_find_cmd_node(static_cast<uint32_t>(node_nr));
}

void cifsample_save(const char* node, const char* data, size_t len) {
  Sample s;
  size_t at = 0;
  while (at < len) {
    const void* nul = std::memchr(data + at, '\0', len - at);
    size_t end = nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : len;
    s.emplace_back(data + at, end - at);
    at = end + 1;
  }
  if (s.empty() || ClassOf(s[0]) < 0) return;
  for (NodeSamples& n : g_saved)
    if (n.node == node) {
      n.samples.push_back(std::move(s));
      return;
    }
  g_saved.push_back({node, {std::move(s)}});
}

double cifgetmonval_get_numeric_value(int infcla, int val_nr) {
  double sum = 0;
  int count = 0;
  ForEachItem(infcla, val_nr, [&](const std::string& text) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    sum += (end && end != text.c_str()) ? v : 0;
    ++count;
  });
  if (g_cur_entry && infcla >= 0 && infcla < CIFMON_NR_CLASSES && g_cur_entry->aggregate[infcla] == CIFMON_AVERAGE)
    return count ? sum / count : 0;
  return sum;
}

const char* cifgetmonval_get_string_value(int infcla, int val_nr) {
  static std::string out;
  out.clear();
  ForEachItem(infcla, val_nr, [&](const std::string& text) {
    if (!text.empty()) out += " " + text;
  });
  if (out.size() > 255) out.resize(255);
  return out.c_str();
}

void cifgetmonval_delete_value_list(cifmon_value_t* head) {
  while (head) {
    cifmon_value_t* n = head->nxt;
    delete head;
    head = n;
  }
}

qbx_status_t cifgetmonval_get_monitor_values(void) {
  const qbx_status_t sts = cifsample_get_next_sample();
  if (QBX_STATUS_FAILED(sts)) return sts;
  for (cifmon_entry_t* e : cifmon_list()) {
    if (was_there_an_error()) break;
    cifgetmonval_build_values(e);
  }
  return get_error_code();
}

void cifgetmonval_build_values(cifmon_entry_t* e) {
  cifmon_value_t* old = e->value_list_ptr;
  cifmon_value_t* fresh = nullptr;
  cifmon_value_t** tail = &fresh;
  std::string names[CIFMON_NR_CLASSES];
  Build(e, 0, names, old, tail);
  g_cur_entry = nullptr;
  g_cur_names = nullptr;
  cifgetmonval_delete_value_list(old);
  e->value_list_ptr = fresh;
  ++e->nr_samples;
}

}  // extern "C"
