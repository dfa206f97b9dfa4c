/* An example client: opens a client channel to a facility, sends one
 * message and waits for the server's reply. */
#include <qbx.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  const char* facility = argc > 1 ? argv[1] : "EXAMPLE";
  uint32_t channel = 0;
  qbx_status_t sts = qbx_open_channel(&channel, QBX_F_OPE_CLIENT, facility, NULL, NULL, NULL, 0, NULL);
  if (sts != QBX_STS_OK) {
    fprintf(stderr, "open: %s\n", qbx_error_text(sts));
    return 1;
  }
  char buffer[1024];
  qbx_msgsb_t msgsb;
  uint32_t from = 0;
  const uint32_t channels[] = {channel, 0};
  int done = 0;
  while (!done) {
    sts = qbx_receive_message(&from, 0, channels, buffer, sizeof buffer, 10000, &msgsb);
    if (sts != QBX_STS_OK) break;
    switch (msgsb.msgtype) {
      case qbx_mt_opened: {
        static const char request[] = "hello";
        sts = qbx_send_to_server(channel, QBX_F_SEN_ACCEPT, request, sizeof request, NULL);
        if (sts != QBX_STS_OK) done = 1;
        break;
      }
      case qbx_mt_reply:
        printf("reply: %.*s\n", (int)msgsb.msglen, buffer);
        break;
      case qbx_mt_accepted:
      case qbx_mt_rejected:
        done = 1;
        break;
      case qbx_mt_closed:
        return 1;
      default:
        break;
    }
  }
  if (sts != QBX_STS_OK) fprintf(stderr, "%s\n", qbx_error_text(sts));
  qbx_close_channel(channel, 0);
  return sts == QBX_STS_OK ? 0 : 1;
}
