// Trace and operator log. The settings live in the shared parameter area in
// the scope of the current group; a trace id there tells every process of the
// group that they changed.
#include <link.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>

#include "router/lib/command/cif.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/kernel/utl.h"

extern "C" err_message_info_t message_info_array[ENV_NUM_SUBSYSTEMS];

namespace {

const err_msg_struct_t ERR_msg_list[] = {
#define ERR_ENTRY(num, code, sev, text, args) {#code, text, args},
    ERR_MSGS(ERR_ENTRY)
#undef ERR_ENTRY
};

constexpr int kRing = 100;
constexpr int kSlots = 10;
const char kMissingArgument[] = "<ATTN: Missing Argument>";
const char kTraceIdName[] = "ERR_TRACE_ID";

char* err_trace_string;
char* err_tmp_string;
char* err_sbs_string;
char* err_func_string;
char* err_file_string;
char* err_nodestring;
char* err_procstring;
err_trace_conditions_t* err_trace_conditions;
err_trace_fmt_t err_trace_fmt;
err_log_data_t err_log_data;
char dummy_shared_memory[256];

// The ring of recent trace points keeps a pointer to each point's own trace
// text. A text that does not live as long as the program (one built at run
// time) may be gone when the ring is shown: its slot keeps a copy of the
// text instead, whole up to the longest trace text (1023 characters).
constexpr size_t kRingCopy = 1024;

struct RingSlot {
  std::atomic<uint32_t> seq{0};  // odd while the copy is written
  char copy[kRingCopy];
};

RingSlot g_ring[kRing];

// The read-only parts of this library and of the program: texts there live
// as long as the process.
struct Range {
  uintptr_t from, to;
};
Range g_static_ranges[16];
int g_static_range_count = 0;

int CollectStaticRanges(struct dl_phdr_info* info, size_t, void*) {
  const uintptr_t own = reinterpret_cast<uintptr_t>(&CollectStaticRanges);
  bool mine = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';  // the program itself
  for (int i = 0; i < info->dlpi_phnum && !mine; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    const uintptr_t from = info->dlpi_addr + ph.p_vaddr;
    mine = ph.p_type == PT_LOAD && own >= from && own < from + ph.p_memsz;
  }
  if (!mine) return 0;
  for (int i = 0; i < info->dlpi_phnum && g_static_range_count < 16; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W)) continue;
    const uintptr_t from = info->dlpi_addr + ph.p_vaddr;
    g_static_ranges[g_static_range_count++] = {from, from + ph.p_memsz};
  }
  return 0;
}

bool IsStaticText(const char* text) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(text);
  for (int i = 0; i < g_static_range_count; ++i)
    if (a >= g_static_ranges[i].from && a < g_static_ranges[i].to) return true;
  return false;
}

void SaveInRing(const char* trace_text) {
  if (!trace_text) return;
  // Each trace point takes a slot of its own, also when threads trace at
  // the same time.
  std::atomic_ref<int> next(err_NextSavedTraceIndex);
  int index = next.load();
  while (!next.compare_exchange_weak(index, index < 0 || index >= kRing ? 0 : (index + 1) % kRing)) {
  }
  if (index < 0 || index >= kRing) return;
  std::atomic_ref<const char*> address(err_szxSavedTraceAdr[index]);
  if (IsStaticText(trace_text)) {
    address.store(trace_text, std::memory_order_release);
    return;
  }
  RingSlot& slot = g_ring[index];
  uint32_t seq = slot.seq.load(std::memory_order_relaxed);
  // A copy still being written (the ring went round meanwhile) is left to
  // its writer.
  if ((seq & 1) || !slot.seq.compare_exchange_strong(seq, seq + 1, std::memory_order_acquire)) return;
  std::atomic_thread_fence(std::memory_order_release);
  const size_t len = strnlen(trace_text, kRingCopy - 1);
  std::memcpy(slot.copy, trace_text, len);
  slot.copy[len] = '\0';
  address.store(slot.copy, std::memory_order_release);
  slot.seq.store(seq + 2, std::memory_order_release);
}

// Set while a trace point is being decided or written: a trace point reached
// meanwhile (one that the tracing itself passes, or one of another thread,
// since the buffers are the process's) is skipped. It guards against
// recursion; it does not make the trace safe for concurrent use.
std::atomic<bool> already_in_trace{false};
bool already_writing = false;
bool err_last_call_called = false;
uint32_t g_loaded_word = 0;

bool PointsAtDummy() { return err_global_trace_id == dummy_shared_memory; }

bool IsConsoleName(const char* name) {
  return std::strcmp(name, "SYS$OUTPUT") == 0 || std::strcmp(name, "stderr") == 0 || std::strcmp(name, "stdout") == 0;
}

unsigned GetNumber(const char* name) {
  char v[ENV_PARAM_VALUE_LEN];
  env_prm_get_parameter(ENV_PRM_CLASS_GROUP, name, v, sizeof v);
  return static_cast<unsigned>(std::strtoul(v, nullptr, 10));
}

void SetNumber(const char* name, unsigned value) {
  char v[16] = "";
  if (value) std::snprintf(v, sizeof v, "%u", value);
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, name, v);
}

uint16_t Width(const char* name, uint16_t fallback) {
  unsigned v = GetNumber(name);
  if (v == 0) return fallback;
  if (v > 65535) {
    char text[128];
    std::snprintf(text, sizeof text, "Data truncation at %s:%u\n", __FILE__, __LINE__);
    knl_message_box("QBX", text);
  }
  return static_cast<uint16_t>(v & 0xFFFF);
}

uint16_t W(uint16_t w, uint16_t fallback) { return w ? w : fallback; }

void ReadList(const char* fmt, char (*list)[ERR_PATTERN_LEN], int32_t* count) {
  int n = 0;
  for (; n < ENV_NUM_SUBSYSTEMS; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, fmt, n);
    char v[ENV_PARAM_VALUE_LEN];
    env_prm_get_parameter(ENV_PRM_CLASS_GROUP, name, v, sizeof v);
    if (v[0] == '\0') break;
    std::snprintf(list[n], ERR_PATTERN_LEN, "%.31s", v);
  }
  for (int i = n; i < ENV_NUM_SUBSYSTEMS; ++i) list[i][0] = '\0';
  *count = n;
}

void PointAtGroupTraceId() {
  volatile char* p = env_prm_get_paramval_addr(ENV_PRM_CLASS_GROUP, kTraceIdName);
  char v[ENV_PARAM_VALUE_LEN];
  env_prm_get_parameter(ENV_PRM_CLASS_GROUP, kTraceIdName, v, sizeof v);
  if (p && v[0] != '\0') err_global_trace_id = p;
}

void retrieve_err_global_data() {
  // Finding the trace id may map the shared area, which may trace or log:
  // those inner calls do not reload again.
  static bool in_retrieve = false;
  if (in_retrieve) return;
  struct Guard {
    Guard() { in_retrieve = true; }
    ~Guard() { in_retrieve = false; }
  } guard;
  if (PointsAtDummy() && !err_last_call_called) {
    if (cif_am_i_acp() || cif_am_i_csv()) {
      if (env_prm_set_parameter(ENV_PRM_CLASS_GROUP, kTraceIdName, "0001") == QBX_STS_OK) PointAtGroupTraceId();
    } else {
      PointAtGroupTraceId();
    }
  }
  uint32_t word = err_trace_generation();
  if (word == g_loaded_word || err_last_call_called) return;
  g_loaded_word = word;
  err_trace_fmt.trace_id = word;
  ReadList("err_trace_match_%d", err_trace_conditions->match_list, &err_trace_conditions->num_match_list_items);
  ReadList("err_trace_exclude_%d", err_trace_conditions->exclude_list, &err_trace_conditions->num_exclude_list_items);
  err_trace_conditions->err_tracing_on = GetNumber("err_tracing_on") != 0;
  err_trace_fmt.node_length = Width("err_trace_node_length", 6);
  err_trace_fmt.proc_name = Width("err_trace_proc_length", 15);
  err_trace_fmt.date_length = Width("err_trace_date_length", 5);
  err_trace_fmt.sub_length = Width("err_trace_sub_length", 3);
  err_trace_fmt.msg_length = Width("err_trace_msg_length", 132);
  err_trace_fmt.time_length = Width("err_trace_time_length", 8);
  err_log_data.output_to_tty = GetNumber("err_output_to_tty") != 0;
  err_log_data.output_to_console = GetNumber("err_output_to_console") != 0;
  int n = 0;
  for (; n < ERR_MAX_LOG_FILES; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "err_log_file_%d", n);
    char v[ENV_PARAM_VALUE_LEN];
    env_prm_get_parameter(ENV_PRM_CLASS_GROUP, name, v, sizeof v);
    if (v[0] == '\0') break;
    std::snprintf(err_log_data.file_list[n], ERR_LOG_FILE_LEN, "%s", v);
  }
  for (int i = n; i < ERR_MAX_LOG_FILES; ++i) err_log_data.file_list[i][0] = '\0';
  err_log_data.num_files = static_cast<uint16_t>(n);
}

void store_err_global_data() {
  for (int i = 0; i < ENV_NUM_SUBSYSTEMS; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "err_trace_exclude_%d", i);
    env_prm_set_parameter(ENV_PRM_CLASS_GROUP, name, err_trace_conditions->exclude_list[i]);
    std::snprintf(name, sizeof name, "err_trace_match_%d", i);
    env_prm_set_parameter(ENV_PRM_CLASS_GROUP, name, err_trace_conditions->match_list[i]);
  }
  SetNumber("err_tracing_on", err_trace_conditions->err_tracing_on ? 1 : 0);
  SetNumber("err_trace_node_length", err_trace_fmt.node_length);
  SetNumber("err_trace_proc_length", err_trace_fmt.proc_name);
  SetNumber("err_trace_date_length", err_trace_fmt.date_length);
  SetNumber("err_trace_sub_length", err_trace_fmt.sub_length);
  SetNumber("err_trace_msg_length", err_trace_fmt.msg_length);
  SetNumber("err_trace_time_length", err_trace_fmt.time_length);
  SetNumber("err_output_to_tty", err_log_data.output_to_tty ? 1 : 0);
  SetNumber("err_output_to_console", err_log_data.output_to_console ? 1 : 0);
  for (int i = 0; i < ERR_MAX_LOG_FILES; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "err_log_file_%d", i);
    env_prm_set_parameter(ENV_PRM_CLASS_GROUP, name, err_log_data.file_list[i]);
  }
  // Advance the trace id in place: "%4u", 9999 followed by 1.
  volatile char* id = err_global_trace_id;
  char text[5];
  for (int i = 0; i < 4; ++i) text[i] = id[i];
  text[4] = '\0';
  unsigned next = static_cast<unsigned>(std::strtoul(text, nullptr, 10)) + 1;
  if (next > 9999) next = 1;
  char out[8];
  std::snprintf(out, sizeof out, "%4u", next);
  uint32_t word;
  std::memcpy(&word, out, 4);
  __atomic_store_n(reinterpret_cast<volatile uint32_t*>(id), word, __ATOMIC_RELAXED);
  if (!PointsAtDummy()) id[4] = '\0';
}

// The current time as the timer service writes it.
void TimeText(char* out, size_t size) {
  tim_timblk_t now;
  tim_get_current_time(&now);
  tim_timblk_to_string(&now, out, size);
}

// The source file name without its directories.
const char* BaseName(const char* file) {
  const char* b = file;
  for (const char* p = file; *p; ++p) {
    if (*p == '/' || *p == '\\' || *p == ']') b = p + 1;
  }
  return b;
}

qbx_status_t err__write(int level, const char* header, const char* text) {
  if (already_writing) return QBX_STS_OK;
  already_writing = true;
  if (err_log_data.output_to_console) {
    int l = (level == 0 || level == 1 || level == 2 || level == 4 || level == 5) ? level : 3;
    knl_write_to_system_event_log(l, text);
  }
  std::string line = std::string(header) + text + "\n";
  qbx_status_t sts = err_write_file(line.c_str());
  already_writing = false;
  return sts;
}

void WriteTraceLine(int subsystem, const char* file, const char* function, unsigned line, const char* message) {
  knl_timespec_t tod;
  knl_tod(&tod);
  time_t t = static_cast<time_t>(tod.seconds);
  struct tm lt;
  localtime_r(&t, &lt);
  char time_text[64], date_text[32];
  std::snprintf(time_text, sizeof time_text, "%02d:%02d:%02d.%09u", lt.tm_hour, lt.tm_min, lt.tm_sec, tod.nanoseconds);
  std::snprintf(date_text, sizeof date_text, "%04d%02d%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
  const err_trace_fmt_t& f = err_trace_fmt;
  const char* sub = env_subsystem_string(subsystem);
  if (file && *file) {
    std::snprintf(err_trace_string, 1024, "%s%.*s %.*s %-.*s %.*s %.3s %-8.8s %5u %.31s %.*s", g_cif_TRACE_who_am_i,
                  W(f.node_length, 6), err_nodestring, W(f.proc_name, 15), err_procstring, W(f.date_length, 5),
                  date_text, W(f.time_length, 8), time_text, sub, BaseName(file), line, function ? function : "",
                  W(f.msg_length, 132), message);
  } else {
    std::snprintf(err_trace_string, 1024, "%s%.*s %.*s %-.*s %.*s %.3s %.*s", g_cif_TRACE_who_am_i,
                  W(f.node_length, 6), err_nodestring, W(f.proc_name, 15), err_procstring, W(f.date_length, 5),
                  date_text, W(f.time_length, 8), time_text, sub, W(f.msg_length, 132), message);
  }
  err__write(5, "", err_trace_string);
}

}  // namespace

// Shared with the message-table module.
void err_check_started_and_reload() {
  if (!err_global_trace_id) knl_die("ERR not initialized; Call err_first_call() first!!\n", __FILE__, __LINE__);
  retrieve_err_global_data();
}

extern "C" {

volatile char* err_global_trace_id = nullptr;
const char* err_szxSavedTraceAdr[100];
int err_NextSavedTraceIndex = 0;
int err_trace_log_enabled = 0;

void err_first_call(void) {
  if (err_global_trace_id) return;
  if (g_static_range_count == 0) dl_iterate_phdr(CollectStaticRanges, nullptr);
#define ERR_ALLOC(var, size) \
  knl_assert(((var) = static_cast<char*>(rdm_malloc(env_sbs_err, size))) != nullptr, \
             "(" #var " = rdm_malloc(env_sbs_err, " #size ")) != ((void *)0)", __FILE__, __LINE__)
  ERR_ALLOC(err_trace_string, 1024);
  ERR_ALLOC(err_tmp_string, 1024);
  ERR_ALLOC(err_sbs_string, 1024);
  ERR_ALLOC(err_func_string, 1024);
  ERR_ALLOC(err_file_string, 1024);
  ERR_ALLOC(err_nodestring, 255);
  ERR_ALLOC(err_procstring, 255);
#undef ERR_ALLOC
  if (gethostname(err_nodestring, 254) != 0) err_nodestring[0] = '\0';
  err_nodestring[254] = '\0';
  std::snprintf(err_procstring, 255, "%u", static_cast<unsigned>(getpid()));
  err_trace_conditions = static_cast<err_trace_conditions_t*>(rdm_calloc(env_sbs_err, sizeof(err_trace_conditions_t)));
  knl_assert(err_trace_conditions != nullptr, "err_trace_conditions != ((void *)0)", __FILE__, __LINE__);
  std::memset(message_info_array, 0, sizeof(err_message_info_t) * ENV_NUM_SUBSYSTEMS);
  std::memset(dummy_shared_memory, 0, sizeof dummy_shared_memory);
  err_global_trace_id = dummy_shared_memory;
  PointAtGroupTraceId();
  static const char* const conditions_def[] = {
      "%SLerr_tracing_on%928Cexclude_list%SLnum_exclude_list_items%928Cmatch_list%SLnum_match_list_items", ""};
  static const char* const fmt_def[] = {
      "%ULtrace_id%UWnode_length%UWproc_name%UWdate_length%UWsub_length%UWmsg_length%UWtime_length", ""};
  static const char* const log_def[] = {
      "%SLoutput_to_console%SLoutput_to_tty%UWnum_files%1024Cfile_list%4ULfile_ptr", ""};
  qbx_status_t sts = err_register_messages(env_sbs_err, -11, 3, ERR_msg_list);
  if (QBX_STATUS_FAILED(sts)) knl_die(err_get_message_text(sts, nullptr), __FILE__, __LINE__);
  ddc_define_ds("err_trace_conditions_t", 901, sizeof(err_trace_conditions_t), conditions_def);
  ddc_define_ds("err_trace_fmt_t", 902, sizeof(err_trace_fmt_t), fmt_def);
  ddc_define_ds("err_log_data_t", 903, sizeof(err_log_data_t), log_def);
  retrieve_err_global_data();
  err_trace_log_enabled = 1;
}

void err_last_call(void) {
  err_global_trace_id = dummy_shared_memory;
  err_last_call_called = true;
}

int err_new_check_trace_state(int subsystem, const char* file, const char* function, const char* trace_text) {
  if (already_in_trace) return 0;
  err_check_started_and_reload();
  if (!err_trace_conditions->err_tracing_on) return 0;
  if (already_in_trace.exchange(true)) return 0;
  const char* sub = env_subsystem_string(subsystem < ENV_NUM_SUBSYSTEMS ? subsystem : 0);
  const char* base = BaseName(file ? file : "");
  const char* dot = std::strrchr(base, '.');
  int base_len = static_cast<int>(dot ? dot - base : static_cast<long>(std::strlen(base)));
  std::snprintf(err_sbs_string, 1024, "%.3s<%s>", sub, trace_text);
  std::snprintf(err_file_string, 1024, "%.*s<%s>", base_len, base, trace_text);
  std::snprintf(err_func_string, 1024, "%.3s<%.32s%s>", sub, function ? function : "", trace_text);
  utl_string_upper(err_sbs_string);
  utl_string_upper(err_file_string);
  utl_string_upper(err_func_string);
  const char* texts[3] = {err_sbs_string, err_file_string, err_func_string};
  int answer = 0;
  bool decided = false;
  for (int i = 0; i < err_trace_conditions->num_exclude_list_items && !decided; ++i) {
    for (const char* t : texts) {
      if (utl_str_match_wild(t, err_trace_conditions->exclude_list[i])) {
        decided = true;
        break;
      }
    }
  }
  for (int i = 0; i < err_trace_conditions->num_match_list_items && !decided; ++i) {
    for (const char* t : texts) {
      if (utl_str_match_wild(t, err_trace_conditions->match_list[i])) {
        answer = 1;
        decided = true;
        break;
      }
    }
  }
  already_in_trace = false;
  return answer;
}

int err_check_trace_state(int subsystem, const char* trace_text) {
  return err_new_check_trace_state(subsystem, "", "", trace_text);
}

static void WriteTraceV(int subsystem, const char* file, const char* function, unsigned line, const char* trace_text,
                        int file_enabled, va_list ap) {
  if (already_in_trace) return;
  err_check_started_and_reload();
  if (file_enabled) {
    if (already_in_trace.exchange(true)) return;
    char message[1024];
    std::vsnprintf(message, sizeof message, trace_text, ap);
    WriteTraceLine(subsystem, file, function, line, message);
    already_in_trace = false;
  }
  SaveInRing(trace_text);
}

void err_new_write_trace(int subsystem, const char* file, const char* function, unsigned line, const char* trace_text,
                         int file_enabled, ...) {
  va_list ap;
  va_start(ap, file_enabled);
  WriteTraceV(subsystem, file, function, line, trace_text, file_enabled, ap);
  va_end(ap);
}

void err_write_trace(int subsystem, const char* trace_text, int file_enabled, ...) {
  va_list ap;
  va_start(ap, file_enabled);
  WriteTraceV(subsystem, "", "", 0, trace_text, file_enabled, ap);
  va_end(ap);
}

void err_hex_dump(int subsystem, const char* trace_msg, const char* title, const void* start, unsigned count) {
  // Each dump (subsystem and title) keeps its decision for as long as the
  // trace id is unchanged, as a trace point does.
  struct Decision {
    uint32_t generation;
    int on;
  };
  static std::map<std::pair<int, std::string>, Decision> decisions;
  err_check_started_and_reload();
  if (!title) return;
  const uint32_t word = err_trace_generation();
  Decision& d = decisions.try_emplace({subsystem, title}, Decision{0, 0}).first->second;
  if (d.generation != word) {
    d.on = err_check_trace_state(subsystem, title);
    d.generation = word;
  }
  if (!d.on) return;
  err_write_trace(subsystem, trace_msg, 1);
  std::string out = std::string("       dumping : \"") + title + "\" :\n";
  err_write_file(out.c_str());
  const unsigned char* p = static_cast<const unsigned char*>(start);
  for (unsigned off = 0; off < count; off += 16) {
    char line[160];
    int n = std::snprintf(line, sizeof line, "       %08lX:", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p + off)));
    unsigned in_line = count - off < 16 ? count - off : 16;
    for (unsigned i = 0; i < in_line; ++i)
      n += std::snprintf(line + n, sizeof line - n, "%c%02X", (off + i) % 16 == 8 ? '-' : ' ', p[off + i]);
    n += std::snprintf(line + n, sizeof line - n, "%*s", static_cast<int>(3 * (16 - in_line) + 2), "");
    for (unsigned i = 0; i < in_line; ++i) {
      unsigned char c = p[off + i];
      line[n++] = (c >= '!' && c <= '~') ? static_cast<char>(c) : ' ';
    }
    line[n++] = '\n';
    line[n] = '\0';
    err_write_file(line);
  }
}

void err_EnumTrace(void (*callback)(void* param, const char* text), void* param) {
  err_check_started_and_reload();
  err_enum_saved_trace_texts(callback, param);
}

void err_enum_saved_trace_texts(void (*callback)(void* param, const char* text), void* param) {
  const int next = std::atomic_ref<int>(err_NextSavedTraceIndex).load();
  for (int k = 0; k < kRing; ++k) {
    const int i = (next + k) % kRing;
    const char* text = std::atomic_ref<const char*>(err_szxSavedTraceAdr[i]).load(std::memory_order_acquire);
    if (!text) continue;
    if (text != g_ring[i].copy) {
      callback(param, text);
      continue;
    }
    // A copy taken while no trace point wrote it; one that keeps changing
    // is left out.
    char copy[kRingCopy];
    bool steady = false;
    for (int attempt = 0; attempt < 3 && !steady; ++attempt) {
      const uint32_t before = g_ring[i].seq.load(std::memory_order_acquire);
      if (before & 1) continue;
      std::memcpy(copy, g_ring[i].copy, sizeof copy);
      std::atomic_thread_fence(std::memory_order_acquire);
      steady = g_ring[i].seq.load(std::memory_order_relaxed) == before;
    }
    if (!steady) continue;
    copy[kRingCopy - 1] = '\0';
    callback(param, copy);
  }
}

void err_set_trace_conditions(const char (*match_list)[ERR_PATTERN_LEN], const char (*exclude_list)[ERR_PATTERN_LEN]) {
  err_check_started_and_reload();
  auto take = [](const char (*in)[ERR_PATTERN_LEN], char (*out)[ERR_PATTERN_LEN], int32_t* count) {
    int n = 0;
    for (; in && n < ENV_NUM_SUBSYSTEMS && in[n][0] != '\0'; ++n) {
      utl_strncpy_upper(out[n], in[n], ERR_PATTERN_LEN - 1);
    }
    for (int i = n; i < ENV_NUM_SUBSYSTEMS; ++i) out[i][0] = '\0';
    *count = n;
  };
  take(match_list, err_trace_conditions->match_list, &err_trace_conditions->num_match_list_items);
  take(exclude_list, err_trace_conditions->exclude_list, &err_trace_conditions->num_exclude_list_items);
  store_err_global_data();
}

void err_set_trace_format(uint16_t node_length, uint16_t proc_name, uint16_t date_length, uint16_t sub_length,
                          uint16_t msg_length, uint16_t time_length) {
  err_check_started_and_reload();
  err_trace_fmt.node_length = node_length;
  err_trace_fmt.proc_name = proc_name;
  err_trace_fmt.date_length = date_length;
  err_trace_fmt.sub_length = sub_length;
  err_trace_fmt.msg_length = msg_length;
  err_trace_fmt.time_length = time_length;
  store_err_global_data();
}

static void SwitchTrace(bool on) {
  err_check_started_and_reload();
  if ((err_trace_conditions->err_tracing_on != 0) == on) return;
  err_trace_conditions->err_tracing_on = on ? 1 : 0;
  err_write_operator_log(on ? ERR_STS_TRACEON : ERR_STS_TRACEOFF, -1);
  store_err_global_data();
  char id[5];
  for (int i = 0; i < 4; ++i) id[i] = err_global_trace_id[i];
  id[4] = '\0';
  char now[64];
  TimeText(now, sizeof now);
  if (on) ERR_TRACE(env_sbs_err, "Trace #%s started on %s", id, now);
  else ERR_TRACE(env_sbs_err, "Trace #%s stopped on %s", id, now);
}

void err_enable_trace(void) { SwitchTrace(true); }
void err_disable_trace(void) { SwitchTrace(false); }

qbx_status_t err_set_operator_and_terminal(int output_to_console, int output_to_tty) {
  err_check_started_and_reload();
  err_log_data.output_to_console = output_to_console;
  err_log_data.output_to_tty = output_to_tty;
  store_err_global_data();
  return QBX_STS_OK;
}

qbx_status_t err_set_operator_log(int output_to_console, int output_to_tty, const char* log_file1,
                                  const char* log_file2, const char* log_file3, const char* log_file4,
                                  const char** failed_file) {
  err_check_started_and_reload();
  const char* names[ERR_MAX_LOG_FILES] = {log_file1, log_file2, log_file3, log_file4};
  if (failed_file) *failed_file = nullptr;
  for (const char* n : names) {
    if (n && std::strlen(n) >= 80) {
      if (failed_file) *failed_file = n;
      return ERR_STS_BADFILE;
    }
  }
  err_log_data_t fresh = {};
  fresh.output_to_console = output_to_console;
  fresh.output_to_tty = output_to_tty;
  // Every name is kept (and stored), but only those before the first empty one are in use.
  for (int i = 0; i < ERR_MAX_LOG_FILES; ++i)
    if (names[i]) std::snprintf(fresh.file_list[i], ERR_LOG_FILE_LEN, "%s", names[i]);
  int count = 0;
  while (count < ERR_MAX_LOG_FILES && fresh.file_list[count][0]) ++count;
  fresh.num_files = static_cast<uint16_t>(count);
  for (int i = 0; i < count; ++i) {
    if (IsConsoleName(fresh.file_list[i])) continue;
    if (knl_create_log_file(fresh.file_list[i]) != QBX_STS_OK) {
      if (failed_file) *failed_file = names[i];
      return ERR_STS_BADFILE;
    }
  }
  err_log_data = fresh;
  store_err_global_data();
  return QBX_STS_OK;
}

void err_get_trace_settings(const err_trace_fmt_t** format, const err_trace_conditions_t** conditions) {
  err_check_started_and_reload();
  if (format) *format = &err_trace_fmt;
  if (conditions) *conditions = err_trace_conditions;
}

const err_log_data_t* err_get_operator_log(void) {
  err_check_started_and_reload();
  return &err_log_data;
}

qbx_status_t err_write_operator_log(qbx_status_t status, ...) {
  err_check_started_and_reload();
  va_list ap;
  va_start(ap, status);
  intptr_t slots[kSlots];
  for (intptr_t& s : slots) s = reinterpret_cast<intptr_t>(kMissingArgument);
  int level = QBX_STATUS_SEVERITY(status);
  std::string format;
  int used = 0;
  for (qbx_status_t sts = status; sts != -1; sts = va_arg(ap, qbx_status_t)) {
    uint16_t expected = 0;
    const char* line = err_get_message_text(sts, &expected);
    if (!format.empty()) format += "\n";
    // A leading "%%" of each line prints as one "%".
    format += line;
    if (expected > 0) {
      int given = va_arg(ap, int);
      if (given != expected) {
        va_end(ap);
        qbx_status_t complaint = given < expected ? ERR_STS_TOOFEWARGS : ERR_STS_TOOMANYARGS;
        err_write_operator_log(complaint, 1, static_cast<intptr_t>(expected), -1);
        return complaint;
      }
      for (int i = 0; i < given; ++i) {
        intptr_t word = va_arg(ap, intptr_t);
        if (used < kSlots) slots[used++] = word;
      }
    }
  }
  va_end(ap);
  char text[2048];
  std::snprintf(text, sizeof text, format.c_str(), slots[0], slots[1], slots[2], slots[3], slots[4], slots[5],
                slots[6], slots[7], slots[8], slots[9]);
  char now[64];
  TimeText(now, sizeof now);
  char header_line[1024];
  std::snprintf(header_line, sizeof header_line, err_get_message_text(QBX_STS_LOGFILENT, nullptr), now,
                err_nodestring, err_procstring);
  std::string header = std::string(g_cif_TRACE_who_am_i) + header_line + "\n";
  return err__write(level, header.c_str(), text);
}

qbx_status_t err_write_file(const char* text) {
  err_check_started_and_reload();
  if (text[0] == '%' && text[1] == '%') ++text;
  for (int i = 0; i < err_log_data.num_files && i < ERR_MAX_LOG_FILES; ++i) {
    const char* name = err_log_data.file_list[i];
    if (name[0] == '\0' || IsConsoleName(name)) continue;
    if (knl_write_to_log_file(name, text) != QBX_STS_OK) return ERR_STS_LOGFILEWRITE;
  }
  return QBX_STS_OK;
}

}  // extern "C"
