// The older event-flag interface of an application: its calls are mapped onto
// the current channel calls, and an engine inside the process keeps the
// channels, transactions, pending requests and received messages behind
// them and completes the requests from the polling thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/api/api_chan.h"

#ifdef __cplusplus
extern "C" {
#endif

// Same layouts as the public QBX__TXSB, QBX__EVTMSK, QBX__ACCESS, QBX__EVT.
#pragma pack(push, 4)
typedef struct ios_txsb_t {
  uint32_t status;
  uint32_t overlay;
  uint8_t txid[8];
} ios_txsb_t;
#pragma pack(pop)

typedef union ios_evtmsk_t {
  struct {
    uint32_t mbz;
    uint32_t mask;
  } form1;
  struct {
    uint16_t len;
    uint16_t reserv;
    const void* evtadr;
  } form2;
} ios_evtmsk_t;

typedef struct ios_access_t {
  uint16_t length;
  uint16_t type;
  const char* accadr;
} ios_access_t;

typedef struct ios_evt_t {
  uint32_t argno, status, evtno;
  uint16_t ch, sparew;
  uint32_t facid, buflen;
  const void* bufadr;
} ios_evt_t;

typedef void (*ios_ast_t)(uint32_t);
typedef void (*ios_evtast_t)(ios_evt_t*);

// Older completion codes that the calls return themselves.
enum : uint32_t {
  IOS_CC_NORMAL = 1,
  IOS_CC_CHANOTOPE = 0x000B801A,
  IOS_CC_CHNOTACTIVE = 0x000B8022,
  IOS_CC_TXACTIVE = 0x000B802A,
  IOS_CC_NOCHANOPEN = 0x000B8032,
  IOS_CC_ABORTINPROG = 0x000B8042,
  IOS_CC_COMMITINPROG = 0x000B804A,
  IOS_CC_TRUNCATED = 0x000B8072,
  IOS_CC_INVCHANNEL = 0x000B8082,
  IOS_CC_INVFACNAM = 0x000B8092,
  IOS_CC_INVMESSAGE = 0x000B80A2,
  IOS_CC_INVBUFLEN = 0x000B80AA,
  IOS_CC_INVFLAGS = 0x000B80C2,
  IOS_CC_DEQ_COMMITTED = 0x000B80F2,
  IOS_CC_ABORT = 0x000B8128,
  IOS_CC_DCLNOTTERM = 0x000B8130,
  IOS_CC_SHUTDOWN = 0x000B8140,
  IOS_CC_ABORTPEND = 0x000B815B,
  IOS_CC_COMMIT_DEQ_PENDING = 0x000B8163,
  IOS_CC_COMMIT_REPLY_DISCARDED = 0x000B816B,
  IOS_CC_COMMIT = 0x000B8171,
  IOS_CC_STARTTX = 0x000B8641,
  IOS_CC_VOTETX = 0x000B8649,
  IOS_CC_STATXREC = 0x000B86F9,
};

// Status <-> older code, with the interface's own fallback rows.
uint32_t ios_set_status(qbx_status_t v3_status);
qbx_status_t ios_get_status(uint32_t v2_status);
// An event mask as the event-number list of qbx_open_channel (at most 131
// bytes; a null mask is user event 0).
void ios_set_evtnum(const ios_evtmsk_t* evtmsk, uint8_t all_events[131]);
// A time text: null or empty is no limit (-1), anything else 300,000 ms.
int ios_translate_time(const char* ptimeout_str, int32_t* ptimeout_ms);
// Whether a declaration through the older interface has been made.
int ios_declared(void);
// The text of an older completion code.
const char* ios_error_text(uint32_t code);

#ifdef __cplusplus
// The event mask of the Basic-callable forms.
typedef struct qbxvb_evtmsk_type {
  uint32_t usr_evt_00_31, usr_evt_32_63, qbx_evt_00_31, qbx_evt_32_63;
} qbxvb_evtmsk_type;
// The text buffer of qbxvb_error_text.
#define QBXVB_TEXT_LEN 256u

uint32_t qbxvb_dcl_tx_prc(uint8_t* efn, uint16_t* ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                          uint32_t astprm, const char* facility_name, const char* access, uint32_t evt_HWhnd,
                          void* evtbuffer, uint32_t evtbuflen, const qbxvb_evtmsk_type* vb_evtmsk,
                          const char* event_name);
uint32_t qbxvb_dcl_tx_prcw(uint8_t* efn, uint16_t* ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                           uint32_t astprm, const char* facility_name, const char* access, uint32_t evt_HWhnd,
                           void* evtbuffer, uint32_t evtbuflen, const qbxvb_evtmsk_type* vb_evtmsk,
                           const char* event_name);
uint32_t qbxvb_enq_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr, uint32_t astprm,
                      const void* bufadr, uint32_t buflen, const qbxvb_evtmsk_type* vb_evtmsk, uint32_t evtsts,
                      const char* evtnam);
uint32_t qbxvb_enq_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr, uint32_t astprm,
                       const void* bufadr, uint32_t buflen, const qbxvb_evtmsk_type* vb_evtmsk, uint32_t evtsts,
                       const char* evtnam);
uint32_t qbxvb_deq_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr, uint32_t astprm,
                      void* bufadr, uint32_t buflen);
uint32_t qbxvb_deq_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr, uint32_t astprm,
                       void* bufadr, uint32_t buflen);
uint32_t qbxvb_commit_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                         uint32_t astprm);
uint32_t qbxvb_commit_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                          uint32_t astprm);
uint32_t qbxvb_abort_tx(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                        uint32_t astprm, uint32_t rsnsts);
uint32_t qbxvb_abort_txw(uint8_t* efn, uint16_t ch, uint32_t flags, ios_txsb_t* txsb, ios_ast_t astadr,
                         uint32_t astprm, uint32_t rsnsts);
uint32_t qbxvb_start_tx(uint32_t channel, uint32_t flags, ios_txsb_t* txsb, const char* timeout);
uint32_t qbxvb_error_text(uint32_t err_sts, char* astr);

// The engine's blocks as the type registry knows them (2701 to 2704).
typedef struct ios_txcb_t {
  int32_t tx_state;
  uint32_t tid[7];
  int32_t tx_sts_data_status;
  uint32_t tx_sts_data_reason;
} ios_txcb_t;
typedef struct ios_trcb_t {
  void* efn;
  uint32_t srtp, astprm, rsnsts, numseg;
  void* access;
  void* bufadr;
  uint32_t buflen;
  void* dtxid;
  uint32_t dcl_flags;
  void* p_keyseg;
  void* astadr;
  void* evtast;
  void* evtmsk;
  void* txsb;
  uint32_t whnd, enq_flags;
  ios_txcb_t* txcb;
} ios_trcb_t;
typedef struct ios_ccb_t {
  uint32_t rel_chid;
  int32_t ch_state;
  uint32_t chid;
  void* p_keyseg;
  void* p_access;
  void* evtmsk;
  void* evtast;
  uint32_t evt_HWhnd;
  void* evtbuffer;
  uint32_t evtbuflen;
  uint32_t chan_flags;
  ios_txcb_t* cur_txn;
  char facnam[64];
} ios_ccb_t;
typedef struct ios_msg_t {
  void* pmsg;
  uint32_t msgsb[11];
  uint32_t msg_flag;
} ios_msg_t;
// Registers the four block types (at the first declaration).
void ios_init_ddc_data(void);

// The engine's private counters: the tag "QBX IOS cntrs", then the counts.
typedef struct _ios_prv_cntr_t {
  char ios_tag[16];
  uint32_t ios_cn_cr_ccb, ios_cn_dl_ccb, ios_cn_cr_trcb, ios_cn_dl_trcb, ios_cn_cr_txcb, ios_cn_dl_txcb,
      ios_cn_call_wakeup, ios_cn_recv_msg, ios_cn_cr_msg, ios_cn_prc_msg, ios_cn_dl_msg, ios_cn_call_sync,
      ios_cn_call_sync_done, ios_cn_call_pm, ios_cn_call_pm_done, ios_cn_messages, ios_cn_messages_max;
} ios_prv_cntr_t;
void ios_get_private_counters(ios_prv_cntr_t* out);
// 1 while the polling thread runs the engine's wake-up (its completions
// included), else 0.
int ios_inside_wakeup(void);

}  // extern "C"
static_assert(sizeof(ios_txsb_t) == 16, "status block");
#endif
