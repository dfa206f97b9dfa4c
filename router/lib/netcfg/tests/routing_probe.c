/* An application of a test node that declares one channel on a facility
 * and prints what the engine answers:
 *   routing_probe server FACILITY ACCESS LOW HIGH SECONDS
 *     a server channel on the key range LOW..HIGH (one unsigned 32-bit
 *     segment at offset 0), kept for SECONDS while its events are printed;
 *   routing_probe client FACILITY ACCESS SECONDS
 *     a client channel, kept for SECONDS;
 *   routing_probe info CLASS ITEMS
 *     the engine's records of an information class, one line each with the
 *     items' values separated by "|". */
#include <qbx.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static void Print(qbx_msgsb_t* sb, const char* buffer) {
  qbx_status_t carried = 0;
  if ((sb->msgtype == qbx_mt_closed || sb->msgtype == qbx_mt_opened) && sb->msglen >= 4) memcpy(&carried, buffer, 4);
  if (sb->msgtype == qbx_mt_opened) printf("opened: %s\n", qbx_error_text(carried));
  else if (sb->msgtype == qbx_mt_closed) printf("closed: %s\n", qbx_error_text(carried));
  else if (sb->msgtype == qbx_mt_qbx_event) printf("event %u\n", (unsigned)sb->evtnum);
  else printf("message type %d\n", sb->msgtype);
  fflush(stdout);
}

static int Info(const char* clanam, const char* items) {
  uint32_t channel = 0;
  qbx_status_t sts = qbx_request_info(&channel, 0, clanam, "", "", items);
  if (sts != QBX_STS_OK) {
    printf("info: %s\n", qbx_error_text(sts));
    return 1;
  }
  for (;;) {
    static char buffer[64000];
    qbx_msgsb_t sb;
    uint32_t from = 0;
    const uint32_t list[] = {channel, 0};
    sts = qbx_receive_message(&from, 0, list, buffer, sizeof buffer, 20000, &sb);
    if (sts != QBX_STS_OK || sb.msgtype != qbx_mt_request_info) break;
    printf("record:");
    for (uint32_t at = 0; at < sb.msglen;) {
      const size_t n = strnlen(buffer + at, sb.msglen - at);
      printf("%s%.*s", at ? "|" : " ", (int)n, buffer + at);
      at += (uint32_t)n + 1;
    }
    printf("\n");
  }
  printf("end\n");
  fflush(stdout);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "info") == 0) return Info(argv[2], argv[3]);
  if (argc < 5) return 2;
  const int server = strcmp(argv[1], "server") == 0;
  if (server && argc < 7) return 2;
  uint32_t low = (uint32_t)strtoul(server ? argv[4] : "0", NULL, 10);
  uint32_t high = (uint32_t)strtoul(server ? argv[5] : "0", NULL, 10);
  const long seconds = strtol(argv[server ? 6 : 4], NULL, 10);
  qbx_keyseg_t seg = {QBX_KS_UNSIGNED, 4, 0, &low, &high};
  /* Router events 108 (primary), 109 (standby), 113 (recovery complete). */
  uint8_t events[] = {253, 108, 109, 113, 255};
  uint32_t channel = 0;
  qbx_status_t sts = qbx_open_channel(&channel, server ? QBX_F_OPE_SERVER : QBX_F_OPE_CLIENT, argv[2], "probe",
                                      events, argv[3], server ? 1 : 0, server ? &seg : NULL);
  printf("open: %s\n", qbx_error_text(sts));
  fflush(stdout);
  if (sts != QBX_STS_OK) return 1;
  const time_t end = time(NULL) + seconds;
  while (time(NULL) < end) {
    char buffer[256];
    qbx_msgsb_t sb;
    uint32_t from = 0;
    const uint32_t list[] = {channel, 0};
    sts = qbx_receive_message(&from, 0, list, buffer, sizeof buffer, 1000, &sb);
    if (sts == QBX_STS_TIMOUT) continue;
    if (sts != QBX_STS_OK) {
      printf("receive: %s\n", qbx_error_text(sts));
      break;
    }
    Print(&sb, buffer);
    if (sb.msgtype == qbx_mt_closed) break;
  }
  printf("done\n");
  fflush(stdout);
  return 0;
}
