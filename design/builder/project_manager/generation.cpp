// The code generation page of the explorer: the modules requested for
// generation, their marking with Shift and Ctrl, the list left pending when
// the project was last closed, and Start Generation, which writes the
// request <modules directory>\<project>C.GEN and starts the generator.
#include <filesystem>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/generator_start.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/project_manager/explorer_files.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace project_manager {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

constexpr char kRoot[] = "Code Generation Request";
constexpr char kGeneratingHint[] = "The module is currently code generated. Check status with 'Show Status'.";

void Exclaim(const std::string& text) { forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle); }

fs::path Native(const std::string& path) {
  return platform::ResolvePathNoCase(platform::IsWindowsStylePath(path) ? platform::FromWindowsPath(path)
                                                                         : fs::path(path));
}

}  // namespace

void DesignTviews::RestorePendingGeneration() {
  const std::string file = project_files::Directories().project + "\\" + appservices::gVsProject + "M.GEN";
  if (const auto lines = ReadProjectTextFile(file)) {
    for (const std::string& line : *lines) {
      const std::string text = Trim(line);
      if (text.empty()) continue;
      if (text == "MakeServerDLL") {
        if (design::gVsProjectType == "ServerOnly")
          if (forms::Node* dll = tree_design.Find("DM Modules#MakeDLL")) dll->Image = "MAKE_DLL_ALERT";
      } else if (ModuleInfo(text)) {
        AddToCodeGen(ToUpperAscii(text));
      }
    }
  }
  std::error_code ec;
  fs::remove(Native(file), ec);
}

void DesignTviews::GenerateNodeClick(forms::Node& node) {
  auto clear_marks = [this] {
    if (m_gen_multi_select)
      for (int i = 1; i <= tree_generate.Count(); ++i)
        if (tree_generate.Item(i).Image == "MOD_SELECTED") tree_generate.Item(i).Image = "MODULE";
    m_gen_multi_select = m_gen_ctrl_down = m_gen_shift_down = false;
    m_gen_anchor_node = nullptr;
  };
  if (node.Key() == kRoot) {
    com_generate.SetEnabled(false);
    // Nothing marked: a Shift or Ctrl held and its anchor stay for the
    // next click.
    if (m_gen_multi_select) clear_marks();
    nav_status.SimpleText = "For code generation, drag a Design Module from the Project Explorer and drop it on Code "
                            "Generation";
    return;
  }
  if (node.Image == "MOD_GENERATING") {
    com_generate.SetEnabled(false);
    nav_status.SimpleText = kGeneratingHint;
    return;
  }
  if (m_gen_ctrl_down || m_gen_shift_down) {
    m_gen_multi_select = true;
    forms::Node* anchor = m_gen_anchor_node;
    if (anchor && anchor->Key() != kRoot && anchor->Image != "MOD_GENERATING") anchor->Image = "MOD_SELECTED";
    if (m_gen_ctrl_down) {
      node.Image = "MOD_SELECTED";
    } else if (anchor && anchor->Key() != kRoot) {
      std::vector<forms::Node*> range;
      for (forms::Node* n = anchor->Next(); n; n = n->Next()) {
        range.push_back(n);
        if (n == &node) break;
      }
      if (range.empty() || range.back() != &node) {
        range.clear();
        for (forms::Node* n = anchor->Previous(); n; n = n->Previous()) {
          range.push_back(n);
          if (n == &node) break;
        }
        if (!range.empty() && range.back() != &node) range.clear();
      }
      if (!range.empty()) {
        node.Image = "MOD_SELECTED";
        for (forms::Node* n : range)
          if (n->Image != "MOD_GENERATING") n->Image = "MOD_SELECTED";
      }
    } else if (!anchor) {
      node.Image = "MOD_SELECTED";
    }
  } else {
    clear_marks();
  }
  com_generate.SetEnabled(true);
  nav_status.SimpleText = "Select several Design Modules by holding down the SHIFT or CTRL key. Press 'Start Code "
                          "Generation' or drag them to the trashcan for removal.";
}

void DesignTviews::GenerateClick() {
  const project_files::BuilderDirectories dirs = project_files::Directories();
  const std::string request_path = dirs.modules + "\\" + appservices::gVsProject + "C.GEN";
  if (project_files::GeneratorRunning()) return Exclaim("Generator already activated.");
  const fs::path request_file = Native(request_path);
  std::error_code ec;
  fs::remove(request_file, ec);
  if (WebProject()) {
    bool undefined = false;
    CheckUndefServerProject(undefined);
    if (undefined)
      return Exclaim("Undefined Server Package reference is found for at least one Server COM object.\r\n\r\nPlease "
                     "set up valid Server Package references for all Server COM objects before generating code.\r\n"
                     "Doubleclick the Server COM objects marked with <undef> in the Project Manager.");
  }
  if (forms::MsgBox("Start code generation for the selected Design Module(s) ?", forms::vbYesNo,
                    design::gVsAppTitle) != forms::vbYes)
    return;
  Refresh();
  std::vector<std::string> shorts, names;
  for (int i = 1; i <= tree_generate.Count(); ++i) {
    forms::Node& n = tree_generate.Item(i);
    if (n.Key() == kRoot || n.Image == "MOD_GENERATING") continue;
    if (&n != tree_generate.SelectedItem() && n.Image != "MOD_SELECTED") continue;
    // A listed module that has left the project has no design module to
    // generate: it stays listed and is not requested.
    const ModuleRow* row = ModuleInfo(n.Text);
    if (!row || Trim(row->lmname).empty()) continue;
    n.Image = n.SelectedImage = "MOD_GENERATING";
    shorts.push_back(n.Text);
    names.push_back(row->lmname);
  }
  if (!shorts.empty()) {
    forms::Screen().SetMousePointer(forms::vbHourglass);
    design::SetStatusBarInfo("Preparing Generator for Background Processing...");
    project_files::GenerationRequest r;
    for (std::size_t i = 0; i < shorts.size(); ++i) {
      r.modules.push_back(names[i]);
      project_files::RemoveFileNoCase(dirs.modules, ToUpperAscii(Trim(shorts[i])) + "C.LOG");
      if (dictionary_manager::gGenerationStatus.add_job)
        dictionary_manager::gGenerationStatus.add_job(ToUpperAscii(names[i]) + ", Client; Generator: ");
    }
    r.dataset = design::gVsDataset;
    r.data_source = design::gVsDataSource;
    r.user = design::gVsDbUser;
    r.user_language = project_files::ReadBaseLanguage().value_or("ENG");
    r.generation_mode = opt_sourcecode.Value() ? "OLD" : "NEW";
    r.template_directory = dirs.project_template + "\\BBLOCK";
    r.server_source = dirs.server;
    r.server_environment = project_files::ServerEnvironmentCode(design::gVsProjectType, project_files::gVsTpEnvironment);
    r.template_version = WebProject() && design::gVsProjectType == "ClientOnly" ? project_files::gVsClientKind
                                                                                : project_files::CurrVBversion;
    r.task_group_suffix = dirs.tp_long_names == "Y" ? "_TASK_GRP" : "T";
    r.proc_group_suffix = dirs.tp_long_names == "Y" ? "_PROC_GRP" : "P";
    r.project_type = design::gVsProjectType;
    bool started = false;
    if (!platform::WriteFileAtomically(request_file, project_files::RequestFileText(r))) {
      forms::Screen().SetMousePointer(forms::vbDefault);
      Exclaim("Error during write in file " + request_path + ", request interrupted");
      fs::remove(request_file, ec);
    } else {
      const platform::shell::LaunchResult launch = project_files::StartGenerator(dirs.modules);
      started = launch.started;
      if (!started) {
        forms::Screen().SetMousePointer(forms::vbDefault);
        Exclaim(project_files::GeneratorStartFailure(launch));
        fs::remove(request_file, ec);
      }
    }
    if (started && dictionary_manager::gGenerationStatus.start_poll) dictionary_manager::gGenerationStatus.start_poll();
    design::SetStatusBarInfo("");
    forms::Screen().SetMousePointer(forms::vbDefault);
    opt_sourcecode.SetValue(true);
    com_gen_status.SetEnabled(true);
    com_generate.SetEnabled(false);
    nav_status.SimpleText = kGeneratingHint;
  }
  FocusQuietly(tree_generate);
}

void DesignTviews::GenStatusClick() {
  if (dictionary_manager::gGenerationStatus.show) dictionary_manager::gGenerationStatus.show();
  bool generating = false;
  for (int i = 1; i <= tree_generate.Count(); ++i)
    if (tree_generate.Item(i).Image == "MOD_GENERATING") generating = true;
  if (!generating) com_gen_status.SetEnabled(false);
  FocusQuietly(tree_generate);
}

void DesignTviews::GenerateDragOver(forms::Control& source, forms::Twips x, forms::Twips y) {
  forms::Node* over = tree_generate.HitTest(x, y);
  if (m_drag_from_generate) {
    if (over && over == tree_generate.SelectedItem()) {
      tree_generate.DragIcon = imgl_design_tviews.Get("MODULE_DRAG");
    } else {
      tree_generate.DragIcon = img_no_drop.Picture;
      nav_status.SimpleText = m_status_before_drag;
    }
  }
  if (m_drag_from_project) {
    forms::Node* target = !over || over->Key() == kRoot ? tree_generate.Find(kRoot) : nullptr;
    forms::Node* dragged = tree_project.SelectedItem();
    const std::string kind = dragged ? TreeProjectIdentity(*dragged).type : std::string();
    if (target && (kind == "MENU_MODULE" || kind == "CONN_MODULE" || kind == "MODULE")) {
      source.DragIcon =
          imgl_design_tviews.Get(kind == "MENU_MODULE" ? "MENU_DRAG" : kind == "CONN_MODULE" ? "CONN_DRAG" : "MODULE_DRAG");
      tree_generate.SetDropHighlight(target);
      nav_status.SimpleText = "Drop to request Code Generation for Design Module '" + dragged->Tag + "'";
    } else {
      source.DragIcon = img_no_drop.Picture;
      nav_status.SimpleText = m_status_before_drag;
      tree_generate.SetDropHighlight(nullptr);
    }
  } else {
    tree_generate.SetDropHighlight(nullptr);
  }
  if (!m_drag_from_generate && !m_drag_from_project && !m_drag_from_avail_proj) nav_status.SimpleText.clear();
}

void DesignTviews::GenerateDragDrop() {
  forms::Node* target = tree_generate.DropHighlight();
  forms::Node* D = tree_project.SelectedItem();
  if (target && m_drag_from_project && target->Key() == kRoot && D) {
    const std::string M = D->Tag;
    bool alone = D->Children().empty();
    if (!alone) {
      const bool menu_module = D->Parent() && D->Parent()->Tag == "#";
      const int answer = forms::MsgBox(
          menu_module ? "Code Generation requested for Menu Module '" + M +
                            "'. Include also all connected Design Module(s) in the call chain ?"
                      : "Code Generation requested for Design Module '" + M +
                            "'. Include also the first level connected Design Module(s) ?",
          forms::vbYesNoCancel, design::gVsAppTitle);
      if (answer == forms::vbNo) {
        alone = true;
      } else if (answer == forms::vbYes) {
        AddToCodeGen(M);
        if (menu_module) {
          const std::string prefix = ToUpperAscii(D->Key());
          std::vector<std::string> tags;
          for (int i = 1; i <= tree_project.Count(); ++i)
            if (ToUpperAscii(tree_project.Item(i).Key()).rfind(prefix, 0) == 0) tags.push_back(tree_project.Item(i).Tag);
          for (const std::string& t : tags) AddToCodeGen(t);
        } else {
          for (forms::Node* c : D->Children()) AddToCodeGen(c->Tag);
        }
      }
    }
    if (alone) {
      if (tree_generate.Exists(M))
        forms::MsgBox("The Design Module '" + M + "' is already requested for Code Generation.", forms::vbOKOnly,
                      design::gVsAppTitle);
      else
        AddToCodeGen(M);
    }
  }
  if (target) {
    tree_generate.SetDropHighlight(nullptr);
    FocusQuietly(tree_generate);
  }
  ClearDragFlags();
  com_trash.SetEnabled(false);
  nav_status.SimpleText.clear();
}

}  // namespace project_manager
