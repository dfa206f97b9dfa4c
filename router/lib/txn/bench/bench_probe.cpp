// The two sides of the round-trip benchmark, each in a test node.
//
//   txn_bench_probe client FACILITY TRIPS SIZE [PER_TX [check]]
//       sends TRIPS messages of SIZE bytes (key 42 first) to the
//       facility's server, each after the reply to the one before, in
//       transactions of PER_TX messages (100 unless given; the last
//       accepts); prints RATE, the round trips per second. With "check"
//       each message differs from the one before and its reply must be
//       it, byte for byte (else "MISMATCH" and the trip)
//   txn_bench_probe server FACILITY
//       serves the facility's keys 0 to 999 as the example server does
//       (each message answered with itself, every vote yes), silently and
//       for messages of up to 65,536 bytes; prints "serving" once open
//   txn_bench_probe relay PORT
//       accepts two connections, the echo first, and passes everything
//       between them
//   txn_bench_probe echo ADDRESS PORT
//       connects and sends back whatever arrives
//   txn_bench_probe ping ADDRESS PORT TRIPS SIZE
//       connects, sends SIZE bytes and waits for them back, TRIPS times;
//       prints RATE
//   txn_bench_probe commit FACILITY COUNT SIZE [START]
//       COUNT transactions of one message of SIZE bytes (key 42 first),
//       sent with the accept, each after the one before was accepted,
//       the first once the channel is open and the monotonic clock has
//       reached START seconds (so that clients started one after the other
//       run side by side); prints RATE (transactions per second), LATENCY
//       (microseconds from the send to the accept: mean, median, 99th
//       percentile), SAMPLES (each latency, whole microseconds), SPAN (the
//       monotonic seconds of the first send and of the last accept) and
//       DONE, the last also after a failure
//   txn_bench_probe dsync FILE COUNT SIZE [WRITES]
//       COUNT samples of WRITES (1 unless given) writes of SIZE bytes, each
//       followed by fdatasync, to a file allocated beforehand, one after
//       the other; prints RATE, LATENCY and SAMPLES of the samples
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <qbx.h>

namespace {

constexpr long kPerTx = 100;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A client channel on the facility, opened, with a message of `size`
// bytes whose key is 42.
struct ClientChannel {
  uint32_t channel = 0;
  qbx_status_t sts = QBX_STS_OK;
  std::vector<char> msg, buffer = std::vector<char>(65536);
  qbx_msgsb_t sb{};
  uint32_t from = 0;

  bool Open(const char* facility, uint32_t size) {
    sts = qbx_open_channel(&channel, QBX_F_OPE_CLIENT, facility, nullptr, nullptr, nullptr, 0, nullptr);
    if (sts != QBX_STS_OK) {
      std::printf("open: %s\n", qbx_error_text(sts));
      return false;
    }
    msg.assign(size < 8 ? 8 : size, 'x');
    const int32_t key = 42;
    std::memcpy(msg.data(), &key, 4);
    if (!Receive(qbx_mt_opened)) {
      std::printf("not opened: %s\n", qbx_error_text(sts));
      return false;
    }
    return true;
  }
  // Waits for a message of type `want`; false on a reject, a close or a failure.
  bool Receive(int32_t want) {
    const uint32_t channels[] = {channel, 0};
    for (;;) {
      sts = qbx_receive_message(&from, 0, channels, buffer.data(), static_cast<uint32_t>(buffer.size()), 30000, &sb);
      if (sts != QBX_STS_OK || sb.msgtype == qbx_mt_rejected || sb.msgtype == qbx_mt_closed) return false;
      if (sb.msgtype == want) return true;
    }
  }
  bool Send(bool accept) {
    sts = qbx_send_to_server(channel, accept ? QBX_F_SEN_ACCEPT : 0, msg.data(), static_cast<uint32_t>(msg.size()),
                             nullptr);
    return sts == QBX_STS_OK;
  }
};

int Client(const char* facility, long trips, uint32_t size, long per_tx, bool check) {
  ClientChannel c;
  if (!c.Open(facility, size) || per_tx < 1) return 1;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 1; i <= trips; ++i) {
    const bool last = i % per_tx == 0 || i == trips;
    // Past the key, every byte of the trip's message is its own.
    if (check)
      for (size_t b = 4; b < c.msg.size(); ++b) c.msg[b] = static_cast<char>(b * 31 + static_cast<size_t>(i));
    if (!c.Send(last) || !c.Receive(qbx_mt_reply)) {
      std::printf("trip %ld: %s, message type %d\n", i, qbx_error_text(c.sts), c.sb.msgtype);
      return 1;
    }
    if (check && (c.sb.msglen != c.msg.size() || std::memcmp(c.buffer.data(), c.msg.data(), c.msg.size()) != 0)) {
      std::printf("MISMATCH trip %ld: %u bytes back of %zu\n", i, c.sb.msglen, c.msg.size());
      return 1;
    }
    if (last && !c.Receive(qbx_mt_accepted)) {
      std::printf("trip %ld: %s, message type %d\n", i, qbx_error_text(c.sts), c.sb.msgtype);
      return 1;
    }
  }
  std::printf("RATE %.1f\n", static_cast<double>(trips) / Seconds(start));
  qbx_close_channel(c.channel, 0);
  return 0;
}

// Prints the rate and the latencies (seconds each) of a run.
void PrintRun(std::vector<double> latencies, double seconds) {
  if (latencies.empty()) return;
  std::sort(latencies.begin(), latencies.end());
  double sum = 0;
  for (double l : latencies) sum += l;
  const size_t n = latencies.size();
  std::printf("RATE %.1f\n", static_cast<double>(n) / seconds);
  std::printf("LATENCY %.1f %.1f %.1f\n", sum / static_cast<double>(n) * 1e6, latencies[n / 2] * 1e6,
              latencies[std::min(n - 1, n * 99 / 100)] * 1e6);
  std::printf("SAMPLES");
  for (double l : latencies) std::printf(" %.0f", l * 1e6);
  std::printf("\n");
}

double Monotonic(std::chrono::steady_clock::time_point at) {
  return std::chrono::duration<double>(at.time_since_epoch()).count();
}

int Commit(const char* facility, long count, uint32_t size, double start_at) {
  ClientChannel c;
  if (!c.Open(facility, size)) return 1;
  // At most a minute's wait for the others to open theirs.
  const auto now = std::chrono::steady_clock::now();
  const double wait = std::min(60.0, start_at - Monotonic(now));
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  std::vector<double> latencies;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 1; i <= count; ++i) {
    const auto sent = std::chrono::steady_clock::now();
    if (!c.Send(true) || !c.Receive(qbx_mt_reply) || !c.Receive(qbx_mt_accepted)) {
      std::printf("transaction %ld: %s, message type %d\n", i, qbx_error_text(c.sts), c.sb.msgtype);
      return 1;
    }
    latencies.push_back(Seconds(sent));
  }
  const auto end = std::chrono::steady_clock::now();
  PrintRun(latencies, Seconds(start));
  std::printf("SPAN %.6f %.6f\n", Monotonic(start), Monotonic(end));
  qbx_close_channel(c.channel, 0);
  return 0;
}

// Serves keys 0 to 999 of the facility: each message answered with itself,
// every vote yes.
int Server(const char* facility) {
  const int32_t low = 0, high = 999;
  const qbx_keyseg_t key = {QBX_KS_SIGNED, 4, 0, &low, &high};
  uint32_t channel = 0;
  qbx_status_t sts = qbx_open_channel(&channel, QBX_F_OPE_SERVER | QBX_F_OPE_PREPARE_EXPLICIT | QBX_F_OPE_ACCEPT_EXPLICIT,
                                      facility, nullptr, nullptr, nullptr, 1, &key);
  if (sts != QBX_STS_OK) {
    std::printf("open: %s\n", qbx_error_text(sts));
    return 1;
  }
  std::printf("serving\n");
  std::fflush(stdout);
  std::vector<char> buffer(65536);
  qbx_msgsb_t sb{};
  uint32_t from = 0;
  const uint32_t channels[] = {channel, 0};
  while (sts == QBX_STS_OK) {
    sts = qbx_receive_message(&from, 0, channels, buffer.data(), static_cast<uint32_t>(buffer.size()), QBX_NO_TIMOUTMS,
                              &sb);
    if (sts != QBX_STS_OK || sb.msgtype == qbx_mt_closed) break;
    if (sb.msgtype == qbx_mt_msg1 || sb.msgtype == qbx_mt_msgn)
      sts = qbx_reply_to_client(channel, 0, buffer.data(), sb.msglen, nullptr);
    else if (sb.msgtype == qbx_mt_prepare)
      sts = qbx_accept_tx(channel, 0, 0);
  }
  std::printf("%s\n", qbx_error_text(sts));
  return 1;
}

int Dsync(const char* file, long count, size_t size, long writes) {
  const int fd = open(file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 || count < 1 || writes < 1) return 1;
  // Allocated and on the disk beforehand, as a formatted journal file is.
  if (posix_fallocate(fd, 0, static_cast<off_t>(count * writes * size)) != 0 || fsync(fd) != 0) return 1;
  std::vector<char> record(size, 'r');
  std::vector<double> latencies;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < count; ++i) {
    const auto at = std::chrono::steady_clock::now();
    for (long w = 0; w < writes; ++w) {
      const off_t offset = static_cast<off_t>((i * writes + w) * static_cast<long>(size));
      if (pwrite(fd, record.data(), size, offset) != static_cast<ssize_t>(size) || fdatasync(fd) != 0) return 1;
    }
    latencies.push_back(Seconds(at));
  }
  PrintRun(latencies, Seconds(start));
  close(fd);
  unlink(file);
  return 0;
}

int Connect(const char* address, int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, address, &a.sin_addr) != 1 || connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    return -1;
  const int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return s;
}

bool ReadAll(int s, char* p, size_t n) {
  while (n) {
    const ssize_t got = read(s, p, n);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(int s, const char* p, size_t n) {
  while (n) {
    const ssize_t put = write(s, p, n);
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

int Relay(int port) {
  const int l = socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  setsockopt(l, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(l, 2) != 0) return 1;
  std::printf("LISTENING\n");
  std::fflush(stdout);
  int ends[2];
  for (int& e : ends) {
    e = accept(l, nullptr, nullptr);
    if (e < 0) return 1;
    setsockopt(e, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  std::vector<char> buffer(65536);
  pollfd fds[2] = {{ends[0], POLLIN, 0}, {ends[1], POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) return 1;
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t got = read(ends[i], buffer.data(), buffer.size());
      if (got <= 0 || !WriteAll(ends[1 - i], buffer.data(), static_cast<size_t>(got))) return 0;
    }
  }
}

int Echo(const char* address, int port) {
  const int s = Connect(address, port);
  if (s < 0) return 1;
  std::vector<char> buffer(65536);
  for (;;) {
    const ssize_t got = read(s, buffer.data(), buffer.size());
    if (got <= 0 || !WriteAll(s, buffer.data(), static_cast<size_t>(got))) return 0;
  }
}

int Ping(const char* address, int port, long trips, size_t size) {
  const int s = Connect(address, port);
  if (s < 0) return 1;
  std::vector<char> msg(size, 'x'), back(size);
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < trips; ++i)
    if (!WriteAll(s, msg.data(), size) || !ReadAll(s, back.data(), size)) return 1;
  std::printf("RATE %.1f\n", static_cast<double>(trips) / Seconds(start));
  close(s);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  if (!std::strcmp(mode, "client") && argc >= 5)
    return Client(argv[2], std::atol(argv[3]), static_cast<uint32_t>(std::atol(argv[4])),
                  argc >= 6 ? std::atol(argv[5]) : kPerTx, argc >= 7 && !std::strcmp(argv[6], "check"));
  if (!std::strcmp(mode, "server") && argc >= 3) return Server(argv[2]);
  if (!std::strcmp(mode, "commit") && argc >= 5) {
    const int rc = Commit(argv[2], std::atol(argv[3]), static_cast<uint32_t>(std::atol(argv[4])),
                          argc >= 6 ? std::atof(argv[5]) : 0);
    std::printf("DONE\n");
    return rc;
  }
  if (!std::strcmp(mode, "dsync") && argc >= 5)
    return Dsync(argv[2], std::atol(argv[3]), static_cast<size_t>(std::atol(argv[4])),
                 argc >= 6 ? std::atol(argv[5]) : 1);
  if (!std::strcmp(mode, "relay") && argc >= 3) return Relay(std::atoi(argv[2]));
  if (!std::strcmp(mode, "echo") && argc >= 4) return Echo(argv[2], std::atoi(argv[3]));
  if (!std::strcmp(mode, "ping") && argc >= 6)
    return Ping(argv[2], std::atoi(argv[3]), std::atol(argv[4]), static_cast<size_t>(std::atol(argv[5])));
  std::fprintf(stderr, "usage: see the head of bench_probe.cpp\n");
  return 2;
}
