#include "design/generator/driver/settings.h"

#include "platform/base/nocase.h"
#include "platform/base/winpath.h"

namespace generator {

std::filesystem::path NativeFile(std::string_view folder_text, std::string_view name) {
  std::string joined(folder_text);
  joined += name;
  return platform::ResolvePathNoCase(platform::FromWindowsPath(joined));
}

}  // namespace generator
