/* A client for the crash tests of the transaction manager: one transaction
 * of one message for each key given (a 4-byte integer at its start), the
 * last sent with the accept; prints the transaction's id and its outcome
 * (a rejection with its status).
 * With -h it sends every message without the accept, prints the id, waits
 * while HOLDFILE exists and then accepts. With -t the transaction is
 * started with a time-out of MS milliseconds. With -r it waits for the
 * server's reply to each message before it sends the next, and accepts
 * only once the last reply came (after the hold, with -h); each reply is
 * printed as "REPLY" and the transaction's id. With -o every message is
 * sent read-only.
 *
 * crash_client [-h HOLDFILE] [-t MS] [-r] [-o] FACILITY KEY... */
#include <qbx.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* Sends the messages of the keys argv[*next] on, only one when `one`, the
 * last of all with the accept when `with_accept`; *next becomes the index
 * of the next key to send. */
static uint32_t g_send_flags = 0; /* QBX_F_SEN_READONLY with -o */

static qbx_status_t send_keys(uint32_t channel, char** argv, int argc, int one, int with_accept, int* next) {
  qbx_status_t sts = QBX_STS_OK;
  int i;
  for (i = *next; i < argc && sts == QBX_STS_OK && (!one || i == *next); ++i) {
    struct {
      int32_t key;
      char text[8];
    } request = {atoi(argv[i]), "crash"};
    sts = qbx_send_to_server(channel, g_send_flags | (i == argc - 1 && with_accept ? QBX_F_SEN_ACCEPT : 0), &request,
                             sizeof request, NULL);
  }
  *next = i;
  printf("SENT %s\n", qbx_error_text(sts));
  return sts;
}

/* Prints the transaction's id, waits while the hold file (if any) exists
 * and accepts. */
static qbx_status_t accept_after_hold(uint32_t channel, const char* hold) {
  if (hold) {
    char tid[64];
    qbx_tid_t t;
    int i;
    if (qbx_get_tid(channel, 0, &t) == QBX_STS_OK) {
      for (i = 0; i < 7; ++i) sprintf(tid + i * 8, "%08x", (unsigned)t.tid32[i]);
      printf("TID %s\n", tid);
    }
    fflush(stdout);
    while (access(hold, F_OK) == 0) usleep(20000);
  }
  qbx_status_t sts = qbx_accept_tx(channel, 0, 0);
  printf("ACCEPT %s\n", qbx_error_text(sts));
  return sts;
}

int main(int argc, char** argv) {
  const char* hold = NULL;
  uint32_t timeout_ms = 0;
  int each_reply = 0;
  for (;;) {
    if (argc > 1 && strcmp(argv[1], "-r") == 0) {
      each_reply = 1;
      --argc;
      ++argv;
      continue;
    }
    if (argc > 1 && strcmp(argv[1], "-o") == 0) {
      g_send_flags = QBX_F_SEN_READONLY;
      --argc;
      ++argv;
      continue;
    }
    if (argc > 2 && strcmp(argv[1], "-h") == 0) hold = argv[2];
    else if (argc > 2 && strcmp(argv[1], "-t") == 0) timeout_ms = (uint32_t)strtoul(argv[2], NULL, 10);
    else break;
    argc -= 2;
    argv += 2;
  }
  if (argc < 3) {
    fprintf(stderr, "usage: crash_client [-h HOLDFILE] [-t MS] [-r] [-o] FACILITY KEY...\n");
    return 2;
  }
  uint32_t channel = 0;
  qbx_status_t sts = qbx_open_channel(&channel, QBX_F_OPE_CLIENT, argv[1], NULL, NULL, NULL, 0, NULL);
  if (sts != QBX_STS_OK) {
    printf("OPEN FAILED %s\n", qbx_error_text(sts));
    return 1;
  }
  char buffer[1024];
  qbx_msgsb_t msgsb;
  uint32_t from = 0;
  const uint32_t channels[] = {channel, 0};
  const time_t give_up = time(NULL) + 400;
  int i, next = 2;
  for (;;) {
    sts = qbx_receive_message(&from, 0, channels, buffer, sizeof buffer, 1000, &msgsb);
    if (sts == QBX_STS_TIMOUT) {
      if (time(NULL) > give_up) break;
      continue;
    }
    if (sts != QBX_STS_OK) break;
    char tid[64];
    for (i = 0; i < 7; ++i) sprintf(tid + i * 8, "%08x", (unsigned)msgsb.tid.tid32[i]);
    if (msgsb.msgtype == qbx_mt_opened) {
      if (timeout_ms) {
        sts = qbx_start_tx(channel, 0, timeout_ms, (uint32_t)-1); /* joining no other channel */
        if (sts != QBX_STS_OK) printf("START %s\n", qbx_error_text(sts));
      }
      sts = send_keys(channel, argv, argc, each_reply, !hold && !each_reply, &next);
      if (sts == QBX_STS_OK && hold && !each_reply) sts = accept_after_hold(channel, hold);
      if (sts != QBX_STS_OK) break;
    } else if (msgsb.msgtype == qbx_mt_reply && each_reply) {
      printf("REPLY %s\n", tid);
      fflush(stdout);
      sts = next < argc ? send_keys(channel, argv, argc, 1, 0, &next) : accept_after_hold(channel, hold);
      if (sts != QBX_STS_OK) break;
    } else if (msgsb.msgtype == qbx_mt_accepted) {
      printf("ACCEPTED %s\n", tid);
      fflush(stdout);
      return 0;
    } else if (msgsb.msgtype == qbx_mt_rejected) {
      qbx_status_t why = QBX_STS_OK;
      if (msgsb.msglen >= 4) memcpy(&why, buffer, 4);
      printf("REJECTED %s %s\n", tid, qbx_error_text(why));
      fflush(stdout);
      return 0;
    } else if (msgsb.msgtype == qbx_mt_closed) {
      printf("CLOSED\n");
      return 1;
    } else {
      printf("TYPE %d %s\n", (int)msgsb.msgtype, tid);
    }
    fflush(stdout);
  }
  printf("ENDED %s\n", qbx_error_text(sts));
  return 1;
}
