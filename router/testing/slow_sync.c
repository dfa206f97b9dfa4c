/* A slow disk for the node tests, below the engine: loaded with LD_PRELOAD,
 * it delays every fdatasync and fsync of a node's engine (`qbx become acp`;
 * other programs sync at once) whose control file exists. The control file is $QBX_TEST_SLOW_SYNC.HOST (HOST
 * the node's host name); it holds either a number of milliseconds that
 * each sync waits before it goes to the disk, or the word "hold": each
 * sync then waits while the file exists (at most ten minutes). Without the
 * variable or the file a sync goes to the disk at once. The data a process
 * wrote is in the file (the kernel's cache) while its sync waits, as on a
 * slow disk: a process killed meanwhile leaves it there.
 *
 * It also counts an engine's syncs, for a benchmark: with $QBX_TEST_SYNC_COUNT
 * set, each fdatasync of a node's engine (the syncs of its journals'
 * writers) that succeeds adds one to the 64-bit count at the start of the
 * file $QBX_TEST_SYNC_COUNT.HOST, when that file is there at the engine's
 * first sync (whoever reads the count makes it, 8 bytes or more). The count
 * goes through a shared mapping of the file, so a sync costs no call more.
 *
 * And it holds back one network write of a node's command server (`qbx
 * become comserv`): while the file $QBX_TEST_HOLD_SEND.HOST exists, a
 * message of 80 bytes on a TCP link (the node id a link's first write
 * carries, behind its 4-byte length) is not taken: sendmsg answers EAGAIN,
 * as a full socket would, after a few milliseconds so that the server's
 * loop does not spin. Every other write goes out at once. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static void pause_ms(long ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}

/* The name of this host's file of the variable's prefix, or 0 when there is
 * none to look for. */
static int host_file(const char* variable, char* out, size_t size) {
  const char* prefix = getenv(variable);
  char host[256];
  if (!prefix || !*prefix || gethostname(host, sizeof host) != 0) return 0;
  host[sizeof host - 1] = 0;
  return snprintf(out, size, "%s.%s", prefix, host) < (int)size;
}

/* Whether this process's command line holds the words "become" and `role`
 * (its role in a node), looked up once into `known`. */
static int has_role(const char* role, int* known) {
  if (*known >= 0) return *known;
  char cmd[4096], words[64];
  int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  ssize_t n = fd >= 0 ? read(fd, cmd, sizeof cmd) : -1;
  if (fd >= 0) close(fd);
  int len = snprintf(words, sizeof words, "become%c%s%c", 0, role, 0);
  *known = 0;
  for (ssize_t i = 0; len > 0 && len < (int)sizeof words && i + len <= n; ++i)
    if (memcmp(cmd + i, words, (size_t)len) == 0) *known = 1;
  return *known;
}

/* Whether this process is an engine. */
static int is_engine(void) {
  static int known = -1;
  return has_role("acp", &known);
}

static void slow_down(void) {
  char path[4096], text[32];
  if (!is_engine() || !host_file("QBX_TEST_SLOW_SYNC", path, sizeof path)) return;
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  text[n > 0 ? n : 0] = 0;
  if (strncmp(text, "hold", 4) == 0) {
    for (int waited = 0; waited < 600 * 100 && access(path, F_OK) == 0; ++waited) pause_ms(10);
    return;
  }
  long ms = strtol(text, NULL, 10);
  if (ms > 0 && ms <= 60000) pause_ms(ms);
}

/* The count of this engine's syncs, or 0 when they are not counted: looked
 * for once, at the first sync. */
static uint64_t g_not_counted;
static uint64_t* g_count;

static uint64_t* sync_count(void) {
  uint64_t* c = __atomic_load_n(&g_count, __ATOMIC_ACQUIRE);
  if (c) return c == &g_not_counted ? 0 : c;
  c = &g_not_counted;
  char path[4096];
  if (is_engine() && host_file("QBX_TEST_SYNC_COUNT", path, sizeof path)) {
    int fd = open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= (off_t)sizeof(uint64_t)) {
      void* m = mmap(0, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (m != MAP_FAILED) c = (uint64_t*)m;
    }
    if (fd >= 0) close(fd);
  }
  uint64_t* none = 0;
  if (!__atomic_compare_exchange_n(&g_count, &none, c, 0, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
    /* Another thread looked first: its answer stands. */
    if (c != &g_not_counted) munmap(c, sizeof(uint64_t));
    c = none;
  }
  return c == &g_not_counted ? 0 : c;
}

int fdatasync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  slow_down();
  int rc = real(fd);
  uint64_t* count = rc == 0 ? sync_count() : 0;
  if (count) __atomic_add_fetch(count, 1, __ATOMIC_RELAXED);
  return rc;
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  slow_down();
  return real(fd);
}

/* Whether a message is one the command server's control file holds back. */
static int held(int fd, const struct msghdr* m) {
  static int comserv = -1;
  char path[4096];
  uint32_t length;
  if (!m || m->msg_iovlen < 1 || !m->msg_iov || m->msg_iov[0].iov_len != 4 || !m->msg_iov[0].iov_base) return 0;
  memcpy(&length, m->msg_iov[0].iov_base, 4);
  if (ntohl(length) != 80 || !has_role("comserv", &comserv)) return 0;
  struct sockaddr_storage a;
  socklen_t alen = sizeof a;
  if (getsockname(fd, (struct sockaddr*)&a, &alen) != 0 || (a.ss_family != AF_INET && a.ss_family != AF_INET6))
    return 0;
  return host_file("QBX_TEST_HOLD_SEND", path, sizeof path) && access(path, F_OK) == 0;
}

ssize_t sendmsg(int fd, const struct msghdr* m, int flags) {
  static ssize_t (*real)(int, const struct msghdr*, int);
  if (!real) real = (ssize_t(*)(int, const struct msghdr*, int))dlsym(RTLD_NEXT, "sendmsg");
  if (held(fd, m)) {
    pause_ms(5);
    errno = EAGAIN;
    return -1;
  }
  return real(fd, m, flags);
}
