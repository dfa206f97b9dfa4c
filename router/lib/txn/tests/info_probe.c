/* Asks the node's engine for an information class through the application
 * interface and prints each answer's values, one line per object, each
 * value ended by "|"; then "END" and the final status.
 *
 *   txn_info_probe CLASS SELITEM SELVALUE ITEMS */
#include <qbx.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: txn_info_probe CLASS SELITEM SELVALUE ITEMS\n");
    return 2;
  }
  uint32_t channel = 0;
  qbx_status_t sts = qbx_request_info(&channel, 0, argv[1], argv[2], argv[3], argv[4]);
  if (sts != QBX_STS_OK) {
    printf("FAILED %s\n", qbx_error_text(sts));
    return 1;
  }
  static char buffer[70000];
  qbx_msgsb_t msgsb;
  uint32_t from = 0;
  const uint32_t channels[] = {channel, 0};
  for (;;) {
    sts = qbx_receive_message(&from, 0, channels, buffer, sizeof buffer, 30000, &msgsb);
    if (sts != QBX_STS_OK) {
      printf("FAILED %s\n", qbx_error_text(sts));
      return 1;
    }
    if (msgsb.msgtype == qbx_mt_closed) {
      qbx_status_t final_status = QBX_STS_OK;
      if (msgsb.msglen >= 4) memcpy(&final_status, buffer, 4);
      printf("END %s\n", qbx_error_text(final_status));
      return 0;
    }
    if (msgsb.msgtype != qbx_mt_request_info) continue;
    for (uint32_t at = 0; at < msgsb.msglen;) {
      const size_t len = strnlen(buffer + at, msgsb.msglen - at);
      printf("%.*s|", (int)len, buffer + at);
      at += (uint32_t)len + 1;
    }
    printf("\n");
  }
}
