/* A call-out server for the node tests of the transaction manager: serves
 * a facility as its router or its backend call-out server, sees every
 * message of every transaction without answering it, and votes when asked
 * to prepare: it rejects a transaction one of whose messages says "veto"
 * (after a 4-byte key) and accepts any other. While the hold file exists it
 * keeps its vote back. Prints what it sees, a line each: "SERVING", "MSG
 * text tid", "PREPARE tid", "ACCEPTED tid", "REJECTED tid".
 *
 * callout_server FACILITY ROUTER|BACKEND HOLDFILE */
#include <qbx.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void print_tid(const char* what, const qbx_tid_t* t) {
  int i;
  printf("%s ", what);
  for (i = 0; i < 7; ++i) printf("%08x", (unsigned)t->tid32[i]);
  printf("\n");
  fflush(stdout);
}

int main(int argc, char** argv) {
  if (argc != 4 || (strcmp(argv[2], "ROUTER") != 0 && strcmp(argv[2], "BACKEND") != 0)) {
    fprintf(stderr, "usage: callout_server FACILITY ROUTER|BACKEND HOLDFILE\n");
    return 2;
  }
  const uint32_t kind = strcmp(argv[2], "ROUTER") == 0 ? QBX_F_OPE_TR_CALL_OUT : QBX_F_OPE_BE_CALL_OUT;
  const char* hold = argv[3];
  uint32_t channel = 0;
  qbx_status_t sts = qbx_open_channel(&channel, QBX_F_OPE_SERVER | QBX_F_OPE_ACCEPT_EXPLICIT | QBX_F_OPE_PREPARE_EXPLICIT | kind,
                                      argv[1], NULL, NULL, NULL, 0, NULL);
  if (sts != QBX_STS_OK) {
    printf("OPEN FAILED %s\n", qbx_error_text(sts));
    return 1;
  }
  char buffer[1024];
  qbx_msgsb_t msgsb;
  uint32_t from = 0;
  const uint32_t channels[] = {channel, 0};
  int veto = 0;
  for (;;) {
    sts = qbx_receive_message(&from, 0, channels, buffer, sizeof buffer, QBX_NO_TIMOUTMS, &msgsb);
    if (sts != QBX_STS_OK) break;
    switch (msgsb.msgtype) {
      case qbx_mt_opened:
        printf("SERVING\n");
        fflush(stdout);
        break;
      case qbx_mt_msg1:
      case qbx_mt_msgn:
      case qbx_mt_msg1_uncertain:
        if (msgsb.msgtype != qbx_mt_msgn) veto = 0;
        if (msgsb.msglen > 4) {
          const char* text = buffer + 4;
          const size_t len = strnlen(text, msgsb.msglen - 4);
          if (len == 4 && memcmp(text, "veto", 4) == 0) veto = 1;
          printf("MSG %.*s ", (int)len, text);
        }
        print_tid("TID", &msgsb.tid);
        break;
      case qbx_mt_prepare:
        print_tid("PREPARE", &msgsb.tid);
        while (access(hold, F_OK) == 0) usleep(20000);
        sts = veto ? qbx_reject_tx(channel, 0, 1) : qbx_accept_tx(channel, 0, 0);
        break;
      case qbx_mt_accepted:
        print_tid("ACCEPTED", &msgsb.tid);
        break;
      case qbx_mt_rejected:
        print_tid("REJECTED", &msgsb.tid);
        break;
      case qbx_mt_closed:
        printf("CLOSED\n");
        return 1;
      default:
        break;
    }
    if (sts != QBX_STS_OK) break;
  }
  printf("ENDED %s\n", qbx_error_text(sts));
  qbx_close_channel(channel, 0);
  return 1;
}
