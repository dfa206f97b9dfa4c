// Error numbers and texts of the network layers of both tool clients.
//
// Both clients show socket failures by the error numbers of the Windows
// socket library (10000 + n, 11001 to 11004) and by the reason codes of the
// VNXnet network. On Linux the numbers come from errno and from the resolver;
// they are mapped here, in one place, so that every text table stays keyed as
// the users of the clients know it.
#pragma once

#include <string>

namespace codelib {

// The classic 4.3BSD error text of number n (0 to 69), or nullptr outside.
const char* BsdErrorText(int n);

// The VNXnet connect-reject reason text of code n (0 to 43); an empty text
// for the codes that have none; nullptr outside 0 to 43.
const char* VnxnetReasonText(int n);

// The socket error number (10004, 10035 ... 10069) for an errno value.
// errno values without a socket counterpart give the negative errno, which
// every text table reads as an unknown code.
int NetErrorFromErrno(int err);

// The resolver error (11001 host not found, 11002 try again, 11003 no
// recovery, 11004 no data) for a getaddrinfo result; EAI_SYSTEM maps `err`.
int NetErrorFromResolver(int eai, int err);

// The socket error number of "would block".
inline constexpr int kNetWouldBlock = 10035;

// The code library client's text of a socket or VNXnet error code.
std::string FormatNetError(int code);

}  // namespace codelib
