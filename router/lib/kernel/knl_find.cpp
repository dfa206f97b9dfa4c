// Journal disks and file search.
#include "router/lib/kernel/knl_find.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_w32.h"
#include "router/lib/kernel/utl.h"

namespace {

char lcx_default[80];

std::string WithSlash(std::string d) {
  if (!d.empty() && d.back() != '/') d += '/';
  return d;
}

std::string RegistryEntry(const char* name) {
  char value[1024];
  size_t n = knl_w32_get_qbx_registry_entry(name, value, sizeof value - 1);
  if (n == 0 || n >= sizeof value) return "";
  value[n] = '\0';
  return std::string(value, strnlen(value, n));
}

// The configured disks, in the order given.
std::vector<std::string> DriveList() {
  std::vector<std::string> out;
  std::string list = RegistryEntry("JOURNAL_DISKS");
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(start, end - start);
    if (!item.empty()) out.push_back(WithSlash(knl_w32_native_path(item)));
    start = end + 1;
  }
  return out;
}

// The journal root: the registry entry JOURNAL cut at "qbxjnl/".
std::string JournalRoot() {
  std::string root = knl_w32_native_path(RegistryEntry("JOURNAL"));
  if (root.size() > 128) root.resize(128);
  size_t at = root.find("qbxjnl/");
  if (at != std::string::npos) root.resize(at);
  ERR_TRACE(env_sbs_knl, "w32_get_journal_root returns jnl_root: %s", root.c_str());
  return root;
}

struct DiskSearch {
  uint32_t flags;
  knl_disk_matsub_t matsub;
  void* param;
  // A folder that is the journal root and a journal disk as well is one
  // disk: reported once.
  std::vector<std::string> reported;
};

bool DiskDirMatch(const std::string& disk, const char* wild) { return utl_str_match_wild(disk.c_str(), wild) != 0; }

void ReportDiskDirOk(DiskSearch& s, const std::string& disk) {
  if ((s.flags & KNL_FIND_JOURNAL_ONLY) && !knl_jnl_disk_ok_for_journal(disk.c_str())) {
    ERR_TRACE(env_sbs_knl, "knl_get_disks: %s ain't OK for journal, though...", disk.c_str());
    return;
  }
  if (std::find(s.reported.begin(), s.reported.end(), WithSlash(disk)) != s.reported.end()) return;
  s.reported.push_back(WithSlash(disk));
  s.matsub(disk.c_str(), s.param);
}

void LogSystem(const std::string& text) {
  ERR_TRACE(env_sbs_knl, "%s", text.c_str());
  if (err_global_trace_id) err_write_operator_log(KNL_STS_SYSTEM, 1, reinterpret_cast<intptr_t>(text.c_str()), -1);
}

// Whether the system says the block device `dev` holds removable media:
// its "removable" attribute, or for a partition its disk's. The attribute is
// read with a bound and only when it is a regular file.
bool RemovableDevice(dev_t dev) {
  char base[512];
  std::snprintf(base, sizeof base, "%s/dev/block/%u:%u", knl_find_sysfs_root, major(dev), minor(dev));
  for (const char* attribute : {"/removable", "/../removable"}) {
    const std::string path = std::string(base) + attribute;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st;
    char value[8] = {};
    long n = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? read(fd, value, sizeof value - 1) : -1;
    close(fd);
    if (n > 0) return value[0] == '1';
  }
  return false;
}

// A file name made of its components, with a slash after the disk and
// after each directory.
std::string ComposeName(const knl_filespec_components_t* p_fsc) {
  std::string name = p_fsc->p_disk_name ? p_fsc->p_disk_name : "";
  if (!name.empty() && name.back() != '/') name += '/';
  for (int i = 0; i < p_fsc->nr_directories && i < KNL_FIND_MAX_DIRS; ++i) {
    name += p_fsc->p_directory_name[i];
    name += '/';
  }
  if (p_fsc->p_file_name) name += p_fsc->p_file_name;
  if (p_fsc->p_file_extension) name += p_fsc->p_file_extension;
  return name;
}


}  // namespace

extern "C" {

const char* knl_find_sysfs_root = "/sys";

// A directory's kind of disk from the file system that holds it: memory
// (tmpfs, ramfs) is a RAM disk, a network file system a remote drive, a
// disc's file system a CD-ROM; one on a block device with removable media
// (a memory stick, a card) is removable; any other is fixed.
int knl_get_drive_type(const char* p_disk_name) {
  struct stat st;
  if (!p_disk_name || !*p_disk_name || stat(p_disk_name, &st) != 0) return knl_drive_no_root;
  if (!S_ISDIR(st.st_mode)) return knl_drive_unknown;
  struct statfs fs;
  if (statfs(p_disk_name, &fs) != 0) return knl_drive_unknown;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
      return knl_drive_ramdisk;
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42ul:  // CIFS
    case 0xFE534D42ul:  // SMB2
      return knl_drive_remote;
    case ISOFS_SUPER_MAGIC:
    case 0x15013346ul:  // UDF
      return knl_drive_cdrom;
    default:
      return RemovableDevice(st.st_dev) ? knl_drive_removable : knl_drive_fixed;
  }
}

const char* knlfind__GetDriveTypeText(int type) {
  switch (type) {
    case 0: return "drive type cannot be determined";
    case 1: return "root directory does not exist";
    case 2: return "drive is removable";
    case 3: return "Fixed drive";
    case 4: return "drive is remote (network drive)";
    case 5: return "drive is a CD-ROM";
    case 6: return "drive is a RAM disk";
    default:
      std::snprintf(lcx_default, sizeof lcx_default, "Unknown drive type: %d", type);
      return lcx_default;
  }
}

int scan_unsuitable_devices_too(void) { return std::getenv("QBX_SCAN_ALL") != nullptr ? 1 : 0; }

qbx_status_t knl_jnl_default_journal_disk(char* p_disk_name, size_t disk_name_size) {
  std::string result;
  for (const std::string& d : DriveList()) {
    if (knl_get_drive_type(d.c_str()) == knl_drive_fixed) {
      result = d;
      break;
    }
  }
  if (result.empty()) {
    const char* dir = knl_get_qbx_dir();
    result = dir ? dir : "/";
  }
  if (disk_name_size > 0) {
    size_t n = std::min<size_t>({result.size(), 255, disk_name_size - 1});
    std::memcpy(p_disk_name, result.data(), n);
    p_disk_name[n] = '\0';
  }
  return QBX_STS_OK;
}

void knl_translate_disk(const char* p_disk_name, char* p_translated, size_t size) {
  std::string t = p_disk_name ? p_disk_name : "";
  if (!t.empty() && std::isalpha(static_cast<unsigned char>(t[0]))) {
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    size_t colon = t.find(':');
    if (colon != std::string::npos) t.resize(colon);
    t += ':';
  }
  if (size > 0) std::snprintf(p_translated, size, "%s", t.c_str());
}

qbx_status_t knl_get_disks(char* p_translated_disk_name, size_t translated_disk_name_size,
                           const char* p_wild_disk_name, uint32_t flags, knl_disk_matsub_t matsub, void* p_param) {
  std::string wild = p_wild_disk_name ? p_wild_disk_name : "";
  if (wild.find('*') == std::string::npos) {
    char translated[256];
    knl_translate_disk(wild.c_str(), translated, sizeof translated);
    wild = translated;
    if (p_translated_disk_name && translated_disk_name_size)
      std::snprintf(p_translated_disk_name, translated_disk_name_size, "%s", translated);
  }
  ERR_TRACE(env_sbs_knl, "knl_get_disks in win32 : wild_disk_name=%s", wild.c_str());
  DiskSearch s{flags, matsub, p_param, {}};
  std::string root = JournalRoot();
  if (!root.empty()) {
    ERR_TRACE(env_sbs_knl, "compare found_disk_name %s with wild_disk_name %s", root.c_str(), wild.c_str());
    if (DiskDirMatch(root, wild.c_str())) ReportDiskDirOk(s, root);
  }
  std::string extended = wild;
  if (!extended.empty() && std::isalpha(static_cast<unsigned char>(extended[0]))) {
    size_t colon = extended.find(':');
    if (colon != std::string::npos) extended.resize(colon);
    extended += ":/";
  }
  bool scan_all = scan_unsuitable_devices_too() != 0;
  for (const std::string& disk : DriveList()) {
    ERR_TRACE(env_sbs_knl, "GetDriveType(%s)...", disk.c_str());
    int type = knl_get_drive_type(disk.c_str());
    bool suitable = type == knl_drive_fixed || (type > 6 && scan_all);
    if (type == knl_drive_removable) {
      // Removable media serve while their volume can be read.
      ERR_TRACE(env_sbs_knl, "GetVolumeInformation(%s)...", disk.c_str());
      const auto start = std::chrono::steady_clock::now();
      struct statvfs vfs;
      suitable = statvfs(disk.c_str(), &vfs) == 0;
      const int error = suitable ? 0 : errno;
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      ERR_TRACE(env_sbs_knl, "%s=GetVolumeInformation(%s) in %ums %s", suitable ? "TRUE" : "FALSE", disk.c_str(),
                static_cast<unsigned>(ms.count()), std::strerror(error));
    }
    ERR_TRACE(env_sbs_knl, "GetDriveType %s type=%u, drive %s", suitable ? "suitable" : "rejected",
              static_cast<unsigned>(type), disk.c_str());
    if (!suitable && scan_all) {
      ERR_TRACE(env_sbs_knl, "JNL: . . . but accepted anyway since in QBX_SCAN_ALL mode");
      suitable = true;
    }
    if (suitable && DiskDirMatch(disk, extended.c_str())) ReportDiskDirOk(s, disk);
  }
  return QBX_STS_OK;
}

int knl_jnl_disk_ok_for_journal(const char* p_disk_name) {
  if (scan_unsuitable_devices_too()) {
    ERR_TRACE(env_sbs_knl, "knl_jnl_disk_ok_for_journal: yes to %s, because in QBX_SCAN_ALL mode", p_disk_name);
    return 1;
  }
  int type = knl_get_drive_type(p_disk_name);
  const char* text = knlfind__GetDriveTypeText(type);
  if (type == 0 || type > 6) {
    ERR_TRACE(env_sbs_knl, "knl_jnl_disk_ok_for_journal: allowing %s, of unknown type %d", p_disk_name, type);
    return 1;
  }
  if (type == 1 || type == 5 || type == 6) {
    ERR_TRACE(env_sbs_knl, "knl_jnl_disk_ok_for_journal: NO to %s, because %s", p_disk_name, text);
    return 0;
  }
  ERR_TRACE(env_sbs_knl, "knl_jnl_disk_ok_for_journal: yes to %s, because %s", p_disk_name, text);
  return 1;
}

void knl_splt_to_dirandfile_spec(const char* p_wild_file_name, char* p_directory_spec, char* p_file_spec) {
  const char* slash = std::strrchr(p_wild_file_name, '/');
  if (!slash) {
    p_directory_spec[0] = '\0';
    std::strcpy(p_file_spec, p_wild_file_name);
    return;
  }
  size_t n = static_cast<size_t>(slash - p_wild_file_name) + 1;
  std::memcpy(p_directory_spec, p_wild_file_name, n);
  p_directory_spec[n] = '\0';
  std::strcpy(p_file_spec, slash + 1);
}

qbx_status_t knl_get_files(const char* p_wild_file_name, uint32_t, knl_file_matsub_t matsub, void* p_param) {
  ERR_TRACE(env_sbs_knl, "knl_get_files(%s)", p_wild_file_name);
  std::string name = p_wild_file_name ? p_wild_file_name : "";
  std::vector<char> dir(name.size() + 1), spec(name.size() + 1);
  knl_splt_to_dirandfile_spec(name.c_str(), dir.data(), spec.data());
  std::string directory = dir.data();
  DIR* d = opendir(directory.empty() ? "." : directory.c_str());
  int open_error = d ? 0 : errno;
  std::vector<std::string> found;
  bool matched = false;  // any entry, a directory too
  if (d) {
    while (struct dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      if (fnmatch(spec.data(), e->d_name, FNM_CASEFOLD | FNM_PERIOD) != 0) continue;
      matched = true;
      std::string full = directory + e->d_name;
      struct stat st;
      if (stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
      found.push_back(full);
    }
    closedir(d);
  }
  if (!matched) {
    // The search failed: a folder that cannot be read, or one in which no
    // name matches, goes to the operator log; a folder that does not exist
    // is no failure worth telling.
    const int error = d ? ENOENT : open_error;
    if (d || (open_error != ENOENT && open_error != ENOTDIR))
      LogSystem("FindFirstFile(" + name + ") " + std::strerror(error));
    return QBX_STS_NFW;
  }
  std::sort(found.begin(), found.end());
  for (const std::string& f : found) matsub(f.c_str(), p_param);
  return QBX_STS_OK;
}

size_t knl_file_name_length_from_components(const knl_filespec_components_t* p_fsc) {
  return ComposeName(p_fsc).size();
}

qbx_status_t knl_file_name_from_components(const knl_filespec_components_t* p_fsc, char* p_file_name,
                                           size_t file_name_size) {
  const std::string name = ComposeName(p_fsc);
  if (name.size() >= file_name_size) knl_die("Scribbled", __FILE__, __LINE__);
  std::memcpy(p_file_name, name.c_str(), name.size() + 1);
  return QBX_STS_OK;
}

qbx_status_t knl_get_files_from_components(const knl_filespec_components_t* p_fsc, uint32_t flags,
                                           knl_file_matsub_t matsub, void* p_param) {
  char name[256];
  knl_file_name_from_components(p_fsc, name, sizeof name);
  return knl_get_files(name, flags, matsub, p_param);
}

}  // extern "C"
