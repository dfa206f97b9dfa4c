// The data module of the selection criteria form: qvd_common_select rows of
// the current select-table module, and the selection parameters of the
// module (qvd_screen_subparam) that belong to each criterion: criterion n
// owns the value parameter n + 5 and, while it is a range, the range
// parameter n + 14.
#include <algorithm>
#include <cstdio>

#include "design/builder/appservices/app_state.h"
#include "design/builder/module_parts/selection_criteria.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/text_services.h"
#include "platform/base/text.h"

namespace module_parts {

namespace {

using appservices::kIoSuccess;
using appservices::TypedValue;

constexpr const char* kSelect = "qvd_common_select";
constexpr const char* kFields = "qvd_libdef_fields";
const char* const kReadColumns[] = {"MODULE_NAME",  "SELECT_NR",    "TABLE_NAME",      "COLUMN_NAME",  "HEADING_TEXT",
                                    "SELECT_VALUE", "SELECT_TYPE", "RANGE_SELECTION", "LATEST_UPDATE"};

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

std::string Data(const std::string& table, const std::string& column, int n) {
  return selma_ms_GetBufferValue("DATA", table, column, n);
}

// Runs a write with its values bound, each text whole.
int Run(const std::string& kind, const std::string& sql, const std::vector<appservices::WriteValue>& values) {
  design::ResultArray r;
  return Module().ExecWrite(kind, sql, values, r);
}

std::string Two(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// The criterion number 1 to 9 of DATA, 0 for anything else.
int Criterion(int n) {
  const std::string nr = platform::Trim(Data(kSelect, "select_nr", n));
  if (nr.size() == 2 && nr[0] == '0' && nr[1] >= '1' && nr[1] <= '9') return nr[1] - '0';
  if (nr.size() == 1 && nr[0] >= '1' && nr[0] <= '9') return nr[0] - '0';
  return 0;
}

// What a criterion's parameter rows hold, from DATA.
struct ParamValues {
  std::string type, description;
  long length = 0;
};

// The first 23 bytes of a field label for a parameter's description (30
// bytes in all), ending before a character that would be cut: a broken
// character would be stored otherwise.
std::string HeadingStart(const std::string& heading) {
  std::size_t end = std::min<std::size_t>(heading.size(), 23);
  while (end > 0 && end < heading.size() && (static_cast<unsigned char>(heading[end]) & 0xC0) == 0x80) --end;
  return heading.substr(0, end);
}

ParamValues ParamsOf(int n) {
  ParamValues p;
  p.type = platform::Trim(Data(kFields, "data_type", n));
  if (p.type == "D") p.type = "T";
  const std::string stored = platform::Trim(Data("tmp", "char_stored", n));
  bool digits = !stored.empty() && stored.size() < 10;
  for (char c : stored) digits = digits && c >= '0' && c <= '9';
  p.length = digits ? std::stol(stored) : 0;
  p.description = "S_PAR, " + HeadingStart(Data(kSelect, "heading_text", n));
  return p;
}

appservices::WriteValue Char(const std::string& v, int len) { return appservices::CharValue(v, len); }

int InsertParam(const std::string& kind, const std::string& module, int number, const std::string& name,
                const ParamValues& p) {
  return Run(kind,
             "INSERT INTO qvd_screen_subparam (module_name, param_nr, param_type, param_name, description, "
             "param_ret, param_length, mod_field_name, mod_field_mode, table_name, latest_update) VALUES (?, ?, ?, ?, "
             "?, 'N', ?, ' ', ' ', ' ', ?)",
             {Char(module, 15), Char(Two(number), 2), Char(p.type, 1), Char(name, 15), Char(p.description, 30),
              TypedValue(design::IntegerParameter(p.length)), TypedValue(design::LatestUpdateParameter())});
}

int UpdateParam(const std::string& kind, const std::string& module, int number, const ParamValues& p) {
  return Run(kind,
             "UPDATE qvd_screen_subparam SET param_type = ?, param_length = ?, description = ? WHERE module_name = ? "
             "AND param_nr = ?",
             {Char(p.type, 1), TypedValue(design::IntegerParameter(p.length)), Char(p.description, 30),
              Char(module, 15), Char(Two(number), 2)});
}

int DeleteParam(const std::string& kind, const std::string& module, int number) {
  return Run(kind, "DELETE FROM qvd_screen_subparam WHERE module_name = ? AND param_nr = ?",
             {Char(module, 15), Char(Two(number), 2)});
}

bool Failed(int rc) { return rc != 0 && rc != 100; }

std::string ValueParamName(int c) { return c == 1 ? "P_KEY_VALUE" : "P_SELECT_" + std::to_string(c); }
std::string InitialDescription(int c) {
  return c == 1 ? "S-PAR, fixed keyvalue/select 1" : "S-PAR, selection " + std::to_string(c);
}

// Locks the criterion of an update and reads it again: "" when it is still
// there as SAVE holds it (the row as read, in the buffers' form:
// range_selection "-1" or "0", latest_update a date), kIoChanged when it was
// changed or deleted, else the kind of the statement that failed.
std::string StillAsRead(const std::string& module, const std::string& number, int n) {
  if (Failed(Run("LOCK", "UPDATE qvd_common_select SET select_nr = select_nr WHERE module_name = ? AND select_nr = ?",
                 {Char(module, 15), Char(number, 2)})))
    return "LOCK";
  design::ResultArray r;
  const int rc = Module().Exec("RECHECK",
                               "SELECT module_name, select_nr, table_name, column_name, heading_text, select_value, "
                               "select_type, range_selection, latest_update FROM qvd_common_select WHERE module_name "
                               "= ? AND select_nr = ?",
                               {module, number}, r, 1);
  if (Failed(rc)) return "RECHECK";
  if (rc == 100) return appservices::kIoChanged;
  for (const char* c : kReadColumns) {
    const std::string column = platform::ToLowerAscii(c);
    std::string stored = design::ResultColStr(r, c);
    if (column == "range_selection") stored = stored == "Y" || stored == "-1" ? "-1" : "0";
    if (column == "latest_update") {
      std::string date = stored;
      design::WOLK_ConvertDate(stored, "yyyy-mm-dd hh:nn:ss.tt", date, "yyyy-mm-dd");
      stored = date;
    }
    if (stored != selma_ms_GetBufferValue("SAVE", kSelect, column, n)) return appservices::kIoChanged;
  }
  return "";
}

}  // namespace

int selma_mc_ReadBaseTable(std::string& table) {
  design::ResultArray r;
  const int rc = Module().Exec("BASE_TABLE", "SELECT table_name FROM qvd_screen_general WHERE module_name = ?",
                               {appservices::gVsCurrModule}, r, 1);
  if (rc == 0) {
    table = design::ResultColStr(r, "TABLE_NAME");
    design::gVsIoStatus = kIoSuccess;
  } else if (rc == 100) {
    table.clear();
    design::gVsIoStatus = appservices::kIoNotFound;
  } else {
    return Module().Fail("BASE_TABLE");
  }
  return Module().Commit("BASE_TABLE");
}

int selma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related) {
  const bool into_curr = appservices::gVsReadIntoCurr == "Y";
  design::gVsIoStatus = kIoSuccess;
  if (read_mode != "READ_RELATED") {
    design::ResultArray r;
    const int rc = Module().ReadPart(read_mode,
                                     "module_name, select_nr, table_name, column_name, heading_text, select_value, "
                                     "select_type, range_selection, latest_update",
                                     kSelect, "select_nr", appservices::gVsCurrModule, Data(kSelect, "select_nr", n),
                                     "zz", r);
    if (rc == -2) return Module().Commit("READ_MATCH");
    if (rc == 100) {
      design::gVsIoStatus = read_mode == "READ_MATCH" ? appservices::kIoNotFound : appservices::kIoEndOfFile;
    } else if (rc != 0) {
      return Module().Fail(read_mode);
    } else {
      const std::string buffer = into_curr ? "CURR" : "DATA";
      for (const char* c : kReadColumns)
        selma_ms_SetBufferValue(buffer, kSelect, platform::ToLowerAscii(c), n, design::ResultColStr(r, c));
      if (into_curr) {
        const std::string range = selma_ms_GetBufferValue("CURR", kSelect, "range_selection", n);
        if (range == "-1") selma_ms_SetBufferValue("CURR", kSelect, "range_selection", n, "Y");
        if (range == "0") selma_ms_SetBufferValue("CURR", kSelect, "range_selection", n, "N");
      }
      std::string date = selma_ms_GetBufferValue(buffer, kSelect, "latest_update", n), out = date;
      design::WOLK_ConvertDate(date, "yyyy-mm-dd hh:nn:ss.tt", out, "yyyy-mm-dd");
      selma_ms_SetBufferValue(buffer, kSelect, "latest_update", n, out);
    }
  }
  if (!into_curr && (read_mode != "READ_RELATED" || related == kFields)) {
    design::ResultArray r;
    const int rc = Module().Exec("COLUMN",
                                 "SELECT char_input, comment_text, data_type, table_name, column_name, char_stored "
                                 "FROM qvd_libdef_fields WHERE table_name = ? AND column_name = ?",
                                 {Data("tmp", "table_name", n), Data(kSelect, "column_name", n)}, r, 1);
    if (Failed(rc)) return Module().Fail("COLUMN");
    if (rc == 0) {
      for (const char* c : {"CHAR_INPUT", "COMMENT_TEXT", "DATA_TYPE", "TABLE_NAME", "COLUMN_NAME"})
        selma_ms_SetBufferValue("DATA", kFields, platform::ToLowerAscii(c), n, design::ResultColStr(r, c));
      selma_ms_SetBufferValue("DATA", "tmp", "char_stored", n, design::ResultColStr(r, "CHAR_STORED"));
      const auto& states = selma_ms().mVtFormState;
      if (n >= 0 && n < static_cast<int>(states.size()) && states[static_cast<std::size_t>(n)].FormMode == "INSERT") {
        selma_ms_SetBufferValue("DATA", kSelect, "table_name", n, Data("tmp", "table_name", n));
        selma_ms_SetBufferValue("VALID", kSelect, "table_name", n, "Y");
      }
    }
    if (read_mode == "READ_RELATED") design::gVsIoStatus = rc == 0 ? kIoSuccess : appservices::kIoNotFound;
  }
  return Module().Commit(read_mode.empty() ? "READ_MATCH" : read_mode);
}

int selma_mc_SaveRecord(const std::string& mode, int n) {
  const std::string module = Data("tmp", "module_name", n);
  const std::string number = Data(kSelect, "select_nr", n);
  const std::string range = Data(kSelect, "range_selection", n) == "-1" ? "Y" : "N";
  design::gVsIoStatus = kIoSuccess;
  int rc = 0;
  if (mode == "INSERT") {
    rc = Run("INSERT",
             "INSERT INTO qvd_common_select (module_name, select_nr, table_name, column_name, heading_text, "
             "select_value, select_type, range_selection, latest_update) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {Char(module, 15), Char(number, 2), Char(Data(kSelect, "table_name", n), 20),
              Char(Data(kSelect, "column_name", n), 15), Char(Data(kSelect, "heading_text", n), 30),
              Char(Data(kSelect, "select_value", n), 40), Char(Data(kSelect, "select_type", n), 2), Char(range, 1),
              TypedValue(design::LatestUpdateParameter())});
  } else if (mode == "UPDATE") {
    // The criterion is taken for this transaction first, and written only
    // when it is still the row that was read when the attributes were entered.
    const std::string outcome = StillAsRead(module, number, n);
    if (outcome == appservices::kIoChanged) {
      design::ODBC_rollback();
      design::gVsIoStatus = appservices::kIoChanged;
      return 0;
    }
    if (!outcome.empty()) return Module().Fail(outcome);
    rc = Run("UPDATE",
             "UPDATE qvd_common_select SET column_name = ?, heading_text = ?, range_selection = ?, select_type = ? "
             "WHERE module_name = ? AND select_nr = ?",
             {Char(Data(kSelect, "column_name", n), 15), Char(Data(kSelect, "heading_text", n), 30), Char(range, 1),
              Char(Data(kSelect, "select_type", n), 2), Char(module, 15), Char(number, 2)});
  } else {
    return 0;
  }
  if (Failed(rc)) return Module().Fail(mode);
  if ((mode == "INSERT" ? selma_mc_InsertSubparam(n) : selma_mc_UpdateSubparam(n)) == -1) return -1;
  if (Module().Commit(mode) != 0) return -1;
  appservices::bldrMarkForCodeGen(module);
  return 0;
}

int selma_mc_InsertSubparam(int n) {
  design::gVsIoStatus = kIoSuccess;
  const int c = Criterion(n);
  if (c == 0) return 0;
  const std::string module = Data("tmp", "module_name", n);
  const ParamValues p = ParamsOf(n);
  const int rc = c <= 5 ? UpdateParam("PARAM_UPDATE", module, c + 5, p)
                        : InsertParam("PARAM_INSERT", module, c + 5, ValueParamName(c), p);
  if (Failed(rc)) return Module().Fail(c <= 5 ? "PARAM_UPDATE" : "PARAM_INSERT");
  if (Data(kSelect, "range_selection", n) == "-1" &&
      Failed(InsertParam("RANGE_INSERT", module, c + 14, "P_SEL_TO_" + std::to_string(c), p)))
    return Module().Fail("RANGE_INSERT");
  return 0;
}

int selma_mc_UpdateSubparam(int n) {
  design::gVsIoStatus = kIoSuccess;
  const int c = Criterion(n);
  if (c == 0) return 0;
  const std::string module = Data("tmp", "module_name", n);
  const ParamValues p = ParamsOf(n);
  if (Failed(UpdateParam("PARAM_UPDATE", module, c + 5, p))) return Module().Fail("PARAM_UPDATE");
  design::ResultArray r;
  const int found = Module().Exec("RANGE_READ",
                                  "SELECT module_name, param_nr FROM qvd_screen_subparam WHERE module_name = ? AND "
                                  "param_nr = ?",
                                  {module, Two(c + 14)}, r, 1);
  if (Failed(found)) return Module().Fail("RANGE_READ");
  if (Data(kSelect, "range_selection", n) == "-1") {
    if (found == 0 && Failed(UpdateParam("RANGE_UPDATE", module, c + 14, p))) return Module().Fail("RANGE_UPDATE");
    if (found == 100 && Failed(InsertParam("RANGE_INSERT", module, c + 14, "P_SEL_TO_" + std::to_string(c), p)))
      return Module().Fail("RANGE_INSERT");
  } else if (found == 0 && Failed(DeleteParam("RANGE_DELETE", module, c + 14))) {
    return Module().Fail("RANGE_DELETE");
  }
  return 0;
}

int selma_mc_DeleteRecord(int n) {
  design::gVsIoStatus = kIoSuccess;
  if (Failed(Run("DELETE", "DELETE FROM qvd_common_select WHERE module_name = ? AND select_nr = ?",
                 {Char(Data(kSelect, "module_name", n), 15), Char(Data(kSelect, "select_nr", n), 2)})))
    return Module().Fail("DELETE");
  if (selma_mc_DeleteSubparam(n) == -1) return -1;
  return Module().Commit("DELETE");
}

int selma_mc_DeleteSubparam(int n) {
  design::gVsIoStatus = kIoSuccess;
  const int c = Criterion(n);
  if (c == 0) return 0;
  const std::string module = Data("tmp", "module_name", n);
  int rc = 0;
  if (c <= 5) {
    rc = Run("PARAM_RESET",
             "UPDATE qvd_screen_subparam SET param_type = 'A', param_ret = 'N', param_length = 0, description = ? "
             "WHERE module_name = ? AND param_nr = ?",
             {Char(InitialDescription(c), 30), Char(module, 15), Char(Two(c + 5), 2)});
    if (Failed(rc)) return Module().Fail("PARAM_RESET");
  } else if (Failed(DeleteParam("PARAM_DELETE", module, c + 5))) {
    return Module().Fail("PARAM_DELETE");
  }
  if (Failed(DeleteParam("RANGE_DELETE", module, c + 14))) return Module().Fail("RANGE_DELETE");
  return 0;
}

}  // namespace module_parts
