/* An example client on the older event-flag interface: declares itself a
 * requester of a facility, then runs two transactions, each sending one
 * message (a 4-byte key, 42, and a text) and reading the server's reply;
 * it commits the first and aborts the second. */
#include <qbx.h>
#include <stdio.h>
#include <string.h>

#define CC_COMMIT 0x000B8171u /* the transaction committed */

static volatile int completions = 0;

static void on_commit(uint32_t astprm) { completions += (int)astprm; }

static int failed(const char* what, uint32_t cc, const QBX__TXSB* txsb) {
  fprintf(stderr, "%s: %#x (status block %#x): %s\n", what, cc, txsb->QBX_L_TXSB_STATUS,
          qbx_error_text((qbx_status_t)(txsb->QBX_L_TXSB_STATUS ? txsb->QBX_L_TXSB_STATUS : cc)));
  return 1;
}

int main(int argc, char** argv) {
  const char* facility = argc > 1 ? argv[1] : "EXAMPLE";
  uint8_t efn = 0;
  uint16_t ch = 0;
  QBX__TXSB txsb;
  uint32_t cc = qbx_dcl_tx_prcw(&efn, &ch, QBX_M_DCL_REQUESTER, &txsb, NULL, 0, facility, NULL, NULL, NULL, NULL,
                                NULL, NULL);
  if (cc != 1 || txsb.QBX_L_TXSB_STATUS != 1) return failed("declare", cc, &txsb);
  for (int round = 0; round < 2; ++round) {
    cc = (uint32_t)qbx_start_tx(ch, 0, &txsb, (const char*)NULL);
    if (cc != 1) return failed("start", cc, &txsb);
    struct {
      int32_t key;
      char text[8];
    } request = {42, ""};
    strcpy(request.text, round == 0 ? "commit" : "abort");
    cc = qbx_enq_txw(&efn, ch, 0, &txsb, NULL, 0, &request, (uint16_t)sizeof request, NULL, 0, NULL);
    if (cc != 1 || txsb.QBX_L_TXSB_STATUS != 1) return failed("enqueue", cc, &txsb);
    char reply[64] = {0};
    cc = qbx_deq_txw(&efn, ch, 0, &txsb, NULL, 0, reply, (uint16_t)(sizeof reply - 1));
    if (cc != 1 || txsb.QBX_L_TXSB_STATUS != 1) return failed("dequeue", cc, &txsb);
    if (txsb.QBX_R_DATLEN_FACID_OVERLAY.QBX_L_TXSB_DATLEN > 4) printf("reply: %s\n", reply + 4);
    if (round == 0) {
      cc = qbx_commit_txw(&efn, ch, 0, &txsb, on_commit, 1);
      if (cc != 1 || txsb.QBX_L_TXSB_STATUS != CC_COMMIT) return failed("commit", cc, &txsb);
      printf("committed, completion routine called %d time(s)\n", completions);
    } else {
      cc = qbx_abort_txw(&efn, ch, 0, &txsb, NULL, 0, 0);
      if (cc != 1 || txsb.QBX_L_TXSB_STATUS != 1) return failed("abort", cc, &txsb);
      printf("aborted\n");
    }
    fflush(stdout);
  }
  cc = qbx_dcl_tx_prc(&efn, &ch, QBX_M_DCL_SHUTDOWN, &txsb, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
  if (cc != 1) return failed("shutdown", cc, &txsb);
  printf("shut down\n");
  return 0;
}
