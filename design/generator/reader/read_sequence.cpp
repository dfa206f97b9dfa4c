// The read of one design module: the readers in their fixed order, from the
// system options to the property columns.
#include "design/generator/reader/reader_db.h"
#include "design/generator/reader/readers.h"

namespace generator::reader {

namespace {

// The job's message for a failed step: the step's text, ".", CR LF and the
// access layer's error text.
std::string StepError(const std::string& text) { return text + ".\r\n" + design::ODBC_getErrorText(); }

std::string TableError(const char* reader, const std::string& table) {
  return StepError(std::string("Error in procedure ") + reader + ", table '" + table + "'");
}

// The definition and the columns of a table other than the main table.
std::string ReadTable(DesignIndexes& d, const std::string& table) {
  if (qvd_libdef_relations_GetRec(d, table) != 0) return TableError("qvd_libdef_relations_GetRec", table);
  if (qvd_libdef_fields_GetRec(d, table) != 0) return TableError("qvd_libdef_fields_GetRec", table);
  return "";
}

// The join path from the main table to `table`, and its related-table rows.
void AddJoinedTable(DesignIndexes& d, const std::string& table) {
  std::string intermediate;
  if (qvd_libdef_unity_GetRec(d, d.job.gVsMainTable, table, intermediate) != 0) return;
  if (!TrimText(intermediate).empty()) {
    d.AddRelTab(intermediate, "");
    d.AddRelTab(table, intermediate);
  } else {
    d.AddRelTab(table, "");
  }
}

template <class Row>
std::vector<Row> Copy(const Index<Row>& index) {
  return {index.begin(), index.end()};
}

}  // namespace

int GetDateDirection(std::string& value) {
  design::StatementDescriptor& s = ReaderStmt(stmt::kDateDirection);
  std::string sql = std::string("SELECT char_set_info") + " FROM qvd_system_def_opt" + " WHERE system_key = 'SYSTEM'";
  design::ResultArray r;
  int rc = design::ODBC_execSQL(s, sql, r);
  if (rc != 0) {
    design::ODBC_describeError(s);
    design::ODBC_rollback();
    return -1;
  }
  value = design::ResultColStr(r, "CHAR_SET_INFO");
  design::ODBC_rollback();
  return 0;
}

namespace {

// The readers in their order; the message of the step that failed, or empty.
std::string ReadDesignTables(DesignIndexes& d) {
  DesignJobValues& job = d.job;
  const std::string module = job.CurrentModule;
  // The access layer answers PC_SHORTNAME with the module name in client-only
  // and server-only projects.
  design::gVsProjectType = d.settings.ProjectType;

  // 1, 2. Date direction.
  job.gVsDateDirection = "BACKWARD";
  std::string direction;
  if (GetDateDirection(direction) != 0)
    return StepError("Error while trying to read qvd_system_def_opt in procedure GetDateDirection");
  if (Upper(TrimText(direction)) == "DATEFORW") job.gVsDateDirection = "FORWARD";

  // 3. Common texts of the web client.
  if (d.settings.TemplateVersion == "VBS20" && qvd_lang_mess_GetRec(d) != 0)
    return StepError("Error in procedure qvd_lang_mess_GetRec");

  // 4, 5. The module definition and the job values it gives.
  if (qvd_screen_general_GetRec(d, module) != 0) return StepError("Error in procedure qvd_screen_general_GetRec");
  job.JobKind = d.ModuleDefIndex[1][moddef::BUILD_BLOCK];
  job.gVsModalFlag = d.settings.ProjectType == "ServerOnly" ? "Y" : d.ModuleDefIndex[1][moddef::PC_MODAL];

  // 6 to 9. Screen fields, buttons or selection criteria, messages.
  if (qvd_screen_fldpan_GetRec(d, module) != 0) return StepError("Error in procedure qvd_screen_fldpan_GetRec");
  if (job.JobKind == "M_TAB") {
    d.PurgeRefTables();
    qvd_screen_functions_GetRec(d, module);
  }
  if (job.JobKind == "S_TAB" && qvd_common_select_GetRec(d, module) != 0)
    return StepError("Error in procedure qvd_common_select_GetRec");
  qvd_screen_messages_GetRec(d, module);

  // 10 to 13. Connections and the modules at their other ends.
  qvd_screen_extsub_GetRec(d, module, "");
  qvd_screen_extsub_GetRec(d, module, "CALLED_FROM");
  for (int n = 1; n <= d.CalledModuleIndex.Count(); ++n) {
    const std::string called = d.CalledModuleIndex[n].v[extsub::MODULE_TO_CALL];
    qvd_screen_deli_data_GetRec(d, module, called, "");
    qvd_screen_retu_data_GetRec(d, module, called, "");
    if (d.GetModuleDefIndx(called) == 0 && qvd_screen_general_GetRec(d, called) != 0)
      return StepError("Error in procedure qvd_screen_general_GetRec, module '" + called + "'");
  }
  for (int n = 1; n <= d.CallingModuleIndex.Count(); ++n) {
    const std::string calling = d.CallingModuleIndex[n].module;
    qvd_screen_deli_data_GetRec(d, calling, module, "CALLED_FROM");
    qvd_screen_retu_data_GetRec(d, calling, module, "CALLED_FROM");
  }
  for (int n = 1; n <= d.CallingModuleIndex.Count(); ++n) {
    const std::string calling = d.CallingModuleIndex[n].module;
    if (d.GetModuleDefIndx(calling) == 0 && qvd_screen_general_GetRec(d, calling) != 0)
      return StepError("Error in procedure qvd_screen_general_GetRec, module '" + calling + "'");
  }

  // 14. The main table.
  if (qvd_libdef_relations_GetRec(d, job.gVsMainTable) != 0)
    return StepError("Error in procedure qvd_libdef_relations_GetRec");
  if (qvd_libdef_fields_GetRec(d, job.gVsMainTable) != 0) return StepError("Error in procedure qvd_libdef_fields_GetRec");

  // 15. Screen tables of a master-table module, with their join paths.
  if (job.JobKind == "M_TAB") {
    for (const std::string& table : Copy(d.ScreenTableList)) {
      if (std::string e = ReadTable(d, table); !e.empty()) return e;
      AddJoinedTable(d, table);
    }
  }
  // 16, 17. Referenced tables: join paths, then definitions and columns (the
  // intermediate tables of the paths included).
  for (const std::string& table : Copy(d.RefTableList)) AddJoinedTable(d, table);
  for (const std::string& table : Copy(d.RefTableList))
    if (std::string e = ReadTable(d, table); !e.empty()) return e;

  // 18. Child tables of a master-table module.
  if (job.JobKind == "M_TAB") {
    for (const ChildTabRow& child : Copy(d.ChildTabIndex))
      if (d.GetTabDefIndx(child.table) == 0)
        if (std::string e = ReadTable(d, child.table); !e.empty()) return e;
  }

  // 19. The foreign key of every related table.
  for (const RelTabRow& rel : Copy(d.RelTabIndex)) {
    const std::string& source = TrimText(rel.interm_table).empty() ? job.gVsMainTable : rel.interm_table;
    if (qvd_libdef_unitykeys_GetRec(d, source, rel.table) != 0)
      return TableError("qvd_libdef_unitykeys_GetRec", rel.table);
  }

  // 20. Property columns.
  for (const MainColRow& r : Copy(d.MainColIndex)) d.AddPropColumn(r.table, r.column);
  for (const DelTestRow& r : Copy(d.DelTestIndex)) d.AddPropColumn(r.table, r.column);
  for (const ScreenField& r : Copy(d.ScreenFieldIndex)) d.AddPropColumn(r.table, r.column);
  for (const TableColumn& r : Copy(d.RefColIndex)) d.AddPropColumn(r.table, r.column);
  for (const KeyTabRow& r : Copy(d.KeyTabIndex))
    for (const std::string& column : r.columns)
      if (!TrimText(column).empty()) d.AddPropColumn(r.table, column);

  // 21. The working lists of the read.
  d.ScreenTableList.Clear();
  d.RefTableList.Clear();
  d.RefColIndex.Clear();
  return "";
}

}  // namespace

std::string ReadDesignModule(DesignIndexes& d) {
  // A reader that finds its table missing may go on as if it were empty:
  // the read fails all the same.
  ForgetReadFailure();
  std::string message = ReadDesignTables(d);
  return message.empty() ? ReadFailureMessage() : message;
}

}  // namespace generator::reader
