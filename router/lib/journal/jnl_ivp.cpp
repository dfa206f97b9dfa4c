// The journal verification tool; see jnl_ivp.h.
#include "router/lib/journal/jnl_ivp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/journal/jnl_core.h"
#include "router/lib/journal/jnl_internal.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/tim.h"

namespace {

const char kVersion[] = "V2.004";
// The longest command line the tool takes; the rest of a longer one is dropped.
constexpr int kLineChars = 256;
constexpr uint32_t kCache = JNLIVP_CACHE_ENTRIES;

jnlivp_static_t* ps = nullptr;
int interactive_mode = 0;
uint32_t cache_idx = 0;
int first_time = 1;

void PrintStatus(qbx_status_t sts) {
  static const struct {
    uint32_t code;
    const char* name;
  } kNames[] = {{0x00010026, "JNL_STS_NORMAL"},     {0x001F003A, "QBX_STS_NOCHANGES"},
                {0x004A003A, "QBX_STS_OK"},         {0xFF22009A, "QBX_STS_IVQUAL"},
                {0xFF23009A, "QBX_STS_IVVERB"},     {0xFF8B009A, "QBX_STS_DFSDISK"},
                {0xFF8C009A, "QBX_STS_TOOMANREC"},  {0xFF8D009A, "QBX_STS_ERROPEJOU"},
                {0xFF8E009A, "QBX_STS_NOFLUSH"},    {0xFF8F009A, "QBX_STS_CHNNOTOPE"},
                {0xFF90009A, "QBX_STS_INVJOUCHN"},  {0xFF91009A, "QBX_STS_JOUINUSE"},
                {0xFF92009A, "QBX_STS_JOUALREXI"},  {0xFF93009A, "QBX_STS_JOUNOTFOU"},
                {0xFF94009A, "QBX_STS_JOUFILFUL"},  {0xFF98009A, "QBX_STS_JOUFORCHA"},
                {0xFF9A009A, "QBX_STS_ERRJOUNAM"},  {0xFF9B009A, "QBX_STS_SPUJOUFIL"},
                {0xFF9C009A, "QBX_STS_DUPJOUFIL"},  {0xFF9D009A, "QBX_STS_JOUFILMIS"},
                {0xFFA4009A, "QBX_STS_DSKNOTSET"},  {0xFFFD0086, "JNL_STS_RNF"},
                {0xFFFE0086, "JNL_STS_DNF"},        {0xFFFF0086, "JNL_STS_NOSHMEM"}};
  for (const auto& n : kNames) {
    if (static_cast<uint32_t>(sts) == n.code) {
      std::printf("status=%s \n", n.name);
      return;
    }
  }
  std::printf("status=%d\n", sts);
}

void Report(const char* what) { std::printf("ERROR: %s\n", what); }

bool Present(const char* name) {
  qbx_status_t s = cdu_present(name);
  return s == QBX_STS_CLIPRESENT || s == QBX_STS_CLIDEFAULTED;
}

// A number of a qualifier: hexadecimal after "0x", else decimal; out of
// range values are reported and brought into it.
int64_t GetCliInteger(const char* name, int64_t min, int64_t max, int64_t dflt) {
  qbx_status_t s = cdu_present(name);
  if (s == QBX_STS_CLINEGATED) return 0;
  if (s != QBX_STS_CLIPRESENT) return dflt;
  char value[CDU_VALBUF_SIZE] = "";
  qbx_status_t got = cdu_get_value(name, value);
  if ((got != QBX_STS_CLIPRESENT && got != QBX_STS_CLIDEFAULTED) || value[0] == '\0') return dflt;
  int64_t v = 0;
  if (value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    for (const char* c = value + 2; *c; ++c) {
      if (!std::isxdigit(static_cast<unsigned char>(*c))) {
        Report("number contains illegal character");
        continue;
      }
      int d = std::isdigit(static_cast<unsigned char>(*c)) ? *c - '0' : std::toupper(*c) - 'A' + 10;
      if (v < (int64_t{1} << 40)) v = v * 16 + d;
    }
  } else {
    const char* c = value;
    bool neg = false;
    if (*c == '-' || *c == '+') neg = *c++ == '-';
    bool ok = *c != '\0';
    for (const char* d = c; *d; ++d)
      if (!std::isdigit(static_cast<unsigned char>(*d))) ok = false;
    if (!ok) {
      Report("number contains illegal character");
      v = dflt;
    } else {
      for (; *c; ++c)
        if (v < (int64_t{1} << 40)) v = v * 10 + (*c - '0');
      if (neg) v = -v;
    }
  }
  if (v < min) {
    Report("number is too small");
    v = min;
  }
  if (v > max) {
    Report("number is too big");
    v = max;
  }
  return v;
}

// The channel slot CHANNEL names; null (reported) for one beyond the three.
JNLDAT* Slot(int64_t dflt = 1) {
  int64_t n = GetCliInteger("CHANNEL", 1, 100, dflt);
  if (n < 1 || n > 3) {
    Report("channel slot not available (1 to 3)");
    return nullptr;
  }
  return &ps->g_ivpdata[n];
}

// Runs the flushes that wait in the event loop, and waits until the
// channel's records are on disk; then their reports.
void RunFlushes(jnl_channel_t channel) {
  for (int i = 0; i < 8; ++i) {
    tim_dispatch();
    evt_dispatch();
  }
  jnl_wait_for_writes(channel);
  for (int i = 0; i < 8; ++i) {
    tim_dispatch();
    evt_dispatch();
  }
}

// The buffers of one write or read and their list, which ends with an empty
// descriptor. The slot's list holds the same descriptors; with all of its
// 100 in use it has no room for the end, so the journal is always handed
// this one.
struct BufferList {
  std::vector<std::vector<char>> bufs;
  std::vector<jnl_buffer_descriptor_t> list;
};

BufferList Buffers(JNLDAT* d, int64_t count, int64_t size, bool fill) {
  BufferList b;
  for (int64_t i = 0; i < count; ++i) {
    char c = 0;
    if (fill) {
      c = static_cast<char>(0x41 + ++ps->g_fill_char);
      if (ps->g_fill_char >= 58) ps->g_fill_char = 0;
    }
    b.bufs.emplace_back(static_cast<size_t>(size), c);
  }
  for (std::vector<char>& buf : b.bufs) b.list.push_back({static_cast<int32_t>(buf.size()), buf.data()});
  b.list.push_back({0, nullptr});
  const size_t kept = std::min<size_t>(b.list.size(), JNLIVP_MAX_BUFFERS);
  std::copy(b.list.begin(), b.list.begin() + static_cast<std::ptrdiff_t>(kept), d->buflst);
  return b;
}

void PrintDso(uint32_t loc) {
  jnlcore::Location l = jnlcore::Unpack(loc);
  std::printf("je_id.rl dsk_nr: %d, segnr: %d, segofs: %d\n", static_cast<int>(l.disk), static_cast<int>(l.segment),
              static_cast<int>(l.offset));
}

void PrintEntry(const JNLDAT* d, const std::vector<std::vector<char>>& bufs) {
  std::printf("je_record_number: %d\n", d->je_record_number);
  std::printf("je_record_length : %d\n", static_cast<int>(d->je_record_length));
  for (size_t i = 0; i < bufs.size(); ++i) {
    std::printf("[%d:%d] ", static_cast<int>(i), static_cast<int>(bufs[i].size()));
    std::fwrite(bufs[i].data(), 1, bufs[i].size(), stdout);
    std::printf("\n");
  }
}

void CacheStore(const jnl_je_id_t& id) {
  ps->g_je_id_cache_idx = (ps->g_je_id_cache_idx + 1) % kCache;
  ps->g_je_id_cache[ps->g_je_id_cache_idx] = id;
}

void Counted(int n, const char* what) { std::printf(n == 1 ? "\n%d entry %s\n" : "\n%d entries %s\n", n, what); }

// The location of an entry id from DISK_NR, SEGNR and SEGOFS.
uint32_t LocationFromQualifiers() {
  uint32_t disk = static_cast<uint32_t>(GetCliInteger("DISK_NR", 1, 16, 1));
  uint32_t seg = static_cast<uint32_t>(GetCliInteger("SEGNR", 1, 16384, 1));
  uint32_t ofs = static_cast<uint32_t>(GetCliInteger("SEGOFS", 1, 16384, 1));
  return jnlcore::Pack({disk, seg, ofs});
}

jnl_je_id_t IdFromQualifiers() {
  jnl_je_id_t id;
  id.entry_nr = static_cast<uint32_t>(GetCliInteger("ENTRY_NUMBER", 0, 268435455, 0));
  id.record_1_location = LocationFromQualifiers();
  return id;
}

// The next entry id of the cache between `from` and `to`, its slot emptied;
// false when the walk is over. The first call of a walk starts at the slot
// after the one written last and skips the slots below `from`.
bool get_cache_entry(uint32_t from, uint32_t to, jnl_je_id_t* p_je_id) {
  uint32_t start = (ps->g_je_id_cache_idx + 1) % kCache;
  if (first_time) {
    first_time = 0;
    cache_idx = start;
    uint32_t n = 0;
    while (n < kCache && ps->g_je_id_cache[cache_idx].entry_nr < from) {
      cache_idx = (cache_idx + 1) % kCache;
      ++n;
    }
    if (n == kCache) return false;
  } else if (cache_idx == start) {
    return false;  // round to where the walk started
  }
  jnl_je_id_t& e = ps->g_je_id_cache[cache_idx];
  if (e.entry_nr == 0 || e.entry_nr > to) return false;
  *p_je_id = e;
  e = {0, 0};
  cache_idx = (cache_idx + 1) % kCache;
  return true;
}

extern "C" {

qbx_status_t JNLIVP_HELP(void) {
  std::printf("\nQBX JNLIVP %s\n\n", kVersion);
  std::printf("  Commands  Qualifiers\n");
  std::printf("\n");
  std::printf("    OPEN    /WAIT_FOR_ACCESS /CHANNEL=idx \n");
  std::printf("    CLOSE   /CHANNEL=idx \n");
  std::printf("    WRITE   /CHANNEL=idx /CLASS=msk /BUFCNT=n /BUFSIZ=n /REPEAT=n /RECORDS=n /TRACE\n");
  std::printf("    FLUSH   /CHANNEL=idx \n");
  std::printf("    DELETE  /CHANNEL=idx /CLASS=msk /ENTRY_NUMBER=n /DISK_NR=n /SEGNR=n /SEGOFS=n /TRACE\n");
  std::printf(" or DELETE  /CHANNEL=idx /CLASS=msk /TO_ENTRY=n /FROM_ENTRY=n /FIRST=n /TRACE\n");
  std::printf("    READ    /CHANNEL=idx /CLASS=msk /ENTRY_NUMBER=n /DISK_NR=n /SEGNR=n /SEGOFS=n /BUFCNT=n /BUFSIZ=n \n");
  std::printf("            /RECORD_NUMBER=n /TRACE \n");
  std::printf("    NEXT    /CHANNEL=idx /CLASS_MASK=msk /CONTEXT=n /BUFCNT=n /BUFSIZ=n /REPEAT=n /CACHE_ENTRY /TRACE \n");
  std::printf("    USAGE   /CHANNEL=idx \n");
  std::printf("    LIST    /TRACE /BRIEF /FIRST=n \n");
  std::printf("    CLEAR   /TRACE /BRIEF /FIRST=n \n");
  std::printf("    EXIT    \n");
  std::printf("    QUIT    \n");
  std::printf("    HELP    \n");
  std::printf("\n");
  return QBX_STS_OK;
}

qbx_status_t JNLIVP_EXIT(void) {
  cdu_last_call();
  std::fflush(stdout);
  std::exit(0);
}

qbx_status_t JnlivpCache(bool clear, bool list) {
  bool trace = Present("TRACE"), brief = Present("BRIEF");
  int64_t first = GetCliInteger("FIRST", 1, kCache, kCache);
  bool first_given = cdu_present("FIRST") == QBX_STS_CLIPRESENT && first < kCache;
  int shown = 0;
  uint32_t left = 0;
  for (uint32_t n = 1; n <= kCache; ++n) {
    uint32_t i = (ps->g_je_id_cache_idx + n) % kCache;
    jnl_je_id_t& e = ps->g_je_id_cache[i];
    if (e.entry_nr == 0) continue;
    if (shown < first) {
      bool list_rule = list && first_given && !trace;
      if (trace || brief || list_rule) {
        std::printf("[%08d]: ", static_cast<int>(i));
        std::printf("je_id.entry_nr : %u\n", e.entry_nr);
        if (!brief && !list_rule) PrintDso(e.record_1_location);
      }
      ++shown;
      if (clear) {
        e = {0, 0};
        continue;
      }
    }
    ++left;
  }
  if (left == 0) std::printf("\nno entries in cache");
  else std::printf("\n%d entries in cache", static_cast<int>(left));
  std::printf(" (cache capacity: %d entries)\n", static_cast<int>(kCache));
  return QBX_STS_OK;
}

qbx_status_t JNLIVP_CLEAR_CACHE(void) { return JnlivpCache(true, false); }
qbx_status_t JNLIVP_LIST_CACHE(void) { return JnlivpCache(false, true); }

qbx_status_t JNLIVP_GET_USAGE(void) {
  JNLDAT* d = Slot();
  if (!d) return QBX_STS_IVQUAL;
  qbx_status_t sts = jnl_get_usage(d->channel, &d->max_nr_bytes, &d->total_nr_bytes, &d->nr_bytes_used);
  if (sts == QBX_STS_OK)
    std::printf("max_nr_bytes: %12u, total_nr_bytes: %12u, nr_bytes_used: %12u\n", d->max_nr_bytes,
                d->total_nr_bytes, d->nr_bytes_used);
  return sts;
}

qbx_status_t JNLIVP_OPEN(void) {
  JNLDAT& w = ps->g_ivpdata[0];
  std::memset(&w, 0, sizeof w);
  w.wait_for_access = Present("WAIT_FOR_ACCESS") ? 1 : 0;
  JNLDAT* d = Slot();
  if (!d) return QBX_STS_IVQUAL;
  knl_net_get_my_full_id(&w.node_id);
  qbx_status_t sts = jnl_open_journal(&w.node_id, 0, w.wait_for_access, &w.channel, 0);
  if (sts != QBX_STS_OK) w.channel = 0;
  std::printf("JNL handle: %12lx\n", static_cast<unsigned long>(w.channel));
  *d = w;
  return sts;
}

qbx_status_t JNLIVP_CLOSE(void) {
  JNLDAT* d = Slot();
  if (!d) return QBX_STS_IVQUAL;
  qbx_status_t sts = jnl_close_journal(d->channel);
  // The slot no longer names a channel.
  d->channel = 0;
  return sts;
}

qbx_status_t JNLIVP_WRITE(void) {
  JNLDAT* d = Slot();
  if (!d) return QBX_STS_IVQUAL;
  bool trace = Present("TRACE"), flush = Present("FLUSH_ENTRY");
  uint32_t cls = static_cast<uint32_t>(GetCliInteger("CLASS", 1, 255, 255));
  int64_t bufcnt = GetCliInteger("BUFCNT", 1, 100, 1), bufsiz = GetCliInteger("BUFSIZ", 1, 65535, 50);
  int64_t records = GetCliInteger("RECORDS", 1, 10000, 1), repeat = GetCliInteger("REPEAT", 0, 268435455, 0);
  qbx_status_t sts = QBX_STS_OK;
  int entries = 0;
  do {
    d->je_id = {0, 0};
    d->je_record_class = cls;
    for (int64_t r = 0; r < records && sts == QBX_STS_OK; ++r) {
      BufferList bufs = Buffers(d, bufcnt, bufsiz, true);
      sts = jnl_write_record(d->channel, &d->je_id, cls, bufs.list.data());
      if (sts != QBX_STS_OK) break;
      if (trace) {
        std::printf("je_id.entry_nr : %u\n", d->je_id.entry_nr);
        PrintDso(d->je_id.record_1_location);
      }
      if (r == 0) {
        CacheStore(d->je_id);
        ++entries;
      }
      if (r == records - 1 && flush) {
        qbx_status_t f = jnl_flush_to_disk(d->channel, &d->flush_ticket_nr);
        RunFlushes(d->channel);
        if (trace && f == QBX_STS_OK) std::printf("flush_ticket_nr : %d\n", d->flush_ticket_nr);
      }
    }
  } while (sts == QBX_STS_OK && entries < repeat);
  Counted(entries, "written");
  return sts;
}

qbx_status_t JNLIVP_FLUSH(void) {
  JNLDAT* d = Slot();
  if (!d) return QBX_STS_IVQUAL;
  qbx_status_t sts = jnl_flush_to_disk(d->channel, &d->flush_ticket_nr);
  RunFlushes(d->channel);
  std::printf("flush_ticket_nr : %d\n", d->flush_ticket_nr);
  return sts;
}

qbx_status_t JNLIVP_DELETE(void) {
  JNLDAT* d = Slot();
  if (!d) return QBX_STS_IVQUAL;
  bool trace = Present("TRACE");
  uint32_t cls = static_cast<uint32_t>(GetCliInteger("CLASS", 1, 255, 255));
  jnl_je_id_t id = {static_cast<uint32_t>(GetCliInteger("ENTRY_NUMBER", 0, 268435455, 0)), 0};
  int deleted = 0;
  qbx_status_t sts;
  if (id.entry_nr != 0) {
    id.record_1_location = LocationFromQualifiers();
    sts = jnl_delete_records(d->channel, &id, cls);
    if (sts == QBX_STS_OK) deleted = 1;
  } else {
    int64_t first = GetCliInteger("FIRST", 1, kCache, kCache);
    uint32_t from = static_cast<uint32_t>(GetCliInteger("FROM_ENTRY", 0, 4294967295LL, 1));
    uint32_t to = static_cast<uint32_t>(GetCliInteger("TO_ENTRY", 0, 4294967295LL, 4294967295LL));
    sts = JNL_STS_RNF;
    first_time = 1;
    jnl_je_id_t take;
    while (deleted < first && get_cache_entry(from, to, &take)) {
      if (trace) {
        std::printf("je_id.entry_nr : %u\n", take.entry_nr);
        PrintDso(take.record_1_location);
      }
      sts = jnl_delete_records(d->channel, &take, cls);
      if (sts != QBX_STS_OK) break;
      ++deleted;
    }
  }
  Counted(deleted, "deleted");
  return sts;
}

qbx_status_t JNLIVP_READ(void) {
  JNLDAT* d = Slot();
  if (!d) return QBX_STS_IVQUAL;
  bool trace = Present("TRACE");
  (void)trace;
  d->je_id = IdFromQualifiers();
  d->je_record_number = static_cast<uint16_t>(GetCliInteger("RECORD_NUMBER", 0, 100, 0));
  d->je_record_class = static_cast<uint32_t>(GetCliInteger("CLASS", 1, 255, 1));
  int64_t bufcnt = GetCliInteger("BUFCNT", 1, 100, 1), bufsiz = GetCliInteger("BUFSIZ", 1, 65535, 50);
  BufferList bufs = Buffers(d, bufcnt, bufsiz, false);
  qbx_status_t sts = jnl_read_record(d->channel, &d->je_id, &d->je_record_number, bufs.list.data(),
                                     &d->je_record_length, &d->je_record_class);
  if (sts == QBX_STS_OK) PrintEntry(d, bufs.bufs);
  return sts;
}

qbx_status_t JNLIVP_READ_NEXT(void) {
  JNLDAT* d = Slot();
  if (!d) return QBX_STS_IVQUAL;
  bool cache = Present("CACHE_ENTRY"), trace = Present("TRACE");
  d->je_record_class_mask = static_cast<uint32_t>(GetCliInteger("CLASS_MASK", 1, 255, d->je_record_class_mask));
  d->je_read_context = static_cast<uint32_t>(GetCliInteger("CONTEXT", 0, 65535, 0));
  int64_t bufcnt = GetCliInteger("BUFCNT", 1, 100, 1), bufsiz = GetCliInteger("BUFSIZ", 1, 65535, 50);
  int64_t repeat = GetCliInteger("REPEAT", 0, 268435455, 0);
  qbx_status_t sts;
  int entries = 0;
  do {
    BufferList bufs = Buffers(d, bufcnt, bufsiz, false);
    sts = jnl_read_next_record(d->channel, &d->je_read_context, &d->je_id, &d->je_record_number,
                               d->je_record_class_mask, bufs.list.data(), &d->je_record_length, &d->je_record_class);
    if (sts != QBX_STS_OK) break;
    if (d->je_record_number == 1) {
      ++entries;
      if (cache) CacheStore(d->je_id);
    }
    if (trace) {
      std::printf("je_read_context: %d\n", static_cast<int>(d->je_read_context));
      std::printf("je_record_class: %d\n", static_cast<int>(d->je_record_class));
      std::printf("je_id.entry_nr : %u\n", d->je_id.entry_nr);
      PrintDso(d->je_id.record_1_location);
      PrintEntry(d, bufs.bufs);
    }
  } while (entries < repeat);
  Counted(entries, "read");
  return sts;
}

}  // extern "C"

// The line being parsed, for the error routine.
std::string glo_next_line;

void JnlivpErrorRoutine(const char* text) {
  std::printf("%s\n", text);
  std::printf("%s\n", glo_next_line.c_str());
}

// Reads one line of input into `buffer`, cut to what it holds: the rest of
// a longer line is read and dropped, so that it is not taken as the next
// line. False at the end of the input.
bool ReadLine(char* buffer, int size) {
  if (!std::fgets(buffer, size, stdin)) {
    buffer[0] = '\0';
    return false;
  }
  const size_t n = std::strcspn(buffer, "\n");
  const bool whole = buffer[n] == '\n';
  buffer[n] = '\0';
  if (!whole)
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
  return true;
}

qbx_status_t JnlivpPromptRoutine(char* buffer, int size) {
  std::printf("In a_prompt_routine, please input something: ");
  std::fflush(stdout);
  ReadLine(buffer, size);
  return QBX_STS_OK;
}

qbx_status_t Dispatch(char* line) {
  glo_next_line = line;
  return cdu_parse_and_dispatch(line, reinterpret_cast<void*>(JnlivpPromptRoutine), "JNL> ",
                                reinterpret_cast<void*>(JnlivpPromptRoutine), JnlivpErrorRoutine, jnl_cdu_table);
}

}  // namespace

extern "C" {

// The command table: 13 verbs and their qualifiers; every qualifier is
// negatable, those with a value take one.
#define Q(name, min) {name, min, 0, 1, name, -1, 0, nullptr, 0, 0, CDU_KWD_FREE, 0, name, 1}
#define QV(name, min, dflt) {name, min, 0, 1, name, -1, 1, dflt, 0, 0, CDU_KWD_FREE, 0, name, 1}
const cdu_pqt_dsc_t jnl_cdu_pqt_table[] = {
    // CLEAR_CACHE 0..2, LIST_CACHE 3..5
    Q("TRACE", 1), Q("BRIEF", 1), QV("FIRST", 1, "1"),
    Q("TRACE", 1), Q("BRIEF", 1), QV("FIRST", 1, "1"),
    // USAGE 6
    QV("CHANNEL", 1, "1"),
    // OPEN 7..8
    Q("WAIT_FOR_ACCESS", 1), QV("CHANNEL", 1, "0"),
    // CLOSE 9
    QV("CHANNEL", 1, "1"),
    // WRITE 10..17
    Q("TRACE", 1), Q("FLUSH_ENTRY", 1), QV("CHANNEL", 2, "1"), QV("CLASS", 2, "255"), QV("BUFCNT", 4, "1"),
    QV("BUFSIZ", 4, "50"), QV("RECORDS", 3, "1"), QV("REPEAT", 3, "0"),
    // FLUSH 18
    QV("CHANNEL", 1, "1"),
    // DELETE 19..28
    Q("TRACE", 2), QV("FIRST", 2, "1"), QV("CHANNEL", 2, "1"), QV("ENTRY_NUMBER", 1, "0"), QV("DISK_NR", 1, "1"),
    QV("SEGNR", 4, "0"), QV("SEGOFS", 4, "0"), QV("CLASS", 2, "255"), QV("FROM_ENTRY", 2, "0"),
    QV("TO_ENTRY", 2, "0"),
    // READ 29..38
    Q("TRACE", 1), QV("CHANNEL", 2, "1"), QV("RECORD_NUMBER", 1, "0"), QV("ENTRY_NUMBER", 1, "0"),
    QV("DISK_NR", 1, "1"), QV("SEGNR", 4, "0"), QV("SEGOFS", 4, "0"), QV("CLASS", 2, "255"), QV("BUFCNT", 4, "1"),
    QV("BUFSIZ", 4, "50"),
    // NEXT 39..46
    Q("CACHE_ENTRY", 2), Q("TRACE", 1), QV("CHANNEL", 2, "1"), QV("CLASS_MASK", 2, "255"), QV("CONTEXT", 2, "255"),
    QV("BUFCNT", 4, "1"), QV("BUFSIZ", 4, "50"), QV("REPEAT", 1, "0"),
    // belonging to no verb 47..49
    QV("SIGNED", 1, nullptr), QV("UNSIGNED", 1, nullptr), QV("STRING", 1, nullptr),
};
#undef Q
#undef QV

const cdu_vs_dsc_t jnl_cdu_verb_table[] = {
    {"HELP", 1, JNLIVP_HELP, -1, 0, 0, 0, 0},
    {"EXIT", 1, JNLIVP_EXIT, -1, 0, 0, 0, 0},
    {"QUIT", 1, JNLIVP_EXIT, -1, 0, 0, 0, 0},
    {"CLEAR_CACHE", 3, JNLIVP_CLEAR_CACHE, -1, 0, 0, 3, 0},
    {"LIST_CACHE", 1, JNLIVP_LIST_CACHE, -1, 0, 0, 3, 3},
    {"USAGE", 1, JNLIVP_GET_USAGE, -1, 0, 0, 1, 6},
    {"OPEN", 1, JNLIVP_OPEN, -1, 0, 0, 2, 7},
    {"CLOSE", 3, JNLIVP_CLOSE, -1, 0, 0, 1, 9},
    {"WRITE", 1, JNLIVP_WRITE, -1, 0, 0, 8, 10},
    {"FLUSH", 1, JNLIVP_FLUSH, -1, 0, 0, 1, 18},
    {"DELETE", 1, JNLIVP_DELETE, -1, 0, 0, 10, 19},
    {"READ", 1, JNLIVP_READ, -1, 0, 0, 10, 29},
    {"NEXT", 1, JNLIVP_READ_NEXT, -1, 0, 0, 8, 39},
    {nullptr, 0, nullptr, -1, 0, 0, 0, 0},
};

cdu_table_t jnl_cdu_table = {
    static_cast<uint32_t>(sizeof jnl_cdu_verb_table / sizeof jnl_cdu_verb_table[0]), jnl_cdu_verb_table,
    static_cast<uint32_t>(sizeof jnl_cdu_pqt_table / sizeof jnl_cdu_pqt_table[0]), jnl_cdu_pqt_table, 0, nullptr};

__attribute__((visibility("default"))) int qbx_jnlivp(int argc, char** argv, void* p_jnlivp_static_data) {
  ps = static_cast<jnlivp_static_t*>(p_jnlivp_static_data);
  ps->g_p = ps;
  ps->g_je_id_cache_idx = 0;
  ps->g_fill_char = 0;
  env_all_first_calls();
  // Flushes are run from here, so their completions are reported.
  jnl_startup();
  std::memset(ps->g_ivpdata, 0, sizeof ps->g_ivpdata);
  std::memset(ps->g_je_id_cache, 0, sizeof ps->g_je_id_cache);
  cache_idx = 0;
  first_time = 1;
  char line[kLineChars + 1];  // a line of at most kLineChars characters
  if (argc > 1) {
    std::string joined;
    for (int i = 1; i < argc; ++i) joined += std::string(" ") + argv[i];
    std::snprintf(line, sizeof line, "%s", joined.c_str());
    qbx_status_t sts = Dispatch(line);
    if (sts != QBX_STS_OK) PrintStatus(sts);
    JNLIVP_EXIT();
    return 0;  // not reached
  }
  interactive_mode = 1;
  std::printf("QBX JNLIVP %s\n", kVersion);
  while (true) {
    std::printf("JNL> ");
    std::fflush(stdout);
    if (!ReadLine(line, sizeof line)) break;
    qbx_status_t sts = Dispatch(line);
    if (sts != QBX_STS_OK) PrintStatus(sts);
  }
  // The end of the input ends the tool as EXIT does.
  JNLIVP_EXIT();
  return 0;  // not reached
}

}  // extern "C"
