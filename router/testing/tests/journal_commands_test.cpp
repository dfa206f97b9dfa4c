// The journal commands of the qbx program in a test node: CREATE, SHOW,
// MODIFY, DUMP and DELETE JOURNAL over the node's journal disks, and the
// refusals of definitions the journal cannot take.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "router/testing/tests/qbx_session.h"

namespace {

using namespace router_testing;

class JournalCommandTest : public QbxCommandTest {
 protected:
  void SetUp() override {
    QbxCommandTest::SetUp();
    if (IsSkipped()) return;
    disk1_ = (home_ / "disk1").string() + "/";
    disk2_ = (home_ / "disk2").string() + "/";
    long_ = (home_ / std::string(60, 'd')).string() + "/";
    fs::create_directories(disk1_);
    fs::create_directories(disk2_);
    fs::create_directories(long_);
    const char* old = std::getenv("WINDIR");
    std::string saved = old ? old : "";
    setenv("WINDIR", home_.c_str(), 1);
    platform::registry::WriteString(platform::registry::HKEY_LOCAL_MACHINE,
                                    "SOFTWARE\\Tarventcorp\\QBX\\JOURNAL_DISKS", "", disk1_ + ";" + disk2_ + ";" + long_);
    if (old) setenv("WINDIR", saved.c_str(), 1);
    else unsetenv("WINDIR");
  }
  std::string Run(const std::string& lines) {
    std::string script = "cd " + home_.string() + " && printf '" + lines + "' | " + Qbx();
    return RunToEnd(nodes_, {"sh", "-c", script}, {"CSV_TIMEOUT=30"});
  }
  // Names with slashes are quoted.
  static std::string Q(const std::string& s) { return "\"" + s + "\""; }
  // Expects each text in order, white space aside: the terminal folds long
  // lines, expands tabs and drops empty lines.
  template <size_t N>
  static void ExpectFlatInOrder(const std::string& out, const std::string (&expected)[N]) {
    auto flat = [](std::string s) {
      std::erase_if(s, [](char c) { return c == '\n' || c == '\t' || c == ' '; });
      return s;
    };
    const std::string text = flat(out);
    size_t at = 0;
    for (const std::string& e : expected) {
      size_t found = text.find(flat(e), at);
      ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << e << "\n" << out;
      at = found + flat(e).size();
    }
  }
  std::string disk1_, disk2_, long_;
};

TEST_F(JournalCommandTest, CreateShowModifyDumpAndDelete) {
  std::string out = Run("START QBX\\n"
                        "SHOW JOURNAL\\n"
                        "CREATE JOURNAL " + Q(disk1_) + "/BLOCKS=2000," + Q(disk2_) + "\\n"
                        "CREATE JOURNAL " + Q(disk1_) + "\\n"
                        "SHOW JOURNAL /FULL /FILENAMES\\n"
                        "MODIFY JOURNAL " + Q(disk2_) + " /MAXIMUM_BLOCKS=5000\\n"
                        "SHOW JOURNAL /FULL\\n"
                        "DUMP JOURNAL\\n"
                        "DELETE JOURNAL\\n"
                        "DELETE JOURNAL\\n"
                        "SHOW JOURNAL\\n"
                        // INITIALIZE supersedes the journal unless told not to.
                        "INITIALIZE JOURNAL " + Q(disk2_) + "\\n"
                        "INITIALIZE JOURNAL " + Q(disk1_) + " /NOSUPERSEDE\\n"
                        "INITIALIZE JOURNAL " + Q(disk1_) + "\\n"
                        "SHOW JOURNAL\\n"
                        "DELETE JOURNAL\\n"
                        "STOP QBX\\n");
  const std::string expected[] = {
      "%QBX-F-JOUNOTFOU, journal not found",
      "%QBX-S-JOURNALINI, journal has been created on device " + disk1_,
      "%QBX-S-JOURNALINI, journal has been created on device " + disk2_,
      // A second journal is refused.
      "%QBX-F-JOUALREXI",
      // The blocks follow the disk they are given with; the allocation
      // counts the blocks for records, as the others do (the file's first
      // block, which holds the definition, is not one of them).
      "\nQBX journal:-\n\nDisk(1):\t" + disk1_ + "\tBlocks:     2000 Allocated: 2000 Maximum: 2000\n"
      "File(1):\t" + disk1_ + "qbxjnl/SYSTEM/NODEA.J01\n",
      "Disk(2):\t" + disk2_ + "\tBlocks:     1000 Allocated: 1000 Maximum: 1000\n"
      "File(2):\t" + disk2_ + "qbxjnl/SYSTEM/NODEA.J11\n\n",
      "%QBX-S-JOURNALMOD, journal has been modified on device " + disk2_,
      "Disk(2):\t" + disk2_ + "\tBlocks:     1000 Allocated: 1000 Maximum: 5000\n",
      // An empty journal: no transactions, statistics all zero.
      "\n\n   Journal Record Statistics\n ===================================\n"
      "  total records processed   =  0\n   jrc_enq        =  0\n",
      "   others         =  0\n\n restart recovery txns   =  0\n shadow recovery txns    =  0\n\n",
      "%QBX-F-JOUNOTFOU, journal not found",
      "%QBX-F-JOUNOTFOU, journal not found",
      "%QBX-S-JOURNALINI, journal has been created on device " + disk2_,
      "%QBX-F-JOUALREXI",
      "%QBX-S-JOURNALINI, journal has been created on device " + disk1_,
      "QBX journal:-\n\nDisk:\t" + disk1_ + "\tBlocks:     1000\n",
  };
  ExpectFlatInOrder(out, expected);
  EXPECT_EQ(out.find("Final Tx States"), std::string::npos) << out;
}

TEST_F(JournalCommandTest, DefinitionsTheJournalCannotTakeAndTheOperatorLog) {
  std::string seventeen;
  for (int i = 0; i < 17; ++i) seventeen += (i ? "," : "") + Q(disk1_);
  std::string out = Run("START QBX\\n"
                        "CREATE JOURNAL \"/nowhere/\"\\n"
                        "CREATE JOURNAL " + seventeen + "\\n"
                        "CREATE JOURNAL " + Q(long_) + "\\n"
                        "CREATE JOURNAL " + Q(disk1_) + "/BLOCKS=999\\n"
                        "SHOW JOURNAL\\n"
                        // No journal to supersede: created all the same.
                        "CREATE JOURNAL " + Q(disk2_) + "/BLOCKS /SUPERSEDE\\n"
                        "CREATE JOURNAL " + Q(disk1_) + "/BLOCKS=3000 /SUPERSEDE\\n"
                        "SHOW JOURNAL\\n"
                        "SET LOG /FILES=ops\\n"
                        "LOG \"journal moved to disk one\"\\n"
                        "DELETE JOURNAL\\n"
                        "STOP QBX\\n");
  const std::string expected[] = {
      "%QBX-F-ILLDEVTYP, device /nowhere/ is unsuitable for journals",
      "%QBX-F-TOOMANDIS, Too many disks specified in journal definition",
      "%QBX-F-INVDEVNAM, Invalid device name length",
      "BLOCKS must be a count of 1000 to 1000000 blocks",
      "%QBX-F-JOUNOTFOU, journal not found",
      "%QBX-S-JOURNALINI, journal has been created on device " + disk2_,
      "%QBX-S-JOURNALINI, journal has been created on device " + disk1_,
      "QBX journal:-\n\nDisk:\t" + disk1_ + "\tBlocks:     3000\n\n",
  };
  ExpectFlatInOrder(out, expected);
  EXPECT_EQ(out.find("SUPERSEDE"), std::string::npos) << out;
  std::string log;
  ASSERT_TRUE(WaitUntil([&] {
    std::ifstream in(home_ / "ops.log");
    std::stringstream ss;
    ss << in.rdbuf();
    log = ss.str();
    return log.find("journal moved to disk one") != std::string::npos;
  }, 10)) << log << out;
}

TEST_F(JournalCommandTest, AJournalHeldByTheRunningEngineIsNotChanged) {
  std::string out = Run("START QBX\\n"
                        "CREATE JOURNAL " + Q(disk1_) + "\\n"
                        "STOP QBX\\n"
                        "START QBX\\n"
                        "DELETE JOURNAL\\n"
                        "MODIFY JOURNAL " + Q(disk1_) + "/BLOCKS=2000\\n"
                        "DUMP JOURNAL\\n"
                        "SHOW JOURNAL\\n"
                        "STOP QBX\\n");
  const std::string expected[] = {
      "%QBX-S-JOURNALINI, journal has been created on device " + disk1_,
      "%QBX-S-QBXSTART",
      "%QBX-F-JOUINUSE, journal is locked by another user",
      "%QBX-F-JOUINUSE, journal is locked by another user",
      "  total records processed   =  0\n",
      "Disk:\t" + disk1_ + "\tBlocks:     1000\n",
  };
  ExpectFlatInOrder(out, expected);
}
}  // namespace
