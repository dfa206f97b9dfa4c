// The alias file as the build client reads it, the file-specification
// operations over the text of its fields, the colouring of a description
// file's text, and a Security value read from the settings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/build/aliases.h"
#include "tools/build/command.h"
#include "tools/build/server_files.h"
#include "tools/build/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  voltane::CAliasList list;
  if (list.Parse(bytes) == voltane::AliasLoad::kOk) {
    voltane::CAliasList again;
    if (again.Parse(list.Text()) != voltane::AliasLoad::kOk) __builtin_trap();
  }
  std::string dir, name, spec = bytes;
  voltane::SplitFileSpec(spec, &dir, &name);
  voltane::StripVersion(spec);
  voltane::AddDefaultType(spec, ".bvt");
  std::string copy = bytes;
  copy.push_back('\0');
  for (const char* item = voltane::NextListItem(copy.data()); item != nullptr; item = voltane::NextListItem(nullptr)) {
  }
  for (const voltane::ColourRun& run : voltane::ColourKeywords(bytes))
    if (run.start + run.length > bytes.size()) __builtin_trap();
  bool protection = false;
  std::string check;
  voltane::ParseSecurity(bytes, &protection, &check);
  return 0;
}
