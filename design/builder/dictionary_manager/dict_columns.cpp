// The explorer's column commands: the column form opened for a new or an
// existing column of the selected table, a column deleted without a form,
// and the marks and refreshes that the column form asks of the explorer.
#include <string>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/session.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace dictionary_manager {

namespace forms = platform::forms;

ColumnProcedures gColumnProcedures;
OpenFormProcedure gOpenPrimaryKeyForm;
OpenFormProcedure gOpenViewColumnsForm;

std::string ColumnUseReason(const ColumnUse& use) {
  const std::string& c = use.code;
  if (c == "QVD_LIBDEF_FIELDS" || c == "QVD_LIBDEF_VIEW_COLS") return "Used in view " + use.target + ".";
  if (c == "QVD_SCREEN_GENERAL") return "Used as select column in module " + use.module + ".";
  if (c == "QVD_SCREEN_FIELDS" || c == "QVD_SCREEN_FLDPAN") return "Used in screen, module " + use.module + ".";
  if (c == "QVD_SCREEN_FORMNAMES") return "Used in formula, module " + use.module + ".";
  if (c == "QVD_SCREEN_SUBPARAM") return "Used in parameter, module " + use.module + ".";
  if (c == "QVD_COMMON_SELECT") return "Used as selection, module " + use.module + ".";
  if (c == "QVD_LIBDEF_UNITYKEYS") return "Used as foreign key to table " + use.target + ".";
  return "";
}

void DictTviews::MarkOLEServerChanged(const std::string& table) {
  try {
    forms::Node* root = tree_dictdll.Find("OLETables#");
    if (root == nullptr || root->Tag == "TABLE_ALTERED") return;
    if (table != "#COMBOBOX#" && !tree_dictdll.Exists("OLETables#" + platform::ToUpperAscii(table))) return;
    root->Tag = "TABLE_ALTERED";
    root->Image = "TABLE_ALTERED";
    WriteDictGen("DictionaryObjectChanged");
  } catch (...) {
  }
}

void DictTviews::RefreshTWDetail(const std::string& mode) {
  detail_refreshes_.push_back(mode);
  if (mode != "COLUMNS") return;
  try {
    forms::Node* shown = tree_twdetails.Roots().empty() ? nullptr : tree_twdetails.Roots().front();
    if (shown == nullptr) return;
    const TwDetailsIdentity id = TWDetailsIdentity(*shown);
    if (platform::Trim(id.object_type).empty() || platform::Trim(id.table).empty()) return;
    forms::Node* columns = tree_twdetails.Find(id.object_type + "#" + id.table + "#Columns");
    if (columns == nullptr || !columns->Expanded()) return;
    columns->SetExpanded(false);
    columns->SetExpanded(true);
  } catch (...) {
  }
}

void DictTviews::ReadDetailColumns(forms::Node& node) {
  const TwDetailsIdentity id = TWDetailsIdentity(node);
  if (id.type != "COLUMN_ROOT" && !(id.object_type == "View" && id.type == "COLUMN" && id.identity.empty())) return;
  const std::string parent = node.Key();
  while (node.Child() != nullptr) tree_twdetails.Remove(node.Child()->Key());
  static appservices::DataModule module;
  design::ResultArray r;
  const int rc = module.Exec("DETAIL_COLUMNS",
                             "SELECT column_name FROM qvd_libdef_fields WHERE table_name = ? "
                             "ORDER BY table_name, start_pos_asc",
                             {id.table}, r);
  design::ODBC_commit();
  if (rc != 0) return;
  const design::TextArray names = design::ResultColArr(r, "COLUMN_NAME");
  for (std::size_t i = 1; i < names.size(); ++i) {
    const std::string name = platform::Trim(names[i]);
    if (!name.empty() && !tree_twdetails.Exists(parent + "#" + name))
      tree_twdetails.Add(parent, forms::tvwChild, parent + "#" + name, name);
  }
}

void DictTviews::ColumnCommand(const std::string& word, const std::string& column) {
  static const char* const kWords[] = {"TWDET_NEW_ITEM", "TWDET_EDIT_ITEM", "TWDET_DELETE_ITEM",
                                       "NEW_COLUMN",     "EDIT_COLUMN",     "DELETE_COLUMN"};
  if (word == "TWDET_PKEY" || word == "EDIT_PKEY") {
    // The key of the table of the selected details node, else of the
    // current table.
    if (forms::Node* n = tree_twdetails.SelectedItem()) {
      const TwDetailsIdentity id = TWDetailsIdentity(*n);
      if (id.object_type == "Table") appservices::gVsCurrTable = id.table;
    }
    if (!appservices::gVsCurrTable.empty() && gOpenPrimaryKeyForm)
      gOpenPrimaryKeyForm("NAVIGATOR", 0, "WOLK_TOP_MENU", this);
    return;
  }
  if (word == "TWDET_VCOLS") {
    // The columns of the view of the selected details node, else of the
    // current view.
    if (forms::Node* n = tree_twdetails.SelectedItem()) {
      const TwDetailsIdentity id = TWDetailsIdentity(*n);
      if (id.object_type == "View") appservices::gVsCurrView = id.table;
    }
    if (!appservices::gVsCurrView.empty() && gOpenViewColumnsForm)
      gOpenViewColumnsForm("NAVIGATOR", 0, "WOLK_TOP_MENU", this);
    return;
  }
  bool known = false;
  for (const char* w : kWords) known = known || word == w;
  if (!known) return;
  std::string name = column;
  std::string command = word;
  if (forms::Node* n = tree_twdetails.SelectedItem()) {
    const TwDetailsIdentity id = TWDetailsIdentity(*n);
    if (id.object_type == "Table") {
      appservices::gVsCurrTable = id.table;
      if (name.empty() && id.type == "COLUMN") name = id.identity;
      const bool on_columns = id.type == "COLUMN" || id.type == "COLUMN_ROOT" || id.type == "COLUMN_NEW";
      if (word == "TWDET_NEW_ITEM" && on_columns) command = "NEW_COLUMN";
      if (word == "TWDET_EDIT_ITEM" && id.type == "COLUMN") command = "EDIT_COLUMN";
      if (word == "TWDET_DELETE_ITEM" && id.type == "COLUMN") command = "DELETE_COLUMN";
    }
  }
  const ColumnProcedures& p = gColumnProcedures;
  if (command == "NEW_COLUMN" && p.open_form) {
    p.open_form("NAVIGATOR_NEW", 0, "WOLK_TOP_MENU", this);
  } else if (command == "EDIT_COLUMN" && p.open_form) {
    if (name.empty()) return;
    p.open_form("NAVIGATOR/" + name + "/", 0, "WOLK_TOP_MENU", this);
  } else if (command == "DELETE_COLUMN" && !name.empty()) {
    DeleteColumn(name);
  }
}

void DictTviews::DeleteColumn(const std::string& column) {
  const ColumnProcedures& p = gColumnProcedures;
  if (!p.add_buffer_slot || !p.set_buffer_value || !p.chk_del || !p.delete_record) return;
  const std::string table = platform::ToUpperAscii(appservices::gVsCurrTable);
  const std::string name = platform::ToUpperAscii(column);
  auto show = [](const std::string& text) {
    forms::Beep();
    forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle);
  };
  static appservices::DataModule module;
  design::ResultArray r;
  const int rc = module.Exec("COLUMN",
                             "SELECT key_part_1, col_name_long FROM qvd_libdef_fields "
                             "WHERE table_name = ? AND column_name = ?",
                             {table, name}, r, 1);
  design::ODBC_commit();
  if (rc != 0) {
    if (rc != 100) show("Delete of Column failed\r\n" + appservices::WOLK_SrvErrorText());
    return;
  }
  if (platform::Trim(design::ResultColStr(r, "KEY_PART_1")) > "0") {
    show("The column " + name + " is part of the primary key.\nYou must remove the column from the primary key "
         "before deleting it.");
    return;
  }
  const int slot = p.add_buffer_slot();
  p.set_buffer_value("DATA", "qvd_libdef_fields", "table_name", slot, table);
  p.set_buffer_value("DATA", "tmp", "CurrTable", slot, table);
  p.set_buffer_value("DATA", "qvd_libdef_fields", "column_name", slot, name);
  p.set_buffer_value("DATA", "qvd_libdef_fields", "col_name_long", slot,
                     platform::Trim(design::ResultColStr(r, "COL_NAME_LONG")));
  ColumnUse use;
  // A check that could not read the design database deletes nothing.
  if (p.chk_del(slot, use) != 0) use.allowed = "N";
  if (use.allowed == "N") {
    design::ODBC_rollback();
    const std::string reason = ColumnUseReason(use);
    show("Deletion of column " + name + " is not allowed." + (reason.empty() ? "" : "\n\n" + reason));
    return;
  }
  if (design::gVsDdlAlter == "A" || design::gVsDdlAlter == "AM") {
    const std::string database = design::ODBC_getInfo("SQL_DATABASE_NAME");
    const std::string text =
        "The Design Database currently in use is:\r\n\r\n" + design::ODBC_getInfo("SQL_DATA_SOURCE_NAME") + ", " +
        design::ODBC_getInfo("SQL_DBMS_NAME") + (platform::Trim(database).empty() ? "" : ", " + database) +
        "\r\n\r\nNote that this database does not support DROP of a column.\r\nIf you proceed, you will loose "
        "prototyping data for the entire table (DROP TABLE and CREATE TABLE will be performed).\r\n\r\nContinue?";
    if (forms::MsgBox(text, forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) != forms::vbYes) return;
  }
  // Success only when the prototype column went too: a failed drop rolls
  // the delete back and leaves its status word.
  if (p.delete_record(slot) != 0 || design::gVsIoStatus != "SUCCESSFUL_I/O ") {
    forms::MsgBox("Delete of Column failed\r\n" + appservices::WOLK_SrvErrorText(), forms::vbExclamation,
                  design::gVsAppTitle);
    return;
  }
  RefreshTWDetail("COLUMNS");
}

}  // namespace dictionary_manager
