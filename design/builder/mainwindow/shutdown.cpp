// The close of the main window: the exit question, the pending-work
// questions, the saved generation list, the log-out.
#include <sstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/session.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/main_window.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/msgbox.h"

namespace mainwindow {

namespace forms = platform::forms;

namespace {

bool Ask(const std::string& question) {
  return forms::MsgBox(question, forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) == forms::vbYes;
}

// The image key of a node, or nullopt when the node cannot be read.
std::optional<std::string> ImageOf(forms::TreeView& tree, const std::string& key) {
  if (forms::Node* n = tree.Find(key)) return n->Image;
  return std::nullopt;
}

std::string ProjectFile(const std::string& name) {
  return platform::FromWindowsPath(gVsProjectDirectory + "\\" + name).string();
}

}  // namespace

PendingWorkVariant ExitVariant() {
  PendingWorkVariant v;
  v.closing = "Do you still want to exit ?";
  return v;
}

bool MainMenu::PendingWorkCheck(const PendingWorkVariant& v) {
  auto& design_win = project_manager::design_tviews();
  auto& dict = dictionary_manager::dict_tviews();
  const std::string changed = "It is indicated that the Dictionary OLE Server needs to be code generated.";
  if (v.generation_list && design_win.tree_generate.Count() >= 2) {
    const std::string first = v.long_first_sentence
                                  ? "You have unconfirmed code generation or new/changed Design Modules set up to "
                                    "be generated.\r\n"
                                  : "You have new/changed Design Modules set up for code generation. ";
    if (!Ask(first + v.closing)) return false;
  }
  const auto root = ImageOf(dict.tree_dictdll, "OLETables#");
  // The tree's image and the state file are asked about each in turn: a
  // change they both show brings the same question twice.
  if (v.dictionary_changed && (!root || *root == "TABLE_ALTERED") && !Ask(changed + " " + v.closing)) return false;
  if (v.unconfirmed && (!root || *root == "TABLE_GENERATING") &&
      !Ask("You have unconfirmed code generation of the Dictionary OLE Server. " + v.closing))
    return false;
  if (v.dictionary_state) {
    const std::string state = DictDLLChanged();
    if (state == "Changed" && !Ask(changed + " " + v.closing)) return false;
    if (state == "Generated" &&
        !Ask("You have not made a new Dictionary OLE Server DLL File since last code generation of the Dictionary "
             "Object. " +
             v.closing))
      return false;
  }
  if (v.server_library && design::gVsProjectType == "ServerOnly") {
    const auto make = ImageOf(design_win.tree_design, "DM Modules#MakeDLL");
    if ((!make || *make == "MAKE_DLL_ALERT") &&
        !Ask("You have not made a new Server DLL File since last code generation. " + v.closing))
      return false;
  }
  return true;
}

std::string MainMenu::DictDLLChanged() {
  std::string result = "Undefined";
  std::string image;
  // The file holds one word on one line.
  std::string text;
  platform::ReadRegularFile(ProjectFile(platform::ToUpperAscii(design::gVsDataset) + "Y.GEN"), 64u << 10, &text);
  std::istringstream in(text);
  std::string line;
  if (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "DictionaryObjectChanged") {
      result = "Changed";
      image = "TABLE_ALTERED";
    } else if (line == "DictionaryObjectGenerated") {
      result = "Generated";
      image = "TABLE";
    }
  }
  if (result == "Undefined") image = "TABLE";
  if (forms::Node* n = dictionary_manager::dict_tviews().tree_dictdll.Find("OLETables#")) n->Image = image;
  return result;
}

void MainMenu::WriteGenList(const std::string& project) {
  const std::string path = ProjectFile(project + "M.GEN");
  std::error_code ec;
  std::filesystem::remove(path, ec);
  auto& design_win = project_manager::design_tviews();
  const auto make = ImageOf(design_win.tree_design, "DM Modules#MakeDLL");
  const bool alert = design::gVsProjectType == "ServerOnly" && make && *make == "MAKE_DLL_ALERT";
  auto& tree = design_win.tree_generate;
  if (tree.Count() < 2 && !alert) return;
  std::string text = alert ? "MakeServerDLL\r\n" : "";
  for (int i = 1; i <= tree.Count(); ++i) {
    forms::Node& n = tree.Item(i);
    if (n.Key() == "Code Generation Request") continue;
    text += n.Text + "\r\n";
  }
  // A new file renamed into place: a link at the name is never written through.
  platform::WriteFileAtomically(path, text);
}

void MainMenu::ExitQuery(bool& cancel) {
  if (ended_) return;
  if (!Ask("Do you really want to exit PRAVIK, Builder?")) {
    cancel = true;
    return;
  }
  if (!appservices::gVsProject.empty() && !PendingWorkCheck(ExitVariant())) {
    cancel = true;
    return;
  }
  if (!platform::Trim(appservices::gVsProject).empty()) WriteGenList(platform::Trim(appservices::gVsProject));
}

void MainMenu::OnUnload() {
  if (!ended_) appservices::WOLK_SrvLogoutMsg();
  appservices::gVoMdiFrame = nullptr;
}

}  // namespace mainwindow
