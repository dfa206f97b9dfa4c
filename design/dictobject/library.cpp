// The in-process server entry points of KIVRODY: registration in the
// registry, the making of objects and the unload check. The start-up sets
// the module texts.
#include "design/dictobject/library.h"

#include <dlfcn.h>

#include <atomic>
#include <string>

#include "design/dictobject/serv_lib.h"
#include "platform/registry/registry.h"

namespace dictobject {

namespace {

std::atomic<long>& LiveObjects() {
  static std::atomic<long> n{0};
  return n;
}

// The library's start-up routine.
__attribute__((constructor)) void LibraryMain() { InitModuleTexts(); }

std::string OwnPath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&LibraryMain), &info) == 0 || info.dli_fname == nullptr) return "";
  return info.dli_fname;
}

}  // namespace

void LibraryObjectCreated() { ++LiveObjects(); }
void LibraryObjectGone() { --LiveObjects(); }

}  // namespace dictobject

using namespace dictobject;
namespace reg = platform::registry;

extern "C" __attribute__((visibility("default"))) long DllRegisterServer() {
  const std::string path = OwnPath();
  if (path.empty()) return 1;
  const std::string clsid = std::string("CLSID\\") + kClassId;
  const std::string typelib = std::string("TypeLib\\") + kTypeLibId + "\\1.0";
  const struct {
    std::string key, value;
  } entries[] = {
      {kProgId, kProgId},
      {std::string(kProgId) + "\\Clsid", kClassId},
      {clsid, kProgId},
      {clsid + "\\InprocServer32", path},
      {clsid + "\\ProgID", kProgId},
      {clsid + "\\TypeLib", kTypeLibId},
      {std::string("Interface\\") + kInterfaceId, "_DictionaryField"},
      {std::string("Interface\\") + kInterfaceId + "\\TypeLib", kTypeLibId},
      {typelib, kTypeLibHelp},
      {typelib + "\\409\\win32", path},  // locale 0x0409, English (United States)
  };
  for (const auto& e : entries)
    if (reg::WriteString(reg::HKEY_CLASSES_ROOT, e.key, "", e.value) != 0) return 1;
  return 0;
}

extern "C" __attribute__((visibility("default"))) long DllUnregisterServer() {
  long result = 0;
  for (const std::string& key : {std::string(kProgId), std::string("CLSID\\") + kClassId,
                                 std::string("Interface\\") + kInterfaceId, std::string("TypeLib\\") + kTypeLibId}) {
    if (!reg::KeyExists(reg::HKEY_CLASSES_ROOT, key)) continue;
    if (reg::DeleteTree(reg::HKEY_CLASSES_ROOT, key) != 0) result = 1;
  }
  return result;
}

extern "C" __attribute__((visibility("default"))) long DllGetClassObject(const char* clsid,
                                                                         dictobject::DictionaryField** object) {
  if (object == nullptr) return 1;
  *object = nullptr;
  if (clsid == nullptr || std::string(clsid) != kClassId) return 1;
  *object = NewKivrodyField();
  return 0;
}

extern "C" __attribute__((visibility("default"))) long DllCanUnloadNow() { return LiveObjects() == 0 ? 0 : 1; }
