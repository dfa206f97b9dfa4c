// The generator as a process: command line, password on standard input,
// single instance, connect, logs and exit status.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <tuple>

#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/structure_file.h"
#include "design/generator/engine/tests/basic_blocks.h"
#include "design/generator/tpserver/tests/c_server_check.h"
#include "design/generator/tpserver/tests/cobol_check.h"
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
    EXPECT_EQ(design::ODBC_connect(record, demo_db().string(), user, password), 0) << design::ODBC_getErrorText() << "|" << design::gVsConnectRefusal << "|" << design::gVsConnectResult;
    design::gVsStructFilePath = std::string(PRAVIK_SOURCE_DIR) + "/design/templates/DSETINFO/KIVROD";
    EXPECT_EQ(design::ODBC_loadTableStructureFile("DATA_TO_DBASE"), 0) << design::ODBC_getErrorText();
    EXPECT_EQ(design::ODBC_disconnect(record), 0);
  }
  fs::path demo_db() const { return dir_.path() / "kivrod.db"; }
  std::string Templates() const { return std::string(PRAVIK_SOURCE_DIR) + "/design/templates/BBLOCK"; }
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
    Request(demo_db().string(), "#|#MODULE=" + module + "\r\n");
    std::string request = platform::ReadFileBytes(modules() / "DEMOPROJC.GEN").value();
    request.replace(request.find("GENMODE=NEW"), 11, "GENMODE=" + mode);
    request.replace(request.find("TEMPLATEVERSION=VB4"), 19, "TEMPLATEVERSION=" + Version());
    request.replace(request.find("/nowhere\\BBLOCK"), 15, Templates());
    std::ofstream(modules() / "DEMOPROJC.GEN", std::ios::binary) << request;
    ProcessResult r = RunTelmir({CommandLine()}, "\r\n", work());
    const std::string log = DemoLog(Lower(module));
    EXPECT_EQ(r.status, 0) << r.err << log;
    EXPECT_EQ(log.rfind("Code Generation ok.\r\n", 0), 0u) << log;
    return log;
  }
  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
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
  EXPECT_EQ(Files(), merged);
}

INSTANTIATE_TEST_SUITE_P(Styles, TelmirCustmas, ::testing::Values("VB4", "VB432"));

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
    fs::create_directories(server());
    Request(demo_db().string(), "#|#MODULE=CUSTMAS\r\n");
    std::string request = platform::ReadFileBytes(modules() / "DEMOPROJC.GEN").value();
    request.replace(request.find("GENMODE=NEW"), 11, "GENMODE=" + mode);
    request.replace(request.find("SERVERENV="), 10, "SERVERENV=" + env);
    request.replace(request.find("/nowhere\\BBLOCK"), 15, Templates());
    request.replace(request.find("SERVERSRC=/nowhere"), 18, "SERVERSRC=" + server().string());
    std::ofstream(modules() / "DEMOPROJC.GEN", std::ios::binary) << request;
    ProcessResult r = RunTelmir({CommandLine()}, "\r\n", work());
    if (status != nullptr) *status = r.status;
    return DemoLog("custmas");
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
  void ExpectCompiles(const std::string& name) {
    EXPECT_EQ(generator::tpserver::testing::CServerFault(ServerFile(name), ServerFile("custmasW.STD"), "custmas",
                                                         dir_.path() / ("cc_" + name)),
              "")
        << name;
  }
  static constexpr const char* kHandWritten = "/* kept by hand */\r\n";
};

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

INSTANTIATE_TEST_SUITE_P(Styles, TelmirCustlst,
                         ::testing::Combine(::testing::Values("VB4", "VB432"), ::testing::Bool()),
                         [](const auto& info) {
                           return std::get<0>(info.param) + (std::get<1>(info.param) ? "_find" : "_list");
                         });

}  // namespace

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
    fs::create_directories(server());
    Request(demo_db().string(), "#|#MODULE=CUSTLST\r\n");
    std::string request = platform::ReadFileBytes(modules() / "DEMOPROJC.GEN").value();
    request.replace(request.find("GENMODE=NEW"), 11, "GENMODE=" + mode);
    request.replace(request.find("SERVERENV="), 10, std::string("SERVERENV=") + c.env);
    request.replace(request.find("TEMPLATEVERSION=VB4"), 19, std::string("TEMPLATEVERSION=") + c.version);
    request.replace(request.find("/nowhere\\BBLOCK"), 15, Templates());
    request.replace(request.find("SERVERSRC=/nowhere"), 18, "SERVERSRC=" + server().string());
    std::ofstream(modules() / "DEMOPROJC.GEN", std::ios::binary) << request;
    ProcessResult r = RunTelmir({CommandLine()}, "\r\n", work());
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

}  // namespace
