// Trace decisions, trace lines, the operator log and shared trace settings.
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "router/lib/command/cif.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_find.h"
#include "router/lib/kernel/knl_mem.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

using router_test::ReadFile;
using router_test::RunInChild;
using router_test::StartKernel;

typedef char Pattern[ERR_PATTERN_LEN];

struct Patterns {
  std::vector<std::array<char, ERR_PATTERN_LEN>> items;
  explicit Patterns(std::initializer_list<const char*> list) {
    for (const char* p : list) {
      std::array<char, ERR_PATTERN_LEN> a{};
      std::strncpy(a.data(), p, ERR_PATTERN_LEN - 1);
      items.push_back(a);
    }
    items.push_back({});
  }
  const Pattern* get() const { return reinterpret_cast<const Pattern*>(items.data()); }
};

void SetConditions(std::initializer_list<const char*> match, std::initializer_list<const char*> exclude) {
  Patterns m(match), x(exclude);
  err_set_trace_conditions(m.get(), x.get());
}

class Trace : public ::testing::Test {
 protected:
  void SetUp() override {
    StartKernel();
    // Give this process's group a trace id of its own, as a command server
    // would, so that settings reach every process of the group.
    if (err_global_trace_id && !env_prm_get_paramval_addr(1, "ERR_TRACE_ID")[0])
      env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "ERR_TRACE_ID", "0001");
    log_ = router_test::SectionDir() / ("trace" + std::to_string(counter_++) + ".log");
    const char* failed = nullptr;
    ASSERT_EQ(err_set_operator_log(0, 0, "SYS$OUTPUT", log_.c_str(), "", "", &failed), QBX_STS_OK);
    err_enable_trace();
  }
  void TearDown() override {
    SetConditions({}, {});
    err_disable_trace();
    const char* failed = nullptr;
    err_set_operator_log(0, 0, "", "", "", "", &failed);
  }
  // Log lines wait in their buffer for a flush timer; write them out first.
  std::string Log() {
    if (knl_log_buffer_block_t* b = knl_current_log_buffer_block()) knl_cb_flush_log_buffers(16, 40, &b, sizeof b);
    return ReadFile(log_);
  }

  std::filesystem::path log_;
  static inline int counter_ = 0;
};

void TracePointKnl() { ERR_TRACE(env_sbs_knl, "knl point %d", 7); }
void TracePointCif() { ERR_TRACE(env_sbs_cif, "cif point"); }

TEST_F(Trace, MatchAndExclude) {
  struct Case {
    std::initializer_list<const char*> match, exclude;
    bool knl, cif;
  } cases[] = {
      {{"KNL<*"}, {}, true, false},
      {{"knl<*"}, {}, true, false},  // upper-cased on the way in
      {{"*"}, {"CIF<*"}, true, false},
      {{"KNL<*"}, {"*POINT %D>"}, false, false},  // excluded wins
      {{"TRACE_TEST<*"}, {}, true, true},          // by source file
      {{"KNL<TRACEPOINTKNL*"}, {}, true, false},   // by function
      {{}, {}, false, false},
  };
  for (const Case& c : cases) {
    SetConditions(c.match, c.exclude);
    std::string before = Log();
    TracePointKnl();
    TracePointCif();
    std::string added = Log().substr(before.size());
    EXPECT_EQ(added.find("knl point 7") != std::string::npos, c.knl) << added;
    EXPECT_EQ(added.find("cif point") != std::string::npos, c.cif) << added;
  }
}

TEST_F(Trace, LineFormatAndRing) {
  SetConditions({"KNL<*"}, {});
  TracePointKnl();
  std::string log = Log();
  size_t at = log.find("knl point 7");
  ASSERT_NE(at, std::string::npos);
  std::string line = log.substr(log.rfind('\n', at) + 1, log.find('\n', at) - log.rfind('\n', at) - 1);
  EXPECT_NE(line.find(" KNL trace_te "), std::string::npos) << line;
  EXPECT_NE(line.find("TracePointKnl knl point 7"), std::string::npos) << line;
  // Every trace point passed is in the ring, selected or not, as its own
  // text.
  err_disable_trace();
  TracePointCif();
  TracePointKnl();
  std::vector<std::string> ring;
  err_EnumTrace([](void* p, const char* t) { static_cast<std::vector<std::string>*>(p)->push_back(t); }, &ring);
  ASSERT_GE(ring.size(), 2u);
  EXPECT_EQ(ring[ring.size() - 2], "cif point");
  EXPECT_EQ(ring.back(), "knl point %d");
}

std::vector<std::string> Ring() {
  std::vector<std::string> ring;
  err_EnumTrace([](void* p, const char* t) { static_cast<std::vector<std::string>*>(p)->push_back(t); }, &ring);
  return ring;
}

const char* NewestSlot() { return err_szxSavedTraceAdr[(err_NextSavedTraceIndex + 99) % 100]; }

// Traces a text made at run time, as a trace point that builds its text
// would.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void TraceBuiltText(int subsystem, const char* text) { err_write_trace(subsystem, text, 0); }
#pragma GCC diagnostic pop

// The ring keeps a pointer to the trace point's own text, the format and
// not the line its arguments make, whether or not the line is written.
TEST_F(Trace, RingKeepsEachTracePointsOwnText) {
  err_disable_trace();
  static const char kPoint[] = "ring point %d of %s";
  err_new_write_trace(env_sbs_knl, __FILE__, __func__, __LINE__, kPoint, 0, 42, "first");
  EXPECT_EQ(NewestSlot(), kPoint);
  EXPECT_EQ(Ring().back(), "ring point %d of %s");

  // A trace point with tracing off still enters its text; nothing is
  // written.
  const std::string before = Log();
  ERR_TRACE(env_sbs_knl, "quiet point %d", 42);
  EXPECT_EQ(Ring().back(), "quiet point %d");
  EXPECT_EQ(Log().substr(before.size()).find("quiet point"), std::string::npos);

  // With tracing on the line shows the values, the ring still the text.
  SetConditions({"KNL<*"}, {});
  err_enable_trace();
  ERR_TRACE(env_sbs_knl, "loud point %d of %s", 42, "many");
  EXPECT_EQ(Ring().back(), "loud point %d of %s");
  EXPECT_NE(Log().find(" loud point 42 of many\n"), std::string::npos);
  err_disable_trace();

  // Texts of every kind come back as they were given, whatever the
  // arguments (a text argument longer than a line, too).
  const std::string long_text(300, 'y');
  const struct {
    const char* format;
    std::function<void(const char*)> trace;
  } cases[] = {
      {"%08X|%x|%-5d|%+d", [](const char* f) { err_write_trace(env_sbs_knl, f, 0, 0xbeefu, 255u, -3, 5); }},
      {"%lu %zu %lld", [](const char* f) { err_write_trace(env_sbs_knl, f, 0, ~0ul, size_t{77}, -5ll); }},
      {"[%10s][%.*s] %p", [&](const char* f) { err_write_trace(env_sbs_knl, f, 0, "abc", 3, "abcdef", &long_text); }},
      {"head %s tail %s", [&](const char* f) { err_write_trace(env_sbs_knl, f, 0, long_text.c_str(), long_text.c_str()); }},
      {"%4.1f %e %s", [](const char* f) { err_write_trace(env_sbs_knl, f, 0, 1.25, 2.5, "x"); }},
      {"%% %d %%d", [](const char* f) { err_write_trace(env_sbs_knl, f, 0, 7); }},
  };
  for (const auto& c : cases) {
    c.trace(c.format);
    EXPECT_EQ(NewestSlot(), c.format) << c.format;
    EXPECT_EQ(Ring().back(), c.format);
  }

  // A text built at run time may be gone when the ring is shown: the slot
  // keeps a copy of the text (not of the line), whole up to the longest
  // trace text (1023 characters).
  char built[32] = "built %u";
  err_write_trace(env_sbs_knl, built, 0, 9u);
  EXPECT_NE(NewestSlot(), built);
  std::strcpy(built, "changed");
  EXPECT_EQ(Ring().back(), "built %u");
  TraceBuiltText(env_sbs_knl, long_text.c_str());
  EXPECT_EQ(Ring().back(), long_text);
  const std::string longest(1023, 'z');
  TraceBuiltText(env_sbs_knl, longest.c_str());
  EXPECT_EQ(Ring().back(), longest);
  TraceBuiltText(env_sbs_knl, (longest + "tail").c_str());
  EXPECT_EQ(Ring().back(), longest);
}

// The ring holds the last 100 texts passed, oldest first.
TEST_F(Trace, RingShowsTheLast100OldestFirst) {
  err_disable_trace();
  static const char kFixed[] = "fixed point %d";
  std::vector<std::string> want;
  for (int i = 0; i < 150; ++i) {
    if (i % 10 == 5) {
      err_write_trace(env_sbs_knl, kFixed, 0, i);
      want.push_back(kFixed);
    } else {
      const std::string text = "built point " + std::to_string(i) + " %d";
      TraceBuiltText(env_sbs_knl, text.c_str());
      want.push_back(text);
    }
  }
  want.erase(want.begin(), want.begin() + 50);
  EXPECT_EQ(Ring(), want);
}

// A clock that, once armed, runs a callback the first time it is read: the
// trace line reads it while the trace is in progress.
class CallbackClock : public platform::Clock {
 public:
  std::chrono::system_clock::time_point Now() const override {
    if (std::function<void()> f = std::exchange(callback, nullptr)) f();
    return std::chrono::system_clock::now();
  }
  std::uint64_t TickMs() const override { return 0; }
  mutable std::function<void()> callback;
};

// While a trace point is being traced, every other trace point is passed by:
// one that the tracing itself reaches, and one of another thread (the trace
// buffers are the process's). Neither is written nor enters the ring, the
// traced line comes out whole, and the next trace point is traced again.
TEST_F(Trace, ATracePointReachedWhileTracingIsSkipped) {
  SetConditions({"*"}, {});
  static const char kOuter[] = "outer point %d";
  static const char kInner[] = "inner point %d";
  static const char kOther[] = "other thread's point %d";
  static const char kAfter[] = "after point %d";
  CallbackClock clock;
  platform::ScopedClock use(&clock);
  int inner_checked = -1, other_checked = -1;
  clock.callback = [&] {
    inner_checked = err_check_trace_state(env_sbs_knl, kInner);
    err_write_trace(env_sbs_knl, kInner, 1, 1);
    std::thread other([&] {
      other_checked = err_check_trace_state(env_sbs_knl, kOther);
      err_write_trace(env_sbs_knl, kOther, 1, 2);
    });
    other.join();
  };
  err_write_trace(env_sbs_knl, kOuter, 1, 7);
  ASSERT_EQ(clock.callback, nullptr) << "the trace line read no time";
  EXPECT_EQ(inner_checked, 0);
  EXPECT_EQ(other_checked, 0);
  err_write_trace(env_sbs_knl, kAfter, 1, 8);
  EXPECT_EQ(err_check_trace_state(env_sbs_knl, kAfter), 1);

  const std::string log = Log();
  EXPECT_EQ(log.find("inner point"), std::string::npos) << log;
  EXPECT_EQ(log.find("other thread's point"), std::string::npos) << log;
  // Each line whole: the line's head, then the text, then the line end.
  const size_t outer = log.find(" KNL outer point 7\n"), after = log.find(" KNL after point 8\n");
  ASSERT_NE(outer, std::string::npos) << log;
  ASSERT_NE(after, std::string::npos) << log;
  EXPECT_LT(outer, after) << log;
  for (size_t at : {outer, after}) {
    const size_t head = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
    EXPECT_TRUE(std::regex_match(log.substr(head, at - head), std::regex("\\S+ +\\S+ +\\S+ +\\S+")))
        << log.substr(head, at - head);
  }
  std::vector<std::string> ring = Ring();
  ASSERT_GE(ring.size(), 2u);
  EXPECT_EQ(ring[ring.size() - 2], kOuter);
  EXPECT_EQ(ring.back(), kAfter);
  for (const std::string& t : ring) {
    EXPECT_NE(t, kInner);
    EXPECT_NE(t, kOther);
  }
}

TEST_F(Trace, OperatorLogEntriesAndArgumentChecks) {
  EXPECT_EQ(err_write_operator_log(QBX_STS_FACADDED, 1, (intptr_t) "FAC1", -1), QBX_STS_OK);
  std::string log = Log();
  EXPECT_NE(log.find("%QBX-I-LOGFILENT, "), std::string::npos);
  EXPECT_NE(log.find("\n%QBX-S-FACADDED, facility FAC1 added\n"), std::string::npos) << log;
  EXPECT_EQ(err_write_operator_log(QBX_STS_FACADDED, 2, (intptr_t) "a", (intptr_t) "b", -1), ERR_STS_TOOMANYARGS);
  EXPECT_NE(Log().find("%ERR-F-TOOMANYARGS, Too many arguments specified; 1 expected"), std::string::npos);
  EXPECT_EQ(err_write_operator_log(QBX_STS_RSPFAC, 1, (intptr_t) "a", -1), ERR_STS_TOOFEWARGS);
  EXPECT_NE(Log().find("%ERR-F-TOOFEWARGS, Too few arguments specified; 2 expected"), std::string::npos);
  // Two statuses in one entry; missing arguments are marked.
  err_write_operator_log(QBX_STS_ABORT, QBX_STS_NODNOTKNO, 1, (intptr_t) "N1", -1);
  EXPECT_NE(Log().find("%QBX-F-ABORT, transaction aborted\n%QBX-F-NODNOTKNO, Node not known, N1\n"),
            std::string::npos);
}

// A file search in which no name matches, or whose folder cannot be read,
// tells the operator log; a folder that does not exist is answered quietly,
// and a name that matches only a folder is found without a file.
TEST_F(Trace, FileSearchLogsAFailedSearch) {
  const std::filesystem::path dir = router_test::SectionDir() / "search";
  std::filesystem::create_directories(dir / "empty");
  std::filesystem::create_directories(dir / "full" / "BE4.JDIR");
  { std::FILE* f = std::fopen((dir / "full" / "BE2.J01").c_str(), "w"); std::fclose(f); }
  { std::FILE* f = std::fopen((dir / "plain").c_str(), "w"); std::fclose(f); }
  std::error_code ec;
  std::filesystem::create_directory_symlink(dir / "loop", dir / "loop", ec);
  struct Case {
    std::string wild;
    qbx_status_t status;
    int calls;
    bool logged;
  } cases[] = {
      {(dir / "full" / "BE2.J*").string(), QBX_STS_OK, 1, false},
      {(dir / "full" / "BE4.J*").string(), QBX_STS_OK, 0, false},    // a folder alone matches
      {(dir / "empty" / "BE2.J*").string(), QBX_STS_NFW, 0, true},   // no file matches
      {(dir / "full" / "BE3.J*").string(), QBX_STS_NFW, 0, true},    // none of the files matches
      {(dir / "absent" / "BE2.J*").string(), QBX_STS_NFW, 0, false}, // no such folder
      {(dir / "plain" / "BE2.J*").string(), QBX_STS_NFW, 0, false},  // a file where the folder would be
      {(dir / "loop" / "BE2.J*").string(), QBX_STS_NFW, 0, true},    // a folder that cannot be opened
  };
  for (const Case& c : cases) {
    std::string before = Log();
    int calls = 0;
    EXPECT_EQ(knl_get_files(c.wild.c_str(), 0, [](const char*, void* p) { ++*static_cast<int*>(p); }, &calls), c.status)
        << c.wild;
    EXPECT_EQ(calls, c.calls) << c.wild;
    std::string added = Log().substr(before.size());
    EXPECT_EQ(added.find("FindFirstFile(" + c.wild + ")") != std::string::npos, c.logged) << c.wild << "\n" << added;
  }
  // The trace says why: the search's own error text. (Its lines go to this
  // test's log too, so after the cases above.)
  router_test::TraceLog trace(log_.string());
  const std::string empty = (dir / "empty" / "BE2.J*").string();
  knl_get_files(empty.c_str(), 0, [](const char*, void*) {}, nullptr);
  EXPECT_TRUE(trace.Has("FindFirstFile(" + empty + ") " + std::strerror(ENOENT)));
}

// A section that cannot be made is told in the operator log with the
// kernel's text; the reason goes to the trace and to errno.
TEST_F(Trace, SectionThatCannotBeMadeIsLogged) {
  router_test::TraceLog trace(log_.string());
  knl_fs_table_t saved = knl_fs;
  knl_fs.fallocate_fs = [](int, int64_t, int64_t) { return ENOSPC; };
  errno = 0;
  void* area = knl_create_shmem_area(knl_np_read, "NOSPACE2", 100);
  const int error = errno;
  knl_fs = saved;
  EXPECT_EQ(area, nullptr);
  EXPECT_EQ(error, ENOSPC);
  const std::string log = Log();
  EXPECT_NE(log.find(", cannot create additional shared memory segment\n"), std::string::npos) << log;
  EXPECT_TRUE(trace.Has(std::string("NOSPACE2: ") + std::strerror(ENOSPC)));
}

TEST_F(Trace, BadLogFiles) {
  const char* failed = nullptr;
  std::string long_name(80, 'x');
  EXPECT_EQ(err_set_operator_log(0, 0, "a.log", long_name.c_str(), "", "", &failed), ERR_STS_BADFILE);
  EXPECT_EQ(failed, std::string(long_name));
  std::string bad = (router_test::SectionDir() / "missing-dir" / "x.log").string();
  EXPECT_EQ(err_set_operator_log(0, 0, bad.c_str(), "", "", "", &failed), ERR_STS_BADFILE);
  EXPECT_STREQ(failed, bad.c_str());
  EXPECT_EQ(err_get_operator_log()->num_files, 2);  // unchanged
}

TEST_F(Trace, NamesAfterAnEmptyOneAreKeptButNotUsed) {
  const std::string a = (router_test::SectionDir() / "gap-a.log").string();
  const std::string b = (router_test::SectionDir() / "gap-b.log").string();
  struct Case {
    std::vector<std::string> names;  // the four names given
    int num_files;
  } cases[] = {
      {{a, "", b, ""}, 1},
      {{a, b, "", ""}, 2},
      {{"", a, "", ""}, 0},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(a);
    std::filesystem::remove(b);
    const char* failed = nullptr;
    ASSERT_EQ(err_set_operator_log(0, 0, c.names[0].c_str(), c.names[1].c_str(), c.names[2].c_str(),
                                   c.names[3].c_str(), &failed),
              QBX_STS_OK);
    EXPECT_EQ(err_get_operator_log()->num_files, c.num_files) << c.names[0] << "," << c.names[1] << "," << c.names[2];
    // Each name is stored in its own place, a gap or not.
    for (int i = 0; i < ERR_MAX_LOG_FILES; ++i) {
      char key[32], stored[ENV_PARAM_VALUE_LEN];
      std::snprintf(key, sizeof key, "err_log_file_%d", i);
      env_prm_get_parameter(ENV_PRM_CLASS_GROUP, key, stored, sizeof stored);
      EXPECT_EQ(std::string(stored), c.names[i]) << key;
      // Only the names in use are made.
      if (!c.names[i].empty()) {
        EXPECT_EQ(std::filesystem::exists(c.names[i]), i < c.num_files) << c.names[i];
      }
    }
  }
}

TEST_F(Trace, HexDump) {
  SetConditions({"KNL<*"}, {});
  unsigned char data[20];
  for (int i = 0; i < 20; ++i) data[i] = static_cast<unsigned char>('A' + i);
  err_hex_dump(env_sbs_knl, "dumping data", "DATA", data, sizeof data);
  std::string log = Log();
  EXPECT_NE(log.find("       dumping : \"DATA\" :\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" 41 42 43 44 45 46 47 48-49 4A 4B 4C 4D 4E 4F 50  ABCDEFGHIJKLMNOP\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find(" 51 52 53 54" + std::string(3 * 12 + 2, ' ') + "QRST\n"), std::string::npos) << log;
}

// A dump keeps the decision it took for as long as the trace id stays the
// same: conditions changed behind its back are not looked at again.
TEST_F(Trace, HexDumpDecidesOncePerTraceId) {
  SetConditions({"KNL<*"}, {});
  unsigned char data[4] = {'W', 'X', 'Y', 'Z'};
  err_hex_dump(env_sbs_knl, "dumping data", "CACHED", data, sizeof data);
  const err_trace_fmt_t* fmt = nullptr;
  const err_trace_conditions_t* cond = nullptr;
  err_get_trace_settings(&fmt, &cond);
  auto* conditions = const_cast<err_trace_conditions_t*>(cond);
  const int32_t kept = conditions->num_match_list_items;
  conditions->num_match_list_items = 0;  // no match any more, same trace id
  std::string before = Log();
  err_hex_dump(env_sbs_knl, "dumping data", "CACHED", data, sizeof data);
  conditions->num_match_list_items = kept;
  EXPECT_NE(Log().substr(before.size()).find("       dumping : \"CACHED\" :\n"), std::string::npos);
  // A new trace id asks again.
  SetConditions({}, {});
  before = Log();
  err_hex_dump(env_sbs_knl, "dumping data", "CACHED", data, sizeof data);
  EXPECT_EQ(Log().substr(before.size()).find("CACHED"), std::string::npos);
}

// The operator log's header and the trace's start line give the current
// time as the timer service writes it ("Thu Dec 31 17:04:05 2026").
TEST_F(Trace, TimesAreTheTimerServicesText) {
  SetConditions({"ERR<*"}, {});
  err_disable_trace();
  err_enable_trace();
  err_write_operator_log(QBX_STS_FACADDED, 1, (intptr_t) "FAC1", -1);
  const std::string log = Log();
  const std::regex time_text("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}");
  const std::regex header(std::string("%QBX-I-LOGFILENT, ") + "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] [0-9:]{8} [0-9]{4} ");
  EXPECT_TRUE(std::regex_search(log, header)) << log;
  const size_t at = log.rfind("started on ");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string rest = log.substr(at + 11, log.find('\n', at) - at - 11);
  EXPECT_TRUE(std::regex_match(rest, time_text)) << rest;
}

TEST_F(Trace, FormatDefaultsAndTraceIdWrap) {
  err_set_trace_format(0, 0, 0, 0, 0, 0);
  const err_trace_fmt_t* fmt = nullptr;
  const err_trace_conditions_t* cond = nullptr;
  err_get_trace_settings(&fmt, &cond);
  EXPECT_EQ(fmt->node_length, 6);
  EXPECT_EQ(fmt->proc_name, 15);
  EXPECT_EQ(fmt->date_length, 5);
  EXPECT_EQ(fmt->sub_length, 3);
  EXPECT_EQ(fmt->msg_length, 132);
  EXPECT_EQ(fmt->time_length, 8);
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "ERR_TRACE_ID", "9999");
  err_set_trace_format(0, 0, 0, 0, 0, 0);
  char id[ENV_PARAM_VALUE_LEN];
  env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "ERR_TRACE_ID", id, sizeof id);
  EXPECT_STREQ(id, "   1");
}

// Settings made in one process are picked up by another of the same group.
TEST_F(Trace, SettingsReadByAnotherProcess) {
  SetConditions({}, {});
  int rc = RunInChild(
      [](void*) -> int {
        SetConditions({"CIF<*"}, {"CIF<NOT*"});
        err_set_trace_format(9, 0, 0, 0, 0, 0);
        return 0;
      },
      nullptr);
  ASSERT_EQ(rc, 0);
  const err_trace_fmt_t* fmt = nullptr;
  const err_trace_conditions_t* cond = nullptr;
  err_get_trace_settings(&fmt, &cond);
  EXPECT_EQ(fmt->node_length, 9);
  ASSERT_EQ(cond->num_match_list_items, 1);
  EXPECT_STREQ(cond->match_list[0], "CIF<*");
  EXPECT_STREQ(cond->exclude_list[0], "CIF<NOT*");
  std::string before = Log();
  TracePointCif();
  EXPECT_NE(Log().substr(before.size()).find("cif point"), std::string::npos);
  err_set_trace_format(0, 0, 0, 0, 0, 0);
}

}  // namespace

namespace {

// A command server (or router engine) creates its group's trace id; an
// application only picks it up.
TEST(TraceId, CreatedByTheCommandServer) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(
      {
        router_test::StartKernel();  // an application: no trace id yet
        char id[ENV_PARAM_VALUE_LEN];
        env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "ERR_TRACE_ID", id, sizeof id);
        if (id[0] != '\0' || err_trace_generation() != 0) router_test::ExitChild(1);
        cif_state = 2;
        err_get_operator_log();  // any call of the error services
        env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "ERR_TRACE_ID", id, sizeof id);
        router_test::ExitChild(std::string(id) == "0001" && err_trace_generation() != 0 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// Every entry of the error services that traces, writes or walks the ring
// refuses to run before the first call of the error services.
TEST(ErrorServices, CallsBeforeTheFirstCallAreFatal) {
  router_test::StartKernel();
  struct Case {
    const char* name;
    void (*call)();
  } cases[] = {
      {"err_new_write_trace", [] { err_new_write_trace(env_sbs_knl, "f.cpp", "f", 1, "text", 0); }},
      {"err_write_trace", [] { err_write_trace(env_sbs_knl, "text", 1); }},
      {"err_write_file", [] { err_write_file("text\n"); }},
      {"err_EnumTrace", [] { err_EnumTrace([](void*, const char*) {}, nullptr); }},
      {"err_new_check_trace_state", [] { err_new_check_trace_state(env_sbs_knl, "f.cpp", "f", "text"); }},
      {"err_hex_dump", [] { err_hex_dump(env_sbs_knl, "dump", "title", "abc", 3); }},
  };
  for (const Case& c : cases) {
    volatile char* started = err_global_trace_id;
    err_global_trace_id = nullptr;  // as before the first call
    std::string what;
    try {
      c.call();
    } catch (const router_test::KnlFatal& e) {
      what = e.what();
    }
    err_global_trace_id = started;
    EXPECT_NE(what.find("ERR not initialized; Call err_first_call() first!!"), std::string::npos) << c.name;
  }
}

}  // namespace
