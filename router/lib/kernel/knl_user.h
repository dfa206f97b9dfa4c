// Users, privilege levels and groups.
//
// The operator and information groups are groups of the group database whose
// names are settings of the runtime key (OPERATOR_GROUP, INFO_GROUP), by
// default "qbxoper" and "qbxinfo". The administrator is effective user 0.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { KNL_PRIV_NONE = 0, KNL_PRIV_INFO = 1, KNL_PRIV_OPERATOR = 2 };

// Group attribute: the group counts only when this bit is set.
#define KNL_GROUP_ENABLED 4u

typedef struct knl_group_sid_t {
  gid_t gid;
} knl_group_sid_t;

typedef struct knl_group_entry_t {
  gid_t gid;
  uint32_t attributes;
} knl_group_entry_t;

typedef struct knl_group_list_t {
  unsigned count;
  knl_group_entry_t groups[1];  // count entries
} knl_group_list_t;

void knl_get_my_username(char* user_name, size_t maxlen);
void knl_get_my_fe_username(char* user_name, size_t maxlen);
int knl_get_privilege(void);
// The privilege level of another user (the peer of a request), by user id,
// with the same rules as the own level.
int knl_get_privilege_of_uid(uint32_t uid);
knl_group_sid_t* knl_user_w32_get_group(const char* localGroup);
int knl_user_w32_admin_priv(void);
knl_group_list_t* knl_user_w32_get_my_groups(void);
int knl_user_w32_have_group(const knl_group_list_t* tg, const knl_group_sid_t* pSid);
void knl_user_free_group(knl_group_sid_t* sid);
void knl_user_free_group_list(knl_group_list_t* list);
int knl_get_my_uid(void);
int knl_getgid(void);

// The level from the operator and information groups of the given names,
// without the administrator test.
int knl_user_privilege_from_groups(const char* operator_group, const char* info_group);
const char* knl_privilege_name(int level);

#ifdef __cplusplus
}  // extern "C"
#endif
