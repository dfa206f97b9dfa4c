#include "tools/build/net/server.h"

#include <cstring>

namespace buildnet {

namespace {

thread_local const CBuildServer* tl_reader = nullptr;

std::string TextOf(const char* s) { return s != nullptr ? s : ""; }

bool Empty(const char* s) { return s == nullptr || *s == '\0'; }

CClientStatus Ok() { return CClientStatus(kFacClient, kSuccess); }

CClientStatus Wrap(const CClientStatus& s) { return CClientStatus(s.GetFacility(), kWrapped, s.GetText()); }

}  // namespace

CBuildServer::CBuildServer(ServerOptions options) : options_(options) {}

CBuildServer::~CBuildServer() {
  if (reader_.joinable()) {
    // A build still running: wake its reader, which then ends the session.
    {
      std::lock_guard<std::recursive_mutex> lock(session_mutex_);
      if (session_) session_->Abort();
    }
    reader_.join();
  }
  std::lock_guard<std::recursive_mutex> lock(session_mutex_);
  session_.reset();
}

bool CBuildServer::OnReaderThread() const { return tl_reader == this; }

void CBuildServer::MarkReaderThread() const { tl_reader = this; }

void CBuildServer::JoinReader() {
  if (reader_.joinable() && !OnReaderThread()) reader_.join();
}

CSession* CBuildServer::CurrentSession() {
  std::lock_guard<std::recursive_mutex> lock(session_mutex_);
  return session_.get();
}

void CBuildServer::DeleteSession() {
  std::lock_guard<std::recursive_mutex> lock(session_mutex_);
  session_.reset();
  connected_ = false;
}

// ---- session control ------------------------------------------------------

CClientStatus CBuildServer::OpenSession(const Credentials* credentials, int kind, const char* node) {
  kind_ = kind;
  if (connected_) return CClientStatus(kFacClient, kAlreadyConnected);
  if (credentials == nullptr || node == nullptr) return CClientStatus(kFacClient, kInvalidParameter);
  std::unique_ptr<CSession> s;
  if (options_.make_session && (kind == kKindTcpip || kind == kKindVnxnet)) {
    s = options_.make_session(kind, options_.session);
  } else if (kind == kKindTcpip) {
    s = std::make_unique<CTcpipSession>(options_.session);
  } else if (kind == kKindVnxnet) {
    s = std::make_unique<CVnxnetSession>(options_.session);
  } else {
    return CClientStatus(kFacClient, kBadTransport);
  }
  CClientStatus started = s->Start(node, *credentials);
  if (started.IsError()) return Wrap(started);
  JoinReader();  // a reader of an earlier session has ended
  std::lock_guard<std::recursive_mutex> lock(session_mutex_);
  session_ = std::move(s);
  connected_ = true;
  return Ok();
}

CClientStatus CBuildServer::EndSession(int stopBuild) {
  if (!connected_) return CClientStatus(kFacClient, kNotConnected);
  if (stopBuild) {
    StopBuild();
  } else {
    LeaveBuild();
  }
  std::lock_guard<std::recursive_mutex> lock(session_mutex_);
  CClientStatus ended = session_ ? session_->Terminate(stopBuild ? 1 : 2) : CClientStatus(kFacClient, kNotConnected);
  DeleteSession();
  return ended.IsError() ? Wrap(ended) : Ok();
}

// ---- protocol steps -------------------------------------------------------

CClientStatus CBuildServer::SendRequest(int kind, int code, int flag, const void* data, std::uint32_t length) {
  CClientStatus sent;
  {
    std::lock_guard<std::recursive_mutex> lock(session_mutex_);
    if (!session_ || !session_->IsSessionOpen()) return CClientStatus(kFacClient, kNotConnected);
    sent = session_->SendMessage(kind, code, flag, data, length);
    if (!sent.IsError()) return Ok();
  }
  // The session has closed itself; a build reader on it ends now.
  JoinReader();
  std::lock_guard<std::recursive_mutex> lock(session_mutex_);
  if (session_) session_->Terminate(1);
  DeleteSession();
  return sent;
}

CClientStatus CBuildServer::ReceiveReply(int expectedCode, ReplyInfo* reply) {
  CSession* s = CurrentSession();
  if (s == nullptr || !s->IsSessionOpen()) {
    reply->Clear();
    return CClientStatus(kFacClient, kNotConnected);
  }
  CClientStatus got = s->ReceiveMessage(&reply->kind, &reply->code, &reply->flag, &reply->data, &reply->length);
  if (got.IsError()) {
    reply->Clear();
    EndSession(1);
    return got;
  }
  if (reply->kind == kMsgServerEnded) {
    CClientStatus result = reply->length > 0
                               ? ParseServerStatus(reply->data.get(), reply->length)
                               : CClientStatus(kFacServer, kServerTerminated,
                                               "Server terminated abnormally, no return status");
    reply->Clear();
    EndSession(1);
    return result;
  }
  if (reply->code == expectedCode &&
      (reply->kind == kMsgEnd || reply->kind == kMsgStatus || reply->kind == kMsgData || reply->kind == kMsgStop))
    return Ok();
  reply->Clear();
  CClientStatus synced = Synchronize();
  if (synced.IsError()) {
    EndSession(1);
    return synced;
  }
  return CClientStatus(kFacServer, kInvalidResponse);
}

CClientStatus CBuildServer::Synchronize() {
  CSession* s = CurrentSession();
  if (s == nullptr || !s->IsSessionOpen()) return CClientStatus(kFacClient, kNotConnected);
  CClientStatus synced = s->Synchronize();
  // A failed exchange has ended the conversation.
  if (synced.IsError() && !s->IsSessionOpen()) DeleteSession();
  return synced;
}

CClientStatus CBuildServer::ParseServerStatus(const char* data, std::uint32_t length) {
  if (data == nullptr || length < 8) return CClientStatus(kFacServer, kInvalidServerStatus);
  auto u32 = [](const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
  };
  std::uint32_t facility = u32(data);
  std::uint32_t code = u32(data + 4);
  switch (facility) {
    case kFacServer: case kFacClient: case kFacTcpip: case kFacVnxnet: case kFacLocal: case kFacRemote:
      break;
    default:
      return CClientStatus(kFacServer, kInvalidServerStatus);
  }
  if (code & (0x08000000u | 0x00008000u)) code = (code & ~(0x08000000u | 0x00008000u)) | 0x20000000u;
  if (length == 8) return CClientStatus(facility, code);
  return CClientStatus(facility, code, std::string(data + 8, length - 8));
}

CClientStatus CBuildServer::Unexpected() {
  CClientStatus synced = Synchronize();
  if (synced.IsError()) return synced;
  return CClientStatus(kFacServer, kInvalidResponse);
}

// ---- requests -------------------------------------------------------------

bool CBuildServer::Refused(CClientStatus* status) const {
  if (!connected_) {
    *status = CClientStatus(kFacClient, kNotConnected);
    return true;
  }
  if (build_active_) {
    *status = CClientStatus(kFacClient, kBuildActive);
    return true;
  }
  return false;
}

CClientStatus CBuildServer::Request(int code, int flag, const std::string& data, std::string* answer) {
  CClientStatus s;
  if (Refused(&s)) return s;
  s = SendRequest(kMsgRequest, code, flag, data.data(), static_cast<std::uint32_t>(data.size()));
  if (s.IsError()) return s;
  ReplyInfo r;
  s = ReceiveReply(code, &r);
  if (s.IsError()) return s;
  if (r.kind == kMsgEnd) {
    if (answer != nullptr) answer->assign(r.data ? r.data.get() : "", r.length);
    return Ok();
  }
  if (r.kind == kMsgStatus) return ParseServerStatus(r.data.get(), r.length);
  return Unexpected();
}

CClientStatus CBuildServer::ListRequest(const std::string& data, std::vector<std::string>* list, int code,
                                        int flag) {
  CClientStatus s;
  if (Refused(&s)) return s;
  s = SendRequest(kMsgRequest, code, flag, data.data(), static_cast<std::uint32_t>(data.size()));
  if (s.IsError()) return s;
  for (;;) {
    ReplyInfo r;
    s = ReceiveReply(code, &r);
    if (s.IsError()) return s;
    if (r.kind == kMsgData) {
      list->emplace_back(r.data ? r.data.get() : "");
      continue;
    }
    if (r.kind == kMsgEnd) return Ok();
    if (r.kind == kMsgStatus) return ParseServerStatus(r.data.get(), r.length);
    return Unexpected();
  }
}

CClientStatus CBuildServer::GetDefaultDirectory(std::string* directory) {
  directory->clear();
  return Request(kReqGetDefaultDirectory, 0, "", directory);
}

CClientStatus CBuildServer::SetDefaultDirectory(const char* directory) {
  CClientStatus s;
  if (Refused(&s)) return s;
  if (directory == nullptr) return CClientStatus(kFacClient, kDirectoryNull);
  if (*directory == '\0') return Ok();
  return Request(kReqSetDefaultDirectory, 2, directory, nullptr);
}

CClientStatus CBuildServer::ListFiles(const char* specification, int withDirectories, std::vector<std::string>* list) {
  CClientStatus s;
  if (Refused(&s)) return s;
  if (Empty(specification)) return CClientStatus(kFacClient, kFilterNull);
  return ListRequest(std::string(withDirectories ? "+" : "-") + specification, list, kReqListFiles, 1);
}

CClientStatus CBuildServer::ListDirectories(const char* specification, std::vector<std::string>* list) {
  CClientStatus s;
  if (Refused(&s)) return s;
  if (Empty(specification)) return CClientStatus(kFacClient, kFilterNull);
  return ListRequest(specification, list, kReqListDirectories, 2);
}

CClientStatus CBuildServer::ListLibraries(int libraryKind, const char* specification, std::vector<std::string>* list) {
  CClientStatus s;
  if (Refused(&s)) return s;
  if (Empty(specification)) return CClientStatus(kFacClient, kFilterNull);
  if (libraryKind != 0 && libraryKind != 1) return CClientStatus(kFacClient, kBadLibraryType);
  return ListRequest(specification, list, libraryKind == 0 ? kReqListKrlLibraries : kReqListQdxLibraries, 2);
}

CClientStatus CBuildServer::GetCurrentLibrary(int libraryKind, std::string* library) {
  library->clear();
  CClientStatus s;
  if (Refused(&s)) return s;
  if (libraryKind != 0 && libraryKind != 1) return CClientStatus(kFacClient, kBadLibraryType);
  return Request(libraryKind == 0 ? kReqGetKrlLibrary : kReqGetQdxLibrary, 0, "", library);
}

CClientStatus CBuildServer::SetLibrary(int libraryKind, const char* library) {
  CClientStatus s;
  if (Refused(&s)) return s;
  if (libraryKind != 0 && libraryKind != 1) return CClientStatus(kFacClient, kBadLibraryType);
  return Request(libraryKind == 0 ? kReqSetKrlLibrary : kReqSetQdxLibrary, 2, TextOf(library), nullptr);
}

CClientStatus CBuildServer::ListLibraryElements(const char* filter, std::vector<std::string>* list,
                                                const char* library) {
  CClientStatus s;
  if (Refused(&s)) return s;
  if (filter == nullptr) return CClientStatus(kFacClient, kFilterNull);
  std::string text = (Empty(library) ? std::string("NL:") : std::string(library)) + "#" +
                     (*filter == '\0' ? std::string("*.*") : std::string(filter));
  if (text.size() > 1023) return CClientStatus(kFacClient, kInvalidParameter);
  return ListRequest(text, list, kReqListElements, 2);
}

CClientStatus CBuildServer::ListLogicalNames(const char* name, std::vector<std::string>* list) {
  CClientStatus s;
  if (Refused(&s)) return s;
  if (name == nullptr) return CClientStatus(kFacClient, kFilterNull);
  return ListRequest(name, list, kReqListLogicalNames, 2);
}

CClientStatus CBuildServer::ListSymbols(const char* name, std::vector<std::string>* list) {
  CClientStatus s;
  if (Refused(&s)) return s;
  if (name == nullptr) return CClientStatus(kFacClient, kFilterNull);
  return ListRequest(name, list, kReqListSymbols, 2);
}

}  // namespace buildnet
