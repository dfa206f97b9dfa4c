// The outcome of every network and server operation of the build client: a
// facility, a code and the text the user sees.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace buildnet {

// Facilities.
inline constexpr std::uint32_t kFacServer = 1;
inline constexpr std::uint32_t kFacClient = 2;
inline constexpr std::uint32_t kFacTcpip = 4;
inline constexpr std::uint32_t kFacVnxnet = 8;
inline constexpr std::uint32_t kFacLocal = 16;
inline constexpr std::uint32_t kFacRemote = 32;

// Client and server codes.
enum ClientCode : std::uint32_t {
  kSuccess = 0x20000000,
  kNetNotStarted = 0x20000001,
  kHostUnknown = 0x20000002,
  kClosedByPeer = 0x20000003,
  kConnectTimeout = 0x20000004,
  kThreadError = 0x20000005,
  kSocketNotCreated = 0x20000006,
  kPortTimeout = 0x20000007,
  kReadTimeout = 0x20000008,
  kInvalidMessage = 0x20000009,
  kBadTransferMode = 0x2000000B,
  kFileNameNull = 0x2000000D,
  kFileNotOpened = 0x2000000E,
  kCannotRead = 0x20000010,
  kNotConnected = 0x20000011,
  kAlreadyConnected = 0x20000012,
  kPermissionDenied = 0x20000014,
  kBadTransport = 0x20000015,
  kInvalidResponse = 0x20000016,
  kNotSupported = 0x20000017,
  kTerminateTimeout = 0x20000018,
  kInvalidParameter = 0x20000019,
  kInvalidServerStatus = 0x2000001B,
  kKrlLibraryNotDefined = 0x20000021,
  kQdxLibraryNotDefined = 0x20000022,
  kDirectoryNull = 0x20000025,
  kFilterNull = 0x20000026,
  kCommandNull = 0x20000027,
  kBuildActive = 0x20000028,
  kShutdownNotSent = 0x20000029,
  kNullThreadData = 0x2000002A,
  kNoActiveBuild = 0x2000002B,
  kServerTerminated = 0x2000002D,
  kBadProtocolVersion = 0x2000002E,
  kBadLibraryType = 0x2000002F,
  kWrapped = 0x20000032,
  kWriteTimeout = 0x20000034,
  kFreshStatus = 0xFFFFFFFF,
};

class CClientStatus {
 public:
  static constexpr std::size_t kTextSize = 260;

  CClientStatus();
  CClientStatus(std::uint32_t facility, std::uint32_t code);
  CClientStatus(std::uint32_t facility, std::uint32_t code, const std::string& text);

  std::uint32_t GetFacility() const { return facility_; }
  std::uint32_t GetCode() const { return code_; }
  std::string GetText() const { return text_; }
  const char* text() const { return text_; }
  // The facility's display name; nullopt for a value that is not one.
  std::optional<std::string> GetFacilityName() const;
  // Appends to the text; what does not fit the 259 characters is cut.
  void AppendText(const std::string& more);
  bool IsError() const { return code_ != kSuccess; }
  bool HasCode(std::uint32_t code) const { return code_ == code; }

  // The text that the facility-and-code constructor looks up.
  static std::string LookupText(std::uint32_t facility, std::uint32_t code);

 private:
  void SetText(const std::string& text);
  std::uint32_t facility_;
  std::uint32_t code_;
  char text_[kTextSize];
};

}  // namespace buildnet
