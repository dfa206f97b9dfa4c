// Default sanitizer settings compiled into every test program, so that a test
// run by hand behaves as it does under ctest. ASAN_OPTIONS and LSAN_OPTIONS in
// the environment still take precedence.
extern "C" {

const char* __asan_default_options() {
#ifdef PRAVIK_FULL_UNWIND
  // Programs that load ODBC drivers: full unwinding lets the leak checker see
  // the driver frames that the suppressions below name. It is paid at every
  // allocation and grows with the depth kept: twelve frames hold the driver
  // manager's frame above an unloaded driver's allocation and our own caller,
  // at half the processor time of the default thirty.
  return "detect_leaks=1:strict_string_checks=1:fast_unwind_on_malloc=0:malloc_context_size=12";
#else
  return "detect_leaks=1:strict_string_checks=1";
#endif
}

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
