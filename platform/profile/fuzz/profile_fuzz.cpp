// Reads an INI file of arbitrary bytes through the profile calls: every
// section and key listed must read back, and a value written must read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/profile/profile.h"
#include "platform/testing/fuzz_folder.h"

namespace {

std::filesystem::path Folder() {
  static std::filesystem::path dir = [] {
    std::filesystem::path p = platform::fuzz::Folder("pravik-profile-fuzz-");
    setenv("WINDIR", p.c_str(), 1);
    return p;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::profile;
  std::filesystem::path file = Folder() / "FUZZ.INI";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (const std::string& section : ProfileSectionNames("FUZZ.INI")) {
    for (const std::string& key : ProfileKeyNames("FUZZ.INI", section)) {
      (void)ReadProfileString("FUZZ.INI", section, key);
    }
  }
  char buf[64];
  GetPrivateProfileString("A", "B", "d", buf, sizeof buf, "FUZZ.INI");
  if (WritePrivateProfileString("Fuzz Section", "FuzzKey", "value", "FUZZ.INI")) {
    GetPrivateProfileString("Fuzz Section", "FuzzKey", "", buf, sizeof buf, "FUZZ.INI");
    if (std::string(buf) != "value") std::abort();
  }
  return 0;
}
