// The data module of the table form: rows of qvd_libdef_relations, the
// table's own foreign-key path, its prototype table in the database of the
// connection, and the where-used check before a delete.
#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/tables/table_form.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/text_services.h"
#include "design/dbaccess/views.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"

namespace tables {

namespace {

using appservices::kIoSuccess;

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

std::string Data(const std::string& column, int n) { return tabma_ms_GetBufferValue("DATA", kRelations, column, n); }

std::string Two(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

std::string SelectList() {
  std::string list;
  for (const std::string& c : RelationColumns()) list += (list.empty() ? "" : ", ") + c;
  return list;
}

// The stored row as the buffers hold it after a read.
std::vector<std::string> BufferForm(const design::ResultArray& r) {
  std::vector<std::string> values;
  for (const std::string& c : RelationColumns())
    values.push_back(appservices::BufferValue(c, design::ResultColStr(r, platform::ToUpperAscii(c))));
  return values;
}

int ReadRow(const std::string& kind, const std::string& read_mode, const std::string& key, design::ResultArray& r) {
  appservices::ReadModeRule rule;
  appservices::ReadModeCondition(read_mode, rule);
  // Last starts from the greatest table name up to twenty lower-case z.
  if (read_mode == "READ_LAST") rule.value = std::string(20, 'z');
  const std::string value = rule.fixed_value ? rule.value : key;
  const std::string order = rule.descending ? " DESC" : "";
  const std::string type = read_mode == "READ_MATCH" ? "" : " AND table_type = 'T'";
  return Module().Exec(kind,
                       "SELECT " + SelectList() + " FROM qvd_libdef_relations WHERE table_name " + rule.op + " ?" +
                           type + " ORDER BY table_name" + order,
                       {value}, r, 1);
}

// The driver's name of an SQL type ("SQL_CHAR"), empty when it has none.
std::string DriverTypeName(const std::string& sql_type) {
  for (const design::TypeSlot& slot : design::gVsTypeInfo)
    if (slot[design::kTiSqlName] == sql_type) return platform::Trim(slot[design::kTiTypeName]);
  return "";
}

void Show(const std::string& message) {
  platform::forms::MsgBox(message, platform::forms::vbExclamation, design::gVsAppTitle);
}

}  // namespace

std::string PrototypeTableName(const std::string& table_name, const std::string& table_name_long) {
  if (!platform::Trim(table_name_long).empty()) return table_name_long;
  return platform::ToLowerAscii(table_name);
}

int tabma_mc_GetRecord(const std::string& read_mode, int n, const std::string& /*related*/) {
  design::gVsIoStatus = kIoSuccess;
  appservices::ReadModeRule rule;
  if (read_mode != "READ_RELATED" && appservices::ReadModeCondition(read_mode, rule)) {
    design::ResultArray r;
    const int rc = ReadRow(read_mode, read_mode, Data("table_name", n), r);
    if (rc == 100) {
      design::gVsIoStatus = read_mode == "READ_MATCH" ? appservices::kIoNotFound : appservices::kIoEndOfFile;
    } else if (rc != 0) {
      return Module().Fail(read_mode);
    } else {
      const std::string buffer = appservices::gVsReadIntoCurr == "Y" ? "CURR" : "DATA";
      const std::vector<std::string> values = BufferForm(r);
      const std::vector<std::string>& columns = RelationColumns();
      for (std::size_t i = 0; i < values.size(); ++i)
        tabma_ms_SetBufferValue(buffer, kRelations, columns[i], n, values[i]);
    }
  }
  return Module().Commit(read_mode.empty() ? "READ_MATCH" : read_mode);
}

int tabma_mc_SaveRecord(const std::string& form_mode, int n) {
  const std::string name = Data("table_name", n);
  std::vector<std::string> values;
  for (const std::string& c : RelationColumns()) {
    std::string v = Data(c, n);
    if (c == "description") v = Data("comment_text", n);
    if (c == "cre_date" || c == "mod_date") v = appservices::StoredShortDate(v);
    values.push_back(v);
  }
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const std::vector<std::string>& columns = RelationColumns();
  if (form_mode == "INSERT") {
    std::string now;
    design::dict_sqlNowLiteral(now, 1);
    values.back() = now;
    std::string marks;
    for (std::size_t i = 0; i < columns.size(); ++i) marks += i ? ", ?" : "?";
    if (Module().Exec("INSERT", "INSERT INTO qvd_libdef_relations (" + SelectList() + ") VALUES (" + marks + ")",
                      values, r) != 0)
      return Module().Fail("INSERT");
    std::string message, status = "N";
    design::dict_insertFkPaths(name, name, "", "S", message, status);
    if (status != "Y") {
      Show(message);
      return -1;
    }
    dictionary_manager::dict_tviews().AddToOLEServer(platform::ToUpperAscii(name), "TABLE");
    tabma_mc_CreateTable(form_mode, n);
  } else if (form_mode == "UPDATE") {
    // The row is taken for this transaction first, and written only when it
    // is still the row that was read when the attributes were entered.
    int rc = Module().Exec("LOCK", "UPDATE qvd_libdef_relations SET table_name = table_name WHERE table_name = ?",
                           {name}, r);
    if (rc != 0 && rc != 100) return Module().Fail("LOCK");
    rc = ReadRow("RECHECK", "READ_MATCH", name, r);
    if (rc != 0 && rc != 100) return Module().Fail("RECHECK");
    bool same = rc == 0;
    if (same) {
      const std::vector<std::string> stored = BufferForm(r);
      for (std::size_t i = 0; i < stored.size() && same; ++i)
        same = stored[i] == tabma_ms_GetBufferValue("SAVE", kRelations, columns[i], n);
    }
    if (!same) {
      design::ODBC_rollback();
      design::gVsIoStatus = appservices::kIoChanged;
      return 0;
    }
    std::string set;
    std::vector<std::string> args;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string& c = columns[i];
      if (c == "table_name" || c == "delete_module" || c == "table_type" || c == "latest_update") continue;
      set += (set.empty() ? "" : ", ") + c + " = ?";
      args.push_back(values[i]);
    }
    args.push_back(name);
    rc = Module().Exec("UPDATE", "UPDATE qvd_libdef_relations SET " + set + " WHERE table_name = ?", args, r);
    if (rc != 0 && rc != 100) return Module().Fail("UPDATE");
    std::string message, status = "Y";
    design::UpdateViewTables(name, message, status);
    if (status != "Y") {
      // The service has built the error text of its statement and rolled
      // the table's update back with its own.
      Show(message);
      design::gVsIoStatus = appservices::kIoOdbcError;
      design::ODBC_rollback();
      return -1;
    }
  }
  if (design::gVsIoStatus != kIoSuccess) {
    // The prototype table failed: the dictionary row went with its
    // rollback, and the status word tells the form.
    design::ODBC_commit();
    return 0;
  }
  return Module().Commit(form_mode);
}

int tabma_mc_CreateTable(const std::string& form_mode, int n) {
  const std::string name = PrototypeTableName(Data("table_name", n), Data("table_name_long", n));
  design::gVsIoStatus = kIoSuccess;
  if (form_mode != "INSERT") return 0;
  if (design::gVsDdlCommitFirst == "Y" && Module().Commit("CREATE_TABLE") != 0) return -1;
  std::string type = DriverTypeName("SQL_CHAR");
  if (type.empty()) type = DriverTypeName("SQL_VARCHAR");
  design::ResultArray r;
  const std::string table = design::QuoteIdent(name);
  if (Module().Exec("CREATE_TABLE", "CREATE TABLE " + table + " (dummy_col " + type + "(1))", {}, r) != 0)
    return Module().Fail("CREATE_TABLE");
  // SQLite keeps no table without a column: there the placeholder stays,
  // as with the letters "A".
  if ((design::gVsDdlAlter == "AMD" || design::gVsDdlAlter == "AD") && design::gVsDbmsName != "SQLite") {
    if (Module().Exec("CREATE_TABLE", "ALTER TABLE " + table + " DROP dummy_col", {}, r) != 0)
      return Module().Fail("CREATE_TABLE");
  }
  return 0;
}

int tabma_mc_ChkChildTable(int n, std::string& word, const std::string& delete_code, const std::string& child_table,
                           const std::string& row) {
  word = " ";
  design::gVsIoStatus = appservices::kIoNotFound;
  auto refuse = [&](const char* why) {
    word = why;
    return Module().Fail("CHK_CHILD");
  };
  const std::string name = Data("table_name", n);
  if (name == child_table) return refuse("CHILD ITSELF");
  design::ResultArray r;
  if (Module().Exec("CHK_CHILD",
                    "SELECT table_name FROM qvd_libdef_relations WHERE table_name = ? AND table_type = 'T'",
                    {child_table}, r, 1) != 0)
    return refuse("NOT FOUND");
  if (Module().Commit("CHK_CHILD") != 0) return -1;
  if (delete_code == "T") {
    if (Module().Exec("CHK_CHILD_KEY",
                      "SELECT source_table FROM qvd_libdef_unitykeys WHERE source_table = ? AND target_table = ?",
                      {child_table, name}, r, 1) != 0) {
      word = "NO CONNECTION";
      return Module().Fail("CHK_CHILD_KEY");
    }
    if (Module().Commit("CHK_CHILD_KEY") != 0) return -1;
  }
  for (int i = 1; i <= 10; ++i) {
    bool known = false;
    for (int j = 1; j <= 10; ++j) known = known || row == Two(j);
    if (!known) break;
    if (Two(i) != row && Data("child_table_" + Two(i), n) == child_table) return refuse("ALREADY USED");
  }
  design::gVsIoStatus = appservices::kIoNotFound;
  return 0;
}

int WhereUsed(appservices::DataModule& module, const std::string& name, bool referrer_kind, TableUse& use) {
  use = TableUse{};
  const std::string& w = design::gVsViewWord;
  struct Check {
    std::string sql, table, module, panel, referrer;
    bool kind;
  };
  std::string children;
  for (int i = 1; i <= 10; ++i) children += (i > 1 ? " OR child_table_" : "child_table_") + Two(i) + " = ?";
  const Check checks[] = {
      {"SELECT module_name FROM qvd_screen_general WHERE table_name = ?", "QVD_SCREEN_GENERAL", "MODULE_NAME", "", "",
       false},
      {"SELECT module_name FROM qvd_screen_fields WHERE table_name = ?", "QVD_SCREEN_FIELDS", "MODULE_NAME", "", "",
       false},
      {"SELECT module_name, panel_name FROM qvd_screen_fldpan WHERE table_name = ?", "QVD_SCREEN_FLDPAN",
       "MODULE_NAME", "PANEL_NAME", "", false},
      {"SELECT module_name FROM qvd_screen_formnames WHERE table_name = ?", "QVD_SCREEN_FORMNAMES", "MODULE_NAME", "",
       "", false},
      {"SELECT module_name FROM qvd_common_select WHERE table_name = ?", "QVD_COMMON_SELECT", "MODULE_NAME", "", "",
       false},
      {"SELECT table_name FROM qvd_libdef_fields WHERE target_table = ?", "QVD_LIBDEF_FIELDS", "", "", "TABLE_NAME",
       true},
      {"SELECT source_table FROM qvd_libdef_unitykeys WHERE target_table = ?", "QVD_LIBDEF_UNITYKEYS", "", "",
       "SOURCE_TABLE", true},
      {"SELECT " + w + "_name FROM qvd_libdef_" + w + "s WHERE table_name = ?", "QVD_LIBDEF_VIEWS", "", "",
       platform::ToUpperAscii(w) + "_NAME", false},
      {"SELECT " + w + "_name FROM qvd_libdef_" + w + "_cols WHERE table_name = ?", "QVD_LIBDEF_VIEW_COLS", "", "",
       platform::ToUpperAscii(w) + "_NAME", false},
      {"SELECT table_name FROM qvd_libdef_relations WHERE " + children, "QVD_LIBDEF_RELATIONS", "", "", "TABLE_NAME",
       false},
  };
  design::ResultArray r;
  auto fail = [&] {
    use.allowed = "N";
    return module.Fail("CHKDEL");
  };
  for (const Check& c : checks) {
    const std::vector<std::string> args(c.table == "QVD_LIBDEF_RELATIONS" ? 10 : 1, name);
    const int rc = module.Exec("CHKDEL", c.sql + " ORDER BY 1", args, r, 1);
    if (rc == 100) continue;
    if (rc != 0) return fail();
    use.table = c.table;
    if (!c.module.empty()) use.module = design::ResultColStr(r, c.module);
    if (!c.panel.empty()) use.panel = design::ResultColStr(r, c.panel);
    if (!c.referrer.empty()) use.referrer = design::ResultColStr(r, c.referrer);
    if (c.kind) {
      design::ResultArray k;
      // On the check's own statement, so that a failure describes it.
      const int krc = module.Exec("CHKDEL", "SELECT table_type FROM qvd_libdef_relations WHERE table_name = ?",
                                  {referrer_kind ? use.referrer : name}, k, 1);
      if (krc == 0) use.kind = design::ResultColStr(k, "TABLE_TYPE");
      else if (krc != 100) return fail();
    }
    use.allowed = "N";
    return 0;
  }
  use.allowed = "Y";
  return 0;
}

int tabma_mc_ChkDel(int n, TableUse& use) {
  design::gVsIoStatus = appservices::kIoNotFound;
  // The answer is in `use`; a check that ran to its end leaves the status
  // word as it is, whether a use was found or not.
  return WhereUsed(Module(), Data("table_name", n), false, use);
}

int tabma_mc_DropTable(int n) {
  const std::string name = PrototypeTableName(Data("table_name", n), Data("table_name_long", n));
  if (design::gVsDdlCommitFirst == "Y" && Module().Commit("DROP_TABLE") != 0) return -1;
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  if (Module().Exec("DROP_TABLE", "DROP TABLE " + design::QuoteIdent(name), {}, r) != 0)
    return Module().Fail("DROP_TABLE");
  return 0;
}

int tabma_mc_DeleteRecord(int n) {
  const std::string name = Data("table_name", n);
  // A prototype table that is missing or cannot be dropped does not stop
  // the delete; a failed drop is rolled back before the rows go.
  tabma_mc_DropTable(n);
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  int rc = Module().Exec("DELETE", "DELETE FROM qvd_libdef_relations WHERE table_name = ?", {name}, r);
  if (rc != 0 && rc != 100) return Module().Fail("DELETE");
  std::string message, flag = "N";
  design::bldrDeleteFkPaths(name, name, message, flag);
  if (flag != "Y") return -1;
  design::gVsIoStatus = kIoSuccess;
  rc = Module().Exec("DELETE_KEYS", "DELETE FROM qvd_libdef_unitykeys WHERE source_table = ?", {name}, r);
  if (rc != 0 && rc != 100) return Module().Fail("DELETE_KEYS");
  rc = Module().Exec("DELETE_FIELDS", "DELETE FROM qvd_libdef_fields WHERE table_name = ?", {name}, r);
  if (rc != 0 && rc != 100) return Module().Fail("DELETE_FIELDS");
  if (Module().Commit("DELETE") != 0) return -1;
  dictionary_manager::dict_tviews().RemoveFromOLEServer(platform::ToUpperAscii(name));
  return 0;
}

}  // namespace tables
