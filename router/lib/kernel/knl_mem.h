// Named shared memory sections, each backed by a file in the installation
// directory and mapped by every process that uses it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct knl_shmem_t {
  char szName[32];
  uint32_t cbAreaSize;
} knl_shmem_t;

// Protection codes (only traced).
enum { knl_np_none = 0, knl_np_read = 1, knl_np_write = 2 };

void* knl_create_shmem_area(int prot, const char* pszName, uint32_t cbAreaSize);
void* knl_map_shmem_area(const char* pszName, uint32_t cbAreaSize);
qbx_status_t knl_unmap_shmem_area(void* uShmAddr);
qbx_status_t knl_delete_shmem_area(void* uShmAddr, const char* pszName);

// The backing file of a section: the installation directory followed
// directly by the section name. Returns 0 when it does not fit.
int knl_shmem_file_name(const char* pszName, char* buffer, size_t size);

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(knl_shmem_t) == 36, "knl_shmem_t layout");
#endif
