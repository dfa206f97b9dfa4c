// Service state, system error texts and registry reads.
#include "router/lib/kernel/knl_w32.h"

#include <cstdio>
#include <cstring>

#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"

extern "C" {

// Services of the other platform are never running here.
int knl_w32_is_service_started(const char* pszServiceName) {
  ERR_TRACE(env_sbs_knl, "W32:knl_w32_is_service_started(%s) %s Type %u", pszServiceName ? pszServiceName : "", "NO", 0u);
  return 0;
}

char* knl_w32_get_error_text(uint32_t dwError, char* pszBuffer, size_t cbBuffer) {
  knl_assert(cbBuffer >= 64, "cbBuffer >= 64", __FILE__, __LINE__);
  char buf[256];
  const char* text = strerror_r(static_cast<int>(dwError), buf, sizeof buf);
  std::snprintf(pszBuffer, cbBuffer, "%s", text);
  return pszBuffer;
}

size_t knl_w32_get_qbx_registry_entry(const char*, char* pszValue, size_t cbValue) {
  if (pszValue && cbValue) pszValue[0] = '\0';
  return 0;
}

size_t knl_w32_get_registry_entry(const char*, const char*, char* pszValue, size_t cbValue) {
  if (pszValue && cbValue) pszValue[0] = '\0';
  return 0;
}

size_t knl_w32_get_registry_entry_subkey(knl_w32_key_context_t* pKeyContext, const char*, char*, size_t,
                                         uint32_t* pSubkeyContext) {
  pKeyContext->key = nullptr;
  *pSubkeyContext = 0;
  return 0;
}

}  // extern "C"
