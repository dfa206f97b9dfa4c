/* The router's application interface: the calls a client or server program
 * makes, with their types, flags and statuses. Link with libzentrix.so. */
#ifndef QBX_H
#define QBX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A status: subsystem in bits 0-4, severity in bits 5-7, message number in
 * bits 16-31. A failure is negative. */
typedef int32_t qbx_status_t;

/* Transaction id: seven 32-bit words. */
typedef struct qbx_tid_t {
  uint32_t tid32[7];
} qbx_tid_t;

/* Filled by qbx_receive_message. */
#pragma pack(push, 4)
typedef struct qbx_msgsb_t {
  int32_t msgtype;
  void* usrhdl;
  uint32_t msglen;
  qbx_tid_t tid;
  uint8_t evtnum;
  uint8_t spare[3];
} qbx_msgsb_t;
#pragma pack(pop)

/* The data of an accepted, rejected, opened or closed message: the status
 * (for a closed message the reason the channel was closed) and a reason. */
typedef struct qbx_status_data_t {
  qbx_status_t status;
  uint32_t reason;
} qbx_status_data_t;

/* A key segment of a server channel. */
typedef struct qbx_keyseg_t {
  int32_t ks_type; /* QBX_KS_... */
  uint32_t ks_length;
  uint32_t ks_offset;
  const void* ks_lo_bound;
  const void* ks_hi_bound;
} qbx_keyseg_t;

enum { QBX_KS_SIGNED = 0, QBX_KS_UNSIGNED = 1, QBX_KS_STRING = 2 };

/* Message types, in qbx_msgsb_t.msgtype.
 *
 * qbx_mt_opened: the channel that qbx_open_channel answered is ready. The
 *   open itself returns at once; a program receives this message on the
 *   channel before it sends anything on it (qbx_send_to_server and the rest).
 * qbx_mt_closed: the channel is closed (by qbx_close_channel, by its engine,
 *   or because its engine went away) and its number is free again. When the
 *   engine went away the message holds the status QBX_STS_ACPNOTVIA (a
 *   qbx_status_t) and a second word 0; a program opens a new channel once an
 *   engine runs again. */
enum {
  qbx_mt_msg1 = 0,
  qbx_mt_msgn = 1,
  qbx_mt_msg1_uncertain = 2,
  qbx_mt_reply = 3,
  qbx_mt_prepare = 4,
  qbx_mt_qbx_event = 5,
  qbx_mt_user_event = 6,
  qbx_mt_accepted = 7,
  qbx_mt_rejected = 8,
  qbx_mt_opened = 9,
  qbx_mt_closed = 10,
  qbx_mt_request_info = 11,
  qbx_mt_set_info = 12,
  qbx_mt_rettosend = 13,
  qbx_mt_tid = 14,
  qbx_mt_credit = 15
};

/* Open flags. */
#define QBX_F_OPE_CLIENT 0x001u
#define QBX_F_OPE_SERVER 0x002u
#define QBX_F_OPE_ACCEPT_EXPLICIT 0x004u
#define QBX_F_OPE_TR_CALL_OUT 0x010u
#define QBX_F_OPE_BE_CALL_OUT 0x020u
#define QBX_F_OPE_SHADOW 0x040u
#define QBX_F_OPE_NOSTANDBY 0x080u
#define QBX_F_OPE_NOCONCURRENT 0x100u
#define QBX_F_OPE_PREPARE_EXPLICIT 0x200u

/* Transaction flags. */
#define QBX_F_SEN_ACCEPT 0x01u
#define QBX_F_SEN_EXPENDABLE 0x02u
#define QBX_F_SEN_READONLY 0x04u
#define QBX_F_SEN_RETURN_TO_SENDER 0x08u
#define QBX_F_SEN_FORGET 0x10u
#define QBX_F_REP_ACCEPT 0x01u
#define QBX_F_ACC_FORGET 0x01u
#define QBX_F_REJ_RETRY 0x01u

/* Event number lists. */
#define QBX_EVTNUM_USER 252
#define QBX_EVTNUM_QBX 253
#define QBX_EVTNUM_TO 254
#define QBX_EVTNUM_ENDLIST 255

/* The router's own events (message type qbx_mt_qbx_event). */
#define QBX_EVTNUM_FACREADY 96
#define QBX_EVTNUM_FACDEAD 97
#define QBX_EVTNUM_FERTRGAIN 98
#define QBX_EVTNUM_FERTRLOSS 99
#define QBX_EVTNUM_RTRBEGAIN 100
#define QBX_EVTNUM_RTRBELOSS 101
#define QBX_EVTNUM_KEYRANGEGAIN 102
#define QBX_EVTNUM_KEYRANGELOSS 103
#define QBX_EVTNUM_BERTRGAIN 104
#define QBX_EVTNUM_BERTRLOSS 105
#define QBX_EVTNUM_RTRFEGAIN 106
#define QBX_EVTNUM_RTRFELOSS 107
#define QBX_EVTNUM_SRPRIMARY 108
#define QBX_EVTNUM_SRSTANDBY 109
#define QBX_EVTNUM_SRSECONDARY 110
#define QBX_EVTNUM_SRSHADOWLOST 111
#define QBX_EVTNUM_SRSHADOWGAIN 112
#define QBX_EVTNUM_SRRECOVERCMPL 113

/* Special argument values. */
#define QBX_ANYCHAN ((uint32_t*)(intptr_t)-1)
#define QBX_NO_TIMOUTMS 0xFFFFFFFFu
#define QBX_NO_JOINCHAN 0xFFFFFFFFu

/* Statuses. */
#define QBX_STS_MAKE(num, sev) \
  ((qbx_status_t)(((uint32_t)(uint16_t)(int16_t)(num) << 16) | ((uint32_t)(sev) << 5) | 26u))
#define QBX_STS_CLOSEPEND          QBX_STS_MAKE(-349, 4)
#define QBX_STS_INVDSDEF           QBX_STS_MAKE(-348, 4)
#define QBX_STS_CHNOTACTIVE        QBX_STS_MAKE(-347, 4)
#define QBX_STS_LOCKFAIL           QBX_STS_MAKE(-346, 4)
#define QBX_STS_CNTCRJOU           QBX_STS_MAKE(-345, 4)
#define QBX_STS_JOUNOTAVA          QBX_STS_MAKE(-344, 4)
#define QBX_STS_DTXNOSUCHRM        QBX_STS_MAKE(-343, 4)
#define QBX_STS_DTXRMEXISTS        QBX_STS_MAKE(-342, 4)
#define QBX_STS_DTXTOOMANYRMS      QBX_STS_MAKE(-341, 4)
#define QBX_STS_LOADLIBFAIL        QBX_STS_MAKE(-340, 4)
#define QBX_STS_INVARGPTR          QBX_STS_MAKE(-339, 4)
#define QBX_STS_DTXCLOSEFAIL       QBX_STS_MAKE(-338, 4)
#define QBX_STS_DTXERROR           QBX_STS_MAKE(-337, 4)
#define QBX_STS_ACPINSRES          QBX_STS_MAKE(-336, 4)
#define QBX_STS_DTXSETFAIL         QBX_STS_MAKE(-335, 4)
#define QBX_STS_DTXINQUIREFAIL     QBX_STS_MAKE(-334, 4)
#define QBX_STS_DTXRECOVDONE       QBX_STS_MAKE(-333, 4)
#define QBX_STS_DTXRECOV           QBX_STS_MAKE(-332, 4)
#define QBX_STS_TEMPLATE_NOT_FE    QBX_STS_MAKE(-331, 4)
#define QBX_STS_DISKMNTVER         QBX_STS_MAKE(-330, 4)
#define QBX_STS_DISKALL            QBX_STS_MAKE(-329, 4)
#define QBX_STS_DISKSWL            QBX_STS_MAKE(-328, 4)
#define QBX_STS_DISKMOUFOR         QBX_STS_MAKE(-327, 4)
#define QBX_STS_DISKNOTMOU         QBX_STS_MAKE(-326, 4)
#define QBX_STS_DISKSSM            QBX_STS_MAKE(-325, 4)
#define QBX_STS_ACCERR             QBX_STS_MAKE(-324, 4)
#define QBX_STS_PRTWAITJNL         QBX_STS_MAKE(-323, 4)
#define QBX_STS_OVERFLOW           QBX_STS_MAKE(-322, 4)
#define QBX_STS_INVCONTXT          QBX_STS_MAKE(-321, 4)
#define QBX_STS_NOTSAMOBJ          QBX_STS_MAKE(-320, 4)
#define QBX_STS_NOMORETXI          QBX_STS_MAKE(-319, 4)
#define QBX_STS_NOCHANOPEN         QBX_STS_MAKE(-318, 4)
#define QBX_STS_PRTEND             QBX_STS_MAKE(-317, 4)
#define QBX_STS_LRCERROR           QBX_STS_MAKE(-316, 4)
#define QBX_STS_SHUTDOWN           QBX_STS_MAKE(-315, 4)
#define QBX_STS_DCLNOTTERM         QBX_STS_MAKE(-314, 4)
#define QBX_STS_COMMITINPROG       QBX_STS_MAKE(-313, 4)
#define QBX_STS_ABORTINPROG        QBX_STS_MAKE(-312, 4)
#define QBX_STS_DTXROLLBACKFAIL    QBX_STS_MAKE(-311, 4)
#define QBX_STS_DTXCOMMITFAIL      QBX_STS_MAKE(-310, 4)
#define QBX_STS_DTXPREPAREFAIL     QBX_STS_MAKE(-309, 4)
#define QBX_STS_DTXSTARTFAIL       QBX_STS_MAKE(-308, 4)
#define QBX_STS_DTXOPENFAIL        QBX_STS_MAKE(-307, 4)
#define QBX_STS_DTXFAIL            QBX_STS_MAKE(-306, 4)
#define QBX_STS_REPLYDIFF          QBX_STS_MAKE(-305, 4)
#define QBX_STS_IOSNOTSUPP         QBX_STS_MAKE(-304, 4)
#define QBX_STS_INVKEYFMT          QBX_STS_MAKE(-303, 4)
#define QBX_STS_UNRECOGMSGFMT      QBX_STS_MAKE(-302, 4)
#define QBX_STS_BADKSDORDERING     QBX_STS_MAKE(-301, 4)
#define QBX_STS_INCONSTMSGFMT      QBX_STS_MAKE(-300, 4)
#define QBX_STS_MSGFMTTOOSHORT     QBX_STS_MAKE(-299, 4)
#define QBX_STS_BEREPLAYQDELETED   QBX_STS_MAKE(-298, 4)
#define QBX_STS_ROUTERUNAVAILTMO   QBX_STS_MAKE(-297, 4)
#define QBX_STS_TIO_BADROWCOL      QBX_STS_MAKE(-296, 4)
#define QBX_STS_TIOSYS_FAILURE     QBX_STS_MAKE(-295, 4)
#define QBX_STS_NOOUTSTND          QBX_STS_MAKE(-294, 4)
#define QBX_STS_TOOMANCHN          QBX_STS_MAKE(-293, 4)
#define QBX_STS_BADDSKWRI          QBX_STS_MAKE(-292, 4)
#define QBX_STS_NONPRINTBLE        QBX_STS_MAKE(-291, 4)
#define QBX_STS_NOVALU             QBX_STS_MAKE(-290, 4)
#define QBX_STS_ERRACCDIR          QBX_STS_MAKE(-289, 4)
#define QBX_STS_VALTOOBIG          QBX_STS_MAKE(-288, 4)
#define QBX_STS_KNLEXECFAIL        QBX_STS_MAKE(-287, 4)
#define QBX_STS_BADOUTFIL          QBX_STS_MAKE(-286, 4)
#define QBX_STS_NODEFDEV           QBX_STS_MAKE(-285, 4)
#define QBX_STS_TXACTIVE           QBX_STS_MAKE(-284, 4)
#define QBX_STS_TXALRACC           QBX_STS_MAKE(-283, 4)
#define QBX_STS_AMBROUNAM          QBX_STS_MAKE(-282, 4)
#define QBX_STS_UNRROUNAM          QBX_STS_MAKE(-281, 4)
#define QBX_STS_HLBNCPTBL          QBX_STS_MAKE(-280, 4)
#define QBX_STS_CHAALROPE          QBX_STS_MAKE(-279, 4)
#define QBX_STS_INVMSGSIZE         QBX_STS_MAKE(-278, 4)
#define QBX_STS_INVMESSAGE         QBX_STS_MAKE(-277, 4)
#define QBX_STS_MSGTOOBIG          QBX_STS_MAKE(-276, 4)
#define QBX_STS_MONCMPERR          QBX_STS_MAKE(-275, 4)
#define QBX_STS_RQINODATA          QBX_STS_MAKE(-274, 4)
#define QBX_STS_SELVALNOTFND       QBX_STS_MAKE(-273, 4)
#define QBX_STS_EMPTYREQ           QBX_STS_MAKE(-272, 4)
#define QBX_STS_FLDNFND            QBX_STS_MAKE(-271, 4)
#define QBX_STS_NOTHLIST           QBX_STS_MAKE(-270, 4)
#define QBX_STS_TOOMANYSELITM      QBX_STS_MAKE(-269, 4)
#define QBX_STS_CLASSREQ           QBX_STS_MAKE(-268, 4)
#define QBX_STS_NOCLASS            QBX_STS_MAKE(-267, 4)
#define QBX_STS_ITMLSTTOOBIG       QBX_STS_MAKE(-266, 4)
#define QBX_STS_RBRKMISS           QBX_STS_MAKE(-265, 4)
#define QBX_STS_PFLVNFND           QBX_STS_MAKE(-264, 4)
#define QBX_STS_CLSNFND            QBX_STS_MAKE(-263, 4)
#define QBX_STS_CTXNACC            QBX_STS_MAKE(-262, 4)
#define QBX_STS_INVGETITMS         QBX_STS_MAKE(-261, 4)
#define QBX_STS_INVSELLEN          QBX_STS_MAKE(-260, 4)
#define QBX_STS_INVSELVAL          QBX_STS_MAKE(-259, 4)
#define QBX_STS_INVSELITM          QBX_STS_MAKE(-258, 4)
#define QBX_STS_TXTIMOUT           QBX_STS_MAKE(-257, 4)
#define QBX_STS_REQABOREP          QBX_STS_MAKE(-256, 4)
#define QBX_STS_CHANOTOPE          QBX_STS_MAKE(-255, 4)
#define QBX_STS_INVFL4SRV          QBX_STS_MAKE(-254, 4)
#define QBX_STS_INVFL4CLI          QBX_STS_MAKE(-253, 4)
#define QBX_STS_INVOP4SRV          QBX_STS_MAKE(-252, 4)
#define QBX_STS_INVOP4CLI          QBX_STS_MAKE(-251, 4)
#define QBX_STS_INVDEVNAM          QBX_STS_MAKE(-250, 4)
#define QBX_STS_TOOMANDIS          QBX_STS_MAKE(-249, 4)
#define QBX_STS_INSVIRMEM          QBX_STS_MAKE(-248, 4)
#define QBX_STS_NOTNEG             QBX_STS_MAKE(-247, 4)
#define QBX_STS_INVCHANAM          QBX_STS_MAKE(-246, 4)
#define QBX_STS_TRUNCATED          QBX_STS_MAKE(-245, 4)
#define QBX_STS_TXNOTACT           QBX_STS_MAKE(-244, 4)
#define QBX_STS_TOOMANCHA          QBX_STS_MAKE(-243, 4)
#define QBX_STS_FUNCNOTSUP         QBX_STS_MAKE(-242, 4)
#define QBX_STS_INVJOINCHAN        QBX_STS_MAKE(-241, 4)
#define QBX_STS_INVREASON          QBX_STS_MAKE(-240, 4)
#define QBX_STS_INVMSGFMT          QBX_STS_MAKE(-239, 4)
#define QBX_STS_INVWAKEUP          QBX_STS_MAKE(-238, 4)
#define QBX_STS_INVMSGLEN          QBX_STS_MAKE(-237, 4)
#define QBX_STS_INVKSLENGTH        QBX_STS_MAKE(-236, 4)
#define QBX_STS_INVKSTYPE          QBX_STS_MAKE(-235, 4)
#define QBX_STS_INVPKEYSEG         QBX_STS_MAKE(-234, 4)
#define QBX_STS_INVNUMSEG          QBX_STS_MAKE(-233, 4)
#define QBX_STS_INVRCPNAM          QBX_STS_MAKE(-232, 4)
#define QBX_STS_INVEVTRAN          QBX_STS_MAKE(-231, 4)
#define QBX_STS_INVEVTNUM          QBX_STS_MAKE(-230, 4)
#define QBX_STS_INVFLAGS           QBX_STS_MAKE(-229, 4)
#define QBX_STS_INVCHANNEL         QBX_STS_MAKE(-228, 4)
#define QBX_STS_PARREQ             QBX_STS_MAKE(-227, 4)
#define QBX_STS_CDUEOF             QBX_STS_MAKE(-226, 4)
#define QBX_STS_MAXPARM            QBX_STS_MAKE(-225, 4)
#define QBX_STS_NOLIST             QBX_STS_MAKE(-224, 4)
#define QBX_STS_PARMDEL            QBX_STS_MAKE(-223, 4)
#define QBX_STS_IVQUAL             QBX_STS_MAKE(-222, 4)
#define QBX_STS_IVVERB             QBX_STS_MAKE(-221, 4)
#define QBX_STS_IVKEYW             QBX_STS_MAKE(-220, 4)
#define QBX_STS_ABVERB             QBX_STS_MAKE(-219, 4)
#define QBX_STS_ABKEYW             QBX_STS_MAKE(-218, 4)
#define QBX_STS_NOPAREN            QBX_STS_MAKE(-217, 4)
#define QBX_STS_VALREQ             QBX_STS_MAKE(-216, 4)
#define QBX_STS_CONFLICT           QBX_STS_MAKE(-215, 4)
#define QBX_STS_NOKEYW             QBX_STS_MAKE(-214, 4)
#define QBX_STS_CLINEGATED         QBX_STS_MAKE(-213, 4)
#define QBX_STS_CLIABSENT          QBX_STS_MAKE(-212, 4)
#define QBX_STS_DLKTXRES           QBX_STS_MAKE(-211, 4)
#define QBX_STS_COMSTAUNO          QBX_STS_MAKE(-210, 4)
#define QBX_STS_SRVABOREC          QBX_STS_MAKE(-209, 4)
#define QBX_STS_SRVDIEDREC         QBX_STS_MAKE(-208, 4)
#define QBX_STS_TIMOUT             QBX_STS_MAKE(-207, 4)
#define QBX_STS_ENQDEAREQ          QBX_STS_MAKE(-206, 4)
#define QBX_STS_COMDEASRV          QBX_STS_MAKE(-205, 4)
#define QBX_STS_ABODEASRV          QBX_STS_MAKE(-204, 4)
#define QBX_STS_COMDEAREQ          QBX_STS_MAKE(-203, 4)
#define QBX_STS_ABODEAREQ          QBX_STS_MAKE(-202, 4)
#define QBX_STS_SRVDIEDCOM         QBX_STS_MAKE(-201, 4)
#define QBX_STS_SRVDIEDVOT         QBX_STS_MAKE(-200, 4)
#define QBX_STS_REQDIEDVOT         QBX_STS_MAKE(-199, 4)
#define QBX_STS_REQDIED            QBX_STS_MAKE(-198, 4)
#define QBX_STS_NOCURROU           QBX_STS_MAKE(-197, 4)
#define QBX_STS_RTLINLOS           QBX_STS_MAKE(-196, 4)
#define QBX_STS_FELINLOS           QBX_STS_MAKE(-195, 4)
#define QBX_STS_BELINLOS           QBX_STS_MAKE(-194, 4)
#define QBX_STS_SRVDIED            QBX_STS_MAKE(-193, 4)
#define QBX_STS_SRVABOTX           QBX_STS_MAKE(-192, 4)
#define QBX_STS_REQABOTX           QBX_STS_MAKE(-191, 4)
#define QBX_STS_NOMOREPRT          QBX_STS_MAKE(-190, 4)
#define QBX_STS_ILLKRIDVAL         QBX_STS_MAKE(-189, 4)
#define QBX_STS_NOSRVAVL           QBX_STS_MAKE(-188, 4)
#define QBX_STS_KRCATCHUP          QBX_STS_MAKE(-187, 4)
#define QBX_STS_KRTAKEOVR          QBX_STS_MAKE(-186, 4)
#define QBX_STS_KRRVYINPRG         QBX_STS_MAKE(-185, 4)
#define QBX_STS_RNODNOTCNF         QBX_STS_MAKE(-184, 4)
#define QBX_STS_KEYOUTREC          QBX_STS_MAKE(-183, 4)
#define QBX_STS_TOOMANSHA          QBX_STS_MAKE(-182, 4)
#define QBX_STS_ALLSRVSHA          QBX_STS_MAKE(-181, 4)
#define QBX_STS_ZEROELEM           QBX_STS_MAKE(-180, 4)
#define QBX_STS_REQCALLUN          QBX_STS_MAKE(-179, 4)
#define QBX_STS_NOCALLOUT          QBX_STS_MAKE(-178, 4)
#define QBX_STS_NEGZEROPCK         QBX_STS_MAKE(-177, 4)
#define QBX_STS_INVPCKCHAR         QBX_STS_MAKE(-176, 4)
#define QBX_STS_INVPCKLEN          QBX_STS_MAKE(-175, 4)
#define QBX_STS_NORUPPBND          QBX_STS_MAKE(-174, 4)
#define QBX_STS_NORLOWBND          QBX_STS_MAKE(-173, 4)
#define QBX_STS_NORDATPAR          QBX_STS_MAKE(-172, 4)
#define QBX_STS_TWONODALR          QBX_STS_MAKE(-171, 4)
#define QBX_STS_NOTSAMNOD          QBX_STS_MAKE(-170, 4)
#define QBX_STS_ALLSRVSTA          QBX_STS_MAKE(-169, 4)
#define QBX_STS_CONNOTSET          QBX_STS_MAKE(-168, 4)
#define QBX_STS_EXINOTCON          QBX_STS_MAKE(-167, 4)
#define QBX_STS_ALRSHADOW          QBX_STS_MAKE(-166, 4)
#define QBX_STS_NODNOTBAC          QBX_STS_MAKE(-165, 4)
#define QBX_STS_NODNOTFRO          QBX_STS_MAKE(-164, 4)
#define QBX_STS_INVTXBUFLEN        QBX_STS_MAKE(-163, 4)
#define QBX_STS_UPPLESLOW          QBX_STS_MAKE(-162, 4)
#define QBX_STS_KEYRANOVE          QBX_STS_MAKE(-161, 4)
#define QBX_STS_KEYLENDIF          QBX_STS_MAKE(-160, 4)
#define QBX_STS_KEYOFFDIF          QBX_STS_MAKE(-159, 4)
#define QBX_STS_DATTYPDIF          QBX_STS_MAKE(-158, 4)
#define QBX_STS_NRSEGSDIF          QBX_STS_MAKE(-157, 4)
#define QBX_STS_NOACCESS           QBX_STS_MAKE(-156, 4)
#define QBX_STS_NODSTFND           QBX_STS_MAKE(-155, 4)
#define QBX_STS_UNKNOFAC           QBX_STS_MAKE(-154, 4)
#define QBX_STS_QAROVERFLOW        QBX_STS_MAKE(-153, 4)
#define QBX_STS_RDEOVERFLOW        QBX_STS_MAKE(-152, 4)
#define QBX_STS_RAEOVERFLOW        QBX_STS_MAKE(-151, 4)
#define QBX_STS_QIROVERFLOW        QBX_STS_MAKE(-150, 4)
#define QBX_STS_QCROVERFLOW        QBX_STS_MAKE(-149, 4)
#define QBX_STS_LNQOVERFLOW        QBX_STS_MAKE(-148, 4)
#define QBX_STS_LINKSHUT           QBX_STS_MAKE(-147, 4)
#define QBX_STS_NODISOLAT          QBX_STS_MAKE(-146, 4)
#define QBX_STS_NOFECREDIT         QBX_STS_MAKE(-145, 4)
#define QBX_STS_BENOQUO            QBX_STS_MAKE(-144, 4)
#define QBX_STS_TRNOQUO            QBX_STS_MAKE(-143, 4)
#define QBX_STS_ROLESMISMATCH      QBX_STS_MAKE(-142, 4)
#define QBX_STS_NODENOTCNFG        QBX_STS_MAKE(-141, 4)
#define QBX_STS_CNCTREJBY          QBX_STS_MAKE(-140, 4)
#define QBX_STS_CNCTREJFR          QBX_STS_MAKE(-139, 4)
#define QBX_STS_RSPNODE            QBX_STS_MAKE(-138, 4)
#define QBX_STS_RSPFAC             QBX_STS_MAKE(-137, 4)
#define QBX_STS_FACNOTDEC          QBX_STS_MAKE(-136, 4)
#define QBX_STS_CURRTRLOSS         QBX_STS_MAKE(-135, 4)
#define QBX_STS_NOCURRTR           QBX_STS_MAKE(-134, 4)
#define QBX_STS_PROTOCOL           QBX_STS_MAKE(-133, 4)
#define QBX_STS_ALRINPRGS          QBX_STS_MAKE(-132, 4)
#define QBX_STS_ALRDCNCTD          QBX_STS_MAKE(-131, 4)
#define QBX_STS_NOTCONFIGURED      QBX_STS_MAKE(-130, 4)
#define QBX_STS_NOTRECOGNISED      QBX_STS_MAKE(-129, 4)
#define QBX_STS_OBJUNKNOWN         QBX_STS_MAKE(-128, 4)
#define QBX_STS_INCOMPAT           QBX_STS_MAKE(-127, 4)
#define QBX_STS_INTERFERENCE       QBX_STS_MAKE(-126, 4)
#define QBX_STS_NETSHUT            QBX_STS_MAKE(-125, 4)
#define QBX_STS_SYNCHCOMM          QBX_STS_MAKE(-124, 4)
#define QBX_STS_ABORT              QBX_STS_MAKE(-123, 4)
#define QBX_STS_NOACP              QBX_STS_MAKE(-122, 4)
#define QBX_STS_CACHEXHAU          QBX_STS_MAKE(-121, 4)
#define QBX_STS_INVBUFLEN          QBX_STS_MAKE(-120, 4)
#define QBX_STS_INVFACNAM          QBX_STS_MAKE(-119, 4)
#define QBX_STS_INVACCESS          QBX_STS_MAKE(-118, 4)
#define QBX_STS_DFSDISK            QBX_STS_MAKE(-117, 4)
#define QBX_STS_TOOMANREC          QBX_STS_MAKE(-116, 4)
#define QBX_STS_ERROPEJOU          QBX_STS_MAKE(-115, 4)
#define QBX_STS_NOFLUSH            QBX_STS_MAKE(-114, 4)
#define QBX_STS_CHNNOTOPE          QBX_STS_MAKE(-113, 4)
#define QBX_STS_INVJOUCHN          QBX_STS_MAKE(-112, 4)
#define QBX_STS_JOUINUSE           QBX_STS_MAKE(-111, 4)
#define QBX_STS_JOUALREXI          QBX_STS_MAKE(-110, 4)
#define QBX_STS_JOUNOTFOU          QBX_STS_MAKE(-109, 4)
#define QBX_STS_JOUFILFUL          QBX_STS_MAKE(-108, 4)
#define QBX_STS_JOUOVERFL          QBX_STS_MAKE(-107, 4)
#define QBX_STS_JOUSEQERR          QBX_STS_MAKE(-106, 4)
#define QBX_STS_JOUHDRERR          QBX_STS_MAKE(-105, 4)
#define QBX_STS_JOUFORCHA          QBX_STS_MAKE(-104, 4)
#define QBX_STS_JOUNOTINI          QBX_STS_MAKE(-103, 4)
#define QBX_STS_ERRJOUNAM          QBX_STS_MAKE(-102, 4)
#define QBX_STS_SPUJOUFIL          QBX_STS_MAKE(-101, 4)
#define QBX_STS_DUPJOUFIL          QBX_STS_MAKE(-100, 4)
#define QBX_STS_JOUFILMIS          QBX_STS_MAKE(-99, 4)
#define QBX_STS_MESFLOCON          QBX_STS_MAKE(-98, 4)
#define QBX_STS_BUGCHECK           QBX_STS_MAKE(-97, 4)
#define QBX_STS_UNUSED96           QBX_STS_MAKE(-96, 4)
#define QBX_STS_TOOMANYOBJ         QBX_STS_MAKE(-95, 4)
#define QBX_STS_NOSUCHPRT          QBX_STS_MAKE(-94, 4)
#define QBX_STS_MAXTOOSMA          QBX_STS_MAKE(-93, 4)
#define QBX_STS_DSKNOTSET          QBX_STS_MAKE(-92, 4)
#define QBX_STS_ERRSTARCH          QBX_STS_MAKE(-91, 4)
#define QBX_STS_RCHWASSTO          QBX_STS_MAKE(-90, 4)
#define QBX_STS_RCHALRSTA          QBX_STS_MAKE(-89, 4)
#define QBX_STS_RCHNOTSTA          QBX_STS_MAKE(-88, 4)
#define QBX_STS_BADNVRMT           QBX_STS_MAKE(-87, 4)
#define QBX_STS_CANTSTOP           QBX_STS_MAKE(-86, 4)
#define QBX_STS_CMDTOOLON          QBX_STS_MAKE(-85, 4)
#define QBX_STS_MODECHANGE         QBX_STS_MAKE(-84, 4)
#define QBX_STS_CONTIMOUT          QBX_STS_MAKE(-83, 4)
#define QBX_STS_INATIMOUT          QBX_STS_MAKE(-82, 4)
#define QBX_STS_ILLDEVTYP          QBX_STS_MAKE(-81, 4)
#define QBX_STS_ILLREMDEV          QBX_STS_MAKE(-80, 4)
#define QBX_STS_NFW                QBX_STS_MAKE(-79, 4)
#define QBX_STS_INSUFPRIV          QBX_STS_MAKE(-78, 4)
#define QBX_STS_BADQBXINS          QBX_STS_MAKE(-77, 4)
#define QBX_STS_UICNOTGRP          QBX_STS_MAKE(-76, 4)
#define QBX_STS_CMDRESDEV          QBX_STS_MAKE(-75, 4)
#define QBX_STS_FACTABFUL          QBX_STS_MAKE(-74, 4)
#define QBX_STS_FDBTABFUL          QBX_STS_MAKE(-73, 4)
#define QBX_STS_NDBTABFUL          QBX_STS_MAKE(-72, 4)
#define QBX_STS_ERRGETNOD          QBX_STS_MAKE(-71, 4)
#define QBX_STS_NODNOTKNO          QBX_STS_MAKE(-70, 4)
#define QBX_STS_NOVNXNET           QBX_STS_MAKE(-69, 4)
#define QBX_STS_SUPCHAEND          QBX_STS_MAKE(-68, 4)
#define QBX_STS_EXPSYNILL          QBX_STS_MAKE(-67, 4)
#define QBX_STS_UNEXPEND           QBX_STS_MAKE(-66, 4)
#define QBX_STS_NOTSAMTYP          QBX_STS_MAKE(-65, 4)
#define QBX_STS_NUMCONILL          QBX_STS_MAKE(-64, 4)
#define QBX_STS_EXPTOOCOM          QBX_STS_MAKE(-63, 4)
#define QBX_STS_CHNALRDEC          QBX_STS_MAKE(-62, 4)
#define QBX_STS_NOSUCHCHN          QBX_STS_MAKE(-61, 4)
#define QBX_STS_CHCQUOEXD          QBX_STS_MAKE(-60, 4)
#define QBX_STS_EVTNAMILL          QBX_STS_MAKE(-59, 4)
#define QBX_STS_MSGDATILL          QBX_STS_MAKE(-58, 4)
#define QBX_STS_ACCTOOBIG          QBX_STS_MAKE(-57, 4)
#define QBX_STS_ONLONENOD          QBX_STS_MAKE(-56, 4)
#define QBX_STS_NOSUCHNOD          QBX_STS_MAKE(-55, 4)
#define QBX_STS_NOSUCHDIS          QBX_STS_MAKE(-54, 4)
#define QBX_STS_AMBIGDISP          QBX_STS_MAKE(-53, 4)
#define QBX_STS_ONLYDISP           QBX_STS_MAKE(-52, 4)
#define QBX_STS_TOOBIG             QBX_STS_MAKE(-51, 4)
#define QBX_STS_TOOSMALL           QBX_STS_MAKE(-50, 4)
#define QBX_STS_MONNOTACT          QBX_STS_MAKE(-49, 4)
#define QBX_STS_TOOMUCDAT          QBX_STS_MAKE(-48, 4)
#define QBX_STS_ERRACCNOD          QBX_STS_MAKE(-47, 4)
#define QBX_STS_NOTHTODIS          QBX_STS_MAKE(-46, 4)
#define QBX_STS_ITMALREXI          QBX_STS_MAKE(-45, 4)
#define QBX_STS_NOSUCHITM          QBX_STS_MAKE(-44, 4)
#define QBX_STS_NOSUCHCOU          QBX_STS_MAKE(-43, 4)
#define QBX_STS_ERRSTAACP          QBX_STS_MAKE(-42, 4)
#define QBX_STS_PROCIDILL          QBX_STS_MAKE(-41, 4)
#define QBX_STS_NOQBXPROC          QBX_STS_MAKE(-40, 4)
#define QBX_STS_NOSUCHPRC          QBX_STS_MAKE(-39, 4)
#define QBX_STS_LOGNOTACT          QBX_STS_MAKE(-38, 4)
#define QBX_STS_TOOMANLOG          QBX_STS_MAKE(-37, 4)
#define QBX_STS_TRANOTSUS          QBX_STS_MAKE(-36, 4)
#define QBX_STS_TRAALRSUS          QBX_STS_MAKE(-35, 4)
#define QBX_STS_TRANOTACT          QBX_STS_MAKE(-34, 4)
#define QBX_STS_TOOMANSUB          QBX_STS_MAKE(-33, 4)
#define QBX_STS_SUBTOOLON          QBX_STS_MAKE(-32, 4)
#define QBX_STS_INVFILNAM          QBX_STS_MAKE(-31, 4)
#define QBX_STS_ERRDELMBX          QBX_STS_MAKE(-30, 4)
#define QBX_STS_ERRACCMBX          QBX_STS_MAKE(-29, 4)
#define QBX_STS_ERRCREMBX          QBX_STS_MAKE(-28, 4)
#define QBX_STS_NOFACILIT          QBX_STS_MAKE(-27, 4)
#define QBX_STS_NOSUCHFAC          QBX_STS_MAKE(-26, 4)
#define QBX_STS_QBXWASSTO          QBX_STS_MAKE(-25, 4)
#define QBX_STS_QBXALRSTA          QBX_STS_MAKE(-24, 4)
#define QBX_STS_QBXNOTSTA          QBX_STS_MAKE(-23, 4)
#define QBX_STS_ERRINIACS          QBX_STS_MAKE(-22, 4)
#define QBX_STS_ERRACCTAB          QBX_STS_MAKE(-21, 4)
#define QBX_STS_FACALREXI          QBX_STS_MAKE(-20, 4)
#define QBX_STS_OWNNODMIS          QBX_STS_MAKE(-19, 4)
#define QBX_STS_NOFRONTEN          QBX_STS_MAKE(-18, 4)
#define QBX_STS_NOBACKEND          QBX_STS_MAKE(-17, 4)
#define QBX_STS_NOROUTERS          QBX_STS_MAKE(-16, 4)
#define QBX_STS_WILNOTALL          QBX_STS_MAKE(-15, 4)
#define QBX_STS_FACNAMILL          QBX_STS_MAKE(-14, 4)
#define QBX_STS_FACNAMSTA          QBX_STS_MAKE(-13, 4)
#define QBX_STS_FACNAMLON          QBX_STS_MAKE(-12, 4)
#define QBX_STS_FACNAMBLA          QBX_STS_MAKE(-11, 4)
#define QBX_STS_DUPNODNAM          QBX_STS_MAKE(-10, 4)
#define QBX_STS_COMNUMMUS          QBX_STS_MAKE(-9, 4)
#define QBX_STS_COMNOTFOU          QBX_STS_MAKE(-8, 4)
#define QBX_STS_ERRACCFIL          QBX_STS_MAKE(-7, 4)
#define QBX_STS_ERROPEFIL          QBX_STS_MAKE(-6, 4)
#define QBX_STS_BRODISLIN          QBX_STS_MAKE(-5, 4)
#define QBX_STS_BRODISBLO          QBX_STS_MAKE(-4, 4)
#define QBX_STS_BRODISCAC          QBX_STS_MAKE(-3, 4)
#define QBX_STS_ACPNOTVIA          QBX_STS_MAKE(-2, 4)
#define QBX_STS_VERMISMAT          QBX_STS_MAKE(-1, 4)
#define QBX_STS_NULL_CODE          QBX_STS_MAKE(0, 1)
#define QBX_STS_QBXSTART           QBX_STS_MAKE(1, 1)
#define QBX_STS_QBXSTOP            QBX_STS_MAKE(2, 1)
#define QBX_STS_FACADDED           QBX_STS_MAKE(3, 1)
#define QBX_STS_FACDELETE          QBX_STS_MAKE(4, 1)
#define QBX_STS_TRACESTOP          QBX_STS_MAKE(5, 1)
#define QBX_STS_TRACESTAR          QBX_STS_MAKE(6, 1)
#define QBX_STS_TRASUSPEN          QBX_STS_MAKE(7, 1)
#define QBX_STS_TRARESUME          QBX_STS_MAKE(8, 1)
#define QBX_STS_LOGFILSET          QBX_STS_MAKE(9, 1)
#define QBX_STS_COMARESEN          QBX_STS_MAKE(10, 1)
#define QBX_STS_LOGFILSUP          QBX_STS_MAKE(11, 1)
#define QBX_STS_ACPSTOP            QBX_STS_MAKE(12, 1)
#define QBX_STS_DISITMCLR          QBX_STS_MAKE(13, 1)
#define QBX_STS_REASONSTS          QBX_STS_MAKE(14, 1)
#define QBX_STS_JOURNALINI         QBX_STS_MAKE(15, 1)
#define QBX_STS_STACOMSRV          QBX_STS_MAKE(16, 3)
#define QBX_STS_WAITING            QBX_STS_MAKE(17, 3)
#define QBX_STS_RESCTRLA           QBX_STS_MAKE(18, 3)
#define QBX_STS_DEQDATA            QBX_STS_MAKE(19, 3)
#define QBX_STS_ACPDIED            QBX_STS_MAKE(20, 3)
#define QBX_STS_SRVDISCON          QBX_STS_MAKE(21, 3)
#define QBX_STS_SRVNOTRUN          QBX_STS_MAKE(22, 3)
#define QBX_STS_ENABMOD            QBX_STS_MAKE(23, 3)
#define QBX_STS_DISABMOD           QBX_STS_MAKE(24, 3)
#define QBX_STS_FORCEDEXI          QBX_STS_MAKE(25, 3)
#define QBX_STS_LIVEAPPL           QBX_STS_MAKE(26, 3)
#define QBX_STS_QBXRCHSTART        QBX_STS_MAKE(27, 1)
#define QBX_STS_QBXRCHSTOP         QBX_STS_MAKE(28, 1)
#define QBX_STS_CMDIGNORE          QBX_STS_MAKE(29, 3)
#define QBX_STS_JOURNALMOD         QBX_STS_MAKE(30, 1)
#define QBX_STS_NOCHANGES          QBX_STS_MAKE(31, 1)
#define QBX_STS_FACCREATED         QBX_STS_MAKE(32, 1)
#define QBX_STS_FACEXTENDED        QBX_STS_MAKE(33, 1)
#define QBX_STS_FACTRIMMED         QBX_STS_MAKE(34, 1)
#define QBX_STS_QBXLOGENT          QBX_STS_MAKE(35, 1)
#define QBX_STS_LOGFILENT          QBX_STS_MAKE(36, 3)
#define QBX_STS_COMJOUSEA          QBX_STS_MAKE(37, 3)
#define QBX_STS_JOUSEACOM          QBX_STS_MAKE(38, 3)
#define QBX_STS_COMMIT             QBX_STS_MAKE(39, 1)
#define QBX_STS_PATHLOST           QBX_STS_MAKE(40, 3)
#define QBX_STS_CNCTLOST           QBX_STS_MAKE(41, 3)
#define QBX_STS_FACSTART           QBX_STS_MAKE(42, 3)
#define QBX_STS_FACSTARTFE         QBX_STS_MAKE(43, 3)
#define QBX_STS_FACSTARTBE         QBX_STS_MAKE(44, 3)
#define QBX_STS_FACSTARTTR         QBX_STS_MAKE(45, 3)
#define QBX_STS_FACLOSTFE          QBX_STS_MAKE(46, 3)
#define QBX_STS_FACLOSTBE          QBX_STS_MAKE(47, 3)
#define QBX_STS_FACLOSTTR          QBX_STS_MAKE(48, 3)
#define QBX_STS_FACSTOP            QBX_STS_MAKE(49, 3)
#define QBX_STS_FACSTOPPED         QBX_STS_MAKE(50, 3)
#define QBX_STS_TRINQUO            QBX_STS_MAKE(51, 3)
#define QBX_STS_BEINQUO            QBX_STS_MAKE(52, 3)
#define QBX_STS_CURRTR             QBX_STS_MAKE(53, 1)
#define QBX_STS_CNCTACCFR          QBX_STS_MAKE(54, 1)
#define QBX_STS_CNCTCFRM           QBX_STS_MAKE(55, 1)
#define QBX_STS_FACEXTNFE          QBX_STS_MAKE(56, 3)
#define QBX_STS_FACEXTNTR          QBX_STS_MAKE(57, 3)
#define QBX_STS_FACEXTNBE          QBX_STS_MAKE(58, 3)
#define QBX_STS_FACTRMFE           QBX_STS_MAKE(59, 3)
#define QBX_STS_FACTRMTR           QBX_STS_MAKE(60, 3)
#define QBX_STS_FACTRMBE           QBX_STS_MAKE(61, 3)
#define QBX_STS_SRVDCLSBY          QBX_STS_MAKE(62, 1)
#define QBX_STS_FACROLEDEL         QBX_STS_MAKE(63, 3)
#define QBX_STS_TRAALRSTA          QBX_STS_MAKE(64, 3)
#define QBX_STS_STARTTX            QBX_STS_MAKE(65, 1)
#define QBX_STS_VOTETX             QBX_STS_MAKE(66, 1)
#define QBX_STS_RQEQUALS           QBX_STS_MAKE(67, 3)
#define QBX_STS_TXIDEQUALS         QBX_STS_MAKE(68, 3)
#define QBX_STS_TIMEEQUALS         QBX_STS_MAKE(69, 3)
#define QBX_STS_STATXREC           QBX_STS_MAKE(70, 1)
#define QBX_STS_CDUOK              QBX_STS_MAKE(71, 1)
#define QBX_STS_CLIPRESENT         QBX_STS_MAKE(72, 1)
#define QBX_STS_CLIDEFAULTED       QBX_STS_MAKE(73, 1)
#define QBX_STS_OK                 QBX_STS_MAKE(74, 1)
#define QBX_STS_GRPMODCHG          QBX_STS_MAKE(75, 3)
#define QBX_STS_OPTSUPSED          QBX_STS_MAKE(76, 3)
#define QBX_STS_CMDNOTWRK          QBX_STS_MAKE(77, 3)
#define QBX_STS_LFILREOPE          QBX_STS_MAKE(78, 3)
#define QBX_STS_NOAPPSRV           QBX_STS_MAKE(79, 3)
#define QBX_STS_NOHLPENV           QBX_STS_MAKE(80, 3)
#define QBX_STS_HLPNOTFND          QBX_STS_MAKE(81, 3)
#define QBX_STS_NOTSTACOMSRV       QBX_STS_MAKE(82, 3)
#define QBX_STS_SYSSRVCOM          QBX_STS_MAKE(83, 3)
#define QBX_STS_SYSSRVNOW          QBX_STS_MAKE(84, 3)
#define QBX_STS_WFPROCESS          QBX_STS_MAKE(85, 3)
#define QBX_STS_TRMCENTRYNFND      QBX_STS_MAKE(86, 3)
#define QBX_STS_LNKDSC             QBX_STS_MAKE(87, 3)
#define QBX_STS_ABORTPEND          QBX_STS_MAKE(88, 3)
#define QBX_STS_DTXASYNC           QBX_STS_MAKE(89, 3)
#define QBX_STS_EVENTAST           QBX_STS_MAKE(90, 3)
#define QBX_STS_PRTBEGIN           QBX_STS_MAKE(91, 3)
#define QBX_STS_LOWBNDHEX          QBX_STS_MAKE(92, 3)
#define QBX_STS_HIGBNDHEX          QBX_STS_MAKE(93, 3)
#define QBX_STS_PRTSCANJNL         QBX_STS_MAKE(94, 3)
#define QBX_STS_DTXBUSY            QBX_STS_MAKE(95, 3)
#define QBX_STS_QBXNOTRUN          QBX_STS_MAKE(96, 3)
#define QBX_STS_DTXNOSUCHXID       QBX_STS_MAKE(97, 3)
#define QBX_STS_CONNALIAS          QBX_STS_MAKE(98, 3)
#define QBX_STS_CLUENABLED         QBX_STS_MAKE(99, 3)

#define QBX_API __attribute__((visibility("default")))

QBX_API qbx_status_t qbx_open_channel(uint32_t* pchannel, uint32_t flags, const char* facnam, const char* chanam,
                                      const uint8_t* pevtnum, const char* access, uint32_t numseg,
                                      const qbx_keyseg_t* pkeyseg);
QBX_API qbx_status_t qbx_close_channel(uint32_t channel, uint32_t flags);
QBX_API qbx_status_t qbx_set_user_handle(uint32_t channel, void* usrhdl);
/* Receives the next message of one of the channels that `prcvchan` lists
 * (channel numbers ended by 0; (const uint32_t*)-1 for every open channel):
 * its channel goes to *pchannel, its data (at most maxlen bytes, else
 * QBX_STS_TRUNCATED) to pmsg and its type, length, transaction and event
 * number to *pmsgsb. `flags` must be 0. It waits at most `timoutms`
 * milliseconds (0xFFFFFFFF: without end) and answers QBX_STS_TIMOUT when
 * nothing came; QBX_STS_CHANOTOPE or QBX_STS_INVCHANNEL for a listed channel
 * that is not open. */
QBX_API qbx_status_t qbx_receive_message(uint32_t* pchannel, uint32_t flags, const uint32_t* prcvchan, void* pmsg,
                                         uint32_t maxlen, uint32_t timoutms, qbx_msgsb_t* pmsgsb);
QBX_API qbx_status_t qbx_send_to_server(uint32_t channel, uint32_t flags, const void* pmsg, uint32_t msglen,
                                        const char* msgfmt);
QBX_API qbx_status_t qbx_reply_to_client(uint32_t channel, uint32_t flags, const void* pmsg, uint32_t msglen,
                                         const char* msgfmt);
QBX_API qbx_status_t qbx_accept_tx(uint32_t channel, uint32_t flags, uint32_t reason);
QBX_API qbx_status_t qbx_reject_tx(uint32_t channel, uint32_t flags, uint32_t reason);
QBX_API qbx_status_t qbx_broadcast_event(uint32_t channel, uint32_t flags, const void* pmsg, uint32_t msglen,
                                         uint8_t evtnum, const char* rcpnam, const char* msgfmt);
QBX_API qbx_status_t qbx_get_tid(uint32_t channel, uint32_t flags, qbx_tid_t* ptid);
QBX_API qbx_status_t qbx_set_wakeup(void (*wu_rou)(void));
QBX_API qbx_status_t qbx_request_info(uint32_t* pchannel, uint32_t flags, const char* infcla, const char* selitm,
                                      const char* selval, const char* getitms);
QBX_API qbx_status_t qbx_set_info(uint32_t* pchannel, uint32_t flags, const char* infcla, const char* selitm,
                                  const char* selval, const char* setitm, const char* setval);
/* The text of a status; after a qbx_dcl_tx_prc[w], of an older completion
 * code ("Not an QBX error code - no text" when it has none). */
QBX_API const char* qbx_error_text(qbx_status_t status);


/* qbx_start_tx: in a process that has not declared through the older
 * interface, (channel, flags, uint32_t timoutms, uint32_t joinchan) returning
 * a status; after a qbx_dcl_tx_prc[w], (channel, flags, QBX__TXSB* txsb,
 * const char* timeout) returning an older completion code. */
QBX_API qbx_status_t qbx_start_tx(uint32_t channel, uint32_t flags, ...);

/* The older interface. Each call takes an event flag (a byte the call clears
 * and its completion sets to 1), a status block and a completion routine,
 * and returns an older completion code: facility 11 in bits 16-27, the
 * message number in bits 3-15, the severity (0 warning, 1 success, 2 error,
 * 3 informational) in bits 0-2; 1 is plain success. The forms ending in w
 * wait for the completion. Requester channels only. */
#pragma pack(push, 4)
typedef struct QBX__TXSB {
  uint32_t QBX_L_TXSB_STATUS; /* older code; 0 while pending */
  union {
    uint32_t QBX_L_TXSB_DATLEN;
    uint32_t QBX_L_TXSB_FACID;
    uint32_t QBX_L_TXSB_COMMITMSK;
    uint32_t QBX_L_TXSB_RSNSTS;
  } QBX_R_DATLEN_FACID_OVERLAY; /* a nonzero reason, else the data length */
  uint8_t QBX_Q_TXSB_TXID[8];   /* the last 8 bytes of the transaction id */
} QBX__TXSB;
#pragma pack(pop)

typedef struct QBX__ACCESS {
  uint16_t QBX_W_ACCESS_LENGTH;
  uint16_t QBX_W_ACCESS_TYPE;
  const char* QBX_A_ACCESS_ACCADR; /* the channel's access text */
} QBX__ACCESS;

typedef struct QBX__DATPAR_ELEM {
  uint32_t QBX_L_DATPAR_KEY_DTYP;
  uint32_t QBX_L_DATPAR_KEY_LEN;
  uint32_t QBX_L_DATPAR_KEY_OFF;
  const void* QBX_A_DATPAR_LO_BND;
  const void* QBX_A_DATPAR_HI_BND;
} QBX__DATPAR_ELEM;

/* QBX__EVTMSK_FLAGS_TYPE1: bit 0 user event 0 (QBX_V_EVTMSK_BRDCST), bits
 * 1-31 user events 1-31. QBX__EVTMSK_FLAGS_TYPE2: bits 0-31 user events
 * 32-63. The QBX_V_ names are bit numbers within their word. */
typedef uint32_t QBX__EVTMSK_FLAGS_TYPE1;
typedef uint32_t QBX__EVTMSK_FLAGS_TYPE2;
#define QBX_M_EVTMSK_BRDCST 0x1u
#define QBX_V_EVTMSK_BRDCST 0
#define QBX_V_EVTMSK_USRDEF1 1
#define QBX_V_EVTMSK_USRDEF31 31
#define QBX_V_EVTMSK_USRDEF32 0
#define QBX_V_EVTMSK_USRDEF63 31

/* The extended event mask of form 2: bit b of byte i is event 8 i + b. */
typedef struct QBX__EVTMSK_TYPE2_MASK {
  QBX__EVTMSK_FLAGS_TYPE1 QBX_L_EVTMSK_TYPE1_FLAGS; /* user events 0-31 */
  QBX__EVTMSK_FLAGS_TYPE2 QBX_L_EVTMSK_TYPE2_FLAGS; /* user events 32-63 */
  uint32_t QBX_R_FIRST_QBX_DEFINED_BITS;           /* QBX_V_FIRST_QBX_DEFINED: events 64-95 */
  uint32_t QBX_R_MORE_QBX_DEFINED_BITS[2];         /* router events from 96 (below) */
} QBX__EVTMSK_TYPE2_MASK;
/* Bits of the first word of QBX_R_MORE_QBX_DEFINED_BITS; bits 0-11 of the
 * second word are QBX_V_MORE_QBX_DEFINED. */
#define QBX_V_EVTMSK_FACREADY 0
#define QBX_V_EVTMSK_FACDEAD 1
#define QBX_V_EVTMSK_FERTRGAIN 2
#define QBX_V_EVTMSK_FERTRLOSS 3
#define QBX_V_EVTMSK_RTRBEGAIN 4
#define QBX_V_EVTMSK_RTRBELOSS 5
#define QBX_V_EVTMSK_KEYRANGEGAIN 6
#define QBX_V_EVTMSK_KEYRANGELOSS 7
#define QBX_V_EVTMSK_BERTRGAIN 8
#define QBX_V_EVTMSK_BERTRLOSS 9
#define QBX_V_EVTMSK_RTRFEGAIN 10
#define QBX_V_EVTMSK_RTRFELOSS 11
#define QBX_V_SREVENTS 12 /* 7 bits */
#define QBX_V_EVTMSK_RCRCHGAIN 19
#define QBX_V_EVTMSK_RCRCHLOSS 20

/* Form 1 when the first 32-bit word is zero, else form 2. */
typedef union QBX__EVTMSK {
  struct {
    uint32_t QBX_L_EVTMSK_MBZ;
    uint32_t QBX_L_EVTMSK_MASK;
  } form1;
  struct {
    uint16_t QBX_W_EVTMSK_LEN; /* bytes at QBX_A_EVTMSK_EVTADR */
    uint16_t QBX_W_RESERV;
    const void* QBX_A_EVTMSK_EVTADR;
  } form2;
} QBX__EVTMSK;

/* Handed to a channel's event routine. */
typedef struct QBX__EVT {
  uint32_t QBX_L_EVT_ARGNO;
  uint32_t QBX_L_EVT_STATUS;
  uint32_t QBX_L_EVT_EVTNO;
  uint16_t QBX_W_EVT_CH;
  uint16_t QBX_W_EVT_SPAREW;
  uint32_t QBX_L_EVT_FACID;
  uint32_t QBX_L_EVT_BUFLEN;
  const void* QBX_L_EVT_BUFADR;
} QBX__EVT;

/* A completion routine: called with astprm when its address is above 0xFFFF;
 * a nonzero value up to 0xFFFF names a window to notify instead. */
typedef void (*qbx_ast_t)(uint32_t astprm);
typedef void (*qbx_evtast_t)(QBX__EVT* evt);

/* Declaration flags. */
#define QBX_M_DCL_SHUTDOWN 0x1u
#define QBX_M_DCL_REQUESTER 0x2u
/* qbx_enq_tx flag: broadcast the events of the mask instead of a message. */
#define QBX_M_ENQ_BROADCAST 0x1u

QBX_API uint32_t qbx_dcl_tx_prc(uint8_t* efn, uint16_t* ch, uint32_t flags, QBX__TXSB* txsb, qbx_ast_t astadr,
                                uint32_t astprm, const char* facnam, const QBX__ACCESS* access,
                                const QBX__DATPAR_ELEM* datpar, qbx_evtast_t evtast, const QBX__EVTMSK* evtmsk,
                                void* resadr, const char* evtnam);
QBX_API uint32_t qbx_dcl_tx_prcw(uint8_t* efn, uint16_t* ch, uint32_t flags, QBX__TXSB* txsb, qbx_ast_t astadr,
                                 uint32_t astprm, const char* facnam, const QBX__ACCESS* access,
                                 const QBX__DATPAR_ELEM* datpar, qbx_evtast_t evtast, const QBX__EVTMSK* evtmsk,
                                 void* resadr, const char* evtnam);
QBX_API uint32_t qbx_enq_tx(uint8_t* efn, uint16_t ch, uint32_t flags, QBX__TXSB* txsb, qbx_ast_t astadr,
                            uint32_t astprm, const void* bufadr, uint16_t buflen, const QBX__EVTMSK* evtmsk,
                            uint32_t evtsts, const char* evtnam);
QBX_API uint32_t qbx_enq_txw(uint8_t* efn, uint16_t ch, uint32_t flags, QBX__TXSB* txsb, qbx_ast_t astadr,
                             uint32_t astprm, const void* bufadr, uint16_t buflen, const QBX__EVTMSK* evtmsk,
                             uint32_t evtsts, const char* evtnam);
QBX_API uint32_t qbx_deq_tx(uint8_t* efn, uint16_t ch, uint32_t flags, QBX__TXSB* txsb, qbx_ast_t astadr,
                            uint32_t astprm, void* bufadr, uint16_t buflen);
QBX_API uint32_t qbx_deq_txw(uint8_t* efn, uint16_t ch, uint32_t flags, QBX__TXSB* txsb, qbx_ast_t astadr,
                             uint32_t astprm, void* bufadr, uint16_t buflen);
QBX_API uint32_t qbx_commit_tx(uint8_t* efn, uint16_t ch, uint32_t flags, QBX__TXSB* txsb, qbx_ast_t astadr,
                               uint32_t astprm);
QBX_API uint32_t qbx_commit_txw(uint8_t* efn, uint16_t ch, uint32_t flags, QBX__TXSB* txsb, qbx_ast_t astadr,
                                uint32_t astprm);
QBX_API uint32_t qbx_abort_tx(uint8_t* efn, uint16_t ch, uint32_t flags, QBX__TXSB* txsb, qbx_ast_t astadr,
                              uint32_t astprm, uint32_t rsnsts);
QBX_API uint32_t qbx_abort_txw(uint8_t* efn, uint16_t ch, uint32_t flags, QBX__TXSB* txsb, qbx_ast_t astadr,
                               uint32_t astprm, uint32_t rsnsts);
QBX_API uint32_t qbx_get_txi(void);
QBX_API uint32_t qbx_set_txi(void);

#ifdef __cplusplus
}
#endif

#endif /* QBX_H */
