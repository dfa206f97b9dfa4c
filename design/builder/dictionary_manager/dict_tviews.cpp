#include "design/builder/dictionary_manager/dict_tviews.h"

#include <memory>

#include "design/builder/appservices/app_state.h"

namespace dictionary_manager {

namespace forms = platform::forms;

namespace {
std::unique_ptr<DictTviews> g_window;
}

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
}

void DictTviews::DictPopupAction(const std::string& word) { actions_.push_back(word); }

DictTviews& dict_tviews() {
  if (!g_window) g_window = std::make_unique<DictTviews>(appservices::gVoMdiFrame);
  return *g_window;
}

void ResetDictTviews() { g_window.reset(); }

}  // namespace dictionary_manager
