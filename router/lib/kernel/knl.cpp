// Kernel start-up and shut-down, fatal errors and small helpers.
#include "router/lib/kernel/knl.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>

#include "platform/base/clock.h"
#include "router/lib/command/cif.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/knl_sys.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tim.h"

// First calls of the kernel's other layers (processes, network, journal
// files); each is completed where that layer is built.
extern "C" void knl_proc_first_call(void);
extern "C" void knl_net_first_call(void);
extern "C" void knl_jnl_first_call(void);

namespace {

const err_msg_struct_t KNL_msg_list[] = {
#define KNL_ENTRY(num, code, sev, text, args) {#code, text, args},
    KNL_MSGS(KNL_ENTRY)
#undef KNL_ENTRY
};

char* knl_appname = nullptr;
uint32_t g_os_major = 0, g_os_minor = 0;

struct knl_saved_trace_entry_t {
  uint32_t ste_size;
  char* ste_mem;
};
knl_saved_trace_entry_t knl_saved_traces[100];
int knl_trace_index = 0;
unsigned knl_n_saved_traces = 0;

struct LcxArguments {
  const char* text;
  const char* file;
  unsigned line;
} lcx_arguments;

knl_fatal_handler_t g_fatal_handler = nullptr;

// Log buffers are flushed by timers of subsystem KNL, event 40, whose
// message is the block's address.
constexpr int kLogFlushEvent = 40;

uint32_t SetLogFlushTimer(uint32_t seconds, knl_log_buffer_block_t* block) {
  uint32_t id = 0;
  tim_set_timer(env_sbs_knl, kLogFlushEvent, &block, sizeof block, seconds, &id);
  return id;
}

qbx_status_t LogFlushEvent(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen) {
  return knl_cb_flush_log_buffers(sbs, evtcod, msgptr, static_cast<uint32_t>(msglen));
}

[[noreturn]] void knl__die(uint32_t code, const char* text_in, const char* file, unsigned line) {
  // The text first: it may lie in a buffer that the operator log entry
  // below formats its own messages in (a status's message text).
  static char text[512];
  std::snprintf(text, sizeof text, "%s", text_in ? text_in : "");
  // The message, with its place in the source, stays within 511 characters.
  static char message[512];
  // A longer one is cut, as meant.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
  std::snprintf(message, sizeof message, "QBX exception: %s\n at %s:%u", text, file, line);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  if (err_global_trace_id) err_write_operator_log(KNL_STS_SYSTEM, 1, (intptr_t)message, -1);
  lcx_arguments = {text, file, line};
  if (g_fatal_handler) g_fatal_handler(code, text, file, line);
  std::fprintf(stderr, "%s%s\n", g_cif_TRACE_who_am_i, message);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

extern "C" {

// The kernel's record and message types (numbers 1601 to 1615, without a
// gap: lookup by name stops at the first unregistered number). A size of 0
// is the host layout of the description (it holds addresses).
static void knl_define_types(void) {
  struct Def {
    const char* name;
    int dtype;
    uint32_t size;
    const char* dsdef;
  };
  static const Def defs[] = {
      {"knl_ylz_iosb_t", 1602, 8, "%UWstatus%UWmbz%ULreason"},
      {"knl_dtx_iosb_t", 1603, 20, "%UWstatus%UWmbz%ULreason%UWbusy%O(tim_timblk_t)timblk"},
      {"knl_dtx_kqtm_log_id_t", 1604, 16,
       "%ULpos1%UWpos2%UWpos3%UBpos4%UBpos5%UBpos6%UBpos7%UBpos8%UBpos9%UBpos10%UBpos11"},
      {"knl_rm_context_head_t", 1605, 1, "%Cunused"},
      {"knl_rm_context_t", 1606, 0,
       "%SLtm_interface%32Crmi_name%ULrmi_handle%UB*facid%31Cfacility_name%SLrmi_use_count"
       "%E(rmi_error,created,opening,opened,closing)rmi_state%ULrmid%O(knl_dtx_kqtm_log_id_t)log_id"
       "%O(knl_dtx_iosb_t)iosb%UB*io_han"},
      {"knl_xid_t", 1607, 28, "%SLformatid%ULgtrid_length%ULbqual_length%16UCdata"},
      {"knl_xid_context_head_t", 1608, 1, "%Cunused"},
      {"knl_xid_state_t", 1609, 4,
       "%E(xid_error,unknown,starting,started,preparing,prepared,committing,committed,rollbacking,rollbacked)"
       "xid_state"},
      {"knl_xid_context_t", 1610, 0,
       "%O(knl_xid_t)xid%O(knl_xid_state_t)xid_state%O(knl_dtx_iosb_t)iosb%O(knl_rm_context_t)*p_rmiblk"
       "%8UWbid%O(qbx_channel_t)channel"},
      {"knl_lksb_t", 1611, 0,
       "%ULstatus%ULui32lockid%SLi32_ylz_efn%UB*pcallbackparam%ULseqn%ULhndl%ULtype%UB*io_han%SLimode"
       "%ULui32doorbellid%ULui32doorbelltimerid%64Cszresourcename%256Cszfilename"},
      {"knl_log_buffer_block_t", 1612, 0,
       "%UB*p_log_buffer%ULlog_buffer_size%ULlog_buffer_used%ULlog_buffer_msgs%ULlog_buffer_overflows"
       "%ULbytes_written_last_flush%ULmsgs_written_last_flush%ULavg_bytes_written_per_flush"
       "%ULavg_msgs_written_per_flush%O(tim_timblk_t)last_flush_time%ULnr_flushes_since_log_start"
       "%ULnr_minutes_since_log_start%ULseconds_carryover%ULavg_flushes_per_minute%ULtimer_id%ULflush_interval"
       "%ULnr_open_errors%ULnr_write_errors%ULnr_close_errors%SLlast_open_error%SLlast_write_error"
       "%SLlast_close_error%ULnr_flush_retries_on_error%ULnr_flush_retry_blocks%ULbytes_dropped"
       "%256Clog_filename"},
      {"knl_log_buffer_flush_retry_block_t", 1613, 0,
       "%UB*p_log_buffer%ULlog_buffer_used%ULlog_buffer_msgs%ULnr_flush_retries_outstanding"},
  };
  knl_net_define_types();  // 1601 first: the nested types below are looked up by name
  for (const Def& d : defs) {
    const char* const list[] = {d.dsdef, ""};
    uintptr_t size = d.size;
    if (size == 0) ddc_find_fields(d.dsdef, &size, "\x01", nullptr, nullptr);  // no field matches
    ddc_define_ds(d.name, d.dtype, static_cast<uint32_t>(size), list);
  }
}

void knl_first_call(void) {
  err_register_messages(env_sbs_knl, -25, 0, KNL_msg_list);
  knl_define_types();
  struct utsname u;
  if (uname(&u) != 0) knl_die("uname() fails", __FILE__, __LINE__);
  unsigned major = 0, minor = 0;
  std::sscanf(u.release, "%u.%u", &major, &minor);
  g_os_major = major;
  g_os_minor = minor;
  ERR_TRACE(env_sbs_knl, "Apps running on %s %s", u.sysname, u.release);
  knl_proc_first_call();
  knl_net_first_call();
  knl_jnl_first_call();
  knl_file_first_call();
  // Log buffers are made by the subsystems that start after the kernel.
  evt_listen(env_sbs_knl, kLogFlushEvent, LogFlushEvent);
  knl_set_log_flush_timer(SetLogFlushTimer, tim_cancel_timer);
}

void knl_last_call(void) {
  knl_flush_all_log_buffers();
  knl_shut_vnp();  // the VNXnet sockets of the event-wait mode
}

uint32_t knl_get_os_version(void) { return (g_os_major << 16) | (g_os_minor & 0xFFFF); }

void knl_gethostplatform(int* byte_order, int* architecture) {
  *byte_order = 0;
  *architecture = 3;
}

uint64_t knl_strtouq(const char* text, char** end, int base) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  uint64_t value = 0;
  for (;; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    unsigned digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'z') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
    else break;
    value = value * static_cast<uint64_t>(base) + digit;
  }
  if (*p != '\0' && end) *end = const_cast<char*>(p);
  return value;
}

int64_t knl_strtoq(const char* text, char** end, int base) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '+') return static_cast<int64_t>(knl_strtouq(p + 1, end, base));
  if (*p == '-') return static_cast<int64_t>(0 - knl_strtouq(p + 1, end, base));
  return static_cast<int64_t>(knl_strtouq(p, end, base));
}

int knl_uqtoa(char* buffer, uint64_t value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  for (int i = 0; i < n; ++i) buffer[i] = digits[n - 1 - i];
  buffer[n] = '\0';
  return n;
}

int knl_qtoa(char* buffer, int64_t value) {
  if (value < 0) {
    buffer[0] = '-';
    return 1 + knl_uqtoa(buffer + 1, 0 - static_cast<uint64_t>(value));
  }
  return knl_uqtoa(buffer, static_cast<uint64_t>(value));
}

int knl_snprintf(char* buffer, size_t size, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buffer, size, format, ap);
  va_end(ap);
  if (n < 0 || static_cast<size_t>(n) >= size) knl_die("sprintf array bound", __FILE__, __LINE__);
  return n;
}

void knl_message_box(const char* title, const char* text) {
  std::fprintf(stderr, "%s: %s\n", title, text);
  std::fflush(stderr);
}

int knl_printf(const char* format, ...) {
  char text[512];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  knl_message_box(knl_appname ? knl_appname : "QBX", text);
  return n;
}

int knl_tod(knl_timespec_t* tod) {
  auto since = platform::Now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  tod->seconds = ms / 1000;
  tod->nanoseconds = static_cast<uint32_t>(ms % 1000) * 1000000u;
  return 0;
}

void knl_set_appname(const char* name) {
  std::free(knl_appname);
  knl_appname = name ? strdup(name) : nullptr;
}

const char* knl_get_appname(void) { return knl_appname ? knl_appname : ""; }

static bool IsServerAppname() {
  const char* n = knl_get_appname();
  return std::strcmp(n, "comserv") == 0 || std::strcmp(n, "acp") == 0;
}

void knl_exit(int exit_code, const char* caller) {
  char text[512];
  std::snprintf(text, sizeof text, "%s: %s: exitcode=%d", knl_get_appname(), caller, exit_code);
  knl_message_box("knl_exit", text);
  if (IsServerAppname()) cifcomserv_stop_dispatch(0);
}

void knl_abort(const char* caller) {
  char text[512];
  std::snprintf(text, sizeof text, "%s: %s", knl_get_appname(), caller);
  knl_message_box("knl_abort", text);
  if (IsServerAppname()) cifcomserv_stop_dispatch(0);
  else set_error_code(QBX_STS_ABORT);
}

void knl_die(const char* text, const char* file, unsigned line) { knl__die(KNL_EXC_DIE, text, file, line); }

void knl_assert(int value, const char* text, const char* file, unsigned line) {
  if (!value) knl__die(KNL_EXC_ASSERT, text, file, line);
}

void knl_finish(const char* text, const char* file, unsigned line) { knl__die(KNL_EXC_FINISH, text, file, line); }

knl_fatal_handler_t knl_set_fatal_handler(knl_fatal_handler_t handler) {
  knl_fatal_handler_t old = g_fatal_handler;
  g_fatal_handler = handler;
  return old;
}

void knl_save_trace(const char* text) {
  knl_saved_trace_entry_t& slot = knl_saved_traces[knl_trace_index];
  uint32_t need = static_cast<uint32_t>(std::strlen(text)) + 1;
  if (slot.ste_mem && slot.ste_size > 100) {
    rdm_free(env_sbs_knl, slot.ste_mem);
    slot = {};
  }
  if (slot.ste_size < need) {
    if (slot.ste_mem) rdm_free(env_sbs_knl, slot.ste_mem);
    slot.ste_size = need > 100 ? need : 100;
    slot.ste_mem = static_cast<char*>(rdm_malloc(env_sbs_knl, slot.ste_size));
  }
  std::memcpy(slot.ste_mem, text, need);
  ++knl_n_saved_traces;
  knl_trace_index = (knl_trace_index + 1) % 100;
}

int knl_enumerate_saved_trace(void (*routine)(void* param, const char* text), void* param) {
  int passed = 0;
  if (knl_n_saved_traces >= 100) {
    for (int i = 0; i < 100; ++i) {
      routine(param, knl_saved_traces[(knl_trace_index + i) % 100].ste_mem);
      ++passed;
    }
  } else {
    for (int i = 0; i < knl_trace_index; ++i) {
      routine(param, knl_saved_traces[i].ste_mem);
      ++passed;
    }
  }
  return passed;
}

int knl_ValidPidString(const char* text) {
  for (const char* fmt : {"%x%n", "%u%n"}) {
    unsigned value;
    int used = -1;
    if (std::sscanf(text, fmt, &value, &used) == 1 && used > 0) {
      const char* rest = text + used;
      while (*rest == ' ') ++rest;
      if (*rest == '\0') return 1;
    }
  }
  return 0;
}

char* knl_node_id_to_name(const knl_net_full_id_t* node_id, char* buffer, size_t bufsize) {
  knl_assert(bufsize >= 256, "bufsize >=256", __FILE__, __LINE__);
  knl_net_id_to_name(node_id, buffer, bufsize);
  char* p = buffer;
  for (; *p && *p != ' '; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  char* dot = static_cast<char*>(std::memchr(buffer, '.', static_cast<size_t>(p - buffer)));
  *(dot ? dot : p) = '\0';
  return buffer;
}

const char* knl_GetSystemMessageText(uint32_t, char*, size_t) { return nullptr; }

}  // extern "C"
