// The explorer's foreign key commands: a new relationship from the
// relationships explorer's selected table to the selected dictionary object,
// the foreign key form opened for a relationship, and a relationship
// deleted through the trash can without a form.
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

ForeignKeyProcedures gForeignKeyProcedures;

namespace {

// The kind of a dictionary object as the explorer's object array gives it:
// "Table", "View" or "" (none, a local workspace or a failed read).
std::string DictObjectType(const std::string& name) {
  if (platform::Trim(name).empty()) return "";
  static appservices::DataModule module;
  design::ResultArray r;
  const int rc = module.Exec("OBJECT_TYPE", "SELECT table_type FROM qvd_libdef_relations WHERE table_name = ?",
                             {platform::ToUpperAscii(platform::Trim(name))}, r, 1);
  design::ODBC_rollback();
  if (rc != 0) return "";
  const std::string type = platform::Trim(design::ResultColStr(r, "TABLE_TYPE"));
  if (type == "V") return "View";
  if (type == "L") return "";
  return "Table";
}

void ShowOk(const std::string& text) { forms::MsgBox(text, forms::vbOKOnly, design::gVsAppTitle); }

// The upper-case names of a "#"-joined key.
bool KeyNames(const std::string& key, const std::string& name) {
  return platform::ToUpperAscii(key).find("#" + platform::ToUpperAscii(name) + "#") != std::string::npos;
}

}  // namespace

void DictTviews::DictObjectAction(const std::string& action, const std::string& first, const std::string& second,
                                  std::string& result) {
  const std::string type1 = DictObjectType(first), type2 = DictObjectType(second);
  const ForeignKeyProcedures& p = gForeignKeyProcedures;
  auto open = [&](const std::string& target, const std::string& word) {
    if (p.open_form) p.open_form("NAVIGATOR/" + target + "/", 0, word, this);
  };
  const bool first_set = !platform::Trim(first).empty(), second_set = !platform::Trim(second).empty();
  if (action == "NEW_CONN") {
    if (type1 == "Table" && first_set && second_set) {
      appservices::gVsCurrTable = first;
      open(second, "WOLK_TOP_MENU_TAB");
    }
    if (type1 == "View" && second_set) {
      appservices::gVsCurrView = first;
      open(second, "WOLK_TOP_MENU_VIEW");
    }
  } else if (action == "EDIT_FOR_KEY") {
    if (type2 == "Table" && first_set && second_set) {
      appservices::gVsCurrTable = second;
      open(first, "WOLK_TOP_MENU_TAB");
    }
    if (type2 == "View" && first_set) {
      appservices::gVsCurrView = second;
      open(first, "WOLK_TOP_MENU_VIEW");
    }
  } else if (action == "EDIT_CONN") {
    if (type1 == "Table" && second_set) open(second, "WOLK_TOP_MENU_TAB");
    if (type1 == "View" && second_set) open(second, "WOLK_TOP_MENU_VIEW");
  } else if (action == "DELETE_CONN") {
    forms::Screen().SetMousePointer(forms::vbHourglass);
    result = DeleteDictForeignKey(first, second);
    forms::Screen().SetMousePointer(forms::vbDefault);
  }
}

void DictTviews::RelationshipCommand(const std::string& word) {
  std::string result;
  if (word == "NEW_CONN") {
    NewRelationship();
  } else if (word == "DEL_CONN") {
    DeleteRelationship();
  } else if (word == "EXPL_FOR_KEY") {
    forms::Node* n = tree_relships.SelectedItem();
    if (n == nullptr) return;
    const std::string parent = n->Parent() ? n->Parent()->Tag : "";
    DictObjectAction("EDIT_FOR_KEY", n->Tag, parent, result);
  } else if (word == "TWDET_FOR_KEY") {
    forms::Node* n = tree_twdetails.SelectedItem();
    if (n == nullptr) return;
    const TwDetailsIdentity id = TWDetailsIdentity(*n);
    DictObjectAction("EDIT_FOR_KEY", id.table, id.identity, result);
  }
}

void DictTviews::NewRelationship() {
  forms::Node* target_node = tree_relships.SelectedItem();
  forms::Node* object = tree_dictman.SelectedItem();
  if (target_node == nullptr || object == nullptr) return;
  const DictManIdentity dragged = TreeDictManIdentity(*object);
  if (dragged.type != "OBJECT" || (dragged.object_type != "Table" && dragged.object_type != "View")) return;
  const RelShipsIdentity at = TreeRelShipsIdentity(*target_node);
  if (at.type != "TABLE_ROOT" && at.type != "CONN_TABLE") return;
  const std::string source = at.table;
  const std::string target = platform::ToUpperAscii(object->Text);
  const std::string source_type = DictObjectType(source), target_type = DictObjectType(target);
  if (target == source) {
    ShowOk("A Table/View can not be connected to itself.");
    return;
  }
  if (KeyNames(target_node->Key(), target)) {
    ShowOk("The " + target_type + " is already connected in this relationship chain.");
    return;
  }
  if (forms::MsgBox("Create a new Relationship from " + source_type + " '" + source + "' to " + target_type + " '" +
                        target + "'?",
                    forms::vbYesNo, design::gVsAppTitle) != forms::vbYes)
    return;
  std::string result;
  try {
    DictObjectAction("NEW_CONN", source, target, result);
  } catch (...) {
  }
}

void DictTviews::DeleteRelationship() {
  forms::Node* n = tree_relships.SelectedItem();
  if (n == nullptr || TreeRelShipsIdentity(*n).type != "CONN_TABLE" || n->Parent() == nullptr) return;
  const std::string source = n->Parent()->Tag, target = n->Tag;
  if (forms::MsgBox("Delete the relationship from Table/View '" + source + "' to Table/View '" + target + "' ?",
                    forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) != forms::vbYes)
    return;
  std::string result;
  DictObjectAction("DELETE_CONN", source, target, result);
  if (result != "Y") return;
  try {
    tree_relships.Remove(n->Key());
  } catch (...) {
  }
  tree_twdetails.Clear();
  std::vector<std::string> gone;
  for (int i = 1; i <= tree_relships.Count(); ++i) {
    const std::string& key = tree_relships.Item(i).Key();
    if (KeyNames(key, source + "#" + target)) gone.push_back(key);
  }
  for (const std::string& key : gone) {
    try {
      tree_relships.Remove(key);
    } catch (...) {
    }
  }
}

std::string DictTviews::DeleteDictForeignKey(const std::string& source, const std::string& target) {
  const ForeignKeyProcedures& p = gForeignKeyProcedures;
  if (!p.add_buffer_slot || !p.set_buffer_value || !p.chk_del || !p.delete_record) return "N";
  const std::string src = platform::ToUpperAscii(source), tgt = platform::ToUpperAscii(target);
  const int slot = p.add_buffer_slot();
  p.set_buffer_value("DATA", "qvd_libdef_unitykeys", "source_table", slot, src);
  p.set_buffer_value("DATA", "qvd_libdef_unitykeys", "target_table", slot, tgt);
  std::string used, module, third, view, allowed;
  if (p.chk_del(slot, used, module, third, view, allowed) != 0) {
    forms::Screen().SetMousePointer(forms::vbDefault);
    forms::MsgBox("Call to ChkDel failed\r\n" + appservices::WOLK_SrvErrorText(), forms::vbExclamation,
                  design::gVsAppTitle);
    return "N";
  }
  if (allowed != "N") {
    if (p.delete_record(slot) == 0 && design::gVsIoStatus != "UNEXP_ERROR") return "Y";
    design::SetStatusBarInfo("");
    forms::Screen().SetMousePointer(forms::vbDefault);
    forms::MsgBox("Delete of Foreign Key failed\r\n" + appservices::WOLK_SrvErrorText(), forms::vbExclamation,
                  design::gVsAppTitle);
    return "N";
  }
  design::ODBC_rollback();
  forms::Screen().SetMousePointer(forms::vbDefault);
  std::string line;
  if (used == "QVD_SCREEN_FIELDS" || used == "QVD_SCREEN_FLDPAN") line = "Used in screen, module " + module + ".";
  if (used == "QVD_SCREEN_FORMNAMES") line = "Used in formula, module " + module + ".";
  if (used == "QVD_COMMON_SELECT") line = "Used as selection, module " + module + ".";
  if (used == "QVD_REPORT_SORT") line = "Used as sortparameter, module " + module + ".";
  if (used == "QVD_LIBDEF_FIELDS" || used == "QVD_LIBDEF_VIEW_COLS") line = "Used in view " + view + ".";
  forms::MsgBox("Deletion of Foreign Key to table " + tgt + " is not allowed.\n\n" + line, forms::vbExclamation,
                design::gVsAppTitle);
  return "N";
}

}  // namespace dictionary_manager
