/* A client for the crash tests of the transaction manager: one transaction
 * of one message for each key given (a 4-byte integer at its start), the
 * last sent with the accept; prints the transaction's id and its outcome
 * (a rejection with its status).
 * With -h it sends every message without the accept, prints the id, waits
 * while HOLDFILE exists and then accepts. With -t the transaction is
 * started with a time-out of MS milliseconds.
 *
 * crash_client [-h HOLDFILE] [-t MS] FACILITY KEY... */
#include <qbx.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const char* hold = NULL;
  uint32_t timeout_ms = 0;
  for (;;) {
    if (argc > 2 && strcmp(argv[1], "-h") == 0) hold = argv[2];
    else if (argc > 2 && strcmp(argv[1], "-t") == 0) timeout_ms = (uint32_t)strtoul(argv[2], NULL, 10);
    else break;
    argc -= 2;
    argv += 2;
  }
  if (argc < 3) {
    fprintf(stderr, "usage: crash_client [-h HOLDFILE] [-t MS] FACILITY KEY...\n");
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
  int i;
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
      for (i = 2; i < argc && sts == QBX_STS_OK; ++i) {
        struct {
          int32_t key;
          char text[8];
        } request = {atoi(argv[i]), "crash"};
        sts = qbx_send_to_server(channel, i == argc - 1 && !hold ? QBX_F_SEN_ACCEPT : 0, &request, sizeof request,
                                 NULL);
      }
      printf("SENT %s\n", qbx_error_text(sts));
      if (hold && sts == QBX_STS_OK) {
        qbx_tid_t t;
        if (qbx_get_tid(channel, 0, &t) == QBX_STS_OK) {
          for (i = 0; i < 7; ++i) sprintf(tid + i * 8, "%08x", (unsigned)t.tid32[i]);
          printf("TID %s\n", tid);
        }
        fflush(stdout);
        while (access(hold, F_OK) == 0) usleep(20000);
        sts = qbx_accept_tx(channel, 0, 0);
        printf("ACCEPT %s\n", qbx_error_text(sts));
      }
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
