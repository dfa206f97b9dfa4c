// The VNXnet socket library, loaded by name at run time. Both tool clients
// reach their servers over VNXnet through this one table of entry points.
// Every entry takes the address of a signed 16-bit error word last, fills it
// on failure and returns -1 then; otherwise the entries behave like their
// Berkeley-socket namesakes.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace codelib {

// Address family of VNXnet sockets.
inline constexpr int kVnxnetFamily = 12;
// The error word value meaning "would block".
inline constexpr int kVnxnetWouldBlock = 35;

// The node entry that SktGetNodeByName and SktGetNodeByAddr fill; the
// clients read only the two address bytes.
struct VnxnetNodeEntry {
  char* name;               // 65-byte buffer
  std::uint16_t type;
  std::uint16_t length;     // preset to 2
  unsigned char* address;   // 2-byte buffer
  unsigned char* params;    // 16-byte buffer
  std::uint32_t reserved[2];
};

struct VnxnetApi {
  int (*SktInstallCheck)(int family, std::int16_t* err);
  int (*SktGetNodeByName)(int zero, const char* node, VnxnetNodeEntry* entry, std::int16_t* err);
  int (*SktGetNodeByAddr)(int zero, const void* addr, int len, int family, VnxnetNodeEntry* entry,
                          std::int16_t* err);
  // Fills a record of a 16-bit length and up to 20 address bytes.
  int (*SktVnetAddr)(const char* node, void* addr_record, std::int16_t* err);
  int (*SktSocket)(int family, int type, int protocol, std::int16_t* err);
  int (*SktSetSockOpt)(int s, int level, int option, const void* value, int length, std::int16_t* err);
  int (*SktGetSockOpt)(int s, int level, int option, void* value, int* length, std::int16_t* err);
  int (*SktSClose)(int s, std::int16_t* err);
  int (*SktConnect)(int s, const void* addr, int length, std::int16_t* err);
  int (*SktSIOCtl)(int s, int command, void* arg, std::int16_t* err);
  int (*SktRecv)(int s, void* buf, int length, int flags, std::int16_t* err);
  int (*SktSend)(int s, const void* buf, int length, int flags, std::int16_t* err);
  int (*SktGetPeerName)(int s, void* addr, int* length, std::int16_t* err);
  int (*SktShutdown)(int s, int how, std::int16_t* err);
};

// The entries by name, in the order the build client looks them up.
enum class VnxnetEntry {
  kConnect,
  kInstallCheck,
  kVnetAddr,
  kGetNodeByAddr,
  kGetNodeByName,
  kGetPeerName,
  kGetSockOpt,
  kSocket,
  kRecv,
  kSClose,
  kShutdown,
  kSend,
  kSetSockOpt,
  kSIOCtl,
};

// The file name under which the library is looked for.
extern const char* const kVnxnetLibraryName;

// The process-wide table. Entries stay null until looked up.
const VnxnetApi& Vnxnet();

// Loads the library when it is not loaded yet, then looks up each of the
// given entries whose pointer is still empty, in the order given. Returns 0,
// or the operating system's error number of the first failure (ENOENT when
// the library cannot be loaded, ENOSYS for a missing entry), which stops the
// loading. The library stays loaded for the life of the process.
int LoadVnxnet(std::initializer_list<VnxnetEntry> entries);

// Tests put a table of their own in place of the library (nullptr forgets
// it, so that the next load looks for the library again).
void InstallVnxnetForTesting(const VnxnetApi* api);

}  // namespace codelib
