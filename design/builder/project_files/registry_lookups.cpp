#include "design/builder/project_files/registry_lookups.h"

#include "platform/registry/registry.h"

namespace project_files {

void bldrGetInstallDir(const std::string& key, int& found, std::string& value) {
  namespace reg = platform::registry;
  found = 0;
  if (auto v = reg::ReadString(reg::HKEY_LOCAL_MACHINE, key, "InstallDir")) {
    value = *v;
    found = -1;
  }
}

}  // namespace project_files
