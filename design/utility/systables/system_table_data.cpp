// The data modules of the operator and reserved word forms: one row of the
// table at a time, read by key, written from the DATA buffer, each call
// one transaction.
#include <map>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "design/utility/systables/system_tables.h"
#include "platform/base/text.h"

namespace systables {

namespace {

using appservices::kIoSuccess;

std::string RightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

appservices::DataModule& Module(const SystemTable& spec) {
  static std::map<std::string, appservices::DataModule> modules;
  return modules[spec.table];
}

appservices::MaintenanceSupport& Support(const SystemTable& spec) {
  return spec.form_name == "oprma_mB" ? oprma_ms() : resma_ms();
}

std::string Buffer(const SystemTable& spec, const std::string& buffer, const std::string& column, int n) {
  return Support(spec).GetBufferValue(buffer, spec.table, column, n);
}

std::string Join(const std::vector<std::string>& parts, const std::string& between) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : between) + p;
  return out;
}

// The parameter marker of a column: a number goes in as a number.
std::string Marker(const SystemTable& spec, const std::string& column) {
  return spec.numbers.count(column) ? "CAST(? AS INTEGER)" : "?";
}

// The value of a column from DATA as it is written.
std::string Written(const SystemTable& spec, const std::string& column, int n) {
  std::string v = Buffer(spec, "DATA", column, n);
  if (spec.numbers.count(column)) return platform::Trim(v).empty() ? "0" : platform::Trim(v);
  if (spec.blank_substitution && v.empty()) return " ";
  return v;
}

// Reads the row of the mode's key condition: 0 a row, 100 none, else a
// failure.
int ReadRow(const SystemTable& spec, const std::string& kind, const std::string& read_mode, int n,
            design::ResultArray& r) {
  appservices::ReadModeRule rule;
  appservices::ReadModeCondition(read_mode, rule);
  const std::string& key = spec.KeyColumn();
  std::string value = Buffer(spec, "DATA", key, n);
  if (read_mode == "READ_FIRST") value = " ";
  if (read_mode == "READ_LAST") value = std::string(static_cast<std::size_t>(spec.fields[0].max_length), 'z');
  return Module(spec).Exec(kind,
                           "SELECT " + Join(spec.buffer_columns, ", ") + " FROM " + spec.table + " WHERE " + key +
                               " " + rule.op + " ? ORDER BY " + key + (rule.descending ? " DESC" : " ASC"),
                           {value}, r, 1);
}

}  // namespace

int SystemTableGetRecord(const SystemTable& spec, const std::string& read_mode, int n) {
  design::gVsIoStatus = kIoSuccess;
  appservices::ReadModeRule rule;
  if (read_mode == "READ_RELATED" || !appservices::ReadModeCondition(read_mode, rule))
    return Module(spec).Commit("READ_MATCH");
  design::ResultArray r;
  const int rc = ReadRow(spec, read_mode, read_mode, n, r);
  if (rc == 100) {
    design::gVsIoStatus = read_mode == "READ_MATCH" ? appservices::kIoNotFound : appservices::kIoEndOfFile;
  } else if (rc != 0) {
    return Module(spec).Fail(read_mode);
  } else {
    const std::string buffer = appservices::gVsReadIntoCurr == "Y" ? "CURR" : "DATA";
    for (const std::string& c : spec.read_columns) {
      std::string value = RightTrimmed(design::ResultColStr(r, platform::ToUpperAscii(c)));
      Support(spec).SetBufferValue(buffer, spec.table, c, n, value);
    }
  }
  return Module(spec).Commit(read_mode);
}

int SystemTableSaveRecord(const SystemTable& spec, const std::string& form_mode, int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const std::string& key = spec.KeyColumn();
  if (form_mode == "INSERT") {
    std::string now;
    design::dict_sqlNowLiteral(now, 1);
    std::vector<std::string> markers, values;
    for (const std::string& c : spec.insert_columns) {
      markers.push_back(Marker(spec, c));
      values.push_back(Written(spec, c, n));
    }
    markers.push_back("?");
    values.push_back(now);
    const int rc = Module(spec).Exec("INSERT",
                                     "INSERT INTO " + spec.table + " (" + Join(spec.insert_columns, ", ") +
                                         ", latest_update) VALUES (" + Join(markers, ", ") + ")",
                                     values, r);
    if (rc != 0) return Module(spec).Fail("INSERT");
  } else if (form_mode == "UPDATE") {
    // The row is taken for this transaction first and written only while
    // it is still the row that was read when the attributes were entered:
    // another user's change made in between is never overwritten.
    const std::string key_value = Buffer(spec, "DATA", key, n);
    int rc = Module(spec).Exec("LOCK", "UPDATE " + spec.table + " SET " + key + " = " + key + " WHERE " + key + " = ?",
                               {key_value}, r);
    if (rc != 0 && rc != 100) return Module(spec).Fail("LOCK");
    rc = ReadRow(spec, "RECHECK", "READ_MATCH", n, r);
    if (rc != 0 && rc != 100) return Module(spec).Fail("RECHECK");
    bool same = rc == 0;
    for (std::size_t i = 0; same && i < spec.read_columns.size(); ++i) {
      const std::string& c = spec.read_columns[i];
      same = RightTrimmed(design::ResultColStr(r, platform::ToUpperAscii(c))) == Buffer(spec, "SAVE", c, n);
    }
    if (!same) {
      design::ODBC_rollback();
      design::gVsIoStatus = appservices::kIoChanged;
      return 0;
    }
    std::vector<std::string> sets, values;
    for (const std::string& c : spec.update_columns) {
      sets.push_back(c + " = " + Marker(spec, c));
      values.push_back(Written(spec, c, n));
    }
    values.push_back(key_value);
    rc = Module(spec).Exec("UPDATE", "UPDATE " + spec.table + " SET " + Join(sets, ", ") + " WHERE " + key + " = ?",
                           values, r);
    if (rc != 0) return Module(spec).Fail("UPDATE");
  }
  return Module(spec).Commit(form_mode.empty() ? "UPDATE" : form_mode);
}

int SystemTableDeleteRecord(const SystemTable& spec, int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module(spec).Exec("DELETE", "DELETE FROM " + spec.table + " WHERE " + spec.KeyColumn() + " = ?",
                                   {Buffer(spec, "DATA", spec.KeyColumn(), n)}, r);
  if (rc != 0) return Module(spec).Fail("DELETE");
  return Module(spec).Commit("DELETE");
}

int SystemTableChkChilds(const SystemTable& spec, int /*n*/) {
  design::gVsIoStatus = appservices::kIoNotFound;
  return Module(spec).Commit("CHKCHILDS");
}

int oprma_mc_GetRecord(const std::string& read_mode, int n, const std::string&) {
  return SystemTableGetRecord(OperatorTable(), read_mode, n);
}
int oprma_mc_SaveRecord(const std::string& form_mode, int n) { return SystemTableSaveRecord(OperatorTable(), form_mode, n); }
int oprma_mc_DeleteRecord(int n) { return SystemTableDeleteRecord(OperatorTable(), n); }
int oprma_mc_ChkChilds(int n) { return SystemTableChkChilds(OperatorTable(), n); }
int resma_mc_GetRecord(const std::string& read_mode, int n, const std::string&) {
  return SystemTableGetRecord(ReservedWordTable(), read_mode, n);
}
int resma_mc_SaveRecord(const std::string& form_mode, int n) {
  return SystemTableSaveRecord(ReservedWordTable(), form_mode, n);
}
int resma_mc_DeleteRecord(int n) { return SystemTableDeleteRecord(ReservedWordTable(), n); }
int resma_mc_ChkChilds(int n) { return SystemTableChkChilds(ReservedWordTable(), n); }

}  // namespace systables
