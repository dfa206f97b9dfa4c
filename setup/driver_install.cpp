#include "setup/driver_install.h"

#include "setup/dsn_setup.h"
#include "setup/odbcinst_calls.h"

namespace setup::kelstrup {

bool RegisterDriver(const std::string& setup_library) {
  if (setup_library.empty() || setup_library.find_first_of("\r\n") != std::string::npos) return false;
  return InstallerWriteProfileString(kDriverSection, "Setup", setup_library.c_str(), kOdbcInstIni);
}

}  // namespace setup::kelstrup
