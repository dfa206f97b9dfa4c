// The data module of the message form: the module's own messages
// (qvd_screen_messages) merged, in number order, with the standard messages
// of its building block in the base language (qvd_lang_message); an own
// message hides the standard message of its number.
#include "design/builder/appservices/app_state.h"
#include "design/builder/module_parts/message.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/text_services.h"
#include "platform/base/text.h"

namespace module_parts {

namespace {

using appservices::kIoSuccess;

constexpr const char* kMessages = "qvd_screen_messages";

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

std::string Data(const std::string& table, const std::string& column, int n) {
  return msgms_ms_GetBufferValue("DATA", table, column, n);
}

bool Failed(int rc) { return rc != 0 && rc != 100; }

std::string BaseLanguage() {
  design::ResultArray r;
  const int rc = Module().Exec("LANGUAGE",
                               "SELECT base_language FROM qvd_system_lang WHERE system_key = 'SYSTEM         '", {}, r);
  design::ODBC_rollback();
  if (rc != 0) return "ENG";
  // A blank language is taken as read; English stands in only for a read
  // that failed or found no row.
  return design::ResultColStr(r, "BASE_LANGUAGE");
}

// The condition of a read mode and its order ("" or " DESC"); false for a
// mode the form does not pass.
bool Condition(const std::string& mode, std::string& op, std::string& order, std::string& fixed) {
  order.clear();
  fixed.clear();
  if (mode == "READ_MATCH") op = "=";
  else if (mode == "READ_FIRST") op = ">=", fixed = " ";
  else if (mode == "READ_NEXT") op = ">";
  else if (mode == "READ_PREV") op = "<", order = " DESC";
  else if (mode == "READ_LAST") op = "<=", order = " DESC", fixed = "zz";
  else return false;
  return true;
}

}  // namespace

int msgms_mc_GetRecord(const std::string& read_mode, int n, const std::string& /*related*/) {
  design::gVsIoStatus = kIoSuccess;
  const std::string module = appservices::gVsCurrModule;
  const std::string block = appservices::gVsCurrBuildBlock;
  const std::string language = BaseLanguage();
  std::string op, order, fixed;
  if (!Condition(read_mode, op, order, fixed)) return Module().Commit("READ_MATCH");
  // The limits of the first and last read are constants of the text; the
  // number of the other reads is a parameter.
  const std::string limit = fixed.empty() ? "?" : design::SqlLiteral(fixed);
  std::vector<std::string> own_values{module}, std_values{language, block};
  if (fixed.empty()) {
    own_values.push_back(Data(kMessages, "mess_nr", n));
    std_values.push_back(own_values.back());
  }
  const std::string own_sql =
      "SELECT module_name, mess_nr, message_text, mess_type, latest_update FROM qvd_screen_messages WHERE "
      "module_name = ? AND mess_nr " +
      op + " " + limit + " ORDER BY " +
      (read_mode == "READ_MATCH" ? "mess_nr, module_name" : "module_name" + order + ", mess_nr" + order);
  const std::string std_sql =
      "SELECT build_block, mess_nr, message_text, mess_type FROM qvd_lang_message WHERE user_language = ? AND "
      "build_block = ? AND mess_nr " +
      op + " " + limit + (read_mode == "READ_MATCH" ? "" : " ORDER BY build_block" + order + ", mess_nr" + order);

  design::ResultArray own, standard;
  bool own_found = false, std_found = false;
  int rc = Module().Exec("OWN_" + read_mode, own_sql, own_values, own, 1);
  if (Failed(rc)) return Module().Fail("OWN_" + read_mode);
  own_found = rc == 0;
  if (read_mode != "READ_MATCH" || !own_found) {
    rc = Module().Exec("STD_" + read_mode, std_sql, std_values, standard, 1);
    if (Failed(rc)) return Module().Fail("STD_" + read_mode);
    std_found = rc == 0;
  }
  // The record shown: the own message, unless the standard message comes
  // first in the reading direction.
  bool use_own = own_found;
  if (own_found && std_found && read_mode != "READ_MATCH") {
    const std::string own_nr = design::ResultColStr(own, "MESS_NR"), std_nr = design::ResultColStr(standard, "MESS_NR");
    use_own = order.empty() ? !(std_nr < own_nr) : !(std_nr > own_nr);
  }
  if (!own_found && !std_found)
    design::gVsIoStatus = read_mode == "READ_MATCH" ? appservices::kIoNotFound : appservices::kIoEndOfFile;
  msgms_ms_SetBufferValue("DATA", "tmp", "edit_mode", n, use_own ? "UPDATE" : "INSERT");
  if (design::gVsIoStatus == kIoSuccess) {
    const bool into_curr = appservices::gVsReadIntoCurr == "Y";
    const design::ResultArray& r = use_own ? own : standard;
    if (use_own || !into_curr) {
      const std::string buffer = into_curr ? "CURR" : "DATA";
      msgms_ms_SetBufferValue(buffer, kMessages, "module_name", n,
                              use_own ? design::ResultColStr(r, "MODULE_NAME") : module);
      for (const char* c : {"MESS_NR", "MESSAGE_TEXT", "MESS_TYPE"})
        msgms_ms_SetBufferValue(buffer, kMessages, platform::ToLowerAscii(c), n, design::ResultColStr(r, c));
      if (use_own) {
        std::string date = design::ResultColStr(r, "LATEST_UPDATE"), out = date;
        design::WOLK_ConvertDate(date, "yyyy-mm-dd hh:nn:ss.tt", out, "yyyy-mm-dd");
        msgms_ms_SetBufferValue(buffer, kMessages, "latest_update", n, out);
      }
    }
  }
  return Module().Commit("OWN_" + read_mode);
}

int msgms_mc_SaveRecord(const std::string& /*mode*/, int n) {
  const std::string module = Data("tmp", "module_name", n);
  const std::string number = Data(kMessages, "mess_nr", n);
  const std::string text = Data(kMessages, "message_text", n);
  const std::string type = Data(kMessages, "mess_type", n);
  const std::string edit_mode = Data("tmp", "edit_mode", n);
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  if (edit_mode == "INSERT") {
    // Every value bound, a text holding "*|*" whole too.
    const int rc = Module().ExecWrite(
        "INSERT",
        "INSERT INTO qvd_screen_messages (module_name, mess_nr, message_text, mess_type, latest_update) VALUES "
        "(?, ?, ?, ?, ?)",
        {appservices::CharValue(module, 15), appservices::CharValue(number, 2), appservices::CharValue(text, 40),
         appservices::CharValue(type, 1), appservices::TypedValue(design::LatestUpdateParameter())},
        r);
    if (rc != 0) return Module().Fail("INSERT");
  } else if (edit_mode == "UPDATE") {
    if (Failed(Module().Exec("UPDATE",
                             "UPDATE qvd_screen_messages SET message_text = ?, mess_type = ? WHERE mess_nr = ? AND "
                             "module_name = ?",
                             {text, type, number, module}, r)))
      return Module().Fail("UPDATE");
  }
  if (Module().Commit("INSERT") != 0) return -1;
  appservices::bldrMarkForCodeGen(module);
  return 0;
}

int msgms_mc_DeleteRecord(int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  if (Failed(Module().Exec("DELETE", "DELETE FROM qvd_screen_messages WHERE module_name = ? AND mess_nr = ?",
                           {Data(kMessages, "module_name", n), Data(kMessages, "mess_nr", n)}, r)))
    return Module().Fail("DELETE");
  return Module().Commit("DELETE");
}

}  // namespace module_parts
