// The sync shim below the engines of the node tests (LD_PRELOAD) counts the
// data syncs of an engine, a process run as "become acp", in the count file
// of its host; other processes' syncs, and syncs without a count file, are
// not counted.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/files.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace {

namespace pt = platform::testing;

TEST(SyncShim, CountsTheDataSyncsOfAnEngineInItsHostsFile) {
  pt::TempDir tmp;
  char host[256] = "";
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const std::string prefix = (tmp.path() / "sync_count").string();
  const int fd = platform::OpenRegularForWriting((prefix + "." + host).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  const uint64_t zero = 0;
  ASSERT_EQ(pwrite(fd, &zero, sizeof zero, 0), static_cast<ssize_t>(sizeof zero));
  auto count = [&] {
    uint64_t n = 0;
    EXPECT_EQ(pread(fd, &n, sizeof n, 0), static_cast<ssize_t>(sizeof n));
    return n;
  };
  pt::RunOptions options;
  options.environment = {{"LD_PRELOAD", SLOW_SYNC_LIBRARY},
                         {"QBX_TEST_SYNC_COUNT", prefix},
                         {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  options.limit = std::chrono::seconds(60);
  int file = 0;
  // Three samples of one write and its sync each; the words after its own
  // arguments make the probe an engine to the shim.
  auto syncs = [&](std::vector<std::string> extra, const pt::RunOptions& how) {
    std::vector<std::string> args = {std::string(QBX_BIN_DIR) + "/txn_bench_probe", "dsync",
                                     (tmp.path() / ("f" + std::to_string(++file))).string(), "3", "512", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    const pt::ProgramResult r = pt::RunProgram(args, tmp.path(), how);
    EXPECT_EQ(r.rc, 0) << r.out << r.err;
  };
  syncs({"become", "acp"}, options);
  EXPECT_EQ(count(), 3u);
  syncs({}, options);  // no engine
  EXPECT_EQ(count(), 3u);
  pt::RunOptions elsewhere = options;
  elsewhere.environment[1].second = prefix + "_none";  // no count file of its host
  syncs({"become", "acp"}, elsewhere);
  EXPECT_EQ(count(), 3u);
  close(fd);
}

}  // namespace
