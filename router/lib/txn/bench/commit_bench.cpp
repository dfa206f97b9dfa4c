// Durable commits through three test nodes, FE1 (the frontend and the
// clients), TR1 (the router) and BE1 (the backend with its journal and the
// servers), each with its journal on a disk folder of its own under one
// folder, against floors measured in the same rounds, the kinds of each
// round run one after the other in an order that turns from round to round:
// - the durable-write floor: one, and two, writes of the size of the
//   backend's journal record, each followed by fdatasync, in the backend's
//   journal folder. A one-backend transaction needs one durable write, its
//   vote record, which is its commit: the one-write floor is the
//   protocol's own;
// - PostgreSQL's two-phase round of one INSERT (BEGIN, INSERT, PREPARE
//   TRANSACTION, COMMIT PREPARED) on the test server that
//   scripts/postgres-test.sh starts (its connection string from
//   PRAVIK_PG_DSN, or from the file that PRAVIK_PG_DSN_FILE names, else
//   from build/postgres/dsn), by one client and by 16 and 64 side by side.
//   That server must allow prepared transactions (max_prepared_transactions
//   of 64 or more) and run with fsync on; the benchmark's sessions wait for
//   the server's log at each commit (synchronous_commit on). Without a
//   server the comparison is left out, and the benchmark says why;
// - a bare TCP ping-pong of 64,000 bytes from FE1 through a relay on TR1
//   to an echo on BE1, the hops of a message from a client to its server.
// Latencies are the median and the 99th percentile of every round's
// samples together, rates the median of the rounds'. Prints each figure
// and one line per goal, ending in "met" or "missed". Needs root. The kinds
// are numbered in the order below: 0 one client, 1 the floors, 2 PostgreSQL's
// one client, 3 16 and 64 clients, 4 PostgreSQL's 16 and 64, 5 the
// 64,000-byte round trips, 6 the relay.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <latch>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/files.h"
#include "router/lib/txn/bench/bench_node.h"
#include "router/testing/nodes.h"

namespace {

using txn_bench::Bin;
using txn_bench::ReadFile;

// The processor time a process has used (user and system), in seconds;
// 0 when it cannot be read.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat) || stat.size() > 4096) return 0;
  // The fields after the command name, which ends with the last ')'.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::atof(f.c_str());
    if (i == 15) stime = std::atof(f.c_str());
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

constexpr int kRounds = 7;
// One client's transactions per round.
constexpr int kOneClient = 200;
// Each client's transactions per round when 16 or 64 run side by side.
constexpr int kPerLoadClient = 40;
constexpr int kLoads[] = {16, 64};
// Servers of the facility on BE1, so that side by side clients are served
// side by side, as PostgreSQL serves each connection.
constexpr int kServers = 16;
constexpr int kMessageBytes = 100;
// The backend's journal record of the message: the journal's record header,
// the transaction manager's header and the message.
constexpr int kRecordBytes = 16 + 88 + kMessageBytes;
// Round trips of 64,000 bytes per round, four in each transaction (the
// backend's journal holds them: it is made large enough).
constexpr int kBigTrips = 40;
constexpr int kBigBytes = 64000;
constexpr int kBigPerTx = 4;
constexpr int kRelayPort = 47003;
// What one engine holding every role reaches at 64 clients today.
constexpr double kOneEngineAt64 = 7600;

// The samples of a kind over all rounds, and each round's rate.
struct Series {
  std::vector<double> latencies_us, rates;
  void Add(const std::vector<double>& l, double rate) {
    latencies_us.insert(latencies_us.end(), l.begin(), l.end());
    rates.push_back(rate);
  }
  static double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(static_cast<double>(v.size()) * q))];
  }
  double p50() const { return Quantile(latencies_us, 0.5); }
  double p99() const { return Quantile(latencies_us, 0.99); }
  double rate() const { return Quantile(rates, 0.5); }
  bool measured() const { return !rates.empty(); }
};

std::vector<double> SamplesOf(const std::string& out) {
  std::vector<double> v;
  const size_t at = out.rfind("SAMPLES");
  if (at == std::string::npos) return v;
  std::istringstream in(out.substr(at + 7, out.find('\n', at) - at - 7));
  for (double d; in >> d;) v.push_back(d);
  return v;
}

double RateOf(const std::string& out) {
  const size_t at = out.rfind("RATE ");
  return at == std::string::npos ? 0 : std::atof(out.c_str() + at + 5);
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The test server's connection string as libpq takes it, from the ODBC
// form the test set-up writes; empty when none is given.
std::string PostgresConnInfo() {
  std::string dsn;
  if (const char* d = std::getenv("PRAVIK_PG_DSN")) dsn = d;
  if (dsn.empty()) {
    const char* f = std::getenv("PRAVIK_PG_DSN_FILE");
    dsn = ReadFile(f ? f : PRAVIK_PG_DSN_DEFAULT_FILE);
  }
  std::map<std::string, std::string> kv;
  std::stringstream in(dsn);
  for (std::string part; std::getline(in, part, ';');) {
    const size_t eq = part.find('=');
    if (eq != std::string::npos) kv[part.substr(0, eq)] = part.substr(eq + 1);
  }
  if (kv["Servername"].empty() || kv["Port"].empty()) return "";
  // The values are the set-up's own (host, port, names without blanks).
  return "host=" + kv["Servername"] + " port=" + kv["Port"] + " dbname=" + kv["Database"] + " user=" +
         kv["Username"] + " connect_timeout=10";
}

bool Ok(PGresult* r) {
  const bool ok = r && (PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK);
  PQclear(r);
  return ok;
}

std::string Setting(PGconn* c, const char* name) {
  PGresult* r = PQexec(c, (std::string("SHOW ") + name).c_str());
  std::string v = r && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : "";
  PQclear(r);
  return v;
}

// The PostgreSQL test server, or why it is not measured.
class Postgres {
 public:
  Postgres() {
    info_ = PostgresConnInfo();
    if (info_.empty()) {
      note_ = "no PostgreSQL test server given (PRAVIK_PG_DSN, PRAVIK_PG_DSN_FILE, build/postgres/dsn: "
              "scripts/postgres-test.sh start)";
      return;
    }
    PGconn* c = Connect();
    if (!c) return;
    const std::string prepared = Setting(c, "max_prepared_transactions");
    if (prepared.empty() || std::atoi(prepared.c_str()) < 64) {
      note_ = "PostgreSQL: max_prepared_transactions is " + prepared +
              "; the test server must allow 64 or more (scripts/postgres-test.sh starts it so)";
    } else if (Setting(c, "fsync") != "on" || Setting(c, "synchronous_commit") != "on") {
      note_ = "PostgreSQL runs with fsync or synchronous_commit off: its round would not be durable";
    } else {
      Ok(PQexec(c, "DROP TABLE IF EXISTS qbx_commit_bench"));
      if (Ok(PQexec(c, "CREATE TABLE qbx_commit_bench (id integer, payload text)")))
        ready_ = true;
      else
        note_ = std::string("PostgreSQL: ") + PQerrorMessage(c);
    }
    PQfinish(c);
  }
  ~Postgres() {
    if (!ready_) return;
    if (PGconn* c = Connect()) {
      Ok(PQexec(c, "DROP TABLE IF EXISTS qbx_commit_bench"));
      PQfinish(c);
    }
  }
  bool ready() const { return ready_; }
  const std::string& note() const { return note_; }

  // `clients` side by side, each `count` two-phase rounds of one INSERT:
  // their latencies (microseconds) and the rounds per second of them all;
  // false when a round failed.
  bool Rounds(int clients, int count, std::vector<double>* latencies, double* rate, double* cpu_seconds = nullptr) {
    std::vector<PGconn*> conns;
    for (int i = 0; i < clients; ++i) {
      PGconn* c = Connect();
      if (!c) break;
      conns.push_back(c);
    }
    // The server process of each session, whose processor time is counted.
    std::vector<pid_t> backends;
    for (PGconn* c : conns) backends.push_back(static_cast<pid_t>(PQbackendPID(c)));
    double cpu_before = 0;
    for (pid_t b : backends) cpu_before += CpuSeconds(b);
    std::vector<std::vector<double>> each(conns.size());
    std::vector<int> failed(conns.size(), 0);
    std::latch go(static_cast<std::ptrdiff_t>(conns.size()) + 1);
    std::vector<std::thread> threads;
    const std::string payload(kMessageBytes, 'x');
    for (size_t t = 0; t < conns.size(); ++t)
      threads.emplace_back([&, t] {
        PGconn* c = conns[t];
        go.arrive_and_wait();
        for (int i = 0; i < count; ++i) {
          const std::string gid = "qbx_commit_bench_" + std::to_string(t) + "_" + std::to_string(i);
          const std::string value = std::to_string(i);
          const char* params[] = {value.c_str(), payload.c_str()};
          const auto at = std::chrono::steady_clock::now();
          const bool ok = Ok(PQexec(c, "BEGIN")) &&
                          Ok(PQexecParams(c, "INSERT INTO qbx_commit_bench VALUES ($1, $2)", 2, nullptr, params,
                                          nullptr, nullptr, 0)) &&
                          Ok(PQexec(c, ("PREPARE TRANSACTION '" + gid + "'").c_str())) &&
                          Ok(PQexec(c, ("COMMIT PREPARED '" + gid + "'").c_str()));
          if (!ok) {
            failed[t] = 1;
            Ok(PQexec(c, "ROLLBACK"));
            Ok(PQexec(c, ("ROLLBACK PREPARED '" + gid + "'").c_str()));
            return;
          }
          each[t].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count() * 1e6);
        }
      });
    const auto start = std::chrono::steady_clock::now();
    go.arrive_and_wait();
    for (auto& th : threads) th.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (cpu_seconds) {
      double cpu_after = 0;
      for (pid_t b : backends) cpu_after += CpuSeconds(b);
      *cpu_seconds = cpu_after - cpu_before;
    }
    bool ok = conns.size() == static_cast<size_t>(clients);
    for (size_t t = 0; t < conns.size(); ++t) {
      if (failed[t] && ok) note_ = std::string("PostgreSQL round failed: ") + PQerrorMessage(conns[t]);
      ok = ok && !failed[t];
      latencies->insert(latencies->end(), each[t].begin(), each[t].end());
      PQfinish(conns[t]);
    }
    *rate = static_cast<double>(clients) * count / seconds;
    return ok;
  }

 private:
  PGconn* Connect() {
    PGconn* c = PQconnectdb(info_.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
      note_ = std::string("PostgreSQL: ") + PQerrorMessage(c);
      PQfinish(c);
      return nullptr;
    }
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    // The test server does not wait for its log at commit; these sessions do.
    Ok(PQexec(c, "SET synchronous_commit TO on"));
    return c;
  }
  std::string info_, note_;
  bool ready_ = false;
};

// The durable writes of a node's journal: the syncs of its engine, which
// only its journals' writers make, each after the writes of a batch of
// buffers. A shim below the engines (the node tests' slow disk, loaded with
// LD_PRELOAD) counts them in a file of the node that the benchmark makes.
class SyncCount {
 public:
  // Has the engines started from now on count their syncs in the file of
  // `node`; false when the file cannot be made.
  bool Start(const router_testing::TestNodes& nodes, char node) {
    const std::string prefix = (nodes.dir() / "sync_count").string();
    const std::string file = prefix + "." + nodes.host(node);
    fd_ = platform::OpenRegularForWriting(file.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    const uint64_t zero = 0;
    if (fd_ < 0 || pwrite(fd_, &zero, sizeof zero, 0) != static_cast<ssize_t>(sizeof zero)) return false;
    setenv("QBX_TEST_SYNC_COUNT", prefix.c_str(), 1);
    setenv("LD_PRELOAD", SYNC_COUNT_LIBRARY, 1);
    return true;
  }
  ~SyncCount() {
    if (fd_ >= 0) close(fd_);
  }
  // The syncs so far; -1 when they cannot be read.
  double Syncs() const {
    uint64_t n = 0;
    return fd_ >= 0 && pread(fd_, &n, sizeof n, 0) == static_cast<ssize_t>(sizeof n) ? static_cast<double>(n) : -1;
  }

 private:
  int fd_ = -1;
};

// Whether a child has ended (and waits to be reaped).
bool Ended(pid_t p) {
  const std::string stat = ReadFile("/proc/" + std::to_string(p) + "/stat");
  const size_t at = stat.rfind(") ");
  return at == std::string::npos || stat[at + 2] == 'Z';
}

// `clients` clients on FE1 side by side, each `count` transactions: their
// latencies and the transactions per second of them all (from the first
// send to the last accept); false, with their output, when one failed.
bool Clients(router_testing::TestNodes& nodes, int clients, int count, std::vector<double>* latencies, double* rate,
             std::string* failure) {
  // Each start enters the node anew: time enough for all to be open.
  const double start_at = Now() + 1.0 + 0.05 * clients;
  std::vector<pid_t> pids;
  for (int i = 0; i < clients; ++i)
    pids.push_back(nodes.Start('a', {Bin("txn_bench_probe"), "commit", "BENCH", std::to_string(count),
                                     std::to_string(kMessageBytes), std::to_string(start_at)}));
  bool ok = true;
  double first = 0, last = 0;
  for (pid_t p : pids) {
    // A client that ends without DONE failed (its output says why); it is
    // left unreaped until Kill, so that its process id stays its own.
    const bool done = router_testing::WaitUntil(
        [&] { return nodes.Output(p).find("DONE") != std::string::npos || Ended(p); }, 300) &&
                      nodes.Output(p).find("DONE") != std::string::npos;
    const std::string out = nodes.Output(p);
    const std::vector<double> l = SamplesOf(out);
    const size_t span = out.rfind("SPAN ");
    double from = 0, to = 0;
    if (!done || span == std::string::npos || l.size() != static_cast<size_t>(count) ||
        std::sscanf(out.c_str() + span + 5, "%lf %lf", &from, &to) != 2) {
      if (ok) *failure = "client: " + out;
      ok = false;
    } else {
      first = first == 0 ? from : std::min(first, from);
      last = std::max(last, to);
      latencies->insert(latencies->end(), l.begin(), l.end());
    }
    nodes.Kill(p);
  }
  *rate = ok && last > first ? static_cast<double>(clients) * count / (last - first) : 0;
  return ok;
}

std::string Verdict(bool met) { return met ? "met" : "missed"; }

// The processor time the router engines of the three nodes have used.
double EngineCpuSeconds(const router_testing::TestNodes& nodes) {
  double total = 0;
  for (char node : {'a', 'b', 'c'})
    for (pid_t p : nodes.RoleProcesses(node, "acp")) total += CpuSeconds(p);
  return total;
}

void BM_DurableCommitsThroughThreeNodes(benchmark::State& state) {
  router_testing::TestNodes nodes({"FE1", "TR1", "BE1"});
  if (!nodes.unavailable().empty()) {
    state.SkipWithError(nodes.unavailable().c_str());
    return;
  }
  SyncCount syncs;
  if (!syncs.Start(nodes, 'c')) {
    state.SkipWithError("the backend's sync count cannot be made");
    return;
  }
  std::string error = txn_bench::StartThreeNodes(nodes, " /BLOCKS=20000");
  std::vector<pid_t> servers;
  for (int i = 0; error.empty() && i < kServers; ++i) {
    servers.push_back(nodes.Start('c', {Bin("txn_bench_probe"), "server", "BENCH"}));
    if (!nodes.WaitFor(servers.back(), "serving", 60)) error = "no server: " + nodes.Output(servers.back());
  }
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string disk = (nodes.dir() / "node_c" / "disk").string();
  Postgres pg;
  Series qbx1, floor1, floor2, pg1, big, relay;
  std::map<int, Series> qbx_load, pg_load;
  double writes = 0, transactions_at_64 = 0;
  // Processor time of the one-client rounds: the three engines', and the
  // PostgreSQL server process's of its session; and their transactions.
  double engine_cpu = 0, engine_txs = 0, pg_cpu = 0, pg_txs = 0;
  std::string failure;
  int floor_file = 0;

  const pid_t relay_pid = nodes.Start('b', {Bin("txn_bench_probe"), "relay", std::to_string(kRelayPort)});
  nodes.WaitFor(relay_pid, "LISTENING");
  const pid_t echo = nodes.Start('c', {Bin("txn_bench_probe"), "echo", nodes.address('b'), std::to_string(kRelayPort)});

  std::vector<std::function<void()>> kinds = {
      [&] {
        std::vector<double> l;
        double rate = 0;
        const double before = EngineCpuSeconds(nodes);
        if (Clients(nodes, 1, kOneClient, &l, &rate, &failure)) {
          qbx1.Add(l, rate);
          engine_cpu += EngineCpuSeconds(nodes) - before;
          engine_txs += kOneClient;
        }
      },
      [&] {
        for (Series* s : {&floor1, &floor2}) {
          const long w = s == &floor1 ? 1 : 2;
          const std::string out = nodes.RunToEnd(
              'c', {Bin("txn_bench_probe"), "dsync", disk + "/floor_" + std::to_string(++floor_file),
                    std::to_string(kOneClient), std::to_string(kRecordBytes), std::to_string(w)},
              {}, 300);
          if (RateOf(out) > 0) s->Add(SamplesOf(out), RateOf(out));
        }
      },
      [&] {
        std::vector<double> l;
        double rate = 0;
        double cpu = 0;
        if (pg.ready() && pg.Rounds(1, kOneClient, &l, &rate, &cpu)) {
          pg1.Add(l, rate);
          pg_cpu += cpu;
          pg_txs += kOneClient;
        }
      },
      [&] {
        for (int clients : kLoads) {
          std::vector<double> l;
          double rate = 0;
          const double before = clients == 64 ? syncs.Syncs() : 0;
          if (!Clients(nodes, clients, kPerLoadClient, &l, &rate, &failure)) continue;
          qbx_load[clients].Add(l, rate);
          const double after = clients == 64 ? syncs.Syncs() : 0;
          // No sync at all under load: the count does not work.
          if (clients == 64 && before >= 0 && after > before) {
            writes += after - before;
            transactions_at_64 += clients * kPerLoadClient;
          }
        }
      },
      [&] {
        for (int clients : kLoads) {
          std::vector<double> l;
          double rate = 0;
          if (pg.ready() && pg.Rounds(clients, kPerLoadClient, &l, &rate)) pg_load[clients].Add(l, rate);
        }
      },
      [&] {
        const std::string out = nodes.RunToEnd('a',
                                               {Bin("txn_bench_probe"), "client", "BENCH", std::to_string(kBigTrips),
                                                std::to_string(kBigBytes), std::to_string(kBigPerTx)},
                                               {}, 300);
        if (RateOf(out) > 0)
          big.Add({}, RateOf(out));
        else if (failure.empty())
          failure = "64,000-byte client: " + out;
      },
      [&] {
        const std::string out = nodes.RunToEnd('a',
                                               {Bin("txn_bench_probe"), "ping", nodes.address('b'),
                                                std::to_string(kRelayPort), std::to_string(kBigTrips),
                                                std::to_string(kBigBytes)},
                                               {}, 300);
        if (RateOf(out) > 0) relay.Add({}, RateOf(out));
      },
  };
  // PRAVIK_BENCH_KINDS, a list of kind numbers such as "0,1,2", runs only
  // those kinds (while tuning one row); the rest are then not measured.
  std::vector<bool> wanted(kinds.size(), true);
  if (const char* only = std::getenv("PRAVIK_BENCH_KINDS"); only && *only) {
    wanted.assign(kinds.size(), false);
    std::stringstream in(only);
    for (std::string item; std::getline(in, item, ',');) {
      const size_t k = static_cast<size_t>(std::atoi(item.c_str()));
      if (!item.empty() && k < wanted.size()) wanted[k] = true;
    }
  }
  for (auto _ : state)
    for (int r = 0; r < kRounds; ++r)
      for (size_t k = 0; k < kinds.size(); ++k) {
        const size_t kind = (k + static_cast<size_t>(r)) % kinds.size();
        if (!wanted[kind]) continue;
        std::fprintf(stderr, "round %d, kind %zu\n", r + 1, kind);
        kinds[kind]();
      }
  nodes.Kill(echo);
  nodes.Kill(relay_pid);
  for (pid_t p : servers) nodes.Kill(p);
  if (!failure.empty()) std::printf("%s\n", failure.c_str());

  auto line = [](const char* what, const Series& s) {
    if (s.measured())
      std::printf("%-58s %8.0f/s  p50 %6.0f us  p99 %6.0f us\n", what, s.rate(), s.p50(), s.p99());
    else
      std::printf("%-58s not measured\n", what);
  };
  std::printf("%d rounds, interleaved; FE1 -> TR1 -> BE1, journals and floors under %s\n", kRounds,
              nodes.dir().c_str());
  line("durable commit, one client", qbx1);
  for (int c : kLoads) line(("durable commit, " + std::to_string(c) + " clients").c_str(), qbx_load[c]);
  line("floor: one write + fdatasync", floor1);
  line("floor: two writes + fdatasync", floor2);
  line("PostgreSQL PREPARE TRANSACTION + COMMIT PREPARED, one client", pg1);
  for (int c : kLoads) line(("PostgreSQL 2PC, " + std::to_string(c) + " clients").c_str(), pg_load[c]);
  std::printf("%-58s %8.0f/s\n", "round trips of 64,000 bytes", big.rate());
  std::printf("%-58s %8.0f/s\n", "bare TCP ping-pong of 64,000 bytes through a relay", relay.rate());
  if (!pg.note().empty()) std::printf("  (%s)\n", pg.note().c_str());
  auto cpu_line = [](const char* what, double seconds, double txs) {
    if (txs > 0)
      std::printf("%-58s %8.2f ms\n", what, seconds * 1000 / txs);
    else
      std::printf("%-58s not measured\n", what);
  };
  cpu_line("processor time per one-client commit, the three engines", engine_cpu, engine_txs);
  cpu_line("processor time per PostgreSQL 2PC, its server process", pg_cpu, pg_txs);

  // One line per goal.
  // The bound is checked against the value as printed, to two places.
  auto goal = [](const std::string& what, bool measured, double value, const char* bound,
                 const std::function<bool(double)>& within) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.2f", value);
    if (measured)
      std::printf("goal: %s %s (%s): %s\n", what.c_str(), shown, bound, Verdict(within(std::atof(shown))).c_str());
    else
      std::printf("goal: %s not measured: missed\n", what.c_str());
  };
  const double to_pg = pg1.measured() && qbx1.measured() ? qbx1.p50() / pg1.p50() : 0;
  goal("one-client commit p50 / PostgreSQL 2PC p50", to_pg > 0, to_pg, "at most 0.80",
       [](double v) { return v > 0 && v <= 0.8; });
  const double to_floor = floor1.measured() && qbx1.measured() ? qbx1.p50() / floor1.p50() : 0;
  goal("one-client commit p50 / its one-write floor p50", to_floor > 0, to_floor, "at most 2.00",
       [](double v) { return v > 0 && v <= 2; });
  for (int c : kLoads) {
    const bool m = qbx_load[c].measured() && pg_load[c].measured();
    const double v = m ? qbx_load[c].rate() / pg_load[c].rate() : 0;
    goal("throughput at " + std::to_string(c) + " clients / PostgreSQL 2PC's", m, v, "at least 1.00",
         [](double x) { return x >= 1; });
  }
  const bool both = qbx_load[16].measured() && qbx_load[64].measured();
  const double growth = both ? qbx_load[64].rate() / qbx_load[16].rate() : 0;
  goal("throughput at 64 clients / at 16 clients", both, growth, "above 1.00, still growing",
       [](double v) { return v > 1; });
  const double to_one_engine = qbx_load[64].measured() ? qbx_load[64].rate() / kOneEngineAt64 : 0;
  goal("throughput at 64 clients / 7,600 per second", to_one_engine > 0, to_one_engine, "at least 1.00",
       [](double v) { return v >= 1; });
  const double per_tx = transactions_at_64 > 0 ? writes / transactions_at_64 : 0;
  goal("backend journal's durable writes per transaction at 64 clients",
       transactions_at_64 > 0, per_tx, "at most 0.20", [](double v) { return v <= 0.2; });
  const bool trips = big.measured() && relay.measured();
  const double big_ratio = trips ? relay.rate() / big.rate() : 0;
  goal("64,000-byte round trip time / relay floor's", trips, big_ratio, "at most 3.00",
       [](double v) { return v <= 3; });
  std::printf("goal: query/response / bare TCP (at least 0.70): measured by router_netcfg_bench, not here\n");

  state.counters["commit_p50_us"] = qbx1.p50();
  state.counters["commit_p99_us"] = qbx1.p99();
  state.counters["floor1_p50_us"] = floor1.p50();
  state.counters["floor2_p50_us"] = floor2.p50();
  state.counters["postgres_2pc_p50_us"] = pg1.p50();
  state.counters["commits_per_s_64"] = qbx_load[64].rate();
  state.counters["postgres_2pc_per_s_64"] = pg_load[64].rate();
}
BENCHMARK(BM_DurableCommitsThroughThreeNodes)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
