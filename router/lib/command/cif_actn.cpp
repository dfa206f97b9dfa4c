// Action routines of the command language: where each command runs, under
// which node lock, and which routine does its work.
#include <cstdio>
#include <cstring>
#include <string>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_api.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/tio.h"
#include "router/lib/command/cif_monlist.h"
#include "router/lib/command/cif_table.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_sys.h"
#include "router/lib/kernel/knl_tio.h"

namespace {

enum { UNPROTECTED = 0, SHARED = 1, EXCLUSIVE = 2 };


// The answer of a command whose work this system does not do, in the
// process where its work belongs.
qbx_status_t NotImplementedHere() {
  if (cif_state == CIF_CLIENT) {
    cif_terminal_write("command not implemented\n");
  } else {
    cifcomserv_send_text_reply("command not implemented\n");
  }
  return QBX_STS_OK;
}

qbx_status_t Obsolete() {
  cif_terminal_write("\n Obsolete function. Please use the CALL verb.\n");
  return QBX_STS_OK;
}

void JustInCaseItsAOneLiner() {
  int one = 0;
  if (cif_state == CIF_CLIENT && command_line[0] == '\0') {
    std::snprintf(command_line, sizeof command_line, "%s", g_cifkws_initial_command);
    one = 1;
  }
  if (cif_state != CIF_CLIENT || one) {
    g_cifkws_initial_command[0] = '\0';
    g_its_a_one_liner = one;
  }
}

// The file of the current command's /OUTPUT, read once per command (a
// value read is used up) for its protected run too; empty when none is
// given.
std::string g_output_file;

std::string OutputFile() {
  if (!cli_present("OUTPUT")) return "";
  char value[CDU_VALBUF_SIZE];
  cdu_get_value("OUTPUT", value);
  return value;
}

// In the command program, output goes to the file of /OUTPUT when one is
// given; false (after BADOUTFIL) when it cannot be opened.
bool RedirectOutput(const std::string& file, bool* redirected) {
  *redirected = false;
  if (cif_state != CIF_CLIENT || file.empty()) return true;
  if (!cif_set_output_file(file.c_str())) {
    cif_error_message(QBX_STS_BADOUTFIL, -1);
    return false;
  }
  *redirected = true;
  return true;
}

// Output goes back to the terminal; the process cannot go on when the file
// it went to could not be written whole.
void RestoreOutput(const std::string& file, unsigned line) {
  const qbx_status_t sts = knltio_set_output(nullptr);
  if (sts == QBX_STS_OK) return;
  // The message as the operator sees it: with the file's name, and "%" for
  // the template's "%%".
  const std::string format = err_get_message_text(sts, nullptr);
  std::string text;
  for (size_t at = 0; at < format.size(); ++at) {
    if (format.compare(at, 2, "%%") == 0) {
      text += '%';
      ++at;
    } else if (format.compare(at, 2, "%s") == 0) {
      text += file;
      ++at;
    } else {
      text += format[at];
    }
  }
  knl_die(text.c_str(), "cif_actn.c", line);
}

#define ACTION(name, state, lock, work) \
  qbx_status_t name() {                 \
    set_error_code(QBX_STS_OK);         \
    return perform_in(state, work, lock); \
  }

// Command program.
ACTION(ACTION_ATTACH, CIF_CLIENT, UNPROTECTED, cifcommand_attach)
ACTION(ACTION_BECOME_COMSERV, CIF_CLIENT, UNPROTECTED, cifcomserv_become_comserv)
ACTION(ACTION_BECOME_ACP, CIF_CLIENT, UNPROTECTED, cifcomserv_become_acp)
ACTION(ACTION_CLEAR, CIF_CLIENT, UNPROTECTED, cifmonlist_clear)
ACTION(ACTION_DEBUG_REQUESTER, CIF_CLIENT, UNPROTECTED, knl_enter_debugger)
ACTION(ACTION_DEBUG_ALIGNMENT, CIF_CLIENT, UNPROTECTED, cifshow_write_program)
ACTION(ACTION_DEFINE_KEY, CIF_CLIENT, UNPROTECTED, cifcommand_define_key)
ACTION(ACTION_DISCONNECT_SERVER, CIF_CLIENT, SHARED, cifremexe_disconnect_server)
ACTION(ACTION_DISPLAY_NUMERIC, CIF_CLIENT, UNPROTECTED, cifmonlist_display_numeric)
ACTION(ACTION_DISPLAY_BAR, CIF_CLIENT, UNPROTECTED, cifmonlist_display_bar)
ACTION(ACTION_DISPLAY_TEXT, CIF_CLIENT, UNPROTECTED, cifmonlist_display_text)
ACTION(ACTION_DISPLAY_SYMBOLIC, CIF_CLIENT, UNPROTECTED, cifmonlist_display_symbolic)
ACTION(ACTION_DISPLAY_STRING, CIF_CLIENT, UNPROTECTED, cifmonlist_display_string)
ACTION(ACTION_EXIT, CIF_CLIENT, UNPROTECTED, cifcommand_exit)
ACTION(ACTION_HELP, CIF_CLIENT, UNPROTECTED, cifcommand_help)
ACTION(ACTION_MONITOR, CIF_CLIENT, UNPROTECTED, cifmonitor_monitor)
ACTION(ACTION_PAUSE, CIF_CLIENT, UNPROTECTED, cifapi_pause)
ACTION(ACTION_PRINT, CIF_CLIENT, UNPROTECTED, cifmonitor_print)
ACTION(ACTION_RECALL, CIF_CLIENT, UNPROTECTED, cifcommand_recall)
ACTION(ACTION_SCROLL, CIF_CLIENT, UNPROTECTED, cifmonitor_scroll)
ACTION(ACTION_SET_ENVIRONMENT, CIF_CLIENT, UNPROTECTED, cifremexe_set_environment)
ACTION(ACTION_SHOW_DISPLAY, CIF_CLIENT, UNPROTECTED, cifmonlist_show_display)
ACTION(ACTION_SHOW_ENVIRONMENT, CIF_CLIENT, UNPROTECTED, cifremexe_show_environment)
ACTION(ACTION_SHOW_KEY, CIF_CLIENT, UNPROTECTED, cifcommand_show_key)
ACTION(ACTION_SPAWN, CIF_CLIENT, UNPROTECTED, cifcommand_spawn)
ACTION(ACTION_WAIT, CIF_CLIENT, UNPROTECTED, cifcommand_wait)
ACTION(ACTION_RAISE_REQUESTER, CIF_CLIENT, UNPROTECTED, cifraise_requester)
ACTION(ACTION_TEST_CONNECTION, CIF_CLIENT, UNPROTECTED, ciftest_ConnectSoak)
ACTION(ACTION_FORMAT_TIME, CIF_CLIENT, UNPROTECTED, ciftest_format_time)
// Command server.
ACTION(ACTION_CONNECT, CIF_SERVER, UNPROTECTED, cifconnect)
ACTION(ACTION_CREATE_JOURNAL, CIF_SERVER, EXCLUSIVE, cifjournal_create_journal)
ACTION(ACTION_DEBUG_SERVER, CIF_SERVER, UNPROTECTED, cifcommand_debug)
ACTION(ACTION_DELETE_JOURNAL, CIF_SERVER, EXCLUSIVE, cifjournal_delete_journal)
ACTION(ACTION_DO_COMMAND, CIF_SERVER, UNPROTECTED, cifdo_do_command)
ACTION(ACTION_DUMP_JOURNAL, CIF_SERVER, EXCLUSIVE, cifjournal_dump_journal)
ACTION(ACTION_INITIALIZE_JOURNAL, CIF_SERVER, EXCLUSIVE, cifjournal_create_journal)
ACTION(ACTION_LOG, CIF_SERVER, SHARED, cifjournal_log)
ACTION(ACTION_MODIFY_JOURNAL, CIF_SERVER, EXCLUSIVE, cifjournal_modify_journal)
ACTION(ACTION_RESUME_TRACE, CIF_SERVER, EXCLUSIVE, ciftrace_resume_trace)
ACTION(ACTION_SUSPEND_TRACE, CIF_SERVER, EXCLUSIVE, ciftrace_suspend_trace)
ACTION(ACTION_SET_LOG, CIF_SERVER, EXCLUSIVE, cifsetlog_set_log)
ACTION(ACTION_SET_MODE, CIF_SERVER, EXCLUSIVE, cifsetmode_set_mode)
ACTION(ACTION_SET_TRACE, CIF_SERVER, EXCLUSIVE, ciftrace_set_trace)
ACTION(ACTION_SHOW_CHANNEL, CIF_SERVER, SHARED, cifapi_show_channel)
ACTION(ACTION_SHOW_REQUESTER, CIF_SERVER, SHARED, cifshowreq_show_requester)
ACTION(ACTION_SHOW_FACILITY, CIF_SERVER, SHARED, cifshowfac_show_facility)
ACTION(ACTION_SHOW_JOURNAL, CIF_SERVER, SHARED, cifshowjourn_show_journal)
ACTION(ACTION_SHOW_LINK, CIF_SERVER, SHARED, cifshowlink_show_link)
ACTION(ACTION_SHOW_LOG, CIF_SERVER, SHARED, cifshowlog_show_log)
ACTION(ACTION_SHOW_MODE, CIF_SERVER, SHARED, cifshowmode_show_mode)
ACTION(ACTION_SHOW_PARTITION, CIF_SERVER, SHARED, cifshowprt_show_partition)
ACTION(ACTION_SHOW_PROCESS, CIF_SERVER, SHARED, cifshowproc_show_process)
ACTION(ACTION_SHOW_SEGMENT, CIF_SERVER, SHARED, cifshowksg_show_segment)
ACTION(ACTION_SHOW_SERVER, CIF_SERVER, SHARED, cifshowsrv_show_server)
ACTION(ACTION_SHOW_TRACE, CIF_SERVER, SHARED, ciftrace_show_trace)
ACTION(ACTION_SHOW_TRANSACTION, CIF_SERVER, SHARED, cifshowtx_show_transaction)
ACTION(ACTION_START_QBX, CIF_SERVER, EXCLUSIVE, cifstartqbx_start_qbx)
ACTION(ACTION_START_CLIENT_HANDLER, CIF_SERVER, EXCLUSIVE, cifstaclihan_start_client_hdlr)
ACTION(ACTION_STOP_CLIENT_HANDLER, CIF_SERVER, EXCLUSIVE, cifstaclihan_stop_client_hdlr)
ACTION(ACTION_RAISE_SERVER, CIF_SERVER, UNPROTECTED, cifraise_server)
ACTION(ACTV3_ACCEPT_TX, CIF_SERVER, UNPROTECTED, cifapi_accept_tx)
ACTION(ACTV3_BROADCAST_EVENT, CIF_SERVER, UNPROTECTED, cifapi_broadcast_event)
ACTION(ACTV3_CLOSE_CHANNEL, CIF_SERVER, UNPROTECTED, cifapi_close_channel)
ACTION(ACTV3_ERROR_TEXT, CIF_SERVER, UNPROTECTED, cifapi_error_text)
ACTION(ACTV3_GET_TID, CIF_SERVER, UNPROTECTED, cifapi_get_tid)
ACTION(ACTV3_OPEN_CHANNEL, CIF_SERVER, UNPROTECTED, cifapi_open_channel)
ACTION(ACTV3_RECEIVE_MESSAGE, CIF_SERVER, UNPROTECTED, cifapi_receive_message)
ACTION(ACTV3_REJECT_TX, CIF_SERVER, UNPROTECTED, cifapi_reject_tx)
ACTION(ACTV3_REPLY_TO_CLIENT, CIF_SERVER, UNPROTECTED, cifapi_reply_to_client)
ACTION(ACTV3_REQUEST_INFO, CIF_SERVER, UNPROTECTED, cifapi_request_info)
ACTION(ACTV3_SEND_TO_SERVER, CIF_SERVER, UNPROTECTED, cifapi_send_to_server)
ACTION(ACTV3_SET_USER_HANDLE, CIF_SERVER, UNPROTECTED, cifapi_set_user_handle)
ACTION(ACTV3_START_TX, CIF_SERVER, UNPROTECTED, cifapi_start_tx)
// Router engine.
ACTION(ACTION_ADD_FACILITY, CIF_ACP, EXCLUSIVE, cifaddfac_add_facility)
ACTION(ACTION_CREATE_FACILITY, CIF_ACP, EXCLUSIVE, cifaddfac_create_facility)
ACTION(ACTION_DEBUG_ACP, CIF_ACP, UNPROTECTED, cifcommand_debug)
ACTION(ACTION_DEBUG_RDM, CIF_ACP, UNPROTECTED, cifshow_rdm_free_freelists)
ACTION(ACTION_DEBUG_KNLPRIV, CIF_ACP, UNPROTECTED, cifshow_knl_get_privilege)
ACTION(ACTION_DELETE_FACILITY, CIF_ACP, EXCLUSIVE, cifmodfac_delete_facility)
ACTION(ACTION_DISCONNECT_LINK, CIF_ACP, EXCLUSIVE, cifdisc_disconnect_link)
ACTION(ACTION_EXTEND_FACILITY, CIF_ACP, EXCLUSIVE, cifaddfac_extend_facility)
ACTION(ACTION_SET_NODE, CIF_ACP, EXCLUSIVE, ciflink_set_node)
ACTION(ACTION_SET_COUNTER, CIF_ACP, EXCLUSIVE, cifcounter_set_counter)
ACTION(ACTION_SET_FACILITY, CIF_ACP, EXCLUSIVE, cifsetfac_set_facility)
ACTION(ACTION_SET_LINK, CIF_ACP, EXCLUSIVE, ciflink_set_link)
ACTION(ACTION_SHOW_NODE, CIF_ACP, SHARED, cifshownode_show_node)
ACTION(ACTION_STOP_QBX, CIF_ACP, EXCLUSIVE, cifstopqbx_stop_qbx)
ACTION(ACTION_TRIM_FACILITY, CIF_ACP, EXCLUSIVE, cifaddfac_trim_facility)
ACTION(ACTION_RAISE_ACP, CIF_ACP, UNPROTECTED, cifraise_acp)

// Obsolete verbs: parsed, then a notice.
qbx_status_t ObsoleteAction() {
  set_error_code(QBX_STS_OK);
  return Obsolete();
}

qbx_status_t ACTION_SHOW_QBX() {
  set_error_code(QBX_STS_OK);
  int where = cli_present("CLIENT") ? CIF_CLIENT : cli_present("ACP") ? CIF_ACP : CIF_SERVER;
  return perform_in(where, cifshowqbx_show_qbx, SHARED);
}

qbx_status_t ACTION_LIST() {
  set_error_code(QBX_STS_OK);
  int where = (cli_present("FIELD_NAMES") || cli_present("CLIENT")) ? CIF_CLIENT
              : cli_present("SERVER")                                ? CIF_SERVER
                                                                     : CIF_ACP;
  return perform_in(where, ciflist_list, SHARED);
}

qbx_status_t ACTION_EXECUTE() {
  set_error_code(QBX_STS_OK);
  g_its_a_one_liner = command_line[0] == '\0' ? 1 : 0;
  return cifcommand_execute();
}

qbx_status_t ACTV3_CALL() {
  set_error_code(QBX_STS_OK);
  if (cif_state != CIF_CLIENT || cli_present("NODE")) return perform_in(CIF_SERVER, cifapi_call_api_routine, UNPROTECTED);
  cifapi_call_api_routine();
  return get_error_code();
}

struct Named {
  const char* name;
  cdu_action_t routine;
};

#define N(x) {#x, x}
const Named kActions[] = {
    N(ACTION_ATTACH), N(ACTION_BECOME_COMSERV), N(ACTION_BECOME_ACP), N(ACTION_CLEAR), N(ACTION_DEBUG_REQUESTER),
    N(ACTION_DEBUG_ALIGNMENT), N(ACTION_DEFINE_KEY), N(ACTION_DISCONNECT_SERVER), N(ACTION_DISPLAY_NUMERIC),
    N(ACTION_DISPLAY_BAR), N(ACTION_DISPLAY_TEXT), N(ACTION_DISPLAY_SYMBOLIC), N(ACTION_DISPLAY_STRING),
    N(ACTION_EXIT), N(ACTION_HELP), N(ACTION_MONITOR), N(ACTION_PAUSE), N(ACTION_PRINT), N(ACTION_RECALL),
    N(ACTION_SCROLL), N(ACTION_SET_ENVIRONMENT), N(ACTION_SHOW_DISPLAY), N(ACTION_SHOW_ENVIRONMENT),
    N(ACTION_SHOW_KEY), N(ACTION_SPAWN), N(ACTION_WAIT), N(ACTION_RAISE_REQUESTER), N(ACTION_TEST_CONNECTION),
    N(ACTION_FORMAT_TIME), N(ACTION_CONNECT), N(ACTION_CREATE_JOURNAL), N(ACTION_DEBUG_SERVER),
    N(ACTION_DELETE_JOURNAL), N(ACTION_DO_COMMAND), N(ACTION_DUMP_JOURNAL), N(ACTION_INITIALIZE_JOURNAL),
    N(ACTION_LOG), N(ACTION_MODIFY_JOURNAL), N(ACTION_RESUME_TRACE), N(ACTION_SUSPEND_TRACE), N(ACTION_SET_LOG),
    N(ACTION_SET_MODE), N(ACTION_SET_TRACE), N(ACTION_SHOW_CHANNEL), N(ACTION_SHOW_REQUESTER),
    N(ACTION_SHOW_FACILITY), N(ACTION_SHOW_JOURNAL), N(ACTION_SHOW_LINK), N(ACTION_SHOW_LOG), N(ACTION_SHOW_MODE),
    N(ACTION_SHOW_PARTITION), N(ACTION_SHOW_PROCESS), N(ACTION_SHOW_SEGMENT), N(ACTION_SHOW_SERVER),
    N(ACTION_SHOW_TRACE), N(ACTION_SHOW_TRANSACTION), N(ACTION_START_QBX), N(ACTION_START_CLIENT_HANDLER),
    N(ACTION_STOP_CLIENT_HANDLER), N(ACTION_RAISE_SERVER), N(ACTV3_ACCEPT_TX), N(ACTV3_BROADCAST_EVENT),
    N(ACTV3_CLOSE_CHANNEL), N(ACTV3_ERROR_TEXT), N(ACTV3_GET_TID), N(ACTV3_OPEN_CHANNEL), N(ACTV3_RECEIVE_MESSAGE),
    N(ACTV3_REJECT_TX), N(ACTV3_REPLY_TO_CLIENT), N(ACTV3_REQUEST_INFO), N(ACTV3_SEND_TO_SERVER),
    N(ACTV3_SET_USER_HANDLE), N(ACTV3_START_TX), N(ACTION_ADD_FACILITY), N(ACTION_CREATE_FACILITY),
    N(ACTION_DEBUG_ACP), N(ACTION_DEBUG_RDM), N(ACTION_DEBUG_KNLPRIV), N(ACTION_DELETE_FACILITY),
    N(ACTION_DISCONNECT_LINK), N(ACTION_EXTEND_FACILITY), N(ACTION_SET_NODE), N(ACTION_SET_COUNTER),
    N(ACTION_SET_FACILITY), N(ACTION_SET_LINK), N(ACTION_SHOW_NODE), N(ACTION_STOP_QBX), N(ACTION_TRIM_FACILITY),
    N(ACTION_RAISE_ACP), N(ACTION_SHOW_QBX), N(ACTION_LIST), N(ACTION_EXECUTE), N(ACTV3_CALL),
    {"ACTION_ABORT_TX", ObsoleteAction}, {"ACTION_COMMIT_TX", ObsoleteAction}, {"ACTION_DCL_TX_PRC", ObsoleteAction},
    {"ACTION_DEQ_TX", ObsoleteAction}, {"ACTION_ENQ_TX", ObsoleteAction}, {"ACTION_START_TX", ObsoleteAction},
    {"ACTION_SYNCH", ObsoleteAction}, {"ACTION_VOTE_TX", ObsoleteAction},
};
#undef N

}  // namespace

extern "C" {

qbx_status_t knl_enter_debugger(void) { return NotImplementedHere(); }
qbx_status_t cifcounter_set_counter(void) { return NotImplementedHere(); }
qbx_status_t cifstaclihan_start_client_hdlr(void) { return NotImplementedHere(); }
qbx_status_t cifstaclihan_stop_client_hdlr(void) { return NotImplementedHere(); }

cdu_action_t cif_action_routine(const char* name) {
  for (const Named& n : kActions)
    if (std::strcmp(n.name, name) == 0) return n.routine;
  return nullptr;
}

qbx_status_t cifprotect_execute_protected(qbx_status_t (*protected_procedure)(void), int exclusive) {
  // Waits while another process runs a command that this one may not run
  // beside.
  const std::string file = g_output_file;
  knl_lksb_t lksb;
  if (!cifutil_wait_for_node_lock(&lksb, "qbx_cif_command", exclusive)) return QBX_STS_LOCKFAIL;
  bool redirected = false;
  if (!RedirectOutput(file, &redirected)) {
    knl_free_node_lock(&lksb);
    return QBX_STS_BADOUTFIL;
  }
  protected_procedure();
  if (redirected) RestoreOutput(file, __LINE__);
  knl_free_node_lock(&lksb);
  return QBX_STS_OK;
}

qbx_status_t perform_in(int desired_state, qbx_status_t (*action_sub)(void), int lock) {
  JustInCaseItsAOneLiner();
  const std::string file = cif_state == CIF_CLIENT ? OutputFile() : "";
  g_output_file = file;
  bool redirected = false;
  if (!RedirectOutput(file, &redirected)) return QBX_STS_BADOUTFIL;
  if (cif_state == CIF_CLIENT) configure_output(static_cast<unsigned>(tio_output_columns()), 8);
  if (cif_state == desired_state) {
    if (lock == UNPROTECTED) {
      action_sub();
    } else {
      // The protected run makes the redirection again, under the lock.
      if (redirected) RestoreOutput(file, __LINE__);
      redirected = false;
      cifprotect_execute_protected(action_sub, lock == EXCLUSIVE);
    }
  } else if (cif_state == CIF_CLIENT && (desired_state == CIF_SERVER || desired_state == CIF_ACP)) {
    cifremexe_execute_remote_cmd(desired_state);
  } else {
    knl_die("command being executed in wrong place", "cif_actn.c", __LINE__);
  }
  if (redirected) RestoreOutput(file, __LINE__);
  return get_error_code();
}

}  // extern "C"
