// Default sanitizer settings compiled into every test program, so that a test
// run by hand behaves as it does under ctest. ASAN_OPTIONS and LSAN_OPTIONS in
// the environment still take precedence.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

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
