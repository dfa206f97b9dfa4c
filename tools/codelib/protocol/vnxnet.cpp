#include "tools/codelib/protocol/vnxnet.h"

#include <dlfcn.h>

#include <cerrno>
#include <mutex>

namespace codelib {

const char* const kVnxnetLibraryName = "libzqsock32.so";

namespace {

std::mutex g_mutex;
VnxnetApi g_api{};
void* g_handle = nullptr;
bool g_fake = false;

struct EntryInfo {
  const char* name;
  void** slot;
};

EntryInfo Info(VnxnetEntry e) {
  auto slot = [](auto& member) { return reinterpret_cast<void**>(&member); };
  switch (e) {
    case VnxnetEntry::kConnect: return {"SktConnect", slot(g_api.SktConnect)};
    case VnxnetEntry::kInstallCheck: return {"SktInstallCheck", slot(g_api.SktInstallCheck)};
    case VnxnetEntry::kVnetAddr: return {"SktVnetAddr", slot(g_api.SktVnetAddr)};
    case VnxnetEntry::kGetNodeByAddr: return {"SktGetNodeByAddr", slot(g_api.SktGetNodeByAddr)};
    case VnxnetEntry::kGetNodeByName: return {"SktGetNodeByName", slot(g_api.SktGetNodeByName)};
    case VnxnetEntry::kGetPeerName: return {"SktGetPeerName", slot(g_api.SktGetPeerName)};
    case VnxnetEntry::kGetSockOpt: return {"SktGetSockOpt", slot(g_api.SktGetSockOpt)};
    case VnxnetEntry::kSocket: return {"SktSocket", slot(g_api.SktSocket)};
    case VnxnetEntry::kRecv: return {"SktRecv", slot(g_api.SktRecv)};
    case VnxnetEntry::kSClose: return {"SktSClose", slot(g_api.SktSClose)};
    case VnxnetEntry::kShutdown: return {"SktShutdown", slot(g_api.SktShutdown)};
    case VnxnetEntry::kSend: return {"SktSend", slot(g_api.SktSend)};
    case VnxnetEntry::kSetSockOpt: return {"SktSetSockOpt", slot(g_api.SktSetSockOpt)};
    case VnxnetEntry::kSIOCtl: return {"SktSIOCtl", slot(g_api.SktSIOCtl)};
  }
  return {"", nullptr};
}

}  // namespace

const VnxnetApi& Vnxnet() { return g_api; }

int LoadVnxnet(std::initializer_list<VnxnetEntry> entries) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_fake) {
    for (VnxnetEntry e : entries) {
      if (*Info(e).slot == nullptr) return ENOSYS;
    }
    return 0;
  }
  if (g_handle == nullptr) {
    g_handle = dlopen(kVnxnetLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (g_handle == nullptr) return ENOENT;
  }
  for (VnxnetEntry e : entries) {
    EntryInfo info = Info(e);
    if (*info.slot != nullptr) continue;
    void* p = dlsym(g_handle, info.name);
    if (p == nullptr) return ENOSYS;
    *info.slot = p;
  }
  return 0;
}

void InstallVnxnetForTesting(const VnxnetApi* api) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_api = api != nullptr ? *api : VnxnetApi{};
  g_fake = api != nullptr;
}

}  // namespace codelib
