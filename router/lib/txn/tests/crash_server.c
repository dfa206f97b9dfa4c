/* A server for the crash tests of the transaction manager: serves one key
 * range of a 4-byte integer and keeps a ledger of the transactions it has
 * applied, one transaction id a line, so that a transaction offered again
 * (marked uncertain after a crash) is applied once. While the hold file
 * exists it keeps its vote back. Prints what it sees, a line each. With
 * "shadow" at the end it serves the range as one of a shadow pair and
 * answers each message with its own bytes.
 *
 * crash_server FACILITY LOW HIGH LEDGER HOLDFILE [shadow] */
#include <qbx.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void tid_text(const qbx_tid_t* t, char* out) {
  int i;
  for (i = 0; i < 7; ++i) sprintf(out + i * 8, "%08x", (unsigned)t->tid32[i]);
}

static int in_ledger(const char* ledger, const char* tid) {
  char line[128];
  int found = 0;
  FILE* f = fopen(ledger, "r");
  if (!f) return 0;
  while (!found && fgets(line, sizeof line, f)) found = strncmp(line, tid, 56) == 0;
  fclose(f);
  return found;
}

int main(int argc, char** argv) {
  if (argc != 6 && !(argc == 7 && strcmp(argv[6], "shadow") == 0)) {
    fprintf(stderr, "usage: crash_server FACILITY LOW HIGH LEDGER HOLDFILE [shadow]\n");
    return 2;
  }
  const int32_t low = atoi(argv[2]), high = atoi(argv[3]);
  const char* ledger = argv[4];
  const char* hold = argv[5];
  const qbx_keyseg_t key = {QBX_KS_SIGNED, 4, 0, &low, &high};
  uint32_t channel = 0;
  const int shadow = argc == 7;
  uint32_t flags = QBX_F_OPE_SERVER | QBX_F_OPE_ACCEPT_EXPLICIT | QBX_F_OPE_PREPARE_EXPLICIT;
  if (shadow) flags |= QBX_F_OPE_SHADOW;
  qbx_status_t sts = qbx_open_channel(&channel, flags, argv[1], NULL, NULL, NULL, 1, &key);
  if (sts != QBX_STS_OK) {
    printf("OPEN FAILED %s\n", qbx_error_text(sts));
    return 1;
  }
  printf("SERVING %d-%d\n", low, high);
  fflush(stdout);
  char buffer[1024];
  qbx_msgsb_t msgsb;
  uint32_t from = 0;
  const uint32_t channels[] = {channel, 0};
  char tid[64];
  for (;;) {
    sts = qbx_receive_message(&from, 0, channels, buffer, sizeof buffer, QBX_NO_TIMOUTMS, &msgsb);
    if (sts != QBX_STS_OK) break;
    tid_text(&msgsb.tid, tid);
    switch (msgsb.msgtype) {
      case qbx_mt_msg1:
        printf("MSG1 %s\n", tid);
        if (shadow) sts = qbx_reply_to_client(channel, 0, buffer, msgsb.msglen, NULL);
        break;
      case qbx_mt_msg1_uncertain:
        printf("UNCERTAIN %s\n", tid);
        if (shadow) sts = qbx_reply_to_client(channel, 0, buffer, msgsb.msglen, NULL);
        break;
      case qbx_mt_msgn:
        printf("MSGN %s\n", tid);
        if (shadow) sts = qbx_reply_to_client(channel, 0, buffer, msgsb.msglen, NULL);
        break;
      case qbx_mt_prepare:
        printf("PREPARE %s\n", tid);
        fflush(stdout);
        while (access(hold, F_OK) == 0) usleep(20000);
        sts = qbx_accept_tx(channel, 0, 0);
        printf("VOTED %s %s\n", tid, qbx_error_text(sts));
        break;
      case qbx_mt_accepted:
        if (in_ledger(ledger, tid)) {
          printf("ACCEPTED AGAIN %s\n", tid);
        } else {
          FILE* f = fopen(ledger, "a");
          if (f) {
            fprintf(f, "%s\n", tid);
            fclose(f);
          }
          printf("APPLIED %s\n", tid);
        }
        break;
      case qbx_mt_rejected:
        printf("REJECTED %s\n", tid);
        break;
      case qbx_mt_closed:
        printf("CLOSED\n");
        return 1;
      default:
        printf("TYPE %d %s\n", (int)msgsb.msgtype, tid);
        break;
    }
    fflush(stdout);
  }
  printf("ENDED %s\n", qbx_error_text(sts));
  return 1;
}
