// The Dictionary OLE Server tree: the tables, views and local workspaces
// that the dataset's generated dictionary object knows, read from its class
// file, and the server's state (its image on "Included Tables", carried
// over runs in the dataset's state file).
#include <sstream>
#include <string>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/dictionary_manager/addtloc_wizard.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace dictionary_manager {

namespace forms = platform::forms;

std::function<std::string()> gDictDLLChanged;
std::function<bool(const std::string&)> gModuleInOpenProject;

namespace {

const char* const kFixed[] = {"OLE Server", "OLE Server#Add", "OLE Server#OpenVB", "OLE Server#MakeDLL", "OLETables#"};

bool Fixed(const forms::Node& n) {
  for (const char* key : kFixed)
    if (n.Key() == key) return true;
  return false;
}

// A file of the signed-in dataset's project directory; empty without one.
std::filesystem::path ProjectFile(const std::string& name) {
  const std::string dataset = platform::ToUpperAscii(design::gVsDataset);
  const auto directory = dataset.empty() ? std::nullopt : appservices::GetDatasetKey(dataset, "ProjectDirectory=");
  if (!directory || platform::Trim(*directory).empty()) return {};
  return platform::FromWindowsPath(*directory + "\\" + name);
}

}  // namespace

DictDllIdentity TreeDictDllIdentity(const forms::Node& node) {
  DictDllIdentity id;
  const std::string& key = node.Key();
  static const std::pair<const char*, const char*> kKinds[] = {{"OLE Server", "DICTDLL_ROOT"},
                                                               {"OLE Server#Add", "ADD"},
                                                               {"OLE Server#OpenVB", "OPENVB"},
                                                               {"OLE Server#MakeDLL", "MAKEDLL"},
                                                               {"OLETables#", "TABLE_ROOT"}};
  for (auto [fixed, kind] : kKinds)
    if (key == fixed) {
      id.type = kind;
      return id;
    }
  const auto hash = key.find('#');
  if (hash == std::string::npos) return id;
  id.type = "TABLE";
  id.name = key.substr(hash + 1);
  return id;
}

std::string DictTviews::OleServerState() const {
  const forms::Node* root = tree_dictdll.Find("OLETables#");
  return root ? root->Image : "";
}

std::vector<std::string> DictTviews::OleServerModules() const {
  std::vector<std::string> names;
  for (int i = 1; i <= tree_dictdll.Count(); ++i) {
    const forms::Node& n = tree_dictdll.Item(i);
    if (Fixed(n) || n.Tag.empty()) continue;
    names.push_back(platform::ToUpperAscii(n.Image == "LOCALWKSP" ? "TLOC_" + n.Tag : n.Tag));
  }
  return names;
}

void DictTviews::SetOleServerState(const std::string& image) {
  if (forms::Node* root = tree_dictdll.Find("OLETables#")) root->Image = image;
}

void DictTviews::FillDictDllTree(bool read) {
  tree_dictdll.ImageList = &imgl_dict_tviews;
  tree_dictdll.Indentation = 1;
  tree_dictdll.Add({}, forms::tvwLast, "OLE Server", "Dictionary OLE Server", "DICTIONARY");
  tree_dictdll.Add("OLE Server", forms::tvwChild, "OLE Server#Add", "Add Local Workspaces", "ADD_TLOC").EnsureVisible();
  tree_dictdll.Add("OLE Server", forms::tvwChild, "OLE Server#OpenVB", "Open Visual Basic", "PROJECT").EnsureVisible();
  tree_dictdll.Add("OLE Server", forms::tvwChild, "OLE Server#MakeDLL", "Make Dictionary DLL File", "MAKE_DLL")
      .EnsureVisible();
  tree_dictdll.Add("OLE Server", forms::tvwChild, "OLETables#", "Included Tables", "TABLE").EnsureVisible();
  if (!read) return;
  LoadOleServerTables();
  if (gDictDLLChanged) gDictDLLChanged();
}

void DictTviews::LoadOleServerTables() {
  com_generate.SetEnabled(true);
  com_gen_status.SetEnabled(false);
  const std::filesystem::path file = ProjectFile(platform::ToUpperAscii(design::gVsDataset) + "Y.CLS");
  if (file.empty()) return;
  // A generated class of the dictionary's tables; none comes near the bound.
  std::string text;
  if (platform::ReadRegularFile(file, 64u << 20, &text) != platform::ReadFileStatus::kOk) return;
  std::istringstream in(text);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!inside) {
      inside = line.find("_ZDECLARATIONS_TABLES.._") != std::string::npos;
      continue;
    }
    if (platform::ToUpperAscii(line).find("_..ZDECLARATIONS_TABLES_") != std::string::npos) break;
    if (line.size() < 2) continue;
    const auto bar = line.find('|', 1);
    if (bar == std::string::npos || bar == 1) continue;
    const std::string name = platform::ToUpperAscii(line.substr(1, bar - 1));
    std::string type, description, image, text = name, tag = name;
    if (GetArrayDictInfo(name, type, description) > 0) {
      image = platform::ToUpperAscii(type);
    } else {
      image = "LOCALWKSP";
      if (name.size() >= 6) {
        tag = name.substr(5);
        text = "Wksp, module " + tag;
      }
    }
    const std::string key = "OLETables#" + name;
    if (tree_dictdll.Exists(key)) continue;
    forms::Node& n = tree_dictdll.Add("OLETables#", forms::tvwChild, key, text, image);
    n.Tag = tag;
    tree_dictdll.Item("OLETables#").SetSorted(true);
    n.EnsureVisible();
    com_generate.SetEnabled(true);
  }
}

void DictTviews::AddToOLEServer(const std::string& table, const std::string& image) {
  const std::string name = platform::ToUpperAscii(table);
  try {
    if (tree_dictdll.Exists("OLETables#") && !tree_dictdll.Exists("OLETables#" + name)) {
      tree_dictdll.Add("OLETables#", forms::tvwChild, "OLETables#" + name, name, image).Tag = name;
      tree_dictdll.Item("OLETables#").SetSorted(true);
    }
  } catch (...) {
  }
  SetOleServerState("TABLE_ALTERED");
  WriteDictGen("DictionaryObjectChanged");
}

void DictTviews::IncludeNewOLETable(const std::string& table, const std::string& type) {
  const std::string name = platform::ToUpperAscii(table);
  try {
    if (tree_dictdll.Exists("OLETables#") && !tree_dictdll.Exists("OLETables#" + name)) {
      tree_dictdll
          .Add("OLETables#", forms::tvwChild, "OLETables#" + name, type == "LOCALWKSP" ? "Wksp, module " + name : name,
               type)
          .Tag = name;
      tree_dictdll.Item("OLETables#").SetSorted(true);
    }
  } catch (...) {
  }
  SetOleServerState("TABLE_ALTERED");
  WriteDictGen("DictionaryObjectChanged");
}

void DictTviews::RemoveFromOLEServer(const std::string& table) {
  const std::string key = "OLETables#" + platform::ToUpperAscii(table);
  if (tree_dictdll.Exists(key)) tree_dictdll.Remove(key);
  SetOleServerState("TABLE_ALTERED");
  WriteDictGen("DictionaryObjectChanged");
}

void DictTviews::MarkOLEServerChanged(const std::string& table) {
  const std::string state = OleServerState();
  if (state.empty() || state == "TABLE_ALTERED") return;
  if (table != "#COMBOBOX#" && !tree_dictdll.Exists("OLETables#" + platform::ToUpperAscii(table))) return;
  SetOleServerState("TABLE_ALTERED");
  WriteDictGen("DictionaryObjectChanged");
}

void DictTviews::WriteDictGen(const std::string& state) {
  dict_gen_state_ = state;
  const std::filesystem::path file = ProjectFile(platform::ToUpperAscii(design::gVsDataset) + "Y.GEN");
  if (file.empty()) return;
  std::error_code ec;
  std::filesystem::remove(file, ec);
  platform::WriteFileAtomically(file, state + "\r\n");
}

void DictTviews::OleServerNodeClick(forms::Node& node) {
  const std::string type = TreeDictDllIdentity(node).type;
  if (type == "DICTDLL_ROOT")
    SetStatus("Press 'Start Code Generation' or drag a table to the trashcan for removal");
  else if (type == "ADD")
    SetStatus("Doubleclick to add a table to the Dictionary OLE Server");
  else if (type == "OPENVB")
    SetStatus("Doubleclick to open Visual Basic with the Dictionary OLE Server project");
  else if (type == "MAKEDLL")
    SetStatus("Doubleclick to make a Dictionary OLE Server DLL file");
  else if (type == "TABLE_ROOT")
    SetStatus("Doubleclick to expand/collapse");
  else if (OleServerState() == "TABLE_GENERATING")
    SetStatus("The Dictionary OLE Server is currently code generated. Check status with 'Show Status'.");
  else
    SetStatus("Drag to the trashcan for removal from the Dictionary OLE Server");
}

void DictTviews::WireOleServerTree() {
  tree_dictdll.GotFocus += [this] {
    forms::Node* root = tree_dictdll.Find("OLETables#");
    if (root == nullptr || root->ChildrenCount() == 0) {
      com_generate.SetEnabled(false);
      com_gen_status.SetEnabled(false);
      return;
    }
    com_generate.SetEnabled(true);
    if (root->Image == "TABLE_GENERATING") com_gen_status.SetEnabled(true);
  };
  tree_dictdll.NodeClick += [this](forms::Node& n) { OleServerNodeClick(n); };
  tree_dictdll.Collapse += [this](forms::Node& n) {
    forms::Node* selected = tree_dictdll.SelectedItem();
    if (selected != nullptr && selected->Key() == "OLE Server")
      selected->SetExpanded(true);
    else
      tree_dictdll.SetSelectedItem(&n);
    OleServerNodeClick(n);
  };
  tree_dictdll.Expand += [this](forms::Node& n) {
    if (n.Key() == "OLETables#" && n.Image == "TABLE") {
      forms::Screen().SetMousePointer(forms::vbHourglass);
      for (const std::string& key : GetChildKeys(n, "OLEServer")) tree_dictdll.Remove(key);
      LoadOleServerTables();
      forms::Screen().SetMousePointer(forms::vbDefault);
    }
    tree_dictdll.SetSelectedItem(&n);
    OleServerNodeClick(n);
  };
  tree_dictdll.DblClick += [this] {
    forms::Node* n = tree_dictdll.SelectedItem();
    if (n == nullptr) return;
    const std::string type = TreeDictDllIdentity(*n).type;
    if (type == "ADD")
      ShowAddtlocWizard();
    else if (type == "OPENVB")
      OpenDictVBProject();
    else if (type == "MAKEDLL")
      MakeDictDll();
    else if (n->Key() == "OLE Server" || n->ChildrenCount() == 0)
      forms::MsgBox("Nothing to expand.", forms::vbOKOnly, design::gVsAppTitle);
    try {
      if (type != "OPENVB") tree_dictdll.SetFocus();
    } catch (...) {
    }
  };
  tree_dictdll.KeyDown += [this](int& key, int) {
    forms::Node* n = tree_dictdll.SelectedItem();
    if (key != forms::vbKeyDelete || n == nullptr || Fixed(*n) || OleServerState() == "TABLE_GENERATING") return;
    mVbOleTableDrag = true;
    TrashCanDrop(tree_dictdll);
  };
  tree_dictdll.MouseMove += [this](int button, int, forms::Twips x, forms::Twips y) {
    StartDrag(tree_dictdll, button, x, y, mVbOleTableDrag, mVbOleTableDrag || mVbColumnDrag || mVbRelTableDrag,
              [this](forms::Node& n) {
                return Fixed(n) || OleServerState() == "TABLE_GENERATING" ? "" : "TABLE_DRAG";
              });
  };
  tree_dictdll.DragOver += [this](forms::Control& source, forms::Twips x, forms::Twips y, int) {
    OleServerDragOver(source, x, y);
  };
  tree_dictdll.DragDrop += [this](forms::Control&, forms::Twips, forms::Twips) { OleServerDrop(); };
  frame_dictdll.DragOver += [this](forms::Control& source, forms::Twips, forms::Twips, int) {
    SetStatus("");
    if (Dragging()) RefuseDrag(source);
  };
}

void DictTviews::OleServerDragOver(forms::Control& source, forms::Twips x, forms::Twips y) {
  forms::Node* over = tree_dictdll.HitTest(x, y);
  if (mVbOleTableDrag) {
    if (over == nullptr || over != tree_dictdll.SelectedItem()) RefuseDrag(source);
    else if (TreeDictDllIdentity(*over).type == "TABLE") source.DragIcon = imgl_dict_tviews.Get("TABLE_DRAG");
  }
  if (mVbRelTableDrag) {
    forms::Node* target = over != nullptr ? over : (tree_dictdll.Roots().empty() ? nullptr : tree_dictdll.Roots()[0]);
    forms::Node* dragged = tree_relships.SelectedItem();
    const bool accepted = OleServerState() != "TABLE_GENERATING" && target != nullptr && dragged != nullptr &&
                          (target->Key() == "OLE Server" || target->Key() == "OLETables#");
    if (accepted) {
      const std::string type = TreeRelShipsIdentity(*dragged).type;
      source.DragIcon = imgl_dict_tviews.Get(type == "TABLE_ROOT" ? "TABLE_DRAG" : "CONN_TABLE_DRAG");
      tree_dictdll.SetDropHighlight(target);
      SetStatus("Drop to add Table/View '" + dragged->Tag + "' to the Dictionary OLE Server");
    } else {
      RefuseDrag(source);
      tree_dictdll.SetDropHighlight(nullptr);
    }
  } else {
    tree_dictdll.SetDropHighlight(nullptr);
  }
  if (!mVbOleTableDrag && !mVbRelTableDrag && !mVbColumnDrag) SetStatus("");
}

bool DictTviews::AddExplorerNode(const forms::Node& node) {
  const std::string key = "OLETables#" + node.Tag;
  if (tree_dictdll.Exists(key) || !tree_dictdll.Exists("OLETables#")) return false;
  std::string type, description;
  GetArrayDictInfo(platform::ToUpperAscii(node.Tag), type, description);
  tree_dictdll.Add("OLETables#", forms::tvwChild, key, node.Tag, type.empty() ? "TABLE" : platform::ToUpperAscii(type))
      .Tag = node.Tag;
  tree_dictdll.Item("OLETables#").SetSorted(true);
  return true;
}

void DictTviews::OleServerDrop() {
  forms::Node* at = tree_dictdll.DropHighlight();
  forms::Node* s = tree_relships.SelectedItem();
  if (at != nullptr) {
    if (mVbRelTableDrag && s != nullptr && (at->Key() == "OLE Server" || at->Key() == "OLETables#")) {
      const bool table_root = s->Parent() != nullptr && s->Parent()->Tag == "#";
      int answer = forms::vbNo;
      if (s->ChildrenCount() > 0)
        answer = forms::MsgBox("Add to Dictionary OLE Server requested for Table/View '" + s->Tag +
                                   (table_root ? "'. Include also all related Table(s)/View(s) in the connection chain ?"
                                               : "'. Include also the first level related Table(s)/View(s) ?"),
                               forms::vbYesNoCancel, design::gVsAppTitle);
      if (answer == forms::vbYes) {
        AddExplorerNode(*s);
        SetOleServerState("TABLE_ALTERED");
        WriteDictGen("DictionaryObjectChanged");
        if (table_root) {
          const std::string prefix = platform::ToUpperAscii(s->Key());
          for (int i = 1; i <= tree_relships.Count(); ++i) {
            const forms::Node& n = tree_relships.Item(i);
            if (platform::ToUpperAscii(n.Key()).rfind(prefix, 0) == 0) AddExplorerNode(n);
          }
        } else {
          for (const forms::Node* child : s->Children()) AddExplorerNode(*child);
        }
      } else if (answer == forms::vbNo) {
        bool included = false;
        for (int i = 1; i <= tree_dictdll.Count(); ++i) included = included || tree_dictdll.Item(i).Tag == s->Tag;
        if (included) {
          forms::MsgBox("The Table/View '" + s->Tag + "' is already included in the Dictionary OLE Server.",
                        forms::vbOKOnly, design::gVsAppTitle);
        } else {
          AddExplorerNode(*s);
          SetOleServerState("TABLE_ALTERED");
          WriteDictGen("DictionaryObjectChanged");
        }
      }
    }
    tree_dictdll.SetDropHighlight(nullptr);
    try {
      tree_dictdll.SetFocus();
    } catch (...) {
    }
  }
  EndDrop();
}

}  // namespace dictionary_manager
