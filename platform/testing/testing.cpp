#include "platform/testing/testing.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cerrno>
#include <future>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <unistd.h>

namespace platform::testing {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> GetEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

void RestoreEnv(const char* name, const std::optional<std::string>& v) {
  if (v)
    ::setenv(name, v->c_str(), 1);
  else
    ::unsetenv(name);
}

std::optional<fs::path> FirstExisting(const std::vector<fs::path>& candidates) {
  for (const auto& c : candidates) {
    std::error_code ec;
    if (fs::exists(c, ec)) return c;
  }
  return std::nullopt;
}

// The process id in a name "pravik-test-<pid>-<n>", or 0.
pid_t TestFolderOwner(const std::string& name) {
  static const std::string prefix = "pravik-test-";
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  std::size_t i = prefix.size(), digits = 0;
  long long pid = 0;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && digits < 10) {
    pid = pid * 10 + (name[i] - '0');
    ++i;
    ++digits;
  }
  if (digits == 0 || i >= name.size() || name[i] != '-' || pid <= 0 || pid > 0x7fffffff) return 0;
  return static_cast<pid_t>(pid);
}

}  // namespace

void RemoveFoldersOfEndedTests(const fs::path& base, std::chrono::seconds min_age) {
  const auto now = std::chrono::system_clock::now();
  std::error_code ec;
  fs::directory_iterator it(base, fs::directory_options::skip_permission_denied, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const fs::path p = it->path();
    const pid_t pid = TestFolderOwner(p.filename().string());
    if (pid == 0 || pid == ::getpid()) continue;
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    const auto modified = std::chrono::system_clock::from_time_t(st.st_mtime);
    if (now - modified < min_age) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code rec;
    fs::remove_all(p, rec);
  }
}

TempDir::TempDir() {
  std::random_device rd;
  std::mt19937_64 gen(rd());
  fs::path base = fs::temp_directory_path();
  {
    // A test program ended by a signal it cannot catch (a time-out's kill)
    // leaves its folders behind; the first folder a program makes under a
    // temporary directory removes those of programs that are gone.
    static std::mutex swept_mutex;
    static std::set<fs::path> swept;
    std::lock_guard<std::mutex> lock(swept_mutex);
    if (swept.insert(base).second) RemoveFoldersOfEndedTests(base, std::chrono::minutes(10));
  }
  for (int i = 0; i < 100; ++i) {
    fs::path p = base / ("pravik-test-" + std::to_string(getpid()) + "-" + std::to_string(gen() % 100000000));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      path_ = p;
      owner_ = static_cast<long>(getpid());
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

ProgramsForOtherUsers::ProgramsForOtherUsers(const std::vector<fs::path>& programs,
                                             const std::vector<fs::path>& libraries) {
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace);
  for (const auto& file : programs) fs::copy_file(file, dir_.path() / file.filename());
  for (const auto& file : libraries) fs::copy_file(file, dir_.path() / file.filename());
  for (const auto& file : programs)
    fs::permissions(dir_.path() / file.filename(), fs::perms::owner_all | fs::perms::group_read |
                                                       fs::perms::group_exec | fs::perms::others_read |
                                                       fs::perms::others_exec,
                    fs::perm_options::replace);
  for (const auto& file : libraries)
    fs::permissions(dir_.path() / file.filename(), fs::perms::owner_read | fs::perms::owner_write |
                                                       fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
}

TempDir::~TempDir() {
  if (static_cast<long>(getpid()) != owner_) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), old_(GetEnv(name_.c_str())) {
  RestoreEnv(name_.c_str(), value);
}

ScopedEnv::~ScopedEnv() { RestoreEnv(name_.c_str(), old_); }

ScopedWindowsDir::ScopedWindowsDir() : env_("WINDIR", dir_.path().string()) {}

std::optional<fs::path> SqliteOdbcDriverPath() {
  return FirstExisting({"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
                        "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so",
                        "/usr/lib/odbc/libsqlite3odbc.so", "/usr/local/lib/libsqlite3odbc.so"});
}

std::optional<fs::path> PostgresOdbcDriverPath() {
  return FirstExisting({"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so",
                        "/usr/lib/aarch64-linux-gnu/odbc/psqlodbcw.so", "/usr/lib/odbc/psqlodbcw.so"});
}

namespace {

// The one ODBC folder of this process (see the header for why there is one).
const fs::path& ProgramOdbcFolder() {
  static TempDir folder;
  return folder.path();
}

}  // namespace

OdbcTestEnv::OdbcTestEnv()
    : dir_(ProgramOdbcFolder()),
      old_sysini_(GetEnv("ODBCSYSINI")), old_ini_(GetEnv("ODBCINI")), old_odbcinstini_(GetEnv("ODBCINSTINI")) {
  auto sqlite = SqliteOdbcDriverPath();
  if (!sqlite) throw std::runtime_error("the SQLite ODBC driver (libsqliteodbc) is not installed");
  {
    std::ofstream inst(odbcinst_ini());
    inst << "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" << sqlite->string()
         << "\nSetup=" << sqlite->string() << "\nUsageCount=1\nDontDLClose=1\n\n";
    if (auto pg = PostgresOdbcDriverPath()) {
      inst << "[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver\nDriver=" << pg->string()
           << "\nUsageCount=1\nDontDLClose=1\n\n";
    }
  }
  { std::ofstream ini(odbc_ini(), std::ios::trunc); }
  ::setenv("ODBCSYSINI", dir_.c_str(), 1);
  ::setenv("ODBCINI", odbc_ini().c_str(), 1);
  ::unsetenv("ODBCINSTINI");
}

OdbcTestEnv::~OdbcTestEnv() {
  RestoreEnv("ODBCSYSINI", old_sysini_);
  RestoreEnv("ODBCINI", old_ini_);
  RestoreEnv("ODBCINSTINI", old_odbcinstini_);
}

void OdbcTestEnv::AddDataSource(const std::string& name, const std::string& driver,
                                const std::vector<std::pair<std::string, std::string>>& keys) {
  std::ofstream ini(odbc_ini(), std::ios::app);
  ini << "[" << name << "]\nDriver=" << driver << "\n";
  for (const auto& [k, v] : keys) ini << k << "=" << v << "\n";
  ini << "\n";
}

void OdbcTestEnv::AddSqliteDataSource(const std::string& name, const fs::path& file) {
  AddDataSource(name, "SQLite3", {{"Database", file.string()}});
}

OdbcTestEnv& OdbcTestEnv::ForThisProgram() {
  static OdbcTestEnv env;
  std::ofstream ini(env.odbc_ini(), std::ios::trunc);
  return env;
}

std::string OdbcTestEnv::SqliteConnectionString(const fs::path& file) {
  return "Driver=SQLite3;Database=" + file.string() + ";";
}

NotReadableInputs MakeNotReadableInputs(const std::filesystem::path& dir, const std::string& stem,
                                        const std::string& ext, std::uintmax_t large_bytes) {
  NotReadableInputs names{dir / (stem + "_fifo" + ext), dir / (stem + "_folder" + ext), dir / (stem + "_large" + ext)};
  if (::mkfifo(names.fifo.c_str(), 0600) != 0) throw std::runtime_error("cannot make a FIFO " + names.fifo.string());
  std::filesystem::create_directory(names.folder);
  std::ofstream(names.large, std::ios::binary) << "x\r\n";
  std::filesystem::resize_file(names.large, large_bytes);
  return names;
}

bool ReturnsWhileFifoHeld(const std::filesystem::path& fifo, std::chrono::milliseconds limit,
                          const std::function<void()>& call) {
  // Opened for reading and writing, a FIFO opens at once; a reader then
  // opens it without waiting and waits on its first read instead.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (writer < 0) throw std::runtime_error("cannot hold the FIFO " + fifo.string());
  std::future<void> done = std::async(std::launch::async, call);
  const bool returned = done.wait_for(limit) == std::future_status::ready;
  ::close(writer);
  done.get();
  return returned;
}

}  // namespace platform::testing
