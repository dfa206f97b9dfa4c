/* Broadcast probe for the test nodes.
 *   listen FAC client|server NAME EVTNUM SECONDS: opens a channel named NAME
 *     that subscribes to user event EVTNUM (or with QBX, to the router
 *     events), prints "ready" once it is open, and prints each event it gets
 *     ("event N: TEXT", "router event N") until SECONDS pass; a server
 *     serves the keys from 1000 x EVTNUM for 1000.
 *   send FAC client|server EVTNUM RECIPIENT TEXT COUNT: opens a channel and
 *     broadcasts the event COUNT times, 300 ms apart. */
#include <qbx.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static qbx_status_t Open(uint32_t* channel, const char* facility, const char* kind, const char* name,
                         const uint8_t* events) {
  /* Each server gets a range of its own: 1000 keys from 1000 x its event. */
  static int32_t low, high;
  low = 1000 * (events && events[0] == QBX_EVTNUM_USER ? events[1] : 5);
  high = low + 999;
  const qbx_keyseg_t key = {QBX_KS_SIGNED, 4, 0, &low, &high};
  const int server = strcmp(kind, "server") == 0;
  qbx_status_t sts = qbx_open_channel(channel, server ? QBX_F_OPE_SERVER : QBX_F_OPE_CLIENT, facility, name, events,
                                      NULL, server ? 1 : 0, server ? &key : NULL);
  if (sts != QBX_STS_OK) return sts;
  char buffer[256];
  qbx_msgsb_t sb;
  uint32_t from = 0;
  const uint32_t list[] = {*channel, 0};
  for (;;) {
    sts = qbx_receive_message(&from, 0, list, buffer, sizeof buffer, 30000, &sb);
    if (sts != QBX_STS_OK) return sts;
    if (sb.msgtype == qbx_mt_opened) return QBX_STS_OK;
    if (sb.msgtype == qbx_mt_closed) return QBX_STS_CHANOTOPE;
  }
}

int main(int argc, char** argv) {
  uint32_t channel = 0;
  if (argc == 7 && strcmp(argv[1], "listen") == 0) {
    const int router = strcmp(argv[5], "QBX") == 0; /* the router's own events */
    const uint8_t user_events[] = {QBX_EVTNUM_USER, (uint8_t)atoi(argv[5]), QBX_EVTNUM_ENDLIST};
    const uint8_t router_events[] = {QBX_EVTNUM_QBX, QBX_EVTNUM_FACREADY, QBX_EVTNUM_TO, QBX_EVTNUM_SRRECOVERCMPL,
                                     QBX_EVTNUM_ENDLIST};
    const uint8_t* events = router ? router_events : user_events;
    qbx_status_t sts = Open(&channel, argv[2], argv[3], argv[4], events);
    if (sts != QBX_STS_OK) {
      printf("open: %s\n", qbx_error_text(sts));
      return 1;
    }
    printf("ready\n");
    fflush(stdout);
    const int seconds = atoi(argv[6]);
    char buffer[1024];
    qbx_msgsb_t sb;
    uint32_t from = 0;
    const uint32_t list[] = {channel, 0};
    for (int waited = 0; waited < seconds * 10;) {
      sts = qbx_receive_message(&from, 0, list, buffer, sizeof buffer - 1, 100, &sb);
      if (sts == QBX_STS_TIMOUT) {
        ++waited;
        continue;
      }
      if (sts != QBX_STS_OK) break;
      if (sb.msgtype == qbx_mt_qbx_event) {
        printf("router event %d\n", sb.evtnum);
        fflush(stdout);
      } else if (sb.msgtype == qbx_mt_closed) {
        printf("closed\n");
        fflush(stdout);
        break;
      } else if (sb.msgtype == qbx_mt_user_event) {
        buffer[sb.msglen] = 0;
        printf("event %d: %s\n", sb.evtnum, buffer);
        fflush(stdout);
      }
    }
    qbx_close_channel(channel, 0);
    return 0;
  }
  if (argc == 8 && strcmp(argv[1], "send") == 0) {
    qbx_status_t sts = Open(&channel, argv[2], argv[3], "SENDER", NULL);
    if (sts != QBX_STS_OK) {
      printf("open: %s\n", qbx_error_text(sts));
      return 1;
    }
    const int count = atoi(argv[7]);
    for (int i = 0; i < count; ++i) {
      sts = qbx_broadcast_event(channel, 0, argv[6], (uint32_t)strlen(argv[6]), (uint8_t)atoi(argv[4]), argv[5], NULL);
      if (sts != QBX_STS_OK) {
        printf("broadcast: %s\n", qbx_error_text(sts));
        return 1;
      }
      usleep(300000);
    }
    printf("sent\n");
    qbx_close_channel(channel, 0);
    return 0;
  }
  fprintf(stderr, "usage: listen FAC KIND NAME EVTNUM SECONDS | send FAC KIND EVTNUM RECIPIENT TEXT COUNT\n");
  return 2;
}
