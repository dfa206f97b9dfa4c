/* Drives the application interface against the node's engine and prints
 * what comes back, one line per step. */
#include <qbx.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static volatile int g_wakeups;
static void WakeUp(void) { ++g_wakeups; }

static void Receive(const char* step, uint32_t channel, uint32_t timoutms) {
  char buffer[256];
  qbx_msgsb_t sb;
  uint32_t from = 0;
  const uint32_t list[] = {channel, 0};
  qbx_status_t sts = qbx_receive_message(&from, 0, list, buffer, sizeof buffer, timoutms, &sb);
  if (sts != QBX_STS_OK) {
    printf("%s receive %s\n", step, qbx_error_text(sts));
    return;
  }
  qbx_status_t carried = 0;
  if (sb.msgtype == qbx_mt_closed && sb.msglen >= 4) memcpy(&carried, buffer, 4);
  printf("%s type %d on %s channel, status %s\n", step, sb.msgtype, from == channel ? "its" : "another",
         sb.msgtype == qbx_mt_closed ? qbx_error_text(carried) : "-");
}

/* Reads an information stream to its end: the answers, then the closing
 * status. */
static void ReceiveStream(const char* step, uint32_t channel) {
  static char buffer[64000];
  int answers = 0;
  for (;;) {
    qbx_msgsb_t sb;
    uint32_t from = 0;
    const uint32_t list[] = {channel, 0};
    qbx_status_t sts = qbx_receive_message(&from, 0, list, buffer, sizeof buffer, 20000, &sb);
    if (sts != QBX_STS_OK) {
      printf("%s receive %s\n", step, qbx_error_text(sts));
      return;
    }
    if (sb.msgtype == qbx_mt_request_info) {
      ++answers;
      printf("%s answer %d of %u bytes: %.*s\n", step, answers, sb.msglen, (int)strnlen(buffer, sb.msglen), buffer);
      continue;
    }
    qbx_status_t carried = 0;
    if (sb.msgtype == qbx_mt_closed && sb.msglen >= 4) memcpy(&carried, buffer, 4);
    printf("%s ends after %d answers, type %d, status %s\n", step, answers, sb.msgtype, qbx_error_text(carried));
    return;
  }
}

/* A client that keeps its transaction open: it sends one keyed message
 * without accepting, tells its transaction id, broadcasts an event, waits
 * for the reply and then until the file `go` exists, and accepts. */
static int Hold(const char* facility, const char* go) {
  uint32_t channel = 0;
  qbx_status_t sts = qbx_open_channel(&channel, QBX_F_OPE_CLIENT, facility, NULL, NULL, NULL, 0, NULL);
  printf("pid %X open %s\n", (unsigned)getpid(), qbx_error_text(sts));
  fflush(stdout);
  if (sts != QBX_STS_OK) return 1;
  char buffer[256];
  qbx_msgsb_t sb;
  uint32_t from = 0;
  const uint32_t list[] = {channel, 0};
  int waited = 0;
  for (;;) {
    sts = qbx_receive_message(&from, 0, list, buffer, sizeof buffer, 100, &sb);
    if (sts == QBX_STS_TIMOUT) {
      if (access(go, F_OK) != 0) {
        if (++waited > 1200) break;
        continue;
      }
      sts = qbx_accept_tx(channel, 0, 0);
      printf("accept %s\n", qbx_error_text(sts));
      fflush(stdout);
      if (sts != QBX_STS_OK) break;
      go = "";
      continue;
    }
    if (sts != QBX_STS_OK) break;
    if (sb.msgtype == qbx_mt_opened) {
      struct {
        int32_t key;
        char text[8];
      } request = {42, "hold"};
      printf("send %s\n", qbx_error_text(qbx_send_to_server(channel, 0, &request, sizeof request, NULL)));
      qbx_tid_t tid;
      if (qbx_get_tid(channel, 0, &tid) == QBX_STS_OK)
        printf("tid %x,%x,%x,%x,%x,%x,%x\n", tid.tid32[0], tid.tid32[1], tid.tid32[2], tid.tid32[3], tid.tid32[4],
               tid.tid32[5], tid.tid32[6]);
      printf("broadcast %s\n", qbx_error_text(qbx_broadcast_event(channel, 0, "news", 4, 1, NULL, NULL)));
    } else if (sb.msgtype == qbx_mt_reply) {
      printf("reply\n");
    } else if (sb.msgtype == qbx_mt_accepted || sb.msgtype == qbx_mt_rejected || sb.msgtype == qbx_mt_closed) {
      printf("%s\n", sb.msgtype == qbx_mt_accepted ? "accepted" : sb.msgtype == qbx_mt_rejected ? "rejected" : "closed");
      break;
    }
    fflush(stdout);
  }
  fflush(stdout);
  qbx_close_channel(channel, 0);
  return 0;
}

/* Sends `count` messages of `size` bytes (keyed 42) in one transaction as
 * fast as the calls let it, telling each one sent; then accepts, waits for
 * the outcome (a rejection with its status) and (with `go`) until the file
 * `go` exists. */
static int Credit(const char* facility, int count, int size, const char* go) {
  uint32_t channel = 0;
  qbx_status_t sts = qbx_open_channel(&channel, QBX_F_OPE_CLIENT, facility, NULL, NULL, NULL, 0, NULL);
  printf("pid %X open %s\n", (unsigned)getpid(), qbx_error_text(sts));
  fflush(stdout);
  if (sts != QBX_STS_OK) return 1;
  static char buffer[64000];
  qbx_msgsb_t sb;
  uint32_t from = 0;
  const uint32_t list[] = {channel, 0};
  do {
    sts = qbx_receive_message(&from, 0, list, buffer, sizeof buffer, 20000, &sb);
  } while (sts == QBX_STS_OK && sb.msgtype != qbx_mt_opened && sb.msgtype != qbx_mt_closed);
  if (sts != QBX_STS_OK || sb.msgtype != qbx_mt_opened) {
    printf("not opened %s\n", qbx_error_text(sts));
    return 1;
  }
  static char message[64000];
  const int32_t key = 42;
  memcpy(message, &key, sizeof key);
  for (int i = 1; i <= count; ++i) {
    sts = qbx_send_to_server(channel, 0, message, (uint32_t)size, NULL);
    printf("sent %d %s\n", i, qbx_error_text(sts));
    fflush(stdout);
    if (sts != QBX_STS_OK) return 1;
  }
  printf("accept %s\n", qbx_error_text(qbx_accept_tx(channel, 0, 0)));
  fflush(stdout);
  for (;;) {
    sts = qbx_receive_message(&from, 0, list, buffer, sizeof buffer, 60000, &sb);
    if (sts != QBX_STS_OK) break;
    if (sb.msgtype == qbx_mt_accepted) {
      printf("accepted\n");
      break;
    }
    if (sb.msgtype == qbx_mt_rejected) {
      /* With the status the transaction was rejected with, when it came. */
      qbx_status_data_t why = {0, 0};
      if (sb.msglen >= sizeof why) memcpy(&why, buffer, sizeof why);
      printf("rejected %s\n", qbx_error_text(why.status));
      break;
    }
  }
  fflush(stdout);
  for (int waited = 0; go && access(go, F_OK) != 0 && waited < 1200; ++waited) usleep(100000);
  qbx_close_channel(channel, 0);
  return 0;
}

/* Prints items of the objects of an information class whose selection item
 * matches, as "item=value" lines. */
static int Items(const char* infcla, const char* selitm, const char* selval, const char* items) {
  uint32_t channel = 0;
  qbx_status_t sts = qbx_request_info(&channel, 0, infcla, selitm, selval, items);
  if (sts != QBX_STS_OK) {
    printf("request %s\n", qbx_error_text(sts));
    return 1;
  }
  static char buffer[64000];
  for (;;) {
    qbx_msgsb_t sb;
    uint32_t from = 0;
    const uint32_t list[] = {channel, 0};
    sts = qbx_receive_message(&from, 0, list, buffer, sizeof buffer, 20000, &sb);
    if (sts != QBX_STS_OK || sb.msgtype != qbx_mt_request_info) break;
    const char* name = items;
    uint32_t at = 0;
    while (at < sb.msglen && *name) {
      const size_t n = strcspn(name, ",");
      printf("%.*s=%.*s\n", (int)n, name, (int)strnlen(buffer + at, sb.msglen - at), buffer + at);
      at += (uint32_t)strnlen(buffer + at, sb.msglen - at) + 1;
      name += n + (name[n] == ',');
    }
  }
  printf("end\n");
  fflush(stdout);
  return 0;
}

int main(int argc, char** argv) {
  uint32_t channel = 0;
  if (argc > 4 && strcmp(argv[1], "credit") == 0)
    return Credit(argv[2], atoi(argv[3]), atoi(argv[4]), argc > 5 ? argv[5] : NULL);
  if (argc > 5 && strcmp(argv[1], "items") == 0) return Items(argv[2], argv[3], argv[4], argv[5]);
  if (argc > 3 && strcmp(argv[1], "hold") == 0) return Hold(argv[2], argv[3]);
  if (argc > 1 && strcmp(argv[1], "flood") == 0) {
    /* Asks for much and stops reading until it is continued; with a size,
     * each answer carries an item of that many bytes too (an item that is
     * no field answers its name between question marks). */
    static char items[60100];
    const size_t size = argc > 2 ? (size_t)atoi(argv[2]) : 0;
    strcpy(items, "acp_wakeups");
    if (size > 0 && size < sizeof items - 20) {
      strcat(items, ",");
      memset(items + strlen(items), 'x', size);
    }
    int asked = 0;
    for (int i = 0; i < 200; ++i)
      if (qbx_request_info(&channel, 0, "qbx", "", "", items) == QBX_STS_OK) ++asked;
    printf("asked %d, stopping\n", asked);
    fflush(stdout);
    raise(SIGSTOP);
    int answers = 0, closed = 0, ok = 0;
    for (;;) {
      static char buffer[64000];
      qbx_msgsb_t sb;
      uint32_t from = 0;
      if (qbx_receive_message(&from, 0, QBX_ANYCHAN, buffer, sizeof buffer, 5000, &sb) != QBX_STS_OK) break;
      if (sb.msgtype == qbx_mt_request_info) ++answers;
      if (sb.msgtype == qbx_mt_closed) {
        qbx_status_t carried = 0;
        if (sb.msglen >= 4) memcpy(&carried, buffer, 4);
        ++closed;
        if (carried == QBX_STS_OK) ++ok;
      }
      if (closed == asked) break;
    }
    printf("continued: %d answers, %d closed, %d of them normally\n", answers, closed, ok);
    fflush(stdout);
    return 0;
  }
  if (argc > 1 && strcmp(argv[1], "wait") == 0) {
    /* Waits for a message that never comes while the engine goes away. */
    qbx_set_wakeup(WakeUp);
    if (qbx_request_info(&channel, 0, "qbx", "", "", "acp_wakeups") == QBX_STS_OK) ReceiveStream("before", channel);
    printf("waiting\n");
    fflush(stdout);
    char buffer[64];
    qbx_msgsb_t sb;
    uint32_t from = 0;
    qbx_status_t sts = qbx_receive_message(&from, 0, QBX_ANYCHAN, buffer, sizeof buffer, 30000, &sb);
    printf("wait ended: %s\n", qbx_error_text(sts));
    sts = qbx_request_info(&channel, 0, "qbx", "", "", "acp_wakeups");
    printf("then request: %s\n", qbx_error_text(sts));
    fflush(stdout);
    return 0;
  }
  printf("wakeup %s\n", qbx_error_text(qbx_set_wakeup(WakeUp)));
  qbx_status_t sts = qbx_open_channel(&channel, QBX_F_OPE_CLIENT, "EXAMPLE", NULL, NULL, NULL, 0, NULL);
  printf("open %s channel %u\n", qbx_error_text(sts), channel);
  if (sts == QBX_STS_OK) {
    Receive("open", channel, 20000);
    sts = qbx_close_channel(channel, 0);
    printf("close after refusal %s\n", qbx_error_text(sts));
  }
  sts = qbx_request_info(&channel, 0, "NODE", "", "", "MODE");
  printf("request %s\n", qbx_error_text(sts));
  if (sts == QBX_STS_OK) Receive("request", channel, 20000);
  sts = qbx_request_info(&channel, 0, "qbx", "", "", "acp_wakeups,#,no_such_item");
  if (sts == QBX_STS_OK) ReceiveStream("node counters", channel);
  sts = qbx_request_info(&channel, 0, "lnk", "$name", "*", "ndb_name");
  if (sts == QBX_STS_OK) ReceiveStream("links", channel);
  sts = qbx_request_info(&channel, 0, "qbx", "no_such_item", "*", "acp_wakeups");
  if (sts == QBX_STS_OK) ReceiveStream("bad selection", channel);
  /* A channel closed before its answer came, and its number taken again by
   * a request: the request gets its own answer once, the old one is dropped. */
  uint32_t first = 0, second = 0;
  qbx_open_channel(&first, QBX_F_OPE_CLIENT, "EXAMPLE", NULL, NULL, NULL, 0, NULL);
  qbx_close_channel(first, 0);
  qbx_request_info(&second, 0, "NODE", "", "", "MODE");
  printf("reuse %s\n", first == second && first != 0 ? "same number" : "another number");
  Receive("reuse", second, 20000);
  Receive("reuse again", second, 1000);
  /* The polling thread calls the routine while the program does not call. */
  g_wakeups = 0;
  usleep(1000 * 1000);
  printf("wakeups while idle: %s\n", g_wakeups >= 5 ? "several" : "too few");
  sts = qbx_set_info(&channel, 0, "NODE", "", "", "MODE", "X");
  printf("set %s\n", qbx_error_text(sts));
  /* A full table: 256 channels wait for their answers, the 257th open is
   * refused; then every answer frees its channel. */
  int opened = 0, freed = 0;
  for (int i = 0; i < 256; ++i)
    if (qbx_open_channel(&channel, QBX_F_OPE_CLIENT, "EXAMPLE", NULL, NULL, NULL, 0, NULL) == QBX_STS_OK) ++opened;
  sts = qbx_open_channel(&channel, QBX_F_OPE_CLIENT, "EXAMPLE", NULL, NULL, NULL, 0, NULL);
  printf("table of %d, next %s channel %u\n", opened, qbx_error_text(sts), channel);
  for (;;) {
    char buffer[64];
    qbx_msgsb_t sb;
    uint32_t from = 0;
    if (qbx_receive_message(&from, 0, QBX_ANYCHAN, buffer, sizeof buffer, 2000, &sb) != QBX_STS_OK) break;
    if (sb.msgtype == qbx_mt_closed) ++freed;
  }
  sts = qbx_open_channel(&channel, QBX_F_OPE_CLIENT, "EXAMPLE", NULL, NULL, NULL, 0, NULL);
  printf("freed %d, then %s channel %u\n", freed, qbx_error_text(sts), channel);
  printf("probe done\n");
  fflush(stdout);
  return 0;
}
