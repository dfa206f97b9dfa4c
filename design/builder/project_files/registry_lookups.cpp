#include "design/builder/project_files/registry_lookups.h"

#include <algorithm>
#include <vector>

namespace project_files {

namespace reg = platform::registry;

int bldrRegOpenKey(RegKey root, const std::string& sub_key, RegKey& key) {
  return reg::RegOpenKeyEx(root, sub_key.c_str(), 0, reg::KEY_READ, &key) == 0 ? -1 : 0;
}

int bldrRegCloseKey(RegKey key) { return reg::RegCloseKey(key) == 0 ? -1 : 0; }

std::string bldrTrimAtNul(const std::string& text) { return text.substr(0, text.find('\0')); }

int bldrRegQueryString(RegKey key, const std::string& name, std::string& value) {
  reg::DWORD type = 0, size = 0;
  if (reg::RegQueryValueEx(key, name.c_str(), nullptr, &type, nullptr, &size) != 0 || type != reg::REG_SZ) return 0;
  std::vector<reg::BYTE> buffer(size + 1, ' ');
  reg::DWORD read = size;
  if (reg::RegQueryValueEx(key, name.c_str(), nullptr, &type, buffer.data(), &read) != 0) return 0;
  value = bldrTrimAtNul(std::string(buffer.begin(), buffer.begin() + std::min<reg::DWORD>(read, size)));
  return -1;
}

void bldrGetInstallDir(const std::string& key, int& found, std::string& value) {
  value.clear();
  found = 0;
  RegKey k = nullptr;
  if (bldrRegOpenKey(reg::HKEY_LOCAL_MACHINE, key, k) != -1) return;
  std::string v;
  found = bldrRegQueryString(k, "InstallDir", v);
  bldrRegCloseKey(k);
  if (found == -1) value = v;
}

namespace {

// The default value of `first`, the class identifier K, then the default
// value of "CLSID\" K `second`.
void ClassLookup(const std::string& first, const std::string& second, int& found, std::string& answer) {
  answer.clear();
  found = 0;
  RegKey k = nullptr;
  if (bldrRegOpenKey(reg::HKEY_CLASSES_ROOT, first, k) != -1) return;
  std::string clsid;
  const int read = bldrRegQueryString(k, "", clsid);
  bldrRegCloseKey(k);
  if (read != -1) return;
  if (bldrRegOpenKey(reg::HKEY_CLASSES_ROOT, "CLSID\\" + clsid + second, k) != -1) return;
  std::string value;
  found = bldrRegQueryString(k, "", value);
  bldrRegCloseKey(k);
  if (found == -1) answer = value;
}

}  // namespace

void bldrGetComServerPath(const std::string& prog_id, int& found, std::string& command) {
  ClassLookup(prog_id + "\\Clsid", "\\LocalServer32", found, command);
}

void bldrGetBrowserPath(int& found, std::string& command) {
  ClassLookup("InternetExplorer.Application\\Clsid", "\\LocalServer32", found, command);
}

void bldrGetTypeLibId(const std::string& prog_id, int& found, std::string& type_lib) {
  ClassLookup(prog_id + "\\Clsid", "\\TypeLib", found, type_lib);
}

}  // namespace project_files
