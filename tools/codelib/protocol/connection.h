// The code library client's link to the KRL server: start over TCP/IP (by
// rexec) or VNXnet, the version check, text lines and packets in both
// directions inside their two-line handshakes, the request/reply exchange,
// the trace, and closing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tools/codelib/protocol/items.h"
#include "tools/codelib/protocol/localfile.h"
#include "tools/codelib/protocol/netio.h"

namespace codelib {

// Message box styles and answers, by the values the windows layer uses.
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbIconStop = 0x10;
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconExclamation = 0x30;
inline constexpr unsigned kMbSystemModal = 0x1000;
inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// What the protocol layer needs of the application and its windows.
class ClientHost {
 public:
  virtual ~ClientHost() = default;
  virtual bool IsBusy() const = 0;
  virtual void SetBusy(bool busy) = 0;
  // Confirmation bit mask (bit 0 fetch ... bit 8 set library).
  virtual unsigned Confirmations() const = 0;
  virtual void SetConnected(bool connected) = 0;
  virtual void ShowMessagesWindow() = 0;
  virtual void AddMessage(const std::string& line) = 0;
  virtual void CloseAllViewWindows() = 0;
  // Shows a message box and returns the button pressed (kIdOk, kIdYes, kIdNo).
  virtual int MessageBox(const std::string& text, const std::string& title, unsigned style) = 0;
  // Processes one pending user-interface event, if there is one.
  virtual void PumpOneEvent() = 0;
  // The prompt for the local name of a fetched element whose name cannot be
  // used; nullopt when it was closed without OK.
  virtual std::optional<std::string> AskLocalFileName(const std::string& old_name, const std::string& suggested) = 0;
  // True when the local file `name` is one of the client's own files (its
  // settings, first-run marker or trace), which a fetched element must not
  // replace.
  virtual bool IsClientFile(const std::string& name) const { return false; }
};

// The trace switches of the program ("-sde", "-nodata") and the trace file.
struct TraceSettings {
  bool enabled = false;
  bool no_data = false;
  std::FILE* file = nullptr;
  // The program's start time stamp, sent after the handshake answer.
  std::string id;
};
TraceSettings& Trace();

// Creates (or empties) a trace file readable and writable by its owner only.
std::FILE* OpenTraceFile(const std::filesystem::path& path);

// Bounds that tests shorten.
struct ConnectionOptions {
  std::uint16_t rexec_port = 512;
  std::uint64_t time_limit_ms = 300000;  // per send or receive call
  int poll_ms = 20;                      // pause between attempts when nothing arrived
};

inline constexpr int kHeaderSize = 16;
inline constexpr int kPacketMax = kHeaderSize + kPacketDataMax;  // 8208
inline constexpr std::uint16_t kSeal = 0x4350;
inline constexpr std::size_t kOverflowMax = 1023;

// Transports of this client.
inline constexpr int kTransportVnxnet = 0;
inline constexpr int kTransportTcpip = 1;

// Packet header fields over a 16-byte area.
struct PacketHeader {
  unsigned char* p;
  std::uint16_t seal() const { return Get(0); }
  int major() const { return p[2]; }
  int minor() const { return p[3]; }
  std::uint16_t type() const { return Get(4); }
  std::uint16_t format() const { return Get(6); }
  std::uint16_t length() const { return Get(8); }
  void set_type(std::uint16_t v) { Put(4, v); }
  void set_format(std::uint16_t v) { Put(6, v); }
  void set_length(std::uint16_t v) { Put(8, v); }
  std::uint16_t Get(int o) const { return static_cast<std::uint16_t>(p[o] | (p[o + 1] << 8)); }
  void Put(int o, std::uint16_t v) {
    p[o] = static_cast<unsigned char>(v & 0xFF);
    p[o + 1] = static_cast<unsigned char>(v >> 8);
  }
};

class CConnection {
 public:
  explicit CConnection(ClientHost* app, ConnectionOptions options = {});
  virtual ~CConnection();
  CConnection(const CConnection&) = delete;
  CConnection& operator=(const CConnection&) = delete;

  int StartConn();
  int Connect();
  int DoHandshake(int sock, const char* offer, const char* answer, std::string* error);
  int TestConn();
  void CloseConn();
  // Closes a link that can no longer be used and says so.
  void CloseLostLink();
  int doSend(int sock, const void* buffer, int length, int flags);
  // Places one packet or one text line and a NUL into `buffer` (maximum + 1
  // bytes).
  int doRecv(int sock, char* buffer, int maximum, int peekOnly);
  int Recv(int sock, char* buffer, int length, int flags);
  int sendRecord(const void* packet, int length);
  int recvRecord(char* buffer, int maximum);
  static void InitHeader(unsigned char* header, int type);
  int IsNetworkPacket(const void* buffer);
  int Transact(int code, CItemList* items, CItemList* replies, int messageMode, int* closingType = nullptr);
  void printMsg(int code);

  int server_version() const { return server_version_; }
  int socket() const { return socket_; }
  const ConnectionOptions& options() const { return options_; }
  void SetOptions(const ConnectionOptions& options) { options_ = options; }
  // The bytes waiting in the overflow store.
  const std::string& overflow() const { return store_; }

 protected:
  ClientHost* app_;
  void* owner_ = nullptr;
  int socket_ = -1;
  std::optional<std::string> node_;
  std::optional<std::string> user_;
  std::optional<SecretText> password_;
  std::optional<std::string> library_;
  int transport_ = kTransportVnxnet;
  unsigned char recv_area_[kPacketMax + 1] = {};
  unsigned char send_area_[kPacketMax + 1] = {};
  int server_version_ = 0;
  int connected_ = 0;
  StagedFile fetch_file_;  // the file a fetch writes, while one runs
  std::string fetch_name_;  // the local name that file is to get

  // Shows a stop box, after clearing the busy flag.
  void StopBox(const std::string& text, const std::string& title);
  void Message(const std::string& line);

 private:
  int ConnectTcpip();
  int ConnectVnxnet();
  int OpenTcpSocket(int bufferSize);
  void CloseSocket(int sock);
  int WaitForLine(int sock, std::string_view prefix, std::size_t keepFrom, int limit, const char* timeoutText,
                  std::string* line, const char* op);
  void ToStore(std::string_view bytes);
  int Look(int sock, char* buffer, int length, int* error);
  void Take(int sock, int n);
  // One exchange (a wait for a line, a packet out or in with its lines, a
  // handshake) has one deadline: the reads and sends inside it do not
  // restart the clock. Nested exchanges keep the outer deadline.
  class Exchange {
   public:
    explicit Exchange(CConnection* c);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

   private:
    CConnection* c_;
    bool outer_;
  };
  // The deadline of the exchange under way, or one from now.
  std::uint64_t Deadline() const;
  static bool TimedOut(std::uint64_t deadline);
  void Pace(int sock, bool forWrite);
  void LingerOff(int sock);
  int LastError() const;
  void TraceBytes(const char* op, const char* prefix, const void* data, int length);

  ConnectionOptions options_;
  int rexec_socket_ = -1;
  std::string store_;  // the overflow store
  std::int16_t vnx_error_ = 0;
  std::uint64_t deadline_ = 0;  // of the exchange under way; 0 when none
};

// Trace output.
void TraceEvent(const char* op, const char* event);
void TraceEvent(const char* op, const char* event, long value);
void TraceEvent(const char* op, const char* event, long a, long b);
void TraceEvent(const char* op, const char* event, std::string_view text);

}  // namespace codelib
