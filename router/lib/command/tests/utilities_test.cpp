// The command utilities: file names completed from a default, logical
// names, node ids, the expansion of monitor counter names and the
// used-variable list of MONITOR /XREF and /GEN_XREF.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_monitor.h"
#include "router/lib/command/cif_table.h"
#include "router/lib/command/tests/command_line.h"
#include "router/lib/command/tio.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/txn/txn.h"

namespace fs = std::filesystem;

namespace {

std::string g_out;
void Collect(const char* line) { g_out += line; }
void ParseError(const char* text) { g_out += std::string(text) + "\n"; }

class UtilitiesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    router_test::StartKernel();
    cif_test::RegisterInformationClasses();
  }
  void SetUp() override {
    saved_state_ = cif_state;
    cif_state = CIF_CLIENT;
    cif_set_line_sink(Collect);
    configure_output(1024, 8);
    g_out.clear();
    set_error_code(QBX_STS_OK);
    cifutil_clear_used_var_list();
  }
  void TearDown() override {
    cifutil_set_xref(0);
    cifutil_set_xref_file(nullptr);
    cifutil_clear_used_var_list();
    cif_set_line_sink(cif_terminal_write);
    cif_state = saved_state_;
  }
  std::string Run(const std::string& line) {
    g_out.clear();
    cif_test::RunCommandLine(line, ParseError);
    return g_out;
  }
  std::string Expand(const char* name) {
    char field[256] = "";
    g_out.clear();
    return cifutil_expand_variable(name, field, sizeof field) == QBX_STS_OK ? field : "!" + g_out;
  }
  int saved_state_ = 0;
};

// The feeding words and their file names are taken out of the program's
// command, the names as typed; the words are found in any case.
TEST(FeedingWords, TheWordsAndTheirNamesLeaveTheCommand) {
  const struct {
    const char* line;
    const char* left;      // the command afterwards
    const char* in_name;   // QBX_INP's name
    const char* out_name;  // QBX_OUT's name
    int both;
  } kCases[] = {
      {"become acp /pid=12 QBX_OUT=c:\\t\\out.txt QBX_INP=c:\\t\\in.txt", "become acp /pid=12", "c:\\t\\in.txt",
       "c:\\t\\out.txt", 1},
      {"show facility qbx_inp=In.Com", "show facility", "In.Com", "", 0},
      {"Qbx_Out=Out.Txt   show link", "show link", "", "Out.Txt", 0},
      {"show node", "show node", "", "", 0},
      {"QBX_INP=a QBX_OUT=b", "", "a", "b", 1},
  };
  for (const auto& c : kCases) {
    char line[1024];
    std::snprintf(line, sizeof line, "%s", c.line);
    EXPECT_EQ(check_for_feeding(line), c.both) << c.line;
    EXPECT_STREQ(line, c.left) << c.line;
    EXPECT_STREQ(g_qbx_inFileName, c.in_name) << c.line;
    EXPECT_STREQ(g_qbx_outFileName, c.out_name) << c.line;
  }
  // One word at a time: found and removed, or not there.
  char line[1024] = "a QBX_INP=x.com b";
  char name[80] = "old";
  EXPECT_EQ(extract_filename(line, "QBX_OUT=", name), 0);
  EXPECT_STREQ(name, "");
  EXPECT_STREQ(line, "a QBX_INP=x.com b");
  EXPECT_EQ(extract_filename(line, "QBX_INP=", name), 1);
  EXPECT_STREQ(name, "x.com");
  EXPECT_STREQ(line, "a b");
  // A name longer than the 79 characters kept is found but not taken.
  std::snprintf(line, sizeof line, "QBX_INP=%s go", std::string(80, 'n').c_str());
  EXPECT_EQ(extract_filename(line, "QBX_INP=", name), 1);
  EXPECT_STREQ(name, "");
  EXPECT_STREQ(line, "go");
  g_qbx_inFileName[0] = g_qbx_outFileName[0] = '\0';
}

TEST_F(UtilitiesTest, FileNamesAreCompletedFromTheDefault) {
  char cwd[CIF_FILENAME_SIZE];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string here = std::string(cwd) + "/";
  struct Case {
    const char* given;
    const char* fallback;
    const char* extension;  // the caller's extension part before the call
    std::string expected;
  } cases[] = {
      {"a.txt", "/d/x.mon", "", "/d/a.txt"},
      {"b", "/d/x.mon", "", "/d/b.mon"},
      {"", "/d/x.mon", "", "/d/x.mon"},
      {"/e/f", "/d/x.mon", "", "/e/f.mon"},
      {"c:/e/f.g", "", "", "c:/e/f.g"},
      // A directory empty in both is the current one; an extension empty in
      // both is the caller's.
      {"name", "", "com", here + "name.com"},
      {"name", "", "", here + "name"},
      // A dot in a directory is no extension.
      {"/v1.2/file", "", "", "/v1.2/file"},
  };
  for (const Case& c : cases) {
    char out[CIF_FILENAME_SIZE], drive[256], path[256], name[256], ext[256];
    std::snprintf(ext, sizeof ext, "%s", c.extension);
    EXPECT_EQ(std::string(cif_expand_filename(out, c.given, c.fallback, drive, path, name, ext)), c.expected)
        << c.given << " / " << c.fallback;
    EXPECT_EQ(std::string(drive) + path + name + (*ext ? std::string(".") + ext : ""), c.expected);
  }
  char part[256];
  EXPECT_STREQ(just_drive("c:/a/b.c", part), "c:");
  EXPECT_STREQ(just_pathname("c:/a/b.c", part), "/a/");
  EXPECT_STREQ(just_name("c:/a/b.c", part), "b");
  EXPECT_STREQ(just_pathname("plain", part), "");
  // A part longer than its 255 characters is not cut: no name at all.
  const std::string long_name = "/d/" + std::string(300, 'x') + ".txt";
  char out[CIF_FILENAME_SIZE], drive[256], path[256], name[256], ext[256] = "";
  EXPECT_STREQ(cif_expand_filename(out, long_name.c_str(), "", drive, path, name, ext), "");
  EXPECT_STREQ(name, "");
  const std::string too_long(CIF_FILENAME_SIZE, 'y');
  EXPECT_STREQ(cif_expand_filename(out, too_long.c_str(), "", drive, path, name, ext), "");
  char d[256], p[256], n[256], e[256];
  split_filename(long_name.c_str(), d, p, n, e);
  EXPECT_STREQ(n, "");
}

TEST_F(UtilitiesTest, AProcessHasNoNameOrImageTheSystemGives) {
  // What SHOW PROCESS and the partition's start-up message show of a
  // process: no name of its own (the buffer stays as it was, also after the
  // process named itself) and no image name.
  char name[64] = "unchanged";
  knl_set_process_name("qbxcsv_test");
  ASSERT_EQ(knl_get_process_name(name, sizeof name), QBX_STS_OK);
  EXPECT_STREQ(name, "unchanged");
  const uint32_t parent = static_cast<uint32_t>(getppid()), none = 0x7FFFFFF0u;
  for (const uint32_t* pid : {static_cast<const uint32_t*>(nullptr), &parent, &none}) {
    char image[256] = "x";
    EXPECT_EQ(knl_get_process_image_name(pid, image, sizeof image), 0);
    EXPECT_STREQ(image, "<not available>");
  }
  // Cut to one character less than the buffer holds.
  char small[6] = "xxxxx";
  EXPECT_EQ(knl_get_process_image_name(nullptr, small, sizeof small), 0);
  EXPECT_STREQ(small, "<not ");
}

TEST_F(UtilitiesTest, AFacilityNameNamesTheCharacterItRefuses) {
  const struct {
    const char* name;
    int good;
    const char* message;
  } cases[] = {
      {"F1_$", 1, ""},
      {"AB-C", 0, "%QBX-F-FACNAMILL, facility name AB-C contains illegal character \"-\"\n"},
      {"AB C", 0, "%QBX-F-FACNAMILL, facility name AB C contains illegal character \" \"\n"},
      // A character of more than one byte, a byte that begins none and one
      // cut short are named by '?', never by a piece of a character.
      {"F\xc3\x84" "C", 0, "%QBX-F-FACNAMILL, facility name F\xc3\x84" "C contains illegal character \"?\"\n"},
      {"F\xe2\x82\xac", 0, "%QBX-F-FACNAMILL, facility name F\xe2\x82\xac contains illegal character \"?\"\n"},
      {"F\x80", 0, "%QBX-F-FACNAMILL, facility name F\x80 contains illegal character \"?\"\n"},
      {"F\xc3", 0, "%QBX-F-FACNAMILL, facility name F\xc3 contains illegal character \"?\"\n"},
      {"F\xff", 0, "%QBX-F-FACNAMILL, facility name F\xff contains illegal character \"?\"\n"},
  };
  for (const auto& c : cases) {
    g_out.clear();
    EXPECT_EQ(cifutil_good_facility_name(c.name), c.good) << c.name;
    EXPECT_EQ(g_out, c.message) << c.name;
  }
  // The message's text, as a program fills it in, takes the character as one.
  EXPECT_STREQ(err_get_message_text(QBX_STS_FACNAMILL, nullptr),
               "%%QBX-F-FACNAMILL, facility name %s contains illegal character \"%c\"");
}

TEST_F(UtilitiesTest, LogicalNamesAreEnvironmentVariablesInUpperCase) {
  setenv("QBX_UTIL_TEST_LOGICAL", "value", 1);
  EXPECT_EQ(logical_exists("qbx_util_test_logical", "LNM$FILE_DEV"), 1);
  setenv("QBX_UTIL_TEST_LOGICAL", "", 1);
  EXPECT_EQ(logical_exists("qbx_util_test_logical", "LNM$FILE_DEV"), 0);
  unsetenv("QBX_UTIL_TEST_LOGICAL");
  EXPECT_EQ(logical_exists("qbx_util_test_logical", "LNM$FILE_DEV"), 0);
  EXPECT_EQ(logical_exists("", "LNM$FILE_DEV"), 0);
}

TEST_F(UtilitiesTest, NodeIds) {
  knl_net_full_id_t id, own;
  std::memset(&id, 0xAB, sizeof id);
  // A template name has the all-zero id.
  EXPECT_EQ(cifutil_get_node_id("NODE*", &id), 1);
  knl_net_full_id_t zero{};
  EXPECT_EQ(std::memcmp(&id, &zero, sizeof id), 0);
  EXPECT_EQ(cifutil_get_node_id("NO_SUCH_NODE_ANYWHERE", &id), 0);
  EXPECT_EQ(g_out, "%QBX-F-NODNOTKNO, Node not known, NO_SUCH_NODE_ANYWHERE\n");
  std::memset(&own, 0, sizeof own);
  std::memset(&id, 0, sizeof id);
  // Ids whose unique parts are filled compare by them.
  own.size = id.size = 78;
  own.cpl_flg = id.cpl_flg = 1;
  std::memcpy(own.ids + 2, "NODEA", 5);
  std::memcpy(id.ids + 2, "NODEA", 5);
  EXPECT_EQ(cifutil_same_node_id(&own, &id), 1);
  id.ids[6] = 'B';
  EXPECT_EQ(cifutil_same_node_id(&own, &id), 0);
}

TEST_F(UtilitiesTest, CounterNamesAreCompletedWithTheirClass) {
  struct Case {
    const char* name;
    std::string expected;
  } cases[] = {
      {"qbx:knlipc_connects", "qbx:knlipc_connects"},
      {"QBX:KNLIPC_RECEIVED", "qbx:knlipc_received"},
      {"lnk:ndb_cn_nio_msgs_sent", "lnk:ndb_cn_nio_msgs_sent"},
      // Every counter of a facility's and a link's entry, the transaction
      // managers', distributed transactions', locks' and spares' too.
      {"fac:fdb_cn_crmfe_tx_rq_starts", "fac:fdb_cn_crmfe_tx_rq_starts"},
      {"fac:fdb_cn_dtx_set_error", "fac:fdb_cn_dtx_set_error"},
      {"fac:fdb_cn_facility_spare_5", "fac:fdb_cn_facility_spare_5"},
      {"lnk:ndb_cn_ncf_pathlost", "lnk:ndb_cn_ncf_pathlost"},
      {"lnk:ndb_cn_lck_grants_link", "lnk:ndb_cn_lck_grants_link"},
      // A name without a class is looked up in the classes in turn,
      // starting with the one that knew the last such name: after a
      // facility counter, the process class is asked before the node class.
      {"fdb_cn_quo_roles", "fac:fdb_cn_quo_roles"},
      {"knlipc_connects", "prc:knlipc_connects"},
      {"ncf_isol_ebld", "qbx:ncf_isol_ebld"},
      {"knlipc_connects", "qbx:knlipc_connects"},
      // The counter names of earlier versions are converted first.
      {"NIO_MSGS_SENT", "lnk:ndb_cn_nio_msgs_sent"},
      {"quo_roles", "fac:fdb_cn_quo_roles"},
      // A class that does not know the item, an unknown class or name.
      {"fac:knlipc_connects", "!%QBX-F-FLDNFND, field \"fac:knlipc_connects\" not found\n"},
      {"nosuch:knlipc_connects", "!%QBX-F-FLDNFND, field \"nosuch:knlipc_connects\" not found\n"},
      {"no_such_counter", "!%QBX-F-FLDNFND, field \"no_such_counter\" not found\n"},
      {"", "!%QBX-F-FLDNFND, field \"\" not found\n"},
  };
  ASSERT_EQ(cif_test::StartCounterLookupsWithTheNodeClass(), "qbx:acp_wakeups");
  for (const Case& c : cases) EXPECT_EQ(Expand(c.name), c.expected) << c.name;
}

// MONITOR /XREF collects which monitor files use which counters, /NOXREF
// stops it, /GEN_XREF writes the list under HOME.
TEST_F(UtilitiesTest, UsedVariableListOfTheCrossReference) {
  platform::testing::TempDir home;
  const char* saved_home = std::getenv("HOME");
  std::string saved = saved_home ? saved_home : "";
  setenv("HOME", home.path().c_str(), 1);
  // Nothing collected: nothing written.
  EXPECT_EQ(Run("MONITOR /GEN_XREF"), "");
  // A name only the node class knows: the search of a name without a class
  // starts there (a backend partition knows its routers' link counters too).
  Expand("ncf_isol_ebld");
  Expand("qbx:knlipc_connects");
  EXPECT_EQ(cifutil_used_var_text(), "");
  EXPECT_EQ(Run("MONITOR /XREF"), "");
  cifutil_set_xref_file("/some/where/first.mon");
  Expand("qbx:knlipc_connects");
  Expand("QBX:KNLIPC_CONNECTS");
  Expand("nio_msgs_sent");
  cifutil_set_xref_file("second.mon");
  Expand("qbx:knlipc_connects");
  // The first file's name does not hide a longer name that ends in it.
  cifutil_set_xref_file("nd.mon");
  Expand("qbx:knlipc_connects");
  cifutil_set_xref_file(nullptr);
  Expand("qbx:knlipc_received");
  EXPECT_EQ(Run("MONITOR /NOXREF"), "");
  Expand("fdb_cn_quo_roles");
  // In the order of the variables' names.
  EXPECT_EQ(cifutil_used_var_text(),
            "qbx:knlipc_connects                  used in : first.mon second.mon nd.mon \n"
            "qbx:knlipc_received                  used in : \n"
            "lnk:ndb_cn_nio_msgs_sent             used in : first.mon \n");
  const fs::path file = home.path() / CIF_XREF_BUILD_DIR / "bin" / "used_var.txt";
  // The build folder is not there: said, nothing written.
  EXPECT_EQ(Run("MONITOR /GEN_XREF"), "unable to fopen : " + file.string() + "\n");
  fs::create_directories(file.parent_path());
  EXPECT_EQ(Run("MONITOR /GEN_XREF"),
            "writing to : " + file.string() + "\n3 items written. now ready to use : mon_xref\n");
  EXPECT_EQ(router_test::ReadFile(file), cifutil_used_var_text());
  if (saved_home) setenv("HOME", saved.c_str(), 1);
  else unsetenv("HOME");
}

// SHOW QBX shows the router's state when no option at all is given: a
// negated QUICHE (unsupported mode) is an option too, and SHOW QBX /NOQUICHE
// then shows nothing of it.
TEST_F(UtilitiesTest, ShowQbxShowsTheStateOnlyWithoutAnyOption) {
  char was_unsupported[ENV_PARAM_VALUE_LEN] = "";
  env_prm_get_parameter(1, "unsupported", was_unsupported, sizeof was_unsupported);
  const uint32_t was_acp = cifutil_get_acp_pid();
  env_prm_set_parameter(1, "unsupported", "TRUE");
  // This process stands in for a running engine.
  cifutil_set_acp_pid(knl_get_my_pid());
  const struct {
    const char* line;
    bool shows_state;
  } kCases[] = {
      {"SHOW QBX /CLIENT", true},
      {"SHOW QBX /CLIENT /NOQUICHE", false},
      {"SHOW QBX /CLIENT /STATUS /NOQUICHE", true},
  };
  for (const auto& c : kCases) {
    const std::string out = Run(c.line);
    EXPECT_EQ(out.find("QBX running on node ") != std::string::npos, c.shows_state) << c.line << "\n" << out;
  }
  cifutil_set_acp_pid(was_acp);
  env_prm_set_parameter(1, "unsupported", was_unsupported);
}

// The engine's role ends by taking back the id it published, before the
// last calls remove its process counter pages; an id that another engine
// has published since is left to it.
TEST_F(UtilitiesTest, TheEnginesRoleEndsByTakingBackItsPublishedId) {
  const uint32_t was_acp = cifutil_get_acp_pid(), was_hdl = cifutil_get_acp_ipchdl();
  const uint32_t me = knl_get_my_pid(), other = static_cast<uint32_t>(getppid());
  const struct {
    uint32_t published;
    uint32_t pid_after, hdl_after;
  } kCases[] = {{me, 0, 0}, {other, other, 4711}};
  for (const auto& c : kCases) {
    cifutil_set_acp_pid(c.published);
    cifutil_set_acp_ipchdl(4711);
    cif_last_call_as_acp();
    EXPECT_EQ(cifutil_get_acp_pid(), c.pid_after) << "published " << c.published;
    EXPECT_EQ(cifutil_get_acp_ipchdl(), c.hdl_after) << "published " << c.published;
  }
  cifutil_set_acp_pid(was_acp);
  cifutil_set_acp_ipchdl(was_hdl);
}

// A monitor definition file is found as named, as name.mon, or as the one
// file name*.mon of the current folder; a folder of such a name is no
// candidate, and two files are ambiguous.
TEST_F(UtilitiesTest, AMonitorFileIsTheOneFileOfItsName) {
  platform::testing::TempDir dir;
  const fs::path was = fs::current_path();
  fs::current_path(dir.path());
  auto file = [&](const char* n) { std::ofstream(dir.path() / n) << "DISPLAY TEXT \"x\"\n"; };
  file("zqpic1.mon");
  fs::create_directory(dir.path() / "zqpic2.mon");
  file("zqtwo1.mon");
  file("zqtwo2.mon");
  file("zqexact.mon");
  file("zqexact1.mon");
  fs::create_directory(dir.path() / "zqfolder.mon");
  file("zqplain");
  file("zqMixed1.mon");
  const struct {
    const char* name;
    qbx_status_t want;
    const char* found;
  } kCases[] = {
      {"zqpic", QBX_STS_OK, "zqpic1.mon"},          // the folder zqpic2.mon is none
      {"zqtwo", QBX_STS_AMBIGDISP, nullptr},       // two files
      {"zqexact", QBX_STS_OK, "zqexact.mon"},      // the exact name first
      {"zqexact.mon", QBX_STS_OK, "zqexact.mon"},  // as given
      {"zqfolder", QBX_STS_NOSUCHDIS, nullptr},    // only a folder of that name
      {"zqplain", QBX_STS_OK, "zqplain"},          // as given, without ".mon"
      {"zqnone", QBX_STS_NOSUCHDIS, nullptr},
      {"ZQMIXED", QBX_STS_OK, "zqMixed1.mon"},     // the search, without regard to case
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string name = c.name;
    EXPECT_EQ(cifmoni__find_file(name), c.want) << name;
    if (c.found) {
      EXPECT_EQ(name, c.found);
    }
  }
  fs::current_path(was);
}

}  // namespace

namespace {

// Columns of command output: numbers right-aligned in their width, and
// pairs of texts that each fill their width, the right one flush right,
// five blanks between two pairs (one when a pair barely fits), nothing owed
// across a line end.
TEST_F(UtilitiesTest, ColumnsOfCommandOutput) {
  struct Pair {
    const char* left;
    const char* right;
    int width;
  };
  struct Case {
    std::vector<Pair> pairs;  // a null left text ends the line
    const char* want;
  };
  const Case cases[] = {
      {{{"Name:", "QBX", 20}, {"Pid:", "1A", 20}, {nullptr, nullptr, 0}}, "Name:       QBX     Pid:         1A\n"},
      {{{"abcdef", "ghij", 12}, {"x", "y", 4}, {nullptr, nullptr, 0}}, "abcdef ghij x y\n"},
      {{{"abcdefghij", "klm", 5}, {nullptr, nullptr, 0}}, "abcdefghijklm\n"},
      {{{"", "42", 10}, {"", "7", 10}, {nullptr, nullptr, 0}}, "   42         7\n"},
      {{{"a", "", 10}, {nullptr, nullptr, 0}, {"b", "c", 9}, {nullptr, nullptr, 0}}, "a\nb  c\n"},
  };
  for (const Case& c : cases) {
    g_out.clear();
    for (const Pair& p : c.pairs) {
      if (p.left) write_justified(p.left, p.right, p.width);
      else write_new_line();
    }
    EXPECT_EQ(g_out, c.want);
  }
  g_out.clear();
  write_integer(42, 6);
  write_integer(-7, 3);
  write_integer(12345, 2);
  write_new_line();
  EXPECT_EQ(g_out, "    42 -712345\n");
}

// Lines on a screen of 80: a long text wraps at the width unless its line
// ends there; a tab moves to the next stop of eight, or ends the line when
// that stop lies beyond the width; a number fills its whole width; a
// message keeps its line break.
TEST_F(UtilitiesTest, LinesWrapAtTheScreenWidthAndTabsMoveToTheirStop) {
  const struct {
    const char* what;
    std::function<void()> write;
    std::string want;
  } kCases[] = {
      {"100 characters", [] {
         cif_write(std::string(100, 'a').c_str());
         write_new_line();
       },
       std::string(80, 'a') + "\n" + std::string(20, 'a') + "\n"},
      {"80 characters and a line break", [] { cif_write((std::string(80, 'a') + "\n").c_str()); },
       std::string(80, 'a') + "\n"},
      {"a tab at column 1", [] { cif_write("\tx\n"); }, std::string(8, ' ') + "x\n"},
      {"a tab at column 78", [] { cif_write((std::string(77, 'a') + "\ty\n").c_str()); },
       std::string(77, 'a') + "\ny\n"},
      {"a number wider than twenty", [] {
         write_integer(42, 25);
         write_new_line();
       }, std::string(23, ' ') + "42\n"},
      // A message is written with its line break: one as wide as the screen
      // stays one line.
      {"a message of 80 characters", [] { cif_error_message(QBX_STS_ERRACCNOD, std::string(41, 'N').c_str(), -1); },
       "%QBX-F-ERRACCNOD, error accessing node " + std::string(41, 'N') + "\n"},
      {"a bound message of 80 characters",
       [] { cifcli_squadword(nullptr, 1, 10, 5, std::string(40, '0').c_str(), 8); },
       "%QBX-F-TOOSMALL, " + std::string(40, '0') + " may not be less than 1\n"},
      {"a message without its arguments as wide as the screen", [] {
         configure_output(52, 8);
         cif_error_message(QBX_STS_VALTOOBIG, -1);
         configure_output(80, 8);
       }, "%QBX-F-VALTOOBIG, 0x%s is too big for %d byte number\n"},
      // The gap the two-column writer owes outlasts a message.
      {"a message between two pairs", [] {
         write_justified("a", "b", 10);
         cif_error_message(QBX_STS_ERRACCNOD, "X", -1);
         write_justified("c", "d", 10);
         write_new_line();
       }, "a   b%QBX-F-ERRACCNOD, error accessing node X\n     c   d\n"},
  };
  configure_output(80, 8);
  for (const auto& c : kCases) {
    g_out.clear();
    c.write();
    EXPECT_EQ(g_out, c.want) << c.what;
  }
  configure_output(1024, 8);
}

// Numbers of operator values: out of their bounds they are reported with
// the bound and the bound is taken; a text that is no number is reported
// and the default taken; a hexadecimal text is read after its leading
// zeros, up to two digits a byte.
TEST_F(UtilitiesTest, OperatorNumbersAreReportedAgainstTheirBoundsAndSize) {
  const struct {
    const char* what;
    std::function<long()> read;
    long value;  // -1: any
    const char* message;
    qbx_status_t code;
  } kCases[] = {
      {"below the minimum", [] { return long{cifcli_integer(nullptr, 1, 10, 5, "0", 4)}; }, 1,
       "%QBX-F-TOOSMALL, 0 may not be less than 1\n", QBX_STS_TOOSMALL},
      {"hexadecimal above the maximum", [] { return long{cifcli_integer(nullptr, 1, 10, 5, "0x1F", 4)}; }, 10,
       "%QBX-F-TOOBIG, 0x1F may not be greater than 10\n", QBX_STS_TOOBIG},
      {"no number", [] { return long{cifcli_integer(nullptr, 1, 10, 5, "abc", 4)}; }, 5,
       "%QBX-F-NUMCONILL, numeric constant has illegal syntax, abc\n", QBX_STS_NUMCONILL},
      {"eight digits after the zeros", [] { return cifcli_hex_string_to_long("000000012345678", 4); }, 0x12345678,
       "", QBX_STS_OK},
      {"nine digits", [] { return cifcli_hex_string_to_long("123456789", 4); }, -1,
       "%QBX-F-VALTOOBIG, 0x123456789 is too big for 4 byte number\n", QBX_STS_VALTOOBIG},
      {"an unsigned decimal wider than its byte", [] { return long{cifcli_uinteger(nullptr, 0, 1000, 0, "300", 1)}; },
       300, "", QBX_STS_OK},
      {"an unsigned decimal wider than its word",
       [] { return long{cifcli_uinteger(nullptr, 0, 100000, 0, "70000", 2)}; }, 70000, "", QBX_STS_OK},
      {"an unsigned hexadecimal byte", [] { return long{cifcli_uinteger(nullptr, 0, 1000, 0, "0xFF", 1)}; }, 255, "",
       QBX_STS_OK},
      {"an unsigned hexadecimal byte above the maximum",
       [] { return long{cifcli_uinteger(nullptr, 0, 100, 0, "0xFF", 1)}; }, 100,
       "%QBX-F-TOOBIG, 0xFF may not be greater than 100\n", QBX_STS_TOOBIG},
  };
  for (const auto& c : kCases) {
    g_out.clear();
    set_error_code(QBX_STS_OK);
    const long got = c.read();
    if (c.value != -1) {
      EXPECT_EQ(got, c.value) << c.what;
    }
    EXPECT_EQ(g_out, c.message) << c.what;
    EXPECT_EQ(get_error_code(), c.code) << c.what;
  }
}

// The command's status goes out as the code word of its error code; a
// message for another request keeps its status there and leaves the
// current request as it was.
TEST_F(UtilitiesTest, TheStatusGoesOutByItsWordAndAnotherRequestKeepsItsOwn) {
  const struct {
    qbx_status_t code;
    const char* word;
  } kWords[] = {{QBX_STS_ERRACCNOD, "ERRACCNOD"}, {QBX_STS_OK, "OK"}};
  for (const auto& c : kWords) {
    set_error_code(c.code);
    cif_set_return_status();
    const char* got = std::getenv("QBX_STATUS");
    EXPECT_STREQ(got ? got : "(none)", c.word);
  }
  cif_cmd_req_t* const saved = cur_req_ptr;
  cif_cmd_req_t current{}, other{};
  for (cif_cmd_req_t* before : {&current, static_cast<cif_cmd_req_t*>(nullptr)}) {
    cur_req_ptr = before;
    set_error_code(QBX_STS_OK);
    other.latest_error_code = QBX_STS_OK;
    g_out.clear();
    cif_error_message_r(&other, QBX_STS_ERRACCNOD, "NODEB", -1);
    EXPECT_EQ(g_out, "%QBX-F-ERRACCNOD, error accessing node NODEB\n");
    EXPECT_EQ(other.latest_error_code, QBX_STS_ERRACCNOD);
    EXPECT_EQ(cur_req_ptr, before);
    EXPECT_EQ(get_error_code(), QBX_STS_OK);
  }
  cur_req_ptr = saved;
}

}  // namespace

namespace {

TEST(StringHelpers, StripQuotes) {
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"", ""},           {"plain", "plain"},   {"\"quoted\"", "quoted"}, {"a\"b\"\"c\"d", "ab\"cd"},
      {"\"\"\"\"", "\""}, {"x\"\"y", "xy"},     {"\"open", "open"},       {"\"a,b\",c", "a,b,c"},
  };
  for (const auto& c : kCases) {
    std::string buf(std::strlen(c.in) + 1, '\x7f');
    EXPECT_STREQ(strip_quotes(buf.data(), c.in), c.out) << c.in;
  }
}

// The string helpers of the command routines: a text without its end or
// its beginning, where a text lies in another, and appending within a
// buffer's room.
TEST(StringHelpers, TrimFindAndAppend) {
  const struct {
    const char* part;
    const char* whole;
    const char* no_trailer;
    const char* no_prefix;
    unsigned pos;
  } kCases[] = {
      {"ch", "search", "sear", "search", 4},    {"se", "search", "search", "arch", 0},
      {"", "search", "search", "search", 65535}, {"search", "search", "", "", 0},
      {"x", "search", "search", "search", 65535}, {"longer text", "text", "text", "text", 65535},
  };
  for (const auto& c : kCases) {
    std::string buf(std::strlen(c.whole) + 1, '\x7f');
    EXPECT_STREQ(remove_trailing(buf.data(), c.part, c.whole), c.no_trailer) << c.part << " " << c.whole;
    EXPECT_STREQ(remove_leading(buf.data(), c.part, c.whole), c.no_prefix) << c.part << " " << c.whole;
    EXPECT_EQ(PosStr(c.part, c.whole), c.pos) << c.part << " " << c.whole;
  }
  EXPECT_EQ(PosCh('a', "search"), 2u);
  EXPECT_EQ(PosCh('z', "search"), 65535u);
  EXPECT_STREQ(errstr("text"), "text");
  EXPECT_EQ(errint(-7), -7);
  // Appending stops at the buffer's room, its end kept for the NUL.
  char out[8] = "";
  unsigned pos = 0;
  append_str(out, &pos, sizeof out, "abcd", 3);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(append_str(out, &pos, sizeof out, "defghij", 7), out);
  EXPECT_STREQ(out, "abcdefg");
  EXPECT_EQ(pos, 7u);
  append_str(out, &pos, sizeof out, "z", 1);
  EXPECT_STREQ(out, "abcdefg");
}

}  // namespace

namespace {

// A message takes its arguments from the words after its status; when
// they run out before its placeholders are filled, the message is written
// as the table holds it and nothing after it. The first failing status is
// the command's.
TEST_F(UtilitiesTest, MessagesTakeTheirArgumentsUntilTheyRunOut) {
  const struct {
    const char* what;
    std::vector<intptr_t> words;
    const char* expected;
    qbx_status_t kept;
  } kCases[] = {
      {"all arguments", {QBX_STS_VALTOOBIG, reinterpret_cast<intptr_t>("1F"), 2, -1},
       "%QBX-F-VALTOOBIG, 0x1F is too big for 2 byte number\n", QBX_STS_VALTOOBIG},
      {"none of two", {QBX_STS_VALTOOBIG, -1}, "%QBX-F-VALTOOBIG, 0x%s is too big for %d byte number\n",
       QBX_STS_VALTOOBIG},
      {"one of two", {QBX_STS_VALTOOBIG, reinterpret_cast<intptr_t>("1F"), -1},
       "%QBX-F-VALTOOBIG, 0x%s is too big for %d byte number\n", QBX_STS_VALTOOBIG},
      {"two messages",
       {QBX_STS_ERRACCNOD, reinterpret_cast<intptr_t>("NODEB"), QBX_STS_VALTOOBIG, reinterpret_cast<intptr_t>("7"),
        4, -1},
       "%QBX-F-ERRACCNOD, error accessing node NODEB\n%QBX-F-VALTOOBIG, 0x7 is too big for 4 byte number\n",
       QBX_STS_ERRACCNOD},
      {"the second runs out",
       {QBX_STS_ERRACCNOD, reinterpret_cast<intptr_t>("NODEB"), QBX_STS_VALTOOBIG, -1, QBX_STS_ERRACCNOD},
       "%QBX-F-ERRACCNOD, error accessing node NODEB\n%QBX-F-VALTOOBIG, 0x%s is too big for %d byte number\n",
       QBX_STS_ERRACCNOD},
  };
  for (const auto& c : kCases) {
    g_out.clear();
    set_error_code(QBX_STS_OK);
    cif_error_message_words(0, nullptr, c.words.data(), c.words.size());
    EXPECT_EQ(g_out, c.expected) << c.what;
    EXPECT_EQ(get_error_code(), c.kept) << c.what;
  }
  // The call as the commands make it, with fewer arguments than placeholders.
  g_out.clear();
  cif_error_message(QBX_STS_VALTOOBIG, "1F", -1);
  EXPECT_EQ(g_out, "%QBX-F-VALTOOBIG, 0x%s is too big for %d byte number\n");
}

// A command that the command interpreter cannot be started for (SPAWN, and
// the kernel's own run-and-wait) writes two operator-log entries: the
// system's error of the process creation, then the command line.
int SpawnWithoutProcesses(void* arg) {
  const bool through_tio = arg != nullptr;
  router_test::OperatorLog log;
  if (!log.ok) return 2;
  err_write_operator_log(QBX_STS_OK, -1);  // the log's first use, while processes can be made
  if (!router_test::ForbidNewProcesses()) return 3;
  const qbx_status_t sts = through_tio ? tio_spawn("echo spawned", nullptr) : knl_spawn_sub_process("echo spawned", nullptr);
  if (sts != QBX_STS_NFW) return 4;
  const std::string text = log.Text();
  const size_t error = text.find("MS Windows CreateProcess");
  const size_t line = text.find("/bin/sh -c echo spawned");
  if (error == std::string::npos) return 5;
  if (line == std::string::npos || line < error) return 6;
  return 0;
}

TEST_F(UtilitiesTest, ACommandThatCannotBeSpawnedIsWrittenToTheOperatorLog) {
  static int tio = 1;
  for (void* through : {static_cast<void*>(nullptr), static_cast<void*>(&tio)})
    EXPECT_EQ(router_test::RunInChild(SpawnWithoutProcesses, through), 0) << (through ? "SPAWN" : "kernel");
}

// The command server's request list as the commands that keep a request
// across events see it: the only request, a kept request found again only
// while its header is the one it had, and of two requests that differ only
// in their terminal the later one answering a response.
TEST_F(UtilitiesTest, RequestsKeptAcrossEventsAreFoundAgainByTheirHeader) {
  cif_cmd_req_t r{};
  r.header.version = CIF_VERSION;
  r.header.request_id[0] = 7101;
  r.header.request_id[1] = 7102;
  std::snprintf(r.header.rq_node_name, sizeof r.header.rq_node_name, "%s", "nodea");
  std::snprintf(r.header.sr_node_name, sizeof r.header.sr_node_name, "%s", "nodea");
  r.header.rq_ipchdl = 4711;
  r.header.term_id = 1;
  r.header.rq_pid = 99;
  r.request_code = cif_req_srv_cmd;
  ASSERT_EQ(cifcomserv_find_the_only_req(), nullptr);
  cifcomserv_queue_link_request(&r, nullptr);
  cif_cmd_req_t* first = cifcomserv_find_the_only_req();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->header.request_id[0], 7101u);
  const cif_cmd_hdr_t kept = first->header;
  EXPECT_EQ(cifcomserv_find_this_req(&kept, first), first);
  EXPECT_EQ(cifcomserv_find_this_req(&kept, &r), nullptr);  // not one of the list

  r.header.term_id = 2;
  cifcomserv_queue_link_request(&r, nullptr);
  EXPECT_EQ(cifcomserv_find_the_only_req(), nullptr);
  cif_cmd_req_t* later = cifcomserv_find_matching_req(&r.header);
  ASSERT_NE(later, nullptr);
  EXPECT_NE(later, first);
  EXPECT_EQ(later->header.term_id, 2u);

  EXPECT_EQ(cifcomserv_set_current_req(first), nullptr);
  EXPECT_EQ(cifcomserv_get_current_req(), first);
  EXPECT_EQ(cifcomserv_set_current_req(nullptr), first);

  // Each compared field that differs from the kept header loses the request.
  const struct {
    const char* what;
    void (*change)(cif_cmd_hdr_t*);
  } kChanges[] = {
      {"request id", [](cif_cmd_hdr_t* h) { ++h->request_id[1]; }},
      {"handle", [](cif_cmd_hdr_t* h) { h->rq_ipchdl = 0; }},
      {"requesting node", [](cif_cmd_hdr_t* h) { h->rq_node_name[0] = 'x'; }},
      {"serving node", [](cif_cmd_hdr_t* h) { h->sr_node_name[0] = 'x'; }},
      {"terminal", [](cif_cmd_hdr_t* h) { ++h->term_id; }},
      {"pid", [](cif_cmd_hdr_t* h) { ++h->rq_pid; }},
  };
  for (const auto& c : kChanges) {
    first->header = kept;
    c.change(&first->header);
    EXPECT_EQ(cifcomserv_find_this_req(&kept, first), nullptr) << c.what;
  }
  first->header = kept;
  cifcomserv_delete_cmd_req(first);
  cifcomserv_delete_cmd_req(later);
  EXPECT_EQ(cifcomserv_find_this_req(&kept, first), nullptr);
}

// A role's display name, and an unknown role as its number.
TEST_F(UtilitiesTest, ARoleIsNamedByItsStateText) {
  const struct {
    int state;
    const char* text;
  } cases[] = {{0, "application - or too early to tell"}, {1, "CLI"}, {2, "COMSERV"}, {3, "ACP"}, {4, "DAEMON"},
               {7, "7"}, {-1, "-1"}};
  for (const auto& c : cases) EXPECT_STREQ(cif_GetStateText(&c.state), c.text) << c.state;
}

// The server's own data are objects of their own, the names 256 characters
// long, and this node's id is the kernel's one record of it, not a copy.
TEST_F(UtilitiesTest, TheServersOwnDataAreObjectsAndTheNodesIdIsTheKernelsOwnRecord) {
  static_assert(sizeof g_our_node_name == 256 && sizeof g_our_user == 256 && sizeof g_our_process_name == 256,
                "names of 256 characters");
  static_assert(std::is_same<decltype(our_ipc_lock), uint32_t>::value &&
                    std::is_same<decltype(g_our_pid), uint32_t>::value,
                "32-bit lock and process id");
  EXPECT_EQ(&our_node_id, &knl_net_my_full_id);
}

}  // namespace
