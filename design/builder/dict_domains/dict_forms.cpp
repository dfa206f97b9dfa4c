#include "design/builder/dict_domains/dict_forms.h"

#include "design/builder/appservices/record_buffer.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/text_services.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/forms/menu.h"
#include "platform/forms/runtime.h"

namespace dict_domains {

std::string NavigatorKey(const std::string& caller_name) {
  const std::string prefix = "NAVIGATOR/";
  if (caller_name.rfind(prefix, 0) != 0) return "";
  std::string key = caller_name.substr(prefix.size());
  const auto end = key.find('/');
  if (end == std::string::npos) return "";
  key.resize(end);
  return platform::ToUpperAscii(key);
}

int AddDataSlot(appservices::MaintenanceSupport& support, const std::vector<appservices::BufferKey>& keys) {
  return support.AddDataSlot(keys);
}

bool WholeNumber(const std::string& text, std::string& number) {
  const std::string t = platform::Trim(text);
  if (t.empty()) {
    number = "0";
    return true;
  }
  std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size() || t.size() - i > 9) return false;
  for (std::size_t j = i; j < t.size(); ++j)
    if (t[j] < '0' || t[j] > '9') return false;
  number = t[0] == '+' ? t.substr(1) : t;
  return true;
}

std::string TodayYYMMDD() {
  const std::tm t = platform::LocalNow();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday);
  return buf;
}

std::string TodayIso() {
  const std::tm t = platform::LocalNow();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return buf;
}

void ShowCommandPanels(appservices::TemplateForm& form, platform::forms::Panel3D& own_panel,
                       const std::vector<platform::forms::Control*>& twins,
                       const std::vector<platform::forms::Control*>& own) {
  const bool row = appservices::gVsCommandButtonsMtab == "Y";
  form.SetClientSize(appservices::kClientWidth, appservices::kClientHeight + appservices::kButtonRow);
  platform::forms::Panel3D& full = form.pan_comm;
  own_panel.Move(full.Left, full.Top, full.Width, full.Height);
  (row ? full : own_panel).ZOrder(platform::forms::vbBringToFront);
  for (platform::forms::Control* c :
       std::initializer_list<platform::forms::Control*>{&form.com_close, &form.com_save, &form.com_delete})
    c->TabStop = row;
  for (platform::forms::Control* c : twins) c->TabStop = row;
  for (platform::forms::Control* c : own) c->TabStop = !row;
}

void EnableTwins(platform::forms::CommandButton& own, platform::forms::CommandButton& twin, bool on) {
  const bool row = appservices::gVsCommandButtonsMtab == "Y";
  twin.SetEnabled(on && row);
  own.SetEnabled(on && !row);
}

void ShowPopupFunction(int n, const std::string& caption) {
  if (!appservices::gVoMdiFrame) return;
  auto item = [](const std::string& name) {
    return dynamic_cast<platform::forms::MenuItem*>(appservices::gVoMdiFrame->Find(name));
  };
  if (auto* m = item("mtab_popup_com_func_" + std::to_string(n))) {
    m->SetEnabled(true);
    m->SetVisible(true);
    m->Caption = caption;
  }
  if (auto* sep = item("mtab_popup_sep_5")) sep->SetVisible(true);
}

int ReadDictRecord(const std::string& read_mode, const DictRead& read) {
  design::gVsIoStatus = appservices::kIoSuccess;
  appservices::ReadModeRule rule;
  if (read_mode == "READ_RELATED" || !appservices::ReadModeCondition(read_mode, rule))
    return read.module->Commit("READ_MATCH");
  if (read_mode == "READ_LAST") rule.value = read.last;
  const std::string order = rule.descending ? " DESC" : " ASC";
  std::string select = "SELECT ";
  for (std::size_t i = 0; i < read.columns.size(); ++i) select += (i ? ", " : "") + read.columns[i];
  select += " FROM " + read.table + " WHERE ";
  std::vector<std::string> values = read.scope_values;
  if (!read.scope.empty()) select += read.scope + " AND ";
  select += read.key + " " + rule.op + " ? ORDER BY " + read.key + order;
  values.push_back(rule.fixed_value ? rule.value : read.key_value);
  design::ResultArray r;
  const int rc = read.module->Exec(read_mode, select, values, r, 1);
  if (rc == 100) {
    design::gVsIoStatus = read_mode == "READ_MATCH" ? appservices::kIoNotFound : appservices::kIoEndOfFile;
  } else if (rc != 0) {
    return read.module->Fail(read_mode);
  } else {
    const std::string buffer = appservices::gVsReadIntoCurr == "Y" ? "CURR" : "DATA";
    for (const std::string& c : read.columns) {
      std::string value = design::ResultColStr(r, platform::ToUpperAscii(c));
      if (c == "latest_update") {
        std::string date = value;
        design::WOLK_ConvertDate(value, "yyyy-mm-dd hh:nn:ss.tt", date, "yyyy-mm-dd");
        value = date;
      }
      read.set(buffer, c, value);
    }
  }
  return read.commit ? read.module->Commit(read_mode) : 0;
}

int StillAsRead(DictRead read, const std::function<std::string(const std::string&)>& saved,
                const std::function<std::string(const std::string&, const std::string&)>& as_buffer) {
  design::ResultArray r;
  std::vector<std::string> values = read.scope_values;
  values.push_back(read.key_value);
  const int rc = read.module->Exec("LOCK",
                                   "UPDATE " + read.table + " SET " + read.key + " = " + read.key + " WHERE " +
                                       (read.scope.empty() ? "" : read.scope + " AND ") + read.key + " = ?",
                                   values, r);
  if (rc != 0 && rc != 100) return read.module->Fail("LOCK");
  bool same = true;
  read.commit = false;
  read.set = [&](const std::string&, const std::string& column, const std::string& value) {
    same = same && (as_buffer ? as_buffer(column, value) : value) == saved(column);
  };
  const std::string curr = appservices::gVsReadIntoCurr;
  appservices::gVsReadIntoCurr = "Y";
  const int read_rc = ReadDictRecord("READ_MATCH", read);
  appservices::gVsReadIntoCurr = curr;
  if (read_rc != 0) return -1;
  if (design::gVsIoStatus == appservices::kIoSuccess && same) return 0;
  design::ODBC_rollback();
  design::gVsIoStatus = appservices::kIoChanged;
  return 1;
}

}  // namespace dict_domains
