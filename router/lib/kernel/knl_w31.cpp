// Exception handling and the dump file.
//
// Everything that runs on the way out of a fault builds its texts in static
// buffers with the small formatter below and writes with write(2): no
// allocation, no stdio, no locks.
#include "router/lib/kernel/knl_w31.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "platform/base/files.h"
#include "router/lib/command/cif.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_net.h"

namespace {

// An appending formatter over a fixed buffer; it cuts what does not fit.
class Text {
 public:
  Text(char* buf, size_t cap) : buf_(buf), cap_(cap) { clear(); }
  void clear() {
    len_ = 0;
    buf_[0] = '\0';
  }
  Text& s(const char* t) {
    for (; t && *t && len_ + 1 < cap_; ++t) buf_[len_++] = *t;
    buf_[len_] = '\0';
    return *this;
  }
  Text& n(const char* t, size_t max) {
    for (size_t i = 0; t && i < max && t[i] && len_ + 1 < cap_; ++i) buf_[len_++] = t[i];
    buf_[len_] = '\0';
    return *this;
  }
  Text& d(int64_t v) {
    char tmp[24];
    int i = 0;
    uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
      tmp[i++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (v < 0) tmp[i++] = '-';
    while (i > 0 && len_ + 1 < cap_) buf_[len_++] = tmp[--i];
    buf_[len_] = '\0';
    return *this;
  }
  Text& x(uint64_t v, int width = 1, bool upper = true) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char tmp[20];
    int i = 0;
    do {
      tmp[i++] = digits[v & 0xF];
      v >>= 4;
    } while (v);
    while (i < width) tmp[i++] = '0';
    while (i > 0 && len_ + 1 < cap_) buf_[len_++] = tmp[--i];
    buf_[len_] = '\0';
    return *this;
  }
  const char* c_str() const { return buf_; }
  size_t size() const { return len_; }

 private:
  char* buf_;
  size_t cap_;
  size_t len_;
};

char g_description[2048];
char g_work[2048];
char g_host[256];
char g_code[512];
char g_time[32];
char g_alt_stack[65536];
bool g_host_ready = false;

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}
void WriteText(int fd, const char* t) { WriteAll(fd, t, std::strlen(t)); }

// The local time's distance from UTC in seconds, taken where the time zone
// may be read (a signal handler may not).
long g_utc_offset = 0;

void TakeUtcOffset() {
  time_t now = time(nullptr);
  struct tm lt;
  if (localtime_r(&now, &lt)) g_utc_offset = lt.tm_gmtoff;
}

// "Thu Jan  1 00:00:00 1970", local time, from the clock.
const char* TimeText() {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  int64_t secs = ts.tv_sec + g_utc_offset, days = secs / 86400, rem = secs % 86400;
  if (rem < 0) rem += 86400, --days;
  int64_t z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097, yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  int64_t day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9, year = yoe + era * 400 + (month <= 2);
  Text t(g_time, sizeof g_time);
  t.s(kDays[((days % 7) + 11) % 7]).s(" ").s(kMonths[month - 1]).s(day < 10 ? "  " : " ").d(day).s(" ");
  int64_t h = rem / 3600, m = rem / 60 % 60, s = rem % 60;
  t.s(h < 10 ? "0" : "").d(h).s(":").s(m < 10 ? "0" : "").d(m).s(":").s(s < 10 ? "0" : "").d(s).s(" ").d(year);
  return g_time;
}

void BuildHostText() {
  if (g_host_ready) return;
  struct utsname u;
  unsigned major = 0, minor = 0, build = 0;
  if (uname(&u) == 0) {
    const char* p = u.release;
    auto num = [&p] {
      unsigned v = 0;
      while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<unsigned>(*p++ - '0');
      if (*p == '.') ++p;
      return v;
    };
    major = num();
    minor = num();
    build = num();
  }
  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  if (cpus < 1) cpus = 1;
  uint64_t mask = cpus >= 32 ? 0xFFFFFFFFu : (1ull << cpus) - 1;
  Text t(g_host, sizeof g_host);
  // This is no Windows platform: the platform word is the one for unknown ones.
  t.s("Host platform: \t\tWindows FUD! Version ").d(major).s(".").d(minor).s("-").d(build).s(" ");
  if (env_node_counters.knlsys_cluster_type == 5) t.s("\nCluster Enabled: \t\tQuendral");
  t.s("\nProcessor type:\t\t").d(8664).s("\nActive Processor Mask:\t0x").x(mask, 8).s("\nNumber of processors:\t");
  t.d(cpus).s("\n");
  g_host_ready = true;
}

void WriteTraceLine(void* fd, const char* text) {
  int f = static_cast<int>(reinterpret_cast<intptr_t>(fd));
  if (text) WriteText(f, text);
  WriteText(f, "\n");
}

unsigned ReadIndex() {
  // Called while a crash is written up, so it allocates nothing. O_NONBLOCK:
  // a pipe planted at the name reads as empty rather than waiting; at most 80
  // bytes are read whatever the name holds.
  int fd = open("./qbxindx.dat", O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return 0;
  char buf[81];
  ssize_t n = read(fd, buf, 80);
  close(fd);
  unsigned v = 0;
  for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) v = v * 10 + static_cast<unsigned>(buf[i] - '0');
  return v;
}

void WriteDump(const char* dump_text) {
  unsigned index = ReadIndex();
  char name[48];
  Text nm(name, sizeof name);
  nm.s("./qbx_").d(index).s(".dmp");
  // A link planted under the dump's name is not written through, nor a file
  // that is not regular.
  int fd = platform::OpenRegularForWriting(name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return;
  WriteText(fd, dump_text);
  const env_node_counters_t& c = env_node_counters;
  Text k(g_work, sizeof g_work);
  k.s("\n\nKNL node counters:\n\n");
  k.s("knlws_versionrequested       : 0x").x(c.knlws_versionrequested, 1, false).s("\n");
  k.s("knlws_wversion               : 0x").x(c.knlws_wversion, 1, false).s("\n");
  k.s("knlws_whighversion           : 0x").x(c.knlws_whighversion, 1, false).s("\n");
  k.s("knlws_description            : ").n(g_knlws_description, 96).s("\n");
  k.s("knlnet_vnp_enabled           : ").d(c.knlnet_vnp_enabled).s("\n");
  k.s("knlnet_tcp_enabled           : ").d(c.knlnet_tcp_enabled).s("\n");
  k.s("knlnet_active_sockets        : ").d(c.knlnet_active_sockets).s("\t");
  k.s(knl_io_event_mode() ? "(using event wait mechanism for IO polling)\n"
                          : "(using socket select mechanism for IO polling)\n");
  // The counter record keeps no text addresses: the names are the network
  // layer's own.
  k.s("knlnet_hostname              : ").s(g_knlnet_hostname[0] ? g_knlnet_hostname : "?").s("\n");
  k.s("knlnet_nodename              : ").s(g_knlnet_local_name[0] ? g_knlnet_local_name : "?").s("\n");
  WriteText(fd, k.c_str());
  WriteText(fd, "\n\nMost recent trace messages:\n\n");
  void* f = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
  knl_enumerate_saved_trace(WriteTraceLine, f);
  err_enum_saved_trace_texts(WriteTraceLine, f);
  WriteText(fd, "\n\nEnd of dump.");
  close(fd);
  int ix = platform::OpenRegularForWriting("./qbxindx.dat", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (ix >= 0) {
    char next[16];
    Text t(next, sizeof next);
    t.d(index + 1 > 9 ? 0 : index + 1);
    WriteText(ix, t.c_str());
    close(ix);
  }
}

void FatalHook(uint32_t code, const char* text, const char* file, unsigned line) {
  TakeUtcOffset();
  knl_exception_record_t rec = {};
  rec.code = code;
  rec.nparams = 3;
  rec.params[0] = reinterpret_cast<uintptr_t>(text);
  rec.params[1] = reinterpret_cast<uintptr_t>(file);
  rec.params[2] = line;
  knlw31__exception_filter(&rec, 0);
}

uint32_t CodeOfSignal(int sig, const siginfo_t* si) {
  switch (sig) {
    case SIGSEGV: return KNL_EXC_ACCESS_VIOLATION;
    case SIGBUS: return si->si_code == BUS_ADRALN ? 0x80000002u : KNL_EXC_IN_PAGE_ERROR;
    case SIGILL: return si->si_code == ILL_PRVOPC ? 0xC0000096u : KNL_EXC_ILLEGAL_INSTRUCTION;
    case SIGFPE:
      switch (si->si_code) {
        case FPE_INTDIV: return KNL_EXC_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return 0xC0000095u;
        case FPE_FLTDIV: return 0xC000008Eu;
        case FPE_FLTOVF: return 0xC0000091u;
        case FPE_FLTUND: return 0xC0000093u;
        case FPE_FLTRES: return 0xC000008Fu;
        default: return 0xC0000090u;
      }
    default: return 0;
  }
}

void SignalHandler(int sig, siginfo_t* si, void*) {
  int saved = errno;
  knl_exception_record_t rec = {};
  rec.code = CodeOfSignal(sig, si);
  // A signal sent by a process (si_code 0 or below) carries no address.
  uintptr_t addr = si->si_code > 0 ? reinterpret_cast<uintptr_t>(si->si_addr) : 0;
  rec.address = addr;
  rec.nparams = 2;
  rec.params[0] = 0;
  rec.params[1] = addr;
  knlw31__exception_filter(&rec, 1);
  errno = saved;
  // The handler was reset on entry: the signal now ends the process.
  raise(sig);
}

}  // namespace

extern "C" {

const char* knlw31__GetStateText(int role) {
  switch (role) {
    case 0: return "application - or too early to tell";
    case 1: return "CLI";
    case 2: return "COMSERV";
    case 3: return "ACP";
    case 4: return "DAEMON";
    default: {
      static char buf[16];
      Text t(buf, sizeof buf);
      t.d(role);
      return buf;
    }
  }
}

const char* knlw31__GetExceptionCodeText(const knl_exception_record_t* rec) {
  static const struct {
    uint32_t code;
    const char* text;
  } kNames[] = {
      {0x80000002u, "DATATYPE_MISALIGNMENT"}, {0x80000003u, "BREAKPOINT"},       {0x80000004u, "SINGLE_STEP"},
      {0xC0000006u, "IN_PAGE_ERROR"},         {0xC000001Du, "ILLEGAL_INSTRUCTION"},
      {0xC0000025u, "NONCONTINUABLE_EXCEPTION"}, {0xC0000026u, "INVALID_DISPOSITION"},
      {0xC000008Cu, "ARRAY_BOUNDS_EXCEEDED"}, {0xC000008Du, "FLT_DENORMAL_OPERAND"},
      {0xC000008Eu, "FLT_DIVIDE_BY_ZERO"},    {0xC000008Fu, "FLT_INEXACT_RESULT"},
      {0xC0000090u, "FLT_INVALID_OPERATION"}, {0xC0000091u, "FLT_OVERFLOW"},      {0xC0000092u, "FLT_STACK_CHECK"},
      {0xC0000093u, "FLT_UNDERFLOW"},         {0xC0000094u, "INT_DIVIDE_BY_ZERO"},
      {0xC0000095u, "INT_OVERFLOW"},          {0xC0000096u, "PRIV_INSTRUCTION"},  {0xC00000FDu, "STACK_OVERFLOW"},
  };
  Text t(g_code, sizeof g_code);
  const char* text = reinterpret_cast<const char*>(rec->params[0]);
  const char* file = reinterpret_cast<const char*>(rec->params[1]);
  int64_t line = static_cast<int64_t>(rec->params[2]);
  switch (rec->code) {
    case KNL_EXC_ACCESS_VIOLATION:
      t.s("Access violation").s(rec->params[0] ? " writing " : " reading ").s(" 0x").x(rec->params[1]);
      return g_code;
    case KNL_EXC_DIE:
      t.s("QBX Exception raised by module ").s(file).s(", line ").d(line).s(":\n\n\t\"").s(text).s("\"");
      return g_code;
    case KNL_EXC_ASSERT:
      t.s("QBX assertion raised by module ").s(file).s(", line ").d(line).s(":\n\n\t\"").s(text).s("\"");
      return g_code;
    case KNL_EXC_FINISH:
      t.s(text).s("\n\n(").s(file).s(":").d(line).s(")");
      return g_code;
    default:
      for (const auto& n : kNames) {
        if (n.code == rec->code) return t.s(n.text).c_str();
      }
      t.s("Unknown exception code 0x").x(rec->code, 1, false);
      return g_code;
  }
}

void knlw31__display_EXCEPTION_MSGBOX(const char*, const char* box_text, const char* output_title) {
  WriteText(1, output_title);
  WriteText(1, box_text);
  WriteText(1, "\n\n\n");
}

void knlw31__exception_handler(const knl_exception_record_t* rec) {
  const char* code_text = knlw31__GetExceptionCodeText(rec);
  if (rec->code == KNL_EXC_FINISH) {
    knlw31__display_EXCEPTION_MSGBOX("QBX", code_text, "\nEXCEPTION HANDLER (BRIEF-info):\n\n");
    return;
  }
  BuildHostText();
  Text d(g_description, sizeof g_description);
  d.s("QBX has detected the following exception condition:\n\n").s(code_text);
  d.s("\n\nTime:\t\t\t").s(TimeText()).s("\nClass:\t\t\t").s(cif_GetClassName());
  d.s("\nBuild Platform: \t\t").s(cif_GetPlatformName()).s("\nException process:\t").s(knlw31__GetStateText(cif_state));
  d.s("\nException code:\t\t0x").x(rec->code).s("\n");
  if (rec->code != KNL_EXC_DIE && rec->code != KNL_EXC_ASSERT) {
    d.s("Exception address:\t0x").x(rec->address).s("\nOffset:\t\t\t0x").x(rec->address - 0x10000).s("\n");
  }
  size_t desc_len = d.size();
  d.s(g_host);
  WriteDump(d.c_str());
  g_description[desc_len] = '\0';
  Text box(g_work, sizeof g_work);
  box.s(g_description);
  box.s("\nTo ensure data integrity, QBX will shut down the process raising the exception.\n\n"
        "Further diagnostic information will now be written to the file .\\qbx_<n>.dmp,\n"
        "where <n> will be a digit in the range 0 - 9.\n"
        "Please include the contents of this file when reporting errors to Tarvent.");
  knlw31__display_EXCEPTION_MSGBOX("QBX Exception Handler", g_work, "\nEXCEPTION HANDLER (FULL-info):\n\n");
}

int knlw31__exception_filter(const knl_exception_record_t* rec, int in_signal) {
  knlw31__exception_handler(rec);
  // The last call flushes log files through the C library: not from a
  // signal handler, where the fault may lie inside it.
  if (!in_signal) knl_last_call();
  return 0;
}

void knl_w31_install_exception_handlers(void) {
  BuildHostText();
  TakeUtcOffset();
  stack_t ss = {};
  ss.ss_sp = g_alt_stack;
  ss.ss_size = sizeof g_alt_stack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa = {};
  sa.sa_sigaction = SignalHandler;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &sa, nullptr);
  knl_set_fatal_handler(FatalHook);
}

}  // extern "C"
