/* An example client: opens a client channel to a facility and sends one
 * transaction, a message per key and text given (a 4-byte key and the
 * text; 42 and "hello" when none is given), each after the reply to the one
 * before, the last one accepting. Prints each reply, the transaction id and
 * the outcome with its status: "accepted", "rejected", or "outcome unknown"
 * when the router could not learn it. When no answer comes in time it says
 * what it was waiting for and what became of the transaction.
 *
 *   qbx_example_client [facility [key text]...] */
#include <qbx.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct request {
  int32_t key;
  char text[16];
};

static qbx_status_t send_request(uint32_t channel, const char* key, const char* text, int last) {
  struct request request;
  memset(&request, 0, sizeof request);
  request.key = (int32_t)strtol(key, NULL, 10);
  strncpy(request.text, text, sizeof request.text - 1);
  return qbx_send_to_server(channel, last ? QBX_F_SEN_ACCEPT : 0, &request, sizeof request, NULL);
}

static void print_outcome(const char* what, const char* buffer, const qbx_msgsb_t* msgsb) {
  printf("%s\n", what);
  printf("tid ");
  for (int i = 0; i < 7; ++i) printf("%s%x", i ? "," : "", msgsb->tid.tid32[i]);
  printf("\n");
  if (msgsb->msglen >= 4) {
    qbx_status_t status;
    memcpy(&status, buffer, sizeof status);
    printf("status %s\n", qbx_error_text(status));
  }
}

int main(int argc, char** argv) {
  const char* facility = argc > 1 ? argv[1] : "EXAMPLE";
  static const char* const fallback[] = {"42", "hello"};
  const char* const* pairs = argc > 3 ? (const char* const*)argv + 2 : fallback;
  const int nr_pairs = argc > 3 ? (argc - 2) / 2 : 1;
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
  int done = 0, sent = 0, opened = 0;
  while (!done) {
    /* Three minutes for each answer. The channel opens once a server of
     * the facility is there: while the facility's only backend recovers
     * after a crash, until it has started again. A reply or the outcome
     * can wait for a backend's recovery too; a router that cannot reach a
     * backend which voted gives up on the transaction within two minutes
     * and says so. */
    const uint32_t wait_s = 180;
    sts = qbx_receive_message(&from, 0, channels, buffer, sizeof buffer, wait_s * 1000, &msgsb);
    if (sts == QBX_STS_TIMOUT) {
      if (!opened)
        fprintf(stderr, "facility %s: channel not opened in %u s (no server of the facility is available);"
                        " no transaction was started\n", facility, wait_s);
      else if (sent < nr_pairs)
        fprintf(stderr, "facility %s: no reply in %u s; the transaction is rejected as the channel closes\n",
                facility, wait_s);
      else
        fprintf(stderr, "facility %s: no outcome in %u s; the router still decides the transaction"
                        " and reports it in the frontend's operator log\n", facility, wait_s);
    }
    if (sts != QBX_STS_OK) break;
    switch (msgsb.msgtype) {
      case qbx_mt_opened:
        opened = 1;
        /* fall through */
      case qbx_mt_reply:
        if (msgsb.msgtype == qbx_mt_reply && msgsb.msglen > 4)
          printf("reply: %.*s\n", (int)strnlen(buffer + 4, msgsb.msglen - 4), buffer + 4);
        fflush(stdout);
        if (sent < nr_pairs) {
          sts = send_request(channel, pairs[2 * sent], pairs[2 * sent + 1], sent + 1 == nr_pairs);
          ++sent;
          if (sts != QBX_STS_OK) done = 1;
        }
        break;
      case qbx_mt_accepted:
        print_outcome("accepted", buffer, &msgsb);
        done = 1;
        break;
      case qbx_mt_rejected: {
        /* "Commit status unknown": the router gave up while a backend that
         * may have committed on its own could not be reached. Not an abort:
         * the servers' data tell whether the work was done (the example
         * server's ledger holds the transaction id once it applied it). */
        qbx_status_t status = QBX_STS_OK;
        if (msgsb.msglen >= 4) memcpy(&status, buffer, sizeof status);
        print_outcome(status == QBX_STS_COMSTAUNO ? "outcome unknown" : "rejected", buffer, &msgsb);
        done = 1;
        break;
      }
      case qbx_mt_closed: {
        /* The channel was not opened, or was closed by the router. */
        qbx_status_t status = QBX_STS_OK;
        if (msgsb.msglen >= 4) memcpy(&status, buffer, sizeof status);
        fprintf(stderr, "facility %s: channel closed: %s\n", facility, qbx_error_text(status));
        return 1;
      }
      default:
        break;
    }
  }
  if (sts != QBX_STS_OK) fprintf(stderr, "%s\n", qbx_error_text(sts));
  qbx_close_channel(channel, 0);
  return sts == QBX_STS_OK ? 0 : 1;
}
