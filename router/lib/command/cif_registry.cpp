// `qbx registry`: shows and sets the router's registry entries, the subkeys
// of HKEY_LOCAL_MACHINE\SOFTWARE\Tarventcorp\QBX whose default values the
// run time reads (ROOT, JOURNAL, JOURNAL_DISKS, ...).
//
//   qbx registry [show [NAME]]     every entry, or one, as NAME = value
//   qbx registry set NAME VALUE    sets one (administrators only: the hive
//                                  of the machine is root's)
#include "router/lib/command/cif_registry.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/hive.h"
#include "platform/registry/registry.h"

namespace {

namespace reg = platform::registry;

constexpr char kQbxKey[] = "SOFTWARE\\Tarventcorp\\QBX";
// The run time reads an entry into 1,024 bytes with its end.
constexpr size_t kMaxValue = 1023;
constexpr size_t kMaxName = 64;

constexpr char kUsage[] =
    "usage: qbx registry [show [NAME]]\n"
    "       qbx registry set NAME VALUE\n";

// An entry's name is one key below the router's: letters, digits and "_".
bool GoodName(std::string_view name) {
  if (name.empty() || name.size() > kMaxName) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

bool GoodValue(std::string_view value) {
  if (value.size() > kMaxValue) return false;
  for (unsigned char c : value)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

std::string EntryKey(std::string_view name) { return std::string(kQbxKey) + "\\" + std::string(name); }

void ShowOne(const std::string& name) {
  const std::optional<std::string> value = reg::ReadString(reg::HKEY_LOCAL_MACHINE, EntryKey(name), "");
  if (value) std::printf("%s = %s\n", name.c_str(), value->c_str());
  else std::printf("%s is not set\n", name.c_str());
}

int Show(const char* only) {
  // A hive that cannot be read shows no entries: "not set" would be untrue.
  {
    reg::RegKey root;
    std::string detail;
    if (reg::ReadHive(reg::HiveId::kLocalMachine, &root, &detail) != 0) {
      std::fprintf(stderr, "qbx registry: %s\n", detail.c_str());
      return 1;
    }
  }
  std::printf("Router registry entries (HKEY_LOCAL_MACHINE\\%s, in %s):\n", kQbxKey,
              reg::HiveFile(reg::HiveId::kLocalMachine).c_str());
  if (only) {
    ShowOne(only);
    return 0;
  }
  for (const char* name : {"ROOT", "JOURNAL", "JOURNAL_DISKS"}) ShowOne(name);
  for (const std::string& name : reg::SubkeyNames(reg::HKEY_LOCAL_MACHINE, kQbxKey)) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper != "ROOT" && upper != "JOURNAL" && upper != "JOURNAL_DISKS") ShowOne(name);
  }
  return 0;
}

}  // namespace

int cif_registry_main(int argc, char** argv) {
  const std::string verb = argc > 2 ? argv[2] : "show";
  if (verb == "show" && argc <= 4) {
    if (argc == 4 && !GoodName(argv[3])) {
      std::fprintf(stderr, "qbx registry: %s is not an entry name (letters, digits and _)\n", argv[3]);
      return 2;
    }
    return Show(argc == 4 ? argv[3] : nullptr);
  }
  if (verb == "set" && argc == 5) {
    if (!GoodName(argv[3])) {
      std::fprintf(stderr, "qbx registry: %s is not an entry name (letters, digits and _)\n", argv[3]);
      return 2;
    }
    if (!GoodValue(argv[4])) {
      std::fprintf(stderr, "qbx registry: the value of %s has control characters or more than %zu bytes\n", argv[3],
                   kMaxValue);
      return 2;
    }
    const reg::LONG rc = reg::WriteString(reg::HKEY_LOCAL_MACHINE, EntryKey(argv[3]), "", argv[4]);
    if (rc != reg::ERROR_SUCCESS) {
      std::fprintf(stderr, "qbx registry: %s cannot be set: %s\n", argv[3], reg::LastErrorDetail().c_str());
      return 1;
    }
    ShowOne(argv[3]);
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 2;
}
