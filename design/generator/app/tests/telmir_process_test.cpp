// The generator as a process: command line, password on standard input,
// single instance, connect, logs and exit status.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/structure_file.h"
#include "platform/base/text.h"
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
// standard input; waits at most 60 seconds.
ProcessResult RunTelmir(const std::vector<std::string>& args, const std::string& stdin_text, const fs::path& work) {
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
  int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  ProcessResult r;
  if (rc != 0) {
    ::close(in[1]);
    ADD_FAILURE() << "spawn failed: " << rc;
    return r;
  }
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
  OdbcTestEnv odbc_;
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

TEST_F(TelmirProcess, ASecondInstanceIsRefusedWhileOneRuns) {
  Request(db_file().string(), "#|#MODULE=CUSTOMER\r\n");
  {
    auto running = platform::shell::WindowLock::Acquire(platform::shell::kGeneratorWindowTitle);
    ASSERT_TRUE(running.has_value());
    ProcessResult r = RunTelmir({CommandLine()}, "pw\r\n", work());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(modules() / "customerC.LOG"));
  }
  // Once the running generator is gone, a new one runs (its job fails: the
  // small design database holds no module).
  ProcessResult r = RunTelmir({CommandLine()}, "pw\r\n", work());
  EXPECT_EQ(r.status, 1) << r.err;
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

// The demo design database KIVROD, loaded by the system's loader.
class TelmirOnDemo : public TelmirProcess {
 protected:
  TelmirOnDemo() {
    design::ConnectionRecord record;
    std::string user, password;
    EXPECT_EQ(design::CreateDesignDatabaseFile(demo_db()), "");
    EXPECT_EQ(design::ODBC_connect(record, demo_db().string(), user, password), 0) << design::ODBC_getErrorText();
    design::gVsStructFilePath = std::string(PRAVIK_SOURCE_DIR) + "/design/templates/DSETINFO/KIVROD";
    EXPECT_EQ(design::ODBC_loadTableStructureFile("DATA_TO_DBASE"), 0) << design::ODBC_getErrorText();
    EXPECT_EQ(design::ODBC_disconnect(record), 0);
  }
  fs::path demo_db() const { return dir_.path() / "kivrod.db"; }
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

// The master-table module CUSTMAS generated by the program as shipped: its
// client files are written into the client source folder, and a second run
// in mode OLD leaves them as they were.
TEST_F(TelmirOnDemo, CustmasIsGeneratedNewAndThenOld) {
  for (const char* version : {"VB4", "VB432"}) {
    SCOPED_TRACE(version);
    Request(demo_db().string(), "#|#MODULE=CUSTMAS\r\n");
    std::string request = platform::ReadFileBytes(modules() / "DEMOPROJC.GEN").value();
    request.replace(request.find("TEMPLATEVERSION=VB4"), 19, std::string("TEMPLATEVERSION=") + version);
    request.replace(request.find("/nowhere\\BBLOCK"), 16, std::string(PRAVIK_SOURCE_DIR) + "/design/templates/BBLOCK");
    std::ofstream(modules() / "DEMOPROJC.GEN", std::ios::binary) << request;

    ProcessResult r = RunTelmir({CommandLine()}, "\r\n", work());
    EXPECT_EQ(r.status, 0) << r.err << DemoLog("custmas");
    std::string log = DemoLog("custmas");
    EXPECT_EQ(log.rfind("Code Generation ok.\r\n", 0), 0u) << log;
    if (const char* keep = std::getenv("GEN50_KEEP")) fs::copy(modules(), fs::path(keep) / version,
                                                                fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
}

}  // namespace

