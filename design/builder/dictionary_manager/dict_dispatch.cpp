// The window's command dispatcher: the words of the popup menus, of the
// main window's Dictionary menu and of its toolbar, and the opening of the
// maintenance forms on a dictionary object.
#include <string>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dictionary_manager/addtloc_wizard.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"

namespace dictionary_manager {

namespace forms = platform::forms;

DictObjectProcedures gTableProcedures, gViewProcedures, gDomainProcedures, gFormatProcedures, gComboBoxProcedures;

namespace {
struct Hourglass {
  Hourglass() { forms::Screen().SetMousePointer(forms::vbHourglass); }
  ~Hourglass() { forms::Screen().SetMousePointer(forms::vbDefault); }
};
}  // namespace

void DictTviews::DictPopupAction(const std::string& word) {
  actions_.push_back(word);
  std::string result;
  auto dictman = [this] {
    forms::Node* n = tree_dictman.SelectedItem();
    return n ? TreeDictManIdentity(*n) : DictManIdentity{};
  };
  auto details = [this] {
    forms::Node* n = tree_twdetails.SelectedItem();
    return n ? TWDetailsIdentity(*n) : TwDetailsIdentity{};
  };
  auto act = [&](const std::string& action, const std::string& first, const std::string& second) {
    Hourglass wait;
    DictObjectAction(action, first, second, result);
  };
  if (word == "NEW_OBJECT") {
    const DictManIdentity id = dictman();
    if (id.type == "ROOT" || id.type == "NEW" || id.type == "OBJECT")
      act("NEW_" + platform::ToUpperAscii(id.object_type), id.object, "");
  } else if (word == "EDIT_OBJECT") {
    const DictManIdentity id = dictman();
    if (id.type != "OBJECT") return;
    if (id.object_type == "Table" || id.object_type == "View") {
      DictObjectAction("EDIT_PROP_" + platform::ToUpperAscii(id.object_type), id.object, "", result);
    } else {
      act("EDIT_" + platform::ToUpperAscii(id.object_type), id.object, "");
    }
  } else if (word == "DEL_OBJECT") {
    if (dictman().type != "OBJECT") return;
    mVbDictObjectDrag = true;
    TrashCanDrop(tree_dictman);
  } else if (word == "DEL_CONN") {
    mVbRelTableDrag = true;
    TrashCanDrop(tree_relships);
  } else if (word == "NEW_CONN") {
    mVbDictObjectDrag = true;
    tree_relships.SetDropHighlight(tree_relships.SelectedItem());
    RelShipsDrop(tree_dictman);
  } else if (word == "EXPL_FOR_KEY") {
    forms::Node* n = tree_relships.SelectedItem();
    if (n == nullptr) return;
    act("EDIT_FOR_KEY", n->Tag, n->Parent() ? n->Parent()->Tag : "");
  } else if (word == "TWDET_FOR_KEY") {
    const TwDetailsIdentity id = details();
    act("EDIT_FOR_KEY", id.table, id.identity);
  } else if (word == "TWDET_PROPERTIES") {
    const TwDetailsIdentity id = details();
    act(id.object_type == "Table" ? "EDIT_PROP_TABLE" : "EDIT_PROP_VIEW", id.table, "");
  } else if (word == "TWDET_PROPERTIES_TABLE") {
    act("EDIT_PROP_TABLE", appservices::gVsCurrTable, "");
  } else if (word == "TWDET_PROPERTIES_VIEW") {
    act("EDIT_PROP_VIEW", appservices::gVsCurrView, "");
  } else if (word == "TWDET_PKEY") {
    // The key of the current table: a table window that made its table
    // current keeps it, whatever the details tree shows.
    act("EDIT_PKEY", details().table, "");
  } else if (word == "TWDET_VCOLS") {
    act("EDIT_COL_VIEW", details().table, "");
  } else if (word == "TWDET_NEW_ITEM") {
    const TwDetailsIdentity id = details();
    if (id.type == "COLUMN_ROOT" || id.type == "COLUMN_NEW" || id.type == "COLUMN") act("NEW_COLUMN", id.table, "");
  } else if (word == "TWDET_EDIT_ITEM") {
    const TwDetailsIdentity id = details();
    if (id.type == "COLUMN") act("EDIT_COLUMN", id.table, id.identity);
    if (id.type == "CONN") act("EDIT_CONN", id.table, id.identity);
  } else if (word == "EXPL_GEN_REQUEST") {
    tab_dict_tviews.Select(2);
    mVbRelTableDrag = true;
    tree_dictdll.SetDropHighlight(tree_dictdll.Roots().empty() ? nullptr : tree_dictdll.Roots().front());
    OleServerDrop();
  } else if (word == "REM_GEN") {
    tab_dict_tviews.Select(2);
    mVbOleTableDrag = true;
    TrashCanDrop(tree_dictdll);
  } else if (word == "START_GEN") {
    tab_dict_tviews.Select(2);
    StartDictGeneration();
  } else if (word == "ADD_TAB") {
    ShowAddtlocWizard();
  } else if (word == "OPEN_VB") {
    OpenDictVBProject();
  } else if (word == "MAKE_DLL") {
    MakeDictDll();
  } else if (word == "STATUS_GEN") {
    ShowDictGenStatus();
  } else if (word == "TWDET_DELETE_ITEM") {
    if (details().type != "COLUMN") return;
    mVbColumnDrag = true;
    TrashCanDrop(tree_twdetails);
  }
}

void DictTviews::DictObjectAction(const std::string& action, const std::string& first, const std::string& second,
                                  std::string& result) {
  std::string type1, type2, description;
  if (!platform::Trim(first).empty()) GetArrayDictInfo(first, type1, description);
  if (!platform::Trim(second).empty()) GetArrayDictInfo(second, type2, description);
  auto open = [this](const OpenFormProcedure& procedure, const std::string& context,
                     const std::string& caption = "WOLK_TOP_MENU") {
    if (procedure) procedure(context, 0, caption, this);
  };
  const bool first_set = !platform::Trim(first).empty(), second_set = !platform::Trim(second).empty();
  const OpenFormProcedure& fk = gForeignKeyProcedures.open_form;
  const std::string key_of_first = "NAVIGATOR/" + first + "/", key_of_second = "NAVIGATOR/" + second + "/";
  if (action == "NEW_TABLE") open(gTableProcedures.open_form, "NAVIGATOR_NEW");
  else if (action == "EDIT_PROP_TABLE") open(gTableProcedures.open_form, "NAVIGATOR");
  else if (action == "NEW_VIEW") open(gViewProcedures.open_form, "NAVIGATOR_NEW");
  else if (action == "EDIT_PROP_VIEW") open(gViewProcedures.open_form, "NAVIGATOR");
  else if (action == "NEW_DOMAIN") open(gDomainProcedures.open_form, "NAVIGATOR_NEW");
  else if (action == "EDIT_DOMAIN") open(gDomainProcedures.open_form, key_of_first);
  else if (action == "NEW_FORMAT") open(gFormatProcedures.open_form, "NAVIGATOR_NEW");
  else if (action == "EDIT_FORMAT") open(gFormatProcedures.open_form, key_of_first);
  else if (action == "NEW_COMBOBOX") open(gComboBoxProcedures.open_form, "NAVIGATOR_NEW");
  else if (action == "EDIT_COMBOBOX") open(gComboBoxProcedures.open_form, key_of_first);
  else if (action == "NEW_COLUMN") open(gColumnProcedures.open_form, "NAVIGATOR_NEW");
  else if (action == "EDIT_COLUMN") {
    if (second_set) open(gColumnProcedures.open_form, key_of_second);
  } else if (action == "EDIT_COL_VIEW") {
    if (!appservices::gVsCurrView.empty()) open(gOpenViewColumnsForm, "NAVIGATOR");
  } else if (action == "EDIT_PKEY") {
    if (!appservices::gVsCurrTable.empty()) open(gOpenPrimaryKeyForm, "NAVIGATOR");
  } else if (action == "NEW_CONN") {
    if (type1 == "Table" && first_set && second_set) {
      appservices::gVsCurrTable = first;
      open(fk, key_of_second, "WOLK_TOP_MENU_TAB");
    }
    if (type1 == "View" && second_set) {
      appservices::gVsCurrView = first;
      open(fk, key_of_second, "WOLK_TOP_MENU_VIEW");
    }
  } else if (action == "EDIT_FOR_KEY") {
    if (type2 == "Table" && first_set && second_set) {
      appservices::gVsCurrTable = second;
      open(fk, key_of_first, "WOLK_TOP_MENU_TAB");
    }
    if (type2 == "View" && first_set) {
      appservices::gVsCurrView = second;
      open(fk, key_of_first, "WOLK_TOP_MENU_VIEW");
    }
  } else if (action == "EDIT_CONN") {
    if (type1 == "Table" && second_set) open(fk, key_of_second, "WOLK_TOP_MENU_TAB");
    if (type1 == "View" && second_set) open(fk, key_of_second, "WOLK_TOP_MENU_VIEW");
  } else if (action == "DELETE_TABLE") {
    Hourglass wait;
    DeleteDictTable(first, result);
  } else if (action == "DELETE_VIEW") {
    Hourglass wait;
    DeleteDictView(first, result);
  } else if (action == "DELETE_DOMAIN") {
    Hourglass wait;
    DeleteDictDomain(first, result);
  } else if (action == "DELETE_FORMAT") {
    Hourglass wait;
    DeleteDictFormat(first, result);
  } else if (action == "DELETE_COMBOBOX") {
    Hourglass wait;
    DeleteDictComboBox(first, result);
  } else if (action == "DELETE_COLUMN") {
    Hourglass wait;
    DeleteDictColumn(second, result);
  } else if (action == "DELETE_CONN") {
    Hourglass wait;
    DeleteDictForeignKey(first, second, result);
  }
}

}  // namespace dictionary_manager
