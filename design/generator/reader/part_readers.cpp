// Readers of a module's parts: command buttons, messages, connections with
// their delivered and returned data, foreign-key paths and keys, and the
// captions of the extended forms.
#include "design/generator/reader/reader_db.h"
#include "design/generator/reader/readers.h"

namespace generator::reader {

namespace {

bool InRange(int n, int low, int high) { return n >= low && n <= high; }

}  // namespace

bool ModMessKeepRule(const DesignIndexes& d, const std::string& mess_nr) {
  const int n = TextToInt(mess_nr);
  const std::string& version = d.settings.TemplateVersion;
  const bool vb = version == "VB432" || version == "VBS20";
  if (d.job.JobKind == "M_TAB") {
    if (vb) return n == 5 || n == 6 || n == 12 || n == 15 || n == 16 || n == 19 || n == 20 || InRange(n, 50, 92) || n == 99;
    return n == 5 || n == 6 || n == 9 || n == 10 || n == 12 || n == 15 || n == 16 || n == 19 || n == 20 || n == 21 ||
           InRange(n, 50, 86);
  }
  if (d.job.JobKind == "S_TAB") {
    if (vb) return n == 1 || n == 5 || n == 15 || n == 19 || n == 20 || InRange(n, 50, 86) || n == 92 || n == 99;
    return n == 1 || InRange(n, 50, 86);
  }
  return false;
}

int qvd_screen_functions_GetRec(DesignIndexes& d, const std::string& module) {
  design::ResultArray r;
  int rc = RunReaderQuery(stmt::kFunctions,
                          "SELECT * FROM qvd_screen_functions WHERE module_name = ? ORDER BY module_name ASC, "
                          "prog_func_nr ASC",
                          {CharParam(module, 15)}, r);
  if (IsDbFailure(rc)) return FailStatement(stmt::kFunctions, stmt::kFunctionsWork);
  if (rc == 100 || !HasRows(r)) return NothingFound();
  d.CmdButtonFlags.Reset();
  for (auto& v : AllRows(r, cmdfunc::kNames)) {
    v[cmdfunc::MODULE_NAME] = Lower(v[cmdfunc::MODULE_NAME]);
    v[cmdfunc::MODULE_OR_PANEL] = Lower(v[cmdfunc::MODULE_OR_PANEL]);
    d.CmdFuncIndex.Append(CmdFuncRow{v});
    const int n = TextToInt(v[cmdfunc::PROG_FUNC_NR]);
    if (InRange(n, 1, 8)) d.CmdButtonFlags(n) = "Y";
  }
  return CommitRead(stmt::kFunctionsWork);
}

int qvd_screen_messages_GetRec(DesignIndexes& d, const std::string& module) {
  static constexpr std::array<std::string_view, 3> kRead{"MESS_NR", "MESSAGE_TEXT", "MESS_TYPE"};
  design::ResultArray r;
  int rc = RunReaderQuery(stmt::kMessagesStandard,
                          "SELECT * FROM qvd_lang_message WHERE build_block = ? AND user_language = ? "
                          "ORDER BY build_block ASC, mess_nr ASC, user_language ASC",
                          {CharParam(d.job.JobKind, 5), CharParam(d.settings.UserLanguage, 3)}, r);
  if (IsDbFailure(rc)) return FailStatement(stmt::kMessagesStandard, stmt::kMessagesWork);
  if (rc == 100 || !HasRows(r)) return NothingFound();
  for (const auto& v : AllRows(r, kRead))
    if (ModMessKeepRule(d, v[0])) d.ModMessIndex.Append({v[0], v[1], v[2]});

  rc = RunReaderQuery(stmt::kMessagesModule,
                      "SELECT * FROM qvd_screen_messages WHERE module_name = ? ORDER BY module_name ASC, mess_nr ASC",
                      {CharParam(module, 15)}, r);
  if (IsDbFailure(rc)) return FailStatement(stmt::kMessagesModule, stmt::kMessagesWork);
  if (rc == 100) return NothingFound();
  std::vector<ModMessRow> own;
  for (const auto& v : AllRows(r, kRead))
    if (ModMessKeepRule(d, v[0])) own.push_back({v[0], v[1], v[2]});
  for (ModMessRow& m : own) {
    if (int n = d.GetModMessIndx(m.mess_nr); n > 0)
      d.ModMessIndex[n] = std::move(m);
    else
      d.ModMessIndex.Append(std::move(m));
  }
  return CommitRead(stmt::kMessagesWork);
}

int qvd_screen_extsub_GetRec(DesignIndexes& d, const std::string& module, const std::string& mode) {
  const bool called_from = mode == "CALLED_FROM";
  const int n = called_from ? stmt::kExtsubCalledFrom : stmt::kExtsubOwn;
  design::ResultArray r;
  int rc = RunReaderQuery(n,
                          called_from ? "SELECT * FROM qvd_screen_extsub WHERE module_to_call = ? ORDER BY "
                                        "module_to_call ASC, module_name ASC"
                                      : "SELECT * FROM qvd_screen_extsub WHERE module_name = ? ORDER BY module_name "
                                        "ASC, module_to_call ASC",
                          {CharParam(module, 15)}, r);
  if (IsDbFailure(rc)) return FailStatement(n, stmt::kExtsubWork);
  if (rc == 100 || !HasRows(r)) return NothingFound();
  for (auto& v : AllRows(r, extsub::kNames)) {
    v[extsub::MODULE_NAME] = Lower(v[extsub::MODULE_NAME]);
    v[extsub::MODULE_TO_CALL] = Lower(v[extsub::MODULE_TO_CALL]);
    if (called_from)
      d.CallingModuleIndex.Append(CallingModuleRow{v[extsub::MODULE_NAME]});
    else
      d.CalledModuleIndex.Append(CalledModuleRow{v});
  }
  return CommitRead(stmt::kExtsubWork);
}

int qvd_screen_deli_data_GetRec(DesignIndexes& d, const std::string& calling_module, const std::string& called_module,
                                const std::string& mode) {
  design::ResultArray r;
  int rc = RunReaderQuery(stmt::kDeliData,
                          "SELECT * FROM qvd_screen_deli_data WHERE calling_module = ? and called_module = ? ORDER BY "
                          "calling_module ASC, called_module ASC, sending_table ASC, sending_column ASC",
                          {CharParam(calling_module, 15), CharParam(called_module, 15)}, r);
  if (IsDbFailure(rc)) return FailStatement(stmt::kDeliData, stmt::kDeliDataWork);
  if (rc == 100 || !HasRows(r)) return NothingFound();
  for (auto& v : AllRows(r, deli::kNames)) {
    for (int c = deli::CALLING_MODULE; c <= deli::RECEIVING_COL; ++c) v[c] = Lower(v[c]);
    if (!mode.empty()) {
      d.CallerDeliDataIndex.Append(CallerDeliRow{v[deli::CALLING_MODULE], v[deli::SENDING_TABLE],
                                                 v[deli::SENDING_COLUMN], v[deli::RECEIVING_TABLE],
                                                 v[deli::RECEIVING_COL], v[deli::CONST_VALUE]});
      continue;
    }
    d.DeliDataIndex.Append(DeliDataRow{v});
    if (!IsConstantTable(v[deli::SENDING_TABLE])) {
      d.AddRefTable(v[deli::SENDING_TABLE]);
      d.AddRefColumn(v[deli::SENDING_TABLE], v[deli::SENDING_COLUMN]);
    }
  }
  return CommitRead(stmt::kDeliDataWork);
}

int qvd_screen_retu_data_GetRec(DesignIndexes& d, const std::string& calling_module, const std::string& called_module,
                                const std::string& mode) {
  design::ResultArray r;
  int rc = RunReaderQuery(stmt::kRetuData,
                          "SELECT * FROM qvd_screen_retu_data WHERE calling_module = ? and called_module = ? ORDER BY "
                          "calling_module ASC, called_module ASC, receiving_table ASC, receiving_col ASC",
                          {CharParam(calling_module, 15), CharParam(called_module, 15)}, r);
  if (IsDbFailure(rc)) return FailStatement(stmt::kRetuData, stmt::kRetuDataWork);
  if (rc == 100 || !HasRows(r)) return NothingFound();
  for (auto& v : AllRows(r, retu::kNames)) {
    for (int c = retu::CALLING_MODULE; c <= retu::SENDING_COLUMN; ++c) v[c] = Lower(v[c]);
    if (!mode.empty()) {
      d.CallerRetuDataIndex.Append(CallerRetuRow{v[retu::CALLING_MODULE], v[retu::RECEIVING_TABLE],
                                                 v[retu::RECEIVING_COL], v[retu::SENDING_TABLE],
                                                 v[retu::SENDING_COLUMN], v[retu::CONST_VALUE]});
      continue;
    }
    d.RetuDataIndex.Append(RetuDataRow{v});
    d.AddRefTable(v[retu::RECEIVING_TABLE]);
    d.AddRefColumn(v[retu::RECEIVING_TABLE], v[retu::RECEIVING_COL]);
  }
  return CommitRead(stmt::kRetuDataWork);
}

int qvd_libdef_unity_GetRec(DesignIndexes& d, const std::string& table, const std::string& target_table,
                            std::string& intermediate_table) {
  intermediate_table.clear();
  if (IsConstantTable(table) || IsConstantTable(target_table)) return 0;
  design::ODBC_stmtSetMaxRows(ReaderStmt(stmt::kUnity), 1);
  design::ResultArray r;
  int rc = RunReaderQuery(stmt::kUnity, "SELECT * FROM qvd_libdef_unity WHERE table_name = ? AND target_table = ?",
                          {CharParam(table, 20), CharParam(target_table, 20)}, r);
  if (IsDbFailure(rc)) return FailStatement(stmt::kUnity, stmt::kUnityWork);
  if (rc == 100 || !HasRows(r)) return NothingFound();
  UnityPathRow row = FirstRow(r, unity::kNames);
  for (int c : {unity::TABLE_NAME, unity::TARGET_TABLE, unity::INTERM_TABLE}) row[c] = Lower(row[c]);
  d.UnityPathIndex.Append(row);
  intermediate_table = row[unity::INTERM_TABLE];
  return CommitRead(stmt::kUnityWork);
}

int qvd_libdef_unitykeys_GetRec(DesignIndexes& d, const std::string& source_table, const std::string& target_table) {
  if (IsConstantTable(source_table) || IsConstantTable(target_table)) return 0;
  design::ODBC_stmtSetMaxRows(ReaderStmt(stmt::kUnityKeys), 1);
  design::ResultArray r;
  int rc = RunReaderQuery(stmt::kUnityKeys,
                          "SELECT * FROM qvd_libdef_unitykeys WHERE source_table = ? AND target_table = ?",
                          {CharParam(source_table, 20), CharParam(target_table, 20)}, r);
  if (IsDbFailure(rc)) return FailStatement(stmt::kUnityKeys, stmt::kUnityKeysWork);
  if (rc == 100 || !HasRows(r)) return NothingFound();
  const UnityKeyRow read = FirstRow(r, unitykey::kNames);
  UnityKeyRow row = read;
  for (int c = unitykey::SOURCE_TABLE; c <= unitykey::KEY_COLUMN_9; ++c) row[c] = Lower(row[c]);
  d.UnityKeyIndex.Append(row);
  for (int c = unitykey::KEY_COLUMN_1; c <= unitykey::KEY_COLUMN_9; ++c)
    if (!TrimText(read[c]).empty()) d.AddRefColumn(read[unitykey::SOURCE_TABLE], read[c]);
  return CommitRead(stmt::kUnityKeysWork);
}

int qvd_screen_panels_GetRec(DesignIndexes& d, const std::string& module, const std::string& panel) {
  design::ODBC_stmtSetMaxRows(ReaderStmt(stmt::kPanels), 1);
  design::ResultArray r;
  int rc = RunReaderQuery(stmt::kPanels,
                          "SELECT description, border_label FROM qvd_screen_panels WHERE module_name = ? AND "
                          "panel_name = ?",
                          {CharParam(module, 15), CharParam(panel, 15)}, r);
  if (IsDbFailure(rc)) return FailStatement(stmt::kPanels, stmt::kPanelsWork);
  if (rc == 100 || !HasRows(r)) return NothingFound();
  const std::string border_label = design::ResultColStr(r, "BORDER_LABEL");
  const std::string description = design::ResultColStr(r, "DESCRIPTION");
  for (int n = 1; n <= 8; ++n) {
    if (panel == "WOLK_PC_DBOX_E" + std::to_string(n)) d.ExtFormCaptions[static_cast<size_t>(n - 1)] = {border_label, description};
  }
  return CommitRead(stmt::kPanelsWork);
}

}  // namespace generator::reader
