// The build client's one object for everything it asks of the build server:
// the session, the request-and-reply protocol on top of its messages, the
// server's status records, directory, listing, library, logical-name and
// symbol requests, file transfer and build runs.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/build/net/session.h"
#include "tools/build/net/status.h"

namespace buildnet {

// Request codes.
enum RequestCode : std::uint16_t {
  kReqSetDefaultDirectory = 400,
  kReqGetDefaultDirectory = 401,
  kReqListDirectories = 402,
  kReqListFiles = 403,
  kReqFetchFile = 404,
  kReqStoreFile = 405,
  kReqListLogicalNames = 407,
  kReqListSymbols = 408,
  kReqSetKrlLibrary = 409,
  kReqGetKrlLibrary = 410,
  kReqSetQdxLibrary = 411,
  kReqGetQdxLibrary = 412,
  kReqStartBuild = 413,
  kReqGenerate = 414,
  kReqFetchElement = 416,
  kReqListElements = 417,
  kReqListKrlLibraries = 418,
  kReqListQdxLibraries = 419,
};

// One reply: kind, code and flag of the message, and its data (NUL behind
// the length bytes) which the receiver owns.
struct ReplyInfo {
  std::uint16_t kind = 0xFFFF;
  std::uint16_t code = 0xFFFF;
  std::uint16_t flag = 0;
  std::unique_ptr<char[]> data;
  std::uint32_t length = 0;
  void Clear() {
    kind = 0xFFFF;
    code = 0xFFFF;
    flag = 0;
    data.reset();
    length = 0;
  }
};

// Called once per output line (the text is valid during the call only).
using OutputCallback = std::function<void(const char* text, std::uint32_t length)>;
// Called once at the end of a build: 1 ended normally, -1 otherwise.
using CompletionCallback = std::function<void(int value)>;

// Makes the sessions of OpenSession; tests hand in their own.
struct ServerOptions {
  SessionOptions session;
  // When set, makes the session of a kind (kKindTcpip, kKindVnxnet) in
  // place of the TCP/IP and VNXnet sessions.
  std::function<std::unique_ptr<CSession>(int kind, const SessionOptions&)> make_session;
};

class CBuildServer {
 public:
  explicit CBuildServer(ServerOptions options = {});
  ~CBuildServer();
  CBuildServer(const CBuildServer&) = delete;
  CBuildServer& operator=(const CBuildServer&) = delete;

  // Session control.
  CClientStatus OpenSession(const Credentials* credentials, int kind, const char* node);
  CClientStatus EndSession(int stopBuild);
  bool IsConnected() const { return connected_; }
  static bool IsVnxnetAvailable() { return buildnet::IsVnxnetAvailable(); }
  bool IsBuildActive() const { return build_active_; }
  int kind() const { return kind_; }

  // Protocol steps.
  CClientStatus SendRequest(int kind, int code, int flag, const void* data, std::uint32_t length);
  CClientStatus ReceiveReply(int expectedCode, ReplyInfo* reply);
  CClientStatus Synchronize();
  static CClientStatus ParseServerStatus(const char* data, std::uint32_t length);

  // Requests.
  CClientStatus GetDefaultDirectory(std::string* directory);
  CClientStatus SetDefaultDirectory(const char* directory);
  CClientStatus ListFiles(const char* specification, int withDirectories, std::vector<std::string>* list);
  CClientStatus ListDirectories(const char* specification, std::vector<std::string>* list);
  CClientStatus ListLibraries(int libraryKind, const char* specification, std::vector<std::string>* list);
  CClientStatus GetCurrentLibrary(int libraryKind, std::string* library);
  CClientStatus SetLibrary(int libraryKind, const char* library);
  CClientStatus ListLibraryElements(const char* filter, std::vector<std::string>* list, const char* library);
  CClientStatus ListLogicalNames(const char* name, std::vector<std::string>* list);
  CClientStatus ListSymbols(const char* name, std::vector<std::string>* list);

  // File transfer.
  int transfer_mode = 0;  // 0 ASCII, 1 binary
  CClientStatus FetchFile(const char* serverFile, const char* localFile);
  CClientStatus StoreFile(const char* localFile, const char* serverFile);
  CClientStatus FetchElement(const char* element, const char* localFile, const char* library);

  // Build runs.
  CClientStatus StartBuild(const char* command, const char* description, const char* directory,
                           const char* initFile, const char* logFile, OutputCallback output = nullptr,
                           CompletionCallback completion = nullptr);
  CClientStatus StopBuild();
  CClientStatus LeaveBuild();
  CClientStatus GenerateDescriptionFile(const char* command, const char* outputDirectory,
                                        OutputCallback output = nullptr);

 private:
  // The opening checks of every request: connected, no build running.
  bool Refused(CClientStatus* status) const;
  // One request with one closing reply; the answer is the kind-0 data.
  CClientStatus Request(int code, int flag, const std::string& data, std::string* answer);
  CClientStatus ListRequest(const std::string& data, std::vector<std::string>* list, int code, int flag);
  // The end of an exchange on an unexpected kind: resynchronise.
  CClientStatus Unexpected();
  CClientStatus Fetch(int code, const std::string& data, const char* localFile, std::uint32_t localFacility);
  CClientStatus StopOrLeave(int kind);
  void BuildReader(OutputCallback output, CompletionCallback completion);
  void DeleteSession();
  bool OnReaderThread() const;
  void MarkReaderThread() const;
  void JoinReader();
  CSession* CurrentSession();

  ServerOptions options_;
  std::thread reader_;
  std::thread::id reader_id_;
  std::unique_ptr<CSession> session_;
  mutable std::recursive_mutex session_mutex_;
  int kind_ = 0;
  std::atomic<bool> connected_{false};
  std::atomic<bool> build_active_{false};
};

}  // namespace buildnet
