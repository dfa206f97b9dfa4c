#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "design/utility/systables/messages.h"
#include "platform/base/text.h"

namespace systables {

namespace {

using appservices::kIoSuccess;

constexpr const char* kMessages = "qvd_lang_message";
const char* const kColumns[] = {"build_block", "mess_nr", "user_language", "message_text", "mess_type",
                                "latest_update"};
constexpr const char* kSelect =
    "SELECT build_block, mess_nr, user_language, message_text, mess_type, latest_update FROM qvd_lang_message";
constexpr const char* kBrowsed = " AND (build_block='S_TAB' OR build_block='M_TAB' OR build_block='CMES1')";
constexpr const char* kSystemKey = "SYSTEM         ";

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

std::string RightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Buffer(const std::string& buffer, const std::string& column, int n) {
  return mesma_ms().GetBufferValue(buffer, kMessages, column, n);
}

void SetBuffer(const std::string& buffer, const std::string& column, int n, const std::string& value) {
  mesma_ms().SetBufferValue(buffer, kMessages, column, n, value);
}

std::string OrBlank(const std::string& v) { return v.empty() ? " " : v; }

// Characters [from, from + count) of the text, empty past its end.
std::string Part(const std::string& text, std::size_t from, std::size_t count = std::string::npos) {
  return from >= text.size() ? std::string() : text.substr(from, count);
}

// The continuation text of `block` for the key, appended to `text`: 0, or
// the failing result.
int Continuation(const std::string& block, const std::string& number, const std::string& language,
                 std::string& text) {
  design::ResultArray r;
  const int rc = Module().Exec("CONT_READ",
                               "SELECT message_text FROM qvd_lang_message WHERE build_block = ? AND mess_nr = ? AND "
                               "user_language = ?",
                               {block, number, language}, r, 1);
  if (rc == 0) text += RightTrimmed(design::ResultColStr(r, "MESSAGE_TEXT"));
  return rc == 100 ? 0 : rc;
}

}  // namespace

int mesma_mc_GetRecord(const std::string& read_mode, int n, const std::string&) {
  design::gVsIoStatus = kIoSuccess;
  const std::string b = Buffer("DATA", "build_block", n), m = Buffer("DATA", "mess_nr", n),
                    l = Buffer("DATA", "user_language", n);
  std::string where;
  std::vector<std::string> values;
  bool descending = false;
  if (read_mode == "READ_FIRST") {
    where = "(build_block >= ' ' AND mess_nr >= ' ' AND user_language >= ' ')";
  } else if (read_mode == "READ_LAST") {
    where = "(build_block <= 'zzzzz' AND mess_nr <= 'zz' AND user_language <= 'zzz')";
    descending = true;
  } else if (read_mode == "READ_NEXT" || read_mode == "READ_PREV") {
    const std::string op = read_mode == "READ_NEXT" ? ">" : "<";
    descending = read_mode == "READ_PREV";
    where = "(build_block " + op + " ? OR (build_block = ? AND mess_nr " + op +
            " ?) OR (build_block = ? AND mess_nr = ? AND user_language " + op + " ?))";
    values = {b, b, m, b, m, l};
  } else if (read_mode == "READ_MATCH") {
    where = "build_block = ? AND mess_nr = ? AND user_language = ?";
    values = {b, m, l};
  } else {
    return Module().Commit("READ_MATCH");
  }
  if (read_mode != "READ_MATCH") where += kBrowsed;
  const std::string order = descending ? " DESC" : " ASC";
  design::ResultArray r;
  const int rc = Module().Exec(read_mode,
                               std::string(kSelect) + " WHERE " + where + " ORDER BY build_block" + order +
                                   ", mess_nr" + order + ", user_language" + order,
                               values, r, 1);
  if (rc == 100) {
    design::gVsIoStatus = read_mode == "READ_MATCH" ? appservices::kIoNotFound : appservices::kIoEndOfFile;
    return Module().Commit(read_mode);
  }
  if (rc != 0) return Module().Fail(read_mode);
  const std::string target = appservices::gVsReadIntoCurr == "Y" ? "CURR" : "DATA";
  for (const char* c : kColumns) SetBuffer(target, c, n, RightTrimmed(design::ResultColStr(r, platform::ToUpperAscii(c))));
  if (Buffer("DATA", "build_block", n) == "CMES1") {
    const std::string number = Buffer(target, "mess_nr", n), language = Buffer(target, "user_language", n);
    std::string text = Buffer(target, "message_text", n);
    for (const char* block : {"CMES2", "CMES3"})
      if (Continuation(block, number, language, text) != 0) return Module().Fail("CONT_READ");
    SetBuffer(target, "message_text", n, text);
  }
  return Module().Commit(read_mode);
}

int mesma_mc_SaveRecord(const std::string& form_mode, int n) {
  const std::string block = OrBlank(Buffer("DATA", "build_block", n)), number = OrBlank(Buffer("DATA", "mess_nr", n)),
                    language = OrBlank(Buffer("DATA", "user_language", n)),
                    type = OrBlank(Buffer("DATA", "mess_type", n));
  const std::string text = OrBlank(Buffer("DATA", "message_text", n));
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  std::string now;
  if (form_mode == "INSERT") {
    design::dict_sqlNowLiteral(now, 1);
    constexpr const char* kInsert =
        "INSERT INTO qvd_lang_message (build_block, mess_nr, user_language, message_text, mess_type, latest_update) "
        "VALUES (?, ?, ?, ?, ?, ?)";
    if (Module().Exec("INSERT", kInsert, {block, number, language, Part(text, 0, 40), type, now}, r) != 0)
      return Module().Fail("INSERT");
    if (block == "CMES1") {
      if (Module().Exec("CONT_INSERT", kInsert, {"CMES2", number, language, Part(text, 40, 40), type, now}, r) != 0 ||
          Module().Exec("CONT_INSERT", kInsert, {"CMES3", number, language, Part(text, 80), type, now}, r) != 0)
        return Module().Fail("CONT_INSERT");
    }
  } else if (form_mode == "UPDATE") {
    constexpr const char* kUpdate =
        "UPDATE qvd_lang_message SET message_text = ?, mess_type = ? WHERE build_block = ? AND mess_nr = ? AND "
        "user_language = ?";
    int rc = Module().Exec("UPDATE", kUpdate, {Part(text, 0, 40), type, block, number, language}, r);
    if (rc != 0 && rc != 100) return Module().Fail("UPDATE");
    if (block == "CMES1") {
      for (auto [cont, part] : {std::pair{"CMES2", Part(text, 40, 40)}, std::pair{"CMES3", Part(text, 80)}}) {
        rc = Module().Exec("CONT_UPDATE", kUpdate, {part, type, cont, number, language}, r);
        if (rc != 0 && rc != 100) return Module().Fail("CONT_UPDATE");
      }
    }
  }
  return Module().Commit(form_mode.empty() ? "UPDATE" : form_mode);
}

int mesma_mc_ChkChilds(int /*n*/) {
  design::gVsIoStatus = appservices::kIoNotFound;
  return Module().Commit("CHKCHILDS");
}

int mesma_mc_DeleteRecord(int n) {
  const std::string block = Buffer("DATA", "build_block", n), number = Buffer("DATA", "mess_nr", n),
                    language = Buffer("DATA", "user_language", n);
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  constexpr const char* kDelete =
      "DELETE FROM qvd_lang_message WHERE build_block = ? AND mess_nr = ? AND user_language = ?";
  std::vector<std::string> blocks = {block};
  if (block == "CMES1") blocks.insert(blocks.end(), {"CMES2", "CMES3"});
  for (const std::string& b : blocks) {
    const int rc = Module().Exec("DELETE", kDelete, {b, number, language}, r);
    if (rc != 0 && rc != 100) return Module().Fail("DELETE");
  }
  return Module().Commit("DELETE");
}

int mesma_mc_ReadBaseLanguage(int n, std::string& language) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("BASE_LANGUAGE",
                               "SELECT system_key, base_language, latest_update FROM qvd_system_lang WHERE system_key "
                               "= ? ORDER BY system_key ASC",
                               {kSystemKey}, r, 1);
  if (rc == 100) {
    design::gVsIoStatus = appservices::kIoNotFound;
    language = "ENG";
  } else if (rc != 0) {
    return Module().Fail("BASE_LANGUAGE");
  } else {
    language = RightTrimmed(design::ResultColStr(r, "BASE_LANGUAGE"));
  }
  for (const char* buffer : {"CURR", "DATA", "SAVE"}) SetBuffer(buffer, "user_language", n, language);
  SetBuffer("VALID", "user_language", n, "Y");
  return Module().Commit("BASE_LANGUAGE");
}

}  // namespace systables
