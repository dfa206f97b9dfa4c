// The socket library of the kernel: every socket call of the router goes
// through one table of functions, filled when the network layer starts.
// Underneath are POSIX sockets; the error numbers that the network code
// compares are the socket library's own numbers (10035 would block, 10048
// address in use ...), mapped from errno in one place (knl_ws_error).
//
// VNXnet is a provider of the table: sequenced-packet sockets of family 12
// (the network links), stream sockets of family 4 (IPC between the
// processes of a node), and its node-name extension functions. The provider
// here stands in for it over local-domain sockets below a folder named by
// the environment variable QBX_VNXNET_DIR; without that folder the provider
// is not found: its families are refused (10047) and the table's VNXnet
// entries stay empty.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/socket.h>

#ifdef __cplusplus
extern "C" {
#endif

// Socket library error numbers compared by the network code.
enum {
  KNL_WSAEINTR = 10004, KNL_WSAEBADF = 10009, KNL_WSAEACCES = 10013, KNL_WSAEFAULT = 10014,
  KNL_WSAEINVAL = 10022, KNL_WSAEMFILE = 10024, KNL_WSAEWOULDBLOCK = 10035, KNL_WSAEINPROGRESS = 10036,
  KNL_WSAEALREADY = 10037, KNL_WSAENOTSOCK = 10038, KNL_WSAEMSGSIZE = 10040, KNL_WSAEAFNOSUPPORT = 10047,
  KNL_WSAEADDRINUSE = 10048, KNL_WSAENETUNREACH = 10051, KNL_WSAENETRESET = 10052, KNL_WSAECONNABORTED = 10053,
  KNL_WSAECONNRESET = 10054, KNL_WSAENOBUFS = 10055, KNL_WSAENOTCONN = 10057, KNL_WSAETIMEDOUT = 10060,
  KNL_WSAECONNREFUSED = 10061, KNL_WSAEHOSTUNREACH = 10065, KNL_WSAHOST_NOT_FOUND = 11001
};

// VNXnet: address family, socket type, protocol, and the socket options of
// protocol level 1 (optional data, disconnect data, link information).
#define KNL_AF_VNXNET 12
#define KNL_VNP_SOCK_SEQPACKET 5
#define KNL_VNP_PROTO 1
#define KNL_VNP_SOL 1
#define KNL_VNP_OPTDATA 1
#define KNL_VNP_DISDATA 2
#define KNL_VNP_LINKINFO 7
#define KNL_VNP_NOOPT 9
// VNXnet stream sockets (IPC): address family and socket type.
#define KNL_AF_VNXNET_STREAM 4
#define KNL_VNP_SOCK_STREAM 1

// VNXnet socket address (44 bytes).
typedef struct knl_vnp_sockaddr_t {
  uint16_t family;
  uint8_t flags;
  uint8_t objnum;
  uint16_t objnamel;
  char objname[16];
  uint16_t node_len;
  uint8_t node_addr[20];
} knl_vnp_sockaddr_t;

// Link information of a VNXnet socket (option KNL_VNP_LINKINFO): segment
// size and link state (0 inactive, 3 disconnecting, 5 running).
typedef struct knl_vnp_linkinfo_t {
  uint16_t segment_size;
  uint8_t link_state;
} knl_vnp_linkinfo_t;
#define KNL_VNP_LINK_INACTIVE 0
#define KNL_VNP_LINK_DISCONNECTING 3
#define KNL_VNP_LINK_RUNNING 5

// Optional data carried with a connection request, its confirmation or its
// rejection (20 bytes).
typedef struct knl_vnp_optdata_t {
  uint16_t opt_status;
  uint16_t opt_optl;
  uint8_t opt_data[16];
} knl_vnp_optdata_t;

// A VNXnet node entry: name, address type and length, address.
typedef struct knl_vnp_nodeent_t {
  const char* n_name;
  uint16_t n_addrtype;
  uint16_t n_length;
  const uint8_t* n_addr;
  void* n_params;
  uint8_t n_reserved[16];
} knl_vnp_nodeent_t;

#include <sys/uio.h>

typedef struct knl_ws_table_t {
  int (*socket_hs)(int family, int type, int protocol);
  int (*bind_hs)(int s, const void* addr, unsigned len);
  int (*connect_hs)(int s, const void* addr, unsigned len);
  int (*listen_hs)(int s, int backlog);
  int (*accept_hs)(int s, void* addr, unsigned* len);
  long (*recv_hs)(int s, void* buf, size_t len, int flags);
  long (*send_hs)(int s, const void* buf, size_t len, int flags);
  // As send_hs, of the pieces in order, in one call.
  long (*sendv_hs)(int s, const struct iovec* pieces, int count, int flags);
  int (*closesocket_hs)(int s);
  int (*setsockopt_hs)(int s, int level, int option, const void* value, unsigned len);
  int (*getsockopt_hs)(int s, int level, int option, void* value, unsigned* len);
  int (*getpeername_hs)(int s, void* addr, unsigned* len);
  int (*getsockname_hs)(int s, void* addr, unsigned* len);
  int (*ioctlsocket_hs)(int s, long cmd, uint32_t* arg);  // FIONBIO only
  int (*gethostname_hs)(char* name, int len);
  // IPv4 addresses of a host in network byte order, in the order of the
  // answer: the count (at most `max`), or -1 when the name is unknown.
  int (*gethostbyname_hs)(const char* name, uint32_t* addrs, int max);
  // The names of an address (official name first, blank-separated); -1 when
  // it has none.
  int (*gethostbyaddr_hs)(uint32_t addr, char* names, size_t len);
  // VNXnet extension functions; null while VNXnet is not found.
  const char* (*getnodename_hs)(void);
  int (*getnodeadd_hs)(uint16_t* len, uint8_t* addr);
  const knl_vnp_nodeent_t* (*getnodebyname_hs)(const char* name);
  const knl_vnp_nodeent_t* (*getnodebyaddr_hs)(const uint8_t* addr, int len, int type);
  int (*vnet_eof_hs)(int s);
  // The socket address of an object given as a node specification: the
  // node's name, a double quote, the object number, an equals sign, the
  // object name and a closing double quote. 0, or -1 when the text is not
  // one or names no known node.
  int (*nodespec_hs)(const char* spec, knl_vnp_sockaddr_t* addr);
} knl_ws_table_t;

extern knl_ws_table_t knl_ws;

// How long a connect on a blocking socket waits for its peer to take it, in
// milliseconds (10,000); then it fails with WSAETIMEDOUT.
extern int knl_ws_connect_wait_ms;

// Fills the table (the VNXnet entries when the provider is found): 1 when
// VNXnet is there.
void knl_ws_load(void);
// Whether the VNXnet provider is configured (the protocol catalogue).
int knl_ws_vnxnet_in_catalogue(void);
// The socket library's number for an errno value.
int knl_ws_error(int errno_value);

int knl_get_errno(void);
void knl_set_errno(int errno_to_restore);
// "(%d: %s)" with the last error and its text; one buffer, overwritten.
const char* knl_sys_err(void);

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(knl_vnp_sockaddr_t) == 44, "VNXnet socket address is 44 bytes");
static_assert(sizeof(knl_vnp_optdata_t) == 20, "VNXnet optional data are 20 bytes");
#endif
