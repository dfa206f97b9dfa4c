/* A server for the crash tests of the transaction manager: serves one key
 * range of a 4-byte integer and keeps a ledger of the transactions it has
 * applied, one transaction id a line, so that a transaction offered again
 * (marked uncertain after a crash) is applied once. While the hold file
 * exists it keeps its vote back; while HOLDFILE.idle exists it stays between
 * calls, in its own code, from its next return on (a receive waits at most
 * a second). Prints what it sees, a line each. With
 * "shadow" at the end it serves the range as one of a shadow pair and
 * answers each message with its own bytes. With "reply" it answers each
 * message so too, its reply held back like its vote while the hold file
 * exists, and prints the reply's status. With "reopen" it outlives its
 * engine, as a server that an operator does not restart does: when its
 * channel ends (closed, or a call fails) it opens it again, trying for up
 * to 400 seconds, and serves on.
 *
 * crash_server FACILITY LOW HIGH LEDGER HOLDFILE [shadow] [reply] [reopen] */
#include <qbx.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void tid_text(const qbx_tid_t* t, char* out) {
  int i;
  for (i = 0; i < 7; ++i) sprintf(out + i * 8, "%08x", (unsigned)t->tid32[i]);
}

/* Waits while the hold file exists. */
static void held(const char* hold) {
  while (access(hold, F_OK) == 0) usleep(20000);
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

/* Opens the server's channel; with `patient`, tries again for up to 400
 * seconds while no engine takes it. */
static qbx_status_t open_channel(const char* facility, uint32_t flags, const qbx_keyseg_t* key, int patient,
                                 uint32_t* channel) {
  const time_t give_up = time(NULL) + 400;
  qbx_status_t sts;
  for (;;) {
    sts = qbx_open_channel(channel, flags, facility, NULL, NULL, NULL, 1, key);
    if (sts == QBX_STS_OK || !patient || time(NULL) > give_up) return sts;
    usleep(200000);
  }
}

int main(int argc, char** argv) {
  int shadow = 0, reply = 0, reopen = 0, i;
  for (i = 6; i < argc; ++i) {
    if (strcmp(argv[i], "shadow") == 0) shadow = 1;
    else if (strcmp(argv[i], "reply") == 0) reply = 1;
    else if (strcmp(argv[i], "reopen") == 0) reopen = 1;
    else argc = 0;
  }
  if (argc < 6) {
    fprintf(stderr, "usage: crash_server FACILITY LOW HIGH LEDGER HOLDFILE [shadow] [reply] [reopen]\n");
    return 2;
  }
  const int32_t low = atoi(argv[2]), high = atoi(argv[3]);
  const char* ledger = argv[4];
  const char* hold = argv[5];
  char idle[4096];
  snprintf(idle, sizeof idle, "%s.idle", hold);
  const qbx_keyseg_t key = {QBX_KS_SIGNED, 4, 0, &low, &high};
  uint32_t channel = 0;
  uint32_t flags = QBX_F_OPE_SERVER | QBX_F_OPE_ACCEPT_EXPLICIT | QBX_F_OPE_PREPARE_EXPLICIT;
  if (shadow) flags |= QBX_F_OPE_SHADOW;
  char buffer[1024];
  qbx_msgsb_t msgsb;
  uint32_t from = 0;
  char tid[64];
  qbx_status_t sts;
reopened:
  sts = open_channel(argv[1], flags, &key, reopen, &channel);
  if (sts != QBX_STS_OK) {
    printf("OPEN FAILED %s\n", qbx_error_text(sts));
    return 1;
  }
  printf("SERVING %d-%d\n", low, high);
  fflush(stdout);
  const uint32_t channels[] = {channel, 0};
  for (;;) {
    sts = qbx_receive_message(&from, 0, channels, buffer, sizeof buffer, 1000, &msgsb);
    /* Between calls, in its own code, while the idle file exists. */
    if (access(idle, F_OK) == 0) {
      printf("IDLE\n");
      fflush(stdout);
      while (access(idle, F_OK) == 0) usleep(20000);
    }
    if (sts == QBX_STS_TIMOUT) continue;
    if (sts != QBX_STS_OK) break;
    tid_text(&msgsb.tid, tid);
    switch (msgsb.msgtype) {
      case qbx_mt_msg1:
      case qbx_mt_msg1_uncertain:
      case qbx_mt_msgn:
        printf("%s %s\n",
               msgsb.msgtype == qbx_mt_msg1 ? "MSG1" : msgsb.msgtype == qbx_mt_msgn ? "MSGN" : "UNCERTAIN", tid);
        if (reply) {
          fflush(stdout);
          held(hold);
        }
        if (shadow || reply) sts = qbx_reply_to_client(channel, 0, buffer, msgsb.msglen, NULL);
        if (reply) printf("REPLIED %s %s\n", tid, qbx_error_text(sts));
        break;
      case qbx_mt_prepare:
        printf("PREPARE %s\n", tid);
        fflush(stdout);
        held(hold);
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
        memcpy(&sts, buffer, msgsb.msglen >= 4 ? 4 : 0);
        printf("CLOSED %s\n", msgsb.msglen >= 4 ? qbx_error_text(sts) : "");
        fflush(stdout);
        if (!reopen) return 1;
        usleep(200000);
        goto reopened;
      default:
        printf("TYPE %d %s\n", (int)msgsb.msgtype, tid);
        break;
    }
    fflush(stdout);
  }
  printf("ENDED %s\n", qbx_error_text(sts));
  fflush(stdout);
  if (reopen) {
    qbx_close_channel(channel, 0);
    usleep(200000);
    goto reopened;
  }
  return 1;
}
