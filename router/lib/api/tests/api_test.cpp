// The application interface as a client program sees it: the public header,
// the calls' argument and state errors, and a node without a running engine.
#include <dlfcn.h>
#include <qbx.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"

std::map<std::string, int32_t> LibraryStatuses();
std::map<std::string, int32_t> LibraryEventNumbers();

namespace {

static_assert(sizeof(qbx_status_t) == 4);
static_assert(sizeof(qbx_tid_t) == 28);
static_assert(offsetof(qbx_msgsb_t, usrhdl) == 4);
static_assert(sizeof(qbx_msgsb_t) == 40 + sizeof(void*));
static_assert(offsetof(qbx_keyseg_t, ks_offset) == 8);
// What an accepted, rejected, opened or closed message holds: the status,
// then the reason.
static_assert(sizeof(qbx_status_data_t) == 8);
static_assert(offsetof(qbx_status_data_t, status) == 0);
static_assert(offsetof(qbx_status_data_t, reason) == 4);

// The library exports the older calls, and neither the Basic-callable
// forms it holds nor anything of the engine behind them.
TEST(QbxLibrary, ExportsTheOlderCallsButNotTheBasicCallableForms) {
  for (const char* name : {"qbx_dcl_tx_prc", "qbx_dcl_tx_prcw", "qbx_enq_tx", "qbx_deq_txw", "qbx_commit_tx"})
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  for (const char* name : {"qbxvb_dcl_tx_prc", "qbxvb_dcl_tx_prcw", "qbxvb_enq_tx", "qbxvb_enq_txw", "qbxvb_deq_tx",
                           "qbxvb_deq_txw", "qbxvb_commit_tx", "qbxvb_commit_txw", "qbxvb_abort_tx",
                           "qbxvb_abort_txw", "qbxvb_start_tx", "qbxvb_error_text", "ios_error_text",
                           "ios_init_ddc_data", "fct_app_may_send"})
    EXPECT_EQ(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}

// The router's own events carry the numbers 96 to 113 in the order of the
// public header's names, the numbers the library gives them.
TEST(QbxHeader, NamesTheRoutersEventsAsTheLibraryNumbersThem) {
  const std::vector<std::pair<std::string, int32_t>> header = {
      {"FACREADY", QBX_EVTNUM_FACREADY},
      {"FACDEAD", QBX_EVTNUM_FACDEAD},
      {"FERTRGAIN", QBX_EVTNUM_FERTRGAIN},
      {"FERTRLOSS", QBX_EVTNUM_FERTRLOSS},
      {"RTRBEGAIN", QBX_EVTNUM_RTRBEGAIN},
      {"RTRBELOSS", QBX_EVTNUM_RTRBELOSS},
      {"KEYRANGEGAIN", QBX_EVTNUM_KEYRANGEGAIN},
      {"KEYRANGELOSS", QBX_EVTNUM_KEYRANGELOSS},
      {"BERTRGAIN", QBX_EVTNUM_BERTRGAIN},
      {"BERTRLOSS", QBX_EVTNUM_BERTRLOSS},
      {"RTRFEGAIN", QBX_EVTNUM_RTRFEGAIN},
      {"RTRFELOSS", QBX_EVTNUM_RTRFELOSS},
      {"SRPRIMARY", QBX_EVTNUM_SRPRIMARY},
      {"SRSTANDBY", QBX_EVTNUM_SRSTANDBY},
      {"SRSECONDARY", QBX_EVTNUM_SRSECONDARY},
      {"SRSHADOWLOST", QBX_EVTNUM_SRSHADOWLOST},
      {"SRSHADOWGAIN", QBX_EVTNUM_SRSHADOWGAIN},
      {"SRRECOVERCMPL", QBX_EVTNUM_SRRECOVERCMPL},
  };
  int32_t number = 96;
  for (const auto& [name, value] : header) EXPECT_EQ(value, number++) << name;
  const std::map<std::string, int32_t> by_name(header.begin(), header.end());
  EXPECT_EQ(by_name, LibraryEventNumbers());
}

TEST(QbxHeader, StatusesMatchTheLibrary) {
  const std::map<std::string, int32_t> header = {
      {"CLOSEPEND", QBX_STS_CLOSEPEND},
      {"INVDSDEF", QBX_STS_INVDSDEF},
      {"CHNOTACTIVE", QBX_STS_CHNOTACTIVE},
      {"LOCKFAIL", QBX_STS_LOCKFAIL},
      {"CNTCRJOU", QBX_STS_CNTCRJOU},
      {"JOUNOTAVA", QBX_STS_JOUNOTAVA},
      {"DTXNOSUCHRM", QBX_STS_DTXNOSUCHRM},
      {"DTXRMEXISTS", QBX_STS_DTXRMEXISTS},
      {"DTXTOOMANYRMS", QBX_STS_DTXTOOMANYRMS},
      {"LOADLIBFAIL", QBX_STS_LOADLIBFAIL},
      {"INVARGPTR", QBX_STS_INVARGPTR},
      {"DTXCLOSEFAIL", QBX_STS_DTXCLOSEFAIL},
      {"DTXERROR", QBX_STS_DTXERROR},
      {"ACPINSRES", QBX_STS_ACPINSRES},
      {"DTXSETFAIL", QBX_STS_DTXSETFAIL},
      {"DTXINQUIREFAIL", QBX_STS_DTXINQUIREFAIL},
      {"DTXRECOVDONE", QBX_STS_DTXRECOVDONE},
      {"DTXRECOV", QBX_STS_DTXRECOV},
      {"TEMPLATE_NOT_FE", QBX_STS_TEMPLATE_NOT_FE},
      {"DISKMNTVER", QBX_STS_DISKMNTVER},
      {"DISKALL", QBX_STS_DISKALL},
      {"DISKSWL", QBX_STS_DISKSWL},
      {"DISKMOUFOR", QBX_STS_DISKMOUFOR},
      {"DISKNOTMOU", QBX_STS_DISKNOTMOU},
      {"DISKSSM", QBX_STS_DISKSSM},
      {"ACCERR", QBX_STS_ACCERR},
      {"PRTWAITJNL", QBX_STS_PRTWAITJNL},
      {"OVERFLOW", QBX_STS_OVERFLOW},
      {"INVCONTXT", QBX_STS_INVCONTXT},
      {"NOTSAMOBJ", QBX_STS_NOTSAMOBJ},
      {"NOMORETXI", QBX_STS_NOMORETXI},
      {"NOCHANOPEN", QBX_STS_NOCHANOPEN},
      {"PRTEND", QBX_STS_PRTEND},
      {"LRCERROR", QBX_STS_LRCERROR},
      {"SHUTDOWN", QBX_STS_SHUTDOWN},
      {"DCLNOTTERM", QBX_STS_DCLNOTTERM},
      {"COMMITINPROG", QBX_STS_COMMITINPROG},
      {"ABORTINPROG", QBX_STS_ABORTINPROG},
      {"DTXROLLBACKFAIL", QBX_STS_DTXROLLBACKFAIL},
      {"DTXCOMMITFAIL", QBX_STS_DTXCOMMITFAIL},
      {"DTXPREPAREFAIL", QBX_STS_DTXPREPAREFAIL},
      {"DTXSTARTFAIL", QBX_STS_DTXSTARTFAIL},
      {"DTXOPENFAIL", QBX_STS_DTXOPENFAIL},
      {"DTXFAIL", QBX_STS_DTXFAIL},
      {"REPLYDIFF", QBX_STS_REPLYDIFF},
      {"IOSNOTSUPP", QBX_STS_IOSNOTSUPP},
      {"INVKEYFMT", QBX_STS_INVKEYFMT},
      {"UNRECOGMSGFMT", QBX_STS_UNRECOGMSGFMT},
      {"BADKSDORDERING", QBX_STS_BADKSDORDERING},
      {"INCONSTMSGFMT", QBX_STS_INCONSTMSGFMT},
      {"MSGFMTTOOSHORT", QBX_STS_MSGFMTTOOSHORT},
      {"BEREPLAYQDELETED", QBX_STS_BEREPLAYQDELETED},
      {"ROUTERUNAVAILTMO", QBX_STS_ROUTERUNAVAILTMO},
      {"TIO_BADROWCOL", QBX_STS_TIO_BADROWCOL},
      {"TIOSYS_FAILURE", QBX_STS_TIOSYS_FAILURE},
      {"NOOUTSTND", QBX_STS_NOOUTSTND},
      {"TOOMANCHN", QBX_STS_TOOMANCHN},
      {"BADDSKWRI", QBX_STS_BADDSKWRI},
      {"NONPRINTBLE", QBX_STS_NONPRINTBLE},
      {"NOVALU", QBX_STS_NOVALU},
      {"ERRACCDIR", QBX_STS_ERRACCDIR},
      {"VALTOOBIG", QBX_STS_VALTOOBIG},
      {"KNLEXECFAIL", QBX_STS_KNLEXECFAIL},
      {"BADOUTFIL", QBX_STS_BADOUTFIL},
      {"NODEFDEV", QBX_STS_NODEFDEV},
      {"TXACTIVE", QBX_STS_TXACTIVE},
      {"TXALRACC", QBX_STS_TXALRACC},
      {"AMBROUNAM", QBX_STS_AMBROUNAM},
      {"UNRROUNAM", QBX_STS_UNRROUNAM},
      {"HLBNCPTBL", QBX_STS_HLBNCPTBL},
      {"CHAALROPE", QBX_STS_CHAALROPE},
      {"INVMSGSIZE", QBX_STS_INVMSGSIZE},
      {"INVMESSAGE", QBX_STS_INVMESSAGE},
      {"MSGTOOBIG", QBX_STS_MSGTOOBIG},
      {"MONCMPERR", QBX_STS_MONCMPERR},
      {"RQINODATA", QBX_STS_RQINODATA},
      {"SELVALNOTFND", QBX_STS_SELVALNOTFND},
      {"EMPTYREQ", QBX_STS_EMPTYREQ},
      {"FLDNFND", QBX_STS_FLDNFND},
      {"NOTHLIST", QBX_STS_NOTHLIST},
      {"TOOMANYSELITM", QBX_STS_TOOMANYSELITM},
      {"CLASSREQ", QBX_STS_CLASSREQ},
      {"NOCLASS", QBX_STS_NOCLASS},
      {"ITMLSTTOOBIG", QBX_STS_ITMLSTTOOBIG},
      {"RBRKMISS", QBX_STS_RBRKMISS},
      {"PFLVNFND", QBX_STS_PFLVNFND},
      {"CLSNFND", QBX_STS_CLSNFND},
      {"CTXNACC", QBX_STS_CTXNACC},
      {"INVGETITMS", QBX_STS_INVGETITMS},
      {"INVSELLEN", QBX_STS_INVSELLEN},
      {"INVSELVAL", QBX_STS_INVSELVAL},
      {"INVSELITM", QBX_STS_INVSELITM},
      {"TXTIMOUT", QBX_STS_TXTIMOUT},
      {"REQABOREP", QBX_STS_REQABOREP},
      {"CHANOTOPE", QBX_STS_CHANOTOPE},
      {"INVFL4SRV", QBX_STS_INVFL4SRV},
      {"INVFL4CLI", QBX_STS_INVFL4CLI},
      {"INVOP4SRV", QBX_STS_INVOP4SRV},
      {"INVOP4CLI", QBX_STS_INVOP4CLI},
      {"INVDEVNAM", QBX_STS_INVDEVNAM},
      {"TOOMANDIS", QBX_STS_TOOMANDIS},
      {"INSVIRMEM", QBX_STS_INSVIRMEM},
      {"NOTNEG", QBX_STS_NOTNEG},
      {"INVCHANAM", QBX_STS_INVCHANAM},
      {"TRUNCATED", QBX_STS_TRUNCATED},
      {"TXNOTACT", QBX_STS_TXNOTACT},
      {"TOOMANCHA", QBX_STS_TOOMANCHA},
      {"FUNCNOTSUP", QBX_STS_FUNCNOTSUP},
      {"INVJOINCHAN", QBX_STS_INVJOINCHAN},
      {"INVREASON", QBX_STS_INVREASON},
      {"INVMSGFMT", QBX_STS_INVMSGFMT},
      {"INVWAKEUP", QBX_STS_INVWAKEUP},
      {"INVMSGLEN", QBX_STS_INVMSGLEN},
      {"INVKSLENGTH", QBX_STS_INVKSLENGTH},
      {"INVKSTYPE", QBX_STS_INVKSTYPE},
      {"INVPKEYSEG", QBX_STS_INVPKEYSEG},
      {"INVNUMSEG", QBX_STS_INVNUMSEG},
      {"INVRCPNAM", QBX_STS_INVRCPNAM},
      {"INVEVTRAN", QBX_STS_INVEVTRAN},
      {"INVEVTNUM", QBX_STS_INVEVTNUM},
      {"INVFLAGS", QBX_STS_INVFLAGS},
      {"INVCHANNEL", QBX_STS_INVCHANNEL},
      {"PARREQ", QBX_STS_PARREQ},
      {"CDUEOF", QBX_STS_CDUEOF},
      {"MAXPARM", QBX_STS_MAXPARM},
      {"NOLIST", QBX_STS_NOLIST},
      {"PARMDEL", QBX_STS_PARMDEL},
      {"IVQUAL", QBX_STS_IVQUAL},
      {"IVVERB", QBX_STS_IVVERB},
      {"IVKEYW", QBX_STS_IVKEYW},
      {"ABVERB", QBX_STS_ABVERB},
      {"ABKEYW", QBX_STS_ABKEYW},
      {"NOPAREN", QBX_STS_NOPAREN},
      {"VALREQ", QBX_STS_VALREQ},
      {"CONFLICT", QBX_STS_CONFLICT},
      {"NOKEYW", QBX_STS_NOKEYW},
      {"CLINEGATED", QBX_STS_CLINEGATED},
      {"CLIABSENT", QBX_STS_CLIABSENT},
      {"DLKTXRES", QBX_STS_DLKTXRES},
      {"COMSTAUNO", QBX_STS_COMSTAUNO},
      {"SRVABOREC", QBX_STS_SRVABOREC},
      {"SRVDIEDREC", QBX_STS_SRVDIEDREC},
      {"TIMOUT", QBX_STS_TIMOUT},
      {"ENQDEAREQ", QBX_STS_ENQDEAREQ},
      {"COMDEASRV", QBX_STS_COMDEASRV},
      {"ABODEASRV", QBX_STS_ABODEASRV},
      {"COMDEAREQ", QBX_STS_COMDEAREQ},
      {"ABODEAREQ", QBX_STS_ABODEAREQ},
      {"SRVDIEDCOM", QBX_STS_SRVDIEDCOM},
      {"SRVDIEDVOT", QBX_STS_SRVDIEDVOT},
      {"REQDIEDVOT", QBX_STS_REQDIEDVOT},
      {"REQDIED", QBX_STS_REQDIED},
      {"NOCURROU", QBX_STS_NOCURROU},
      {"RTLINLOS", QBX_STS_RTLINLOS},
      {"FELINLOS", QBX_STS_FELINLOS},
      {"BELINLOS", QBX_STS_BELINLOS},
      {"SRVDIED", QBX_STS_SRVDIED},
      {"SRVABOTX", QBX_STS_SRVABOTX},
      {"REQABOTX", QBX_STS_REQABOTX},
      {"NOMOREPRT", QBX_STS_NOMOREPRT},
      {"ILLKRIDVAL", QBX_STS_ILLKRIDVAL},
      {"NOSRVAVL", QBX_STS_NOSRVAVL},
      {"KRCATCHUP", QBX_STS_KRCATCHUP},
      {"KRTAKEOVR", QBX_STS_KRTAKEOVR},
      {"KRRVYINPRG", QBX_STS_KRRVYINPRG},
      {"RNODNOTCNF", QBX_STS_RNODNOTCNF},
      {"KEYOUTREC", QBX_STS_KEYOUTREC},
      {"TOOMANSHA", QBX_STS_TOOMANSHA},
      {"ALLSRVSHA", QBX_STS_ALLSRVSHA},
      {"ZEROELEM", QBX_STS_ZEROELEM},
      {"REQCALLUN", QBX_STS_REQCALLUN},
      {"NOCALLOUT", QBX_STS_NOCALLOUT},
      {"NEGZEROPCK", QBX_STS_NEGZEROPCK},
      {"INVPCKCHAR", QBX_STS_INVPCKCHAR},
      {"INVPCKLEN", QBX_STS_INVPCKLEN},
      {"NORUPPBND", QBX_STS_NORUPPBND},
      {"NORLOWBND", QBX_STS_NORLOWBND},
      {"NORDATPAR", QBX_STS_NORDATPAR},
      {"TWONODALR", QBX_STS_TWONODALR},
      {"NOTSAMNOD", QBX_STS_NOTSAMNOD},
      {"ALLSRVSTA", QBX_STS_ALLSRVSTA},
      {"CONNOTSET", QBX_STS_CONNOTSET},
      {"EXINOTCON", QBX_STS_EXINOTCON},
      {"ALRSHADOW", QBX_STS_ALRSHADOW},
      {"NODNOTBAC", QBX_STS_NODNOTBAC},
      {"NODNOTFRO", QBX_STS_NODNOTFRO},
      {"INVTXBUFLEN", QBX_STS_INVTXBUFLEN},
      {"UPPLESLOW", QBX_STS_UPPLESLOW},
      {"KEYRANOVE", QBX_STS_KEYRANOVE},
      {"KEYLENDIF", QBX_STS_KEYLENDIF},
      {"KEYOFFDIF", QBX_STS_KEYOFFDIF},
      {"DATTYPDIF", QBX_STS_DATTYPDIF},
      {"NRSEGSDIF", QBX_STS_NRSEGSDIF},
      {"NOACCESS", QBX_STS_NOACCESS},
      {"NODSTFND", QBX_STS_NODSTFND},
      {"UNKNOFAC", QBX_STS_UNKNOFAC},
      {"QAROVERFLOW", QBX_STS_QAROVERFLOW},
      {"RDEOVERFLOW", QBX_STS_RDEOVERFLOW},
      {"RAEOVERFLOW", QBX_STS_RAEOVERFLOW},
      {"QIROVERFLOW", QBX_STS_QIROVERFLOW},
      {"QCROVERFLOW", QBX_STS_QCROVERFLOW},
      {"LNQOVERFLOW", QBX_STS_LNQOVERFLOW},
      {"LINKSHUT", QBX_STS_LINKSHUT},
      {"NODISOLAT", QBX_STS_NODISOLAT},
      {"NOFECREDIT", QBX_STS_NOFECREDIT},
      {"BENOQUO", QBX_STS_BENOQUO},
      {"TRNOQUO", QBX_STS_TRNOQUO},
      {"ROLESMISMATCH", QBX_STS_ROLESMISMATCH},
      {"NODENOTCNFG", QBX_STS_NODENOTCNFG},
      {"CNCTREJBY", QBX_STS_CNCTREJBY},
      {"CNCTREJFR", QBX_STS_CNCTREJFR},
      {"RSPNODE", QBX_STS_RSPNODE},
      {"RSPFAC", QBX_STS_RSPFAC},
      {"FACNOTDEC", QBX_STS_FACNOTDEC},
      {"CURRTRLOSS", QBX_STS_CURRTRLOSS},
      {"NOCURRTR", QBX_STS_NOCURRTR},
      {"PROTOCOL", QBX_STS_PROTOCOL},
      {"ALRINPRGS", QBX_STS_ALRINPRGS},
      {"ALRDCNCTD", QBX_STS_ALRDCNCTD},
      {"NOTCONFIGURED", QBX_STS_NOTCONFIGURED},
      {"NOTRECOGNISED", QBX_STS_NOTRECOGNISED},
      {"OBJUNKNOWN", QBX_STS_OBJUNKNOWN},
      {"INCOMPAT", QBX_STS_INCOMPAT},
      {"INTERFERENCE", QBX_STS_INTERFERENCE},
      {"NETSHUT", QBX_STS_NETSHUT},
      {"SYNCHCOMM", QBX_STS_SYNCHCOMM},
      {"ABORT", QBX_STS_ABORT},
      {"NOACP", QBX_STS_NOACP},
      {"CACHEXHAU", QBX_STS_CACHEXHAU},
      {"INVBUFLEN", QBX_STS_INVBUFLEN},
      {"INVFACNAM", QBX_STS_INVFACNAM},
      {"INVACCESS", QBX_STS_INVACCESS},
      {"DFSDISK", QBX_STS_DFSDISK},
      {"TOOMANREC", QBX_STS_TOOMANREC},
      {"ERROPEJOU", QBX_STS_ERROPEJOU},
      {"NOFLUSH", QBX_STS_NOFLUSH},
      {"CHNNOTOPE", QBX_STS_CHNNOTOPE},
      {"INVJOUCHN", QBX_STS_INVJOUCHN},
      {"JOUINUSE", QBX_STS_JOUINUSE},
      {"JOUALREXI", QBX_STS_JOUALREXI},
      {"JOUNOTFOU", QBX_STS_JOUNOTFOU},
      {"JOUFILFUL", QBX_STS_JOUFILFUL},
      {"JOUOVERFL", QBX_STS_JOUOVERFL},
      {"JOUSEQERR", QBX_STS_JOUSEQERR},
      {"JOUHDRERR", QBX_STS_JOUHDRERR},
      {"JOUFORCHA", QBX_STS_JOUFORCHA},
      {"JOUNOTINI", QBX_STS_JOUNOTINI},
      {"ERRJOUNAM", QBX_STS_ERRJOUNAM},
      {"SPUJOUFIL", QBX_STS_SPUJOUFIL},
      {"DUPJOUFIL", QBX_STS_DUPJOUFIL},
      {"JOUFILMIS", QBX_STS_JOUFILMIS},
      {"MESFLOCON", QBX_STS_MESFLOCON},
      {"BUGCHECK", QBX_STS_BUGCHECK},
      {"UNUSED96", QBX_STS_UNUSED96},
      {"TOOMANYOBJ", QBX_STS_TOOMANYOBJ},
      {"NOSUCHPRT", QBX_STS_NOSUCHPRT},
      {"MAXTOOSMA", QBX_STS_MAXTOOSMA},
      {"DSKNOTSET", QBX_STS_DSKNOTSET},
      {"ERRSTARCH", QBX_STS_ERRSTARCH},
      {"RCHWASSTO", QBX_STS_RCHWASSTO},
      {"RCHALRSTA", QBX_STS_RCHALRSTA},
      {"RCHNOTSTA", QBX_STS_RCHNOTSTA},
      {"BADNVRMT", QBX_STS_BADNVRMT},
      {"CANTSTOP", QBX_STS_CANTSTOP},
      {"CMDTOOLON", QBX_STS_CMDTOOLON},
      {"MODECHANGE", QBX_STS_MODECHANGE},
      {"CONTIMOUT", QBX_STS_CONTIMOUT},
      {"INATIMOUT", QBX_STS_INATIMOUT},
      {"ILLDEVTYP", QBX_STS_ILLDEVTYP},
      {"ILLREMDEV", QBX_STS_ILLREMDEV},
      {"NFW", QBX_STS_NFW},
      {"INSUFPRIV", QBX_STS_INSUFPRIV},
      {"BADQBXINS", QBX_STS_BADQBXINS},
      {"UICNOTGRP", QBX_STS_UICNOTGRP},
      {"CMDRESDEV", QBX_STS_CMDRESDEV},
      {"FACTABFUL", QBX_STS_FACTABFUL},
      {"FDBTABFUL", QBX_STS_FDBTABFUL},
      {"NDBTABFUL", QBX_STS_NDBTABFUL},
      {"ERRGETNOD", QBX_STS_ERRGETNOD},
      {"NODNOTKNO", QBX_STS_NODNOTKNO},
      {"NOVNXNET", QBX_STS_NOVNXNET},
      {"SUPCHAEND", QBX_STS_SUPCHAEND},
      {"EXPSYNILL", QBX_STS_EXPSYNILL},
      {"UNEXPEND", QBX_STS_UNEXPEND},
      {"NOTSAMTYP", QBX_STS_NOTSAMTYP},
      {"NUMCONILL", QBX_STS_NUMCONILL},
      {"EXPTOOCOM", QBX_STS_EXPTOOCOM},
      {"CHNALRDEC", QBX_STS_CHNALRDEC},
      {"NOSUCHCHN", QBX_STS_NOSUCHCHN},
      {"CHCQUOEXD", QBX_STS_CHCQUOEXD},
      {"EVTNAMILL", QBX_STS_EVTNAMILL},
      {"MSGDATILL", QBX_STS_MSGDATILL},
      {"ACCTOOBIG", QBX_STS_ACCTOOBIG},
      {"ONLONENOD", QBX_STS_ONLONENOD},
      {"NOSUCHNOD", QBX_STS_NOSUCHNOD},
      {"NOSUCHDIS", QBX_STS_NOSUCHDIS},
      {"AMBIGDISP", QBX_STS_AMBIGDISP},
      {"ONLYDISP", QBX_STS_ONLYDISP},
      {"TOOBIG", QBX_STS_TOOBIG},
      {"TOOSMALL", QBX_STS_TOOSMALL},
      {"MONNOTACT", QBX_STS_MONNOTACT},
      {"TOOMUCDAT", QBX_STS_TOOMUCDAT},
      {"ERRACCNOD", QBX_STS_ERRACCNOD},
      {"NOTHTODIS", QBX_STS_NOTHTODIS},
      {"ITMALREXI", QBX_STS_ITMALREXI},
      {"NOSUCHITM", QBX_STS_NOSUCHITM},
      {"NOSUCHCOU", QBX_STS_NOSUCHCOU},
      {"ERRSTAACP", QBX_STS_ERRSTAACP},
      {"PROCIDILL", QBX_STS_PROCIDILL},
      {"NOQBXPROC", QBX_STS_NOQBXPROC},
      {"NOSUCHPRC", QBX_STS_NOSUCHPRC},
      {"LOGNOTACT", QBX_STS_LOGNOTACT},
      {"TOOMANLOG", QBX_STS_TOOMANLOG},
      {"TRANOTSUS", QBX_STS_TRANOTSUS},
      {"TRAALRSUS", QBX_STS_TRAALRSUS},
      {"TRANOTACT", QBX_STS_TRANOTACT},
      {"TOOMANSUB", QBX_STS_TOOMANSUB},
      {"SUBTOOLON", QBX_STS_SUBTOOLON},
      {"INVFILNAM", QBX_STS_INVFILNAM},
      {"ERRDELMBX", QBX_STS_ERRDELMBX},
      {"ERRACCMBX", QBX_STS_ERRACCMBX},
      {"ERRCREMBX", QBX_STS_ERRCREMBX},
      {"NOFACILIT", QBX_STS_NOFACILIT},
      {"NOSUCHFAC", QBX_STS_NOSUCHFAC},
      {"QBXWASSTO", QBX_STS_QBXWASSTO},
      {"QBXALRSTA", QBX_STS_QBXALRSTA},
      {"QBXNOTSTA", QBX_STS_QBXNOTSTA},
      {"ERRINIACS", QBX_STS_ERRINIACS},
      {"ERRACCTAB", QBX_STS_ERRACCTAB},
      {"FACALREXI", QBX_STS_FACALREXI},
      {"OWNNODMIS", QBX_STS_OWNNODMIS},
      {"NOFRONTEN", QBX_STS_NOFRONTEN},
      {"NOBACKEND", QBX_STS_NOBACKEND},
      {"NOROUTERS", QBX_STS_NOROUTERS},
      {"WILNOTALL", QBX_STS_WILNOTALL},
      {"FACNAMILL", QBX_STS_FACNAMILL},
      {"FACNAMSTA", QBX_STS_FACNAMSTA},
      {"FACNAMLON", QBX_STS_FACNAMLON},
      {"FACNAMBLA", QBX_STS_FACNAMBLA},
      {"DUPNODNAM", QBX_STS_DUPNODNAM},
      {"COMNUMMUS", QBX_STS_COMNUMMUS},
      {"COMNOTFOU", QBX_STS_COMNOTFOU},
      {"ERRACCFIL", QBX_STS_ERRACCFIL},
      {"ERROPEFIL", QBX_STS_ERROPEFIL},
      {"BRODISLIN", QBX_STS_BRODISLIN},
      {"BRODISBLO", QBX_STS_BRODISBLO},
      {"BRODISCAC", QBX_STS_BRODISCAC},
      {"ACPNOTVIA", QBX_STS_ACPNOTVIA},
      {"VERMISMAT", QBX_STS_VERMISMAT},
      {"NULL_CODE", QBX_STS_NULL_CODE},
      {"QBXSTART", QBX_STS_QBXSTART},
      {"QBXSTOP", QBX_STS_QBXSTOP},
      {"FACADDED", QBX_STS_FACADDED},
      {"FACDELETE", QBX_STS_FACDELETE},
      {"TRACESTOP", QBX_STS_TRACESTOP},
      {"TRACESTAR", QBX_STS_TRACESTAR},
      {"TRASUSPEN", QBX_STS_TRASUSPEN},
      {"TRARESUME", QBX_STS_TRARESUME},
      {"LOGFILSET", QBX_STS_LOGFILSET},
      {"COMARESEN", QBX_STS_COMARESEN},
      {"LOGFILSUP", QBX_STS_LOGFILSUP},
      {"ACPSTOP", QBX_STS_ACPSTOP},
      {"DISITMCLR", QBX_STS_DISITMCLR},
      {"REASONSTS", QBX_STS_REASONSTS},
      {"JOURNALINI", QBX_STS_JOURNALINI},
      {"STACOMSRV", QBX_STS_STACOMSRV},
      {"WAITING", QBX_STS_WAITING},
      {"RESCTRLA", QBX_STS_RESCTRLA},
      {"DEQDATA", QBX_STS_DEQDATA},
      {"ACPDIED", QBX_STS_ACPDIED},
      {"SRVDISCON", QBX_STS_SRVDISCON},
      {"SRVNOTRUN", QBX_STS_SRVNOTRUN},
      {"ENABMOD", QBX_STS_ENABMOD},
      {"DISABMOD", QBX_STS_DISABMOD},
      {"FORCEDEXI", QBX_STS_FORCEDEXI},
      {"LIVEAPPL", QBX_STS_LIVEAPPL},
      {"QBXRCHSTART", QBX_STS_QBXRCHSTART},
      {"QBXRCHSTOP", QBX_STS_QBXRCHSTOP},
      {"CMDIGNORE", QBX_STS_CMDIGNORE},
      {"JOURNALMOD", QBX_STS_JOURNALMOD},
      {"NOCHANGES", QBX_STS_NOCHANGES},
      {"FACCREATED", QBX_STS_FACCREATED},
      {"FACEXTENDED", QBX_STS_FACEXTENDED},
      {"FACTRIMMED", QBX_STS_FACTRIMMED},
      {"QBXLOGENT", QBX_STS_QBXLOGENT},
      {"LOGFILENT", QBX_STS_LOGFILENT},
      {"COMJOUSEA", QBX_STS_COMJOUSEA},
      {"JOUSEACOM", QBX_STS_JOUSEACOM},
      {"COMMIT", QBX_STS_COMMIT},
      {"PATHLOST", QBX_STS_PATHLOST},
      {"CNCTLOST", QBX_STS_CNCTLOST},
      {"FACSTART", QBX_STS_FACSTART},
      {"FACSTARTFE", QBX_STS_FACSTARTFE},
      {"FACSTARTBE", QBX_STS_FACSTARTBE},
      {"FACSTARTTR", QBX_STS_FACSTARTTR},
      {"FACLOSTFE", QBX_STS_FACLOSTFE},
      {"FACLOSTBE", QBX_STS_FACLOSTBE},
      {"FACLOSTTR", QBX_STS_FACLOSTTR},
      {"FACSTOP", QBX_STS_FACSTOP},
      {"FACSTOPPED", QBX_STS_FACSTOPPED},
      {"TRINQUO", QBX_STS_TRINQUO},
      {"BEINQUO", QBX_STS_BEINQUO},
      {"CURRTR", QBX_STS_CURRTR},
      {"CNCTACCFR", QBX_STS_CNCTACCFR},
      {"CNCTCFRM", QBX_STS_CNCTCFRM},
      {"FACEXTNFE", QBX_STS_FACEXTNFE},
      {"FACEXTNTR", QBX_STS_FACEXTNTR},
      {"FACEXTNBE", QBX_STS_FACEXTNBE},
      {"FACTRMFE", QBX_STS_FACTRMFE},
      {"FACTRMTR", QBX_STS_FACTRMTR},
      {"FACTRMBE", QBX_STS_FACTRMBE},
      {"SRVDCLSBY", QBX_STS_SRVDCLSBY},
      {"FACROLEDEL", QBX_STS_FACROLEDEL},
      {"TRAALRSTA", QBX_STS_TRAALRSTA},
      {"STARTTX", QBX_STS_STARTTX},
      {"VOTETX", QBX_STS_VOTETX},
      {"RQEQUALS", QBX_STS_RQEQUALS},
      {"TXIDEQUALS", QBX_STS_TXIDEQUALS},
      {"TIMEEQUALS", QBX_STS_TIMEEQUALS},
      {"STATXREC", QBX_STS_STATXREC},
      {"CDUOK", QBX_STS_CDUOK},
      {"CLIPRESENT", QBX_STS_CLIPRESENT},
      {"CLIDEFAULTED", QBX_STS_CLIDEFAULTED},
      {"OK", QBX_STS_OK},
      {"GRPMODCHG", QBX_STS_GRPMODCHG},
      {"OPTSUPSED", QBX_STS_OPTSUPSED},
      {"CMDNOTWRK", QBX_STS_CMDNOTWRK},
      {"LFILREOPE", QBX_STS_LFILREOPE},
      {"NOAPPSRV", QBX_STS_NOAPPSRV},
      {"NOHLPENV", QBX_STS_NOHLPENV},
      {"HLPNOTFND", QBX_STS_HLPNOTFND},
      {"NOTSTACOMSRV", QBX_STS_NOTSTACOMSRV},
      {"SYSSRVCOM", QBX_STS_SYSSRVCOM},
      {"SYSSRVNOW", QBX_STS_SYSSRVNOW},
      {"WFPROCESS", QBX_STS_WFPROCESS},
      {"TRMCENTRYNFND", QBX_STS_TRMCENTRYNFND},
      {"LNKDSC", QBX_STS_LNKDSC},
      {"ABORTPEND", QBX_STS_ABORTPEND},
      {"DTXASYNC", QBX_STS_DTXASYNC},
      {"EVENTAST", QBX_STS_EVENTAST},
      {"PRTBEGIN", QBX_STS_PRTBEGIN},
      {"LOWBNDHEX", QBX_STS_LOWBNDHEX},
      {"HIGBNDHEX", QBX_STS_HIGBNDHEX},
      {"PRTSCANJNL", QBX_STS_PRTSCANJNL},
      {"DTXBUSY", QBX_STS_DTXBUSY},
      {"QBXNOTRUN", QBX_STS_QBXNOTRUN},
      {"DTXNOSUCHXID", QBX_STS_DTXNOSUCHXID},
      {"CONNALIAS", QBX_STS_CONNALIAS},
      {"CLUENABLED", QBX_STS_CLUENABLED},
  };
  EXPECT_EQ(header, LibraryStatuses());
  EXPECT_EQ(QBX_STS_OK, 4849722);
  EXPECT_STREQ(qbx_error_text(QBX_STS_NOACP), "no QBXACP process available");
  // A message that takes arguments reads whole without them.
  const struct {
    qbx_status_t sts;
    const char* text;
  } texts[] = {
      {QBX_STS_NOSUCHFAC, "no facility matched"},
      {QBX_STS_PROCIDILL, "illegal process ID"},
      {QBX_STS_OPTSUPSED, "The QBX V2.x option is obsolete in V3.x"},
      {QBX_STS_SRVDISCON, "server disconnected on node"},
      {QBX_STS_COMJOUSEA, "commencing journal search for transactions needing recovery"},
  };
  for (const auto& t : texts) EXPECT_STREQ(qbx_error_text(t.sts), t.text);
  EXPECT_EQ(qbx_error_text(QBX_STS_NOSUCHFAC), qbx_error_text(QBX_STS_NOSUCHFAC));
}

// Each case runs in a process without an engine: every argument that passes
// its checks ends at the engine lookup with QBX_STS_NOACP.
class QbxCalls : public ::testing::Test {
 protected:
  platform::testing::ScopedWindowsDir windir_;
};

struct OpenCase {
  const char* name;
  uint32_t flags;
  std::string facnam;
  std::vector<uint8_t> evtnum;  // empty: none
  uint32_t numseg;
  std::vector<qbx_keyseg_t> segs;
  bool null_segs;
  qbx_status_t want;
};

const int32_t kLo4 = -5, kHi4 = 7, kNeg = -1, kOne = 1;
const uint32_t kBigU = 0xFFFFFFFFu;
const int64_t kLo8 = -(int64_t{1} << 40), kHi8 = 3;

qbx_keyseg_t Seg(int32_t type, uint32_t len, const void* lo, const void* hi) { return {type, len, 0, lo, hi}; }

TEST_F(QbxCalls, OpenChecksItsArgumentsInOrder) {
  const std::string name30(30, 'F'), name31(31, 'F');
  const qbx_keyseg_t good = Seg(QBX_KS_SIGNED, 4, &kLo4, &kHi4);
  const std::vector<OpenCase> cases = {
      {"client", QBX_F_OPE_CLIENT, "FAC", {}, 0, {}, false, QBX_STS_NOACP},
      {"client with another bit", QBX_F_OPE_CLIENT | QBX_F_OPE_SHADOW, "FAC", {}, 0, {}, false, QBX_STS_INVFLAGS},
      {"client and server", 0x003, "FAC", {}, 0, {}, false, QBX_STS_INVFLAGS},
      {"bit 0x008 on a server", 0x00A, "FAC", {}, 1, {good}, false, QBX_STS_INVFLAGS},
      {"both call-out kinds", 0x032, "FAC", {}, 0, {}, false, QBX_STS_INVFLAGS},
      {"no kind", 0, "FAC", {}, 0, {}, false, QBX_STS_INVFLAGS},
      {"bit above 0x400", 0x802, "FAC", {}, 1, {good}, false, QBX_STS_INVFLAGS},
      {"name of 30", QBX_F_OPE_CLIENT, name30, {}, 0, {}, false, QBX_STS_NOACP},
      {"name of 31", QBX_F_OPE_CLIENT, name31, {}, 0, {}, false, QBX_STS_INVFACNAM},
      {"range end below start", QBX_F_OPE_CLIENT, "FAC", {5, 254, 4, 255}, 0, {}, false, QBX_STS_INVEVTRAN},
      {"list ends in a range", QBX_F_OPE_CLIENT, "FAC", {5, 254, 255}, 0, {}, false, QBX_STS_INVEVTRAN},
      {"range to 250", QBX_F_OPE_CLIENT, "FAC", {1, 254, 250, 255}, 0, {}, false, QBX_STS_NOACP},
      {"range to 251", QBX_F_OPE_CLIENT, "FAC", {1, 254, 251, 255}, 0, {}, false, QBX_STS_INVEVTRAN},
      {"single 251", QBX_F_OPE_CLIENT, "FAC", {251, 255}, 0, {}, false, QBX_STS_NOACP},
      {"user numbers", QBX_F_OPE_CLIENT, "FAC", {252, 3, 254, 9, 253, 1, 255}, 0, {}, false, QBX_STS_NOACP},
      {"client with segments", QBX_F_OPE_CLIENT, "FAC", {}, 1, {good}, false, QBX_STS_INVNUMSEG},
      {"server without segments", QBX_F_OPE_SERVER, "FAC", {}, 0, {}, false, QBX_STS_INVNUMSEG},
      {"server, 20 segments", QBX_F_OPE_SERVER, "FAC", {}, 20, std::vector<qbx_keyseg_t>(20, good), false,
       QBX_STS_NOACP},
      {"server, 21 segments", QBX_F_OPE_SERVER, "FAC", {}, 21, std::vector<qbx_keyseg_t>(21, good), false,
       QBX_STS_INVNUMSEG},
      {"server, null segments", QBX_F_OPE_SERVER, "FAC", {}, 1, {}, true, QBX_STS_INVPKEYSEG},
      {"call-out, null segments", QBX_F_OPE_SERVER | QBX_F_OPE_TR_CALL_OUT, "FAC", {}, 3, {}, true, QBX_STS_NOACP},
      {"integer of 3", QBX_F_OPE_SERVER, "FAC", {}, 1, {Seg(QBX_KS_SIGNED, 3, &kLo4, &kHi4)}, false,
       QBX_STS_INVKSLENGTH},
      {"equal bounds", QBX_F_OPE_SERVER, "FAC", {}, 1, {Seg(QBX_KS_SIGNED, 4, &kHi4, &kHi4)}, false, QBX_STS_NOACP},
      {"signed low above high", QBX_F_OPE_SERVER, "FAC", {}, 1, {Seg(QBX_KS_SIGNED, 4, &kHi4, &kLo4)}, false,
       QBX_STS_UPPLESLOW},
      {"signed -1 below 1", QBX_F_OPE_SERVER, "FAC", {}, 1, {Seg(QBX_KS_SIGNED, 4, &kNeg, &kOne)}, false,
       QBX_STS_NOACP},
      {"unsigned all-ones above 1", QBX_F_OPE_SERVER, "FAC", {}, 1, {Seg(QBX_KS_UNSIGNED, 4, &kBigU, &kOne)}, false,
       QBX_STS_UPPLESLOW},
      {"signed 8 bytes", QBX_F_OPE_SERVER, "FAC", {}, 1, {Seg(QBX_KS_SIGNED, 8, &kLo8, &kHi8)}, false, QBX_STS_NOACP},
      {"string", QBX_F_OPE_SERVER, "FAC", {}, 1, {Seg(QBX_KS_STRING, 3, "AAA", "ZZZ")}, false, QBX_STS_NOACP},
      {"string reversed", QBX_F_OPE_SERVER, "FAC", {}, 1, {Seg(QBX_KS_STRING, 3, "ZZZ", "AAA")}, false,
       QBX_STS_UPPLESLOW},
      {"string of 0", QBX_F_OPE_SERVER, "FAC", {}, 1, {Seg(QBX_KS_STRING, 0, "A", "B")}, false, QBX_STS_INVKSLENGTH},
      {"bad type", QBX_F_OPE_SERVER, "FAC", {}, 1, {Seg(3, 4, &kLo4, &kHi4)}, false, QBX_STS_INVKSTYPE},
      {"null bound", QBX_F_OPE_SERVER, "FAC", {}, 1, {Seg(QBX_KS_SIGNED, 4, nullptr, &kHi4)}, false,
       QBX_STS_INVARGPTR},
  };
  for (const OpenCase& c : cases) {
    uint32_t channel = 99;
    const uint8_t* evt = c.evtnum.empty() ? nullptr : c.evtnum.data();
    const qbx_keyseg_t* segs = c.null_segs ? nullptr : (c.segs.empty() ? nullptr : c.segs.data());
    EXPECT_EQ(qbx_open_channel(&channel, c.flags, c.facnam.c_str(), nullptr, evt, nullptr, c.numseg, segs), c.want)
        << c.name;
    if (c.want == QBX_STS_NOACP) EXPECT_EQ(channel, 0u) << c.name;
  }
}

TEST_F(QbxCalls, LongKeyBoundsAndNamesAreRefused) {
  std::vector<char> lo(32001, 'A'), hi(32001, 'B');
  std::vector<qbx_keyseg_t> segs = {Seg(QBX_KS_STRING, 32000, lo.data(), hi.data()),
                                    Seg(QBX_KS_STRING, 32000, lo.data(), hi.data()),
                                    Seg(QBX_KS_STRING, 1, lo.data(), hi.data())};
  uint32_t channel = 0;
  EXPECT_EQ(qbx_open_channel(&channel, QBX_F_OPE_SERVER, "FAC", nullptr, nullptr, nullptr, 3, segs.data()),
            QBX_STS_INVKSLENGTH);
  EXPECT_EQ(qbx_open_channel(&channel, QBX_F_OPE_CLIENT, nullptr, nullptr, nullptr, nullptr, 0, nullptr),
            QBX_STS_INVFACNAM);
  EXPECT_EQ(qbx_open_channel(&channel, QBX_F_OPE_CLIENT, "FAC", std::string(31, 'R').c_str(), nullptr, nullptr, 0,
                             nullptr),
            QBX_STS_INVRCPNAM);
  EXPECT_EQ(qbx_open_channel(&channel, QBX_F_OPE_CLIENT, "FAC", nullptr, nullptr, std::string(31, 'A').c_str(), 0,
                             nullptr),
            QBX_STS_INVACCESS);
  EXPECT_EQ(qbx_open_channel(nullptr, QBX_F_OPE_CLIENT, "FAC", nullptr, nullptr, nullptr, 0, nullptr),
            QBX_STS_INVARGPTR);
}

TEST_F(QbxCalls, ChannelCallsRefuseBadAndUnopenedChannels) {
  char buf[16];
  qbx_msgsb_t sb;
  qbx_tid_t tid;
  uint32_t ch = 0;
  for (uint32_t channel : {0u, 257u}) {
    EXPECT_EQ(qbx_close_channel(channel, 0), QBX_STS_INVCHANNEL) << channel;
    EXPECT_EQ(qbx_send_to_server(channel, 0, buf, 1, nullptr), QBX_STS_INVCHANNEL) << channel;
    EXPECT_EQ(qbx_reply_to_client(channel, 0, buf, 1, nullptr), QBX_STS_INVCHANNEL) << channel;
    EXPECT_EQ(qbx_accept_tx(channel, 0, 0), QBX_STS_INVCHANNEL) << channel;
    EXPECT_EQ(qbx_reject_tx(channel, 0, 0), QBX_STS_INVCHANNEL) << channel;
    EXPECT_EQ(qbx_broadcast_event(channel, 0, buf, 1, 1, nullptr, nullptr), QBX_STS_INVCHANNEL) << channel;
  }
  for (uint32_t channel : {1u, 256u}) {
    EXPECT_EQ(qbx_close_channel(channel, 0), QBX_STS_CHANOTOPE) << channel;
    EXPECT_EQ(qbx_send_to_server(channel, 0, buf, 1, nullptr), QBX_STS_CHANOTOPE) << channel;
    EXPECT_EQ(qbx_reply_to_client(channel, 0, buf, 1, nullptr), QBX_STS_CHANOTOPE) << channel;
    EXPECT_EQ(qbx_accept_tx(channel, 0, 0), QBX_STS_CHANOTOPE) << channel;
    EXPECT_EQ(qbx_reject_tx(channel, 0, 0), QBX_STS_CHANOTOPE) << channel;
    EXPECT_EQ(qbx_broadcast_event(channel, 0, buf, 1, 1, nullptr, nullptr), QBX_STS_CHANOTOPE) << channel;
    EXPECT_EQ(qbx_get_tid(channel, 0, &tid), QBX_STS_CHANOTOPE) << channel;
    EXPECT_EQ(qbx_set_user_handle(channel, buf), QBX_STS_CHANOTOPE) << channel;
  }
  // Receive: a list naming an unallocated channel, an empty list, bad
  // flags, and waiting for ever with no channel at all.
  const uint32_t unopened[] = {5, 0}, empty[] = {0}, bad[] = {300, 0};
  EXPECT_EQ(qbx_receive_message(&ch, 0, unopened, buf, sizeof buf, 0, &sb), QBX_STS_CHANOTOPE);
  EXPECT_EQ(qbx_receive_message(&ch, 0, empty, buf, sizeof buf, 0, &sb), QBX_STS_INVCHANNEL);
  EXPECT_EQ(qbx_receive_message(&ch, 0, bad, buf, sizeof buf, 0, &sb), QBX_STS_INVCHANNEL);
  EXPECT_EQ(qbx_receive_message(&ch, 0, QBX_ANYCHAN, buf, sizeof buf, QBX_NO_TIMOUTMS, &sb), QBX_STS_CHANOTOPE);
  EXPECT_EQ(qbx_receive_message(&ch, 1, QBX_ANYCHAN, buf, sizeof buf, 0, &sb), QBX_STS_INVFLAGS);
  EXPECT_EQ(qbx_receive_message(&ch, 0, QBX_ANYCHAN, buf, sizeof buf, 0, &sb), QBX_STS_NOACP);
  EXPECT_EQ(qbx_receive_message(&ch, 0, QBX_ANYCHAN, buf, sizeof buf, 0, nullptr), QBX_STS_INVARGPTR);
}

TEST_F(QbxCalls, InformationCallsWithoutAnEngine) {
  uint32_t ch = 99;
  EXPECT_EQ(qbx_set_info(&ch, 0, "NODE", "", "", "MODE", "X"), QBX_STS_FUNCNOTSUP);
  EXPECT_EQ(qbx_request_info(&ch, 1, "NODE", "", "", ""), QBX_STS_INVFLAGS);
  EXPECT_EQ(qbx_request_info(&ch, 0, "NODE", nullptr, "", ""), QBX_STS_INVARGPTR);
  ch = 99;
  EXPECT_EQ(qbx_request_info(&ch, 0, "NODE", "", "", ""), QBX_STS_NOACP);
  EXPECT_EQ(ch, 0u);
  EXPECT_EQ(qbx_set_wakeup(nullptr), QBX_STS_OK);
}

}  // namespace
