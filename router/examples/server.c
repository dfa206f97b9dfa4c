/* An example server: serves a facility for a key range of a 4-byte integer
 * at the start of each message (0 to 999 unless given), answers each
 * message with its own text and votes when asked to prepare: it rejects a
 * transaction one of whose messages says "reject" and accepts any other.
 * It prints what it sees: "msg", "prepare", "accepted" or "rejected" with
 * the transaction id. With "shadow" after the key range it serves the range
 * as one of a shadow pair (a server on another node serves it too, and the
 * router runs every transaction on both).
 *
 *   qbx_example_server [facility [low high [shadow]]] */
#include <qbx.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void print_tid(const char* what, const qbx_tid_t* tid) {
  printf("%s ", what);
  for (int i = 0; i < 7; ++i) printf("%s%x", i ? "," : "", tid->tid32[i]);
  printf("\n");
  fflush(stdout);
}

int main(int argc, char** argv) {
  const char* facility = argc > 1 ? argv[1] : "EXAMPLE";
  const int32_t low = argc > 3 ? (int32_t)strtol(argv[2], NULL, 10) : 0;
  const int32_t high = argc > 3 ? (int32_t)strtol(argv[3], NULL, 10) : 999;
  const int shadow = argc > 4 && strcmp(argv[4], "shadow") == 0;
  const qbx_keyseg_t key = {QBX_KS_SIGNED, 4, 0, &low, &high};
  uint32_t channel = 0;
  uint32_t flags = QBX_F_OPE_SERVER | QBX_F_OPE_PREPARE_EXPLICIT | QBX_F_OPE_ACCEPT_EXPLICIT;
  if (shadow) flags |= QBX_F_OPE_SHADOW;
  qbx_status_t sts = qbx_open_channel(&channel, flags, facility, NULL, NULL, NULL, 1, &key);
  if (sts != QBX_STS_OK) {
    fprintf(stderr, "open: %s\n", qbx_error_text(sts));
    return 1;
  }
  printf("serving %d to %d%s\n", (int)low, (int)high, shadow ? " shadowed" : "");
  fflush(stdout);
  char buffer[1024];
  qbx_msgsb_t msgsb;
  uint32_t from = 0;
  const uint32_t channels[] = {channel, 0};
  int reject = 0;
  for (;;) {
    sts = qbx_receive_message(&from, 0, channels, buffer, sizeof buffer, QBX_NO_TIMOUTMS, &msgsb);
    if (sts != QBX_STS_OK) break;
    switch (msgsb.msgtype) {
      case qbx_mt_msg1:
      case qbx_mt_msgn:
        if (msgsb.msgtype == qbx_mt_msg1) reject = 0;
        if (msgsb.msglen > 4) {
          const char* text = buffer + 4;
          const size_t len = strnlen(text, msgsb.msglen - 4);
          if (len == 6 && memcmp(text, "reject", 6) == 0) reject = 1;
          printf("msg %.*s ", (int)len, text);
        }
        print_tid("tid", &msgsb.tid);
        sts = qbx_reply_to_client(channel, 0, buffer, msgsb.msglen, NULL);
        break;
      case qbx_mt_prepare:
        print_tid("prepare", &msgsb.tid);
        sts = reject ? qbx_reject_tx(channel, 0, 1) : qbx_accept_tx(channel, 0, 0);
        break;
      case qbx_mt_accepted:
        print_tid("accepted", &msgsb.tid);
        break;
      case qbx_mt_rejected:
        print_tid("rejected", &msgsb.tid);
        break;
      case qbx_mt_closed:
        return 1;
      default:
        break;
    }
    if (sts != QBX_STS_OK) break;
  }
  fprintf(stderr, "%s\n", qbx_error_text(sts));
  qbx_close_channel(channel, 0);
  return 1;
}
