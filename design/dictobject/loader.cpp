#include "design/dictobject/loader.h"

#include <dlfcn.h>

#include "platform/registry/registry.h"

namespace dictobject {

namespace {

namespace reg = platform::registry;

void* Load(const std::string& path, std::string& why) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* e = ::dlerror();
    why = "Can not load " + path + (e != nullptr ? std::string(": ") + e : std::string());
  }
  return handle;
}

}  // namespace

std::string TypeLibIdOf(const std::string& prog_id) {
  auto clsid = reg::ReadString(reg::HKEY_CLASSES_ROOT, prog_id + "\\Clsid", "");
  if (!clsid) return "";
  return reg::ReadString(reg::HKEY_CLASSES_ROOT, "CLSID\\" + *clsid + "\\TypeLib", "").value_or("");
}

DictionaryFieldPtr CreateDictionaryField(const std::string& prog_id, std::string& why) {
  auto clsid = reg::ReadString(reg::HKEY_CLASSES_ROOT, prog_id + "\\Clsid", "");
  if (!clsid) {
    why = "Class " + prog_id + " is not registered";
    return nullptr;
  }
  auto path = reg::ReadString(reg::HKEY_CLASSES_ROOT, "CLSID\\" + *clsid + "\\InprocServer32", "");
  if (!path || path->empty()) {
    why = "No library serves the class " + prog_id;
    return nullptr;
  }
  void* handle = Load(*path, why);
  if (handle == nullptr) return nullptr;
  using GetClassObject = long (*)(const char*, DictionaryField**);
  auto get = reinterpret_cast<GetClassObject>(::dlsym(handle, "DllGetClassObject"));
  DictionaryField* object = nullptr;
  if (get == nullptr || get(clsid->c_str(), &object) != 0 || object == nullptr) {
    why = "The library " + *path + " does not make the class " + prog_id;
    return nullptr;
  }
  return DictionaryFieldPtr(object);
}

bool RegisterLibrary(const std::string& path, std::string& why) {
  void* handle = Load(path, why);
  if (handle == nullptr) return false;
  using Register = long (*)();
  auto reg_server = reinterpret_cast<Register>(::dlsym(handle, "DllRegisterServer"));
  if (reg_server == nullptr || reg_server() != 0) {
    why = "The library " + path + " did not register itself";
    return false;
  }
  return true;
}

}  // namespace dictobject
