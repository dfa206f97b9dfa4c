// The dictionary objects tree: tables, views, domains, formats and combo
// boxes of the design dictionary, with the window's object array and the
// foreign-key pairs read with it.
#include <string>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/session.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/guide/aid_windows.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace dictionary_manager {

namespace forms = platform::forms;

namespace {
const char* const kCategories[][3] = {{"Table#", "Tables", "TABLE"},
                                      {"View#", "Views", "VIEW"},
                                      {"Domain#", "Domains", "DOMAIN"},
                                      {"Format#", "Formats", "FORMAT"},
                                      {"ComboBox#", "ComboBoxes", "COMBOBOX"}};
const char* const kNewTexts[] = {"New Table", "New View", "New Domain", "New Format", "New ComboBox"};

std::string Joined(std::string text, const std::string& value) {
  if (!value.empty()) text += ", " + value;
  return text;
}
}  // namespace

int DictTviews::ReadRows(const std::string& kind, const std::string& sql, const std::vector<std::string>& values,
                         const std::string& message, design::ResultArray& r, int max_rows) {
  const int rc = statements_.Exec(kind, sql, values, r, max_rows);
  int rows = 0;
  if (rc == 0) rows = r.UpperRow();
  if (rc == 0 || rc == 100) {
    if ((rows > 0 ? design::ODBC_commit() : design::ODBC_rollback()) == 0) return rows < 0 ? 0 : rows;
  }
  statements_.Fail(kind);
  forms::MsgBox(message + "\r\n" + appservices::WOLK_SrvErrorText(), forms::vbExclamation, design::gVsAppTitle);
  return -1;
}

void DictTviews::LoadDictObjects() {
  mVtDictObjects.clear();
  design::ResultArray r;
  const int rows = ReadRows("DICT_OBJECTS",
                            "SELECT table_name,table_type,comment_text FROM qvd_libdef_relations WHERE "
                            " table_type = 'T' OR table_type = 'V' ORDER BY  table_name ASC",
                            {}, "Error while reading Table/View information.", r);
  if (rows <= 0) return;
  const auto names = design::ResultColArr(r, "TABLE_NAME");
  const auto types = design::ResultColArr(r, "TABLE_TYPE");
  const auto comments = design::ResultColArr(r, "COMMENT_TEXT");
  for (std::size_t i = 1; i < names.size(); ++i) {
    const std::string name = platform::ToUpperAscii(names[i]);
    const std::string type = i < types.size() && platform::ToUpperAscii(types[i]) == "T" ? "Table" : "View";
    mVtDictObjects.push_back({name, type, i < comments.size() ? comments[i] : ""});
    AddRelPairs(name);
  }
}

int DictTviews::GetArrayDictInfo(const std::string& object, std::string& objtype, std::string& descr) const {
  objtype.clear();
  descr.clear();
  const std::string name = platform::ToUpperAscii(object);
  for (std::size_t i = 0; i < mVtDictObjects.size(); ++i) {
    if (mVtDictObjects[i].name != name) continue;
    objtype = mVtDictObjects[i].type;
    descr = mVtDictObjects[i].description;
    return static_cast<int>(i) + 1;
  }
  return 0;
}

void DictTviews::SetArrayDictInfo(const std::string& name, const std::string& mode) {
  if (mode != "REMOVE") return;
  for (DictObject& row : mVtDictObjects) {
    if (row.name != name) continue;
    row = DictObject{};
    return;
  }
}

void DictTviews::RebuildRelPairs() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  mVtRelPairs.clear();
  for (const DictObject& row : mVtDictObjects)
    if (!platform::Trim(row.name).empty()) AddRelPairs(platform::ToUpperAscii(row.name));
  CloseRelPairs();
  forms::Screen().SetMousePointer(forms::vbDefault);
}

void DictTviews::CloseRelPairs() {
  // Targets that are no source yet get their own pairs read, pass after
  // pass, until a pass adds nothing.
  std::size_t from = 0;
  while (from < mVtRelPairs.size()) {
    const std::size_t end = mVtRelPairs.size();
    for (std::size_t i = from; i < end; ++i) {
      const std::string target = mVtRelPairs[i].target;
      bool source = false;
      for (std::size_t j = 0; j < end && !source; ++j) source = mVtRelPairs[j].source == target;
      if (!source) AddRelPairs(target);
    }
    from = end;
  }
}

std::vector<std::string> DictTviews::GetChildKeys(const forms::Node& node, const std::string& tree) const {
  (void)tree;  // the node knows its tree
  std::vector<std::string> keys;
  for (const forms::Node* child : node.Children()) keys.push_back(child->Key());
  return keys;
}

void DictTviews::FillDictManTree() {
  tree_dictman.ImageList = &imgl_dict_tviews;
  tree_dictman.Indentation = 1;
  tree_dictman.Add({}, forms::tvwLast, "Dictionary Objects", "Dictionary", "DICTIONARY");
  for (std::size_t i = 0; i < std::size(kCategories); ++i) {
    const std::string key = kCategories[i][0];
    forms::Node& category = tree_dictman.Add("Dictionary Objects", forms::tvwChild, key, kCategories[i][1],
                                             kCategories[i][2]);
    category.EnsureVisible();
    tree_dictman.Add(key, forms::tvwChild, key + "New#", kNewTexts[i], "NEW_ITEM");
  }
  for (const DictObject& row : mVtDictObjects) {
    if (row.type.empty()) continue;
    try {
      tree_dictman.Add(row.type + "#", forms::tvwChild, row.type + "#" + row.name, row.name, "LEAF");
    } catch (...) {
    }
  }
}

void DictTviews::FillDictCategory(const std::string& category) {
  design::ResultArray r;
  struct Read {
    const char *key, *sql, *message;
  };
  static const Read kReads[] = {
      {"Domain#",
       "SELECT domain_name,description,data_type,char_input,decimals FROM qvd_libdef_gl_fields ORDER BY  "
       "domain_name ASC",
       "Error while reading domain information."},
      {"Format#", "SELECT format_code,description,format_string FROM qvd_libdef_gl_format ORDER BY  format_code ASC",
       "Error while reading format information."},
      {"ComboBox#", "SELECT lov_table_name,description FROM qvd_libdef_lov_table ORDER BY  lov_table_name ASC",
       "Error while reading ComboBox table information."}};
  for (const Read& read : kReads) {
    if (category != read.key) continue;
    if (ReadRows(category, read.sql, {}, read.message, r) <= 0) return;
    const std::string first = category == "Domain#" ? "DOMAIN_NAME" : category == "Format#" ? "FORMAT_CODE"
                                                                                              : "LOV_TABLE_NAME";
    const auto names = design::ResultColArr(r, first);
    const auto descriptions = design::ResultColArr(r, "DESCRIPTION");
    const auto types = design::ResultColArr(r, "DATA_TYPE");
    const auto lengths = design::ResultColArr(r, "CHAR_INPUT");
    const auto decimals = design::ResultColArr(r, "DECIMALS");
    const auto formats = design::ResultColArr(r, "FORMAT_STRING");
    auto at = [](const design::TextArray& a, std::size_t i) { return i < a.size() ? a[i] : std::string(); };
    for (std::size_t i = 1; i < names.size(); ++i) {
      std::string text = Joined(names[i], at(descriptions, i));
      if (category == "Domain#" && !at(types, i).empty()) {
        text += ", " + at(types, i) + at(lengths, i);
        if (!at(decimals, i).empty() && at(decimals, i) != "0") text += "." + at(decimals, i);
      }
      if (category == "Format#") text = Joined(text, at(formats, i));
      try {
        tree_dictman.Add(category, forms::tvwChild, category + names[i], text, "LEAF").Tag = names[i];
      } catch (...) {
      }
    }
  }
}

void DictTviews::DictManNodeClick(forms::Node& node) {
  const DictManIdentity id = TreeDictManIdentity(node);
  if (id.type == "DICTMAN_ROOT") {
    SetStatus(
        "Drag a Table/View from the Dictionary Manager to the Relationships Explorer to create a new table "
        "relationship.");
  } else if (id.type == "NEW") {
    SetStatus("Doubleclick to define a new " + id.object_type);
  } else if (id.type == "OBJECT" && (id.object_type == "Table" || id.object_type == "View") &&
             !platform::Trim(id.object).empty()) {
    InitTWDetails(platform::ToUpperAscii(id.object), id.object_type, false, "");
    SetStatus("Drag the " + id.object_type + " to the trashcan (deletion) or to the Relationships Explorer.");
  } else if (id.type == "OBJECT") {
    SetStatus("Doubleclick to edit the " + id.object_type + " " + id.object + " or drag to the trashcan for deletion.");
  } else {
    SetStatus("Doubleclick to expand/collapse");
  }
}

void DictTviews::DictManCollapse(forms::Node& node) {
  if (mVbDictCollapsing) return;
  forms::Node* selected = tree_dictman.SelectedItem();
  if (selected == nullptr || selected->Key() != "Dictionary Objects") {
    for (forms::Node* child : node.Children()) {
      if (!child->Expanded()) continue;
      mVbDictCollapsing = true;
      child->SetExpanded(false);
    }
    mVbDictCollapsing = false;
    tree_dictman.SetSelectedItem(&node);
  } else {
    selected->SetExpanded(true);
  }
  DictManNodeClick(node);
}

void DictTviews::DictManExpand(forms::Node& node) {
  const std::string key = node.Key();
  if (key == "Domain#" || key == "Format#" || key == "ComboBox#") {
    forms::Screen().SetMousePointer(forms::vbHourglass);
    for (const std::string& child : GetChildKeys(node, "DictMan"))
      if (child != key + "New#") tree_dictman.Remove(child);
    FillDictCategory(key);
    forms::Screen().SetMousePointer(forms::vbDefault);
    forms::DoEvents();
    // The tree is shown again from its root. The collapse handling is kept
    // out of the root's collapse, which would otherwise close the category
    // just read.
    forms::Node& root = tree_dictman.Item("Dictionary Objects");
    mVbDictCollapsing = true;
    root.SetExpanded(false);
    mVbDictCollapsing = false;
    root.SetExpanded(true);
  }
  tree_dictman.SetSelectedItem(&node);
  DictManNodeClick(node);
}

void DictTviews::DictManDblClick() {
  forms::Node* node = tree_dictman.SelectedItem();
  if (node == nullptr) return;
  const DictManIdentity id = TreeDictManIdentity(*node);
  std::string result;
  if (id.type == "NEW" || id.type == "OBJECT") {
    forms::Screen().SetMousePointer(forms::vbHourglass);
    if (id.type == "NEW")
      DictObjectAction("NEW_" + platform::ToUpperAscii(id.object_type), "", "", result);
    else if (id.object_type == "Table" || id.object_type == "View")
      DictObjectAction("EDIT_PROP_" + platform::ToUpperAscii(id.object_type), id.object, "", result);
    else
      DictObjectAction("EDIT_" + platform::ToUpperAscii(id.object_type), id.object, "", result);
    forms::Screen().SetMousePointer(forms::vbDefault);
  } else if (node->Key() == "Dictionary Objects" || node->ChildrenCount() == 0) {
    forms::MsgBox("Nothing to expand.", forms::vbOKOnly, design::gVsAppTitle);
  }
  try {
    tree_dictman.SetFocus();
  } catch (...) {
  }
}

void DictTviews::DictManPopup(int button, forms::Twips x, forms::Twips y) {
  if (button != forms::vbRightButton || !gPopupMenuItem) return;
  if (forms::Node* n = tree_dictman.HitTest(x, y)) tree_dictman.SetSelectedItem(n);
  forms::Node* selected = tree_dictman.SelectedItem();
  const DictManIdentity id = selected ? TreeDictManIdentity(*selected) : DictManIdentity{};
  if (guide::guide_form().Loaded()) guide::guide_form().Hide();
  auto set = [](const char* name, const std::string& caption, bool enabled) {
    forms::MenuItem& item = gPopupMenuItem(name);
    if (!caption.empty()) item.Caption = caption;
    item.SetEnabled(enabled);
  };
  const std::string& t = id.object_type;
  const bool object = id.type == "OBJECT", root = id.type == "ROOT", fresh = id.type == "NEW";
  const bool categorised = object || root || fresh;
  set("dictman_popup_expand", "", root);
  set("dictman_popup_new_item", categorised ? "New " + t + "..." : "New Item...", categorised);
  set("dictman_popup_edit_item",
      !object ? "Edit Item..."
      : (t == "Table" || t == "View") ? "Edit " + t + " Properties..."
                                      : "Edit " + t + "...",
      object);
  set("dictman_popup_del_item", object ? "Delete " + t : "Delete Item", object);
  PopupMenu(gPopupMenuItem("dictman_popup_menu"), forms::vbPopupMenuRightButton);
}

}  // namespace dictionary_manager
