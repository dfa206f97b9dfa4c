// The generator as a process: command line, password on standard input,
// single instance, connect, logs and exit status.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <optional>
#include <regex>
#include <tuple>

#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/structure_file.h"
#include "design/generator/engine/tests/basic_blocks.h"
#include "design/generator/tpserver/tests/c_server_check.h"
#include "design/generator/tpserver/tests/cobc_check.h"
#include "design/generator/tpserver/tests/cobol_check.h"
#include "design/generator/web/tests/web_checks.h"
#include "design/templates/tests/kivrod_dictionary.h"
#include "platform/base/text.h"
#include "platform/shell/cmdline.h"
#include "platform/shell/windows.h"
#include "platform/testing/testing.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::testing::OdbcTestEnv;
using platform::testing::ScopedEnv;
using platform::testing::TempDir;

struct ProcessResult {
  int status = -1;
  std::string err;
  std::string out;
};

// Runs telmir in the folder `work` with `args` and `stdin_text` on its
// standard input; waits at most 60 seconds. With `file_size_limit` every
// write past that many bytes of a file fails as on a full disk. With
// `while_waiting`, that runs first while telmir waits for its standard input.
ProcessResult RunTelmir(const std::vector<std::string>& args, const std::string& stdin_text, const fs::path& work,
                        std::optional<rlim_t> file_size_limit = std::nullopt,
                        const std::function<void()>& while_waiting = {}) {
  int in[2];
  EXPECT_EQ(::pipe(in), 0);
  fs::path out_file = work / "stdout.txt", err_file = work / "stderr.txt";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_addclose(&fa, in[1]);
  posix_spawn_file_actions_addopen(&fa, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The current folder is `work`, where a stray file would show.
  posix_spawn_file_actions_addchdir_np(&fa, work.c_str());
  std::vector<char*> argv;
  std::string program = TELMIR_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // The child takes the limit and the ignored signal (a write past the limit
  // then fails with EFBIG) from this process for the moment of the start.
  struct rlimit saved_limit {};
  struct sigaction saved_action {};
  if (file_size_limit) {
    ::getrlimit(RLIMIT_FSIZE, &saved_limit);
    struct rlimit limit = saved_limit;
    limit.rlim_cur = *file_size_limit;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &saved_action);
  }
  int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  if (file_size_limit) {
    ::setrlimit(RLIMIT_FSIZE, &saved_limit);
    ::sigaction(SIGXFSZ, &saved_action, nullptr);
  }
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  ProcessResult r;
  if (rc != 0) {
    ::close(in[1]);
    ADD_FAILURE() << "spawn failed: " << rc;
    return r;
  }
  if (while_waiting) while_waiting();
  (void)!::write(in[1], stdin_text.data(), stdin_text.size());
  ::close(in[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "telmir did not end";
      return r;
    }
    ::usleep(10000);
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = platform::ReadFileBytes(out_file).value_or("");
  r.err = platform::ReadFileBytes(err_file).value_or("");
  return r;
}

class TelmirProcess : public ::testing::Test {
 protected:
  TelmirProcess() : runtime_env_("XDG_RUNTIME_DIR", runtime_.path().string()) {
    fs::create_directories(modules());
    fs::create_directories(work());
    // A small design database made through the access library.
    design::ConnectionRecord record;
    std::string user, password;
    design::gVsDbName.clear();
    EXPECT_EQ(design::CreateDesignDatabaseFile(db_file()), "");
    EXPECT_EQ(design::ODBC_connect(record, db_file().string(), user, password), 0) << design::ODBC_getErrorText();
    design::StatementDescriptor d;
    design::ResultArray result;
    std::string sql = "CREATE TABLE qvd_system_def_opt (system_key CHAR(15), char_set_info CHAR(15))";
    EXPECT_EQ(design::ODBC_execSQL(d, sql, result), 0);
    EXPECT_EQ(design::ODBC_commit(), 0);
    EXPECT_EQ(design::ODBC_disconnect(record), 0);
  }

  fs::path modules() const { return dir_.path() / "modules"; }
  fs::path work() const { return dir_.path() / "work"; }
  fs::path db_file() const { return dir_.path() / "design.db"; }

  void Request(const std::string& data_source, const std::string& modules_lines) {
    std::ofstream(modules() / "DEMOPROJC.GEN", std::ios::binary)
        << modules_lines << "#|#DATASET=DEMO\r\n#|#DATASOURCE=" << data_source
        << "\r\n#|#DATABASE=\r\n#|#USERNAME=designer\r\n#|#USERLANGUAGE=ENG            \r\n"
           "#|#GENMODE=NEW\r\n#|#TEMPLATEDIRECTORY=/nowhere\\BBLOCK\r\n#|#SERVERSRC=/nowhere\r\n"
           "#|#SERVERENV=\r\n#|#TEMPLATEVERSION=VB4\r\n#|#TGRPSUFFIX=T\r\n#|#PGRPSUFFIX=P\r\n#|#PROJECTTYPE=\r\n";
  }
  std::string CommandLine() const { return "DEMOPROJ,," + modules().string(); }

  // Every file the run left, and what it said, must not hold the password.
  void ExpectPasswordNowhere(const ProcessResult& r, const std::string& password) {
    EXPECT_EQ(r.err.find(password), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find(password), std::string::npos) << r.out;
    for (const auto& e : fs::recursive_directory_iterator(dir_.path())) {
      if (!e.is_regular_file()) continue;
      EXPECT_EQ(platform::ReadFileBytes(e.path()).value_or("").find(password), std::string::npos) << e.path();
    }
  }

  TempDir runtime_;
  ScopedEnv runtime_env_;
  // One ODBC folder for the whole program: the driver manager keeps what it
  // read of the first one.
  OdbcTestEnv& odbc_ = OdbcTestEnv::ForThisProgram();
  TempDir dir_;
};

TEST_F(TelmirProcess, EachJobLogsUnderItsOwnNameAndThePasswordStaysUnwritten) {
  Request(db_file().string(), "#|#MODULE=CUSTOMER\r\n#|#MODULE=ORDERS\r\n");
  ProcessResult r = RunTelmir({CommandLine()}, "Pw-4711-secret\r\n", work());
  // Both jobs fail (the design database holds no modules): the logs say so,
  // and so do the exit status and the closing line.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("PRAVIK Generator: Code generation failed for CUSTOMER, ORDERS; the logs in " +
                       modules().string() + "\\ say why.\n"),
            std::string::npos)
      << r.err;
  for (const char* log : {"customerC.LOG", "ordersC.LOG"}) {
    std::string text = platform::ReadFileBytes(modules() / log).value_or("");
    EXPECT_EQ(text.rfind("Errors during Code Generation.\r\n", 0), 0u) << log << ": " << text;
  }
  EXPECT_NE(r.err.find("PRAVIK Generator:  Generating Module 'ORDERS' ( 2 of  2)"), std::string::npos) << r.err;
  ExpectPasswordNowhere(r, "Pw-4711-secret");
}

TEST_F(TelmirProcess, ADataSourceThatIsMissingEmptyOrNoFileIsRefusedBeforeAnyJob) {
  // Drive D: holds the dataset folder, without its design database.
  fs::create_directories(dir_.path() / "d" / "KIVROD" / "DBASE");
  ScopedEnv drive("PRAVIK_DRIVE_D", (dir_.path() / "d").string());
  struct Case {
    const char* name;
    std::string datasource_line;  // the request's line, CR LF included
    std::string says;
  } cases[] = {
      {"no DATASOURCE line", "", "No data source is given for the design database."},
      {"an empty DATASOURCE", "#|#DATASOURCE=\r\n", "No data source is given for the design database."},
      {"a blank DATASOURCE", "#|#DATASOURCE=   \r\n", "No data source is given for the design database."},
      {"a missing file beside the real one", "#|#DATASOURCE=" + (dir_.path() / "kivrod.mdb").string() + "\r\n",
       "The design database file " + (dir_.path() / "kivrod.mdb").string() + " does not exist."},
      {"a missing file in Windows form", "#|#DATASOURCE=D:\\KIVROD\\DBASE\\KIVROD.MDB\r\n",
       "The design database file D:\\KIVROD\\DBASE\\KIVROD.MDB does not exist."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(modules() / "DEMOPROJC.GEN", std::ios::binary)
        << "#|#MODULE=CUSTOMER\r\n#|#DATASET=DEMO\r\n" << c.datasource_line
        << "#|#USERNAME=\r\n#|#GENMODE=NEW\r\n#|#TEMPLATEVERSION=VB4\r\n";
    ProcessResult r = RunTelmir({CommandLine()}, "Pw-4711-secret\r\n", work());
    EXPECT_EQ(r.status, 1) << r.err;
    // One message, and nothing else: no job started.
    EXPECT_EQ(r.err.rfind("PRAVIK Generator: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("PRAVIK Generator: ", 1), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Generating"), std::string::npos) << r.err;
    // No log, and no file made by the connect, here or in the current folder.
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
      if (e.is_regular_file()) left.push_back(fs::relative(e.path(), dir_.path()).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"design.db", "modules/DEMOPROJC.GEN", "work/stderr.txt",
                                              "work/stdout.txt"}));
    ExpectPasswordNowhere(r, "Pw-4711-secret");
  }
}

TEST_F(TelmirProcess, ARefusedConnectWritesNoLogAndEndsWithAFailureStatus) {
  Request("NoSuchDataSource", "#|#MODULE=CUSTOMER\r\n");
  ProcessResult r = RunTelmir({CommandLine()}, "Pw-4711-secret\r\n", work());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("PRAVIK Generator: "), std::string::npos);
  EXPECT_FALSE(fs::exists(modules() / "customerC.LOG"));
  ExpectPasswordNowhere(r, "Pw-4711-secret");
}

TEST_F(TelmirProcess, AMissingRequestIsReported) {
  ProcessResult r = RunTelmir({CommandLine()}, "pw\r\n", work());
  EXPECT_EQ(r.status, 1);
  // The file as the command line's folder names it.
  EXPECT_NE(r.err.find("Can not open " + modules().string() + "\\DEMOPROJC.GEN\n"), std::string::npos) << r.err;
}

// Started without its command line and without a terminal to ask on, it
// gives its usage before the request it cannot find.
TEST_F(TelmirProcess, WithoutItsCommandLineItGivesItsUsage) {
  ProcessResult r = RunTelmir({}, "", work());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("usage: telmir \"PROJECT,,CLIENT-SOURCE-FOLDER\"", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("Can not open \\C.GEN"), std::string::npos) << r.err;
}

TEST_F(TelmirProcess, ASecondInstanceEndsAtOnceWithoutAWordWhileOneRuns) {
  Request(db_file().string(), "#|#MODULE=CUSTOMER\r\n");
  fs::path second_work = dir_.path() / "second";
  fs::create_directories(second_work);
  // The first telmir holds the generator's window while it waits for its
  // password; a second one started meanwhile ends at once and says nothing.
  ProcessResult first = RunTelmir({CommandLine()}, "pw\r\n", work(), std::nullopt, [&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Looked at, not taken: taking the lock to see would refuse it to telmir.
    while (!platform::shell::IsWindowOpen(platform::shell::kGeneratorWindowTitle)) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the first telmir never took the window";
      ::usleep(10000);
    }
    ProcessResult second = RunTelmir({CommandLine()}, "pw\r\n", second_work);
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(second.out, "");
    EXPECT_FALSE(fs::exists(modules() / "customerC.LOG"));
  });
  // The running one goes on (its job fails: the small design database holds
  // no module).
  EXPECT_EQ(first.status, 1) << first.err;
  EXPECT_TRUE(fs::exists(modules() / "customerC.LOG"));
}

TEST_F(TelmirProcess, TheCommandLineMayComeInPiecesAndTheFolderMayHoldCommas) {
  fs::path folder = dir_.path() / "my modules,v2";
  fs::create_directories(folder);
  std::ofstream(folder / "PC.GEN", std::ios::binary)
      << "#|#MODULE=CUST\r\n#|#DATASOURCE=" << db_file().string() << "\r\n#|#GENMODE=NEW\r\n";
  ProcessResult r = RunTelmir({"P,,"+ (dir_.path() / "my").string(), "modules,v2"}, "pw\r\n", work());
  EXPECT_EQ(r.status, 1) << r.err;  // the job ran and failed: no module CUST
  EXPECT_TRUE(fs::exists(folder / "custC.LOG"));
}

// A folder with blanks comes as one quoted argument, as a shell passes
// "DEMOPROJ,,/path/with blank"; the launcher's text of it says the same.
TEST_F(TelmirProcess, AQuotedCommandLineIsOneArgumentWithItsBlanks) {
  const fs::path folder = dir_.path() / "with blank";
  fs::create_directories(folder);
  std::ofstream(folder / "PC.GEN", std::ios::binary)
      << "#|#MODULE=CUST\r\n#|#DATASOURCE=" << db_file().string() << "\r\n#|#GENMODE=NEW\r\n";
  const std::string line = "P,," + folder.string();
  for (const bool launcher : {false, true}) {
    SCOPED_TRACE(launcher);
    fs::remove(folder / "custC.LOG");
    ScopedEnv text(platform::shell::kCommandLineVariable,
                   launcher ? std::optional<std::string>("\"" + line + "\"") : std::nullopt);
    ProcessResult r = RunTelmir({line}, "pw\r\n", work());
    EXPECT_EQ(r.status, 1) << r.err;  // the job ran and failed: no module CUST
    EXPECT_EQ(r.err.find("Can not open"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(folder / "custC.LOG")) << r.err;
  }
}

// The demo design database KIVROD, loaded by the system's loader.
class TelmirOnDemo : public TelmirProcess {
 protected:
  TelmirOnDemo() {
    design::ConnectionRecord record;
    std::string user, password;
    EXPECT_EQ(design::CreateDesignDatabaseFile(demo_db()), "");
    EXPECT_EQ(design::ODBC_connect(record, demo_db().string(), user, password), 0) << design::ODBC_getErrorText() << "|" << design::gVsConnectRefusal << "|" << design::gVsConnectResult;
    design::gVsStructFilePath = std::string(PRAVIK_SOURCE_DIR) + "/design/templates/DSETINFO/KIVROD";
    EXPECT_EQ(design::ODBC_loadTableStructureFile("DATA_TO_DBASE"), 0) << design::ODBC_getErrorText();
    EXPECT_EQ(design::ODBC_disconnect(record), 0);
  }
  fs::path demo_db() const { return dir_.path() / "kivrod.db"; }
  virtual std::string Templates() const { return std::string(PRAVIK_SOURCE_DIR) + "/design/templates/BBLOCK"; }
  // Runs a statement on the demo design database.
  void Exec(const std::string& sql) {
    design::ConnectionRecord record;
    std::string user, password;
    ASSERT_EQ(design::ODBC_connect(record, demo_db().string(), user, password), 0) << design::ODBC_getErrorText();
    design::StatementDescriptor d;
    design::ResultArray result;
    std::string text = sql;
    EXPECT_EQ(design::ODBC_execSQL(d, text, result), 0) << design::ODBC_getErrorText();
    EXPECT_EQ(design::ODBC_commit(), 0);
    EXPECT_EQ(design::ODBC_disconnect(record), 0);
  }
  std::string DemoLog(const std::string& prefix) const {
    return platform::ReadFileBytes(modules() / (prefix + "C.LOG")).value_or("<none>");
  }
};

TEST_F(TelmirOnDemo, AnExistingModuleSucceedsAndAnUnknownOneFailsUnderItsOwnName) {
  // A select-table module of a web run needs no generation step; the web
  // run reads the common texts in the (padded) user language first.
  Request(demo_db().string(), "#|#MODULE=CUSTLST\r\n#|#MODULE=NOSUCHMOD\r\n");
  std::string request = platform::ReadFileBytes(modules() / "DEMOPROJC.GEN").value();
  request.replace(request.find("TEMPLATEVERSION=VB4"), 19, "TEMPLATEVERSION=VBS20");
  std::ofstream(modules() / "DEMOPROJC.GEN", std::ios::binary) << request;

  ProcessResult r = RunTelmir({CommandLine()}, "Pw-4711-secret\r\n", work());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Code generation failed for NOSUCHMOD;"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("CUSTLST;"), std::string::npos) << r.err;
  std::string ok = DemoLog("custlst");
  EXPECT_EQ(ok.rfind("Code Generation ok.\r\nStarted: ", 0), 0u) << ok;
  EXPECT_NE(ok.find("\r\nCode generated for environment: HTML and VBScript 2.0.\r\n\r\n"
                    "Input requested to be taken from code templates.\r\n"
                    "Log status: Design DB read and analyzed.\r\n"),
            std::string::npos)
      << ok;
  std::string failed = DemoLog("nosuchmod");
  EXPECT_EQ(failed.rfind("Errors during Code Generation.\r\nError in procedure qvd_screen_general_GetRec.\r\n", 0), 0u)
      << failed;
  ExpectPasswordNowhere(r, "Pw-4711-secret");
}

// The select-table module CUSTLST in the program as shipped: the job reads
// its earlier design, builds the lists of its client files and compares its
// selection fields with the earlier run.
TEST_F(TelmirOnDemo, ASelectTableJobBuildsItsListsAndComparesItsFields) {
  Request(demo_db().string(), "#|#MODULE=CUSTLST\r\n");
  RunTelmir({CommandLine()}, "\r\n", work());
  const std::string log = DemoLog("custlst");
  EXPECT_NE(log.find("Log status: STAB old info retrieved.\r\n"
                     "Log status: STAB form events initialized.\r\n"
                     "Log status: STAB C.BAS events initialized.\r\n"
                     "Log status: STAB O.BAS events initialized.\r\n"
                     "Log status: STAB TP part client events initialized.\r\n"
                     "Log status: STAB internal DB indexes set.\r\n"
                     "Log status: STAB old info regarding fields analyzed.\r\n"),
            std::string::npos)
      << log;
}

// A client module generated by the program as shipped into the client
// source folder, and what the tests of its files share.
class TelmirModule : public TelmirOnDemo {
 protected:
  virtual std::string Version() const = 0;
  bool Vb432() const { return Version() == "VB432"; }
  // The client files of the module in this style.
  virtual std::vector<std::string> ClientFiles() const = 0;

  // Generates `module` in `mode`; expects the job to succeed and returns its
  // log.
  std::string GenerateModule(const std::string& module, const std::string& mode) {
    ProcessResult r = RunModules({module}, mode);
    const std::string log = DemoLog(Lower(module));
    EXPECT_EQ(r.status, 0) << r.err << log;
    EXPECT_EQ(log.rfind("Code Generation ok.\r\n", 0), 0u) << log;
    return log;
  }
  // Runs the program on a request for `modules` in `mode`.
  ProcessResult RunModules(const std::vector<std::string>& modules_asked, const std::string& mode) {
    std::string lines;
    for (const std::string& m : modules_asked) lines += "#|#MODULE=" + m + "\r\n";
    Request(demo_db().string(), lines);
    std::string request = platform::ReadFileBytes(modules() / "DEMOPROJC.GEN").value();
    request.replace(request.find("GENMODE=NEW"), 11, "GENMODE=" + mode);
    request.replace(request.find("TEMPLATEVERSION=VB4"), 19, "TEMPLATEVERSION=" + Version());
    request.replace(request.find("/nowhere\\BBLOCK"), 15, Templates());
    std::ofstream(modules() / "DEMOPROJC.GEN", std::ios::binary) << request;
    return RunTelmir({CommandLine()}, "\r\n", work());
  }
  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
  // Every entry of the modules folder but the request and the logs: a
  // file's bytes, or what else the entry is.
  std::map<std::string, std::string> FolderEntries() const {
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::directory_iterator(modules())) {
      const std::string name = e.path().filename().string();
      if (name == "DEMOPROJC.GEN" || name.find(".LOG") != std::string::npos) continue;
      const fs::file_type type = fs::symlink_status(e.path()).type();
      entries[name] = type == fs::file_type::symlink     ? "<link to " + fs::read_symlink(e.path()).string() + ">"
                      : type == fs::file_type::regular   ? platform::ReadFileBytes(e.path()).value_or("<unread>")
                      : type == fs::file_type::directory ? "<folder>"
                                                         : "<other>";
    }
    return entries;
  }
  // The modules folder holds what it held (logs aside), entry by entry.
  void ExpectFolderEntries(const std::map<std::string, std::string>& before) const {
    const auto after = FolderEntries();
    for (const auto& [name, entry] : after) EXPECT_TRUE(before.count(name) && before.at(name) == entry) << name;
    EXPECT_EQ(after.size(), before.size());
  }
  std::string File(const std::string& name) const {
    return platform::ReadFileBytes(modules() / name).value_or("<missing " + name + ">");
  }
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const std::string& f : ClientFiles()) files[f] = File(f);
    return files;
  }
  // Every form file parses as a form description, every Basic file has
  // balanced blocks and complete statements, and no placeholder is left.
  void ExpectWellFormed(const std::vector<std::string>& placeholders) const {
    for (const std::string& f : ClientFiles()) {
      if (f.find(".FRX") != std::string::npos) continue;
      const std::string text = File(f);
      EXPECT_EQ(generator::testing::BlockFault(text), "") << f;
      EXPECT_EQ(generator::testing::FormPropertyFault(text), "") << f;
      EXPECT_EQ(generator::testing::IncompleteStatement(text), "") << f;
      for (const std::string& word : placeholders) EXPECT_EQ(text.find(word), std::string::npos) << f << ": " << word;
    }
    // The procedures that the files call by the module's prefix are all
    // defined in them, with the arguments they are called with.
    std::map<std::string, std::string> basic;
    for (const std::string& f : ClientFiles())
      if (f.find(".FRX") == std::string::npos) basic[f] = File(f);
    const std::string first = ClientFiles().front();  // "<prefix>B.FRM"
    EXPECT_EQ(generator::testing::PrefixedCallFaults(basic, first.substr(0, first.size() - 5)),
              std::vector<std::string>{});
  }
  // A hand-written line after "Option Explicit" of every Basic part.
  void AddHandWrittenLines() {
    for (const std::string& f : ClientFiles()) {
      if (f.find(".FRX") != std::string::npos) continue;
      std::string text = File(f);
      const std::size_t at = text.find("Option Explicit\r\n");
      ASSERT_NE(at, std::string::npos) << f;
      text.insert(at + 17, kHandWritten);
      std::ofstream(modules() / f, std::ios::binary) << text;
    }
  }
  static constexpr const char* kHandWritten = "' kept by hand: \"x\" & y\r\n";

  // Every file the job left in the modules folder but the request (the
  // generated files, the working copies of the templates, the log), by
  // name; in the log the times and the folder of this run are masked.
  std::map<std::string, std::string> WrittenFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(modules())) {
      const std::string name = e.path().filename().string();
      if (name == "DEMOPROJC.GEN") continue;
      std::string text = platform::ReadFileBytes(e.path()).value_or("");
      if (name.size() > 4 && name.substr(name.size() - 4) == ".LOG") text = MaskedLog(text);
      files[name] = text;
    }
    return files;
  }
  std::string MaskedLog(std::string text) const {
    for (std::size_t at = 0; (at = text.find(modules().string(), at)) != std::string::npos;)
      text.replace(at, modules().string().size(), "<modules>");
    for (const std::string& head : {std::string("Started: "), std::string("Ended: ")}) {
      for (std::size_t at = 0; (at = text.find(head, at)) != std::string::npos;) {
        at += head.size();
        const std::size_t end = text.find('.', at);
        if (end == std::string::npos) break;
        text.replace(at, end - at, "<time>");
      }
    }
    const std::size_t seconds = text.find("\r\nSeconds: ");
    if (seconds != std::string::npos) {
      const std::size_t at = seconds + 11, end = text.find("\r\n", at);
      if (end != std::string::npos) text.replace(at, end - at, "<n>");
    }
    return text;
  }
  // Compares the files of the job with the golden files of `set` byte for
  // byte: the same names, the same bytes. With PRAVIK_GOLDEN_CANDIDATES set
  // every file that differs or is missing is written beside the golden
  // files as <name>.candidate, to be read against the rules (golden/README.md)
  // before it takes the golden file's place; the test fails all the same.
  void ExpectGoldenFiles(const std::string& set) const {
    const fs::path folder = fs::path(PRAVIK_SOURCE_DIR) / "design/generator/app/tests/golden" / set;
    const auto actual = WrittenFiles();
    std::map<std::string, std::string> golden;
    if (fs::is_directory(folder))
      for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.find(".candidate") == std::string::npos) golden[name] = platform::ReadFileBytes(e.path()).value_or("");
      }
    std::vector<std::string> names, golden_names;
    for (const auto& [name, text] : actual) names.push_back(name);
    for (const auto& [name, text] : golden) golden_names.push_back(name);
    EXPECT_EQ(names, golden_names) << set;
    const bool candidates = std::getenv("PRAVIK_GOLDEN_CANDIDATES") != nullptr;
    for (const auto& [name, text] : actual) {
      const auto it = golden.find(name);
      const bool same = it != golden.end() && it->second == text;
      EXPECT_TRUE(same) << set << "/" << name << " differs from its golden file";
      if (!same && candidates) {
        fs::create_directories(folder);
        std::ofstream(folder / (name + ".candidate"), std::ios::binary) << text;
      }
    }
  }
};

// CUSTMAS with three extended forms in VB4 (a field moved from form 1 to
// each of forms 2 and 3): every name the files use with the module's prefix,
// procedures and arrays alike, is declared in them, each form declares its
// instances once, and each form's file and procedures carry its own number.
class TelmirExtendedForms : public TelmirModule {
 protected:
  std::string Version() const override { return "VB4"; }
  std::vector<std::string> ClientFiles() const override {
    return {"custmasB.FRM", "custmas1.FRM", "custmas2.FRM", "custmas3.FRM", "custmasC.BAS", "custmasO.BAS"};
  }
};

TEST_F(TelmirExtendedForms, EveryPrefixedNameIsDeclaredAndEachFormIsItsOwn) {
  for (const char* n : {"2", "3"})
    Exec(std::string("UPDATE qvd_screen_panels SET description = 'Page ") + n + "', border_label = 'Page " + n +
         "' WHERE module_name = 'CUSTMAS' AND panel_name = 'WOLK_PC_DBOX_E" + n + "'");
  Exec("UPDATE qvd_screen_fldpan SET panel_name = 'WOLK_PC_DBOX_E2' WHERE module_name = 'CUSTMAS' AND "
       "column_name = 'CU_NOTE'");
  Exec("UPDATE qvd_screen_fldpan SET panel_name = 'WOLK_PC_DBOX_E3' WHERE module_name = 'CUSTMAS' AND "
       "column_name = 'CU_TOTAL_AMOUNT'");
  for (const char* mode : {"NEW", "OLD"}) {
    SCOPED_TRACE(mode);
    GenerateModule("CUSTMAS", mode);
    ExpectWellFormed({"Z_MTAB_A80_Z"});
    const std::string control = File("custmasC.BAS");
    for (const std::string n : {"1", "2", "3"}) {
      SCOPED_TRACE(n);
      const std::string f = "custmas" + n;
      for (const std::string& line : {"     Global " + f + "_comm() As MTAB_EXT_comm_def\r\n",
                                      "     Dim " + f + "_save() As String\r\n",
                                      "     Global " + f + "_form() As New " + f + "\r\n",
                                      "     Global " + f + "_curr_cntrl() As control\r\n"}) {
        const std::size_t at = control.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        EXPECT_EQ(control.find(line, at + 1), std::string::npos) << line;
      }
      const std::string form = File(f + ".FRM");
      EXPECT_NE(form.find("Attribute VB_Name = \"" + f + "\"\r\n"), std::string::npos);
      EXPECT_NE(control.find("Sub custmasc_ActE" + n + "()"), std::string::npos);
    }
    EXPECT_NE(File("custmas2.FRM").find("bas__cu_note"), std::string::npos);
    EXPECT_NE(File("custmas3.FRM").find("bas__cu_total_amount"), std::string::npos);
    EXPECT_NE(File("custmas2.FRM"), File("custmas3.FRM"));
  }
}

// An earlier file of the module that is a link (to a file outside the
// folder that only its owner may read, the earlier file with a procedure
// more), a folder or a pipe: mode OLD does not read it, the job fails with a
// message that names it, and nothing is written: what the link names is
// copied nowhere.
struct EarlierFileCase {
  const char* name;
  const char* version;
  const char* file;
  const char* planted;  // "link", "folder" or "pipe"
  const char* says;     // what the message says the file is
};

class TelmirEarlierFiles : public TelmirModule, public ::testing::WithParamInterface<EarlierFileCase> {
 protected:
  std::string Version() const override { return GetParam().version; }
  std::vector<std::string> ClientFiles() const override { return {"custmasB.FRM", "custmasC.BAS"}; }
};

TEST_P(TelmirEarlierFiles, AreNotReadAndNothingIsWritten) {
  const EarlierFileCase& c = GetParam();
  GenerateModule("CUSTMAS", "NEW");
  const fs::path secret = dir_.path() / "outside" / "secret.BAS";
  fs::create_directories(secret.parent_path());
  // The link names a copy of the earlier file with a procedure of its own.
  std::ofstream(secret, std::ios::binary) << File(c.file) << "Sub SecretProcedure()\r\nEnd Sub\r\n";
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path planted = modules() / c.file;
  fs::remove(planted);
  if (std::string(c.planted) == "link") fs::create_symlink(secret, planted);
  if (std::string(c.planted) == "folder") fs::create_directory(planted);
  if (std::string(c.planted) == "pipe") ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
  const auto before = FolderEntries();

  const ProcessResult r = RunModules({"CUSTMAS"}, "OLD");
  const std::string log = DemoLog("custmas");
  EXPECT_EQ(r.status, 1) << log;
  EXPECT_EQ(log.rfind("Errors during Code Generation.\r\nThe earlier file " + modules().string() + "\\" + c.file +
                          " is " + c.says + ", not a regular file: it is not read, and no file of the module is "
                          "written.\r\n",
                      0),
            0u)
      << log;
  ExpectFolderEntries(before);
  for (const auto& e : fs::directory_iterator(modules()))
    if (fs::is_regular_file(fs::symlink_status(e.path())))
      EXPECT_EQ(platform::ReadFileBytes(e.path()).value_or("").find("SecretProcedure"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Plants, TelmirEarlierFiles,
    ::testing::Values(EarlierFileCase{"control_module_link", "VB4", "custmasC.BAS", "link", "a link"},
                      EarlierFileCase{"database_module_link", "VB4", "custmasO.BAS", "link", "a link"},
                      EarlierFileCase{"extended_form_link", "VB4", "custmas1.FRM", "link", "a link"},
                      EarlierFileCase{"form_folder", "VB4", "custmasB.FRM", "folder", "a folder"},
                      EarlierFileCase{"entity_class_link", "VB432", "custmasD.CLS", "link", "a link"},
                      EarlierFileCase{"form_pipe", "VB432", "custmasB.FRM", "pipe", "a device or a pipe"},
                      EarlierFileCase{"web_page_link", "VBS20", "custmasH.HTM", "link", "a link"},
                      EarlierFileCase{"web_layout_folder", "VBS20", "custmasL.ALX", "folder", "a folder"}),
    [](const ::testing::TestParamInfo<EarlierFileCase>& info) {
      return std::string(info.param.name) + "_" + info.param.version;
    });

// Two modules of one request with one short name, letter case aside: each
// would write the other's files and log. The request is refused before any
// module is read or written, with a message in the project's log; a module
// named twice is no clash.
class TelmirShortNameClash : public TelmirModule, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Version() const override { return "VB4"; }
  std::vector<std::string> ClientFiles() const override { return {"custmasB.FRM", "custmasC.BAS"}; }
};

TEST_P(TelmirShortNameClash, RefusesTheRequestBeforeAnythingIsWritten) {
  GenerateModule("CUSTMAS", "NEW");
  Exec(std::string("UPDATE qvd_screen_general SET pc_shortname = '") + GetParam() + "' WHERE module_name = 'CUSTLST'");
  const auto before = FolderEntries();
  const std::string earlier_log = DemoLog("custmas");
  const ProcessResult r = RunModules({"CUSTMAS", "CUSTLST"}, "OLD");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Code generation failed for DEMOPROJ;"), std::string::npos) << r.err;
  const std::string log = platform::ReadFileBytes(modules() / "DEMOPROJC.LOG").value_or("<none>");
  EXPECT_EQ(log.rfind("Errors during Code Generation.\r\nDesign modules CUSTMAS and CUSTLST have one short name, "
                      "'custmas' (letter case aside): each would write the files of the other. No module of the "
                      "request is generated.\r\n",
                      0),
            0u)
      << log;
  ExpectFolderEntries(before);
  EXPECT_EQ(DemoLog("custmas"), earlier_log);
  EXPECT_FALSE(fs::exists(modules() / "custlstC.LOG"));

  // The same module twice is generated, twice.
  EXPECT_EQ(RunModules({"CUSTMAS", "custmas"}, "OLD").status, 0);
  EXPECT_EQ(DemoLog("custmas").rfind("Code Generation ok.\r\n", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(ShortNames, TelmirShortNameClash, ::testing::Values("custmas", "CUSTMAS", "CustMas"));

// The master-table module CUSTMAS with the VB4 templates, for the runs that
// fail as on a full disk.
class TelmirCustmasFullDisk : public TelmirModule {
 protected:
  std::string Version() const override { return "VB4"; }
  std::vector<std::string> ClientFiles() const override {
    return {"custmasB.FRM", "custmas1.FRM", "custmasC.BAS", "custmasO.BAS"};
  }
};

// The master-table module CUSTMAS, in both client styles.
class TelmirCustmas : public TelmirModule, public ::testing::WithParamInterface<std::string> {
 protected:
  std::string Version() const override { return GetParam(); }
  void Generate(const std::string& mode) { GenerateModule("CUSTMAS", mode); }
  std::vector<std::string> ClientFiles() const override {
    if (Vb432()) return {"custmasB.FRM", "custmasB.FRX", "custmasC.BAS", "custmasO.BAS", "custmasD.CLS"};
    return {"custmasB.FRM", "custmas1.FRM", "custmasC.BAS", "custmasO.BAS"};
  }
  void ExpectWellFormed() const { TelmirModule::ExpectWellFormed({"Z_MTAB_A80_Z"}); }
  // The files as a run in mode OLD leaves them: the run that writes a field's
  // procedures puts an empty line in the validation region of a field without
  // a check (cu_note and cu_total_amount), which mode OLD empties and leaves
  // empty.
  static std::map<std::string, std::string> AsOldRunsLeaveThem(std::map<std::string, std::string> files) {
    for (auto& [name, text] : files)
      for (const std::string column : {"cu_note", "cu_total_amount"}) {
        const std::string line = "_" + column + "_VALIDATION*_ *)\r\n\r\n'(* _..Zpost_";
        for (std::size_t at = 0; (at = text.find(line, at)) != std::string::npos;)
          text.erase(at + line.find("\r\n\r\n") + 2, 2);
      }
    return files;
  }
};


// Checked against the rules of the form emitters: the key field of CUSTMAS
// (customer.customer_id, input length 10, label "Customer ID" of 11
// characters, row 270, column 136, input order 1).
TEST_P(TelmirCustmas, NewFilesHoldTheControlsProceduresAndBlocksOfTheDesign) {
  Generate("NEW");
  ExpectWellFormed();
  const std::string form = File("custmasB.FRM");
  const std::string control = Vb432() ? "customer_customer_id" : "bas__customer_id";
  const std::size_t begin = form.find("Begin VB.TextBox " + control + " \r\n");
  ASSERT_NE(begin, std::string::npos) << form;
  const std::string block = form.substr(begin, form.find("      End\r\n", begin) - begin);
  // Left: the column position plus the label (VB4), the two-column layout
  // (VB432); Top 60 above the row; Width 160 a character; tab order 100 on.
  EXPECT_NE(block.find(Vb432() ? "Left            = 1290\r\n" : "Left            = 1456\r\n"), std::string::npos)
      << block;
  EXPECT_NE(block.find("Top             = 210\r\n"), std::string::npos) << block;
  EXPECT_NE(block.find("Width           = 1600\r\n"), std::string::npos) << block;
  EXPECT_NE(block.find("TabIndex        = 101\r\n"), std::string::npos) << block;
  EXPECT_NE(block.find("MaxLength       = 10\r\n"), std::string::npos) << block;
  // The template block has no Enabled line: one goes before its End line.
  EXPECT_NE(block.find("\r\n         Enabled = -1   'True\r\n"), std::string::npos) << block;
  const std::size_t label = form.find("Begin VB.Label t_" + control + " \r\n");
  ASSERT_NE(label, std::string::npos);
  const std::string label_block = form.substr(label, form.find("      End\r\n", label) - label);
  EXPECT_NE(label_block.find("Caption         = \"Customer ID\"\r\n"), std::string::npos) << label_block;
  EXPECT_NE(label_block.find("Left            = 136\r\n"), std::string::npos) << label_block;
  EXPECT_NE(label_block.find("Top             = 270\r\n"), std::string::npos) << label_block;
  EXPECT_NE(label_block.find("Width           = 1320\r\n"), std::string::npos) << label_block;
  // The display field of the related table company is disabled and named
  // for its slot (VB4) or its table (VB432).
  const std::string display = Vb432() ? "company_co_phone_no" : "SR01_co_phone_no";
  const std::size_t shown = form.find("Begin VB.TextBox " + display + " \r\n");
  ASSERT_NE(shown, std::string::npos);
  EXPECT_NE(form.substr(shown, 400).find("Enabled = 0   'False"), std::string::npos);
  // Its event procedures: none for a display field; the key's Change with
  // the upper-casing block (the column has UPCASE "Y") under VB4 only.
  EXPECT_EQ(form.find("Sub " + display + "_"), std::string::npos);
  EXPECT_NE(form.find("Private Sub " + control + "_LostFocus()"), std::string::npos);
  const std::string upcase = "'(* _Zupcase_" + control + "_.._ *)\r\n    CurrStart = " + control + ".SelStart\r\n";
  EXPECT_EQ(form.find(upcase) != std::string::npos, !Vb432());
  if (!Vb432()) EXPECT_NE(form.find("    Const window_id = \"Customers\"\r\n"), std::string::npos);
  // The database module reads the related table by its key from the
  // customer's foreign key, and the entity class has a property pair for
  // each column.
  const std::string module = File("custmasO.BAS");
  EXPECT_NE(module.find(Vb432() ? "Public Function custmaso_GetRel_company(" : "Function custmaso_GetRel_company("),
            std::string::npos);
  EXPECT_NE(module.find(Vb432() ? "pVsParam(1) = aVoDBEntity.customer_comp_name_id\r\n"
                                : "par(1) = custmasc_GetVal(\"DATA\", \"customer\", \"comp_name_id\", p_curr_indx)\r\n"),
            std::string::npos);
  // The statements of the database module use the variables that its
  // procedures declare.
  for (const char* variable : {"pVsSQL", "sSQL", "vParams"}) EXPECT_EQ(module.find(variable), std::string::npos);
  const std::vector<std::string> declared =
      Vb432() ? std::vector<std::string>{"pVsStmt", "pVsPkeyStmt", "pVsOrderBy", "pVsParam()", "pVsResultArea()"}
              : std::vector<std::string>{"pVsStmt", "t_pkey_stmt", "t_order_by", "par()", "result()"};
  const std::size_t get = module.find("Function custmaso_GetRecord(");
  ASSERT_NE(get, std::string::npos);
  for (const std::string& v : declared)
    EXPECT_NE(module.find("    Dim " + v + " As String\r\n", get), std::string::npos) << v;
  if (Vb432()) {
    EXPECT_EQ(File("custmasB.FRX"), platform::ReadFileBytes(Templates() + "/VB432/MTABVB_B.FRX").value());
    const std::string entity = File("custmasD.CLS");
    EXPECT_NE(entity.find("Public Property Get customer_cu_street"), std::string::npos);
    EXPECT_NE(entity.find("Public Property Let customer_cu_street"), std::string::npos);
  } else {
    // The extended form 1 and its seven procedures in the control module.
    EXPECT_NE(File("custmas1.FRM").find("Begin VB.TextBox bas__cu_street \r\n"), std::string::npos);
    const std::string control_module = File("custmasC.BAS");
    for (const char* proc : {"Sub custmasc_ActE1", "Sub custmasc_CalculateE1", "Sub custmasc_FromFormE1",
                             "Function custmasc_GetValE1", "Sub custmasc_LoadNewE1", "Function custmasc_PutValE1",
                             "Sub custmasc_ToFormE1"})
      EXPECT_NE(control_module.find(proc), std::string::npos) << proc;
    EXPECT_NE(control_module.find("    custmas1_form(p_curr_indx)!bas__cu_street = custmasc_GetVal(\"DATA\", "
                                  "\"customer\", \"cu_street\", p_calling_indx)\r\n"),
              std::string::npos);
  }
}

// Generated in mode OLD twice after NEW, the third run equals the second;
// hand-written lines outside the markers survive.
TEST_P(TelmirCustmas, OldRunsKeepHandWrittenLinesAndSettle) {
  Generate("NEW");
  AddHandWrittenLines();
  Generate("OLD");
  const auto second = Files();
  for (const auto& [name, text] : second)
    if (name.find(".FRX") == std::string::npos)
      EXPECT_NE(text.find(kHandWritten), std::string::npos) << name;
  ExpectWellFormed();
  Generate("OLD");
  EXPECT_EQ(Files(), second);
}

// A field taken off the form and another moved from the extended form to
// the main form: in mode OLD the dropped control and its procedures go, the
// moved one comes, the related-table slot and the hand-written lines stay,
// and a further run changes nothing.
TEST_P(TelmirCustmas, AChangedDesignIsMergedIntoTheEarlierFiles) {
  Generate("NEW");
  AddHandWrittenLines();
  Exec("DELETE FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND column_name = 'CU_PHONE_NO'");
  Exec("UPDATE qvd_screen_fldpan SET panel_name = 'WOLK_PC_DBOX_BP', pc_row_pos = '2300' WHERE module_name = "
       "'CUSTMAS' AND column_name = 'CU_NOTE'");
  Generate("OLD");
  ExpectWellFormed();
  const std::string form = File("custmasB.FRM");
  const std::string dropped = Vb432() ? "customer_cu_phone_no" : "bas__cu_phone_no";
  const std::string moved = Vb432() ? "customer_cu_note" : "bas__cu_note";
  EXPECT_EQ(form.find(dropped), std::string::npos);
  EXPECT_NE(form.find("Begin VB.TextBox " + moved + " \r\n"), std::string::npos);
  EXPECT_NE(form.find("Private Sub " + moved + "_LostFocus()"), std::string::npos);
  // The moved field has no check: the run that writes its procedures puts
  // an empty line in its validation region.
  EXPECT_NE(form.find("'(* _Zpost_" + moved + "_VALIDATION*_ *)\r\n\r\n'(* _..Zpost_" + moved + "_VALIDATION%_ *)"),
            std::string::npos);
  if (!Vb432()) EXPECT_EQ(File("custmas1.FRM").find(moved), std::string::npos);
  EXPECT_NE(form.find(Vb432() ? "company_co_phone_no" : "SR01_co_phone_no"), std::string::npos);
  for (const auto& [name, text] : Files())
    if (name.find(".FRX") == std::string::npos)
      EXPECT_NE(text.find(kHandWritten), std::string::npos) << name;
  // The related table keeps its one read procedure.
  const std::string module = File("custmasO.BAS");
  const std::string head = "Function custmaso_GetRel_company(";
  const std::size_t read = module.find(head);
  ASSERT_NE(read, std::string::npos);
  EXPECT_EQ(module.find(head, read + 1), std::string::npos);
  const auto merged = Files();
  Generate("OLD");
  EXPECT_EQ(Files(), AsOldRunsLeaveThem(merged));
}

// Every file of CUSTMAS generated NEW against its golden file; generated
// OLD over them, the files stay as they are but for the empty validation
// lines of the fields without a check, and so they do in a further run.
TEST_P(TelmirCustmas, NewFilesEqualTheirGoldenFilesAndOldRunsSettle) {
  Generate("NEW");
  ExpectGoldenFiles("custmas_" + Version());
  ExpectWellFormed();
  const auto fresh = AsOldRunsLeaveThem(WrittenFiles());
  EXPECT_NE(fresh, WrittenFiles());
  Generate("OLD");
  const auto old = WrittenFiles();
  for (const auto& [name, text] : old)
    if (name.find(".LOG") == std::string::npos) EXPECT_EQ(text, fresh.at(name)) << name;
  Generate("OLD");
  EXPECT_EQ(WrittenFiles(), old);
}

// Database names the dictionary holds delimited, of the main table's
// columns, the related table and its columns: the database module's
// statements put each between the run-time quotes as its identifier, so
// every line stays one Basic statement and the SQL quotes the name once.
TEST_P(TelmirCustmas, DelimitedDatabaseNamesStandBetweenTheRunTimeQuotes) {
  const struct {
    const char* table;
    const char* column;
    const char* name;
  } names[] = {{"CUSTOMER", "CU_PHONE_NO", "Phone No"},
               {"CUSTOMER", "CUSTOMER_ID", "Customer Id"},
               {"COMPANY", "CO_PHONE_NO", "Company Phone"},
               {"COMPANY", "COMP_NAME_ID", "Company Id"}};
  for (const auto& n : names)
    Exec(std::string("UPDATE qvd_libdef_fields SET col_name_long = '\"") + n.name + "\"' WHERE table_name = '" +
         n.table + "' AND column_name = '" + n.column + "'");
  Exec("UPDATE qvd_libdef_relations SET table_name_long = '\"Company Table\"' WHERE table_name = 'COMPANY'");
  Generate("NEW");
  ExpectWellFormed();
  const std::string module = File("custmasO.BAS");
  for (const char* name : {"Phone No", "Customer Id", "Company Phone", "Company Id", "Company Table"}) {
    EXPECT_NE(module.find(std::string(") & \"") + name + "\" & Trim$("), std::string::npos) << name;
    EXPECT_EQ(module.find(std::string("\"\"") + name + "\"\""), std::string::npos) << name;
  }
  // The fetched values are taken by the column's label, the identifier.
  EXPECT_NE(module.find(Vb432() ? "Call WOLK_GetDBResultValue(pVsResultArea(), \"PHONE NO\", pVsTmpData)"
                                : "Call ODBC_resultCol2str(result(),\"COMPANY PHONE\",t_tmp_data)"),
            std::string::npos);
  EXPECT_EQ(generator::testing::BasicLineFault(module), "");
}

INSTANTIATE_TEST_SUITE_P(Styles, TelmirCustmas, ::testing::Values("VB4", "VB432"));

// A run that fails because its files cannot be written (a full disk) says so
// in the log of the job: the log of an earlier run that went well does not
// stay, also where the new log itself does not fit whole.
TEST_F(TelmirCustmasFullDisk, TheLogOfTheRunReplacesTheEarlierOne) {
  GenerateModule("CUSTMAS", "NEW");
  ASSERT_EQ(DemoLog("custmas").rfind("Code Generation ok.\r\n", 0), 0u);
  for (const rlim_t limit : {rlim_t{64}, rlim_t{4096}}) {
    SCOPED_TRACE(limit);
    fs::remove(modules() / "MTABMAIN.FRM");
    ProcessResult r = RunTelmir({CommandLine()}, "\r\n", work(), limit);
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string log = DemoLog("custmas");
    EXPECT_EQ(log.rfind("Errors during Code Generation.\r\n", 0), 0u) << log;
    if (limit > 64) EXPECT_NE(log.find("Error during write to file "), std::string::npos) << log;
  }
}

// The web client of CUSTMAS: the layout and the page of a VBS20 run.
class TelmirWeb : public TelmirModule {
 protected:
  std::string Version() const override { return "VBS20"; }
  std::vector<std::string> ClientFiles() const override { return {"custmasL.ALX", "custmasH.HTM"}; }
  std::string Generate(const std::string& mode) { return GenerateModule("CUSTMAS", mode); }
  // The page parses and nests, the layout is well formed, and no
  // placeholder of the templates is left.
  void ExpectSound() const {
    EXPECT_EQ(generator::web::testing::HtmlNestingFault(File("custmasH.HTM")), "");
    EXPECT_EQ(generator::web::testing::LayoutFault(File("custmasL.ALX")), "");
    for (const std::string& f : ClientFiles())
      for (const char* word : {"MTABWEB", "Z_MTAB_", "ZxMTABx", "ZxFNAMEx", "ZxKNAMEx"})
        EXPECT_EQ(File(f).find(word), std::string::npos) << f << ": " << word;
  }
  // A hand-written script line in the layout and a paragraph in the page.
  void AddHandWrittenLines() {
    std::string layout = File("custmasL.ALX");
    const std::size_t at = layout.find("Dim gVsServerModule\r\n");
    ASSERT_NE(at, std::string::npos);
    layout.insert(at, kHandScript);
    std::ofstream(modules() / "custmasL.ALX", std::ios::binary) << layout;
    std::string page = File("custmasH.HTM");
    const std::size_t body = page.find("</BODY>");
    ASSERT_NE(body, std::string::npos);
    page.insert(body, kHandPage);
    std::ofstream(modules() / "custmasH.HTM", std::ios::binary) << page;
  }
  static constexpr const char* kHandScript = "Dim gVsKeptByHand\r\n";
  static constexpr const char* kHandPage = "<P>kept by hand</P>\r\n";
};

// Generated NEW, the two files equal their golden files and are sound;
// generated OLD over them with hand-written lines, only those lines differ,
// and a further run changes nothing.
TEST_F(TelmirWeb, NewFilesEqualTheirGoldenFilesAndOldRunsKeepHandWrittenLines) {
  const std::string log = Generate("NEW");
  EXPECT_NE(log.find("Log status: MTAB old info retrieved.\r\n"
                     "Log status: MTAB form events initialized.\r\n"
                     "Log status: MTAB html events initialized.\r\n"
                     "Log status: MTAB internal DB indexes set.\r\n"
                     "Log status: MTAB old info regarding fields analyzed.\r\n"
                     "Log status: MTAB form template scanned.\r\n"
                     "Log status: MTAB form source code edited.\r\n"
                     "Log status: MTAB html source code edited.\r\n"),
            std::string::npos)
      << log;
  ExpectGoldenFiles("custmas_VBS20");
  ExpectSound();
  const auto fresh = Files();
  AddHandWrittenLines();
  Generate("OLD");
  ExpectSound();
  auto old = Files();
  std::string layout = old.at("custmasL.ALX"), page = old.at("custmasH.HTM");
  ASSERT_NE(layout.find(kHandScript), std::string::npos);
  ASSERT_NE(page.find(kHandPage), std::string::npos);
  layout.erase(layout.find(kHandScript), std::string(kHandScript).size());
  page.erase(page.find(kHandPage), std::string(kHandPage).size());
  EXPECT_EQ(layout, fresh.at("custmasL.ALX"));
  EXPECT_EQ(page, fresh.at("custmasH.HTM"));
  Generate("OLD");
  EXPECT_EQ(Files(), old);
}

// A field taken off the form and another moved from the extended form to
// the main form: in mode OLD the dropped field's objects and procedures go,
// the moved one is written anew under its control name, the old
// information follows the design, the hand-written lines stay, and a
// further run changes nothing.
TEST_F(TelmirWeb, AChangedDesignIsMergedIntoTheEarlierLayout) {
  Generate("NEW");
  AddHandWrittenLines();
  Exec("DELETE FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND column_name = 'CU_PHONE_NO'");
  Exec("UPDATE qvd_screen_fldpan SET panel_name = 'WOLK_PC_DBOX_BP', pc_row_pos = '2300' WHERE module_name = "
       "'CUSTMAS' AND column_name = 'CU_NOTE'");
  Generate("OLD");
  ExpectSound();
  const std::string layout = File("custmasL.ALX");
  EXPECT_EQ(layout.find("CUSTOMERxCUxPHONExNO"), std::string::npos);
  EXPECT_NE(layout.find("'customer|cu_note|CUSTOMERxCUxNOTE|0|I|Y|TBOX|"), std::string::npos);
  // One object, one label, two procedures; the row beyond 1910 at top 200.
  const std::string object = "<OBJECT ID=\"CUSTOMERxCUxNOTE\"";
  const std::size_t at = layout.find(object);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(layout.find(object, at + 1), std::string::npos);
  EXPECT_NE(layout.substr(at, 200).find("STYLE=\"TOP:200pt;"), std::string::npos) << layout.substr(at, 200);
  for (const char* proc : {"Sub CUSTOMERxCUxNOTE_Enter()", "Sub CUSTOMERxCUxNOTE_BeforeUpdate(Cancel)"}) {
    const std::size_t p = layout.find(proc);
    ASSERT_NE(p, std::string::npos) << proc;
    EXPECT_EQ(layout.find(proc, p + 1), std::string::npos) << proc;
  }
  EXPECT_NE(layout.find(kHandScript), std::string::npos);
  EXPECT_NE(File("custmasH.HTM").find(kHandPage), std::string::npos);
  const auto merged = Files();
  Generate("OLD");
  EXPECT_EQ(Files(), merged);
}

// The country list made an option group: the group, one button per value
// and the two labels, Enter procedures before Click procedures, and the
// buttons' captions set when the page loads. A value added to the list
// adds its button and procedures alone in mode OLD.
TEST_F(TelmirWeb, AnOptionGroupGetsOneButtonPerListValueAndAGrownListOnlyTheNewOnes) {
  Exec("UPDATE qvd_libdef_fields SET lov_code = 'O' WHERE table_name = 'CUSTOMER' AND column_name = 'CU_COUNTRY'");
  Generate("NEW");
  ExpectSound();
  const std::string group = "CUSTOMERxCUxCOUNTRY";
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  auto object = [&](const std::string& id) { return "<OBJECT ID=\"" + id + "\" "; };
  std::string layout = File("custmasL.ALX");
  EXPECT_NE(layout.find("'customer|cu_country|" + group + "|0|I|Y|OPTB|A|NONE|N|Y|3|NONE|NONE|NONE|15|"),
            std::string::npos);
  // Row 1910, column 4496: the group and its buttons at 173 and 198, the
  // labels above and beside them.
  const std::size_t at = layout.find(object(group));
  ASSERT_NE(at, std::string::npos);
  const std::string style = "STYLE=\"TOP:173pt;LEFT:198pt;WIDTH:100pt;HEIGHT:18pt;TABINDEX:107;ZINDEX:107;";
  EXPECT_NE(layout.substr(at, 200).find(style), std::string::npos) << layout.substr(at, 200);
  std::size_t last = at;
  for (int k = 1; k <= 15; ++k) {
    const std::size_t b = layout.find(object(group + std::to_string(k)));
    ASSERT_NE(b, std::string::npos) << k;
    EXPECT_GT(b, last) << k;
    EXPECT_NE(layout.substr(b, 200).find("STYLE=\"TOP:173pt;LEFT:198pt;"), std::string::npos) << k;
    EXPECT_EQ(count(layout, object(group + std::to_string(k))), 1) << k;
    last = b;
  }
  EXPECT_EQ(layout.find(object(group + "16")), std::string::npos);
  const std::size_t lbl2 = layout.find(object("Lbl2" + group)), lbl1 = layout.find(object("Lbl1" + group));
  ASSERT_NE(lbl2, std::string::npos);
  ASSERT_NE(lbl1, std::string::npos);
  EXPECT_LT(last, lbl2);
  EXPECT_LT(lbl2, lbl1);
  EXPECT_NE(layout.substr(lbl2, 200).find("STYLE=\"TOP:166pt;LEFT:198pt;"), std::string::npos)
      << layout.substr(lbl2, 200);
  EXPECT_NE(layout.substr(lbl1, 200).find("STYLE=\"TOP:171pt;LEFT:194pt;"), std::string::npos)
      << layout.substr(lbl1, 200);
  EXPECT_LT(layout.find("Sub " + group + "15_Enter()"), layout.find("Sub " + group + "1_Click()"));
  EXPECT_NE(layout.find("<!-- SubBegin " + group + "15_Click -->"), std::string::npos);
  EXPECT_NE(layout.find("Sub " + group + "15_Click()\r\n    Const pViOptionIndx = 15\r\n"
                        "    Call OptionClick(\"CUSTMAS\", " + group + ", pViOptionIndx)\r\n"),
            std::string::npos);
  EXPECT_NE(layout.find("\t" + group + ".AddItem \"AND\"\r\n\t" + group + "1.Caption = \"Andorra\"\r\n"),
            std::string::npos);
  EXPECT_EQ(layout.find("Sub " + group + "_Enter()"), std::string::npos);

  Exec("INSERT INTO qvd_libdef_lov_value (lov_table_name, lov_code, lov_descr, latest_update) VALUES "
       "('COUNTRY', 'ZZZ', 'Zedland', '2027-01-01 00:00:00')");
  Generate("OLD");
  ExpectSound();
  layout = File("custmasL.ALX");
  EXPECT_NE(layout.find("|NONE|NONE|NONE|16|"), std::string::npos);
  for (const std::string& once :
       {object(group), object("Lbl1" + group), object("Lbl2" + group), object(group + "1"), object(group + "15"),
        object(group + "16"), "Sub " + group + "1_Enter()", "Sub " + group + "16_Enter()",
        "Sub " + group + "16_Click()\r\n    Const pViOptionIndx = 16\r\n"})
    EXPECT_EQ(count(layout, once), 1) << once;
  EXPECT_NE(layout.find("\t" + group + "16.Caption = \"Zedland\""), std::string::npos);
  const auto grown = Files();
  Generate("OLD");
  EXPECT_EQ(Files(), grown);
}

// The web client generated from a copy of the templates that the test may
// change.
class TelmirWebOwnTemplates : public TelmirWeb {
 protected:
  TelmirWebOwnTemplates() {
    fs::create_directories(Templates());
    fs::copy(TelmirWeb::Templates() + "/VBS20", Templates() + "/VBS20");
  }
  std::string Templates() const override { return (dir_.path() / "BBLOCK").string(); }
};

// A style key of a control template without the ";" after it: the run ends
// with the report of the unexpected error, whose trace names the emitter,
// the output file, the line editor, the field and the line; the earlier
// files stay.
TEST_F(TelmirWebOwnTemplates, AStyleKeyWithoutItsSemicolonEndsTheRunWithTheTrace) {
  Generate("NEW");
  const auto before = Files();
  const fs::path layout = fs::path(Templates()) / "VBS20" / "MTABWEB.ALX";
  std::string text = platform::ReadFileBytes(layout).value();
  const std::string line = "<OBJECT ID=\"ZxFNAMExFORMxZ\" ";
  const std::size_t at = text.find(line);
  ASSERT_NE(at, std::string::npos);
  const std::size_t key = text.find("ZINDEX:0;", at);
  ASSERT_LT(key, text.find("\r\n", at));
  text.erase(key + 8, 1);
  std::ofstream(layout, std::ios::binary) << text;
  const ProcessResult r = RunModules({"CUSTMAS"}, "NEW");
  const std::string log = DemoLog("custmas");
  EXPECT_EQ(r.status, 1) << log;
  EXPECT_EQ(log.rfind("Errors during Code Generation.\r\nError  5, Invalid procedure call or argument\r\n"
                      "EditMTABALXInsertObj, File '", 0),
            0u)
      << log;
  EXPECT_NE(log.find("'\r\nEditFldZIndexWEB, Index ' 2', Content '    <OBJECT ID=\"CUSTOMERxCUxFIRSTxNAME\" "),
            std::string::npos)
      << log;
  EXPECT_EQ(Files(), before);
}

// Mode OLD without the earlier layout: the job runs in mode NEW, the page
// too is built from its template although it exists.
TEST_F(TelmirWeb, WithoutTheEarlierLayoutBothFilesComeFromTheTemplates) {
  Generate("NEW");
  const auto fresh = Files();
  AddHandWrittenLines();
  fs::remove(modules() / "custmasL.ALX");
  const std::string log = Generate("OLD");
  EXPECT_NE(log.find("custmasL.ALX' containing old design information, was not found."), std::string::npos) << log;
  EXPECT_EQ(Files(), fresh);
}

// CUSTMAS with a server environment: the TP client module and the server
// files, generated by the program as shipped.
class TelmirServer : public TelmirOnDemo {
 protected:
  fs::path server() const { return dir_.path() / "server"; }
  std::string Golden(const std::string& env, const std::string& name) const {
    return platform::ReadFileBytes(std::string(PRAVIK_SOURCE_DIR) + "/design/generator/tpserver/tests/golden/" + env +
                                   "/" + name)
        .value_or("<missing golden " + name + ">");
  }
  // Generates CUSTMAS for `env` in `mode`; the log, and the exit status
  // in `status`.
  std::string Generate(const std::string& mode, const std::string& env, int* status = nullptr) {
    ProcessResult r = RunModule("CUSTMAS", mode, env, "VB4");
    if (status != nullptr) *status = r.status;
    return DemoLog("custmas");
  }
  // Runs telmir on `module` in `mode` for the server environment `env` and
  // the template version `version`, the server files going to server().
  ProcessResult RunModule(const std::string& module, const std::string& mode, const std::string& env,
                          const std::string& version) {
    fs::create_directories(server());
    Request(demo_db().string(), "#|#MODULE=" + module + "\r\n");
    std::string request = platform::ReadFileBytes(modules() / "DEMOPROJC.GEN").value();
    request.replace(request.find("GENMODE=NEW"), 11, "GENMODE=" + mode);
    request.replace(request.find("SERVERENV="), 10, "SERVERENV=" + env);
    request.replace(request.find("TEMPLATEVERSION=VB4"), 19, "TEMPLATEVERSION=" + version);
    request.replace(request.find("/nowhere\\BBLOCK"), 15, Templates());
    request.replace(request.find("SERVERSRC=/nowhere"), 18, "SERVERSRC=" + server().string());
    std::ofstream(modules() / "DEMOPROJC.GEN", std::ios::binary) << request;
    return RunTelmir({CommandLine()}, "\r\n", work());
  }
  std::string ServerFile(const std::string& name) const {
    return platform::ReadFileBytes(server() / name).value_or("<missing " + name + ">");
  }
  std::vector<std::string> ServerFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(server())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // What cobc says of the server program `name`, compiled with the copy
  // books of the server folder; empty when it compiles.
  std::string CobcFaultOf(const std::string& name) const {
    std::map<std::string, std::string> books;
    for (const std::string& file : ServerFiles())
      if (platform::ToLowerAscii(fs::path(file).extension().string()) == ".cop") books[file] = ServerFile(file);
    return generator::tpserver::testing::CobcFault(ServerFile(name), books, dir_.path() / ("cobc_" + name));
  }
  void ExpectCompiles(const std::string& name) {
    EXPECT_EQ(generator::tpserver::testing::CServerFault(ServerFile(name), ServerFile("custmasW.STD"), "custmas",
                                                         dir_.path() / ("cc_" + name)),
              "")
        << name;
  }
  static constexpr const char* kHandWritten = "/* kept by hand */\r\n";
};

// A link planted under the name of a temporary file or a working copy is
// replaced, never written through: what it points to, outside the folders
// of the run, stays as it was.
TEST_F(TelmirServer, LinksUnderTheNamesOfTemporaryAndWorkingFilesAreNotFollowed) {
  fs::create_directories(server());
  const fs::path outside = dir_.path() / "outside";
  fs::create_directories(outside);
  const std::vector<fs::path> planted = {modules() / "custmasB.TMP", modules() / "MTABMAIN.FRM",
                                         modules() / "custmasC.TMP", server() / "custmasR.TMP",
                                         server() / "MTABRSRV.SRV"};
  for (std::size_t i = 0; i < planted.size(); ++i) {
    const fs::path victim = outside / ("victim" + std::to_string(i));
    std::ofstream(victim, std::ios::binary) << "untouched\r\n";
    fs::create_symlink(victim, planted[i]);
  }
  int status = -1;
  const std::string log = Generate("NEW", "NTX12", &status);
  EXPECT_EQ(status, 0) << log;
  EXPECT_EQ(log.rfind("Code Generation ok.\r\n", 0), 0u) << log;
  for (std::size_t i = 0; i < planted.size(); ++i) {
    EXPECT_EQ(platform::ReadFileBytes(outside / ("victim" + std::to_string(i))).value_or(""), "untouched\r\n")
        << planted[i];
    EXPECT_FALSE(fs::is_symlink(planted[i])) << planted[i];
  }
  EXPECT_NE(platform::ReadFileBytes(modules() / "custmasB.FRM").value_or("").find("Begin VB.TextBox bas__customer_id"),
            std::string::npos);
}

// The staged copies that a killed run left beside its files (and the
// log) are removed by the next run of the module; a link among them is
// removed, not followed, and the staged copies of other files stay.
TEST_F(TelmirServer, TheLeftoversOfAKilledRunAreRemovedByTheNext) {
  fs::create_directories(server());
  const fs::path outside = dir_.path() / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "victim", std::ios::binary) << "untouched\r\n";
  // Each file is written as its temporary file (custmasB.TMP) and staged
  // beside that; the log beside itself.
  const std::vector<fs::path> left = {modules() / "custmasB.TMP.0123abcd.part", modules() / "custmasC.LOG.ffffffff.part",
                                      server() / "custmasR.TMP.00000000.part"};
  for (const fs::path& p : left) std::ofstream(p, std::ios::binary) << "half a file";
  fs::create_symlink(outside / "victim", modules() / "custmasC.TMP.12345678.part");
  const fs::path other = modules() / "custlstB.TMP.0123abcd.part";
  std::ofstream(other, std::ios::binary) << "another module's";
  int status = -1;
  const std::string log = Generate("NEW", "NTX12", &status);
  ASSERT_EQ(status, 0) << log;
  for (const fs::path& p : left) EXPECT_FALSE(fs::exists(fs::symlink_status(p))) << p;
  EXPECT_FALSE(fs::exists(fs::symlink_status(modules() / "custmasC.TMP.12345678.part")));
  EXPECT_EQ(platform::ReadFileBytes(outside / "victim").value_or(""), "untouched\r\n");
  EXPECT_TRUE(fs::exists(other));
}

// NTX12: the task, workspace, read and write server files of Part names,
// each checked against its golden file; the C compiles against the records
// of the generated workspace; the TP client module is well formed; mode
// OLD keeps hand-written lines and settles after one run.
TEST_F(TelmirServer, Ntx12ServerFilesAreGeneratedCheckedAndKeptInModeOld) {
  int status = -1;
  std::string log = Generate("NEW", "NTX12", &status);
  ASSERT_EQ(status, 0) << log;
  EXPECT_NE(log.find("Code generated for environment: VB4 (16 bits) and WindowsNT/PELXxp/C/SQLServer.\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Log status: MTAB TP part client events initialized.\r\n"
                     "Log status: MTAB TP part server events initialized.\r\n"
                     "Log status: MTAB Workspace (ASCII) part server events initialized.\r\n"
                     "Log status: MTAB Read part server events initialized.\r\n"
                     "Log status: MTAB Write part server events initialized.\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Log status: MTAB TP part client source code edited.\r\n"
                     "Log status: MTAB TP part server source code edited.\r\n"
                     "Log status: MTAB Workspace (ASCII) part server source code edited.\r\n"
                     "Log status: MTAB Read part server source code edited.\r\n"
                     "Log status: MTAB Write part server source code edited."),
            std::string::npos)
      << log;
  EXPECT_EQ(ServerFiles(), (std::vector<std::string>{"MTABRSRV.SRV", "MTABWSRV.SRV", "custmasR.C", "custmasT.STD",
                                                     "custmasW.C", "custmasW.STD"}));
  for (const char* name : {"custmasT.STD", "custmasW.STD", "custmasR.C", "custmasW.C"})
    EXPECT_EQ(ServerFile(name), Golden("NTX12", name)) << name;
  ExpectCompiles("custmasR.C");
  ExpectCompiles("custmasW.C");
  const std::string client = platform::ReadFileBytes(modules() / "custmasT.BAS").value_or("");
  EXPECT_EQ(client, Golden("NTX12", "custmasT.BAS"));
  EXPECT_EQ(generator::testing::BlockFault(client), "");
  EXPECT_EQ(generator::testing::IncompleteStatement(client), "");

  // Hand-written lines outside the markers; an earlier file found under
  // another letter case of its extension.
  for (const char* name : {"custmasR.C", "custmasW.C", "custmasW.STD"}) {
    std::string text = ServerFile(name);
    text.insert(0, kHandWritten);
    std::ofstream(server() / name, std::ios::binary) << text;
  }
  fs::rename(server() / "custmasT.STD", server() / "custmasT.std");
  log = Generate("OLD", "NTX12", &status);
  ASSERT_EQ(status, 0) << log;
  EXPECT_EQ(log.find("was not found"), std::string::npos) << log;
  // The earlier task file was edited where it was found, not written twice.
  EXPECT_EQ(ServerFile("custmasT.std"), Golden("NTX12", "custmasT.STD"));
  EXPECT_FALSE(fs::exists(server() / "custmasT.STD"));
  fs::rename(server() / "custmasT.std", server() / "custmasT.STD");
  std::map<std::string, std::string> first;
  for (const char* name : {"custmasT.STD", "custmasW.STD", "custmasR.C", "custmasW.C"}) {
    first[name] = ServerFile(name);
    if (std::string(name) != "custmasT.STD") {
      EXPECT_EQ(first[name].rfind(kHandWritten, 0), 0u) << name;
      EXPECT_EQ(first[name].substr(std::string(kHandWritten).size()), Golden("NTX12", name)) << name;
    }
  }
  Generate("OLD", "NTX12", &status);
  ASSERT_EQ(status, 0);
  for (const auto& [name, text] : first) EXPECT_EQ(ServerFile(name), text) << name;
}

// A related table whose field the form lets the user change is saved by
// the write server: its save block compiles, and mode OLD renews its
// sub-blocks in place and settles.
TEST_F(TelmirServer, ASavedRelatedTableGetsItsSaveBlock) {
  Exec("UPDATE qvd_screen_fldpan SET field_type = 'I' WHERE module_name = 'CUSTMAS' AND column_name = 'CO_PHONE_NO'");
  int status = -1;
  std::string log = Generate("NEW", "NTX12", &status);
  ASSERT_EQ(status, 0) << log;
  const std::string write = ServerFile("custmasW.C");
  const std::string head = "int custmasw_save_company(custmasa *p_workspace)\r\n";
  ASSERT_NE(write.find(head), std::string::npos) << write;
  EXPECT_NE(write.find("        \"UPDATE company SET \"\r\n"
                       "/* (* _Zsave_record_company_3.._ *) */\r\n"
                       "        \"co_phone_no = ?\"\r\n"
                       "/* (* _..Zsave_record_company_3_ *) */\r\n"),
            std::string::npos)
      << write;
  // The lookup takes its key from the main record's foreign key, typed by
  // the related key column.
  EXPECT_NE(write.find("             WOLK_CHAR, sizeof(p_custmasa->customer.comp_name_id), 0,\r\n"), std::string::npos);
  ExpectCompiles("custmasW.C");
  log = Generate("OLD", "NTX12", &status);
  ASSERT_EQ(status, 0) << log;
  const std::string old_write = ServerFile("custmasW.C");
  EXPECT_EQ(old_write, write);
  Generate("OLD", "NTX12", &status);
  EXPECT_EQ(ServerFile("custmasW.C"), old_write);
}

// A read server missing in mode OLD is made from the template again, with
// the blocks of every child and related table, and the log names it.
TEST_F(TelmirServer, AMissingReadServerIsMadeAgainWithAllItsBlocks) {
  int status = -1;
  ASSERT_EQ((Generate("NEW", "NTX12", &status), status), 0);
  fs::remove(server() / "custmasR.C");
  const std::string log = Generate("OLD", "NTX12", &status);
  ASSERT_EQ(status, 0) << log;
  EXPECT_NE(log.find("Input file '" + server().string() +
                     "\\custmasR.c' was not found. Code Templates are used as input for this file."),
            std::string::npos)
      << log;
  EXPECT_EQ(ServerFile("custmasR.C"), Golden("NTX12", "custmasR.C"));
}

// A "B" environment writes the files of its base code; only the task file
// comes from the template with "N." in its name.
TEST_F(TelmirServer, TheNcFormTakesTheTaskTemplateWithN) {
  int status = -1;
  const std::string log = Generate("NEW", "NTX12B", &status);
  ASSERT_EQ(status, 0) << log;
  EXPECT_NE(log.find("WindowsNT/PELXxp(NC)/C/SQLServer."), std::string::npos) << log;
  EXPECT_EQ(ServerFile("custmasT.STD"), Golden("NTX12", "nc_custmasT.STD"));
  EXPECT_EQ(ServerFile("custmasR.C"), Golden("NTX12", "custmasR.C"));
}

// The syntax check fails on a broken emitter's output: a missing ";", an
// unbalanced brace, a field the workspace does not declare.
// Design texts in the string literals of the C servers: a long SQL name with
// double quotes (a delimited identifier) is escaped and the C compiles; a
// column name, which also names record fields, controls and buffers, with a
// double quote is refused with a message that names it.
TEST_F(TelmirServer, DesignTextsInCLiteralsAreEscapedOrRefused) {
  Exec("UPDATE qvd_libdef_fields SET col_name_long = '\"Phone No\"' WHERE table_name = 'CUSTOMER' AND "
       "column_name = 'CU_PHONE_NO'");
  int status = -1;
  std::string log = Generate("NEW", "NTX12", &status);
  ASSERT_EQ(status, 0) << log;
  for (const char* name : {"custmasR.C", "custmasW.C"}) {
    EXPECT_NE(ServerFile(name).find("\\\"Phone No\\\""), std::string::npos) << name;
    ExpectCompiles(name);
  }

  Exec("UPDATE qvd_libdef_fields SET column_name = 'CU\"PHONE' WHERE table_name = 'CUSTOMER' AND "
       "column_name = 'CU_PHONE_NO'");
  Exec("UPDATE qvd_screen_fldpan SET column_name = 'CU\"PHONE' WHERE module_name = 'CUSTMAS' AND "
       "column_name = 'CU_PHONE_NO'");
  log = Generate("NEW", "NTX12", &status);
  EXPECT_EQ(status, 1) << log;
  EXPECT_EQ(log.rfind("Errors during Code Generation.\r\nThe column name 'cu\"phone' of table 'customer' holds "
                      "characters that generated code cannot hold.\r\n",
                      0),
            0u)
      << log;
}

TEST_F(TelmirServer, TheCCheckFindsBrokenCode) {
  int status = -1;
  ASSERT_EQ((Generate("NEW", "NTX12", &status), status), 0);
  const std::string good = ServerFile("custmasR.C");
  const std::string wksp = ServerFile("custmasW.STD");
  struct Case {
    const char* name;
    std::string from, to;
  } cases[] = {
      {"missing semicolon", "sizeof(p_custmasa->company.comp_name_id));", "sizeof(p_custmasa->company.comp_name_id))"},
      {"unbalanced brace", "       }\r\n       else", "       \r\n       else"},
      {"wrong field path", "p_custmasd.company.co_phone_no,", "p_custmasd.customer.co_phone_no,"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string text = good;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.name;
    text.replace(at, c.from.size(), c.to);
    EXPECT_NE(generator::tpserver::testing::CServerFault(text, wksp, "custmas",
                                                         dir_.path() / ("bad" + std::to_string(n++))),
              "")
        << c.name;
  }
}



// The COBOL environments and their NC forms: the files of their Part names
// (TXX02 in lower case), each against its golden file, the programs and copy
// books well formed; mode OLD keeps hand-written lines and settles.
struct CobolCase {
  const char* env;   // the request's SERVERENV
  const char* base;  // its code
  std::vector<std::string> files;
  const char* task;  // the task file, from the "N." template for an NC form
};

class TelmirCobolServer : public TelmirServer, public ::testing::WithParamInterface<CobolCase> {};

TEST_P(TelmirCobolServer, ServerFilesAreGeneratedCheckedAndKeptInModeOld) {
  const CobolCase& c = GetParam();
  const bool nc = std::string(c.env) != c.base;
  auto golden = [&](const std::string& name) { return Golden(c.base, (nc && name == c.task ? "nc_" : "") + name); };
  int status = -1;
  std::string log = Generate("NEW", c.env, &status);
  ASSERT_EQ(status, 0) << log;
  const bool conversion = std::string(c.base) != "TXX02";
  std::string edited = "Log status: MTAB TP part client source code edited.\r\n"
                       "Log status: MTAB TP part server source code edited.\r\n"
                       "Log status: MTAB Workspace (ASCII) part server source code edited.\r\n"
                       "Log status: MTAB Workspace (converted) part server source code edited.\r\n";
  if (conversion) edited += "Log status: MTAB Conversion part server source code edited.\r\n";
  edited += "Log status: MTAB Read part server source code edited.\r\n"
            "Log status: MTAB Write part server source code edited.";
  EXPECT_NE(log.find(edited), std::string::npos) << log;
  EXPECT_EQ(log.find("Conversion part server events initialized.") != std::string::npos, conversion) << log;
  std::vector<std::string> expected = c.files;
  expected.push_back("MTABRSRV.SRV");
  expected.push_back("MTABWSRV.SRV");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ServerFiles(), expected);
  for (const std::string& name : c.files) {
    const std::string text = ServerFile(name);
    EXPECT_EQ(text, golden(name)) << name;
    const std::string ext = platform::ToLowerAscii(name.substr(name.rfind('.')));
    if (ext == ".sco") EXPECT_EQ(generator::tpserver::testing::CobolProgramFault(text), "") << name;
    if (ext == ".cop") EXPECT_EQ(generator::tpserver::testing::CobolCopyBookFault(text), "") << name;
    if (ext == ".sco") EXPECT_EQ(CobcFaultOf(name), "") << name;
    EXPECT_EQ(text.find("Z_MTAB_A80_Z"), std::string::npos) << name;
  }
  const std::string client = platform::ReadFileBytes(modules() / "custmasT.BAS").value_or("");
  EXPECT_EQ(client, Golden(std::string(c.base) == "QYP01" ? "QYP01" : "NTX12", "custmasT.BAS"));
  EXPECT_EQ(generator::testing::BlockFault(client), "");

  for (const std::string& name : c.files) {
    if (name == c.task) continue;
    const std::string text = ServerFile(name);
    std::ofstream(server() / name, std::ios::binary) << "* kept by hand\r\n" << text;
  }
  log = Generate("OLD", c.env, &status);
  ASSERT_EQ(status, 0) << log;
  EXPECT_EQ(log.find("was not found"), std::string::npos) << log;
  std::map<std::string, std::string> first;
  for (const std::string& name : c.files) {
    first[name] = ServerFile(name);
    const std::string kept = name == c.task ? "" : "* kept by hand\r\n";
    EXPECT_EQ(first[name], kept + golden(name)) << name;
  }
  Generate("OLD", c.env, &status);
  ASSERT_EQ(status, 0);
  for (const auto& [name, text] : first) EXPECT_EQ(ServerFile(name), text) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Environments, TelmirCobolServer,
    ::testing::Values(
        CobolCase{"QYP01", "QYP01",
                  {"custmasT.TDF", "custmasW.QZV", "custmasW.COP", "custmasC.SCO", "custmasR.SCO", "custmasW.SCO"},
                  "custmasT.TDF"},
        CobolCase{"QYX01", "QYX01",
                  {"custmasT.STD", "custmasW.STD", "custmasW.COP", "custmasC.SCO", "custmasR.SCO", "custmasW.SCO"},
                  "custmasT.STD"},
        CobolCase{"QYX01B", "QYX01",
                  {"custmasT.STD", "custmasW.STD", "custmasW.COP", "custmasC.SCO", "custmasR.SCO", "custmasW.SCO"},
                  "custmasT.STD"},
        CobolCase{"TXX02", "TXX02", {"custmast.std", "custmasw.std", "custmasw.cop", "custmasr.sco", "custmasw.sco"},
                  "custmast.std"},
        CobolCase{"TXX02B", "TXX02", {"custmast.std", "custmasw.std", "custmasw.cop", "custmasr.sco", "custmasw.sco"},
                  "custmast.std"}),
    [](const ::testing::TestParamInfo<CobolCase>& info) { return std::string(info.param.env); });

// Every generated region of every client file, in every template version:
// after a run in mode OLD a line written by hand between a region's markers
// is gone where the run empties that region and stays where it does not, a
// line written just before the region stays, and a further run changes
// nothing. A kept field's blocks are emptied only where the version and the
// form have code for them: on the VB432 forms (VB5 included) only FORMAT and
// CHK_SYNTAX, on the select-table forms of the other versions all but FUNC,
// PROT_WHEN, CHK_EXIST and CALC. The blocks of extended forms 2 to 8 that
// are in use in neither run are left alone.
struct RegionCase {
  const char* version;
  const char* module;
  const char* env;
};

class TelmirRegions : public TelmirServer, public ::testing::WithParamInterface<RegionCase> {
 protected:
  std::string Stem() const { return platform::ToLowerAscii(GetParam().module); }
  // The client files of the module that hold code: by name.
  std::map<std::string, std::string> CodeFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(modules())) {
      const std::string name = e.path().filename().string();
      const std::string ext = platform::ToLowerAscii(name.substr(name.rfind('.') + 1));
      if (name.rfind(Stem(), 0) == 0 && (ext == "frm" || ext == "bas" || ext == "cls" || ext == "alx"))
        files[name] = platform::ReadFileBytes(e.path()).value_or("");
    }
    return files;
  }
  // The name of the region that `line` begins ("(* _Z<name>.._ *)"), or
  // empty.
  static std::string RegionBegun(const std::string& line) {
    const std::size_t at = line.find("(* _Z"), end = line.find(".._ *)");
    if (at == std::string::npos || end == std::string::npos || end < at + 5) return "";
    return line.substr(at + 5, end - at - 5);
  }
  // Whether an OLD run leaves region `name` as it stands, by the case's
  // version and module; `in_use` tells whether extended form n is in use.
  static bool LeftAlone(const std::string& name, const RegionCase& c, const std::function<bool(int)>& in_use) {
    const bool vb432 = std::string(c.version) == "VB432" || std::string(c.version) == "VB5";
    const bool select_form = std::string(c.module) == "CUSTLST";
    static const std::regex field(
        "(upcase)_.+_|pre_.+_(SELECTED|VALIDATE|HELP|FUNC)|post_.+_(FORMAT|CHK_SYNTAX|PROT_WHEN|CHK_EXIST|MESSAGE|"
        "VALID|CALC)");
    static const std::regex ext_form(
        "(display_popup_menu_ENABLE|fld_pos_ENABLE|goto_ext_form|key_pos_ENABLE|DECLARATIONS_COMBUF|fnkey_call|"
        "fnkey_mode|get_record_CAP|get_record_MOVE|receive_data_INDX|receive_data_REC|receive_data_ENABLE|"
        "send_data_INDX|send_data_SEND|send_data_DISABLE)_EXT([1-8])(_1)?|(calculate|move_from_form|move_to_form)_e"
        "([1-8])_(CALC|MOVE)");
    std::smatch m;
    if (std::regex_match(name, m, field)) {
      const std::string block = m[1].matched ? m[1].str() : m[2].matched ? m[2].str() : m[3].str();
      if (vb432) return block != "FORMAT" && block != "CHK_SYNTAX";
      return select_form && (block == "FUNC" || block == "PROT_WHEN" || block == "CHK_EXIST" || block == "CALC");
    }
    if (!vb432 && !select_form && std::regex_match(name, m, ext_form)) {
      const int n = std::stoi(m[2].matched ? m[2].str() : m[5].str());
      return n != 1 && !in_use(n);
    }
    return false;
  }
  // The function-key and calculation blocks of each field, written into a
  // select-table form after its HELP and CHK_SYNTAX blocks, as a form made
  // from the master-table template holds them.
  static void PlantMasterBlocks(std::string& text) {
    static const std::regex help(R"('\(\* _\.\.Zpre_(.+)_HELP_ \*\)\r\n)");
    static const std::regex syntax(R"('\(\* _\.\.Zpost_(.+)_CHK_SYNTAX_ \*\)\r\n)");
    text = std::regex_replace(text, help, "$&'(* _Zpre_$1_FUNC.._ *)\r\n'(* _..Zpre_$1_FUNC_ *)\r\n");
    text = std::regex_replace(text, syntax, "$&'(* _Zpost_$1_CALC.._ *)\r\n'(* _..Zpost_$1_CALC_ *)\r\n");
  }
  static std::string Inside(const std::string& region) { return "' by hand inside " + region; }
  static std::string Outside(const std::string& region) { return "' by hand before " + region; }
  // Writes a line by hand into every region of `text` and one before every
  // region that stands in no other; the names of the regions.
  static std::vector<std::string> MarkRegions(std::string& text) {
    std::vector<std::string> regions, open;
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t eol = text.find("\r\n", pos);
      const std::size_t next = eol == std::string::npos ? text.size() : eol + 2;
      const std::string line = text.substr(pos, (eol == std::string::npos ? text.size() : eol) - pos);
      const std::string region = RegionBegun(line);
      if (!open.empty() && line.find("(* _..Z" + open.back() + "_ *)") != std::string::npos) open.pop_back();
      if (!region.empty() && open.empty()) out += Outside(region) + "\r\n";
      out += text.substr(pos, next - pos);
      if (!region.empty()) {
        out += Inside(region) + "\r\n";
        regions.push_back(region);
        open.push_back(region);
      }
      pos = next;
    }
    text = out;
    return regions;
  }
};

TEST_P(TelmirRegions, OldRunsRewriteWhatStandsInsideEveryRegionAndKeepWhatStandsOutside) {
  const RegionCase& c = GetParam();
  ASSERT_EQ(RunModule(c.module, "NEW", c.env, c.version).status, 0) << DemoLog(Stem());
  const auto fresh = CodeFiles();
  ASSERT_FALSE(fresh.empty());
  std::map<std::string, std::vector<std::string>> regions;
  const bool vb432 = std::string(c.version) == "VB432" || std::string(c.version) == "VB5";
  const bool select_form = std::string(c.module) == "CUSTLST";
  for (auto [name, text] : fresh) {
    if (select_form && !vb432) PlantMasterBlocks(text);
    regions[name] = MarkRegions(text);
    std::ofstream(modules() / name, std::ios::binary) << text;
  }
  ASSERT_EQ(RunModule(c.module, "OLD", c.env, c.version).status, 0) << DemoLog(Stem());
  const auto old = CodeFiles();
  // Extended form n is in use when it has a form file of its own.
  auto in_use = [&](int n) { return fresh.count(Stem() + std::to_string(n) + ".FRM") != 0; };
  std::size_t left_alone = 0;
  for (const auto& [name, names] : regions) {
    SCOPED_TRACE(name);
    ASSERT_EQ(old.count(name), 1u);
    const std::string& text = old.at(name);
    std::vector<std::string> kept_inside, expected_inside, lost_outside;
    std::string marked = fresh.at(name);
    if (select_form && !vb432) PlantMasterBlocks(marked);
    MarkRegions(marked);
    for (const std::string& r : names) {
      if (text.find(Inside(r) + "\r\n") != std::string::npos) kept_inside.push_back(r);
      if (LeftAlone(r, c, in_use)) expected_inside.push_back(r);
      if (marked.find(Outside(r) + "\r\n") != std::string::npos && text.find(Outside(r) + "\r\n") == std::string::npos)
        lost_outside.push_back(r);
    }
    EXPECT_EQ(kept_inside, expected_inside) << names.size() << " regions";
    EXPECT_EQ(lost_outside, std::vector<std::string>{});
    left_alone += expected_inside.size();
  }
  // Each template that holds blocks that the run leaves alone shows them.
  if (std::string(c.version) != "VBS20") EXPECT_GT(left_alone, 0u);
  ASSERT_EQ(RunModule(c.module, "OLD", c.env, c.version).status, 0) << DemoLog(Stem());
  EXPECT_EQ(CodeFiles(), old);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, TelmirRegions,
    ::testing::Values(RegionCase{"VB4", "CUSTMAS", ""}, RegionCase{"VB432", "CUSTMAS", ""},
                      RegionCase{"VB5", "CUSTMAS", ""}, RegionCase{"VBS20", "CUSTMAS", ""},
                      RegionCase{"VB4", "CUSTLST", ""}, RegionCase{"VB432", "CUSTLST", ""},
                      RegionCase{"VB5", "CUSTLST", ""}, RegionCase{"VB4", "CUSTMAS", "NTX12"},
                      RegionCase{"VB432", "CUSTMAS", "QYP01"}, RegionCase{"VB5", "CUSTLST", "QYX01"},
                      RegionCase{"VB4", "CUSTLST", "TXX02"}),
    [](const ::testing::TestParamInfo<RegionCase>& info) {
      return std::string(info.param.version) + "_" + info.param.module + "_" + (*info.param.env ? info.param.env : "none");
    });

// The select-table module CUSTLST, in both client styles and both
// families: as stored it is a find form (modal); made non-modal it is a
// select list.
class TelmirCustlst : public TelmirModule, public ::testing::WithParamInterface<std::tuple<std::string, bool>> {
 protected:
  std::string Version() const override { return std::get<0>(GetParam()); }
  bool FindForm() const { return std::get<1>(GetParam()); }

  void SetUp() override {
    if (!FindForm()) Exec("UPDATE qvd_screen_general SET pc_modal = 'N' WHERE module_name = 'CUSTLST'");
  }
  void Generate(const std::string& mode) {
    const std::string log = GenerateModule("CUSTLST", mode);
    const std::string family = FindForm() ? "(modal)." : "(non modal).";
    EXPECT_NE(log.find("Log status: STAB form source code edited " + family), std::string::npos) << log;
  }
  std::vector<std::string> ClientFiles() const override {
    if (Vb432()) return {"custlstB.FRM", "custlstB.FRX", "custlstC.BAS", "custlstO.BAS", "custlstD.CLS"};
    return {"custlstB.FRM", "custlstC.BAS", "custlstO.BAS"};
  }
  void ExpectWellFormed() const {
    TelmirModule::ExpectWellFormed(
        {"Z_STAB", "ZxSTAB", "Z_FNAME", "Z_TNAME", "Z_CNAME", "STABVB_", "STABFI_", "_A04", "Z_MTAB"});
  }
};

// Checked against the rules of the select-table emitters: CUSTLST selects
// customers by the beginning of the last name (criterion "=" on
// customer.cu_last_name, stored as 20 characters), shows five grid columns
// (customer_id at 1, cu_last_name at 2, cu_first_name at 3, cu_address at 4,
// cu_phone_no at 5) 50 rows a page, and the key of customer is customer_id.
TEST_P(TelmirCustlst, NewFilesHoldTheSectionsOfTheDesign) {
  Generate("NEW");
  ExpectWellFormed();
  const std::string form = File("custlstB.FRM"), control = File("custlstC.BAS"), module = File("custlstO.BAS");
  const std::string quote = Vb432() ? " & Trim$(pVsQuote)" : " & Trim$(dbase_quotechar)";
  const std::string stmt = Vb432() ? "    pVsStmt = pVsStmt & " : "    stmt = stmt & ";
  const std::string par = Vb432() ? "pVsParam" : "par";
  // The paged read: one condition with its bind parameter, and the order of
  // the selection column followed by the key.
  EXPECT_NE(module.find("'(* _Zget_page_WHERE.._ *)\r\n    ReDim " + par + "(1 To 1)\r\n    " + par + "(1) = " +
                        (Vb432() ? "aVoDBEntity.F_customer_cu_last_name" : "tsel_cu_last_name") + "\r\n    " + par +
                        "(1) = " + par + "(1) & \"%\"\r\n    " + par + "(1) = " + par +
                        "(1) & \"*|*SQL_CHAR%|%20\"\r\n" + stmt + "\"customer.\"" + quote + " & \"cu_last_name\"" +
                        quote + " & \" LIKE ?\"\r\n'(* _..Zget_page_WHERE_ *)\r\n"),
            std::string::npos)
      << module;
  EXPECT_NE(module.find("'(* _Zget_page_ORDERBY.._ *)\r\n" + stmt + "\"customer.\"" + quote + " & \"cu_last_name\"" +
                        quote + "\r\n" + stmt + "\", customer.\"" + quote + " & \"customer_id\"" + quote +
                        "\r\n'(* _..Zget_page_ORDERBY_ *)\r\n"),
            std::string::npos);
  if (Vb432()) {
    EXPECT_NE(module.find("        Case \"CU_LAST_NAME\"\r\n          pViColumnNr = pViColIndx\r\n"
                          "          pVsItemName = \"customer_cu_last_name\"\r\n"),
              std::string::npos);
    EXPECT_EQ(module.find("TEST_TEMPLATE"), std::string::npos);
    EXPECT_EQ(File("custlstB.FRX"),
              platform::ReadFileBytes(Templates() + "/VB432/" +
                                      (FindForm() ? "STABFI_B.FRX" : "STABVB_B.FRX"))
                  .value());
    const std::string entity = File("custlstD.CLS");
    EXPECT_NE(entity.find("'(* _ZDECLARATIONS_PROPS.._ *)\r\n'tsel|cu_last_name|customer|\r\n"), std::string::npos);
    EXPECT_NE(entity.find("Private Const mViDBPageSize As Integer = 50\r\n"), std::string::npos);
    EXPECT_NE(entity.find("Public Property Let F_customer_cu_last_name("), std::string::npos);
    EXPECT_NE(form.find("    Me!dbgrd_stab.Columns(2).Width = 20 * pViWidth1Char\r\n"), std::string::npos);
    EXPECT_NE(form.find("      mVscustlst_GridCol1 = \"Customer ID\"\r\n"), std::string::npos);
    // A find form returns its row; only a select list opens a connection.
    EXPECT_EQ(form.find("    mVbConnModule = False\r\n") == std::string::npos, FindForm());
    // No master-table module maintains the rows: the grid update procedures
    // are gone.
    EXPECT_EQ(form.find("Sub dbgrd_stab_BeforeColUpdate"), std::string::npos);
    EXPECT_NE(form.find("    mVbUpdatableSTAB = False\r\n"), std::string::npos);
    EXPECT_NE(form.find("Begin VB.TextBox F_customer_cu_last_name \r\n"), std::string::npos);
  } else {
    EXPECT_NE(module.find("\r\nFunction custlstd_GetPage (p_curr_indx%, p_method$, rowsPerPage As Integer, ByVal "
                          "tsel_cu_last_name As String, t_c_customer_customer_id() As String, "
                          "t_c_customer_cu_address() As String, t_c_customer_cu_first_name() As String, "
                          "t_c_customer_cu_last_name() As String, t_c_customer_cu_phone_no() As String) As Integer\r\n"),
              std::string::npos);
    EXPECT_NE(module.find("    noOfRows = Ubound(t_c_customer_customer_id)\r\n"), std::string::npos);
    EXPECT_NE(form.find("    Const custlst_PSIZE = 50\r\n"), std::string::npos);
    EXPECT_NE(form.find("    rc = custlstd_GetPage(p_curr_indx, p_method, custlst_PSIZE, "
                        "CStr(p_curr_form!tsel_cu_last_name), t_c_customer_customer_id(), "
                        "t_c_customer_cu_address(), t_c_customer_cu_first_name(), t_c_customer_cu_last_name(), "
                        "t_c_customer_cu_phone_no())\r\n"),
              std::string::npos);
    EXPECT_NE(form.find("       custlstb_form(glob_curr_indx)!grd_stab.Col = 2: "
                        "custlstb_form(glob_curr_indx)!grd_stab.Text = \"Last Name\"\r\n"),
              std::string::npos);
    EXPECT_NE(form.find("      Cols            =  6\r\n"), std::string::npos);
    // The select form's indentation: 4 and 7 blanks in a find form, 7 and 10
    // in a select list.
    const std::string a(FindForm() ? 4 : 7, ' '), b(FindForm() ? 7 : 10, ' ');
    EXPECT_NE(form.find(a + "If custlstb_form(t_curr_indx)!tsel_cu_last_name <> \"\" Then\r\n"), std::string::npos);
    EXPECT_NE(form.find(b + "custlstb_form(t_curr_indx)!tsel_cu_last_name.SetFocus\r\n"), std::string::npos);
    EXPECT_NE(form.find("Begin VB.TextBox tsel_cu_last_name \r\n"), std::string::npos);
    EXPECT_NE(control.find("    custlstb_valid(p_indx) = custlstb_valid(p_indx) & \"%|%tselcu_last_name*|*\" & "
                           "t_crlf\r\n"),
              std::string::npos);
    EXPECT_NE(control.find("    t_ok = custlstc_PutVal(\"DATA\", \"tsel\", \"cu_last_name\", p_curr_indx, "
                           "Cstr(custlstb_form(p_curr_indx)!tsel_cu_last_name))\r\n"),
              std::string::npos);
    EXPECT_EQ(control.find("Sub custlstc_SendData") == std::string::npos, FindForm());
  }
}

// The criterion moved from the last name to the first name: in mode OLD the
// control, procedures and (VB432) properties of the last name go, those of
// the first name come, hand-written lines stay, and a further run changes
// nothing.
TEST_P(TelmirCustlst, AChangedCriterionIsMergedIntoTheEarlierFiles) {
  Generate("NEW");
  AddHandWrittenLines();
  Exec("UPDATE qvd_common_select SET column_name = 'CU_FIRST_NAME', heading_text = 'First Name' "
       "WHERE module_name = 'CUSTLST'");
  Generate("OLD");
  ExpectWellFormed();
  const std::string form = File("custlstB.FRM");
  const std::string gone = Vb432() ? "F_customer_cu_last_name" : "tsel_cu_last_name";
  const std::string come = Vb432() ? "F_customer_cu_first_name" : "tsel_cu_first_name";
  EXPECT_EQ(form.find(gone), std::string::npos) << form;
  EXPECT_NE(form.find("Begin VB.TextBox " + come + " \r\n"), std::string::npos);
  EXPECT_NE(form.find("Private Sub " + come + "_LostFocus()"), std::string::npos);
  if (Vb432()) {
    const std::string entity = File("custlstD.CLS");
    EXPECT_EQ(entity.find("Property Get F_customer_cu_last_name"), std::string::npos);
    EXPECT_NE(entity.find("Public Property Get F_customer_cu_first_name"), std::string::npos);
    EXPECT_NE(entity.find("'tsel|cu_first_name|customer|"), std::string::npos);
  }
  for (const auto& [name, text] : Files())
    if (name.find(".FRX") == std::string::npos) EXPECT_NE(text.find(kHandWritten), std::string::npos) << name;
  const auto merged = Files();
  Generate("OLD");
  EXPECT_EQ(Files(), merged);
}

TEST_P(TelmirCustlst, OldRunsKeepHandWrittenLinesAndSettle) {
  Generate("NEW");
  ExpectWellFormed();
  AddHandWrittenLines();
  Generate("OLD");
  const auto second = Files();
  for (const auto& [name, text] : second)
    if (name.find(".FRX") == std::string::npos) EXPECT_NE(text.find(kHandWritten), std::string::npos) << name;
  ExpectWellFormed();
  Generate("OLD");
  EXPECT_EQ(Files(), second);
}

// Every file of CUSTLST generated NEW against its golden file, as a find
// form and as a select list; generated OLD over them, the files stay as
// they are, and so they do in a further run.
TEST_P(TelmirCustlst, NewFilesEqualTheirGoldenFilesAndOldRunsSettle) {
  Generate("NEW");
  ExpectGoldenFiles("custlst_" + Version() + (FindForm() ? "_find" : "_list"));
  ExpectWellFormed();
  const auto fresh = WrittenFiles();
  Generate("OLD");
  const auto old = WrittenFiles();
  for (const auto& [name, text] : old)
    if (name.find(".LOG") == std::string::npos) EXPECT_EQ(text, fresh.at(name)) << name;
  Generate("OLD");
  EXPECT_EQ(WrittenFiles(), old);
}

INSTANTIATE_TEST_SUITE_P(Styles, TelmirCustlst,
                         ::testing::Combine(::testing::Values("VB4", "VB432"), ::testing::Bool()),
                         [](const auto& info) {
                           return std::get<0>(info.param) + (std::get<1>(info.param) ? "_find" : "_list");
                         });

}  // namespace

// The statement lines of the arm Case "<column>" of the procedure whose head
// line begins with `head`.
std::vector<std::string> CaseBlock(const std::vector<std::string>& lines, const std::string& head,
                                   const std::string& column) {
  std::vector<std::string> block;
  bool in_proc = false, in_case = false;
  for (const std::string& line : lines) {
    if (!in_proc) {
      in_proc = line.rfind(head, 0) == 0;
      continue;
    }
    const std::string t = platform::Trim(line);
    if (t == "End Sub") break;
    if (t.rfind("Case ", 0) == 0 || t.rfind("'", 0) == 0) {
      in_case = t == "Case \"" + column + "\"";
      continue;
    }
    if (in_case && !t.empty()) block.push_back(line);
  }
  EXPECT_TRUE(in_proc) << head;
  return block;
}

// The text of a literal, its doubled quotes undone.
std::string Unquoted(const std::string& literal) {
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return literal;
  std::string out;
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    out += literal[i];
    if (literal[i] == '"') ++i;
  }
  return out;
}

// The language text that the class adds under `key`; empty when none.
std::string LangText(const std::vector<std::string>& lines, const std::string& key) {
  const std::string tail = ", Key:=\"" + key + "\"";
  for (const std::string& line : lines) {
    const std::size_t item = line.find("mVcUserLangTexts.Add Item:=");
    if (item == std::string::npos || line.size() < tail.size() ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
      continue;
    return Unquoted(line.substr(item + 27, line.size() - tail.size() - item - 27));
  }
  return "";
}

// A class as a rerun in mode OLD writes it: the blocks of the procedures
// that a run inserted hold an empty line after their begin marker, which a
// refresh of the block does not write again (the demo has no empty
// class-level block).
std::string WithoutGapsAfterBeginMarkers(std::string text) {
  for (std::size_t at = 0; (at = text.find(".._ *)\r\n\r\n", at)) != std::string::npos;) text.erase(at + 8, 2);
  return text;
}

// The dictionary field class of the demo dataset, written by the program as
// shipped from the class template.
class TelmirDictionary : public TelmirModule {
 protected:
  std::string Version() const override { return "VB4"; }
  std::vector<std::string> ClientFiles() const override { return {"KIVRODY.CLS"}; }
  static constexpr const char* kDemoTables[] = {"company", "customer", "reservation", "site", "veh_type", "vehicle"};

  // Runs the dictionary job over `tables` in `mode`; returns the job's log
  // (under the project's name).
  std::string GenerateDictionary(const std::vector<std::string>& tables, const std::string& mode, int status = 0) {
    std::string lines = "#|#MODULE=DICTIONARY_OBJECT\r\n";
    for (const std::string& t : tables) lines += "#|#MODULE=" + t + "\r\n";
    Request(demo_db().string(), lines);
    std::string request = platform::ReadFileBytes(modules() / "DEMOPROJC.GEN").value();
    request.replace(request.find("DATASET=DEMO"), 12, "DATASET=KIVROD");
    request.replace(request.find("GENMODE=NEW"), 11, "GENMODE=" + mode);
    request.replace(request.find("/nowhere\\BBLOCK"), 15, Templates());
    std::ofstream(modules() / "DEMOPROJC.GEN", std::ios::binary) << request;
    ProcessResult r = RunTelmir({CommandLine()}, "\r\n", work());
    const std::string log = DemoLog("DEMOPROJ");
    EXPECT_EQ(r.status, status) << r.err << log;
    return log;
  }
  std::vector<std::string> DemoTables() const { return {std::begin(kDemoTables), std::end(kDemoTables)}; }
};

// The class's temporary file and working copy: a link under either name is
// replaced, and the file it points to stays as it was.
TEST_F(TelmirDictionary, LinksUnderTheNamesOfItsTemporaryAndWorkingFilesAreNotFollowed) {
  const fs::path outside = dir_.path() / "outside";
  fs::create_directories(outside);
  const std::vector<fs::path> planted = {modules() / "KIVRODY.TMP", modules() / "DICTTEMP.CLS"};
  for (std::size_t i = 0; i < planted.size(); ++i) {
    std::ofstream(outside / ("victim" + std::to_string(i)), std::ios::binary) << "untouched\r\n";
    fs::create_symlink(outside / ("victim" + std::to_string(i)), planted[i]);
  }
  const std::string log = GenerateDictionary(DemoTables(), "NEW");
  EXPECT_EQ(log.rfind("Code Generation ok.\r\n", 0), 0u) << log;
  for (std::size_t i = 0; i < planted.size(); ++i) {
    EXPECT_EQ(platform::ReadFileBytes(outside / ("victim" + std::to_string(i))).value_or(""), "untouched\r\n")
        << planted[i];
    EXPECT_FALSE(fs::is_symlink(planted[i])) << planted[i];
  }
  EXPECT_NE(File("KIVRODY.CLS").find("Attribute VB_Name"), std::string::npos);
}

TEST_F(TelmirDictionary, NewClassOfTheDemoTables) {
  const std::string log = GenerateDictionary(DemoTables(), "NEW");
  EXPECT_EQ(log.rfind("Code Generation ok.\r\n", 0), 0u) << log;
  EXPECT_NE(log.find("\r\n\r\nInput requested to be taken from code template.\r\n"
                     "Log status: Design DB read and analyzed.\r\n"
                     "Log status: DictionaryField Object old info retrieved.\r\n"
                     "Log status: DictionaryField Object .CLS events initialized.\r\n"
                     "Log status: DictionaryField Object internal DB indexes set.\r\n"
                     "Log status: DictionaryField Object old info regarding tables analyzed.\r\n"
                     "Log status: DictionaryField Object DICT_FLD.CLS template scanned.\r\n"
                     "Log status: DictionaryField Object .CLS source code edited."),
            std::string::npos)
      << log;
  // A dictionary job names no environment.
  EXPECT_EQ(log.find("environment"), std::string::npos) << log;
  ExpectWellFormed({"Z_TNAME_Z"});
  EXPECT_EQ(File("KIVRODY.CLS"),
            platform::ReadFileBytes(fs::path(PRAVIK_SOURCE_DIR) / "design/generator/app/tests/golden/KIVRODY.CLS")
                .value_or("<no golden file>"));
  EXPECT_TRUE(fs::exists(modules() / "DICTTEMP.CLS"));

  // Run 2 in mode OLD keeps a hand-written line; the per-table blocks lose
  // the empty line that the new procedures hold after their begin marker.
  const std::string first = File("KIVRODY.CLS");
  AddHandWrittenLines();
  std::string expected = File("KIVRODY.CLS");
  ASSERT_NE(expected, first);
  expected = WithoutGapsAfterBeginMarkers(expected);
  fs::remove(modules() / "DICTTEMP.CLS");
  const std::string old_log = GenerateDictionary(DemoTables(), "OLD");
  EXPECT_NE(old_log.find("Log status: DictionaryField Object .CLS source code edited."), std::string::npos) << old_log;
  EXPECT_EQ(File("KIVRODY.CLS"), expected);
  // Run 3 changes nothing.
  GenerateDictionary(DemoTables(), "OLD");
  EXPECT_EQ(File("KIVRODY.CLS"), expected);
  // Mode OLD reads the template for its procedures but writes no working
  // copy.
  EXPECT_FALSE(fs::exists(modules() / "DICTTEMP.CLS"));
}

// A table dropped from the request loses its three procedures, one added
// gets them, and a kept table keeps what was written by hand in its
// procedures; orders is dropped while orders2 stays.
TEST_F(TelmirDictionary, DroppedAndAddedTablesInModeOld) {
  // The dictionary holds its names in capitals.
  for (const char* t : {"ORDERS", "ORDERS2"}) {
    Exec(std::string("INSERT INTO qvd_libdef_relations (table_name, table_type) VALUES ('") + t + "', 'T')");
    Exec(std::string("INSERT INTO qvd_libdef_fields (table_name, column_name, data_type, key_part_1, lov_code, "
                     "validation, comment_text) VALUES ('") +
         t + "', 'ORDER_ID', 'N', '1', 'N', '>0', 'Order \"number\"')");
  }
  GenerateDictionary({"orders2", "orders", "customer", "orders"}, "NEW");
  std::string cls = File("KIVRODY.CLS");
  EXPECT_NE(cls.find("'(* _ZDECLARATIONS_TABLES.._ *)\r\n'orders2|\r\n'orders|\r\n'customer|\r\n"
                     "'(* _..ZDECLARATIONS_TABLES_ *)"),
            std::string::npos);
  // A design text with double quotes stays one literal.
  EXPECT_NE(cls.find("Item:=\"Order \"\"number\"\"\", Key:=\"\\HELPT\\orders_order_id\""), std::string::npos);
  // A hand-written line in a procedure of orders2, outside its blocks.
  const std::string tail = "    Exit Sub\r\nProp_Error:\r\n    Err.Raise Number:=Err.Number, Description:=Err.Description & "
                           "vbCrLf & ProcedureText & \" DictionaryField, Prop_orders2\"";
  const std::size_t at = cls.find(tail);
  ASSERT_NE(at, std::string::npos);
  cls.insert(at, "    ' orders2 by hand\r\n");
  std::ofstream(modules() / "KIVRODY.CLS", std::ios::binary) << cls;

  GenerateDictionary({"orders2", "site"}, "OLD");
  const std::string second = File("KIVRODY.CLS");
  for (const char* gone : {"Private Sub Prop_orders(", "Private Sub Valid_orders(", "Private Sub LangTexts_orders(",
                           "Private Sub Prop_customer(", "Call Prop_orders(", "Call LangTexts_customer"})
    EXPECT_EQ(second.find(gone), std::string::npos) << gone;
  for (const char* kept : {"Private Sub Prop_orders2(", "Private Sub Valid_orders2(", "Private Sub LangTexts_orders2(",
                           "Private Sub Prop_site(", "Private Sub Valid_site(", "Private Sub LangTexts_site(",
                           "    ' orders2 by hand\r\n", "      Call Valid_site(ColumnName, FieldCol, CheckOk)\r\n"})
    EXPECT_NE(second.find(kept), std::string::npos) << kept;
  EXPECT_NE(second.find("'(* _ZDECLARATIONS_TABLES.._ *)\r\n'orders2|\r\n'site|\r\n'(* _..ZDECLARATIONS_TABLES_ *)"),
            std::string::npos);
  // The new table's procedures stand before the first procedure of the
  // class, which is now one of the kept table.
  EXPECT_LT(second.find("Private Sub Valid_site("), second.find("Private Sub LangTexts_orders2("));
  EXPECT_EQ(generator::testing::BlockFault(second), "");
  EXPECT_EQ(generator::testing::IncompleteStatement(second), "");

  // The same request again settles: run 3 refreshes the blocks of the
  // procedures that run 2 inserted, run 4 changes nothing.
  GenerateDictionary({"orders2", "site"}, "OLD");
  const std::string third = File("KIVRODY.CLS");
  EXPECT_NE(third.find("    ' orders2 by hand\r\n"), std::string::npos);
  GenerateDictionary({"orders2", "site"}, "OLD");
  EXPECT_EQ(File("KIVRODY.CLS"), third);
}

// A table that the dictionary does not hold stops the job before any file is
// touched; so does a class whose TABLES block does not end.
TEST_F(TelmirDictionary, FailuresLeaveTheClassAlone) {
  const std::string log = GenerateDictionary({"customer", "nosuch"}, "NEW", 1);
  EXPECT_EQ(log.rfind("Errors during Code Generation.\r\n"
                      "Error in procedure qvd_libdef_relations_GetRec, table 'nosuch'.\r\n",
                      0),
            0u)
      << log;
  EXPECT_FALSE(fs::exists(modules() / "KIVRODY.CLS"));
  EXPECT_FALSE(fs::exists(modules() / "DICTTEMP.CLS"));
  // A table without columns.
  Exec("INSERT INTO qvd_libdef_relations (table_name, table_type) VALUES ('EMPTYTAB', 'T')");
  const std::string empty_log = GenerateDictionary({"customer", "EmptyTab"}, "NEW", 1);
  EXPECT_EQ(empty_log.rfind("Errors during Code Generation.\r\n"
                            "Error in procedure qvd_libdef_fields_GetRec, table 'emptytab'.\r\n",
                            0),
            0u)
      << empty_log;
  EXPECT_FALSE(fs::exists(modules() / "KIVRODY.CLS"));

  const std::string broken = "Option Explicit\r\n'(* _ZDECLARATIONS_TABLES.._ *)\r\n'customer|\r\n";
  std::ofstream(modules() / "KIVRODY.CLS", std::ios::binary) << broken;
  const std::string old_log = GenerateDictionary({"customer"}, "OLD", 1);
  EXPECT_NE(old_log.find("Can not find end marker _..ZDECLARATIONS_TABLES_ in file "), std::string::npos) << old_log;
  EXPECT_EQ(File("KIVRODY.CLS"), broken);
}

// A dictionary table that the class's read cannot read (the lists of
// values): mode OLD fails with a message that names it, and the class stays.
TEST_F(TelmirDictionary, AMissingTableOfTheDictionaryLeavesTheClassAlone) {
  GenerateDictionary({"customer"}, "NEW", 0);
  const std::string earlier = File("KIVRODY.CLS");
  Exec("DROP TABLE qvd_libdef_lov_value");
  const std::string log = GenerateDictionary({"customer"}, "OLD", 1);
  EXPECT_EQ(log.rfind("Errors during Code Generation.\r\n"
                      "Error while trying to read table qvd_libdef_lov_value of the design database.\r\n",
                      0),
            0u)
      << log;
  EXPECT_EQ(File("KIVRODY.CLS"), earlier);
}

// A dataset name that is blank or begins with a point would name the class
// file with blanks or hide it (".Y.CLS", "..Y.CLS"): the job is refused as a
// name with a path separator is, and no file is written.
TEST_F(TelmirDictionary, ADatasetNameThatCannotNameTheClassIsRefused) {
  for (const std::string dataset : {"   ", ".", "..", " KIVROD"}) {
    SCOPED_TRACE("'" + dataset + "'");
    Request(demo_db().string(), "#|#MODULE=DICTIONARY_OBJECT\r\n#|#MODULE=customer\r\n");
    std::string request = platform::ReadFileBytes(modules() / "DEMOPROJC.GEN").value();
    request.replace(request.find("DATASET=DEMO"), 12, "DATASET=" + dataset);
    request.replace(request.find("/nowhere\\BBLOCK"), 15, Templates());
    std::ofstream(modules() / "DEMOPROJC.GEN", std::ios::binary) << request;
    const ProcessResult r = RunTelmir({CommandLine()}, "\r\n", work());
    const std::string log = DemoLog("DEMOPROJ");
    EXPECT_EQ(r.status, 1) << log;
    EXPECT_EQ(log.rfind("Errors during Code Generation.\r\nThe dataset name '" + dataset +
                            "' cannot begin the name of the class file: the dictionary class is not generated.\r\n",
                        0),
              0u)
        << log;
    for (const auto& e : fs::directory_iterator(modules()))
      EXPECT_EQ(e.path().filename().string().find("Y.CLS"), std::string::npos) << e.path();
  }
}

// What the class says of each column of the demo tables is what the demo
// dataset's dictionary object answers.
TEST_F(TelmirDictionary, TheClassAnswersWhatTheDemoDictionarySays) {
  GenerateDictionary(DemoTables(), "NEW");
  const std::vector<std::string> lines = platform::SplitLines(File("KIVRODY.CLS"));
  for (const templates_test::ExpectedColumn& e : templates_test::ExpectedDictionary()) {
    SCOPED_TRACE(e.table + "." + e.column);
    templates_test::ColumnProps p;
    const std::vector<std::string> prop = CaseBlock(lines, "Private Sub Prop_" + e.table + "(", e.column);
    for (const std::string& line : prop) {
      const std::string t = platform::Trim(line);
      const std::size_t eq = t.find(" = ");
      ASSERT_NE(eq, std::string::npos) << t;
      const std::string name = t.substr(0, eq), value = Unquoted(t.substr(eq + 3));
      if (name == "mVsPkeyNumber") p.pkey = value;
      else if (name == "mVsDataType") p.data_type = value;
      else if (name == "mVsFormat") p.format = value;
      else if (name == "mVsNamedCPFormat") p.named_format = value;
      else if (name == "mVbUppercased") p.uppercased = value == "True";
      else if (name == "mVbNegativeValue") p.negative = value == "True";
      else if (name == "mVsJustification") p.justification = value;
      else if (name == "mVsDefaultValue") p.default_value = value;
      else if (name == "mVbChangeable") p.changeable = value == "True";
      else if (name == "mVbValidationRule") p.validation = value == "True";
      else if (name == "mVsListOfValTable") p.lov_table = value;
      else if (name == "mVsChkRelatedTable") p.related_table = value;
      else ADD_FAILURE() << t;
    }
    const std::string key = e.table + "_" + e.column;
    p.error = LangText(lines, "\\ERROR\\" + key);
    p.title = LangText(lines, "\\HELPT\\" + key);
    for (int n = 1; n <= 7; ++n) {
      const std::string help = LangText(lines, "\\HELP" + std::to_string(n) + "\\" + key);
      if (!help.empty()) p.help.resize(static_cast<std::size_t>(n), ""), p.help.back() = help;
    }
    templates_test::ExpectSameProps(p, e.props);
    // The rule's check in the validation procedure.
    std::string check;
    for (const std::string& line : CaseBlock(lines, "Private Sub Valid_" + e.table + "(", e.column))
      if (line.find("If (") != std::string::npos || line.find("For Each") != std::string::npos)
        check += platform::Trim(line);
    const std::string v = "Val(pVsTmpValue)", s = "CStr(Trim(pVsTmpValue))";
    const std::map<std::string, std::string> kChecks = {
        {"", ""},
        {"not blank", "If (" + s + " = CStr(Trim(\" \"))) Then"},
        {"<46", "If (" + v + " >= Val(\"46\")) Then"},
        {">0", "If (" + v + " <= Val(\"0\")) Then"},
        {">49.99", "If (" + v + " <= Val(\"49.99\")) Then"},
        {"one of R,O,I", "If (" + s + " <> CStr(Trim(\"R\")) And " + s + " <> CStr(Trim(\"O\")) And " + s +
                             " <> CStr(Trim(\"I\"))) Then"},
        {"one of Y,N", "If (" + s + " <> CStr(Trim(\"Y\")) And " + s + " <> CStr(Trim(\"N\"))) Then"},
        {"list country", "For Each pVvListValue In mVcListOfValueTables.Item(\"country\")"},
    };
    ASSERT_EQ(kChecks.count(e.rule), 1u) << e.rule;
    EXPECT_EQ(check, kChecks.at(e.rule));
  }
  // The one list and the one deletion test of the demo.
  std::string countries;
  for (const std::string& c : templates_test::ExpectedCountries())
    countries += "    pVcListOfValues.Add Item:=\"" + c + "\", Key:=\"" + c + "\"\r\n";
  const std::string cls = File("KIVRODY.CLS");
  EXPECT_NE(cls.find("    Set pVcListOfValues = New Collection\r\n" + countries +
                     "    mVcListOfValueTables.Add Item:=pVcListOfValues, Key:=\"country\"\r\n"),
            std::string::npos);
  EXPECT_NE(cls.find("'(* _Zchk_del_ok.._ *)\r\n"
                     "    Case \"reservation\"\r\n"
                     "      If (CStr(Trim(FieldCol.Item(\"reservation_re_status_flag\").FormData)) <> "
                     "CStr(Trim(\"I\"))) Then\r\n"
                     "         CheckOk = False\r\n"
                     "      End If\r\n"
                     "'(* _..Zchk_del_ok_ *)\r\n"),
            std::string::npos);
}
namespace {

// The select-table module CUSTLST with a server environment: the TP client
// module and the server files, generated by the program as shipped, as the
// find form it is stored as and as a select list.
struct StabServerCase {
  const char* env;      // the request's SERVERENV
  const char* base;     // its code
  bool find_form;       // as stored; else made non-modal
  const char* version;  // the client's template version
  std::vector<std::string> files;
  const char* task;  // the task file, from the "N." template for an NC form
};

class TelmirStabServer : public TelmirServer, public ::testing::WithParamInterface<StabServerCase> {
 protected:
  std::string Generate(const std::string& mode, int* status) {
    const StabServerCase& c = GetParam();
    ProcessResult r = RunModule("CUSTLST", mode, c.env, c.version);
    *status = r.status;
    return DemoLog("custlst");
  }
  std::string StabGolden(const std::string& name) const {
    return platform::ReadFileBytes(std::string(PRAVIK_SOURCE_DIR) + "/design/generator/tpserver/tests/golden/STAB/" +
                                   name)
        .value_or("<missing golden " + name + ">");
  }
  std::string ServerGolden(const std::string& name) const {
    const StabServerCase& c = GetParam();
    const bool nc = std::string(c.env) != c.base;
    return StabGolden(std::string(c.base) + "/" + (nc && name == c.task ? "nc_" : "") + name);
  }
  // The client module's golden file: by version, family and template.
  std::string ClientGolden() const {
    const StabServerCase& c = GetParam();
    const std::string version = std::string(c.version) == "VB5" ? "VB432" : c.version;
    return StabGolden("client/" + version + "_" + (c.find_form ? "STABFI_" : "STABVB_") +
                      (std::string(c.base) == "QYP01" ? "T" : "S") + ".BAS");
  }
};

TEST_P(TelmirStabServer, ServerFilesAreGeneratedCheckedAndKeptInModeOld) {
  const StabServerCase& c = GetParam();
  if (!c.find_form) Exec("UPDATE qvd_screen_general SET pc_modal = 'N' WHERE module_name = 'CUSTLST'");
  int status = -1;
  std::string log = Generate("NEW", &status);
  ASSERT_EQ(status, 0) << log;
  const std::string base = c.base;
  const bool converted = base != "NTX12", conversion = base == "QYP01" || base == "QYX01";
  std::string events = "Log status: STAB TP part client events initialized.\r\n"
                       "Log status: STAB TP part server events initialized.\r\n"
                       "Log status: STAB Workspace (ASCII) part server events initialized.\r\n";
  if (converted) events += "Log status: STAB Workspace (converted) part server events initialized.\r\n";
  if (conversion) events += "Log status: STAB Conversion part server events initialized.\r\n";
  events += "Log status: STAB Read part server events initialized.\r\n";
  EXPECT_NE(log.find(events), std::string::npos) << log;
  std::string edited = std::string("Log status: STAB TP part client source code edited ") +
                       (c.find_form ? "(modal)" : "(non modal)") +
                       ".\r\nLog status: STAB TP part server source code edited.\r\n"
                       "Log status: STAB Workspace (ASCII) part server source code edited.\r\n";
  if (converted) edited += "Log status: STAB Workspace (converted) part server source code edited.\r\n";
  if (conversion) edited += "Log status: STAB Conversion part server source code edited.\r\n";
  edited += "Log status: STAB Read part server source code edited.";
  EXPECT_NE(log.find(edited), std::string::npos) << log;

  std::vector<std::string> expected = c.files;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ServerFiles(), expected);
  for (const std::string& name : c.files) {
    const std::string text = ServerFile(name);
    EXPECT_EQ(text, ServerGolden(name)) << name;
    const std::string ext = platform::ToLowerAscii(name.substr(name.rfind('.')));
    if (ext == ".sco") EXPECT_EQ(generator::tpserver::testing::CobolProgramFault(text), "") << name;
    if (ext == ".cop") EXPECT_EQ(generator::tpserver::testing::CobolCopyBookFault(text), "") << name;
    if (ext == ".sco") EXPECT_EQ(CobcFaultOf(name), "") << name;
    for (const char* word : {"Z_STAB", "_A04", "Z_TASK_SUFFIX_Z", "Z_PROC_SUFFIX_Z"})
      EXPECT_EQ(text.find(word), std::string::npos) << name << ": " << word;
  }
  if (base == "NTX12")
    EXPECT_EQ(generator::tpserver::testing::CServerFault(ServerFile("custlstR.C"), ServerFile("custlstW.STD"), "custlst",
                                                         dir_.path() / "cc"),
              "");
  const std::string client = platform::ReadFileBytes(modules() / "custlstT.BAS").value_or("<missing custlstT.BAS>");
  EXPECT_EQ(client, ClientGolden());
  EXPECT_EQ(generator::testing::BlockFault(client), "");
  EXPECT_EQ(generator::testing::IncompleteStatement(client), "");
  for (const char* word : {"Z_STAB", "ZxSTAB", "STABVB_", "STABFI_", "TEST_TEMPLATE"})
    EXPECT_EQ(client.find(word), std::string::npos) << word;

  // Mode OLD: hand-written lines outside the markers stay, the task file is
  // kept as it was, and a further run changes nothing.
  for (const std::string& name : c.files) {
    if (name == c.task) continue;
    const std::string text = ServerFile(name);
    const std::string mark = platform::ToLowerAscii(name).back() == 'c' && base == "NTX12" ? "/* kept by hand */\r\n"
                             : name.find(".STD") != std::string::npos || name.find(".std") != std::string::npos
                                 ? "(* kept by hand *)\r\n"
                             : name.find(".QZV") != std::string::npos ? "! kept by hand\r\n"
                                                                      : "* kept by hand\r\n";
    std::ofstream(server() / name, std::ios::binary) << mark << text;
  }
  log = Generate("OLD", &status);
  ASSERT_EQ(status, 0) << log;
  EXPECT_EQ(log.find("was not found"), std::string::npos) << log;
  std::map<std::string, std::string> first;
  for (const std::string& name : c.files) {
    first[name] = ServerFile(name);
    if (name == c.task) {
      EXPECT_EQ(first[name], ServerGolden(name)) << name;
    } else {
      EXPECT_EQ(first[name].substr(first[name].find("\r\n") + 2), ServerGolden(name)) << name;
      EXPECT_NE(first[name].find("kept by hand"), std::string::npos) << name;
    }
  }
  EXPECT_EQ(platform::ReadFileBytes(modules() / "custlstT.BAS").value_or(""), client);
  Generate("OLD", &status);
  ASSERT_EQ(status, 0);
  for (const auto& [name, text] : first) EXPECT_EQ(ServerFile(name), text) << name;
}

const std::vector<std::string> kQyp01 = {"custlstT.TDF", "custlstW.QZV", "custlstW.COP", "custlstC.SCO",
                                         "custlstR.SCO"};
const std::vector<std::string> kQyx01 = {"custlstT.STD", "custlstW.STD", "custlstW.COP", "custlstC.SCO",
                                         "custlstR.SCO"};
const std::vector<std::string> kNtx12 = {"custlstT.STD", "custlstW.STD", "custlstR.C"};
const std::vector<std::string> kTxx02 = {"custlstt.std", "custlstw.std", "custlstw.cop", "custlstr.sco"};

INSTANTIATE_TEST_SUITE_P(
    Environments, TelmirStabServer,
    ::testing::Values(StabServerCase{"QYP01", "QYP01", true, "VB4", kQyp01, "custlstT.TDF"},
                      StabServerCase{"QYP01", "QYP01", false, "VB432", kQyp01, "custlstT.TDF"},
                      StabServerCase{"QYX01", "QYX01", false, "VB4", kQyx01, "custlstT.STD"},
                      StabServerCase{"QYX01B", "QYX01", true, "VB432", kQyx01, "custlstT.STD"},
                      StabServerCase{"NTX12", "NTX12", true, "VB4", kNtx12, "custlstT.STD"},
                      StabServerCase{"NTX12B", "NTX12", false, "VB432", kNtx12, "custlstT.STD"},
                      StabServerCase{"TXX02", "TXX02", false, "VB4", kTxx02, "custlstt.std"},
                      StabServerCase{"TXX02B", "TXX02", true, "VB5", kTxx02, "custlstt.std"}),
    [](const ::testing::TestParamInfo<StabServerCase>& info) {
      return std::string(info.param.env) + (info.param.find_form ? "_find_" : "_list_") + info.param.version;
    });

// Design texts and names as a designer may type them, in every template
// version and server environment: every text kind that reaches generated
// code (headings, module descriptions, program names, panel texts, grid and
// selection headings, buttons, messages, column comments, labels, help and
// error texts, list values) holds a double quote, an apostrophe, a
// backslash, "*/", non-ASCII letters, HTML with a script, and texts that
// read like the generator's markers; the texts that reach code only (and
// the module descriptions, in comments) also hold CR LF, LF, a lone CR and
// end in " _". One column's database name holds a blank and the main
// table's is a reserved word. With `long_texts` the code texts are 10,000
// characters long. Every file written parses (C through the compiler), no
// text leaves its literal or comment, no Basic line is longer than Visual
// Basic reads, and mode OLD run twice gives the same bytes.
struct DesignTextCase {
  const char* version;
  const char* env;
  bool long_texts = false;
};

class TelmirDesignTexts : public TelmirServer, public ::testing::WithParamInterface<DesignTextCase> {
 protected:
  // The hostile text, as an SQL expression, with or without line breaks.
  static std::string Hostile(bool breaks, bool long_text = false) {
    std::string text =
        "'Say \"hi\", it''s a\\b */ Grüße, Tom & Jerry <script>alert(1)</script></SCRIPT> "
        "''(* _..ZDECLARATIONS_FIELDS_ *) _ZDECLARATIONS_FIELDS.._ <!-- SubBegin x -->'";
    if (breaks)
      text += " || char(13) || char(10) || 'line 2' || char(10) || 'line 3' || char(13) || 'line 4 _'";
    // 10,000 characters: the text, then letters and a last word.
    if (long_text) text = "substr(" + text + " || replace(hex(zeroblob(4950)), '0', 'x'), 1, 9997) || 'end'";
    return text;
  }
  void SetUp() override {
    const bool l = GetParam().long_texts;
    Exec("UPDATE qvd_screen_messages SET message_text = " + Hostile(true, l) + " WHERE module_name = 'CUSTMAS'");
    // The common texts join several of these rows: they stay short.
    Exec("UPDATE qvd_lang_message SET message_text = " + Hostile(true));
    Exec("UPDATE qvd_libdef_fields SET handbook_text_1 = " + Hostile(true, l) + ", handbook_text_7 = " +
         Hostile(true, l) + ", comment_text = " + Hostile(true, l) + ", error_message = " + Hostile(true, l) +
         ", screen_label = " + Hostile(false) + " WHERE table_name = 'CUSTOMER'");
    Exec("UPDATE qvd_screen_general SET screen_heading = " + Hostile(false) + ", description = " + Hostile(true) +
         ", program_name = " + Hostile(true, l));
    Exec("UPDATE qvd_screen_functions SET function_text = " + Hostile(false) + " WHERE module_name = 'CUSTMAS'");
    Exec("UPDATE qvd_screen_panels SET description = " + Hostile(false) + ", border_label = " + Hostile(false) +
         " WHERE module_name = 'CUSTMAS'");
    Exec("UPDATE qvd_screen_fldpan SET handbook_head = " + Hostile(false) + " WHERE module_name = 'CUSTLST'");
    Exec("UPDATE qvd_common_select SET heading_text = " + Hostile(false));
    Exec("UPDATE qvd_libdef_lov_value SET lov_descr = " + Hostile(false));
    Exec("UPDATE qvd_libdef_fields SET col_name_long = 'cu note' WHERE table_name = 'CUSTOMER' AND "
         "column_name = 'CU_NOTE'");
    // The select-table module sorts by this column.
    Exec("UPDATE qvd_libdef_fields SET col_name_long = 'Last Name' WHERE table_name = 'CUSTOMER' AND "
         "column_name = 'CU_LAST_NAME'");
    Exec("UPDATE qvd_libdef_relations SET table_name_long = 'order' WHERE table_name = 'CUSTOMER'");
    // A date column whose format holds a lone double quote, a backslash and
    // "*/" (shown in both modules' forms and in the list's grid), and a
    // list code with both quotes.
    Exec("UPDATE qvd_libdef_gl_format SET format_string = " + std::string(kHostileFormat) +
         " WHERE format_code = 'SHD'");
    Exec("UPDATE qvd_libdef_fields SET domain_name = 'SHORT_DATE', data_type = 'D', storage_type = 'T', "
         "char_input = 6, char_stored = 8 WHERE table_name = 'CUSTOMER' AND column_name = 'CU_PHONE_NO'");
    Exec("UPDATE qvd_libdef_lov_value SET lov_code = 'A\"B''C' WHERE lov_table_name = 'COUNTRY' AND "
         "lov_code = 'AND'");
  }
  static constexpr const char* kHostileFormat = "'YY\"NN\\DD */'";
  static bool HoldsTheEscapedFormat(const std::map<std::string, std::string>& files) {
    for (const auto& [name, text] : files)
      if (text.find("\"YY\"\"MM\\DD */\"") != std::string::npos) return true;
    return false;
  }
  int Run(const std::string& mode, const std::string& module = "CUSTMAS") {
    return RunModule(module, mode, GetParam().env, GetParam().version).status;
  }
  // Every generated file of both folders by name (not the log, the request
  // or the template working copies).
  std::map<std::string, std::string> Output(const std::string& stem = "custmas") const {
    std::map<std::string, std::string> files;
    for (const fs::path& folder : {modules(), server()})
      for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(stem, 0) == 0 && name.find(".LOG") == std::string::npos)
          files[name] = platform::ReadFileBytes(e.path()).value_or("");
      }
    return files;
  }
  void ExpectParses(const std::map<std::string, std::string>& files, const std::string& stem = "custmas") {
    for (const auto& [name, text] : files) {
      SCOPED_TRACE(name);
      const std::string ext = platform::ToLowerAscii(name.substr(name.rfind('.')));
      std::size_t lf = 0;
      for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at)
        if (at == 0 || text[at - 1] != '\r') ++lf;
      EXPECT_EQ(lf, 0u) << "a line ends in a line feed only";
      if (ext == ".frm" || ext == ".bas" || ext == ".cls" || ext == ".alx")
        EXPECT_EQ(generator::testing::BasicLineFault(text), "");
      // No piece of a text after a line break stands on a line of its own.
      for (const std::string& line : platform::SplitLines(text)) {
        const std::string t = platform::Trim(line);
        EXPECT_NE(t.rfind("line ", 0), 0u) << line;
      }
      if (ext == ".htm" || ext == ".alx") EXPECT_EQ(text.find("<script>alert"), std::string::npos);
      if (ext == ".frm" || ext == ".bas" || ext == ".cls") {
        EXPECT_EQ(generator::testing::BlockFault(text), "");
        EXPECT_EQ(generator::testing::FormPropertyFault(text), "");
        EXPECT_EQ(generator::testing::IncompleteStatement(text), "");
      } else if (ext == ".htm") {
        EXPECT_EQ(generator::web::testing::HtmlNestingFault(text), "");
      } else if (ext == ".alx") {
        EXPECT_EQ(generator::web::testing::LayoutFault(text), "");
      } else if (ext == ".c") {
        EXPECT_EQ(generator::tpserver::testing::CServerFault(text, files.at(stem + "W.STD"), stem,
                                                             dir_.path() / ("cc_" + name)),
                  "");
      } else if (ext == ".sco") {
        EXPECT_EQ(generator::tpserver::testing::CobolProgramFault(text), "");
      } else if (ext == ".cop") {
        EXPECT_EQ(generator::tpserver::testing::CobolCopyBookFault(text), "");
      }
    }
  }
};

TEST_P(TelmirDesignTexts, EveryFileParsesAndOldRunsSettle) {
  ASSERT_EQ(Run("NEW"), 0) << DemoLog("custmas");
  ExpectParses(Output());
  ASSERT_EQ(Run("OLD"), 0) << DemoLog("custmas");
  const auto first = Output();
  ExpectParses(first);
  ASSERT_EQ(Run("OLD"), 0) << DemoLog("custmas");
  const auto second = Output();
  for (const auto& [name, text] : first) EXPECT_EQ(second.count(name) ? second.at(name) : "<missing>", text) << name;
  // The names that are no plain identifiers are quoted in the servers' SQL.
  const std::string env = GetParam().env;
  if (env == "NTX12") {
    EXPECT_NE(first.at("custmasR.C").find("\\\"cu note\\\""), std::string::npos);
    EXPECT_NE(first.at("custmasR.C").find(" FROM \\\"order\\\" WHERE "), std::string::npos);
  } else if (!env.empty()) {
    const std::string read = first.count("custmasR.SCO") ? first.at("custmasR.SCO") : first.at("custmasr.sco");
    EXPECT_NE(read.find("\"cu note\""), std::string::npos);
    EXPECT_NE(read.find("FROM \"order\""), std::string::npos);
  }
  // The format (its NN the month's MM) reaches the VB4 client's literals
  // escaped; the later clients take it from the dictionary object.
  if (GetParam().version == std::string("VB4")) EXPECT_TRUE(HoldsTheEscapedFormat(first));
}

// The select-table module on the same design: its form, grid and paged read
// carry the format.
TEST_P(TelmirDesignTexts, TheSelectTableModuleParsesAndOldRunsSettle) {
  ASSERT_EQ(Run("NEW", "CUSTLST"), 0) << DemoLog("custlst");
  ExpectParses(Output("custlst"), "custlst");
  ASSERT_EQ(Run("OLD", "CUSTLST"), 0) << DemoLog("custlst");
  const auto first = Output("custlst");
  ExpectParses(first, "custlst");
  ASSERT_EQ(Run("OLD", "CUSTLST"), 0) << DemoLog("custlst");
  const auto second = Output("custlst");
  for (const auto& [name, text] : first) EXPECT_EQ(second.count(name) ? second.at(name) : "<missing>", text) << name;
  if (GetParam().version == std::string("VB4")) EXPECT_TRUE(HoldsTheEscapedFormat(first));
  // The column whose name is no plain identifier is quoted wherever the read
  // server's SQL names it: in its selection, its condition and its order.
  const std::string env = GetParam().env;
  if (env.empty()) return;
  std::string read;
  for (const auto& [name, text] : first)
    if (platform::ToLowerAscii(name) == (env == "NTX12" ? "custlstr.c" : "custlstr.sco")) read = text;
  ASSERT_FALSE(read.empty());
  const std::string quoted = env == "NTX12" ? "customer.\\\"Last Name\\\"" : "customer.\"Last Name\"";
  const std::size_t order = read.find("ORDER BY");
  ASSERT_NE(order, std::string::npos);
  EXPECT_NE(read.find(quoted), std::string::npos);
  EXPECT_NE(read.find(quoted, order), std::string::npos) << read.substr(order, 200);
  EXPECT_EQ(read.find("customer.Last Name"), std::string::npos);
}

// The dictionary class of the same design: its help, comment and error texts
// and list values. Only client versions without a server environment have a
// class of their own.
class TelmirDictionaryTexts : public TelmirDesignTexts {};

TEST_P(TelmirDictionaryTexts, TheDictionaryClassParsesAndOldRunsSettle) {
  fs::create_directories(server());
  auto run = [&](const std::string& mode) {
    Request(demo_db().string(), "#|#MODULE=DICTIONARY_OBJECT\r\n#|#MODULE=customer\r\n#|#MODULE=company\r\n");
    std::string request = platform::ReadFileBytes(modules() / "DEMOPROJC.GEN").value();
    request.replace(request.find("DATASET=DEMO"), 12, "DATASET=KIVROD");
    request.replace(request.find("GENMODE=NEW"), 11, "GENMODE=" + mode);
    request.replace(request.find("TEMPLATEVERSION=VB4"), 19, std::string("TEMPLATEVERSION=") + GetParam().version);
    request.replace(request.find("/nowhere\\BBLOCK"), 15, Templates());
    std::ofstream(modules() / "DEMOPROJC.GEN", std::ios::binary) << request;
    return RunTelmir({CommandLine()}, "\r\n", work()).status;
  };
  ASSERT_EQ(run("NEW"), 0) << DemoLog("DEMOPROJ");
  ExpectParses(Output("KIVRODY"), "KIVRODY");
  ASSERT_EQ(run("OLD"), 0) << DemoLog("DEMOPROJ");
  const auto first = Output("KIVRODY");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NE(first.begin()->second.find("\"Say \"\"hi\"\""), std::string::npos);
  ExpectParses(first, "KIVRODY");
  ASSERT_EQ(run("OLD"), 0) << DemoLog("DEMOPROJ");
  EXPECT_EQ(Output("KIVRODY"), first);
}

std::string DesignTextCaseName(const ::testing::TestParamInfo<DesignTextCase>& info) {
  return std::string(info.param.version) + "_" + (*info.param.env ? info.param.env : "none") +
         (info.param.long_texts ? "_long" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Versions, TelmirDesignTexts,
    ::testing::Values(DesignTextCase{"VB4", ""}, DesignTextCase{"VB432", ""}, DesignTextCase{"VB5", ""},
                      DesignTextCase{"VBS20", ""}, DesignTextCase{"VB4", "NTX12"}, DesignTextCase{"VB432", "QYP01"},
                      DesignTextCase{"VB5", "QYX01"}, DesignTextCase{"VB4", "TXX02"},
                      DesignTextCase{"VB4", "", true}, DesignTextCase{"VB432", "NTX12", true},
                      DesignTextCase{"VB5", "QYP01", true}, DesignTextCase{"VBS20", "", true}),
    DesignTextCaseName);
INSTANTIATE_TEST_SUITE_P(Versions, TelmirDictionaryTexts,
                         ::testing::Values(DesignTextCase{"VB4", ""}, DesignTextCase{"VB432", ""},
                                           DesignTextCase{"VB5", ""}, DesignTextCase{"VB4", "", true}),
                         DesignTextCaseName);

// Texts and names that a generated file cannot hold are refused before any
// file is written, with a message that names them; the earlier files stay.
struct RefusedCase {
  const char* name;
  const char* version;
  std::string sql;  // statements ending in ";\n" between them
  std::string message;  // what the log says after its first line
  const char* log = "custmas";  // the stem of the log
  const char* module = "CUSTMAS";  // CUSTLST: the select-table module
  const char* env = "";  // the server environment
};

class TelmirRefusedDesign : public TelmirModule, public ::testing::WithParamInterface<RefusedCase> {
 protected:
  std::string Version() const override { return GetParam().version; }
  std::vector<std::string> ClientFiles() const override {
    if (std::string(GetParam().module) == "CUSTLST") {
      if (Vb432()) return {"custlstB.FRM", "custlstB.FRX", "custlstC.BAS", "custlstO.BAS", "custlstD.CLS"};
      return {"custlstB.FRM", "custlstC.BAS", "custlstO.BAS"};
    }
    if (Vb432()) return {"custmasB.FRM", "custmasB.FRX", "custmasC.BAS", "custmasO.BAS", "custmasD.CLS"};
    if (Version() == "VBS20") return {"custmasL.ALX", "custmasH.HTM"};
    return {"custmasB.FRM", "custmas1.FRM", "custmasC.BAS", "custmasO.BAS"};
  }
  fs::path server() const { return dir_.path() / "server"; }
  // Runs the case's module in `mode`, the server files going to server().
  ProcessResult Run(const std::string& mode) {
    const RefusedCase& c = GetParam();
    fs::create_directories(server());
    Request(demo_db().string(), "#|#MODULE=" + std::string(c.module) + "\r\n");
    std::string request = platform::ReadFileBytes(modules() / "DEMOPROJC.GEN").value();
    request.replace(request.find("GENMODE=NEW"), 11, "GENMODE=" + mode);
    request.replace(request.find("SERVERENV="), 10, std::string("SERVERENV=") + c.env);
    request.replace(request.find("TEMPLATEVERSION=VB4"), 19, "TEMPLATEVERSION=" + Version());
    request.replace(request.find("/nowhere\\BBLOCK"), 15, Templates());
    request.replace(request.find("SERVERSRC=/nowhere"), 18, "SERVERSRC=" + server().string());
    std::ofstream(modules() / "DEMOPROJC.GEN", std::ios::binary) << request;
    return RunTelmir({CommandLine()}, "\r\n", work());
  }
  void ExecAll(const std::string& sql) {
    for (std::size_t at = 0; at < sql.size();) {
      const std::size_t end = std::min(sql.find(";\n", at), sql.size());
      Exec(sql.substr(at, end - at));
      at = end + 2;
    }
  }
  // Every file of both folders by name.
  std::map<std::string, std::string> Folders() const {
    std::map<std::string, std::string> files;
    for (const fs::path& folder : {modules(), server()})
      for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = platform::ReadFileBytes(e.path()).value_or("");
    return files;
  }
};

TEST_P(TelmirRefusedDesign, TheRunFailsWithAMessageNamingIt) {
  const RefusedCase& c = GetParam();
  ASSERT_EQ(Run("NEW").status, 0) << DemoLog(c.log);
  auto before = Folders();
  before.erase(std::string(c.log) + "C.LOG");
  before.erase("DEMOPROJC.GEN");
  ExecAll(c.sql);
  const ProcessResult r = Run("OLD");
  const std::string log = DemoLog(c.log);
  EXPECT_EQ(r.status, 1) << log;
  EXPECT_EQ(log.rfind("Errors during Code Generation.\r\n" + c.message + "\r\n", 0), 0u) << log;
  // The earlier files stay byte for byte, and nothing else is written.
  auto after = Folders();
  after.erase(std::string(c.log) + "C.LOG");
  after.erase("DEMOPROJC.GEN");
  EXPECT_EQ(after.size(), before.size());
  for (const auto& [name, text] : before) EXPECT_TRUE(after.count(name) && after.at(name) == text) << name;
  for (const auto& [name, text] : after) EXPECT_TRUE(before.count(name)) << name;
}

// A NEW run refused for its design leaves nothing behind in a new folder:
// neither output files nor the working copies of the templates, only the
// request and the log that says why.
TEST_P(TelmirRefusedDesign, ANewRunOfARefusedDesignWritesNoFiles) {
  const RefusedCase& c = GetParam();
  ExecAll(c.sql);
  const ProcessResult r = Run("NEW");
  const std::string log = DemoLog(c.log);
  EXPECT_EQ(r.status, 1) << log;
  EXPECT_EQ(log.rfind("Errors during Code Generation.\r\n" + c.message + "\r\n", 0), 0u) << log;
  std::set<std::string> names;
  for (const auto& [name, text] : Folders()) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"DEMOPROJC.GEN", std::string(c.log) + "C.LOG"}));
}

const char* const kCrLf = "' || char(13) || char(10) || '";
const char* const kLf = "' || char(10) || '";

// A line break in the module's heading, and in a text of its first extended
// form's panel, in the template version and server environment given.
RefusedCase HeadingLf(const char* version, const char* env = "") {
  return {"heading_lf", version,
          std::string("UPDATE qvd_screen_general SET screen_heading = 'Cust") + kLf + "omers' WHERE module_name = 'CUSTMAS'",
          "The screen heading of module 'custmas' holds a line break, which the caption of a form or control cannot "
          "hold.",
          "custmas", "CUSTMAS", env};
}
RefusedCase PanelCrLf(const char* version, const char* column, const char* env = "") {
  return {"panel_crlf", version,
          std::string("UPDATE qvd_screen_panels SET ") + column + " = 'More" + kCrLf +
              "' WHERE module_name = 'CUSTMAS' AND panel_name = 'WOLK_PC_DBOX_E1'",
          "The description or border label of the panel of extended form 1 holds a line break, which the caption of "
          "a form or control cannot hold.",
          "custmas", "CUSTMAS", env};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelmirRefusedDesign,
    ::testing::Values(
        RefusedCase{"label_crlf", "VB4",
                    std::string("UPDATE qvd_libdef_fields SET screen_label = 'Cust") + kCrLf +
                        "omers' WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'",
                    "The screen label of column 'customer.cu_note' holds a line break, which the caption of a form "
                    "or control cannot hold."},
        HeadingLf("VB432"), HeadingLf("VBS20"), HeadingLf("VB4", "NTX12"), PanelCrLf("VBS20", "description"),
        PanelCrLf("VB432", "border_label", "QYX01"),
        RefusedCase{"grid_heading_lf", "VB4",
                    std::string("UPDATE qvd_screen_fldpan SET handbook_head = 'Phone") + kLf +
                        "' WHERE module_name = 'CUSTLST' AND column_name = 'CU_PHONE_NO'",
                    "The heading of grid column 'customer.cu_phone_no' holds a line break, which the caption of a "
                    "form or control cannot hold.",
                    "custlst", "CUSTLST", "TXX02"},
        RefusedCase{"button_lf", "VB4",
                    std::string("UPDATE qvd_screen_functions SET function_text = 'Sa") + kLf +
                        "ve' WHERE module_name = 'CUSTMAS'",
                    "The text of command button '1' holds a line break, which the caption of a form or control "
                    "cannot hold."},
        PanelCrLf("VB4", "description"),
        RefusedCase{"table_quote", "VB4",
                    "UPDATE qvd_libdef_relations SET table_name_long = 'cust\"omer' WHERE table_name = 'CUSTOMER'",
                    "The database name 'cust\"omer' of table 'customer' holds characters that generated code cannot "
                    "hold."},
        RefusedCase{"table_comment_end", "VB432",
                    "UPDATE qvd_libdef_relations SET table_name_long = 'cust*/omer' WHERE table_name = 'CUSTOMER'",
                    "The database name 'cust*/omer' of table 'customer' holds characters that generated code cannot "
                    "hold."},
        RefusedCase{"column_marker", "VB4",
                    "UPDATE qvd_libdef_fields SET col_name_long = 'cu?note' WHERE table_name = 'CUSTOMER' AND "
                    "column_name = 'CU_NOTE'",
                    "The database name 'cu?note' of column 'customer.cu_note' holds characters that generated code "
                    "cannot hold."},
        RefusedCase{"column_apostrophe", "VB4",
                    "UPDATE qvd_libdef_fields SET col_name_long = 'cu''note' WHERE table_name = 'CUSTOMER' AND "
                    "column_name = 'CU_NOTE'",
                    "The database name 'cu'note' of column 'customer.cu_note' holds characters that generated code "
                    "cannot hold."},
        RefusedCase{"column_backslash", "VB432",
                    "UPDATE qvd_libdef_fields SET col_name_long = 'cu\\note' WHERE table_name = 'CUSTOMER' AND "
                    "column_name = 'CU_NOTE'",
                    "The database name 'cu\\note' of column 'customer.cu_note' holds characters that generated code "
                    "cannot hold."},
        RefusedCase{"short_blank", "VB4", "UPDATE qvd_screen_general SET pc_shortname = 'cu st' WHERE module_name = 'CUSTMAS'",
                    "The short name 'cu st' of module 'custmas' is no name of generated code: it must begin with a "
                    "letter, hold only letters, digits and \"_\" and be at most 8 characters long."},
        RefusedCase{"short_digit", "VB432", "UPDATE qvd_screen_general SET pc_shortname = '1cust' WHERE module_name = 'CUSTMAS'",
                    "The short name '1cust' of module 'custmas' is no name of generated code: it must begin with a "
                    "letter, hold only letters, digits and \"_\" and be at most 8 characters long."},
        RefusedCase{"short_apostrophe", "VB4",
                    "UPDATE qvd_screen_general SET pc_shortname = 'cu''st' WHERE module_name = 'CUSTMAS'",
                    "The short name 'cu'st' of module 'custmas' is no name of generated code: it must begin with a "
                    "letter, hold only letters, digits and \"_\" and be at most 8 characters long."},
        // The called module's short name would end the literal "custlstB"
        // early; the calling module's would split the name of its form.
        RefusedCase{"called_short_quote", "VB4",
                    "UPDATE qvd_screen_general SET pc_shortname = 'cust\"lst' WHERE module_name = 'CUSTLST'",
                    "The short name 'cust\"lst' of connected module 'custlst' is no name of generated code: it must "
                    "begin with a letter and hold only letters, digits and \"_\"."},
        RefusedCase{"calling_short_blank", "VB432",
                    "UPDATE qvd_screen_general SET pc_shortname = 'cu mas' WHERE module_name = 'CUSTMAS'",
                    "The short name 'cu mas' of connected module 'custmas' is no name of generated code: it must "
                    "begin with a letter and hold only letters, digits and \"_\".",
                    "custlst", "CUSTLST"},
        RefusedCase{"called_short_empty", "VB4",
                    "UPDATE qvd_screen_general SET pc_shortname = '' WHERE module_name = 'CUSTLST'",
                    "The short name '' of connected module 'custlst' is no name of generated code: it must "
                    "begin with a letter and hold only letters, digits and \"_\"."},
        RefusedCase{"update_module_blank", "VB432",
                    "UPDATE qvd_screen_general SET select_column = 'cust mas' WHERE module_name = 'CUSTLST'",
                    "The update module 'cust mas' of module 'custlst' holds characters that generated code cannot "
                    "hold.",
                    "custlst", "CUSTLST"},
        // The update module's name begins the names of its procedures and
        // collections ("ordmodc_Activate"): a digit or "_" cannot.
        RefusedCase{"update_module_digit", "VB432",
                    "UPDATE qvd_screen_general SET select_column = '1custmas' WHERE module_name = 'CUSTLST'",
                    "The update module '1custmas' of module 'custlst' is no name of generated code: it must begin "
                    "with a letter and hold only letters, digits and \"_\".",
                    "custlst", "CUSTLST"},
        RefusedCase{"update_module_underscore", "VB4",
                    "UPDATE qvd_screen_general SET select_column = '_custmas' WHERE module_name = 'CUSTLST'",
                    "The update module '_custmas' of module 'custlst' is no name of generated code: it must begin "
                    "with a letter and hold only letters, digits and \"_\".",
                    "custlst", "CUSTLST"},
        RefusedCase{"grid_heading_crlf", "VB4",
                    std::string("UPDATE qvd_screen_fldpan SET handbook_head = 'Last") + kCrLf +
                        "name' WHERE module_name = 'CUSTLST' AND column_name = 'CU_LAST_NAME'",
                    "The heading of grid column 'customer.cu_last_name' holds a line break, which the caption of a "
                    "form or control cannot hold.",
                    "custlst", "CUSTLST"},
        RefusedCase{"grid_heading_lf", "VB432",
                    std::string("UPDATE qvd_screen_fldpan SET handbook_head = 'Phone") + kLf +
                        "' WHERE module_name = 'CUSTLST' AND column_name = 'CU_PHONE_NO'",
                    "The heading of grid column 'customer.cu_phone_no' holds a line break, which the caption of a "
                    "form or control cannot hold.",
                    "custlst", "CUSTLST"},
        // The TP server declares every grid column and selection value by
        // its column definition: one the dictionary does not hold has no
        // width or type there.
        RefusedCase{"grid_column_undefined", "VB4",
                    "UPDATE qvd_screen_fldpan SET column_name = 'CU_GONE' WHERE module_name = 'CUSTLST' AND "
                    "column_name = 'CU_PHONE_NO'",
                    "The grid column 'customer.cu_gone' has no definition in the dictionary, which its "
                    "declaration in the workspace of the TP server needs.",
                    "custlst", "CUSTLST", "QYP01"},
        RefusedCase{"selection_column_undefined", "VB432",
                    "UPDATE qvd_common_select SET column_name = 'CU_GONE' WHERE module_name = 'CUSTLST'",
                    "The selection field 'customer.cu_gone' has no definition in the dictionary, which its "
                    "declaration in the workspace of the TP server needs.",
                    "custlst", "CUSTLST", "NTX12"},
        RefusedCase{"date_default_lf", "VB4",
                    std::string("UPDATE qvd_libdef_fields SET domain_name = 'SHORT_DATE', data_type = 'D', "
                                "storage_type = 'T', char_input = 6, char_stored = 8, def_value = 'Date") +
                        kLf + "' WHERE table_name = 'CUSTOMER' AND column_name = 'CU_PHONE_NO'",
                    "The default value of column 'customer.cu_phone_no' holds a line break, which the line of "
                    "generated code it is written into cannot hold."},
        RefusedCase{"deletion_test_lf", "VB4",
                    std::string("UPDATE qvd_libdef_fields SET data_type = 'N', deletion_test = '=0") + kLf +
                        "MsgBox 1' WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'",
                    "The deletion test of column 'customer.cu_note' holds a line break, which the line of generated "
                    "code it is written into cannot hold."},
        RefusedCase{"validation_crlf", "VB432",
                    std::string("UPDATE qvd_libdef_fields SET validation = '=A") + kCrLf +
                        "' WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'",
                    "The validation rule of column 'customer.cu_note' holds a line break, which the line of "
                    "generated code it is written into cannot hold."},
        RefusedCase{"enabled_condition_lf", "VB4",
                    std::string("UPDATE qvd_libdef_fields SET access_test = '@customer.cu_no=1") + kLf +
                        "' WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'",
                    "The enabled condition of column 'customer.cu_note' holds a line break, which the line of "
                    "generated code it is written into cannot hold."},
        RefusedCase{"heading_long", "VB4",
                    "UPDATE qvd_screen_general SET screen_heading = printf('%10000s', 'Customers') WHERE "
                    "module_name = 'CUSTMAS'",
                    "The screen heading of module 'custmas' is 10000 characters long, longer than the 900 "
                    "characters that its line of generated code can hold."},
        RefusedCase{"label_long", "VB432",
                    "UPDATE qvd_libdef_fields SET screen_label = printf('%901s', 'Note') WHERE table_name = "
                    "'CUSTOMER' AND column_name = 'CU_NOTE'",
                    "The screen label of column 'customer.cu_note' is 901 characters long, longer than the 900 "
                    "characters that its line of generated code can hold."},
        RefusedCase{"description_long", "VB4",
                    "UPDATE qvd_screen_general SET description = printf('%10000s', 'List') WHERE module_name = "
                    "'CUSTLST'",
                    "The description of module 'custlst' is 10000 characters long, longer than the 900 characters "
                    "that its line of generated code can hold."},
        // Every line break of a literal takes the words that join it in:
        // 10,000 of them are more than a statement can hold.
        RefusedCase{"message_breaks", "VB4",
                    "UPDATE qvd_screen_messages SET message_text = replace(printf('%10000s', ''), ' ', char(10)) "
                    "WHERE module_name = 'CUSTMAS'",
                    "The text of message '05' is 10000 characters long, longer than a statement of generated code "
                    "can hold."},
        // The values of the design information kept in the files are
        // refused before the first template is scanned.
        RefusedCase{"format_pipe", "VB4",
                    "UPDATE qvd_libdef_gl_format SET format_string = 'YY|MM' WHERE format_code = 'SHD';\n"
                    "UPDATE qvd_libdef_fields SET domain_name = 'SHORT_DATE', data_type = 'D', storage_type = 'T', "
                    "char_input = 6, char_stored = 8 WHERE table_name = 'CUSTOMER' AND column_name = 'CU_PHONE_NO'",
                    "Module 'CUSTMAS', field customer.cu_phone_no: the format holds \"|\" or a line break, which the "
                    "design information kept in the generated files can not hold."},
        RefusedCase{"format_marker", "VB4",
                    "UPDATE qvd_libdef_gl_format SET format_string = 'YY(* _..Z' WHERE format_code = 'SHD';\n"
                    "UPDATE qvd_libdef_fields SET domain_name = 'SHORT_DATE', data_type = 'D', storage_type = 'T', "
                    "char_input = 6, char_stored = 8 WHERE table_name = 'CUSTOMER' AND column_name = 'CU_PHONE_NO'",
                    "Module 'CUSTMAS', field customer.cu_phone_no: the format holds \"(*\", \"_..\" or \".._\", which "
                    "the design information kept in the generated files can not hold: a later run would read them "
                    "as its markers."},
        RefusedCase{"server_module_quote", "VBS20",
                    "UPDATE qvd_screen_general SET print_form = 'cust\"srv' WHERE module_name = 'CUSTMAS'",
                    "The server module name 'cust\"srv' of module 'custmas' holds characters that generated code "
                    "cannot hold."},
        // Longer than the design database's column: read whole, not cut to
        // a name that would pass.
        RefusedCase{"short_long", "VB432",
                    "UPDATE qvd_screen_general SET pc_shortname = 'custmaster' WHERE module_name = 'CUSTMAS'",
                    "The short name 'custmaster' of module 'custmas' is no name of generated code: it must begin "
                    "with a letter, hold only letters, digits and \"_\" and be at most 8 characters long."},
        RefusedCase{"short_leading_blank", "VB4",
                    "UPDATE qvd_screen_general SET pc_shortname = ' cust' WHERE module_name = 'CUSTMAS'",
                    "The short name ' cust' of module 'custmas' is no name of generated code: it must begin with a "
                    "letter, hold only letters, digits and \"_\" and be at most 8 characters long."}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) {
      return std::string(info.param.name) + "_" + info.param.version + (*info.param.env ? "_" : "") + info.param.env;
    });

// A design database that lacks a table the generator reads: the run fails
// with a message that names the table, and the earlier files stay.
RefusedCase MissingTable(const char* table, const char* version, const char* module = "CUSTMAS") {
  const char* log = std::string(module) == "CUSTLST" ? "custlst" : "custmas";
  return RefusedCase{table, version, std::string("DROP TABLE ") + table,
                     std::string("Error while trying to read table ") + table + " of the design database.", log, module};
}

INSTANTIATE_TEST_SUITE_P(
    MissingTables, TelmirRefusedDesign,
    ::testing::Values(
        MissingTable("qvd_lang_message", "VB4"), MissingTable("qvd_screen_messages", "VB432"),
        MissingTable("qvd_screen_functions", "VB4"), MissingTable("qvd_screen_extsub", "VB432"),
        MissingTable("qvd_screen_deli_data", "VB4"), MissingTable("qvd_screen_retu_data", "VB4"),
        MissingTable("qvd_libdef_gl_fields", "VB432"), MissingTable("qvd_libdef_gl_format", "VB4"),
        MissingTable("qvd_libdef_lov_value", "VB4"), MissingTable("qvd_libdef_unity", "VB432"),
        MissingTable("qvd_screen_panels", "VB4"),
        RefusedCase{"qvd_libdef_unitykeys", "VB4", "DROP TABLE qvd_libdef_unitykeys",
                    "Error in procedure qvd_libdef_unitykeys_GetRec, table 'company'."},
        RefusedCase{"qvd_common_select", "VB432", "DROP TABLE qvd_common_select",
                    "Error in procedure qvd_common_select_GetRec.", "custlst", "CUSTLST"},
        RefusedCase{"qvd_screen_fldpan", "VB4", "DROP TABLE qvd_screen_fldpan",
                    "Error in procedure qvd_screen_fldpan_GetRec."},
        RefusedCase{"qvd_screen_general", "VB432", "DROP TABLE qvd_screen_general",
                    "Error in procedure qvd_screen_general_GetRec."},
        RefusedCase{"qvd_libdef_relations", "VB4", "DROP TABLE qvd_libdef_relations",
                    "Error in procedure qvd_libdef_relations_GetRec."},
        RefusedCase{"qvd_libdef_fields", "VB432", "DROP TABLE qvd_libdef_fields",
                    "Error in procedure qvd_libdef_fields_GetRec."},
        RefusedCase{"qvd_system_def_opt", "VB4", "DROP TABLE qvd_system_def_opt",
                    "Error while trying to read qvd_system_def_opt in procedure GetDateDirection."}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name) + "_" + info.param.version; });

}  // namespace
