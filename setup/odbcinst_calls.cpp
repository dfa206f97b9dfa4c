#include "setup/odbcinst_calls.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace setup {
namespace {

using BOOLX = int;
using WORDX = std::uint16_t;
using DWORDX = std::uint32_t;

// The installer library, loaded once and kept for the life of the process.
void* Installer() {
  static void* handle = [] {
    void* h = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!h) h = dlopen("libodbcinst.so", RTLD_NOW | RTLD_LOCAL);
    return h;
  }();
  return handle;
}

template <class F>
F Bind(const char* name) {
  void* lib = Installer();
  return lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
}

}  // namespace

bool InstallerWriteDsnToIni(const char* dsn, const char* driver) {
  static auto fn = Bind<BOOLX (*)(const char*, const char*)>("SQLWriteDSNToIni");
  return fn && fn(dsn, driver);
}

void InstallerPostError(std::uint32_t code, const char* text) {
  static auto fn = Bind<int (*)(DWORDX, const char*)>("SQLPostInstallerError");
  if (fn) fn(code, text);
}

bool InstallerRemoveDsnFromIni(const char* dsn) {
  static auto fn = Bind<BOOLX (*)(const char*)>("SQLRemoveDSNFromIni");
  return fn && fn(dsn);
}

bool InstallerGetTranslator(void* owner, char* name, std::uint16_t name_max, std::uint16_t* name_out, char* path,
                            std::uint16_t path_max, std::uint16_t* path_out, std::uint32_t* option) {
  static auto fn = Bind<BOOLX (*)(void*, char*, WORDX, WORDX*, char*, WORDX, WORDX*, DWORDX*)>("SQLGetTranslator");
  return fn && fn(owner, name, name_max, name_out, path, path_max, path_out, option);
}

int InstallerGetProfileString(const char* section, const char* key, const char* default_value, char* out, int size,
                              const char* file) {
  static auto fn = Bind<int (*)(const char*, const char*, const char*, char*, int, const char*)>(
      "SQLGetPrivateProfileString");
  if (size <= 0) return 0;
  std::memset(out, 0, static_cast<size_t>(size));
  const char* fallback = key && default_value ? default_value : "";
  auto use_fallback = [&] {
    std::snprintf(out, static_cast<size_t>(size), "%s", fallback);
    if (!key && size > 1) out[1] = '\0';
    return static_cast<int>(std::strlen(out));
  };
  if (!fn) return use_fallback();
  // unixODBC answers a read it has made in the last seconds from memory,
  // even after the key was written; the read is kept apart by a default of
  // its own, which also tells a missing key.
  static std::atomic<unsigned long> reads{0};
  char marker[48];
  std::snprintf(marker, sizeof marker, "\x01kelstrup-%lu", reads.fetch_add(1) + 1);
  int n = fn(section, key, marker, out, size, file);
  out[size - 1] = '\0';
  if (std::strcmp(out, marker) == 0) {
    std::memset(out, 0, static_cast<size_t>(size));
    return use_fallback();
  }
  return n < 0 ? 0 : n;
}

bool InstallerWriteProfileString(const char* section, const char* key, const char* value, const char* file) {
  static auto fn = Bind<BOOLX (*)(const char*, const char*, const char*, const char*)>(
      "SQLWritePrivateProfileString");
  return fn && fn(section, key, value, file);
}

std::string InstallerProfileString(const char* section, const char* key, const char* default_value,
                                   const char* file) {
  char buf[4096];
  InstallerGetProfileString(section, key, default_value, buf, sizeof buf, file);
  return buf;
}

bool InstallerInstallDriver(const char* description, std::string* folder) {
  static auto fn = Bind<BOOLX (*)(const char*, const char*, char*, WORDX, WORDX*, WORDX, DWORDX*)>(
      "SQLInstallDriverEx");
  if (!fn) return false;
  char out[1024] = {};
  WORDX out_len = 0;
  DWORDX usage = 0;
  // ODBC_INSTALL_COMPLETE (2): write the section, not only ask where.
  bool ok = fn(description, nullptr, out, sizeof out, &out_len, 2, &usage);
  if (ok && folder) *folder = out;
  return ok;
}

}  // namespace setup
