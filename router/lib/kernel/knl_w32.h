// Service state, system error texts and registry reads.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int knl_w32_is_service_started(const char* pszServiceName);
char* knl_w32_get_error_text(uint32_t dwError, char* pszBuffer, size_t cbBuffer);
size_t knl_w32_get_qbx_registry_entry(const char* pszKey, char* pszValue, size_t cbValue);
size_t knl_w32_get_registry_entry(const char* pszKey, const char* pszValueName, char* pszValue, size_t cbValue);

// Walk context of knl_w32_get_registry_entry_subkey: the open key (null when
// none) and the index of the next subkey.
typedef struct knl_w32_key_context_t {
  void* key;
} knl_w32_key_context_t;
size_t knl_w32_get_registry_entry_subkey(knl_w32_key_context_t* pKeyContext, const char* pszKey, char* pszSubKey,
                                         size_t cbSubKey, uint32_t* pSubkeyContext);

#ifdef __cplusplus
}  // extern "C"

#include <string>

// A path of a registry entry as this host names it: a Windows-style one
// (C:\QBX\) through the drive mapping, its trailing separator kept; any
// other as it stands.
std::string knl_w32_native_path(const std::string& text);
#endif
