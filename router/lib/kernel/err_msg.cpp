// Message tables and the message lines of statuses.
#include <cstdio>
#include <cstring>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"

// Shared with the trace module: started flag and the per-subsystem tables.
extern "C" int err_first_call_called;
extern "C" err_message_info_t message_info_array[ENV_NUM_SUBSYSTEMS];
void err_check_started_and_reload();

namespace {

char err_string[1024];
char code_string[16];

const err_msg_struct_t* FindEntry(qbx_status_t status) {
  int sbs = QBX_STATUS_SUBSYSTEM(status);
  int num = QBX_STATUS_NUMBER(status);
  if (sbs >= ENV_NUM_SUBSYSTEMS) return nullptr;
  const err_message_info_t& info = message_info_array[sbs];
  if (!info.message_array || num < info.low_message_idx || num > info.hi_message_idx) return nullptr;
  return &info.message_array[num - info.low_message_idx];
}

}  // namespace

extern "C" {

err_message_info_t message_info_array[ENV_NUM_SUBSYSTEMS];
const char err_level_letter[8] = {'W', 'S', 'E', 'I', 'F', '?', '?', '?'};
const char no_such_message_status[] = "Invalid QBX error code";

qbx_status_t err_register_messages(int subsystem, int16_t low_message_idx, int16_t hi_message_idx,
                                   const err_msg_struct_t* message) {
  err_check_started_and_reload();
  if (subsystem < 0 || subsystem >= ENV_NUM_SUBSYSTEMS) {
    err_write_operator_log(ERR_STS_BADSBSID, 1, (intptr_t)subsystem, -1);
    return ERR_STS_BADMSGID;
  }
  if (!message) {
    err_write_operator_log(ERR_STS_BADMSGLIST, -1);
    return ERR_STS_BADMSGLIST;
  }
  message_info_array[subsystem] = err_message_info_t{low_message_idx, hi_message_idx, message};
  return QBX_STS_OK;
}

const char* err_get_message_text(qbx_status_t thestatus, uint16_t* param_count) {
  err_check_started_and_reload();
  const err_msg_struct_t* e = FindEntry(thestatus);
  if (e) {
    std::snprintf(err_string, sizeof err_string, "%%%%%.3s-%.1s-%s, %s",
                  env_subsystem_string(QBX_STATUS_SUBSYSTEM(thestatus)),
                  &err_level_letter[QBX_STATUS_SEVERITY(thestatus)], e->code, e->message);
    if (param_count) *param_count = e->parameter_count;
    return err_string;
  }
  if (param_count) *param_count = 0;
  if (knl_GetSystemMessageText(static_cast<uint32_t>(thestatus), err_string, sizeof err_string)) return err_string;
  if (QBX_STATUS_SUBSYSTEM(thestatus) == env_sbs_qbx && QBX_STATUS_NUMBER(thestatus) == 36) {
    std::snprintf(err_string, sizeof err_string, "%s", "%%QBX-I-LOGFILENT, %s %s %s");
    return err_string;
  }
  ERR_TRACE(env_sbs_err, "Bad message code: %d or subsystem: %d (%d)", QBX_STATUS_NUMBER(thestatus),
            QBX_STATUS_SUBSYSTEM(thestatus), thestatus);
  std::snprintf(err_string, sizeof err_string, "Bad status code %d for err_get_message_text", thestatus);
  return err_string;
}

const char* err_get_message_line(qbx_status_t status) {
  const char* text = err_get_message_text(status, nullptr);
  return text[0] == '%' && text[1] == '%' ? text + 1 : text;
}

const char* err_qbx_message_text(qbx_status_t status) {
  err_check_started_and_reload();
  const err_msg_struct_t* e = static_cast<uint32_t>(status) > 65535u ? FindEntry(status) : nullptr;
  if (e) return e->message;
  ERR_TRACE(env_sbs_err, "qbx_error_text: bad message status: %d", status);
  return no_such_message_status;
}

const char* err_get_code_text(qbx_status_t status) {
  err_check_started_and_reload();
  const err_msg_struct_t* e = FindEntry(status);
  if (!e) {
    ERR_TRACE(env_sbs_err, "Bad message code: %d or subsystem: %d", QBX_STATUS_NUMBER(status),
              QBX_STATUS_SUBSYSTEM(status));
    code_string[0] = '\0';
    return code_string;
  }
  std::snprintf(code_string, sizeof code_string, "%.15s", e->code);
  return code_string;
}

}  // extern "C"
