#include "design/builder/dictionary_manager/dict_tviews.h"

#include <fstream>
#include <memory>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/guide/aid_windows.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"

namespace dictionary_manager {

namespace forms = platform::forms;

namespace {
std::unique_ptr<DictTviews> g_window;
}

std::function<forms::MenuItem&(const std::string&)> gPopupMenuItem;

DictTviews::DictTviews(forms::MdiForm* frame) : Form("dict_tviews", frame) {
  tab_dict_tviews.Add("DictMan", "Dictionary Manager");
  tab_dict_tviews.Add("DictDll", "Dictionary OLE Server");
  auto& root = tree_dictdll.Add("OLE Server", "Dictionary OLE Server");
  root.Image = "OLE";
  tree_dictdll.Add("OLE Server", forms::tvwChild, "OLETables#", "Tables", "TABLE");
  tree_dictdll.Add("OLE Server", forms::tvwChild, "OLE Server#MakeDLL", "Make Dictionary OLE DLL File");
  tree_dictdll.Add("OLE Server", forms::tvwChild, "OLE Server#OpenVB", "Open Visual Basic");
  tree_dictdll.Add("OLE Server", forms::tvwChild, "OLE Server#Add", "Add Local Workspace");
  LoadEvent += [this] {
    Caption = "Dictionary Manager";
    com_generate.Caption = "S&tart Generation";
    com_gen_status.Caption = "Sh&ow Status...";
    loaded_once_ = true;
  };
  tree_twdetails.Expand += [this](forms::Node& node) { ReadDetailColumns(node); };
  // The Dictionary OLE Server tree's popup: the right button selects the
  // node under the pointer and pops the menu up with the items that apply.
  tree_dictdll.MouseDown += [this](int button, int, forms::Twips x, forms::Twips y) {
    if (button != forms::vbRightButton || !gPopupMenuItem) return;
    if (forms::Node* n = tree_dictdll.HitTest(x, y)) tree_dictdll.SetSelectedItem(n);
    if (guide::guide_form().Loaded()) guide::guide_form().Hide();
    const forms::Node* selected = tree_dictdll.SelectedItem();
    const forms::Node* root = tree_dictdll.Find("OLETables#");
    const bool generating = root != nullptr && root->Image == "TABLE_GENERATING";
    bool fixed = false;
    for (const char* key : {"OLE Server", "OLETables#", "OLE Server#MakeDLL", "OLE Server#OpenVB", "OLE Server#Add"})
      fixed = fixed || (selected != nullptr && selected->Key() == key);
    auto set = [](const char* name, const char* caption, bool enabled) {
      forms::MenuItem& item = gPopupMenuItem(name);
      item.Caption = caption;
      item.SetEnabled(enabled);
    };
    set("dictgen_popup_add", "Add Local Workspace...", !generating);
    set("dictgen_popup_openvb", "Open Visual Basic...", !generating);
    set("dictgen_popup_makedll", "Make OLE DLL File...", !generating);
    set("dictgen_popup_remtab", "Remove from OLE Server", selected != nullptr && !fixed && !generating);
    set("dictgen_popup_startgen", "Start Code Generation", com_generate.Enabled());
    set("dictgen_popup_showstat", "Show Status...", com_gen_status.Enabled());
    set("dictgen_popup_expand", "Expand/Collapse",
        selected != nullptr && selected->ChildrenCount() > 0 && selected->Parent() != nullptr);
    PopupMenu(gPopupMenuItem("dictgen_popup_menu"), forms::vbPopupMenuRightButton);
  };
}

void DictTviews::DictPopupAction(const std::string& word) {
  actions_.push_back(word);
  ColumnCommand(word);
  RelationshipCommand(word);
}

void DictTviews::DictRefreshNavigator() {
  const std::string before = design::StatusBarInfo();
  design::SetStatusBarInfo("Refreshing the Dictionary Manager...");
  ++refreshes_;
  design::SetStatusBarInfo(before);
}

void DictTviews::AddToOLEServer(const std::string& table, const std::string& image) {
  try {
    const std::string key = "OLETables#" + platform::ToUpperAscii(table);
    forms::Node& root = tree_dictdll.Item("OLETables#");
    if (!tree_dictdll.Exists(key)) tree_dictdll.Add("OLETables#", forms::tvwChild, key, table, image);
    root.SetSorted(true);
    root.Image = "TABLE_ALTERED";
    root.Tag = "TABLE_ALTERED";
    WriteDictGen("DictionaryObjectChanged");
  } catch (...) {
  }
}

void DictTviews::RemoveFromOLEServer(const std::string& table) {
  const std::string key = "OLETables#" + platform::ToUpperAscii(table);
  if (tree_dictdll.Exists(key)) tree_dictdll.Remove(key);
  if (forms::Node* root = tree_dictdll.Find("OLETables#")) {
    root->Tag = "TABLE_ALTERED";
    root->Image = "TABLE_ALTERED";
  }
  WriteDictGen("DictionaryObjectChanged");
}

void DictTviews::WriteDictGen(const std::string& state) {
  dict_gen_state_ = state;
  // The signed-in dataset's project directory; nothing is written without one.
  const std::string dataset = platform::ToUpperAscii(design::gVsDataset);
  const auto directory = dataset.empty() ? std::nullopt : appservices::GetDatasetKey(dataset, "ProjectDirectory=");
  if (!directory || platform::Trim(*directory).empty()) return;
  const std::filesystem::path file = platform::FromWindowsPath(*directory + "\\" + dataset + "Y.GEN");
  std::error_code ec;
  std::filesystem::remove(file, ec);
  std::ofstream out(file, std::ios::binary);
  if (out) out << state << "\r\n";
}

DictTviews& dict_tviews() {
  if (!g_window) g_window = std::make_unique<DictTviews>(appservices::gVoMdiFrame);
  return *g_window;
}

void ResetDictTviews() { g_window.reset(); }

}  // namespace dictionary_manager

#include "platform/base/text.h"

namespace dictionary_manager {

namespace {
std::vector<std::string> Parts(const std::string& key) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : key) {
    if (c == '#') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}
}  // namespace

DictManIdentity TreeDictManIdentity(const platform::forms::Node& node) {
  DictManIdentity id;
  const std::string& key = node.Key();
  if (key == "Dictionary Objects") {
    id.type = "DICTMAN_ROOT";
    return id;
  }
  const auto parts = Parts(key);
  if (parts.size() != 2) return id;
  id.object_type = parts[0];
  if (parts[1].empty())
    id.type = "ROOT";
  else if (parts[1] == "New")
    id.type = "NEW";
  else {
    id.type = "OBJECT";
    id.object = parts[1];
  }
  return id;
}

TwDetailsIdentity TWDetailsIdentity(const platform::forms::Node& node) {
  TwDetailsIdentity id;
  const auto parts = Parts(node.Key());
  if (parts.size() < 2 || (parts[0] != "Table" && parts[0] != "View") || parts[1].empty()) return id;
  id.object_type = parts[0];
  id.table = parts[1];
  if (parts.size() < 3) return id;
  static const std::pair<const char*, const char*> kTypes[] = {
      {"FKeyDef", "FKEY"}, {"Properties", "PROP"}, {"PrimKey", "PKEY"}, {"Columns", "COLUMN"}, {"ForeignKeys", "CONN"}};
  for (auto [part, type] : kTypes)
    if (parts[2] == part) id.type = type;
  if (id.type.empty()) return id;
  if (id.type == "FKEY") {
    const auto a = node.Text.find('\'');
    const auto b = a == std::string::npos ? a : node.Text.find('\'', a + 1);
    if (b != std::string::npos) id.identity = node.Text.substr(a + 1, b - a - 1);
    return id;
  }
  if (parts.size() < 4) {
    if (!(id.type == "COLUMN" && id.object_type == "View")) id.type += "_ROOT";
  } else if (parts[3] == "New") {
    id.type += "_NEW";
  } else {
    id.identity = parts[3];
  }
  return id;
}

RelShipsIdentity TreeRelShipsIdentity(const platform::forms::Node& node) {
  RelShipsIdentity id;
  const std::string& key = node.Key();
  id.table = node.Tag;
  if (key == "#")
    id.type = "RSHIP_ROOT";
  else if (Parts(key).size() == 3 && key.front() == '#' && key.back() == '#')
    id.type = "TABLE_ROOT";
  else if (!key.empty() && key.front() == '#')
    id.type = "CONN_TABLE";
  return id;
}

}  // namespace dictionary_manager
