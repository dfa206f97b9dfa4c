// Memory pools with allocation accounting per subsystem.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void rdm_first_call(void);
void rdm_last_call(void);
void* rdm_malloc(int sbs, size_t size);
void* rdm_calloc(int sbs, size_t size);
void rdm_free(int sbs, void* blkptr);
unsigned rdm_free_freelists(void);

// The charged size of a piece (header included).
uint32_t rdm_charged_size(const void* blkptr);

#ifdef __cplusplus
}  // extern "C"
#endif
