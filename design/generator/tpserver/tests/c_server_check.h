// The syntax check of the generated C servers (NTX12): each file is compiled
// with `cc -fsyntax-only` against the system's ODBC headers, a header that
// stands for the server platform (run-time routines, WOLK_ constants, the TP
// calls the templates use) and the records that the TP monitor's tools make
// from the generated workspace file {prefix}W.STD. A field the C names and
// the workspace does not declare, a missing ";" or an unbalanced brace fails.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace generator::tpserver::testing {

// The server platform as the generated servers see it.
inline const char* kPlatformHeader = R"(#ifndef WOLKSRV_H
#define WOLKSRV_H
#include <stddef.h>
#include <string.h>
#include <sql.h>
#include <sqlext.h>
enum { WOLK_OK = 0, WOLK_NOT_FOUND = 1, WOLK_CHILD_FOUND = 2, WOLK_SQL_ERROR = 3, WOLK_BAD_FUNCTION = 4 };
#define WOLK_CHAR SQL_CHAR
#define WOLK_LONGCHAR SQL_LONGVARCHAR
#define WOLK_VARYING SQL_VARCHAR
#define WOLK_LONGVARYING SQL_LONGVARCHAR
#define WOLK_DATE SQL_TYPE_TIMESTAMP
#define WOLK_PREC_DATE 23
#define WOLK_WORD_NOSCALE SQL_SMALLINT
#define WOLK_PREC_WORD_NOSCALE 5
#define WOLK_INTEGER_NOSCALE SQL_INTEGER
#define WOLK_PREC_INTEGER_NOSCALE 10
#define WOLK_QUAD_NOSCALE SQL_BIGINT
#define WOLK_PREC_QUAD_NOSCALE 19
#define WOLK_WORD_SCALE SQL_DECIMAL
#define WOLK_PREC_WORD_SCALE 5
#define WOLK_INTEGER_SCALE SQL_DECIMAL
#define WOLK_PREC_INTEGER_SCALE 10
#define WOLK_QUAD_SCALE SQL_DECIMAL
#define WOLK_PREC_QUAD_SCALE 19
#define WOLK_REAL SQL_REAL
#define WOLK_PREC_REAL 7
#define WOLK_DOUBLE SQL_DOUBLE
#define WOLK_PREC_DOUBLE 15
extern const char empty_date[23];
void move_str_const(char *target, const char *text, size_t size);
void conv_date_to_odbc(char *target, const char *source);
SQLHDBC wolk_connection(void);
void wolk_sql_state(SQLHSTMT statement, char *state, size_t size);
int wolk_function_is(const char *field, const char *name);
void wolk_set_status(char *field, size_t size, int result);
#endif
)";

// The C declarations of the workspaces of a STDL workspace file: each
// "WORKSPACE <name> IS RECORD" becomes a struct type <name>, each nested
// "<group> RECORD" a struct member, "<group> ARRAY SIZE n OF RECORD" an
// array of n structs, "TEXT SIZE n" a char array and INTEGER the length type
// of ODBC. An empty text when a line is not understood.
inline std::string WorkspaceHeader(const std::string& stdl) {
  std::istringstream in(stdl);
  std::string line, out = "#include \"wolksrv.h\"\n";
  std::vector<std::string> open;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty() || w[0] == "(*") continue;
    if (w.size() == 4 && w[0] == "WORKSPACE" && w[2] == "IS" && w[3] == "RECORD" && open.empty()) {
      open.push_back(w[1]);
      out += "typedef struct {\n";
    } else if (w.size() == 2 && w[1] == "RECORD" && !open.empty()) {
      open.push_back(w[0]);
      out += "struct {\n";
    } else if (w.size() == 6 && w[1] == "ARRAY" && w[2] == "SIZE" && w[4] == "OF" && w[5] == "RECORD" &&
               !open.empty() && !w[3].empty() && w[3].find_first_not_of("0123456789") == std::string::npos) {
      open.push_back(w[0] + "[" + w[3] + "]");
      out += "struct {\n";
    } else if (w.size() == 4 && w[1] == "TEXT" && w[2] == "SIZE" && w[3].back() == ';' && !open.empty()) {
      out += "char " + w[0] + "[" + w[3].substr(0, w[3].size() - 1) + "];\n";
    } else if (w.size() == 2 && w[1] == "INTEGER;" && !open.empty()) {
      out += "SQLLEN " + w[0] + ";\n";
    } else if (w.size() == 2 && w[0] == "END" && w[1] == "RECORD;" && !open.empty()) {
      out += "} " + open.back() + ";\n";
      open.pop_back();
    } else {
      return {};
    }
  }
  return open.empty() ? out : std::string();
}

// Runs `argv` with its output in `log`; the exit status, -1 when it did not
// start.
inline int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& log) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<std::string> copy = argv;
  std::vector<char*> args;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the compiler command `argv` with its messages in `log`; an empty text
// when it succeeds, else its status and messages.
inline std::string CompilerFault(const std::vector<std::string>& argv, const std::filesystem::path& log) {
  const int status = RunProgram(argv, log);
  if (status == 0) return {};
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  return argv[0] + " status " + std::to_string(status) + ":\n" + text.str();
}

// Compiles the C server `c_text` with the records of `workspace_stdl` (the
// workspace file of module `prefix`) in the folder `dir`; an empty text on
// success, else what went wrong with the compiler's messages.
inline std::string CServerFault(const std::string& c_text, const std::string& workspace_stdl, const std::string& prefix,
                                const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  fs::create_directories(dir);
  const std::string records = WorkspaceHeader(workspace_stdl);
  if (records.empty()) return "the workspace file is not understood";
  std::ofstream(dir / "wolksrv.h", std::ios::binary) << kPlatformHeader;
  std::ofstream(dir / (prefix + "W.h"), std::ios::binary) << records;
  std::ofstream(dir / "server.c", std::ios::binary) << c_text;
  return CompilerFault({"cc", "-fsyntax-only", "-std=c11", "-Wall", "-Werror=implicit-function-declaration",
                        "-Werror=incompatible-pointer-types", "-Werror=int-conversion", "-I", dir.string(),
                        (dir / "server.c").string()},
                       dir / "cc.log");
}

}  // namespace generator::tpserver::testing
