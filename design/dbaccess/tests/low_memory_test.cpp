// The loader when a value read from the database cannot grow for lack of
// memory. The run is made in a child process of this program whose
// allocator refuses any block above a few megabytes. The program's operator
// new is the standard one (a block the allocator refuses throws
// std::bad_alloc), as in the release build: the sanitizer's own ends the
// process instead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#include "design/dbaccess/structure_file.h"
#include "design/dbaccess/tests/db_fixture.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/testing/processes.h"

namespace {
// The largest block the allocator gives (0: no limit).
std::atomic<std::size_t> gLargestBlock{0};
}  // namespace

void* operator new(std::size_t n) {
  const std::size_t largest = gLargestBlock.load(std::memory_order_relaxed);
  if (largest != 0 && n > largest) throw std::bad_alloc();
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace design {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChildFolder = "PRAVIK_LOW_MEMORY_FOLDER";
// No block above this many megabytes, in the child.
constexpr int kLimitMb = 6;

const std::vector<std::string> kFile = {
    "#|#PRAVIK V3.1#|#DATASET=X#|#FROM DB=X, 1",
    "#|#TABLE=small#|#SHORTNAME=#|#DESCR=",
    "#|#COLUMN=id#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=1",
    "#|#COLUMN=name#|#SHORTNAME=#|#DESCR=#|#DATATYPE=VARYING(10)#|#SCALE=0#|#PRIMKEY=0",
    "*|*9*|*old",
    "#|#TABLE=big#|#SHORTNAME=#|#DESCR=",
    "#|#COLUMN=id#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=1",
    "#|#COLUMN=body#|#SHORTNAME=#|#DESCR=#|#DATATYPE=VARYING(32000)#|#SCALE=0#|#PRIMKEY=0",
    "*|*8*|*old",
};

// The child: the rows of the database in the folder into its F.IMP, under
// the allocator's limit; the result and the boxes shown go to report.txt.
void RunInChild(const fs::path& folder) {
  gLargestBlock = static_cast<std::size_t>(kLimitMb) << 20;
  testing::BoxAnswerer answerer;
  ConnectionRecord record;
  std::string user, password;
  ASSERT_EQ(ODBC_connect(record, (folder / "design.db").string(), user, password), 0);
  gVsAppTitle = "PRAVIK, Utility";
  gVsStructFilePath = (folder / "F").string();
  gViRowsPerPage = 15;
  const int rc = ODBC_loadTableStructureFile("DATA_TO_FILE");
  std::ostringstream report;
  report << rc << "\n";
  for (const auto& box : answerer.boxes) report << box.title << "|" << box.prompt << "\n";
  ODBC_disconnect(record);
  std::ofstream(folder / "report.txt", std::ios::binary) << report.str();
}

// The first `count` lines of `lines`, from `from` on, as the file holds them.
std::string Lines(const std::vector<std::string>& lines, std::size_t count, std::size_t from = 0) {
  return platform::JoinCrlf(std::vector<std::string>(lines.begin() + from, lines.begin() + from + count));
}

// A value that the allocator's limit leaves room for is written whole; one
// whose text, as it grows, needs a block above it stops the run with
// "Result overflow.": the file stays as it was and the work file keeps the
// lines written before the table.
TEST(LoaderLowMemory, AValueThatCannotGrowStopsTheRunWithResultOverflow) {
  if (const char* folder = std::getenv(kChildFolder)) {
    RunInChild(folder);
    return;
  }
  struct Case {
    int value_bytes;
    bool overflows;
  } cases[] = {{1 << 20, false}, {5 << 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value_bytes);
    platform::testing::TempDir tmp;
    platform::testing::OdbcTestEnv env;
    ASSERT_EQ(CreateDesignDatabaseFile(tmp / "design.db"), "");
    {
      ConnectionRecord record;
      std::string user, password;
      ASSERT_EQ(ODBC_connect(record, (tmp / "design.db").string(), user, password), 0);
      StatementDescriptor stmt;
      for (std::string sql : {std::string("CREATE TABLE small (id INTEGER, name VARCHAR(10))"),
                              std::string("INSERT INTO small VALUES (1, 'one')"),
                              std::string("INSERT INTO small VALUES (2, 'two')"),
                              std::string("CREATE TABLE big (id INTEGER, body TEXT)"),
                              "INSERT INTO big VALUES (1, printf('%.*c', " + std::to_string(c.value_bytes) +
                                  ", 'x'))"}) {
        ResultArray r;
        const int rc = ODBC_execSQL(stmt, sql, r);
        ASSERT_TRUE(rc == 0 || rc == 100) << sql;
      }
      ASSERT_EQ(ODBC_commit(), 0);
      ODBC_disconnect(record);
    }
    const std::string imp = platform::JoinCrlf(kFile);
    std::ofstream(tmp / "F.IMP", std::ios::binary) << imp;

    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    platform::testing::RunOptions options;
    options.environment = {{kChildFolder, tmp.path().string()}};
    options.limit = std::chrono::seconds(120);
    const auto child = platform::testing::RunProgram(
        {self, "--gtest_filter=LoaderLowMemory.AValueThatCannotGrowStopsTheRunWithResultOverflow"}, tmp.path(),
        options);
    ASSERT_EQ(child.rc, 0) << child.out << child.err;
    EXPECT_EQ(child.out.find("[  FAILED  ]"), std::string::npos) << child.out;
    const std::string report = platform::ReadFileBytes(tmp / "report.txt").value_or("(none)");
    const std::string written = platform::ReadFileBytes(tmp / "F.IMP").value_or("");
    if (c.overflows) {
      EXPECT_EQ(report, "-1\nPRAVIK, Utility|Result overflow.\n");
      EXPECT_EQ(written, imp);
      EXPECT_EQ(platform::ReadFileBytes(tmp / "F.TMP").value_or(""),
                Lines(kFile, 4) + "*|*1*|*one\r\n*|*2*|*two\r\n" + Lines(kFile, 3, 5));
    } else {
      EXPECT_EQ(report, "0\n");
      EXPECT_EQ(written, Lines(kFile, 4) + "*|*1*|*one\r\n*|*2*|*two\r\n" +
                             Lines(kFile, 3, 5) + "*|*1*|*" +
                             std::string(static_cast<std::size_t>(c.value_bytes), 'x') + "\r\n");
      EXPECT_FALSE(fs::exists(tmp / "F.TMP"));
    }
  }
}

}  // namespace
}  // namespace design
