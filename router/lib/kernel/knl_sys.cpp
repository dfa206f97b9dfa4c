// System and cluster names; node and cluster locks.
#include "router/lib/kernel/knl_sys.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/base/clock.h"
#include "platform/base/windir.h"
#include "platform/registry/registry.h"
#include "router/lib/command/cif.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_w32.h"
#include "router/lib/kernel/tim.h"

namespace reg = platform::registry;

namespace {

char szNodeNamespaceId[256];
int iNodeNamespaceIdLen = 0;
char szClusterNamespaceId[256];
int iClusterNamespaceIdLen = 0;
char szClusterMember[4][256];
unsigned uiNumberOfMembers = 0;
bool members_read = false;
const char* const empty_service_list[] = {nullptr};

enum class Open { kHeld, kConflict, kError };

// Opens `name` and locks it in the mode of `imode` without waiting.
Open LockFile(const char* name, int imode, int* fd_out) {
  int fd = open(name, O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return Open::kError;
  int op = (imode == KNL_FILE_SHARE_READ ? LOCK_SH : LOCK_EX) | LOCK_NB;
  while (flock(fd, op) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    close(fd);
    errno = error;
    return error == EWOULDBLOCK ? Open::kConflict : Open::kError;
  }
  *fd_out = fd;
  return Open::kHeld;
}

void SetSuffix(knl_lksb_t* l, const char* suffix) {
  size_t n = std::strlen(l->szfilename);
  if (n >= 3) std::memcpy(l->szfilename + n - 3, suffix, 3);
}

void Generate(int evtcod, knl_lksb_t* l) { evt_gen(env_sbs_knl, evtcod, &l, sizeof l); }

void SetTimer(int evtcod, knl_lksb_t* l, uint32_t seconds, uint32_t* id) {
  tim_set_timer(env_sbs_knl, static_cast<uint32_t>(evtcod), &l, sizeof l, seconds, id);
}

knl_lksb_t* FromMessage(void* msgptr) {
  knl_lksb_t* l;
  std::memcpy(&l, msgptr, sizeof l);
  return l;
}

std::string ErrorText(int error) { return std::strerror(error); }

[[noreturn]] void FileFatal(const char* where, const knl_lksb_t* l, int error) {
  char text[512];
  std::snprintf(text, sizeof text, "%s?%s, %s", where, l->szfilename, ErrorText(error).c_str());
  knl_die(text, __FILE__, __LINE__);
}

// One attempt of a blocked request: hold the doorbell, then try the lock.
void PollBlockedLock(knl_lksb_t* l, const char* where) {
  if (l->ui32doorbellid == KNL_LOCK_NONE) {
    SetSuffix(l, "BLK");
    int fd = -1;
    Open r = LockFile(l->szfilename, l->imode, &fd);
    if (r == Open::kError) FileFatal(where, l, errno);  // names the doorbell
    SetSuffix(l, "LCK");
    if (r == Open::kConflict) return;
    l->ui32doorbellid = static_cast<uint32_t>(fd);
  }
  int fd = -1;
  Open r = LockFile(l->szfilename, l->imode, &fd);
  if (r == Open::kConflict) return;
  if (r == Open::kError) FileFatal(where, l, errno);
  l->ui32lockid = static_cast<uint32_t>(fd);
  close(static_cast<int>(l->ui32doorbellid));
  l->ui32doorbellid = KNL_LOCK_NONE;
}

qbx_status_t CbGetBlockedLock(int32_t, int32_t, void* msgptr, int32_t) {
  knl_lksb_t* l = FromMessage(msgptr);
  if (l->ui32lockid != KNL_LOCK_NONE) return QBX_STS_OK;
  PollBlockedLock(l, "knl__cb_get_blocked_lock");
  if (l->ui32lockid == KNL_LOCK_NONE) SetTimer(KNL_EVT_LOCK_RETRY, l, 1, nullptr);
  else Generate(KNL_EVT_LOCK_GRANTED, l);
  return QBX_STS_OK;
}

qbx_status_t CbTestForDoorbellLock(int32_t, int32_t, void* msgptr, int32_t) {
  knl_lksb_t* l = FromMessage(msgptr);
  if (l->ui32lockid != KNL_LOCK_NONE) {
    SetSuffix(l, "BLK");
    int fd = -1;
    Open r = LockFile(l->szfilename, l->imode, &fd);
    if (r == Open::kError) FileFatal("knl__cb_test_for_doorbell_lock", l, errno);  // names the doorbell
    SetSuffix(l, "LCK");
    if (r == Open::kConflict) Generate(KNL_EVT_LOCK_BLOCKING, l);
    else if (r == Open::kHeld) close(fd);
    // Only a lock still held is watched on: a lock let go while this test
    // was on its way is forgotten.
    SetTimer(KNL_EVT_LOCK_DOORBELL, l, 3, &l->ui32doorbelltimerid);
  }
  return QBX_STS_OK;
}

// How long a cluster lock waits for its shared disk to come back while the
// cluster fails it over: long enough for a failover, short enough that an
// engine whose disk is lost for good is told so instead of waiting for ever.
constexpr std::uint64_t kNetPathWaitMs = 300 * 1000;

// Errors of a lock file whose shared disk is not there for now: the folder
// is gone (the disk is off line) or its network path is down.
bool NetPathDown(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ESTALE:
    case EIO:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNREFUSED:
    case ETIMEDOUT:
      return true;
    default:
      return false;
  }
}

// Takes the lock file; a cluster lock of a node in the failover cluster
// waits, a second at a time, while its shared disk is failing over.
Open LockOrWaitForNetPath(knl_lksb_t* l, bool cluster, int* fd) {
  Open r = LockFile(l->szfilename, l->imode, fd);
  if (r != Open::kError || !cluster || env_node_counters.knlsys_cluster_type != 5 || !NetPathDown(errno)) return r;
  ERR_TRACE(env_sbs_knl, "SYS:knl_get_cluster_lock?waiting for NETPATH %s to come online", l->szfilename);
  const std::uint64_t start = platform::TickMs();
  int loops = 0;
  do {
    int error = errno;
    if (platform::TickMs() - start >= kNetPathWaitMs) {
      errno = error;
      return r;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ++loops;
    r = LockFile(l->szfilename, l->imode, fd);
  } while (r == Open::kError && NetPathDown(errno));
  if (r == Open::kHeld)
    ERR_TRACE(env_sbs_knl, "SYS:knl_get_cluster_lock?waited %d loop iterations for lock device", loops);
  return r;
}

qbx_status_t GetLock(knl_lksb_t* l, bool cluster, int fExclusive, int fGrantCallback, int fBlockingCallback,
                     int fQueued) {
  // A process whose role start-up has not run yet gets the name spaces now.
  if (iNodeNamespaceIdLen == 0) knl_sys_first_call();
  const char* who = cluster ? "knl_get_cluster_lock" : "knl_get_node_lock";
  qbx_status_t failed = cluster ? KNL_STS_CLUSTLOCKFAILED : KNL_STS_NODELOCKFAILED;
  ERR_TRACE(env_sbs_knl, "SYS:%s?%s %s %sQUEUED GrantCB %c BlockingCB %c", who, l->szresourcename,
            fExclusive ? "EXCLUSIVE" : "SHARED", fQueued ? "" : "NON", fGrantCallback ? 'T' : 'F',
            fBlockingCallback ? 'T' : 'F');
  const char* space = cluster ? szClusterNamespaceId : szNodeNamespaceId;
  int space_len = cluster ? iClusterNamespaceIdLen : iNodeNamespaceIdLen;
  int name_len = static_cast<int>(std::strlen(l->szresourcename));
  knl_assert(name_len + space_len + 4 < 256,
             cluster ? "(iResourceNameLen + iClusterNamespaceIdLen + 4) < 256"
                     : "(iResourceNameLen + iNodeNamespaceIdLen + 4) < 256",
             __FILE__, __LINE__);
  std::string file = std::string(space) + l->szresourcename + ".LCK";  // fits: asserted above
  std::memcpy(l->szfilename, file.c_str(), file.size() + 1);
  if (l->ui32lockid != KNL_LOCK_NONE) {
    char text[128];
    std::snprintf(text, sizeof text, "%s?lock id %u invalid", who, l->ui32lockid);
    if (err_global_trace_id)
      err_write_operator_log(failed, 2, reinterpret_cast<intptr_t>(l->szresourcename), reinterpret_cast<intptr_t>(text),
                             -1);
    return failed;
  }
  l->imode = fExclusive ? 0 : KNL_FILE_SHARE_READ;
  int fd = -1;
  Open r = LockOrWaitForNetPath(l, cluster, &fd);
  if (r == Open::kHeld) {
    l->ui32lockid = static_cast<uint32_t>(fd);
  } else if (r == Open::kConflict) {
    if (!fQueued) return KNL_STS_ALREADYLOCKED;
    l->ui32doorbellid = KNL_LOCK_NONE;
    if (fGrantCallback) {
      Generate(KNL_EVT_LOCK_RETRY, l);
      return QBX_STS_OK;
    }
    while (l->ui32lockid == KNL_LOCK_NONE) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      PollBlockedLock(l, "knl__poll_blocked_lock");
    }
  } else {
    int error = errno;
    char text[400];
    std::snprintf(text, sizeof text, "CreateFile?%s, %s", ErrorText(error).c_str(), l->szfilename);
    if (err_global_trace_id)
      err_write_operator_log(failed, 2, reinterpret_cast<intptr_t>(l->szresourcename), reinterpret_cast<intptr_t>(text),
                             -1);
    return failed;
  }
  if (l->ui32lockid != KNL_LOCK_NONE && fGrantCallback) Generate(KNL_EVT_LOCK_GRANTED, l);
  knl_assert(l->ui32lockid != KNL_LOCK_NONE || fGrantCallback,
             "pLksb->ui32lockid != ((qbx_uns_32_t)((HANDLE)-1)) || fGrantCallback", __FILE__, __LINE__);
  if (fBlockingCallback) SetTimer(KNL_EVT_LOCK_DOORBELL, l, 3, &l->ui32doorbelltimerid);
  return QBX_STS_OK;
}

void BuildNodeNamespace() {
  const char* dir = knl_get_qbx_dir();
  // Without an installation directory the locks go to the user's runtime
  // folder, never to the current directory.
  // A runtime folder that is refused (another user's) leaves a name space in
  // which no lock file can be made, so every lock fails and is reported.
  std::string run = dir ? std::string() : platform::RuntimeDirectory().string();
  std::string base = dir ? dir : run.empty() ? std::string("/dev/null/") : run + "/";
  char group[ENV_PARAM_VALUE_LEN];
  env_prm_get_group(group, sizeof group);
  std::string space = base + "N" + group + "_";
  iNodeNamespaceIdLen = static_cast<int>(space.size());
  knl_assert(iNodeNamespaceIdLen < static_cast<int>(sizeof szNodeNamespaceId),
             "iNodeNamespaceIdLen < sizeof(szNodeNamespaceId)", __FILE__, __LINE__);
  std::memcpy(szNodeNamespaceId, space.c_str(), space.size() + 1);
  ERR_TRACE(env_sbs_knl, "SYS:knl__get_node_namespace_id?%s", szNodeNamespaceId);
}

// The cluster name space in the node's: its "N" after the last '/' becomes "C".
void ClusterBesideNodeLocks() {
  std::memcpy(szClusterNamespaceId, szNodeNamespaceId, sizeof szClusterNamespaceId);
  char* slash = std::strrchr(szClusterNamespaceId, '/');
  char* n = slash ? slash + 1 : szClusterNamespaceId;
  if (*n == 'N') *n = 'C';
}

// The product's key, then its service's start value, then whether the
// service runs: a node without the product is told so by its key alone.
bool ClusterProductActive() {
  reg::HKEY key = nullptr;
  if (reg::RegOpenKeyEx(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\Quendral", 0, reg::KEY_READ, &key) !=
      reg::ERROR_SUCCESS)
    return false;
  reg::RegCloseKey(key);
  char value[64];
  if (knl_w32_get_registry_entry("SYSTEM\\CurrentControlSet\\Services\\Velquard", "Start", value, sizeof value) <= 0)
    return false;
  return knl_w32_is_service_started("Velquard") != 0;
}

void BuildClusterNamespace() {
  bool from_registry = false;
  members_read = false;
  if (ClusterProductActive()) {
    char journal[169];
    size_t n = knl_w32_get_qbx_registry_entry("Journal", journal, 168);
    if (n > 0 && n <= 168) {
      journal[n] = '\0';
      std::string space = journal;
      if (space.back() != '/') space += '/';
      char group[ENV_PARAM_VALUE_LEN];
      env_prm_get_group(group, sizeof group);
      space += std::string("C") + group + "_";
      std::snprintf(szClusterNamespaceId, sizeof szClusterNamespaceId, "%s", space.c_str());
      from_registry = true;
    } else if (err_global_trace_id) {
      err_write_operator_log(QBX_STS_PARREQ, 1, reinterpret_cast<intptr_t>("Journal"), -1);
    }
  }
  if (!from_registry) ClusterBesideNodeLocks();
  // The node counters outlive engines: a node no longer in a cluster is
  // told so.
  env_node_counters.knlsys_cluster_type = from_registry ? 5 : 0;
  iClusterNamespaceIdLen = static_cast<int>(std::strlen(szClusterNamespaceId));
  ERR_TRACE(env_sbs_knl, "SYS:knl__get_cluster_namespace_id?%s", szClusterNamespaceId);
  knl_get_my_cluster_id(env_node_counters.knlsys_cluster_id, sizeof env_node_counters.knlsys_cluster_id);
}

void ReadMembers() {
  if (members_read) return;
  members_read = true;
  uiNumberOfMembers = 0;
  if (env_node_counters.knlsys_cluster_type == 5) {
    knl_w32_key_context_t key = {nullptr};
    uint32_t index = 0;
    char name[256];
    const char* const nodes = "SYSTEM\\CurrentControlSet\\Services\\Vqrd\\Database\\Nodes";
    int found = 0;
    while (knl_w32_get_registry_entry_subkey(&key, nodes, name, sizeof name, &index) > 0) {
      ERR_TRACE(env_sbs_knl, "SYS:knl_get_cluster_node_name?%s configured", name);
      ++found;
      if (uiNumberOfMembers < 4) std::snprintf(szClusterMember[uiNumberOfMembers++], 256, "%s", name);
    }
    // A walk that ran to its end keeps its key open until asked once more;
    // one that stopped on an error has closed it.
    if (key.key) {
      knl_w32_get_registry_entry_subkey(&key, nodes, name, sizeof name, &index);
    } else if (err_global_trace_id) {
      char text[128];
      std::snprintf(text, sizeof text, "Cluster member scan incomplete (Vqrd\\Database\\Nodes), %d members found",
                    found);
      err_write_operator_log(KNL_STS_SYSTEM, 1, reinterpret_cast<intptr_t>(text), -1);
    }
    if (uiNumberOfMembers == 0 && err_global_trace_id)
      err_write_operator_log(KNL_STS_SYSTEM, 1,
                             reinterpret_cast<intptr_t>("No configured cluster members found (Vqrd\\Database\\Nodes), "
                                                        "defaulting to standalone cluster"),
                             -1);
  }
  if (uiNumberOfMembers == 0) {
    knl_get_system_name(szClusterMember[0], sizeof szClusterMember[0]);
    uiNumberOfMembers = 1;
  }
}

}  // namespace

extern "C" {

void knl_sys_first_call(void) {
  evt_listen(env_sbs_knl, KNL_EVT_LOCK_RETRY, CbGetBlockedLock);
  BuildNodeNamespace();
  if (cif_state == 3 || cif_state == 2) {
    BuildClusterNamespace();
    evt_listen(env_sbs_knl, KNL_EVT_LOCK_DOORBELL, CbTestForDoorbellLock);
  } else {
    // Other roles take cluster locks beside the node locks.
    ClusterBesideNodeLocks();
    iClusterNamespaceIdLen = static_cast<int>(std::strlen(szClusterNamespaceId));
  }
}

qbx_status_t knl_get_system_name(char* pszSystemName, size_t cbReturnBuffer) {
  char name[256] = "";
  if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  name[sizeof name - 1] = '\0';
  if (cbReturnBuffer) std::snprintf(pszSystemName, cbReturnBuffer, "%s", name);
  return QBX_STS_OK;
}

const char* knl_get_env_string(const char* pszEnvVariable) { return std::getenv(pszEnvVariable); }

void knl_get_my_cluster_id(char* idbuf, size_t buflen) {
  if (env_node_counters.knlsys_cluster_type != 5) {
    char name[256];
    knl_get_system_name(name, sizeof name);
    size_t ui = std::strlen(name);
    knl_assert(ui + 11 < buflen, "(ui + 11) < buflen", __FILE__, __LINE__);
    std::snprintf(idbuf, buflen, "%s.standalone", name);
    return;
  }
  char name[256];
  size_t n = knl_w32_get_registry_entry("SYSTEM\\CurrentControlSet\\Services\\Velquard\\Parameters", "ClusterName",
                                        name, buflen - 1 < sizeof name ? buflen - 1 : sizeof name - 1);
  if (n == 0) knl_die("knl_get_my_cluster_id?failed to get Tarvent NT cluster name", __FILE__, __LINE__);
  name[n] = '\0';
  std::snprintf(idbuf, buflen, "%s.tarventntcluster", name);
  if (cif_am_i_acp()) {
    if (err_global_trace_id)
      err_write_operator_log(QBX_STS_CLUENABLED, 2, reinterpret_cast<intptr_t>(idbuf),
                             reinterpret_cast<intptr_t>("Quendral"), -1);
  } else {
    ERR_TRACE(env_sbs_knl, "SYS:QBX cluster %s is enabled using %s", idbuf, "Quendral");
  }
}

int knl_get_ase_service_list(const char*** p_services) {
  *p_services = const_cast<const char**>(empty_service_list);
  return 0;
}

int knl_get_cluster_node_name(uint32_t* ctxtp, char* nambuf, size_t buflen) {
  ReadMembers();
  if (*ctxtp >= uiNumberOfMembers) {
    if (buflen) nambuf[0] = '\0';
    *ctxtp = 0;
    return 0;
  }
  if (buflen) std::snprintf(nambuf, buflen, "%s", szClusterMember[*ctxtp]);
  ++*ctxtp;
  return buflen ? static_cast<unsigned char>(nambuf[0]) : 0;
}

void knl_init_lock(knl_lksb_t* pLksb, const char* resource_name) {
  std::memset(pLksb, 0, sizeof *pLksb);
  knl_assert(std::strlen(resource_name) < sizeof pLksb->szresourcename,
             "strlen(resource_name) < sizeof(pLksb->szresourcename)", __FILE__, __LINE__);
  std::snprintf(pLksb->szresourcename, sizeof pLksb->szresourcename, "%s", resource_name);
  pLksb->ui32lockid = KNL_LOCK_NONE;
  pLksb->ui32doorbellid = KNL_LOCK_NONE;
}

qbx_status_t knl_get_node_lock(knl_lksb_t* pLksb, int fExclusive, int fGrantCallback, int fBlockingCallback,
                               int fQueued) {
  return GetLock(pLksb, false, fExclusive, fGrantCallback, fBlockingCallback, fQueued);
}

qbx_status_t knl_get_cluster_lock(knl_lksb_t* pLksb, int fExclusive, int fGrantCallback, int fBlockingCallback,
                                  int fQueued) {
  return GetLock(pLksb, true, fExclusive, fGrantCallback, fBlockingCallback, fQueued);
}

qbx_status_t knl_free_node_lock(knl_lksb_t* pLksb) {
  if (pLksb->ui32lockid != KNL_LOCK_NONE) close(static_cast<int>(pLksb->ui32lockid));
  if (pLksb->ui32doorbelltimerid) {
    tim_cancel_timer(pLksb->ui32doorbelltimerid);
    pLksb->ui32doorbelltimerid = 0;
  }
  pLksb->status = 0;
  pLksb->ui32lockid = KNL_LOCK_NONE;
  return QBX_STS_OK;
}

qbx_status_t knl_dtx_get_xid(uint32_t, void*) { return QBX_STS_OK; }

const char* knl_node_namespace(void) { return szNodeNamespaceId; }
const char* knl_cluster_namespace(void) { return szClusterNamespaceId; }

}  // extern "C"
