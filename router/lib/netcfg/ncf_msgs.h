// Status codes and message texts of the network configuration (NCF), the
// link transport (NIO) and the query/response manager (QRM).
#pragma once

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

// Network configuration (subsystem NCF), numbers -23 to 5.
#define NCF_MSGS(X)                                                                          \
  X(-23, E_CPROTOADR, 4, "Connect protocol error - address - check hosts data base", 0)      \
  X(-22, E_CPROTOR, 4, "Connect protocol error - read failed", 0)                            \
  X(-21, E_CPROTOW, 4, "Connect protocol error - write failed", 0)                           \
  X(-20, E_0REASONS, 4, "No reasons found for link", 0)                                      \
  X(-19, E_CPROTO1, 4, "Connect protocol error - unexpected ccmsg", 0)                       \
  X(-18, W_ISNTMASTER, 4, "Local node is not facility master", 0)                            \
  X(-17, W_MASTNOTCON, 4, "No connection to facility master", 0)                             \
  X(-16, W_NOMASTER, 4, "No facility master found", 0)                                       \
  X(-15, W_EMPTYLIST, 4, "No node matched for specified destination", 0)                     \
  X(-14, W_LISTOOSML, 4, "Address list size is not enough", 0)                               \
  X(-13, W_BADPARAM, 4, "Something you gave me doesn't make sense", 0)                       \
  X(-12, E_NORCB, 4, "no such rcb located", 0)                                               \
  X(-11, E_ALRINPRGS, 4, "connect in progress - retrying", 0)                                \
  X(-10, E_REFUSED, 4, "Connection refused by remote host", 0)                               \
  X(-9, E_NOSTANDBY, 4, "No potential facility master found", 0)                             \
  X(-8, E_NOSUCHNOD, 4, "No such Node defined", 0)                                           \
  X(-7, E_NOROUTER, 4, "Router not found", 0)                                                \
  X(-6, E_NOSUCHUNIT, 4, "No such unit", 0)                                                  \
  X(-5, E_NOSUCHFAC, 4, "No such facility", 0)                                               \
  X(-4, E_RANGERR, 4, "Range error in message type", 0)                                      \
  X(-3, E_CNCTERR, 4, "Connect acceptance error with node %s", 1)                            \
  X(-2, E_IOERROR, 4, "I/O error", 0)                                                        \
  X(-1, E_SYSSRVERR, 4, "System service error", 0)                                           \
  X(0, NULL_CODE, 1, "NULL_MSG", 0)                                                          \
  X(1, I_ISMASTER, 3, "Local node is facility master", 0)                                    \
  X(2, I_FACDELETED, 3, "Facility does not exist or has been deleted", 0)                    \
  X(3, I_STATUS_IS, 3, "%d (10)", 1)                                                         \
  X(4, I_STATUS_TEXT, 3, "%s", 1)                                                            \
  X(5, S_NORMAL, 1, "O.K", 0)

// Link transport (subsystem NIO), numbers -12 to 0.
#define NIO_MSGS(X)                                                                          \
  X(-12, E_LRCERROR, 4, "Message from %s failed LRC check", 1)                               \
  X(-11, E_LEN, 4, "Message from %s length discrepancy: recvd %d, expected %d", 3)           \
  X(-10, W_NOMORE, 4, "End of packet queue encountered", 0)                                  \
  X(-9, W_OVERRUN, 4, "Data did not fit in supplied buffer", 0)                              \
  X(-8, W_STATECHG, 4, "QBX undergoing state change", 0)                                     \
  X(-7, W_EXCLNKLIM, 4, "Size exceeds link limits", 0)                                       \
  X(-6, E_LINKBUSY, 4, "Link is busy at the moment", 0)                                      \
  X(-5, E_NOLINK, 4, "Link is not up, or has been lost", 0)                                  \
  X(-4, E_IOERROR, 4, "I/O Error", 0)                                                        \
  X(-3, E_LIMITEXC, 4, "Buffer limit exceeded, try later", 0)                                \
  X(-2, F_BADPARAM, 4, "Something you gave me doesn't make sense", 0)                        \
  X(-1, F_SYSSRVERR, 4, "System service error", 0)                                           \
  X(0, NULL_CODE, 1, "NULL_MSG", 0)

// Query/response manager (subsystem QRM), numbers -9 to 4.
#define QRM_MSGS(X)                                                                          \
  X(-9, LINKBUSY, 4, "Link is busy at the moment", 0)                                        \
  X(-8, BLOCKED, 4, "Temporary blockage. Try later", 0)                                      \
  X(-7, QUOTAWARN, 4, "You are approaching quota limits", 0)                                 \
  X(-6, NORDE, 4, "Dispatch code not declared in responder", 0)                              \
  X(-5, BADPARAM, 4, "Context id not correct", 0)                                            \
  X(-4, NOSUCHQRY, 4, "Query context lost, due to timeout or link failure", 0)               \
  X(-3, LINKFAIL, 4, "Link to the node lost", 0)                                             \
  X(-2, TIMEOUT, 4, "No response within reasonable time", 0)                                 \
  X(-1, EXCQUOTA, 4, "Query rejected, local context quota overflowed", 0)                    \
  X(0, NULL_CODE, 1, "NULL_MSG", 0)                                                          \
  X(1, PENDING, 3, "Packet placed on pending queue", 0)                                      \
  X(2, EXISTS, 3, "Identical context block already exists", 0)                               \
  X(3, CONGESTED, 0, "Slow down, you nitwit", 0)                                             \
  X(4, NORMAL, 1, "O.K", 0)

// The quorum module's messages (subsystem QUO).
#define QUO_MSGS(X)                                                        \
  X(-17, W_NOTLOCKED, 0, "Resource not locked for facility", 0)            \
  X(-16, W_ININOTCMPL, 0, "Initialisation not yet complete", 0)            \
  X(-15, E_ALRDCLR, 2, "Attempt to clear bit which was already clear", 0)  \
  X(-14, E_ALRDSET, 2, "Attempt to set bit which was already set", 0)      \
  X(-13, E_UNCERTAIN, 2, "Parititioning is uncertain", 0)                  \
  X(-12, E_MINORITY, 2, "Node/role is in minority partition", 0)           \
  X(-11, E_NOATRMATCH, 2, "Node attribute mismatch", 0)                    \
  X(-10, E_NOTQUORATE, 2, "Node has no quorum", 0)                         \
  X(-9, E_NOQUOMSTR, 2, "Node not quorum master", 0)                       \
  X(-8, E_MISMATCH, 2, "Lock owner mismatch", 0)                           \
  X(-7, E_PRVMEMREJ, 2, "Provisional membership rejected", 0)              \
  X(-6, E_NOSTSMATCH, 2, "Node status mismatch", 0)                        \
  X(-5, E_NONODE, 2, "Node count mismatch", 0)                             \
  X(-4, E_FACALRLCK, 2, "Facility already locked", 0)                      \
  X(-3, F_RANGERR, 4, "Message subtype range error", 0)                    \
  X(-2, F_DMROVFLO, 4, "No more delete member request blocks to allocate", 0) \
  X(-1, F_LGROVFLO, 4, "No more lock grant records to allocate", 0)        \
  X(0, NULL_CODE, 1, "NULL_MSG", 0)                                        \
  X(1, I_QUOMSTR, 3, "Node is quorum master", 0)                           \
  X(2, I_NORMAL, 1, "O.K", 0)                                              \
  X(3, I_QUORATE, 3, "Node has quorum", 0)

enum {
#define NCF_STS_X(num, code, sev, text, args) NCF_##code = QBX_MAKE_STATUS(num, sev, 4),
  NCF_MSGS(NCF_STS_X)
#undef NCF_STS_X
#define NIO_STS_X(num, code, sev, text, args) NIO_##code = QBX_MAKE_STATUS(num, sev, 5),
  NIO_MSGS(NIO_STS_X)
#undef NIO_STS_X
#define QRM_STS_X(num, code, sev, text, args) QRM_STS_##code = QBX_MAKE_STATUS(num, sev, 12),
  QRM_MSGS(QRM_STS_X)
#undef QRM_STS_X
};

// Each layer registers its own table with the message service at its
// first call: the network configuration, the link transport, the
// query/response manager.
void ncf_register_messages(void);
void nio_register_messages(void);
void qrm_register_messages(void);
// Registers the quorum module's table (at its first call).
void quo_register_messages(void);

#ifdef __cplusplus
}  // extern "C"
static_assert(NCF_W_EMPTYLIST == (qbx_status_t)0xFFF10084u, "layout of an NCF status");
static_assert(NCF_S_NORMAL == (qbx_status_t)0x00050024u, "layout of an NCF status");
#endif
