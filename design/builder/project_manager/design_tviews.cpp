#include "design/builder/project_manager/design_tviews.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/guide/aid_windows.h"
#include "design/builder/guide/choosers_hints.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/project_files/current_project.h"
#include "design/common/text_services.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/menu.h"

namespace project_manager {

namespace forms = platform::forms;

ExplorerProcedures gExplorerProcedures;

namespace {
std::unique_ptr<DesignTviews> g_window;

constexpr const char* kImageKeys[] = {
    "DESIGN",         "PROJECT",        "CONN",          "LEAF",          "PROPERTIES",      "NEW_ITEM",
    "FORM",           "BUTTONS",        "MESSAGES",      "LOCALWKSP",     "SEL_CRIT",        "MENU",
    "GENERATE",       "MODULE",         "CONN_DRAG",     "LEAF_DRAG",     "MENU_DRAG",       "MODULE_DRAG",
    "NO_DROP",        "MOD_SELECTED",   "MOD_INCONSISTENT", "MOD_UNIDENTIFIED", "MOD_STANDALONE", "PROJOPTIONS",
    "MOD_GENERATING", "LEGEND",         "NEW_MODULE",    "ADD_MODULE",    "CONN_MODAL",      "FORM_FIELDS",
    "MENU_VB",        "MENU_APPL",      "MENU_MODAL",    "OPEN_VB",       "PACKAGE",         "LEAF_UPDATE",
    "LEAF_READONLY",  "LEAF_PKEY",      "MAKE_DLL",      "PROJ_DRAG",     "COM_OBJECT",      "CURR_PROJECT",
    "CLIENT_PROJECT", "SERVER_PROJECT", "MAKE_DLL_ALERT", "CLIENT_PROJECT5", "SERVER_PROJECT5", "OPEN_VB5",
    "OPEN_ALX",       "HTML_PROJ",      "HTML_CURRPROJ", "OPEN_IDEV"};

// Design-time places of the controls (twips); the layout keeps the margins
// between each tree and its frame.
struct Place {
  forms::Control* control;
  forms::Twips left, top, width, height;
};
}  // namespace

bool VbClientProject() { return design::gVsProjectType != "ServerOnly" && project_files::gVsClientKind != "VBS20"; }
bool WebProject() { return project_files::gVsClientKind == "VBS20"; }

std::string ComClassName(const std::string& object) {
  return design::WOLK_ReplaceSymbol(platform::ToUpperAscii(object), "_", "x") + "DBEntity";
}

DesignTviews::DesignTviews(forms::MdiForm* frame) : Form("design_tviews", frame) {
  for (const char* key : kImageKeys) imgl_design_tviews.Add(key, std::make_shared<forms::PictureData>(forms::PictureData{key}));
  // The Project Manager pane holds the tab strip and, on its page, the
  // trees and generation controls that its tabs show, one tab's at a time.
  tab_design_tviews.SetContainer(&frame_proj_man);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&tree_avail_proj, &tree_design, &tree_generate,
                                                                   &frame_generate, &com_generate, &com_gen_status})
    c->SetContainer(&frame_proj_man);
  tab_design_tviews.ZOrder(forms::vbSendToBack);
  opt_templates.SetContainer(&frame_generate);
  opt_sourcecode.SetContainer(&frame_generate);
  // The two options one under the other in their frame, below its caption.
  opt_templates.Move(120, 270, 3400, 240);
  opt_sourcecode.Move(120, 540, 3400, 240);
  tree_project.SetContainer(&frame_tree_proj);
  tree2_project.SetContainer(&frame_tree2_proj);
  com_trash.SetContainer(&pan_trash);
  // A trash can: the drop target of every removal.
  com_trash.Picture = forms::LoadPicture("trash");
  // Only the store of the "no drop" drag icon: never seen itself.
  img_no_drop.Picture = forms::LoadPicture("NO_DROP");
  img_no_drop.SetVisible(false);
  const Place places[] = {
      // The tab strip is wide enough for its three tabs side by side; the
      // panes, the trash's column and the tab strip's width with its left
      // margin fill the window across, so that the widths the resize adds
      // to the two panes fit the window exactly.
      {&frame_proj_man, 0, 0, 3840, 5600},      {&tab_design_tviews, 60, 60, 3780, 5480},
      {&tree_avail_proj, 120, 460, 3660, 5000}, {&tree_design, 120, 460, 3660, 5000},
      {&tree_generate, 120, 460, 3660, 3710},   {&frame_generate, 120, 4240, 3660, 840},
      {&com_generate, 120, 5130, 1770, 350},    {&com_gen_status, 2010, 5130, 1770, 350},
      {&frame_proj_title, 3840, 0, 3030, 300},  {&frame_tree_proj, 3840, 300, 3030, 5365},
      {&tree_project, 30, 30, 2970, 5305},      {&com_split, 6840, 0, 60, 5600},
      {&frame_proj2_title, 6870, 0, 3030, 300}, {&frame_tree2_proj, 6870, 300, 3030, 5365},
      {&tree2_project, 30, 30, 2970, 5305},     {&com_aid, 9950, 60, 900, 350},
      {&com_legend, 9950, 460, 900, 350},       {&com_hint, 9950, 860, 900, 350},
      {&com_refresh, 9950, 1260, 900, 350},     {&com_guide, 9950, 1660, 900, 350},
      {&pan_trash, 9900, 4800, 1000, 865},      {&com_trash, 30, 30, 940, 805},
      {&nav_status, 0, 5665, 10900, 300}};
  for (const Place& p : places) {
    p.control->Left = p.left;
    p.control->Top = p.top;
    p.control->Width = p.width;
    p.control->Height = p.height;
  }
  SetClientSize(10900, 5965);
  tab_design_tviews.Add("PROJECTS", "Projects").tool_tip = "Available Projects";
  tab_design_tviews.Add("DESIGN", "Project Man.").tool_tip = "Project Manager";
  tab_design_tviews.Add("GENERATE", "Code Gen.").tool_tip = "Code Generation";
  com_aid.Caption = "Start&Aid";
  com_refresh.Caption = "&Refresh";
  com_legend.Caption = "&Legend";
  com_hint.Caption = "H&ints";
  frame_generate.Caption = "Code Generation Options";
  opt_templates.Caption = "Use Form and Code Templates";
  opt_sourcecode.Caption = "Use Existing Source Code";
  opt_sourcecode.SetValue(true);
  com_generate.Caption = "S&tart Generation";
  com_gen_status.Caption = "Sh&ow Status...";
  frame_proj_title.Caption = " Project Explorer";
  frame_proj2_title.Caption = " Design Module Details";
  com_guide.Caption = "GuideMe";
  nav_status.Style = 1;
  for (forms::TreeView* t : {&tree_avail_proj, &tree_design, &tree_generate, &tree_project, &tree2_project}) {
    t->ImageList = &imgl_design_tviews;
    t->Indentation = 1;
  }
  Caption = "Project and Design Manager";

  LoadEvent += [this] { FormLoad(); };
  Activate += [this] { FormActivate(); };
  Resize += [this] {
    if (m_first_activate) return;
    ArrangeControls();
    SetSplitLimits();
  };
  KeyPreview = true;
  KeyDown += [this](int& key, int shift) {
    if (key == 112) appservices::glo_showHelpTopic("design_manager");
    if (key == 'G' && (shift & forms::vbAltMask)) GuidePanel();
  };
  // Over the form's free area the main window's status text and tool-tip
  // timers start afresh.
  MouseMove += [](int, int, forms::Twips, forms::Twips) { appservices::WOLK_ResetStatusBar("ALL"); };
  com_split.MouseDown += [this](int, int, forms::Twips, forms::Twips) { m_splitting = true; };
  com_split.MouseMove += [this](int, int, forms::Twips x, forms::Twips) {
    if (!m_splitting) return;
    const forms::Twips left = std::round(x + com_split.Left - com_split.Width / 2);
    if (m_split_min_x < left && left < m_split_max_x) com_split.Left = left;
  };
  com_split.MouseUp += [this](int, int, forms::Twips, forms::Twips) {
    if (m_splitter) m_splitter->Split();
    m_splitting = false;
    if (tree_project.Visible() && tree_project.Enabled()) tree_project.SetFocus();
  };
  WirePopupMenus();
  WireDragAndDrop();
  appservices::WirePressButton(com_aid, m_pressed, [this] { ToggleAidItem("desaid_item"); });
  appservices::WirePressButton(com_legend, m_pressed, [this] { ToggleAidItem("deslegend_item"); });
  appservices::WirePressButton(com_hint, m_pressed, [this] { guide::ShowHints(true, tab_design_tviews.SelectedIndex()); });
  // The panel acts when a mouse button goes down on it.
  com_guide.MouseDown += [this](int, int, forms::Twips, forms::Twips) { GuidePanel(); };
  QueryUnload += [this](bool& cancel, int mode) {
    if (mode != forms::vbFormControlMenu) return;
    Hide();
    cancel = true;
    nav_status.SimpleText.clear();
  };
  UnloadEvent += [this](bool&) {
    m_splitter.reset();
    m_form_loaded = false;
  };
  tab_design_tviews.Click += [this] { TabClick(); };
  com_refresh.Click += [this] {
    m_own_refresh = true;
    RefreshNavigator();
    m_own_refresh = false;
  };

  tree_avail_proj.NodeClick += [this](forms::Node& n) { AvailProjNodeClick(n); };
  tree_avail_proj.Expand += [this](forms::Node& n) {
    tree_avail_proj.SetSelectedItem(&n);
    AvailProjNodeClick(n);
  };
  tree_avail_proj.Collapse += [this](forms::Node& n) {
    forms::Node* sel = tree_avail_proj.SelectedItem();
    if (sel && sel->Key() == "Available Projects")
      sel->SetExpanded(true);
    else
      tree_avail_proj.SetSelectedItem(&n);
    AvailProjNodeClick(n);
  };
  tree_avail_proj.DblClick += [this] { AvailProjDblClick(); };

  tree_design.NodeClick += [this](forms::Node& n) { DesignNodeClick(n); };
  tree_design.Expand += [this](forms::Node& n) {
    tree_design.SetSelectedItem(&n);
    DesignNodeClick(n);
  };
  tree_design.Collapse += [this](forms::Node& n) {
    if (m_design_collapsing) return;
    forms::Node* sel = tree_design.SelectedItem();
    if (!sel || sel->Key() != "Design Modules") {
      m_design_collapsing = true;
      for (forms::Node* c : n.Children())
        if (c->Expanded()) c->SetExpanded(false);
      m_design_collapsing = false;
      tree_design.SetSelectedItem(&n);
    } else {
      sel->SetExpanded(true);
    }
    DesignNodeClick(n);
  };

  tree_project.NodeClick += [this](forms::Node& n) { ProjectNodeClick(n); };
  tree_project.Expand += [this](forms::Node& n) {
    tree_project.SetSelectedItem(&n);
    ProjectNodeClick(n);
  };
  tree_project.Collapse += [this](forms::Node& n) {
    forms::Node* sel = tree_project.SelectedItem();
    if (sel && (sel->Key() == "VBMENUS" || sel->Key() == "Design Modules"))
      sel->SetExpanded(true);
    else
      tree_project.SetSelectedItem(&n);
    ProjectNodeClick(n);
  };
  tree_project.DblClick += [this] { ProjectDblClick(); };

  tree2_project.Expand += [this](forms::Node& n) { DetailsExpand(n); };
  tree2_project.NodeClick += [this](forms::Node& n) { DetailsNodeClick(n); };
  tree2_project.Collapse += [this](forms::Node& n) { DetailsCollapse(n); };
  tree2_project.DblClick += [this] { DetailsDblClick(); };
}

void DesignTviews::FormLoad() {
  m_form_loaded = true;
  appservices::SetStatusText("");
  // The design tools' picture in the title bar, as the maintenance windows
  // of design modules have it.
  Icon = forms::LoadPicture("img_min_des");
  m_first_activate = true;
  AskRemoveModule = true;
  if (forms::MdiForm* frame = appservices::gVoMdiFrame) {
    const forms::Twips bw = Width - ScaleWidth(), bh = Height - ScaleHeight();
    // The frame's inner area is what its bars leave of it.
    const forms::Twips w = frame->ClientWidth() - bw - bh, h = frame->ClientHeight();
    if (w > 0) Width = w;
    if (h > 0) Height = h;
    Left = bw + bh;
    Top = 0;
  }
  m_tree_vmargin = frame_tree_proj.Height - tree_project.Height;
  m_proj_man_tab_vmargin = frame_proj_man.Height - tab_design_tviews.Height;
  m_tab_tree_vmargin = tab_design_tviews.Height - tree_design.Height;
  m_tree_hmargin = frame_tree_proj.Width - tree_project.Width;
  m_tree2_hmargin = frame_tree2_proj.Width - tree2_project.Width;
}

namespace {

forms::MenuItem* MainMenuItem(const std::string& name) {
  forms::MdiForm* frame = appservices::gVoMdiFrame;
  return frame ? dynamic_cast<forms::MenuItem*>(frame->Find(name)) : nullptr;
}

// The start aid or legend window of the open project's kind.
std::string AidWindowOfProject(bool legend) {
  const std::string& type = design::gVsProjectType;
  if (type == "ServerOnly") return legend ? "srv_legend" : "srv_des_aid";
  if (type == "ClientOnly" && WebProject()) return legend ? "web_legend" : "web_des_aid";
  if (type == "ClientOnly") return legend ? "cli_legend" : "cli_des_aid";
  return legend ? "legend" : "design_aid";
}

}  // namespace

void DesignTviews::GuidePanel() {
  guide::GuidePanel(true, [this] { FormActivate(); });
}

void DesignTviews::ToggleAidItem(const std::string& item) {
  if (forms::MenuItem* m = MainMenuItem(item)) m->Click.Invoke();
}

void DesignTviews::CloseAidWindows() {
  const std::pair<const char*, std::array<const char*, 4>> groups[] = {
      {"deslegend_item", {"legend", "srv_legend", "cli_legend", "web_legend"}},
      {"desaid_item", {"design_aid", "srv_des_aid", "cli_des_aid", "web_des_aid"}}};
  for (const auto& [name, windows] : groups) {
    forms::MenuItem* item = MainMenuItem(name);
    if (!item || !item->Checked) continue;
    item->Checked = false;
    for (const char* w : windows) guide::AidWindowNamed(w).Hide();
  }
}

void DesignTviews::SetSplitLimits() {
  m_split_min_x = frame_tree_proj.Left + 500;
  m_split_max_x = std::round(frame_tree2_proj.Left + frame_tree2_proj.Width - 500);
  if (!m_splitter) m_splitter = std::make_unique<appservices::CSplitter>();
  m_splitter->Register(com_split, frame_proj_title.Top, frame_proj_title.Height + frame_tree_proj.Height - 65);
}

void DesignTviews::RegisterSplitPanes() {
  SetSplitLimits();
  m_splitter->Add(tree_project, true, true, false);
  m_splitter->Add(frame_tree_proj, true, true, true);
  m_splitter->Add(frame_proj_title, true, false, true);
  m_splitter->Add(tree2_project, false, true, false);
  m_splitter->Add(frame_tree2_proj, false, true, true);
  m_splitter->Add(frame_proj2_title, false, false, true);
}

void DesignTviews::FormActivate() {
  if (m_first_activate) {
    ArrangeControls();
    com_trash.SetEnabled(false);
    m_own_refresh = true;
    RefreshNavigator();
    m_own_refresh = false;
    if (!tree_generate.Roots().empty()) tree_generate.Remove(tree_generate.Roots().front()->Key());
    InitGenerationTree();
    forms::Screen().SetMousePointer(forms::vbHourglass);
    RegisterSplitPanes();
    nav_status.SimpleText = DefaultHint();
    com_gen_status.SetEnabled(false);
    forms::Screen().SetMousePointer(forms::vbDefault);
  }
  m_first_activate = false;
  if (!Visible()) Show();
  for (bool legend : {true, false}) {
    forms::MenuItem* item = MainMenuItem(legend ? "deslegend_item" : "desaid_item");
    if (item && item->Checked) guide::AidWindowNamed(AidWindowOfProject(legend)).ZOrder();
  }
  appservices::gVsCurrModule = m_curr_module;
  appservices::gVsCurrBuildBlock = m_curr_bblock;
  appservices::WOLK_SetToolbarImages();
}

std::string DesignTviews::DefaultHint() const {
  return VbClientProject()
             ? "Drag a module from the Project Manager to the Project Explorer to include it in the application menu "
               "structure."
             : "Use the New Design Module wizard to include new modules in your project.";
}

void DesignTviews::TabClick() {
  const int tab = tab_design_tviews.SelectedIndex();
  const bool gen = tab == 3;
  for (forms::Control* c : std::initializer_list<forms::Control*>{&com_gen_status, &com_generate, &frame_generate,
                                                                   &tree_generate})
    c->SetVisible(gen);
  tree_avail_proj.SetVisible(tab == 1);
  tree_design.SetVisible(tab == 2);
  if (tab == 1) {
    tree_avail_proj.ZOrder();
    nav_status.SimpleText = "Select a Project and open it with a doubleclick.";
  } else if (tab == 2) {
    tree_design.ZOrder();
    nav_status.SimpleText = DefaultHint();
  } else if (gen) {
    tree_generate.ZOrder();
    nav_status.SimpleText =
        "Drag a module to be code generated from the Project Explorer and drop it in Code Generation.";
  }
}

void DesignTviews::ArrangeControls() {
  const forms::Twips h = ScaleHeight(), w = ScaleWidth();
  auto set = [](forms::Twips& field, forms::Twips value) {
    if (value > 0) field = value;
  };
  set(frame_tree_proj.Height, h - frame_proj_title.Height - nav_status.Height);
  set(tree_project.Height, frame_tree_proj.Height - m_tree_vmargin);
  set(frame_tree2_proj.Height, h - frame_proj2_title.Height - nav_status.Height);
  set(tree2_project.Height, frame_tree2_proj.Height - m_tree_vmargin);
  set(pan_trash.Top, frame_tree_proj.Top + frame_tree_proj.Height - pan_trash.Height);
  set(frame_proj_man.Height, frame_proj_title.Height + frame_tree_proj.Height - 65);
  set(tab_design_tviews.Height, frame_proj_man.Height - m_proj_man_tab_vmargin);
  set(tree_design.Height, tab_design_tviews.Height - m_tab_tree_vmargin);
  set(tree_generate.Height, tree_design.Height - frame_generate.Height - com_generate.Height - 100);
  set(frame_generate.Top, tab_design_tviews.Height - frame_generate.Height - com_generate.Height - 50);
  set(com_generate.Top, frame_generate.Top + frame_generate.Height + 50);
  set(com_gen_status.Top, frame_generate.Top + frame_generate.Height + 50);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&frame_generate, &com_generate, &com_gen_status})
    c->ZOrder();
  // The status bar lies along the bottom of the window.
  set(nav_status.Top, h - nav_status.Height);
  set(nav_status.Width, w);
  const forms::Twips extra = std::trunc(
      (w - tab_design_tviews.Width - frame_tree_proj.Width - com_split.Width - frame_tree2_proj.Width -
       pan_trash.Width) / 2);
  set(frame_tree_proj.Width, frame_tree_proj.Width + extra);
  frame_proj_title.Width = frame_tree_proj.Width;
  set(tree_project.Width, frame_tree_proj.Width - m_tree_hmargin);
  set(com_split.Left, frame_tree_proj.Left + frame_tree_proj.Width - std::trunc(com_split.Width / 2));
  set(frame_tree2_proj.Left, frame_tree_proj.Left + frame_tree_proj.Width);
  set(frame_proj2_title.Left, frame_proj_title.Left + frame_tree_proj.Width);
  set(frame_tree2_proj.Width, frame_tree2_proj.Width + extra);
  frame_proj2_title.Width = frame_tree2_proj.Width;
  set(tree2_project.Width, frame_tree2_proj.Width - m_tree2_hmargin);
  set(pan_trash.Left, frame_tree2_proj.Left + frame_tree2_proj.Width);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&com_aid, &com_legend, &com_hint, &com_refresh,
                                                                   &com_guide})
    set(c->Left, frame_tree2_proj.Left + frame_tree2_proj.Width + 50);
  set(tree_avail_proj.Height, tree_design.Height);
  com_split.ZOrder();  // the bar lies over the panes' border
}

// ---- the module array ---------------------------------------------------------

const ModuleRow* DesignTviews::ModuleInfo(const std::string& module) const {
  const std::string wanted = platform::ToUpperAscii(module);
  if (wanted.empty()) return nullptr;
  for (const ModuleRow& row : m_module_array)
    if (row.module == wanted) return &row;
  return nullptr;
}

void DesignTviews::GetArrayModuleInfo(const std::string& p_module, std::string& p_bblock, std::string& p_status,
                                      std::string& p_menu, std::string& p_descr, std::string& p_lmname,
                                      std::string& p_mcaption, std::string& p_modal, std::string& p_table,
                                      std::string& p_menu_key, int& p_indx, std::string* p_base_server,
                                      std::string* p_mtab_server) const {
  for (std::string* s : {&p_bblock, &p_status, &p_menu, &p_descr, &p_lmname, &p_mcaption, &p_modal, &p_table,
                         &p_menu_key})
    s->clear();
  p_indx = 0;
  const ModuleRow* row = ModuleInfo(p_module);
  if (!row) return;
  p_bblock = row->bblock;
  p_status = row->status;
  p_menu = row->menu;
  p_descr = row->descr;
  p_lmname = row->lmname;
  p_mcaption = row->mcaption;
  p_modal = row->modal;
  p_table = row->table;
  p_menu_key = row->menu_key;
  if (p_base_server) *p_base_server = row->base_server;
  if (p_mtab_server) *p_mtab_server = row->mtab_server;
  p_indx = static_cast<int>(row - m_module_array.data()) + 1;
}

bool DesignTviews::MTABReferenceUsed(const std::string& p_mtab_server, const std::string& p_exclude_module) const {
  const std::string server = platform::ToUpperAscii(p_mtab_server), exclude = platform::ToUpperAscii(p_exclude_module);
  for (const ModuleRow& row : m_module_array)
    if (row.mtab_server == server && row.module != exclude) return true;
  return false;
}

void DesignTviews::SetArrayModuleInfo(const std::string& p_module, const std::string& p_what,
                                      const std::string& p_value) {
  for (ModuleRow& row : m_module_array) {
    if (row.module != p_module) continue;
    if (p_what == "STATUS")
      row.status = p_value;
    else if (p_what == "MENU")
      row.menu = p_value;
    else if (p_what == "DESCR")
      row.descr = p_value;
    else if (p_what == "MENU_CAPTION")
      row.mcaption = p_value;
    else if (p_what == "REMOVE")
      row = ModuleRow{};
    return;
  }
}

std::vector<std::string> DesignTviews::GetChildKeys(forms::Node& node) const {
  std::vector<std::string> keys;
  for (forms::Node* c : node.Children()) keys.push_back(c->Key());
  return keys;
}

void DesignTviews::GetNewConnInfo(std::string& p_from, std::string& p_to) const {
  p_from = m_new_conn_from;
  p_to = m_new_conn_to;
}

DesignTviews& design_tviews() {
  if (!g_window) g_window = std::make_unique<DesignTviews>(appservices::gVoMdiFrame);
  return *g_window;
}

void ResetDesignTviews() { g_window.reset(); }

}  // namespace project_manager
