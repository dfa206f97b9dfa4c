// Service state, system error texts and registry reads (local machine hive
// of the registry).
#include "router/lib/kernel/knl_w32.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/base/winpath.h"
#include "platform/registry/registry.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"

namespace reg = platform::registry;

namespace {

const char kQbxRoot[] = "SOFTWARE\\Tarventcorp\\QBX\\";
// The state a service manager reports for a running service.
constexpr reg::DWORD kServiceRunning = 4;

// The text of an error a registry call answered. Those are the registry's
// own numbers, not the C library's: the registry tells their texts.
std::string ErrorText(long code) { return reg::ErrorText(code); }

size_t WithoutTrailingNuls(const char* data, size_t length) {
  while (length > 0 && data[length - 1] == '\0') --length;
  return length;
}

}  // namespace

extern "C" {

// There is no service control manager here. A service is installed when its
// key under SYSTEM\CurrentControlSet\Services exists, as the manager keeps
// its services; whatever runs it (the cluster product on a cluster member)
// keeps its state there in the DWORD "CurrentState" (4: running) and its
// type in "Type". A service without a state is not running. That key is the
// manager's database: a registry that cannot be read is a manager that
// cannot be opened.
int knl_w32_is_service_started(const char* pszServiceName) {
  const char* name = pszServiceName ? pszServiceName : "";
  const char kServices[] = "SYSTEM\\CurrentControlSet\\Services";
  reg::HKEY manager = nullptr;
  const long opened = reg::RegOpenKeyEx(reg::HKEY_LOCAL_MACHINE, kServices, 0, reg::KEY_READ, &manager);
  if (opened == reg::ERROR_SUCCESS) reg::RegCloseKey(manager);
  if (opened != reg::ERROR_SUCCESS && opened != reg::ERROR_FILE_NOT_FOUND) {
    ERR_TRACE(env_sbs_knl, "W32:knl_w32_is_service_started?%s, OpenSCManager", ErrorText(opened).c_str());
    return 0;
  }
  const std::string path = std::string(kServices) + "\\" + name;
  if (!*name || !reg::KeyExists(reg::HKEY_LOCAL_MACHINE, path)) {
    ERR_TRACE(env_sbs_knl, "W32:knl_w32_is_service_started?%s, OpenService(%s)",
              ErrorText(reg::ERROR_FILE_NOT_FOUND).c_str(), name);
    return 0;
  }
  const std::optional<reg::DWORD> state = reg::ReadDword(reg::HKEY_LOCAL_MACHINE, path, "CurrentState");
  if (!state) {
    ERR_TRACE(env_sbs_knl, "W32:knl_w32_is_service_started?%s, ControlService(%s)", "service not active", name);
    return 0;
  }
  const unsigned type = reg::ReadDword(reg::HKEY_LOCAL_MACHINE, path, "Type").value_or(0);
  const bool running = *state == kServiceRunning;
  ERR_TRACE(env_sbs_knl, "W32:knl_w32_is_service_started(%s) %s Type %u", name, running ? "YES" : "NO", type);
  return running ? 1 : 0;
}

char* knl_w32_get_error_text(uint32_t dwError, char* pszBuffer, size_t cbBuffer) {
  char buf[256];
  const char* text = strerror_r(static_cast<int>(dwError), buf, sizeof buf);
  if (text && std::strncmp(text, "Unknown error", 13) != 0) {
    std::snprintf(pszBuffer, cbBuffer, "%s", text);
    return pszBuffer;
  }
  knl_assert(cbBuffer >= 64, "cbBuffer >= 64", __FILE__, __LINE__);
  // 317: the system has no text for the message number.
  std::snprintf(pszBuffer, cbBuffer, "*No message text found for %lu (%lu)*", static_cast<unsigned long>(dwError),
                317ul);
  return pszBuffer;
}

size_t knl_w32_get_qbx_registry_entry(const char* pszKey, char* pszValue, size_t cbValue) {
  if (!pszKey || !pszValue) return 0;
  std::string path = std::string(kQbxRoot) + pszKey;
  reg::HKEY key = nullptr;
  long rc = reg::RegOpenKeyEx(reg::HKEY_LOCAL_MACHINE, path.c_str(), 0, reg::KEY_READ, &key);
  if (rc != reg::ERROR_SUCCESS) {
    ERR_TRACE(env_sbs_knl, "W32:knl_w32_get_qbx_registry_entry?%s, RegOpenKeyEx(%.128s)", ErrorText(rc).c_str(),
              path.c_str());
    return 0;
  }
  char name[16];
  reg::DWORD name_size = sizeof name;
  reg::DWORD type = 0;
  reg::DWORD size = static_cast<reg::DWORD>(cbValue);
  rc = reg::RegEnumValue(key, 0, name, &name_size, nullptr, &type, reinterpret_cast<reg::BYTE*>(pszValue), &size);
  size_t length = 0;
  if (rc != reg::ERROR_SUCCESS) {
    ERR_TRACE(env_sbs_knl, "W32:knl_w32_get_qbx_registry_entry?%s, RegEnumValue(%.128s, %.128s)",
              ErrorText(rc).c_str(), path.c_str(), name_size < sizeof name ? name : "");
  } else {
    length = WithoutTrailingNuls(pszValue, size);
  }
  if (length < cbValue) pszValue[length] = '\0';
  reg::RegCloseKey(key);
  return length;
}

size_t knl_w32_get_registry_entry(const char* pszKey, const char* pszValueName, char* pszValue, size_t cbValue) {
  if (!pszValue || cbValue == 0) return 0;
  pszValue[0] = '\0';
  reg::HKEY key = nullptr;
  long rc = reg::RegOpenKeyEx(reg::HKEY_LOCAL_MACHINE, pszKey, 0, reg::KEY_READ, &key);
  if (rc != reg::ERROR_SUCCESS) {
    ERR_TRACE(env_sbs_knl, "W32:knl_w32_get_registry_entry?%s, RegOpenKeyEx(%.128s)", ErrorText(rc).c_str(), pszKey);
    return 0;
  }
  reg::DWORD type = 0;
  reg::DWORD size = static_cast<reg::DWORD>(cbValue);
  rc = reg::RegQueryValueEx(key, pszValueName, nullptr, &type, reinterpret_cast<reg::BYTE*>(pszValue), &size);
  size_t length = 0;
  if (rc != reg::ERROR_SUCCESS) {
    ERR_TRACE(env_sbs_knl, "W32:knl_w32_get_registry_entry?%s, RegQueryValueEx(%.128s, %.128s)",
              ErrorText(rc).c_str(), pszKey, pszValueName ? pszValueName : "");
    pszValue[0] = '\0';
  } else {
    length = size;
    if (type == reg::REG_SZ || type == reg::REG_EXPAND_SZ) length = WithoutTrailingNuls(pszValue, length);
    if (length < cbValue) pszValue[length] = '\0';
  }
  reg::RegCloseKey(key);
  return length;
}

size_t knl_w32_get_registry_entry_subkey(knl_w32_key_context_t* pKeyContext, const char* pszKey, char* pszSubKey,
                                         size_t cbSubKey, uint32_t* pSubkeyContext) {
  auto close = [&] {
    reg::RegCloseKey(static_cast<reg::HKEY>(pKeyContext->key));
    pKeyContext->key = nullptr;
  };
  if (pKeyContext->key && *pSubkeyContext == 0) {
    close();
    return 0;
  }
  if (!pKeyContext->key) {
    reg::HKEY key = nullptr;
    long rc = reg::RegOpenKeyEx(reg::HKEY_LOCAL_MACHINE, pszKey, 0, reg::KEY_READ, &key);
    if (rc != reg::ERROR_SUCCESS) {
      ERR_TRACE(env_sbs_knl, "W32:knl_w32_get_registry_entry_subkey?%s, RegOpenKeyEx(%.128s)", ErrorText(rc).c_str(),
                pszKey);
      return 0;
    }
    pKeyContext->key = key;
  }
  reg::DWORD size = static_cast<reg::DWORD>(cbSubKey);
  long rc = reg::RegEnumKeyEx(static_cast<reg::HKEY>(pKeyContext->key), *pSubkeyContext, pszSubKey, &size, nullptr,
                              nullptr, nullptr, nullptr);
  if (rc == reg::ERROR_SUCCESS) {
    ++*pSubkeyContext;
    return size;
  }
  if (rc == reg::ERROR_NO_MORE_ITEMS) {
    *pSubkeyContext = 0;
    return 0;
  }
  ERR_TRACE(env_sbs_knl, "W32:knl_get_registry_entry_subkey?%s, RegEnumKeyEx(%.128s %u)", ErrorText(rc).c_str(),
            pszKey, *pSubkeyContext);
  close();
  *pSubkeyContext = 0;
  return 0;
}

}  // extern "C"

std::string knl_w32_native_path(const std::string& text) {
  if (text.empty() || !platform::IsWindowsStylePath(text)) return text;
  std::string native = platform::FromWindowsPath(text).string();
  const char last = text.back();
  if ((last == '\\' || last == '/') && (native.empty() || native.back() != '/')) native += '/';
  return native;
}
