#include "tools/build/net/status.h"

#include <cstring>

#include "tools/codelib/protocol/neterror.h"

namespace buildnet {

namespace {

// Client and server texts (57 entries) and, right behind them, the fallbacks.
const char* const kClientTexts[] = {
    "Success",
    "Network not started or accessible",
    "Host unknown to Client",
    "Connection closed by network peer",
    "Client timed-out while completing connection",
    "Client thread error",
    "Socket not created",
    "Client timed-out while waiting for port number",
    "Client timed-out during network read",
    "Invalid message from the Server",
    "Not all the data was sent",
    "Invalid file transfer mode, not ASCII or Binary",
    "Invalid file access type",
    "File name is null",
    "File not opened",
    "File not closed",
    "Cannot read from the file",
    "Client not connected to the Server",
    "Client already connected to the Server",
    "Select time-out",
    "Permission denied connecting to the Server",
    "Invalid network transport, must be either TCP/IP or VNXnet",
    "Invalid reponse from the Server",
    "Feature not supported",
    "Client timed-out while terminating session",
    "Invalid parameter",
    "Shut down message could not be sent to the Server",
    "Invalid status returned from the Server",
    "Invalid directory name",
    "Not a logical name",
    "No equivalance names specified",
    "No library was specified",
    "Library name is too long",
    "KRL library not defined",
    "QDX library not defined",
    "KRL Element specifies a class name",
    "KRL Element name contains a wildcard",
    "Directory name is null",
    "Filter is null",
    "BVT command is null",
    "An BVT Build is active",
    "Shutdown message not sent to the Server",
    "Null data object passed to a thread",
    "No active BVT Build",
    "Invalid filename name",
    "Server terminated for unknown reason",
    "Invalid protocol version",
    "Invalid library type, not KRL or QDX",
    "Error synchronizing the Client and Server",
    "Client timed-out synchronizing with the Server",
    "",
    "Connection to server has been reset",
    "Client timed-out during network write",
    "Server is already executing an BVT build",
    "KWS command for the BVT build is too long",
    "NULL KWS command for the BVT build",
    "No BVT build is currently active",
    // Fallbacks.
    "Unknown error",
    "Unknown Server error",
    "Unknown Client error",
    "Unknown TCP/IP error",
    "Unknown VNXnet error",
    "Unknown Local System error",
    "Unknown Remote System error",
    "Unknown Socket error",
    "Unknown Network error",
};

constexpr std::uint32_t kLastClientCode = 0x20000038;
enum Fallback { kUnknown = 57, kUnknownServer, kUnknownClient, kUnknownTcpip, kUnknownVnxnet, kUnknownLocal,
                kUnknownRemote, kUnknownSocket };

bool IsClientCode(std::uint32_t code) { return code >= kSuccess && code <= kLastClientCode; }

const char* ClientText(std::uint32_t code) { return kClientTexts[code - kSuccess]; }

std::string SocketText(std::uint32_t code) {
  std::uint32_t n = code - 10000;
  switch (n) {
    case 4: case 9: case 13: case 14: case 22: case 24:
      return codelib::BsdErrorText(static_cast<int>(n));
    case 70: return "Error 10070";
    case 71: return "Error 10071";
    default: break;
  }
  if (n >= 35 && n <= 69) return codelib::BsdErrorText(static_cast<int>(n));
  return "";
}

}  // namespace

std::string CClientStatus::LookupText(std::uint32_t facility, std::uint32_t code) {
  switch (facility) {
    case kFacServer:
      return IsClientCode(code) ? ClientText(code) : kClientTexts[kUnknownServer];
    case kFacClient:
      return IsClientCode(code) ? ClientText(code) : kClientTexts[kUnknownClient];
    case kFacTcpip:
      if (code >= 10001 && code <= 10071) return SocketText(code);
      if (code == 10091) return "Network subsystem is unusable";
      if (code == 10092) return "Winsock cannot support the application";
      if (code == 10093) return "WSAStartup has not be performed";
      if (code == 11001) return "Host not found";
      if (code == 11002) return "Try again";
      if (code == 11003) return "No recovery";
      if (code == 11004) return "No data";
      if (IsClientCode(code)) return ClientText(code);
      if (code == kFreshStatus) return kClientTexts[kUnknownSocket];
      return kClientTexts[kUnknownTcpip];
    case kFacVnxnet:
      if (code <= 69) return codelib::BsdErrorText(static_cast<int>(code));
      if (code >= 100 && code <= 143) return codelib::VnxnetReasonText(static_cast<int>(code - 100));
      if (IsClientCode(code)) return ClientText(code);
      if (code == kFreshStatus) return kClientTexts[kUnknownSocket];
      return kClientTexts[kUnknownVnxnet];
    case kFacLocal:
      return IsClientCode(code) ? ClientText(code) : kClientTexts[kUnknownLocal];
    case kFacRemote:
      return IsClientCode(code) ? ClientText(code) : kClientTexts[kUnknownRemote];
    default:
      return kClientTexts[kUnknown];
  }
}

CClientStatus::CClientStatus() : facility_(kFacClient), code_(kFreshStatus) { text_[0] = '\0'; }

CClientStatus::CClientStatus(std::uint32_t facility, std::uint32_t code) : facility_(facility), code_(code) {
  SetText(LookupText(facility, code));
}

CClientStatus::CClientStatus(std::uint32_t facility, std::uint32_t code, const std::string& text)
    : facility_(facility), code_(code) {
  SetText(text);
}

void CClientStatus::SetText(const std::string& text) {
  std::size_t n = std::min(text.size(), kTextSize - 1);
  std::memcpy(text_, text.data(), n);
  text_[n] = '\0';
}

std::optional<std::string> CClientStatus::GetFacilityName() const {
  switch (facility_) {
    case kFacServer: return "Server";
    case kFacClient: return "Client";
    case kFacTcpip: return "TCP/IP";
    case kFacVnxnet: return "VNXnet";
    case kFacLocal: return "Local System";
    case kFacRemote: return "Remote System";
    default: return std::nullopt;
  }
}

void CClientStatus::AppendText(const std::string& more) { SetText(std::string(text_) + more); }

}  // namespace buildnet
