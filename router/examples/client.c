/* An example client: opens a client channel to a facility, sends one
 * message (a 4-byte key, 42, and a text) that it accepts at once, and
 * waits for the server's reply and the transaction's outcome. */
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
    sts = qbx_receive_message(&from, 0, channels, buffer, sizeof buffer, 30000, &msgsb);
    if (sts != QBX_STS_OK) break;
    switch (msgsb.msgtype) {
      case qbx_mt_opened: {
        struct {
          int32_t key;
          char text[8];
        } request = {42, "hello"};
        sts = qbx_send_to_server(channel, QBX_F_SEN_ACCEPT, &request, sizeof request, NULL);
        if (sts != QBX_STS_OK) done = 1;
        break;
      }
      case qbx_mt_reply:
        if (msgsb.msglen > 4) printf("reply: %.*s\n", (int)strnlen(buffer + 4, msgsb.msglen - 4), buffer + 4);
        fflush(stdout);
        break;
      case qbx_mt_accepted:
        printf("accepted\n");
        done = 1;
        break;
      case qbx_mt_rejected:
        printf("rejected\n");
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
