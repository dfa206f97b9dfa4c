#include "tools/codelib/protocol/netio.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "tools/codelib/protocol/neterror.h"

namespace codelib {

void WipeMemory(void* p, std::size_t n) {
  if (p != nullptr && n > 0) explicit_bzero(p, n);
}

WipedBuffer::~WipedBuffer() { Wipe(); }

void WipedBuffer::Append(std::string_view bytes) {
  // Grow by hand so that no copy of the secret is left in freed memory.
  if (bytes_.size() + bytes.size() > bytes_.capacity()) {
    std::vector<char> bigger;
    bigger.reserve((bytes_.size() + bytes.size()) * 2 + 64);
    bigger.assign(bytes_.begin(), bytes_.end());
    Wipe();
    bytes_.swap(bigger);
  }
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void WipedBuffer::Wipe() {
  WipeMemory(bytes_.data(), bytes_.capacity());
  bytes_.clear();
}

SecretText& SecretText::operator=(const SecretText& o) {
  if (this != &o) {
    Clear();
    text_ = o.text_;
  }
  return *this;
}

void SecretText::Clear() {
  WipeMemory(text_.data(), text_.capacity());
  text_.clear();
}

void BuildRexecRequest(std::string_view user, std::string_view password, std::string_view command,
                       WipedBuffer* out) {
  out->Wipe();
  out->AppendNul();
  out->Append(user);
  out->AppendNul();
  out->Append(password);
  out->AppendNul();
  out->Append(command);
  out->AppendNul();
}

ssize_t SendNoSignal(int fd, const void* buf, std::size_t len, int flags) {
  return ::send(fd, buf, len, flags | MSG_NOSIGNAL);
}

int LastNetError() { return NetErrorFromErrno(errno); }

}  // namespace codelib
