/* An example server: serves a facility for a key range of a 4-byte integer
 * at the start of each message (0 to 999 unless given), answers each
 * message with its own text and votes when asked to prepare: it rejects a
 * transaction one of whose messages says "reject" and accepts any other.
 * It prints what it sees: "msg", "prepare", "accepted" or "rejected" with
 * the transaction id. With "shadow" after the key range it serves the range
 * as one of a shadow pair (a server on another node serves it too, and the
 * router runs every transaction on both).
 *
 * Its work is its ledger: the file named after the key range (else
 * FACILITY_LOW_HIGH.ledger in the current folder), one transaction id a
 * line as the example programs print it, each written once the transaction
 * is accepted. After its node's engine was restarted, a transaction the
 * engine had voted for comes again to a new server as
 * qbx_mt_msg1_uncertain: an earlier server may already have applied it.
 * The server looks in its ledger and applies such a transaction only when
 * it is not there ("accepted again" when it is). A real server does the
 * same with its own data: it keeps the transaction id with the work, in
 * the same write, and looks it up for an uncertain first message.
 *
 *   qbx_example_server [facility [low high [shadow] [ledger]]] */
#include <qbx.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* A transaction id as the example programs print it: its seven words in
 * hexadecimal, separated by commas. */
static int tid_text(const qbx_tid_t* tid, char* text, size_t size) {
  int len = 0;
  for (int i = 0; i < 7; ++i) len += snprintf(text + len, size - (size_t)len, "%s%x", i ? "," : "", tid->tid32[i]);
  return len;
}

static void print_tid(const char* what, const qbx_tid_t* tid) {
  char text[80];
  tid_text(tid, text, sizeof text);
  printf("%s %s\n", what, text);
  fflush(stdout);
}

/* Whether the ledger has a line that is the transaction's id: 1, 0, or -1
 * when it cannot be read. */
static int in_ledger(int ledger, const qbx_tid_t* tid) {
  char want[80], buffer[4096];
  const size_t len = (size_t)tid_text(tid, want, sizeof want - 1);
  want[len] = '\n';
  /* The column of the next byte of the line, and whether the line so far
   * is the id's beginning. */
  size_t column = 0;
  int same = 1;
  for (off_t at = 0;;) {
    const ssize_t got = pread(ledger, buffer, sizeof buffer, at);
    if (got <= 0) return got < 0 ? -1 : 0;
    at += got;
    for (ssize_t i = 0; i < got; ++i) {
      same = same && column <= len && want[column] == buffer[i];
      ++column;
      if (buffer[i] != '\n') continue;
      if (same) return 1;
      column = 0;
      same = 1;
    }
  }
}

/* Applies the transaction: its id, a line at the end of the ledger. */
static int apply(int ledger, const qbx_tid_t* tid) {
  char line[80];
  const int len = tid_text(tid, line, sizeof line - 1);
  line[len] = '\n';
  return write(ledger, line, (size_t)len + 1) == (ssize_t)len + 1 ? 0 : -1;
}

int main(int argc, char** argv) {
  const char* facility = argc > 1 ? argv[1] : "EXAMPLE";
  const int32_t low = argc > 3 ? (int32_t)strtol(argv[2], NULL, 10) : 0;
  const int32_t high = argc > 3 ? (int32_t)strtol(argv[3], NULL, 10) : 999;
  int shadow = 0;
  const char* ledger_name = NULL;
  for (int i = 4; i < argc; ++i) {
    if (strcmp(argv[i], "shadow") == 0) shadow = 1;
    else ledger_name = argv[i];
  }
  char default_name[128];
  if (!ledger_name) {
    if (strchr(facility, '/') ||
        snprintf(default_name, sizeof default_name, "%s_%d_%d.ledger", facility, (int)low, (int)high) >=
            (int)sizeof default_name) {
      fprintf(stderr, "facility %s: name the ledger\n", facility);
      return 1;
    }
    ledger_name = default_name;
  }
  /* (Never through a link: the ledger is this server's own file.) */
  const int ledger = open(ledger_name, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (ledger < 0) {
    fprintf(stderr, "ledger %s: %s\n", ledger_name, strerror(errno));
    return 1;
  }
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
  /* Of the current transaction: a message said "reject"; it was applied
   * before (found in the ledger for an uncertain first message). */
  int reject = 0, applied = 0;
  for (;;) {
    sts = qbx_receive_message(&from, 0, channels, buffer, sizeof buffer, QBX_NO_TIMOUTMS, &msgsb);
    if (sts != QBX_STS_OK) break;
    switch (msgsb.msgtype) {
      case qbx_mt_msg1:
      case qbx_mt_msg1_uncertain:
      case qbx_mt_msgn:
        if (msgsb.msgtype != qbx_mt_msgn) {
          reject = 0;
          applied = msgsb.msgtype == qbx_mt_msg1_uncertain ? in_ledger(ledger, &msgsb.tid) : 0;
          if (applied < 0) {
            fprintf(stderr, "ledger %s: %s\n", ledger_name, strerror(errno));
            return 1;
          }
        }
        if (msgsb.msglen > 4) {
          const char* text = buffer + 4;
          const size_t len = strnlen(text, msgsb.msglen - 4);
          if (len == 6 && memcmp(text, "reject", 6) == 0) reject = 1;
          printf("msg %.*s ", (int)len, text);
        }
        print_tid(msgsb.msgtype != qbx_mt_msg1_uncertain ? "tid" : applied ? "uncertain, applied" : "uncertain", &msgsb.tid);
        sts = qbx_reply_to_client(channel, 0, buffer, msgsb.msglen, NULL);
        break;
      case qbx_mt_prepare:
        print_tid("prepare", &msgsb.tid);
        /* A transaction applied before has committed: the vote stays yes. */
        sts = reject && !applied ? qbx_reject_tx(channel, 0, 1) : qbx_accept_tx(channel, 0, 0);
        break;
      case qbx_mt_accepted:
        if (applied) {
          print_tid("accepted again", &msgsb.tid);
        } else if (apply(ledger, &msgsb.tid) == 0) {
          print_tid("accepted", &msgsb.tid);
        } else {
          fprintf(stderr, "ledger %s: %s\n", ledger_name, strerror(errno));
          return 1;
        }
        applied = 0;
        break;
      case qbx_mt_rejected:
        print_tid("rejected", &msgsb.tid);
        applied = 0;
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
