// The compiler's check of generated COBOL: a program file is compiled with
// `cobc -fsyntax-only` beside the copy books it copies. The servers are in
// the terminal format of their platform ("*" in column 1 starts a comment
// line, area A begins in column 1), which the check hands to cobc as free
// format. What the server platform supplies stands in as follows: the
// embedded SQL is the precompiler's, so each EXEC SQL ... END-EXEC is a
// CONTINUE statement and INCLUDE SQLCA the SQLCA record with its SQLCODE;
// an argument passed BY DESCRIPTOR is passed BY REFERENCE. A name that is
// not declared, an ambiguous reference, a clause out of place or an
// unbalanced scope fails.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "design/generator/tpserver/tests/c_server_check.h"
#include "design/generator/tpserver/tests/cobol_check.h"

namespace generator::tpserver::testing {

// `text` (a program or a copy book) as cobc reads it, lines ending in LF.
inline std::string CobolForCobc(const std::string& text) {
  std::string out;
  for (const std::string& line : CobolLines(text))
    out += (!line.empty() && line[0] == '*' ? "*>" + line.substr(1) : line) + "\n";
  auto replace_all = [&out](const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = out.find(from, at)) != std::string::npos; at += to.size())
      out.replace(at, from.size(), to);
  };
  replace_all("BY DESCRIPTOR ", "BY REFERENCE ");
  const std::string open = "EXEC SQL", close = "END-EXEC";
  for (std::size_t at = 0; (at = out.find(open, at)) != std::string::npos;) {
    const std::size_t end = out.find(close, at);
    if (end == std::string::npos) break;  // left for cobc to refuse
    const std::string sql = out.substr(at, end + close.size() - at);
    const std::string stand_in =
        sql.find("INCLUDE SQLCA") != std::string::npos ? "01 SQLCA. 03 SQLCODE PIC S9(9) COMP" : "CONTINUE";
    // Keep the line count, so that cobc's line numbers are the file's.
    const std::string breaks(static_cast<std::size_t>(std::count(sql.begin(), sql.end(), '\n')), '\n');
    out.replace(at, sql.size(), stand_in + breaks);
    at += stand_in.size() + breaks.size();
  }
  return out;
}

// Compiles `program` with the copy books `books` (file name -> text) in the
// folder `dir` with the cobc that configure found (COBC_PATH); an empty text
// when cobc accepts it, else cobc's status and messages.
inline std::string CobcFault(const std::string& program, const std::map<std::string, std::string>& books,
                             const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  if (std::string(COBC_PATH).rfind('/', 0) != 0)
    return "cobc is not installed (configure found none): scripts/install-packages.sh installs it";
  fs::create_directories(dir);
  for (const auto& [name, text] : books) std::ofstream(dir / name, std::ios::binary) << CobolForCobc(text);
  std::ofstream(dir / "program.cob", std::ios::binary) << CobolForCobc(program);
  return CompilerFault({COBC_PATH, "-fsyntax-only", "-free", "-I", dir.string(), (dir / "program.cob").string()},
                       dir / "cobc.log");
}

// Compiles `program` (free format, no copy books) into a program in `dir`,
// runs it for at most a minute and gives what it displayed; a text that
// begins with "cobc" or "run" when it could not be built or did not end well.
inline std::string CobcRunOutput(const std::string& program, const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  if (std::string(COBC_PATH).rfind('/', 0) != 0) return "cobc is not installed (configure found none)";
  fs::create_directories(dir);
  std::ofstream(dir / "run.cob", std::ios::binary) << CobolForCobc(program);
  const std::string built = CompilerFault(
      {COBC_PATH, "-x", "-free", "-o", (dir / "run").string(), (dir / "run.cob").string()}, dir / "cobc.log");
  if (!built.empty()) return built;
  const int status = RunProgram({"timeout", "60", (dir / "run").string()}, dir / "run.log");
  std::ifstream in(dir / "run.log");
  std::stringstream text;
  text << in.rdbuf();
  return status == 0 ? text.str() : "run status " + std::to_string(status) + ":\n" + text.str();
}

}  // namespace generator::tpserver::testing
