// Fixtures shared by the tests of every subsystem: temporary folders, scoped
// environment variables, and an ODBC environment that never touches the
// machine's own ODBC files.
//
// unixODBC keeps the ODBC folder it has read first for the life of a process,
// so a test program that pointed it at several folders would find the driver
// or a data source of a later folder missing (IM002). Every OdbcTestEnv of a
// process therefore uses one folder, made on first use and removed when the
// program ends; each new OdbcTestEnv empties its odbc.ini, so a test starts
// without the data sources of the tests before it. Only one OdbcTestEnv is
// meant to be alive at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing {

// A fresh folder under the temporary directory, removed with its content when
// the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
  // The process that made the folder; a child it forks that ends through
  // exit() leaves the folder to it.
  long owner_ = 0;
};

// Removes the folders "pravik-test-<pid>-<n>" directly under `base` that the
// user owns, that are real folders (not links), unchanged for `min_age` and
// whose program no longer runs. The first TempDir a program makes under a
// temporary directory does this with ten minutes.
void RemoveFoldersOfEndedTests(const std::filesystem::path& base, std::chrono::seconds min_age);

// What may stand at the name of a file that a program reads from outside,
// made in `dir` as "<stem>_fifo<ext>", "<stem>_folder<ext>" and
// "<stem>_large<ext>": a FIFO, a folder and a sparse regular file of
// `large_bytes` bytes (past the reader's bound).
struct NotReadableInputs {
  std::filesystem::path fifo, folder, large;
};
NotReadableInputs MakeNotReadableInputs(const std::filesystem::path& dir, const std::string& stem,
                                        const std::string& ext, std::uintmax_t large_bytes);

// Runs `call` on a thread of its own while a writer holds the FIFO `fifo`
// open, so that a reader that opened it would wait for data; true when the
// call returned within `limit`. The writer lets go after the limit, so a
// reader waiting on the FIFO sees its end and the call has returned before
// this does.
bool ReturnsWhileFifoHeld(const std::filesystem::path& fifo, std::chrono::milliseconds limit,
                          const std::function<void()>& call);

// Copies of programs of the build and of the shared libraries they load, in
// a temporary folder that every user may enter, for a test that runs a
// program as another user: a checkout in a folder others cannot enter (a
// clone in /root, a folder made by mktemp -d) keeps that user from the build
// tree. A copy loads the libraries of the folder (LibraryPath), which the
// dynamic loader searches before the path the build wrote into the program.
class ProgramsForOtherUsers {
 public:
  ProgramsForOtherUsers(const std::vector<std::filesystem::path>& programs,
                        const std::vector<std::filesystem::path>& libraries);
  // The copy of the program of that file name.
  std::filesystem::path operator[](const std::filesystem::path& program) const {
    return dir_.path() / program.filename();
  }
  const std::filesystem::path& dir() const { return dir_.path(); }
  // "LD_LIBRARY_PATH=<folder>", for the environment of the copies.
  std::string LibraryPath() const { return "LD_LIBRARY_PATH=" + dir_.path().string(); }

 private:
  TempDir dir_;
};

// Sets (or, with nullopt, removes) an environment variable and restores the
// earlier value when the object goes.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Makes a folder the current directory and goes back to the earlier one
// when the object goes.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedCwd() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path old_;
};

// A Windows directory of its own for one test: WINDIR points at a temporary
// folder for the lifetime of the object.
class ScopedWindowsDir {
 public:
  ScopedWindowsDir();
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  ScopedEnv env_;
};

// The ODBC driver files of this machine, found where Debian installs them.
std::optional<std::filesystem::path> SqliteOdbcDriverPath();
std::optional<std::filesystem::path> PostgresOdbcDriverPath();

// Points ODBCSYSINI and ODBCINI at the program's ODBC folder whose odbcinst.ini
// registers the SQLite ODBC driver as "SQLite3" (and the PostgreSQL driver as
// "PostgreSQL Unicode" when it is installed). Data sources can be added to
// the folder's odbc.ini. Everything is restored when the object goes.
class OdbcTestEnv {
 public:
  OdbcTestEnv();
  ~OdbcTestEnv();
  OdbcTestEnv(const OdbcTestEnv&) = delete;
  OdbcTestEnv& operator=(const OdbcTestEnv&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path odbcinst_ini() const { return dir_ / "odbcinst.ini"; }
  std::filesystem::path odbc_ini() const { return dir_ / "odbc.ini"; }

  // Adds a data source section to odbc.ini: [name] with Driver=<driver> and
  // the given keys.
  void AddDataSource(const std::string& name, const std::string& driver,
                     const std::vector<std::pair<std::string, std::string>>& keys);

  // Adds a SQLite data source whose database is `file`.
  void AddSqliteDataSource(const std::string& name, const std::filesystem::path& file);

  // A connection string for a SQLite file without a data source.
  static std::string SqliteConnectionString(const std::filesystem::path& file);

  // An environment kept until the program ends, for fixtures that set it up
  // once; each call empties its odbc.ini, so that a test starts without the
  // data sources of the tests before it.
  static OdbcTestEnv& ForThisProgram();

 private:
  std::filesystem::path dir_;
  std::optional<std::string> old_sysini_, old_ini_, old_odbcinstini_;
};

}  // namespace platform::testing
