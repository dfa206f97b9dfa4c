/* An example server: serves a facility for the key range 0 to 999 of a
 * 4-byte integer at the start of each message and answers each message
 * with its own text. */
#include <qbx.h>
#include <stdio.h>

int main(int argc, char** argv) {
  const char* facility = argc > 1 ? argv[1] : "EXAMPLE";
  const int32_t low = 0, high = 999;
  const qbx_keyseg_t key = {QBX_KS_SIGNED, 4, 0, &low, &high};
  uint32_t channel = 0;
  qbx_status_t sts = qbx_open_channel(&channel, QBX_F_OPE_SERVER, facility, NULL, NULL, NULL, 1, &key);
  if (sts != QBX_STS_OK) {
    fprintf(stderr, "open: %s\n", qbx_error_text(sts));
    return 1;
  }
  char buffer[1024];
  qbx_msgsb_t msgsb;
  uint32_t from = 0;
  const uint32_t channels[] = {channel, 0};
  for (;;) {
    sts = qbx_receive_message(&from, 0, channels, buffer, sizeof buffer, QBX_NO_TIMOUTMS, &msgsb);
    if (sts != QBX_STS_OK) break;
    if (msgsb.msgtype == qbx_mt_msg1 || msgsb.msgtype == qbx_mt_msgn) {
      sts = qbx_reply_to_client(channel, QBX_F_REP_ACCEPT, buffer, msgsb.msglen, NULL);
      if (sts != QBX_STS_OK) break;
    } else if (msgsb.msgtype == qbx_mt_closed) {
      return 1;
    }
  }
  fprintf(stderr, "%s\n", qbx_error_text(sts));
  qbx_close_channel(channel, 0);
  return 1;
}
