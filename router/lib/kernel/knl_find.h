// Journal disks and file search.
//
// A journal "disk" is a directory: the journal root named by the router's
// registry entry JOURNAL, and the directories listed (separated by ';') in
// the registry entry JOURNAL_DISKS, which stand for the computer's drives.
// A listed directory that does not exist is a disk whose root directory
// does not exist; one that does is of the kind of disk that holds it (see
// knl_get_drive_type). Disk names end with '/'.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KNL_FIND_JOURNAL_ONLY 2u
#define KNL_FIND_MOUNT_POINT 4u
#define KNL_FIND_JOURNAL_SEARCH 8u
#define KNL_FIND_MAX_DIRS 10

// Drive types.
enum { knl_drive_unknown = 0, knl_drive_no_root = 1, knl_drive_removable = 2, knl_drive_fixed = 3,
       knl_drive_remote = 4, knl_drive_cdrom = 5, knl_drive_ramdisk = 6 };

typedef struct knl_filespec_components_t {
  const char* p_disk_name;
  int nr_directories;
  const char* p_directory_name[KNL_FIND_MAX_DIRS];
  const char* p_file_name;
  const char* p_file_extension;  // with its dot
} knl_filespec_components_t;

typedef void (*knl_disk_matsub_t)(const char* disk_name, void* p_param);
typedef void (*knl_file_matsub_t)(const char* file_name, void* p_param);

qbx_status_t knl_jnl_default_journal_disk(char* p_disk_name, size_t disk_name_size);
qbx_status_t knl_get_disks(char* p_translated_disk_name, size_t translated_disk_name_size,
                           const char* p_wild_disk_name, uint32_t flags, knl_disk_matsub_t matsub, void* p_param);
int knl_jnl_disk_ok_for_journal(const char* p_disk_name);
int scan_unsuitable_devices_too(void);
qbx_status_t knl_get_files(const char* p_wild_file_name, uint32_t flags, knl_file_matsub_t matsub, void* p_param);
// `p_directory_spec` and `p_file_spec` hold at least as much as the name.
void knl_splt_to_dirandfile_spec(const char* p_wild_file_name, char* p_directory_spec, char* p_file_spec);
// The length of the name knl_file_name_from_components makes.
size_t knl_file_name_length_from_components(const knl_filespec_components_t* p_fsc);
qbx_status_t knl_file_name_from_components(const knl_filespec_components_t* p_fsc, char* p_file_name,
                                           size_t file_name_size);
qbx_status_t knl_get_files_from_components(const knl_filespec_components_t* p_fsc, uint32_t flags,
                                           knl_file_matsub_t matsub, void* p_param);
// The translation of a disk name given without "*" (d, d:\x, D: become D:;
// a name that does not begin with a letter, such as a path, is unchanged).
void knl_translate_disk(const char* p_disk_name, char* p_translated, size_t size);
// The type of a disk and its text.
int knl_get_drive_type(const char* p_disk_name);
// Where the system's device attributes are read ("/sys"; tests point it
// at a tree of their own).
extern const char* knl_find_sysfs_root;
const char* knlfind__GetDriveTypeText(int type);

#ifdef __cplusplus
}  // extern "C"
#endif
