// The relationships explorer: every table and view with the chains of
// foreign keys that start at it, and the drop of a dictionary object on one
// of its tables that starts a new relationship.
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
// Whether the "#"-joined key holds the name (case ignored).
bool KeyNames(const std::string& key, const std::string& name) {
  return platform::ToUpperAscii(key).find("#" + platform::ToUpperAscii(name) + "#") != std::string::npos;
}
void ShowOk(const std::string& text) { forms::MsgBox(text, forms::vbOKOnly, design::gVsAppTitle); }
}  // namespace

void DictTviews::AddRelPairs(const std::string& source) {
  design::ResultArray r;
  const int rows = ReadRows("REL_PAIRS",
                            "SELECT target_table FROM qvd_libdef_unitykeys WHERE source_table = ? "
                            "ORDER BY source_table ASC, target_table ASC",
                            {source}, "Error while reading table relationships information.", r);
  if (rows <= 0) return;
  const std::string src = platform::ToUpperAscii(source);
  for (const std::string& t : design::ResultColArr(r, "TARGET_TABLE")) {
    if (t.empty()) continue;
    const std::string target = platform::ToUpperAscii(t);
    bool known = false;
    for (const RelPair& p : mVtRelPairs) known = known || (p.source == src && p.target == target);
    if (!known) mVtRelPairs.push_back({src, target});
  }
}

void DictTviews::FillRelShipsTree() {
  tree_relships.ImageList = &imgl_dict_tviews;
  tree_relships.Indentation = 1;
  tree_relships.SetSorted(true);
  forms::Node& root = tree_relships.Add({}, forms::tvwLast, "#", "Table/View Relationships", "DICTIONARY");
  root.Tag = "#";
  for (const DictObject& row : mVtDictObjects) {
    if (platform::Trim(row.name).empty()) continue;
    const std::string key = "#" + row.name + "#";
    std::string text = " " + row.type + " " + row.name;
    if (!platform::Trim(row.description).empty()) text += ", " + row.description;
    try {
      forms::Node& n = tree_relships.Add("#", forms::tvwChild, key, text, platform::ToUpperAscii(row.type));
      n.Tag = row.name;
      root.SetSorted(true);
    } catch (...) {
    }
    AddRelShipChains(key, row.name);
  }
  root.SetExpanded(true);
}

void DictTviews::AddRelShipChains(const std::string& key, const std::string& table) {
  std::vector<std::pair<std::string, std::string>> level{{table, key}};
  while (!level.empty()) {
    std::vector<std::pair<std::string, std::string>> next;
    for (const auto& [name, at] : level) {
      for (const RelPair& pair : mVtRelPairs) {
        if (pair.source != platform::ToUpperAscii(name)) continue;
        forms::Node* parent = tree_relships.Find(at);
        if (parent != nullptr && parent->Image == "CONN_TABLE_RED") continue;
        if (KeyNames(at, pair.source + "#" + pair.target)) continue;
        std::string type, description;
        GetArrayDictInfo(pair.target, type, description);
        const std::string image = KeyNames(at, pair.target) ? "CONN_TABLE_RED" : "CONN_TABLE";
        const std::string child = at + pair.target + "#";
        try {
          forms::Node& n = tree_relships.Add(at, forms::tvwChild, child, pair.target + ", " + description, image);
          n.Tag = pair.target;
          if (parent != nullptr) parent->SetSorted(true);
        } catch (...) {
        }
        next.emplace_back(pair.target, child);
      }
    }
    level = std::move(next);
  }
}

void DictTviews::RelShipsNodeClick(forms::Node& node) {
  if (node.Key() == "#") {
    SetStatus("Doubleclick to expand/collapse.");
    return;
  }
  const std::string tag = platform::ToUpperAscii(node.Tag);
  std::string type, description;
  GetArrayDictInfo(tag, type, description);
  forms::Node* parent = node.Parent();
  if (parent != nullptr && parent->Key() != "#") {
    InitTWDetails(tag, type, true, parent->Tag);
    SetStatus("Relationship from Table/View '" + parent->Tag + "' to Table/View '" + node.Tag +
              "'. Drag to the Dictionary OLE Server or to the trashcan for removal.");
  } else {
    InitTWDetails(tag, type, false, "");
    SetStatus("Relationships from Table/View '" + node.Tag + "'. Drag to the Dictionary OLE Server.");
  }
}

void DictTviews::RelShipsPopup(int button, forms::Twips x, forms::Twips y) {
  if (button != forms::vbRightButton || !gPopupMenuItem) return;
  if (forms::Node* n = tree_relships.HitTest(x, y)) tree_relships.SetSelectedItem(n);
  forms::Node* n = tree_relships.SelectedItem();
  const std::string type = n ? TreeRelShipsIdentity(*n).type : "";
  if (guide::guide_form().Loaded()) guide::guide_form().Hide();
  auto item = [](const char* name) -> forms::MenuItem& { return gPopupMenuItem(name); };
  item("rshipexpl_popup_edit_fkey").Caption = "Edit Foreign Key...";
  item("rshipexpl_popup_del_fkey").Caption = "Delete Relationship";
  item("rshipexpl_popup_dictgen").Caption = "Add to OLE Server";
  const bool table = type == "TABLE_ROOT" || type == "CONN_TABLE", link = type == "CONN_TABLE";
  item("rshipexpl_popup_expand").SetEnabled(table && n->ChildrenCount() > 0);
  item("rshipexpl_popup_dictgen").SetEnabled(table);
  item("rshipexpl_popup_edit_fkey").SetEnabled(link);
  item("rshipexpl_popup_del_fkey").SetEnabled(link);
  if (table) item("rshipexpl_popup_dictgen").Caption = "Add " + n->Tag + " to OLE Server";
  if (link) {
    const std::string from = n->Parent() ? n->Parent()->Tag : "";
    item("rshipexpl_popup_edit_fkey").Caption = "Edit Foreign Key from " + from + " to " + n->Tag + "...";
    item("rshipexpl_popup_del_fkey").Caption = "Delete Relationship from " + from + " to " + n->Tag;
  }
  if (n != nullptr && (type == "RSHIP_ROOT" || table)) RelShipsNodeClick(*n);
  PopupMenu(item("rshipexpl_popup_menu"), forms::vbPopupMenuRightButton);
}

void DictTviews::RelShipsDragOver(forms::Control& source, forms::Twips x, forms::Twips y) {
  forms::Node* over = tree_relships.HitTest(x, y);
  if (mVbRelTableDrag) {
    forms::Node* dragged = tree_relships.SelectedItem();
    if (over == nullptr || over != dragged) {
      RefuseDrag(source);
    } else {
      const std::string type = TreeRelShipsIdentity(*over).type;
      source.DragIcon = imgl_dict_tviews.Get(type == "TABLE_ROOT" ? "TABLE_DRAG" : "CONN_TABLE_DRAG");
    }
  }
  if (mVbDictObjectDrag) {
    forms::Node* candidate = over != nullptr ? over : (tree_relships.Roots().empty() ? nullptr
                                                                                     : tree_relships.Roots().front());
    forms::Node* dragged = tree_dictman.SelectedItem();
    const DictManIdentity id = dragged ? TreeDictManIdentity(*dragged) : DictManIdentity{};
    if (id.type != "OBJECT" || (id.object_type != "Table" && id.object_type != "View") || candidate == nullptr) {
      RefuseDrag(source);
      tree_relships.SetDropHighlight(nullptr);
      return;
    }
    tree_relships.SetDropHighlight(candidate);
    const std::string type = TreeRelShipsIdentity(*candidate).type;
    if (type == "TABLE_ROOT" || type == "CONN_TABLE") {
      source.DragIcon = imgl_dict_tviews.Get("CONN_TABLE_DRAG");
      SetStatus("Drop to define a new Relationship from Table/View '" + candidate->Tag + "' to " + id.object_type +
                " '" + dragged->Text + "'");
    } else {
      RefuseDrag(source);
    }
    return;
  }
  tree_relships.SetDropHighlight(nullptr);
  if (!Dragging()) SetStatus("");
}

void DictTviews::RelShipsDrop(forms::Control& source) {
  forms::Node* at = tree_relships.DropHighlight();
  bool opened = false;
  if (at != nullptr && mVbDictObjectDrag && &source == &tree_dictman && tree_dictman.SelectedItem() != nullptr) {
    const std::string src = at->Tag;
    const std::string target = platform::ToUpperAscii(tree_dictman.SelectedItem()->Text);
    std::string source_type, target_type, description;
    GetArrayDictInfo(src, source_type, description);
    GetArrayDictInfo(target, target_type, description);
    const std::string type = TreeRelShipsIdentity(*at).type;
    if (type == "TABLE_ROOT" || type == "CONN_TABLE") {
      if (target == src) {
        ShowOk("A Table/View can not be connected to itself.");
      } else if (KeyNames(at->Key(), target)) {
        ShowOk("The " + target_type + " is already connected in this relationship chain.");
      } else if (forms::MsgBox("Create a new Relationship from " + source_type + " '" + src + "' to " +
                                   target_type + " '" + target + "'?",
                               forms::vbYesNo, design::gVsAppTitle) == forms::vbYes) {
        std::string result;
        try {
          DictObjectAction("NEW_CONN", src, target, result);
        } catch (...) {
        }
        opened = forms::ActiveForm() != this;
      }
    }
  }
  if (at != nullptr) {
    tree_relships.SetDropHighlight(nullptr);
    // The foreign key window that the drop opened stays in front.
    try {
      if (!opened) tree_relships.SetFocus();
    } catch (...) {
    }
  }
  EndDrop();
}

void DictTviews::RemoveRelNodesNaming(const std::string& text) {
  std::vector<std::string> gone;
  for (int i = 1; i <= tree_relships.Count(); ++i) {
    const std::string& key = tree_relships.Item(i).Key();
    if (KeyNames(key, text)) gone.push_back(key);
  }
  for (const std::string& key : gone)
    if (tree_relships.Exists(key)) tree_relships.Remove(key);
}

}  // namespace dictionary_manager
