// Default sanitizer settings compiled into every test program, so that a test
// run by hand behaves as it does under ctest. ASAN_OPTIONS and LSAN_OPTIONS in
// the environment still take precedence.
//
// Every test program also gets a Windows directory of its own unless WINDIR
// names one: the settings files a test writes (WIN.INI among them) would
// otherwise land in the user's own configuration folder, where they outlive
// the test and where the tests that run at the same time read them.
#include <dlfcn.h>
#include <ftw.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string& OwnWindowsDir() {
  static std::string* dir = new std::string;
  return *dir;
}
pid_t gOwner = 0;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void RemoveOwnWindowsDir() {
  // A forked child that ends with exit() leaves the folder to its parent.
  if (::getpid() != gOwner || OwnWindowsDir().empty()) return;
  ::nftw(OwnWindowsDir().c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

__attribute__((constructor)) void GiveTheTestAWindowsDir() {
  const char* set = ::getenv("WINDIR");
  if (set != nullptr && *set != '\0') return;
  const char* tmp = ::getenv("TMPDIR");
  // Named as the test folders are, so that what a killed program leaves goes
  // with them.
  std::string pattern = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/pravik-test-" +
                        std::to_string(::getpid()) + "-windows-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return;
  OwnWindowsDir() = pattern;
  gOwner = ::getpid();
  ::setenv("WINDIR", pattern.c_str(), 1);
  std::atexit(RemoveOwnWindowsDir);
}

}  // namespace

extern "C" {

const char* __asan_default_options() { return "detect_leaks=1:strict_string_checks=1"; }

#ifdef PRAVIK_ODBC_PROGRAM
// Programs that load ODBC drivers keep them, and the driver manager's
// libraries, loaded until they end. The driver manager unloads a driver's
// setup library after its use, and the memory that the library's own data
// still held would then show as leaked, allocated at frames of no module:
// no suppression below could name it (only a full unwinding at every
// allocation would find the driver manager's frame above them, which more
// than doubles the processor time of these programs). Other libraries are
// unloaded as asked (a test may load another build of one after it).
int dlclose(void* handle) {
  static const auto real = reinterpret_cast<int (*)(void*)>(dlsym(RTLD_NEXT, "dlclose"));
  struct link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && std::strstr(map->l_name, "odbc"))
    return 0;
  return real ? real(handle) : 0;
}
#endif

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Memory that the ODBC driver manager and the drivers it loads keep for the
// life of the process is not ours to free.
const char* __lsan_default_suppressions() {
  return "leak:libodbc.so\n"
         "leak:libodbcinst.so\n"
         "leak:libsqlite3odbc\n"
         "leak:libsqlite3.so\n"
         "leak:psqlodbc\n"
         // The font configuration that Qt's windows load keeps its caches.
         "leak:libfontconfig.so\n";
}

}  // extern "C"
