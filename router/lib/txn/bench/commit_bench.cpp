// Committed transactions per second and commit latency with one backend and
// its journal (one test node holding the frontend, router and backend roles
// of the facility, the example server on it), against two others measured
// in the same run:
// - the floor: a bare loop of synchronous (O_DSYNC) writes of the size of
//   the backend's journal record, on the disk that holds the journal; the
//   backend makes one such write per phase (its vote, then the commit);
// - PostgreSQL's two-phase round of one INSERT (BEGIN, INSERT, PREPARE
//   TRANSACTION, COMMIT PREPARED) on the test server that `make test` starts
//   (its connection string from PRAVIK_PG_DSN, or from the file that
//   PRAVIK_PG_DSN_FILE names, else from build/postgres/dsn). That server
//   must allow prepared transactions (max_prepared_transactions above 0)
//   and run with fsync on; the benchmark's session waits for the server's
//   log at each commit (synchronous_commit on), and it says so when either
//   does not hold.
// Prints all three and the ratios (goals: the commit latency within twice
// the floor per phase, and at or below PostgreSQL's round). Needs root.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "router/lib/txn/bench/bench_node.h"
#include "router/testing/nodes.h"

namespace {

using txn_bench::Bin;
using txn_bench::ReadFile;

constexpr int kTransactions = 2000;
constexpr int kMessageBytes = 100;
// The backend's journal record of the message: the journal's record header,
// the transaction manager's header and the message.
constexpr int kRecordBytes = 16 + 88 + kMessageBytes;

struct Run {
  double rate = 0, mean_us = 0, p50_us = 0, p99_us = 0;
};

Run RunOf(const std::string& out) {
  Run r;
  size_t at = out.rfind("RATE ");
  if (at != std::string::npos) r.rate = std::atof(out.c_str() + at + 5);
  at = out.rfind("LATENCY ");
  if (at != std::string::npos) std::sscanf(out.c_str() + at + 8, "%lf %lf %lf", &r.mean_us, &r.p50_us, &r.p99_us);
  return r;
}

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

// PostgreSQL's two-phase round of one INSERT, `count` times; `note` says
// why it was not measured, or how the server differs from the goal's.
Run PostgresRounds(int count, std::string* note) {
  Run run;
  const std::string info = PostgresConnInfo();
  if (info.empty()) {
    *note = "no PostgreSQL test server given (PRAVIK_PG_DSN, PRAVIK_PG_DSN_FILE)";
    return run;
  }
  PGconn* c = PQconnectdb(info.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    *note = std::string("PostgreSQL: ") + PQerrorMessage(c);
    PQfinish(c);
    return run;
  }
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  const std::string prepared = Setting(c, "max_prepared_transactions");
  if (prepared.empty() || std::atoi(prepared.c_str()) < 1) {
    *note = "PostgreSQL: prepared transactions are off (max_prepared_transactions = " + prepared +
            "); the test server must be started with max_prepared_transactions of 1 or more";
    PQfinish(c);
    return run;
  }
  // The test server does not wait for its log at commit; this session does.
  Ok(PQexec(c, "SET synchronous_commit TO on"));
  if (Setting(c, "fsync") != "on" || Setting(c, "synchronous_commit") != "on")
    *note = "PostgreSQL runs with fsync or synchronous_commit off: its round is not durable";
  Ok(PQexec(c, "DROP TABLE IF EXISTS qbx_commit_bench"));
  if (!Ok(PQexec(c, "CREATE TABLE qbx_commit_bench (id integer, payload text)"))) {
    *note = std::string("PostgreSQL: ") + PQerrorMessage(c);
    PQfinish(c);
    return run;
  }
  const std::string payload(kMessageBytes, 'x');
  std::vector<double> latencies;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    const std::string gid = "qbx_commit_bench_" + std::to_string(i);
    const std::string value = std::to_string(i);
    const char* params[] = {value.c_str(), payload.c_str()};
    const auto at = std::chrono::steady_clock::now();
    bool ok = Ok(PQexec(c, "BEGIN")) &&
              Ok(PQexecParams(c, "INSERT INTO qbx_commit_bench VALUES ($1, $2)", 2, nullptr, params, nullptr, nullptr,
                              0)) &&
              Ok(PQexec(c, ("PREPARE TRANSACTION '" + gid + "'").c_str())) &&
              Ok(PQexec(c, ("COMMIT PREPARED '" + gid + "'").c_str()));
    if (!ok) {
      *note = std::string("PostgreSQL round failed: ") + PQerrorMessage(c);
      Ok(PQexec(c, "ROLLBACK"));
      Ok(PQexec(c, ("ROLLBACK PREPARED '" + gid + "'").c_str()));
      break;
    }
    latencies.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Ok(PQexec(c, "DROP TABLE IF EXISTS qbx_commit_bench"));
  PQfinish(c);
  if (latencies.size() != static_cast<size_t>(count)) return run;
  double sum = 0;
  for (double l : latencies) sum += l;
  std::sort(latencies.begin(), latencies.end());
  run.rate = count / seconds;
  run.mean_us = sum / count * 1e6;
  run.p50_us = latencies[latencies.size() / 2] * 1e6;
  run.p99_us = latencies[latencies.size() * 99 / 100] * 1e6;
  return run;
}

void BM_CommitsAgainstTheDiskAndPostgres(benchmark::State& state) {
  router_testing::TestNodes nodes({"BX1"});
  if (!nodes.unavailable().empty()) {
    state.SkipWithError(nodes.unavailable().c_str());
    return;
  }
  std::string error;
  const pid_t server = txn_bench::StartBenchNode(nodes, &error);
  if (server == 0) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string home = (nodes.dir() / "node_a").string();
  Run qbx, floor, pg;
  std::string client, note;
  for (auto _ : state) {
    client = nodes.RunToEnd(
        'a', {Bin("txn_bench_probe"), "commit", "BENCH", std::to_string(kTransactions), std::to_string(kMessageBytes)},
        {}, 600);
    qbx = RunOf(client);
    // The floor on the disk that holds the journal.
    floor = RunOf(nodes.RunToEnd('a',
                                 {Bin("txn_bench_probe"), "dsync", home + "/disk/dsync_floor",
                                  std::to_string(kTransactions * 2), std::to_string(kRecordBytes)},
                                 {}, 600));
    pg = PostgresRounds(kTransactions, &note);
  }
  nodes.Kill(server);
  if (qbx.rate == 0) std::printf("client: %s\n", client.c_str());
  const double per_phase = floor.mean_us > 0 ? qbx.mean_us / (2 * floor.mean_us) : 0;
  const double to_pg = pg.mean_us > 0 ? qbx.mean_us / pg.mean_us : 0;
  state.counters["qbx_commits_per_s"] = qbx.rate;
  state.counters["qbx_commit_latency_us"] = qbx.mean_us;
  state.counters["dsync_writes_per_s"] = floor.rate;
  state.counters["dsync_write_latency_us"] = floor.mean_us;
  state.counters["postgres_2pc_per_s"] = pg.rate;
  state.counters["postgres_2pc_latency_us"] = pg.mean_us;
  state.counters["latency_per_phase_over_floor"] = per_phase;
  state.counters["latency_over_postgres"] = to_pg;
  std::printf("committed transactions: %.0f/s, latency mean %.0f us, median %.0f us, 99%% %.0f us\n", qbx.rate,
              qbx.mean_us, qbx.p50_us, qbx.p99_us);
  std::printf("O_DSYNC write of %d bytes (the floor per phase): %.0f/s, latency mean %.0f us, median %.0f us, 99%% "
              "%.0f us\n",
              kRecordBytes, floor.rate, floor.mean_us, floor.p50_us, floor.p99_us);
  if (pg.rate > 0)
    std::printf("PostgreSQL PREPARE TRANSACTION + COMMIT PREPARED: %.0f/s, latency mean %.0f us, median %.0f us, 99%% "
                "%.0f us\n",
                pg.rate, pg.mean_us, pg.p50_us, pg.p99_us);
  else
    std::printf("PostgreSQL PREPARE TRANSACTION + COMMIT PREPARED: not measured\n");
  if (!note.empty()) std::printf("  (%s)\n", note.c_str());
  std::printf("ratios: commit latency / (2 phases x floor) %.2f (goal <= 2); commit latency / PostgreSQL round %s "
              "(goal <= 1); commits per second / PostgreSQL rounds per second %s\n",
              per_phase, pg.mean_us > 0 ? std::to_string(to_pg).c_str() : "-",
              pg.rate > 0 ? std::to_string(qbx.rate / pg.rate).c_str() : "-");
}
BENCHMARK(BM_CommitsAgainstTheDiskAndPostgres)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
