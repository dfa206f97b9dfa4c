// Small socket helpers that both tool clients use: sends that never raise
// SIGPIPE, the remote-execution (rexec) start request, and buffers that hold
// credentials and are wiped when they go.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace codelib {

// Overwrites memory so that a secret does not linger.
void WipeMemory(void* p, std::size_t n);

// A byte buffer that is wiped before its memory is released.
class WipedBuffer {
 public:
  WipedBuffer() = default;
  ~WipedBuffer();
  WipedBuffer(const WipedBuffer&) = delete;
  WipedBuffer& operator=(const WipedBuffer&) = delete;
  void Append(std::string_view bytes);
  void AppendNul() { Append(std::string_view("\0", 1)); }
  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  void Wipe();

 private:
  std::vector<char> bytes_;
};

// A text that is wiped when replaced or destroyed (passwords).
class SecretText {
 public:
  SecretText() = default;
  SecretText(std::string_view text) : text_(text) {}  // NOLINT: implicit by design
  ~SecretText() { Clear(); }
  SecretText(const SecretText& o) : text_(o.text_) {}
  SecretText& operator=(const SecretText& o);
  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }
  void Clear();

 private:
  std::string text_;
};

// The rexec start request: an empty secondary-port field (one NUL byte), the
// user name, the password and the command, each followed by a NUL.
void BuildRexecRequest(std::string_view user, std::string_view password, std::string_view command,
                       WipedBuffer* out);

// send() that never raises SIGPIPE on a link the peer has closed.
ssize_t SendNoSignal(int fd, const void* buf, std::size_t len, int flags);

// The errno of the last failed call, as a socket error number (neterror.h).
int LastNetError();

}  // namespace codelib
