// Threads and locks: the global interface lock, thread creation, the thread
// registry of waiters, and thread-safe copies of standard routines.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KNL_THR_MAX_THREADS 4096

typedef struct knl_thr_thread_t {
  uintptr_t thr_h;         // native thread handle
  unsigned long thr_id;    // kernel thread id
} knl_thr_thread_t;

// A lock that the holding thread may take again.
typedef struct knl_thr_lock_t {
  void* impl;
} knl_thr_lock_t;

// A manual-reset event.
typedef struct knl_thr_event_t {
  void* impl;
} knl_thr_event_t;

typedef struct knl_thr_reg_t {
  int32_t state;  // 0 free, 1 waiting
  int32_t tmo;
  knl_thr_lock_t* lock_p;
  unsigned long thrid;
  knl_thr_event_t event;
} knl_thr_reg_t;

extern knl_thr_lock_t glo_qbx_lock;
extern int g_knl_thr_init_flag;

void knl_thr_first_call(void);
qbx_status_t knl_thr_last_call(void);
int knl_thr_qbx_lock(void);
int knl_thr_qbx_unlock(void);
int knl_thr_create_lock(knl_thr_lock_t* lock);
int knl_thr_lock(knl_thr_lock_t* lock);
int knl_thr_unlock(knl_thr_lock_t* lock);
// 1 when the calling thread holds the lock.
int knl_thr_lock_held(knl_thr_lock_t* lock);
// Lets go of a lock the calling thread holds, however often it took it,
// and returns that count (0 when it does not hold it); knl_thr_relock
// takes it again as often (0, or -1 when it could not be taken). Waits
// that let the lock go use these, so that a wait inside a nested call does
// not keep it.
int knl_thr_unlock_all(knl_thr_lock_t* lock);
int knl_thr_relock(knl_thr_lock_t* lock, int depth);
// A new running thread and its record (the caller frees the record), or
// null. The thread is waited for with knl_thr_join, or let go to end on its
// own with knl_thr_detach (0, or -1 on failure).
knl_thr_thread_t* knl_thr_create_thread(void* (*start)(void*), void* param);
int knl_thr_join(knl_thr_thread_t* thread);
int knl_thr_detach(knl_thr_thread_t* thread);
void knl_thr_terminate(knl_thr_thread_t* thread);
unsigned long knl_thr_my_thrid(void);
void knl_thr_current_id(knl_thr_thread_t* thread);
unsigned long knl_thr_thrid(const knl_thr_thread_t* thread);
uintptr_t knl_thr_hanid(const knl_thr_thread_t* thread);
int knl_thr_equal(const knl_thr_thread_t* a, const knl_thr_thread_t* b);
void knl_thr_yield(void);
qbx_status_t knl_thr_io_wait(int32_t tmo);
void knl_thr_bro_event(void);
int knl_thr_signal_event(knl_thr_reg_t* entry);
int knl_thr_wait_for_event(knl_thr_reg_t* entry, uint32_t msecs);
// Whether a registry entry's state is 2 (no wait ever sets it: 0 here).
int knl_thr_reg_get_event_flag(const knl_thr_reg_t* entry);
int knl_thr_create_event(knl_thr_event_t* event);
void knl_thr_destroy_event(knl_thr_event_t* event);
void knl_thr_unregister(void);
void knl_thr_err_sys(const char* msg, int code, const char* file, unsigned line);
// Entries of the registry in use (tests).
unsigned knl_thr_registered(void);

char* knl_asctime_r(const struct tm* tm, char* buf);
char* knl_ctime_r(const time_t* t, char* buf);
struct tm* knl_localtime_r(const time_t* t, struct tm* result);
struct tm* knl_gmtime_r(const time_t* t, struct tm* result);
char* knl_strtok_r(char* str, const char* delim, char** save);

#ifdef __cplusplus
}  // extern "C"
#endif
