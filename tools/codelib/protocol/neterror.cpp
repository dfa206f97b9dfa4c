#include "tools/codelib/protocol/neterror.h"

#include <netdb.h>

#include <cerrno>
#include <cstdio>

namespace codelib {
namespace {

const char* const kBsdTexts[70] = {
    "Error 0",
    "Not owner",
    "No such file or directory",
    "No such process",
    "Interrupted system call",
    "I/O error",
    "No such device or address",
    "Arg list too long",
    "Exec format error",
    "Bad file number",
    "No children",
    "No more processes",
    "Not enough core",
    "Permission denied",
    "Bad address",
    "Block device required",
    "Mount device busy",
    "File exists",
    "Cross-device link",
    "No such device",
    "Not a directory",
    "Is a directory",
    "Invalid argument",
    "File table overflow",
    "Too many open files",
    "Not a typewriter",
    "Text file busy",
    "File too large",
    "No space left on device",
    "Illegal seek",
    "Read-only file system",
    "Too many links",
    "Broken pipe",
    "Argument too large",
    "Result too large",
    "Operation would block",
    "Operation now in progress",
    "Operation already in progress",
    "Socket operation on non-socket",
    "Destination address required",
    "Message too long",
    "Protocol wrong type for socket",
    "Protocol not available",
    "Protocol not supported",
    "Socket type not supported",
    "Operation not supported on socket",
    "Protocol family not supported",
    "Address family not supported by protocol family",
    "Address already in use",
    "Can't assign requested address",
    "Network is down",
    "Network is unreachable",
    "Network dropped connection on reset",
    "Software caused connection abort",
    "Connection reset by peer",
    "No buffer space available",
    "Socket is already connected",
    "Socket is not connected",
    "Can't send after socket shutdown",
    "Too many references: can't splice",
    "Connection timed out",
    "Connection refused",
    "Too many levels of symbolic links",
    "File name too long",
    "Host is down",
    "Host is unreachable",
    "Directory not empty",
    "Too many processes",
    "Too many users",
    "Disc quota exceeded",
};

const char* const kVnxnetReasons[44] = {
    "Connection rejected by object",
    "Insufficient network resources",
    "Unrecognized node name",
    "Remote node shutting down",
    "Unrecognized object",
    "Invalid object name format",
    "Object too busy",
    "",
    "Connection aborted by third party",
    "Connection aborted by peer",
    "Invalid node name format",
    "Local node shutting down",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "No node resources for new logical link",
    "No user resources for new logical link",
    "Access control rejected",
    "",
    "Bad account information",
    "",
    "No response from object",
    "Node unreachable",
    "",
    "No link at remote",
    "",
    "Connect image data field too long",
};

}  // namespace

const char* BsdErrorText(int n) {
  if (n < 0 || n > 69) return nullptr;
  return kBsdTexts[n];
}

const char* VnxnetReasonText(int n) {
  if (n < 0 || n > 43) return nullptr;
  return kVnxnetReasons[n];
}

int NetErrorFromErrno(int err) {
  switch (err) {
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: return 10024;
    case EAGAIN: return 10035;
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK: return 10035;
#endif
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case EPIPE: return 10054;  // a send on a link the peer has closed
    case ENOBUFS: return 10055;
    case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETOOMANYREFS: return 10059;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case ELOOP: return 10062;
    case ENAMETOOLONG: return 10063;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    case ENOTEMPTY: return 10066;
    case EUSERS: return 10068;
    case EDQUOT: return 10069;
    default: return err > 0 ? -err : -1;
  }
}

int NetErrorFromResolver(int eai, int err) {
  switch (eai) {
    case EAI_NONAME: return 11001;
    case EAI_AGAIN: return 11002;
    case EAI_FAIL: return 11003;
#ifdef EAI_NODATA
    case EAI_NODATA: return 11004;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return 11004;
#endif
    case EAI_MEMORY: return 10055;
    case EAI_SYSTEM: return NetErrorFromErrno(err);
    default: return 11003;
  }
}

std::string FormatNetError(int code) {
  char text[300];
  if (code >= 10000 && code <= 10069) {
    std::snprintf(text, sizeof text, "WINSOCK Error: %s", kBsdTexts[code - 10000]);
    std::string s = text;
    if (code == 10061) s += "\nCheck that REXEC is enabled on server system";
    return s;
  }
  if (code >= 0 && code <= 43) {
    std::snprintf(text, sizeof text, "VNXnet Error: %s", kVnxnetReasons[code]);
    return text;
  }
  switch (code) {
    case 10070: return "WINSOCK Error: WSAESTALE status code returned";
    case 10071: return "WINSOCK Error: WSAEREMOTE status code returned";
    case 10091: return "WINSOCK Error: WSASYSNOTREADY status code returned";
    case 10092: return "WINSOCK Error: Requested WINSOCK version not supported";
    case 10093: return "WINSOCK Error: WINSOCK not initialised";
    case 10101: return "WINSOCK Error: WSAEDISCON status code returned";
    case 11001: return "WINSOCK Error: Host not found";
    case 11002: return "WINSOCK Error: WSATRY_AGAIN status code returned";
    case 11003: return "WINSOCK Error: WSANO_RECOVERY status code returned";
    case 11004: return "WINSOCK Error: WSANO_DATA status code returned";
    default: break;
  }
  std::snprintf(text, sizeof text, "WINSOCK Error: Unknown status code %d returned", code);
  return text;
}

}  // namespace codelib
