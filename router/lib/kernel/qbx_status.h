// Status values of the router runtime and the subsystem numbers they carry.
//
// A status is a signed 32-bit value: subsystem in bits 0-4, severity in bits
// 5-7, message number (signed 16-bit) in bits 16-31. A failure is negative.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t qbx_status_t;

// Severities (bits 5-7).
enum {
  ERR_SEV_WARNING = 0,
  ERR_SEV_SUCCESS = 1,
  ERR_SEV_ERROR = 2,
  ERR_SEV_INFO = 3,
  ERR_SEV_FATAL = 4
};

// Subsystem numbers, the index into every per-subsystem table.
enum {
  env_sbs_env = 0, env_sbs_ddc = 1, env_sbs_rdm = 2, env_sbs_evt = 3, env_sbs_ncf = 4,
  env_sbs_nio = 5, env_sbs_jnl = 6, env_sbs_cmd = 7, env_sbs_tio = 8, env_sbs_err = 9,
  env_sbs_cdu = 10, env_sbs_bld = 11, env_sbs_qrm = 12, env_sbs_rsc = 13, env_sbs_api = 14,
  env_sbs_crm = 15, env_sbs_knl = 16, env_sbs_fct = 17, env_sbs_quo = 18, env_sbs_jam = 19,
  env_sbs_mem = 20, env_sbs_brm = 21, env_sbs_cif = 22, env_sbs_tim = 23, env_sbs_utl = 24,
  env_sbs_ipc = 25, env_sbs_qbx = 26, env_sbs_ios = 27, env_sbs_zyq = 28
};
#define ENV_NUM_SUBSYSTEMS 29

#define QBX_MAKE_STATUS(num, sev, sbs) \
  ((qbx_status_t)(((uint32_t)(uint16_t)(int16_t)(num) << 16) | ((uint32_t)(sev) << 5) | (uint32_t)(sbs)))
#define QBX_STATUS_SUBSYSTEM(sts) ((int)((uint32_t)(sts) & 0x1Fu))
#define QBX_STATUS_SEVERITY(sts) ((int)(((uint32_t)(sts) & 0xFFu) >> 5))
#define QBX_STATUS_NUMBER(sts) ((int)(int16_t)(uint16_t)((uint32_t)(sts) >> 16))
#define QBX_STATUS_FAILED(sts) ((sts) < 0)

// Public statuses, QBX_STS_<code>.
enum {
#define QBX_MSG(num, code, sev, text, args) QBX_STS_##code = QBX_MAKE_STATUS(num, sev, 26),
#include "router/lib/kernel/qbx_msgs.inc"
#undef QBX_MSG
};

// Error services (subsystem ERR).
#define ERR_MSGS(X)                                                                          \
  X(-11, NOCLUE, 4, "Generic Error; Message ID unknown:", 0)                                  \
  X(-10, BADMSGCODE, 4, "Message ID %d is not registered; check call to err_write_operator_log().", 1) \
  X(-9, BADFILE, 4, "Could not open file: %s", 1)                                            \
  X(-8, TOOMANYARGS, 4, "Too many arguments specified; %d expected", 1)                      \
  X(-7, TOOFEWARGS, 4, "Too few arguments specified; %d expected", 1)                        \
  X(-6, BADMSGLIST, 4, "Message array is empty; check call to err_register_messages().", 0)  \
  X(-5, BADMSGID, 4, "Message ID %d out of range", 1)                                        \
  X(-4, BADSBSID, 4, "Subsystem ID %d out of range", 1)                                      \
  X(-3, BUGCHECKPC, 4, "QBX fatal internal error at relative PC = %d", 1)                    \
  X(-2, BUGCHECK, 4, "QBX fatal internal error", 0)                                          \
  X(-1, LOGFILEWRITE, 4, "Log file could not be written to: %s", 0)                          \
  X(0, NULL_CODE, 1, "NULL_MSG", 0)                                                          \
  X(1, LOGFILENT, 3, "%s %s %s", 3)                                                          \
  X(2, TRACEON, 3, "Tracing On", 0)                                                          \
  X(3, TRACEOFF, 3, "Tracing Off", 0)

// Kernel (subsystem KNL). Numbers -21 and -20 have no message.
#define KNL_MSGS(X)                                                          \
  X(-25, INTERNAL, 4, "Kernel data structure corrupted", 0)                  \
  X(-24, ALREADYLOCKED, 4, "Could not grant non-queued lock on locked resource", 0) \
  X(-23, CLUSTLOCKFAILED, 4, "Failed to obtain cluster lock on %s\n%s", 2)   \
  X(-22, NODELOCKFAILED, 4, "Failed to obtain node lock on %s\n%s", 2)       \
  X(-21, UNUSED21, 4, "unused message number", 0)                            \
  X(-20, UNUSED20, 4, "unused message number", 0)                            \
  X(-19, KNL, 4, "%s", 1)                                                    \
  X(-18, VNP, 4, "%s", 1)                                                    \
  X(-17, XTI, 4, "%s", 1)                                                    \
  X(-16, EVTLOGOPEN, 4, "Event logger could not be opened", 0)               \
  X(-15, FILEWRITE, 4, "File could not be written to", 0)                    \
  X(-14, NOFILE, 4, "File could not be found", 0)                            \
  X(-13, FILECLOSE, 4, "File could not be closed: %s", 1)                    \
  X(-12, FILEOPEN, 4, "File could not be open/created: %s", 1)               \
  X(-11, ACCDENIED, 4, "Access denied: %s", 1)                               \
  X(-10, SYSTEM, 4, "%s", 1)                                                 \
  X(-9, NONAME, 4, "Can not translate name to network address", 0)           \
  X(-8, LINKFAIL, 4, "Link failed", 0)                                       \
  X(-7, OBJALREXISTS, 4, "Network object already exists", 0)                 \
  X(-6, CLOSING, 4, "Close in progress for this link", 0)                    \
  X(-5, CLOSED, 4, "Connection closed", 0)                                   \
  X(-4, REJECTED, 4, "Connection rejected by remore QBX s/w", 0)             \
  X(-3, UNREACH, 4, "Remote node unreachable", 0)                            \
  X(-2, REFUSED, 4, "Connection refused by remote o/s", 0)                   \
  X(-1, TIMEOUT, 4, "Network timeout waiting for acceptance", 0)             \
  X(0, NULL_CODE, 1, "NULL_MSG", 0)

// IPC between application and router engine (subsystem IPC).
#define IPC_MSGS(X)                                                    \
  X(-8, INTERNAL, 4, "KERNEL DATA STRUCTURE CORRUPTED", 0)             \
  X(-7, SYSTEM, 4, "%s", 1)                                            \
  X(-6, PARAM, 4, "Null message pointer", 0)                           \
  X(-5, SIZE, 4, "Max. message size exceeded", 0)                      \
  X(-4, SEND_ERR, 4, "Can not send", 0)                                \
  X(-3, CONNECT, 4, "Can not connect", 0)                              \
  X(-2, PROMAX, 4, "Max. number of connected processes exceeded", 0)   \
  X(-1, EAGAIN, 4, "Output queue full", 0)                             \
  X(0, NULL_CODE, 1, "NULL_MSG", 0)

enum {
#define ERR_STS_X(num, code, sev, text, args) ERR_STS_##code = QBX_MAKE_STATUS(num, sev, 9),
  ERR_MSGS(ERR_STS_X)
#undef ERR_STS_X
#define KNL_STS_X(num, code, sev, text, args) KNL_STS_##code = QBX_MAKE_STATUS(num, sev, 16),
  KNL_MSGS(KNL_STS_X)
#undef KNL_STS_X
#define IPC_STS_X(num, code, sev, text, args) IPC_STS_##code = QBX_MAKE_STATUS(num, sev, 25),
  IPC_MSGS(IPC_STS_X)
#undef IPC_STS_X
};

// Journal statuses (subsystem JNL; the journal layer registers their texts).
#define JNL_STS_RNF QBX_MAKE_STATUS(-3, 4, 6)
#define JNL_STS_DNF QBX_MAKE_STATUS(-2, 4, 6)
#define JNL_STS_NOSHMEM QBX_MAKE_STATUS(-1, 4, 6)

// Success of the bounded string copies (subsystem UTL has no message table).
#define UTL_STS_SUCCESS QBX_MAKE_STATUS(1, 1, 24)

// The router's own event numbers (message type 5), as the public header
// names them for applications.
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

// Transaction id: seven 32-bit words (28 bytes).
typedef struct qbx_tid_t {
  uint32_t words[7];
} qbx_tid_t;

#ifdef __cplusplus
}  // extern "C"
static_assert(QBX_STS_OK == 4849722, "layout of a status");
static_assert(JNL_STS_RNF == (qbx_status_t)0xFFFD0086u, "layout of a status");
static_assert(UTL_STS_SUCCESS == 65592, "layout of a status");
static_assert(sizeof(qbx_tid_t) == 28, "transaction id is 28 bytes");
#endif
