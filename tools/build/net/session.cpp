#include "tools/build/net/session.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

namespace buildnet {

namespace {

void Put16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char* p, std::uint32_t v) {
  Put16(p, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t Get32(const unsigned char* p) { return Get16(p) | (static_cast<std::uint32_t>(Get16(p + 2)) << 16); }

constexpr const char* kSessionTerminated = "\nSession terminated";

using Clock = std::chrono::steady_clock;

// The exchanges under way on this thread, innermost first. A read or write
// inside an exchange ends by the exchange's deadline, so that a server that
// dribbles bytes, junk or unwanted messages cannot stretch the wait.
struct Exchange {
  const CSession* session;
  Clock::time_point deadline;
  Exchange* outer;
};
thread_local Exchange* tl_exchanges = nullptr;

const Exchange* FindExchange(const CSession* session) {
  for (const Exchange* e = tl_exchanges; e != nullptr; e = e->outer)
    if (e->session == session) return e;
  return nullptr;
}

// One exchange: it takes the deadline of an exchange of the same session
// that encloses it, unless it is `fresh` (the end-of-session exchange, which
// runs after a failed one).
class ExchangeScope {
 public:
  ExchangeScope(const CSession* session, std::uint32_t limitMs, bool fresh = false) {
    const Exchange* outer = fresh ? nullptr : FindExchange(session);
    self_ = {session, outer != nullptr ? outer->deadline : Clock::now() + std::chrono::milliseconds(limitMs),
             tl_exchanges};
    tl_exchanges = &self_;
  }
  ~ExchangeScope() { tl_exchanges = self_.outer; }
  ExchangeScope(const ExchangeScope&) = delete;
  ExchangeScope& operator=(const ExchangeScope&) = delete;

 private:
  Exchange self_;
};

}  // namespace

void MessageHeader::Encode(unsigned char* out) const {
  Put32(out, marker);
  Put16(out + 4, version);
  Put16(out + 6, kind);
  Put16(out + 8, code);
  out[10] = flag;
  out[11] = reserved;
  Put32(out + 12, length);
}

MessageHeader MessageHeader::Decode(const unsigned char* in) {
  MessageHeader h;
  h.marker = Get32(in);
  h.version = Get16(in + 4);
  h.kind = Get16(in + 6);
  h.code = Get16(in + 8);
  h.flag = in[10];
  h.reserved = in[11];
  h.length = Get32(in + 12);
  return h;
}

CSession::CSession(int kind, SessionOptions options)
    : kind_(kind),
      facility_(kind == kKindTcpip ? kFacTcpip : kFacVnxnet),
      options_(options),
      last_status_(facility_, kFreshStatus) {}

CSession::~CSession() {
  if (transport_) {
    transport_->Shutdown(1);
    transport_->Close();
  }
}

CClientStatus CSession::last_status() const {
  std::lock_guard<std::mutex> lock(status_mutex_);
  return last_status_;
}

void CSession::SetLastStatus(const CClientStatus& s) {
  std::lock_guard<std::mutex> lock(status_mutex_);
  last_status_ = s;
}

void CSession::AppendToLastStatus(const std::string& text) {
  std::lock_guard<std::mutex> lock(status_mutex_);
  last_status_.AppendText(text);
}

void CSession::InitHeader(MessageHeader* header) { *header = MessageHeader{}; }

void CSession::ReleaseTransport(bool closeFirst) {
  std::lock_guard<std::mutex> lock(transport_mutex_);
  if (transport_ && closeFirst) {
    transport_->Shutdown(1);
    transport_->Close();
  }
  transport_.reset();
}

void CSession::Abort() {
  std::lock_guard<std::mutex> lock(transport_mutex_);
  if (transport_) {
    transport_->Shutdown(2);
    transport_->Close();
  }
}

// One bounded transfer of exactly `length` bytes on a worker thread that the
// caller waits for at most the session's time limit. On expiry the transport
// is closed (after a shutdown for reads), which makes the blocked call fail.
std::uint32_t CSession::RunBounded(bool write, void* buffer, int length, int flags, int* received) {
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    bool timedOut = false;
    std::uint32_t code = kThreadError;
  };
  timed_out_ = false;
  std::shared_ptr<CTransport> t;
  {
    std::lock_guard<std::mutex> lock(transport_mutex_);
    t = transport_;
  }
  if (t == nullptr) return kNotConnected;
  auto shared = std::make_shared<Shared>();
  const bool some = received != nullptr;
  auto work = [t, write, buffer, length, flags, shared, some, received]() {
    auto* p = static_cast<char*>(buffer);
    int missing = length;
    std::uint32_t code = kSuccess;
    if (p == nullptr && missing > 0) code = kNullThreadData;
    while (code == kSuccess && missing > 0) {
      int n = write ? t->Send(p, missing, flags) : t->Recv(p, missing, flags);
      bool late;
      {
        std::lock_guard<std::mutex> lock(shared->m);
        late = shared->timedOut;
      }
      if (n == -1) {
        code = late ? (write ? kWriteTimeout : kReadTimeout) : t->GetStatus().GetCode();
      } else if (n == 0) {
        code = late ? (write ? kWriteTimeout : kReadTimeout) : kClosedByPeer;
      } else {
        p += n;
        missing -= n;
        if (some) *received = n;
        if (some || (flags & kMsgPeek)) break;  // a look at the next bytes, not a read
      }
    }
    std::lock_guard<std::mutex> lock(shared->m);
    shared->code = code;
    shared->done = true;
    shared->cv.notify_all();
  };
  std::thread worker;
  try {
    worker = std::thread(work);
  } catch (const std::system_error& e) {
    return static_cast<std::uint32_t>(e.code().value());
  }
  {
    const Exchange* exchange = FindExchange(this);
    Clock::time_point deadline =
        exchange != nullptr ? exchange->deadline : Clock::now() + std::chrono::milliseconds(options_.time_limit_ms);
    std::unique_lock<std::mutex> lock(shared->m);
    bool done = shared->cv.wait_until(lock, deadline, [&] { return shared->done; });
    if (!done) {
      shared->timedOut = true;
      timed_out_ = true;
      lock.unlock();
      if (!write) t->Shutdown(1);
      t->Close();
    }
  }
  worker.join();
  return shared->code;
}

std::uint32_t CSession::RecvTimed(void* buffer, int length, int flags) {
  return RunBounded(false, buffer, length, flags);
}

std::uint32_t CSession::RecvBuffered(void* buffer, int length) {
  constexpr int kAhead = 1 << 16;
  auto* out = static_cast<char*>(buffer);
  while (length > 0) {
    if (ahead_at_ < ahead_.size()) {
      const int n = static_cast<int>(std::min<std::size_t>(ahead_.size() - ahead_at_, static_cast<std::size_t>(length)));
      std::memcpy(out, ahead_.data() + ahead_at_, static_cast<std::size_t>(n));
      ahead_at_ += static_cast<std::size_t>(n);
      out += n;
      length -= n;
      continue;
    }
    // A large part is read straight into its place.
    if (length >= kAhead) return RecvTimed(out, length, 0);
    ahead_.resize(kAhead);
    ahead_at_ = 0;
    int got = 0;
    std::uint32_t code = RunBounded(false, ahead_.data(), kAhead, 0, &got);
    ahead_.resize(code == kSuccess ? static_cast<std::size_t>(got) : 0);
    if (code != kSuccess) return code;
  }
  return kSuccess;
}

std::uint32_t CSession::SendTimed(const void* buffer, int length, int flags) {
  return RunBounded(true, const_cast<void*>(buffer), length, flags);
}

std::unique_ptr<Message> CSession::ReadMessage() {
  auto fail = [this](std::uint32_t code) {
    SetLastStatus(CClientStatus(facility_, code));
    return std::unique_ptr<Message>();
  };
  // Four 0xAA bytes in a row start a message; anything before them is
  // dropped. The whole message, junk before it included, has one deadline.
  ExchangeScope exchange(this, options_.time_limit_ms);
  int run = 0;
  while (run < 4) {
    unsigned char b = 0;
    std::uint32_t code = RecvBuffered(&b, 1);
    if (code != kSuccess) return fail(code);
    run = b == 0xAA ? run + 1 : 0;
  }
  unsigned char raw[kMessageHeaderSize];
  Put32(raw, kMarker);
  std::uint32_t code = RecvBuffered(raw + 4, kMessageHeaderSize - 4);
  if (code != kSuccess) return fail(code);
  auto msg = std::make_unique<Message>();
  msg->header = MessageHeader::Decode(raw);
  std::uint32_t length = msg->header.length;
  if (length > 0) {
    // The length comes from the peer: bounded before anything is allocated.
    if (length > kMaxMessageData) return fail(kInvalidMessage);
    msg->data.reset(new (std::nothrow) char[length + 1]);
    if (!msg->data) return fail(kInvalidMessage);
    code = RecvBuffered(msg->data.get(), static_cast<int>(length));
    if (code != kSuccess) return fail(code);
    msg->data[length] = '\0';
  }
  SetLastStatus(CClientStatus(facility_, kSuccess));
  return msg;
}

CClientStatus CSession::SendMessage(int kind, int code, int flag, const void* data, std::uint32_t length) {
  std::lock_guard<std::recursive_mutex> sending(send_mutex_);
  if (!connected_) return CClientStatus(kFacClient, kNotConnected);
  MessageHeader h;
  InitHeader(&h);
  h.kind = static_cast<std::uint16_t>(kind);
  h.code = static_cast<std::uint16_t>(code);
  h.flag = static_cast<std::uint8_t>(flag);
  h.length = length;
  std::string buffer(kMessageHeaderSize + length, '\0');
  h.Encode(reinterpret_cast<unsigned char*>(buffer.data()));
  if (length > 0) std::memcpy(buffer.data() + kMessageHeaderSize, data, length);
  std::uint32_t sent = SendTimed(buffer.data(), static_cast<int>(buffer.size()), 0);
  SetLastStatus(CClientStatus(facility_, sent));
  if (sent == kSuccess) return CClientStatus(kFacClient, kSuccess);
  Terminate(1);
  AppendToLastStatus(kSessionTerminated);
  CClientStatus last = last_status();
  if (sent == kWriteTimeout) return last;
  return CClientStatus(last.GetFacility(), kWrapped, last.GetText());
}

CClientStatus CSession::ReceiveMessage(std::uint16_t* kind, std::uint16_t* code, std::uint16_t* flag,
                                       std::unique_ptr<char[]>* data, std::uint32_t* length) {
  if (!connected_) return CClientStatus(kFacClient, kNotConnected);
  std::unique_ptr<Message> msg = ReadMessage();
  if (msg) {
    *kind = msg->header.kind;
    *code = msg->header.code;
    *flag = msg->header.flag;
    *data = std::move(msg->data);
    *length = msg->header.length;
    return CClientStatus(kFacClient, kSuccess);
  }
  *kind = 0xFFFF;
  *code = 0xFFFF;
  *flag = 0;
  data->reset();
  *length = 0;
  const bool timedOut = last_status().HasCode(kReadTimeout);
  // The caller learns how the end of the session went, as after a failed
  // send.
  Terminate(1);
  AppendToLastStatus(kSessionTerminated);
  CClientStatus last = last_status();
  if (timedOut) return last;
  return CClientStatus(last.GetFacility(), kWrapped, last.GetText());
}

CClientStatus CSession::AwaitHello() {
  // Other messages before the hello do not stretch the wait.
  ExchangeScope exchange(this, options_.time_limit_ms);
  for (;;) {
    std::unique_ptr<Message> msg = ReadMessage();
    if (!msg) {
      if (last_status().HasCode(kReadTimeout)) AppendToLastStatus(kSessionTerminated);
      return last_status();
    }
    if (msg->header.kind == kMsgHello) {
      CClientStatus result = msg->header.version == kProtocolVersion ? CClientStatus(facility_, kSuccess)
                                                                     : CClientStatus(kFacServer, kBadProtocolVersion);
      SetLastStatus(result);
      return result;
    }
  }
}

CClientStatus CSession::Synchronize() {
  if (!connected_) return CClientStatus(kFacClient, kNotConnected);
  // The marker and every message skipped until its echo share one deadline.
  ExchangeScope exchange(this, options_.time_limit_ms);
  CClientStatus s = SendMessage(kMsgSync, 0xFFFF, 0, nullptr, 0);
  if (s.IsError()) return s;
  for (;;) {
    std::uint16_t kind, code, flag;
    std::unique_ptr<char[]> data;
    std::uint32_t length;
    s = ReceiveMessage(&kind, &code, &flag, &data, &length);
    if (s.IsError()) return s;
    if (kind == kMsgSync) break;
  }
  return CClientStatus(kFacClient, kSuccess);
}

CClientStatus CSession::Terminate(std::uint32_t reason) {
  std::lock_guard<std::recursive_mutex> sending(send_mutex_);
  if (!connected_) return CClientStatus(kFacClient, kNotConnected);
  // Often called when an exchange has failed or run out of time: the end of
  // the session gets a time of its own.
  ExchangeScope exchange(this, options_.time_limit_ms, true);
  unsigned char message[kMessageHeaderSize + 4];
  MessageHeader h;
  h.kind = kMsgEndSession;
  h.code = 0xFFFF;
  h.length = 4;
  h.Encode(message);
  Put32(message + kMessageHeaderSize, reason);
  if (SendTimed(message, sizeof message, 0) != kSuccess) {
    SetLastStatus(CClientStatus(kFacClient, kShutdownNotSent));
  } else {
    std::unique_ptr<Message> reply = ReadMessage();
    if (!reply && last_status().HasCode(kReadTimeout)) {
      SetLastStatus(CClientStatus(kFacClient, kTerminateTimeout, "Client timed out wait for the Server shutdown reply"));
    } else if (!reply || reply->header.kind != kMsgEnd) {
      SetLastStatus(CClientStatus(kFacClient, kInvalidResponse, "Invalid response while terminating the Server"));
    } else {
      SetLastStatus(CClientStatus(facility_, kSuccess));
    }
  }
  ReleaseTransport(true);
  node_.reset();
  connected_ = false;
  std::this_thread::sleep_for(std::chrono::milliseconds(options_.terminate_pause_ms));
  return last_status();
}

}  // namespace buildnet
