// kelstrup-install [LIBRARY]: registers the driver section "ODBC Over QBX" in
// odbcinst.ini with Setup= naming the setup library (by default
// libkelstrup.so beside this program).
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "setup/driver_install.h"

int main(int argc, char** argv) {
  std::filesystem::path library;
  if (argc > 1) {
    library = argv[1];
  } else {
    std::error_code ec;
    library = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "libkelstrup.so";
  }
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(library, ec);
  if (ec || !std::filesystem::exists(absolute)) {
    std::fprintf(stderr, "kelstrup-install: %s not found\n", library.c_str());
    return 1;
  }
  if (!setup::kelstrup::RegisterDriver(absolute.string())) {
    std::fprintf(stderr, "kelstrup-install: odbcinst.ini could not be written\n");
    return 1;
  }
  return 0;
}
