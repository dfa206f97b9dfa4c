// Conversion between the older interface's completion codes and statuses.
//
// An older code is 753664 + 8 x message number + severity (facility 11,
// bit 15 set).
#include "router/lib/kernel/err.h"

namespace {

#include "router/lib/kernel/err_v2cc.inc"

constexpr int kQbxLow = -349;

// Severity of each public status, indexed by message number - kQbxLow.
constexpr int kQbxSeverity[] = {
#define QBX_MSG(num, code, sev, text, args) sev,
#include "router/lib/kernel/qbx_msgs.inc"
#undef QBX_MSG
};

constexpr qbx_status_t QbxStatus(int num) { return QBX_MAKE_STATUS(num, kQbxSeverity[num - kQbxLow], env_sbs_qbx); }
constexpr uint32_t OlderCode(int message, int severity) {
  return 753664u + 8u * static_cast<uint32_t>(message) + static_cast<uint32_t>(severity);
}


// The i-th value of a range that may run either way.
int Step(int first, int last, int i) { return first <= last ? first + i : first - i; }

}  // namespace

extern "C" {

qbx_status_t err_v2cc_to_v3status(uint32_t code) {
  bool shaped = (code & 0xF0000000u) == 0 && ((code >> 16) & 0xFFFu) == 11 && (code & 0x8000u);
  if (shaped) {
    int message = static_cast<int>((code >> 3) & 0xFFFu);
    int severity = static_cast<int>(code & 7u);
#define ERR_V2_ROW(lo, hi, sev, s1, s2)                                              \
  if (severity == (sev) && message >= ((lo) < (hi) ? (lo) : (hi)) &&                 \
      message <= ((lo) < (hi) ? (hi) : (lo))) {                                      \
    int i = (lo) <= (hi) ? message - (lo) : (lo) - message;                          \
    return QbxStatus(Step((s1), (s2), i));                                           \
  }
    ERR_V2_TO_V3_ROWS(ERR_V2_ROW)
#undef ERR_V2_ROW
  }
  if (err_global_trace_id) ERR_TRACE(env_sbs_err, "Untranslatable V2 condition code: %d", static_cast<int>(code));
  return static_cast<qbx_status_t>(code);
}

uint32_t err_v3status_to_v2cc(qbx_status_t status) {
  if (status == QBX_STS_OK) return 1;
  if (QBX_STATUS_SUBSYSTEM(status) == env_sbs_qbx && (static_cast<uint32_t>(status) & 0xFF00u) == 0) {
    int num = QBX_STATUS_NUMBER(status);
    if (num >= kQbxLow && num <= 99 && status == QbxStatus(num)) {
#define ERR_V3_ROW(s1, s2, lo, hi, sev)                                              \
  if (num >= ((s1) < (s2) ? (s1) : (s2)) && num <= ((s1) < (s2) ? (s2) : (s1))) {    \
    int i = (s1) <= (s2) ? num - (s1) : (s1) - num;                                  \
    return OlderCode(Step((lo), (hi), i), (sev));                                    \
  }
      ERR_V3_TO_V2_ROWS(ERR_V3_ROW)
#undef ERR_V3_ROW
    }
  }
  ERR_TRACE(env_sbs_err, "Untranslatable V3 condition code: %d", status);
  return static_cast<uint32_t>(status);
}

}  // extern "C"
