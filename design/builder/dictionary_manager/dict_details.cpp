// The table/view details tree: the properties, primary key, foreign keys
// and columns of one table or view, and the relationship it was reached by.
#include <map>
#include <string>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/guide/aid_windows.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace dictionary_manager {

namespace forms = platform::forms;

void DictTviews::InitTWDetails(const std::string& table, const std::string& objtype, bool connected,
                               const std::string& from_table) {
  if (table == mVsDetailObject && connected == mVbDetailConnected && (!connected || from_table == mVsDetailFromTable))
    return;
  for (const char* root : {"Table#", "View#"})
    if (tree_twdetails.Exists(root)) tree_twdetails.Remove(root);
  if (platform::Trim(table).empty() || platform::Trim(objtype).empty()) {
    frame_twdetails.Caption = " Table/View Details";
    mVsDetailObject.clear();
    mVsDetailObjType.clear();
    appservices::gVsCurrTable.clear();
    appservices::gVsCurrView.clear();
    mVsDetailTable.clear();
    mVsDetailView.clear();
  } else {
    std::string type, description;
    GetArrayDictInfo(table, type, description);
    frame_twdetails.Caption = (type == "Table" ? " Table '" : " View '") + table + "'";
    mVsDetailObject = table;
    mVsDetailObjType = type;
    mVbDetailConnected = connected;
    mVsDetailFromTable = from_table;
    tree_twdetails.ImageList = &imgl_dict_tviews;
    tree_twdetails.Indentation = 1;
    const std::string root = objtype + "#", object = root + table;
    tree_twdetails.Add({}, forms::tvwLast, root, description, "DICTIONARY");
    forms::Node& shown = tree_twdetails.Add(root, forms::tvwChild, object, table, platform::ToUpperAscii(objtype));
    if (connected)
      tree_twdetails.Add(object, forms::tvwChild, object + "#FKeyDef", "Relationship from '" + from_table + "'",
                         "LEAF");
    tree_twdetails.Add(object, forms::tvwChild, object + "#Properties", "Properties", "PROJOPTIONS");
    if (objtype == "Table") tree_twdetails.Add(object, forms::tvwChild, object + "#PrimKey", "Primary Key", "PKEY");
    tree_twdetails.Add(object, forms::tvwChild, object + "#ForeignKeys", "Foreign Keys", "CONN_TABLE");
    tree_twdetails.Add(object, forms::tvwChild, object + "#Columns", "Columns", "COLUMN");
    if (objtype == "Table")
      tree_twdetails.Add(object + "#Columns", forms::tvwChild, object + "#Columns#New", "New Column", "NEW_ITEM");
    shown.EnsureVisible();
    shown.SetExpanded(true);
    AddTWDetailsForeignKeys(table, objtype);
    if (objtype == "Table") {
      appservices::gVsCurrTable = table;
      mVsDetailTable = table;
    } else if (objtype == "View") {
      appservices::gVsCurrView = table;
      mVsDetailView = table;
    }
  }
  appservices::WOLK_SetToolbarImages();
  appservices::WOLK_ShowCurrTable();
}

void DictTviews::AddTWDetailsForeignKeys(const std::string& table, const std::string& objtype) {
  const std::string parent = objtype + "#" + table + "#ForeignKeys";
  for (const RelPair& pair : mVtRelPairs) {
    if (pair.source != platform::ToUpperAscii(table)) continue;
    std::string type, description;
    GetArrayDictInfo(pair.target, type, description);
    try {
      tree_twdetails.Add(parent, forms::tvwChild, parent + "#" + pair.target,
                         pair.target + ", " + type + ", " + description, "LEAF")
          .Tag = pair.target;
    } catch (...) {
    }
  }
}

void DictTviews::AddTWDetailsColumns(const std::string& table, const std::string& key_class) {
  const bool pkey = key_class == "PKEY";
  design::ResultArray r;
  const int rows = ReadRows(pkey ? "DETAIL_PKEY" : "DETAIL_COLUMNS",
                            std::string("SELECT column_name,comment_text,data_type,char_input,decimals,key_part_1 "
                                        "FROM qvd_libdef_fields WHERE table_name = ? AND ") +
                                (pkey ? "key_part_1 <> '0' ORDER BY key_part_1 ASC, column_name ASC"
                                      : "key_part_1 = '0' ORDER BY column_name ASC"),
                            {table}, "Error while reading column information.", r);
  if (rows <= 0) return;
  const std::string parent = "Table#" + table + "#Columns";
  std::map<std::string, design::TextArray> values;
  for (const char* name : {"COLUMN_NAME", "COMMENT_TEXT", "DATA_TYPE", "CHAR_INPUT", "DECIMALS", "KEY_PART_1"})
    values[name] = design::ResultColArr(r, name);
  for (std::size_t row = 1; row <= static_cast<std::size_t>(rows); ++row) {
    auto col = [&](const char* name) {
      const design::TextArray& a = values[name];
      return row < a.size() ? a[row] : std::string();
    };
    const std::string name = col("COLUMN_NAME"), key = col("KEY_PART_1"), decimals = col("DECIMALS");
    std::string text = name;
    if (!col("COMMENT_TEXT").empty()) text += ", " + col("COMMENT_TEXT");
    if (!col("DATA_TYPE").empty()) {
      text += ", " + col("DATA_TYPE") + col("CHAR_INPUT");
      if (!decimals.empty() && decimals != "0") text += "." + decimals;
    }
    const bool in_key = !key.empty() && key != "0";
    if (in_key) text += ", Primary Key part " + key;
    try {
      tree_twdetails.Add(parent, forms::tvwChild, parent + "#" + name, text, in_key ? "LEAF_PKEY" : "LEAF").Tag = name;
    } catch (...) {
    }
  }
}

void DictTviews::TWDetailsNodeClick(forms::Node& node) {
  const TwDetailsIdentity id = TWDetailsIdentity(node);
  const std::string& t = id.type;
  if (t == "COLUMN_NEW")
    SetStatus("Doubleclick to define a new Column for Table '" + id.table + "'");
  else if (t == "PROP_ROOT")
    SetStatus("Doubleclick to Edit Properties for " + id.object_type + " '" + id.table + "'");
  else if (t == "PKEY_ROOT")
    SetStatus("Doubleclick to Edit Primary Key for Table '" + id.table + "'");
  else if (t == "CONN")
    SetStatus("Doubleclick to Edit Foreign Key from " + id.object_type + " '" + id.table + "' to Table/View '" +
              id.identity + "'");
  else if (t == "COLUMN" && id.object_type == "View")
    SetStatus("Doubleclick to Edit View Columns for View '" + id.table + "'");
  else if (t == "COLUMN")
    SetStatus("Doubleclick to Edit Column '" + id.identity + "' for Table '" + id.table +
              "', or drag to the trashcan");
  else if (t == "FKEY_ROOT")
    SetStatus("Doubleclick to Edit Foreign Key from Table/View '" + id.identity + "' to Table/View '" + id.table +
              "'");
  else
    SetStatus("Doubleclick to expand/collapse");
}

void DictTviews::TWDetailsExpand(forms::Node& node) {
  const TwDetailsIdentity id = TWDetailsIdentity(node);
  const std::string base = id.object_type + "#" + id.table;
  const bool columns = node.Key() == base + "#Columns", keys = node.Key() == base + "#ForeignKeys";
  if (columns || keys) {
    forms::Screen().SetMousePointer(forms::vbHourglass);
    for (const std::string& child : GetChildKeys(node, "Detail"))
      if (child != node.Key() + "#New" && tree_twdetails.Exists(child)) tree_twdetails.Remove(child);
    if (columns) {
      AddTWDetailsColumns(id.table, "PKEY");
      AddTWDetailsColumns(id.table, "");
    } else {
      AddTWDetailsForeignKeys(id.table, id.object_type);
    }
    forms::Screen().SetMousePointer(forms::vbDefault);
    forms::DoEvents();
    // The tree is shown again from its root, with the collapse handling kept
    // out of the root's collapse so that the branch just read stays open.
    if (forms::Node* root = tree_twdetails.Find(id.object_type + "#")) {
      mVbDetailCollapsing = true;
      root->SetExpanded(false);
      mVbDetailCollapsing = false;
      root->SetExpanded(true);
    }
  }
  tree_twdetails.SetSelectedItem(&node);
  TWDetailsNodeClick(node);
}

void DictTviews::TWDetailsCollapse(forms::Node& node) {
  if (mVbDetailCollapsing) return;
  forms::Node* selected = tree_twdetails.SelectedItem();
  if (selected != nullptr && (selected->Key() == "Table#" || selected->Key() == "View#")) {
    selected->SetExpanded(true);
  } else {
    mVbDetailCollapsing = true;
    for (forms::Node* child : node.Children())
      if (child->Expanded()) child->SetExpanded(false);
    mVbDetailCollapsing = false;
    tree_twdetails.SetSelectedItem(&node);
  }
  TWDetailsNodeClick(node);
}

void DictTviews::TWDetailsDblClick() {
  forms::Node* node = tree_twdetails.SelectedItem();
  if (node == nullptr) return;
  const TwDetailsIdentity id = TWDetailsIdentity(*node);
  std::string result;
  auto act = [&](const std::string& action, const std::string& first, const std::string& second) {
    forms::Screen().SetMousePointer(forms::vbHourglass);
    DictObjectAction(action, first, second, result);
    forms::Screen().SetMousePointer(forms::vbDefault);
  };
  const std::string& t = id.type;
  if (t == "COLUMN_NEW") act("NEW_COLUMN", id.table, "");
  else if (t == "FKEY_ROOT") act("EDIT_FOR_KEY", id.table, id.identity);
  else if (t == "PROP_ROOT") act(id.object_type == "Table" ? "EDIT_PROP_TABLE" : "EDIT_PROP_VIEW", id.table, "");
  else if (t == "PKEY_ROOT") act("EDIT_PKEY", id.table, "");
  else if (t == "COLUMN" && id.object_type == "View") act("EDIT_COL_VIEW", id.table, "");
  else if (t == "COLUMN") act("EDIT_COLUMN", id.table, id.identity);
  else if (t == "CONN") act("EDIT_CONN", id.table, id.identity);
  else if (t == "ROOT" || node->ChildrenCount() == 0)
    forms::MsgBox("Nothing to expand.", forms::vbOKOnly, design::gVsAppTitle);
}

void DictTviews::TWDetailsPopup(int button, forms::Twips x, forms::Twips y) {
  if (button != forms::vbRightButton || !gPopupMenuItem) return;
  forms::Node* n = tree_twdetails.HitTest(x, y);
  if (n != nullptr) tree_twdetails.SetSelectedItem(n);
  else if (tree_twdetails.Count() == 0) return;
  n = tree_twdetails.SelectedItem();
  if (n == nullptr) return;
  const TwDetailsIdentity id = TWDetailsIdentity(*n);
  if (guide::guide_form().Loaded()) guide::guide_form().Hide();
  auto item = [](const char* name) -> forms::MenuItem& { return gPopupMenuItem(name); };
  const bool table = id.object_type == "Table", root = id.type == "ROOT";
  for (const char* name : {"dicttwdet_popup_prop", "dicttwdet_popup_pkey", "dicttwdet_popup_vcols"})
    item(name).SetEnabled(!root);
  item("dicttwdet_popup_pkey").SetVisible(table);
  item("dicttwdet_popup_vcols").SetVisible(!table);
  item("dicttwdet_popup_edit_fkey").Caption = "Foreign Key...";
  item("dicttwdet_popup_new_item").Caption = "New Item...";
  item("dicttwdet_popup_edit_item").Caption = "Edit Item...";
  item("dicttwdet_popup_del_item").Caption = "Delete Item";
  bool expand = false, fkey = false, fresh = false, edit = false, del = false;
  const std::string& t = id.type;
  if (t == "CONN") {
    edit = true;
    item("dicttwdet_popup_edit_item").Caption = "Edit Foreign Key from " + id.table + " to " + id.identity + "...";
  } else if (t == "COLUMN_ROOT" || t == "COLUMN_NEW") {
    expand = t == "COLUMN_ROOT";
    fresh = true;
  } else if (t == "COLUMN" && table) {
    fresh = edit = del = true;
    item("dicttwdet_popup_edit_item").Caption = "Edit Column " + id.identity + "...";
    item("dicttwdet_popup_del_item").Caption = "Delete Column " + id.identity;
  } else if (t == "FKEY_ROOT") {
    fkey = true;
    item("dicttwdet_popup_edit_fkey").Caption = "Foreign Key from " + id.identity + " to " + id.table + "...";
  } else if (t != "COLUMN") {
    expand = n->ChildrenCount() > 0 && !root;
  }
  if (fresh) item("dicttwdet_popup_new_item").Caption = "New Column...";
  item("dicttwdet_popup_expand").SetEnabled(expand);
  item("dicttwdet_popup_edit_fkey").SetEnabled(fkey);
  item("dicttwdet_popup_new_item").SetEnabled(fresh);
  item("dicttwdet_popup_edit_item").SetEnabled(edit);
  item("dicttwdet_popup_del_item").SetEnabled(del);
  PopupMenu(item("dicttwdet_popup_menu"), forms::vbPopupMenuRightButton);
}

void DictTviews::RefreshTWDetail(const std::string& mode) {
  detail_refreshes_.push_back(mode);
  auto reexpand = [](forms::TreeView& tree, const std::string& key) {
    forms::Node* n = tree.Find(key);
    if (n == nullptr || !n->Expanded()) return;
    n->SetExpanded(false);
    n->SetExpanded(true);
  };
  if (mode == "DOMAINS") reexpand(tree_dictman, "Domain#");
  else if (mode == "FORMATS") reexpand(tree_dictman, "Format#");
  else if (mode == "COMBOBOXES") reexpand(tree_dictman, "ComboBox#");
  else if (mode == "CONNECTIONS") {
    forms::Screen().SetMousePointer(forms::vbHourglass);
    const std::string selected = tree_relships.SelectedItem() ? tree_relships.SelectedItem()->Key() : "";
    mVbRelTreeRebuilding = true;
    std::vector<std::string> expanded;
    for (int i = 1; i <= tree_relships.Count(); ++i)
      if (tree_relships.Item(i).Expanded()) expanded.push_back(tree_relships.Item(i).Key());
    RebuildRelPairs();
    if (tree_relships.Exists("#")) tree_relships.Remove("#");
    FillRelShipsTree();
    for (const std::string& key : expanded)
      if (forms::Node* n = tree_relships.Find(key)) n->SetExpanded(true);
    if (forms::Node* n = tree_relships.Find(selected)) tree_relships.SetSelectedItem(n);
    mVbRelTreeRebuilding = false;
    forms::Screen().SetMousePointer(forms::vbDefault);
  } else if (mode != "COLUMNS") {
    return;
  }
  if (platform::Trim(mVsDetailObject).empty() || platform::Trim(mVsDetailObjType).empty()) return;
  if (mode == "COLUMNS") reexpand(tree_twdetails, mVsDetailObjType + "#" + mVsDetailObject + "#Columns");
  if (mode == "CONNECTIONS") reexpand(tree_twdetails, mVsDetailObjType + "#" + mVsDetailObject + "#ForeignKeys");
}

}  // namespace dictionary_manager
