// Builds and description-file generation on the server, with the output of
// a running build read by its own thread.
#include <cstdio>
#include <system_error>

#include "tools/build/net/server.h"

namespace buildnet {

namespace {

std::string Field(const char* s, const char* empty) {
  return s == nullptr || *s == '\0' ? std::string(empty) : std::string(s);
}

void DefaultOutput(const char* text, std::uint32_t) { std::printf("%s\n", text); }

void DefaultCompletion(int value) { std::printf("BVT build completed with status:0x%X\n", static_cast<unsigned>(value)); }

}  // namespace

CClientStatus CBuildServer::StartBuild(const char* command, const char* description, const char* directory,
                                       const char* initFile, const char* logFile, OutputCallback output,
                                       CompletionCallback completion) {
  CClientStatus s;
  if (Refused(&s)) return s;
  if (command == nullptr || *command == '\0') return CClientStatus(kFacClient, kCommandNull);
  std::string text = std::string(command) + "#" + Field(description, "NL:") + "#" + Field(directory, "[]") + "#" +
                     Field(initFile, "NL:") + "#" + Field(logFile, "NL:");
  if (text.size() > 1023) return CClientStatus(kFacClient, kInvalidParameter);
  s = SendRequest(kMsgRequest, kReqStartBuild, 1, text.data(), static_cast<std::uint32_t>(text.size()));
  if (s.IsError()) return s;
  ReplyInfo r;
  s = ReceiveReply(kReqStartBuild, &r);
  if (s.IsError()) return s;
  if (r.kind == kMsgStatus) return ParseServerStatus(r.data.get(), r.length);
  if (r.kind != kMsgEnd) return Unexpected();
  JoinReader();
  if (!output) output = DefaultOutput;
  if (!completion) completion = DefaultCompletion;
  build_active_ = true;
  try {
    reader_ = std::thread(&CBuildServer::BuildReader, this, output, completion);
  } catch (const std::system_error& e) {
    build_active_ = false;
    return CClientStatus(kFacClient, static_cast<std::uint32_t>(e.code().value()));
  }
  return CClientStatus(kFacClient, kSuccess);
}

void CBuildServer::BuildReader(OutputCallback output, CompletionCallback completion) {
  MarkReaderThread();
  int value = -1;
  for (;;) {
    ReplyInfo r;
    CClientStatus s = ReceiveReply(kReqStartBuild, &r);
    // A failed read ends the build as terminated (-1): that is all the
    // caller learns.
    if (s.IsError()) break;
    if (r.kind == kMsgData) {
      output(r.data ? r.data.get() : "", r.length);
      continue;
    }
    if (r.kind == kMsgEnd) value = 1;
    break;
  }
  // Idle before the caller learns of the end, so that its next request is
  // served.
  build_active_ = false;
  completion(value);
}

CClientStatus CBuildServer::StopOrLeave(int kind) {
  if (!connected_) return CClientStatus(kFacClient, kNotConnected);
  if (!build_active_) return CClientStatus(kFacClient, kNoActiveBuild);
  CClientStatus s = SendRequest(kind, kReqStartBuild, 0, nullptr, 0);
  if (OnReaderThread()) {
    // Ending the session from the reader itself: never wait for this
    // thread, and leave the reply stream alone.
    return s;
  }
  JoinReader();
  if (s.IsError()) {
    build_active_ = false;
    return s;
  }
  ReplyInfo r;
  s = ReceiveReply(kReqStartBuild, &r);
  build_active_ = false;
  if (s.IsError()) return s;
  if (r.kind == kMsgEnd) return CClientStatus(kFacClient, kSuccess);
  if (r.kind == kMsgStatus) return ParseServerStatus(r.data.get(), r.length);
  return Unexpected();
}

CClientStatus CBuildServer::StopBuild() { return StopOrLeave(kMsgStop); }

CClientStatus CBuildServer::LeaveBuild() { return StopOrLeave(kMsgLeave); }

CClientStatus CBuildServer::GenerateDescriptionFile(const char* command, const char* outputDirectory,
                                                    OutputCallback output) {
  CClientStatus s;
  if (Refused(&s)) return s;
  if (command == nullptr || *command == '\0') return CClientStatus(kFacClient, kCommandNull);
  std::string text = std::string(command) + "#" + Field(outputDirectory, "[]");
  if (text.size() > 1023) return CClientStatus(kFacClient, kInvalidParameter);
  if (!output) output = DefaultOutput;
  s = SendRequest(kMsgRequest, kReqGenerate, 1, text.data(), static_cast<std::uint32_t>(text.size()));
  if (s.IsError()) return s;
  for (;;) {
    ReplyInfo r;
    s = ReceiveReply(kReqGenerate, &r);
    if (s.IsError()) return s;
    if (r.kind == kMsgData) {
      if (r.length > 0) output(r.data.get(), r.length);
      continue;
    }
    if (r.kind == kMsgEnd) return CClientStatus(kFacClient, kSuccess);
    if (r.kind == kMsgStatus) return ParseServerStatus(r.data.get(), r.length);
    return Unexpected();
  }
}

}  // namespace buildnet
