// Files between the user's computer and the build server. In ASCII mode the
// local file is read and written as a text file: a CR LF line end there is
// one LF on the wire.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "tools/build/net/server.h"
#include "tools/codelib/protocol/localfile.h"

namespace buildnet {

namespace {

constexpr std::size_t kChunk = 32768;

// A local text file read with CR LF made LF, and bytes put back for the next
// read.
class TextReader {
 public:
  explicit TextReader(std::FILE* f) : f_(f) {}
  std::size_t Read(char* out, std::size_t max) {
    std::size_t n = std::min(back_.size(), max);
    std::memcpy(out, back_.data(), n);
    back_.erase(0, n);
    while (n < max) {
      int c = std::getc(f_);
      if (c == EOF) break;
      if (c == '\r') {
        int next = std::getc(f_);
        if (next == '\n') {
          c = '\n';
        } else if (next != EOF) {
          std::ungetc(next, f_);
        }
      }
      out[n++] = static_cast<char>(c);
    }
    return n;
  }
  void PutBack(const char* bytes, std::size_t n) { back_.insert(0, bytes, n); }
  bool AtEnd() const { return back_.empty() && std::feof(f_); }

 private:
  std::FILE* f_;
  std::string back_;
};

// Writes a chunk as the local file wants it; false when not all was written.
bool WriteChunk(codelib::StagedFile* f, const char* data, std::uint32_t length, bool ascii) {
  if (!ascii) return f->Write(data, length);
  std::string text;
  text.reserve(length + length / 16);
  for (std::uint32_t i = 0; i < length; ++i) {
    if (data[i] == '\n') text.push_back('\r');
    text.push_back(data[i]);
  }
  return f->Write(text.data(), text.size());
}

}  // namespace

CClientStatus CBuildServer::Fetch(int code, const std::string& data, const char* localFile,
                                  std::uint32_t localFacility) {
  bool ascii = transfer_mode == 0;
  // The copy arrives in a new file beside the local one and replaces it only
  // once complete: a link planted under the local name is replaced, never
  // followed, and a failed fetch leaves the old file as it was. A copy of a
  // server's file is the user's alone.
  codelib::StagedFile f;
  if (!f.CreateBeside(localFile, 0600))
    return CClientStatus(localFacility, static_cast<std::uint32_t>(errno), "Output File not opened");
  CClientStatus s = SendRequest(kMsgRequest, code, 2, data.data(), static_cast<std::uint32_t>(data.size()));
  if (s.IsError()) return s;
  for (;;) {
    ReplyInfo r;
    s = ReceiveReply(kReqFetchFile, &r);
    if (s.IsError()) return s;
    if (r.kind == kMsgData) {
      if (!WriteChunk(&f, r.data ? r.data.get() : "", r.length, ascii)) {
        int error = errno;
        f.Discard();
        Synchronize();
        return CClientStatus(localFacility, static_cast<std::uint32_t>(error), "Error writing to output file.");
      }
      continue;
    }
    if (r.kind == kMsgEnd) {
      // A file that cannot be closed or named has not been written.
      if (!f.Commit(localFile))
        return CClientStatus(localFacility, static_cast<std::uint32_t>(errno), "Error writing to output file.");
      return CClientStatus(kFacClient, kSuccess);
    }
    f.Discard();
    if (r.kind == kMsgStatus) return ParseServerStatus(r.data.get(), r.length);
    return Unexpected();
  }
}

CClientStatus CBuildServer::FetchFile(const char* serverFile, const char* localFile) {
  CClientStatus s;
  if (Refused(&s)) return s;
  if (transfer_mode != 0 && transfer_mode != 1) return CClientStatus(kFacClient, kBadTransferMode);
  if (serverFile == nullptr || *serverFile == '\0' || localFile == nullptr || *localFile == '\0')
    return CClientStatus(kFacClient, kFileNameNull);
  return Fetch(kReqFetchFile, serverFile, localFile, kFacLocal);
}

CClientStatus CBuildServer::FetchElement(const char* element, const char* localFile, const char* library) {
  CClientStatus s;
  if (Refused(&s)) return s;
  if (transfer_mode != 0 && transfer_mode != 1) return CClientStatus(kFacClient, kBadTransferMode);
  if (localFile == nullptr || *localFile == '\0' || element == nullptr || *element == '\0')
    return CClientStatus(kFacClient, kFileNameNull);
  std::string text = std::string(library == nullptr || *library == '\0' ? "NL:" : library) + "#" + element;
  if (text.size() > 1023) return CClientStatus(kFacClient, kInvalidParameter);
  return Fetch(kReqFetchElement, text, localFile, kFacClient);
}

CClientStatus CBuildServer::StoreFile(const char* localFile, const char* serverFile) {
  CClientStatus s;
  if (Refused(&s)) return s;
  if (transfer_mode != 0 && transfer_mode != 1) return CClientStatus(kFacClient, kBadTransferMode);
  if (localFile == nullptr || *localFile == '\0' || serverFile == nullptr || *serverFile == '\0')
    return CClientStatus(kFacClient, kFileNameNull);
  bool ascii = transfer_mode == 0;
  // Any regular file is sent, whatever its size (it goes in chunks); a pipe
  // or a device is refused.
  std::FILE* f = platform::OpenRegularForReading(localFile, std::numeric_limits<std::size_t>::max());
  if (f == nullptr) return CClientStatus(kFacClient, kFileNotOpened, "File not found");
  s = SendRequest(kMsgRequest, kReqStoreFile, 2, serverFile, static_cast<std::uint32_t>(std::strlen(serverFile)));
  if (s.IsError()) {
    std::fclose(f);
    return s;
  }
  TextReader text(f);
  std::string chunk(kChunk, '\0');
  for (;;) {
    std::size_t n = ascii ? text.Read(chunk.data(), kChunk) : std::fread(chunk.data(), 1, kChunk, f);
    if (n == 0) {
      if (std::ferror(f)) {
        SendRequest(kMsgEnd, kReqStoreFile, 0, nullptr, 0);
        std::fclose(f);
        ReplyInfo ignored;
        ReceiveReply(kReqStoreFile, &ignored);
        return CClientStatus(kFacClient, kCannotRead);
      }
      break;
    }
    if (ascii && chunk[n - 1] != '\n') {
      // Whole lines only: the bytes after the last line feed wait for the
      // next chunk, unless the chunk has no line feed at all.
      std::size_t lastLf = std::string_view(chunk.data(), n).rfind('\n');
      if (lastLf != std::string_view::npos) {
        text.PutBack(chunk.data() + lastLf + 1, n - lastLf - 1);
        n = lastLf + 1;
      }
    }
    s = SendRequest(kMsgData, kReqStoreFile, ascii ? 3 : 4, chunk.data(), static_cast<std::uint32_t>(n));
    if (s.IsError()) {
      std::fclose(f);
      return s;
    }
  }
  SendRequest(kMsgEnd, 0, 0, nullptr, 0);
  std::fclose(f);
  ReplyInfo r;
  s = ReceiveReply(kReqStoreFile, &r);
  if (s.IsError()) return s;
  if (r.kind == kMsgEnd) return CClientStatus(kFacClient, kSuccess);
  if (r.kind == kMsgStatus) return ParseServerStatus(r.data.get(), r.length);
  return Unexpected();
}

}  // namespace buildnet
