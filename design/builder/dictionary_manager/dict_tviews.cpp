#include "design/builder/dictionary_manager/dict_tviews.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <memory>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/appservices/splitter.h"
#include "design/builder/guide/aid_windows.h"
#include "design/builder/guide/choosers_hints.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/views.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace dictionary_manager {

namespace forms = platform::forms;

namespace {
std::unique_ptr<DictTviews> g_window;

forms::MenuItem* MainMenuItem(const std::string& name) {
  forms::MdiForm* frame = appservices::gVoMdiFrame;
  return frame != nullptr ? dynamic_cast<forms::MenuItem*>(frame->Find(name)) : nullptr;
}
}  // namespace

std::function<forms::MenuItem&(const std::string&)> gPopupMenuItem;

namespace {
const char* const kImages[] = {"PROJECT",   "LEAF",        "NEW_ITEM",        "GENERATE",   "LEAF_DRAG", "NO_DROP",
                               "LEGEND",    "DICTIONARY",  "VIEW",            "TABLE",      "DOMAIN",    "FORMAT",
                               "COMBOBOX",  "ADD_TABLE",   "COLUMN",          "PKEY",       "PROJOPTIONS",
                               "CONN_TABLE", "CONN_TABLE_DRAG", "MAKE_DLL",   "TABLE_DRAG", "LEAF_PKEY",
                               "TABLE_ALTERED", "TABLE_GENERATING", "LOCALWKSP", "ADD_TLOC", "CONN_TABLE_RED"};
constexpr forms::Twips kTabRowHeight = 360, kTabDesignHeight = 5100;
const char* const kDragHint =
    "Drag a Table/View from the Dictionary Manager to the Relationships Explorer to create a new table relationship.";
}  // namespace

DictTviews::DictTviews(forms::MdiForm* frame) : Form("dict_tviews", frame) {
  KeyPreview = true;
  // A view field carried over from its changed source column changes the
  // view in the dictionary object when the view is one of its tables.
  design::SetViewChangeMarker([this](const std::string& view) { MarkOLEServerChanged(view); });
  for (const char* key : kImages) imgl_dict_tviews.Add(key, forms::LoadPicture(key));
  img_no_drop.Picture = forms::LoadPicture("NO_DROP");
  tab_dict_tviews.Add("DICTMAN", "Dictionary Manager").tool_tip = "Dictionary Manager";
  tab_dict_tviews.Add("DICTDLL", "OLE Server").tool_tip = "Dictionary OLE Server";
  // The design places; the panes follow the window's size once shown.
  frame_dictman.Move(0, 45, 3075, 5280);
  // The tab strip's page is the trees' place: the strip itself holds only
  // its row of tabs, so that the trees on it take the clicks.
  tab_dict_tviews.Move(90, 90, 2895, kTabRowHeight);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&tab_dict_tviews, &tree_dictman, &tree_dictdll,
                                                                  &frame_dictdll, &com_generate, &com_gen_status})
    c->SetContainer(&frame_dictman);
  tree_dictman.Move(135, 450, 2790, 4695);
  tree_dictdll.Move(135, 450, 2790, 3240);
  frame_dictdll.Move(135, 3780, 2790, 945);
  frame_dictdll.Caption = "Code Generation Options";
  opt_templates.SetContainer(&frame_dictdll);
  opt_templates.Move(135, 225, 2565, 345);
  opt_templates.Caption = "Use Form and Code Template";
  opt_sourcecode.SetContainer(&frame_dictdll);
  opt_sourcecode.Move(135, 540, 2265, 345);
  opt_sourcecode.Caption = "Use Existing Source Code";
  opt_sourcecode.SetValue(true);
  com_generate.Move(135, 4770, 1380, 360);
  com_gen_status.Move(1575, 4770, 1335, 360);
  com_split.Move(5985, 45, 105, 5280);
  frame_relships.Move(3105, 45, 2940, 375);
  frame_relships.Caption = " Relationships Explorer";
  frame_tree_relships.Move(3105, 360, 2940, 4995);
  tree_relships.SetContainer(&frame_tree_relships);
  tree_relships.Move(90, 90, 2760, 4800);
  frame_twdetails.Move(6030, 45, 2940, 375);
  frame_twdetails.Caption = " Table/View Details";
  frame_tree_twdetails.Move(6030, 360, 2940, 4995);
  tree_twdetails.SetContainer(&frame_tree_twdetails);
  tree_twdetails.Move(90, 90, 2760, 4800);
  com_guide.Move(9045, 405, 735, 375);
  com_guide.Caption = "GuideMe";
  com_aid.Move(9045, 855, 735, 375);
  com_aid.Caption = "Start&Aid";
  com_hint.Move(9045, 1305, 735, 375);
  com_hint.Caption = "H&ints";
  com_legend.Move(9045, 1755, 735, 375);
  com_legend.Caption = "&Legend";
  com_refresh.Move(9045, 2205, 735, 375);
  com_refresh.Caption = "&Refresh";
  pan_trash.Move(9000, 4455, 885, 855);
  com_trash.SetContainer(&pan_trash);
  // A trash can: the drop target of every removal.
  com_trash.Picture = forms::LoadPicture("trash");
  com_trash.Move(165, 180, 435, 480);
  // The picture holder of the "no drop" drag icon is never shown.
  img_no_drop.Move(9135, 3240, 480, 480);
  img_no_drop.SetVisible(false);
  nav_status.Move(0, 5355, 9930, 300);
  nav_status.Style = 1;
  com_generate.Caption = "S&tart Generation";
  com_gen_status.Caption = "Sh&ow Status...";
  // The second page shows once its tab is chosen.
  for (forms::Control* c : std::initializer_list<forms::Control*>{&tree_dictdll, &frame_dictdll, &com_generate,
                                                                  &com_gen_status})
    c->SetVisible(false);

  FillDictDllTree(false);
  WireOleServerTree();
  com_generate.Click += [this] { StartDictGeneration(); };
  com_gen_status.Click += [this] { ShowDictGenStatus(); };

  LoadEvent += [this] {
    Caption = "Dictionary Manager";
    // The dictionary's picture of the builder's bitmaps.
    Icon = forms::LoadPicture("img_min_dict");
    loaded_once_ = true;
    design::SetStatusBarInfo("");
    if (appservices::gVoMdiFrame != nullptr) {
      const forms::Twips frame_w = Width - ScaleWidth(), frame_h = Height - ScaleHeight();
      // The frame's inner area is what its bars leave of it.
      const forms::Twips w = appservices::gVoMdiFrame->ClientWidth() - frame_w - frame_h;
      const forms::Twips h = appservices::gVoMdiFrame->ClientHeight() - frame_h;
      if (w > 0 && h > 0) Move(0, frame_h, w, h);
    }
    mVbFirstActivate = true;
    tree_margin_v_ = frame_tree_relships.Height - tree_relships.Height;
    tab_margin_v_ = kTabDesignHeight - tree_dictman.Height;
    dict_frame_margin_v_ = frame_dictman.Height - kTabDesignHeight;
    rel_tree_margin_h_ = frame_tree_relships.Width - tree_relships.Width;
    det_tree_margin_h_ = frame_tree_twdetails.Width - tree_twdetails.Width;
  };
  Resize += [this] {
    if (mVbFirstActivate) return;
    ArrangePanes();
    InitSplitter(false);
  };
  Activate += [this] {
    if (mVbFirstActivate) FirstActivation();
    mVbFirstActivate = false;
    if (!Visible()) Show();
    for (auto [item, aid] : {std::pair{"dictlegend_item", "dict_legend"}, std::pair{"dictaid_item", "dict_aid"}})
      if (const forms::MenuItem* m = MainMenuItem(item); m != nullptr && m->Checked)
        guide::AidWindowNamed(aid).ZOrder();
    appservices::gVsCurrTable = mVsDetailTable;
    appservices::gVsCurrView = mVsDetailView;
    appservices::WOLK_SetToolbarImages();
    appservices::WOLK_ShowCurrTable();
  };
  QueryUnload += [this](bool& cancel, int mode) {
    if (mode != forms::vbFormControlMenu) return;
    Hide();
    cancel = true;
    SetStatus("");
  };
  UnloadEvent += [this](bool&) {
    mVoSplitter.reset();
    loaded_once_ = false;
  };
  KeyDown += [this](int& key, int shift) {
    if (key == forms::vbKeyF1) appservices::glo_showHelpTopic("dict_manager");
    if (key == 71 && (shift & forms::vbAltMask) != 0) GuideMe();
  };
  MouseMove += [](int, int, forms::Twips, forms::Twips) { appservices::WOLK_ResetStatusBar("ALL"); };
  com_refresh.Click += [this] { DictRefreshNavigator(); };
  // Start Aid, Legend and Hints act when the button goes down.
  appservices::WirePressButton(com_aid, pressed_, [this] { ToggleAid("dictaid_item"); });
  appservices::WirePressButton(com_legend, pressed_, [this] { ToggleAid("dictlegend_item"); });
  appservices::WirePressButton(com_hint, pressed_, [] { guide::ShowHints(false); });
  com_guide.MouseDown += [this](int, int, forms::Twips, forms::Twips) { GuideMe(); };
  com_split.MouseDown += [this](int, int, forms::Twips, forms::Twips) { mVbSplitMoving = true; };
  com_split.MouseMove += [this](int, int, forms::Twips x, forms::Twips) {
    if (!mVbSplitMoving) return;
    const int left = static_cast<int>(std::lround(x + com_split.Left - com_split.Width / 2));
    if (mViSplitMinLeft < left && left < mViSplitMaxLeft) com_split.Left = left;
  };
  com_split.MouseUp += [this](int, int, forms::Twips, forms::Twips) {
    if (mVoSplitter) mVoSplitter->Split();
    mVbSplitMoving = false;
    try {
      tree_relships.SetFocus();
    } catch (...) {
    }
  };
  tab_dict_tviews.Click += [this] { ShowTab(tab_dict_tviews.SelectedIndex()); };
  for (forms::Control* c : std::initializer_list<forms::Control*>{&tab_dict_tviews, &com_split})
    c->DragOver += [this](forms::Control& source, forms::Twips, forms::Twips, int) {
      SetStatus("");
      if (Dragging()) RefuseDrag(source);
    };

  // The dictionary objects tree.
  tree_dictman.Collapse += [this](forms::Node& n) { DictManCollapse(n); };
  tree_dictman.Expand += [this](forms::Node& n) { DictManExpand(n); };
  tree_dictman.NodeClick += [this](forms::Node& n) { DictManNodeClick(n); };
  tree_dictman.DblClick += [this] { DictManDblClick(); };
  tree_dictman.KeyDown += [this](int& key, int) {
    forms::Node* n = tree_dictman.SelectedItem();
    if (key != forms::vbKeyDelete || n == nullptr || TreeDictManIdentity(*n).type != "OBJECT") return;
    mVbDictObjectDrag = true;
    TrashCanDrop(tree_dictman);
  };
  tree_dictman.MouseDown += [this](int button, int, forms::Twips x, forms::Twips y) { DictManPopup(button, x, y); };
  tree_dictman.MouseMove += [this](int button, int, forms::Twips x, forms::Twips y) {
    StartDrag(tree_dictman, button, x, y, mVbDictObjectDrag, mVbDictObjectDrag || mVbRelTableDrag || mVbColumnDrag,
              [](forms::Node& n) { return TreeDictManIdentity(n).type == "OBJECT" ? "LEAF_DRAG" : ""; });
  };
  tree_dictman.DragOver += [this](forms::Control& source, forms::Twips x, forms::Twips y, int) {
    if (mVbDictObjectDrag) {
      forms::Node* n = tree_dictman.HitTest(x, y);
      if (n == nullptr || n != tree_dictman.SelectedItem()) RefuseDrag(source);
      else if (TreeDictManIdentity(*n).type == "OBJECT") source.DragIcon = imgl_dict_tviews.Get("LEAF_DRAG");
    }
    if (mVbRelTableDrag || mVbColumnDrag) RefuseDrag(source);
    if (!mVbDictObjectDrag && !mVbRelTableDrag && !mVbColumnDrag) SetStatus("");
  };
  tree_dictman.DragDrop += [this](forms::Control&, forms::Twips, forms::Twips) { EndDrop(); };

  // The relationships explorer.
  tree_relships.NodeClick += [this](forms::Node& n) { RelShipsNodeClick(n); };
  tree_relships.Expand += [this](forms::Node& n) {
    if (mVbRelTreeRebuilding) return;
    tree_relships.SetSelectedItem(&n);
    RelShipsNodeClick(n);
  };
  tree_relships.Collapse += [this](forms::Node& n) {
    forms::Node* selected = tree_relships.SelectedItem();
    if (selected != nullptr && selected->Key() == "#")
      selected->SetExpanded(true);
    else
      tree_relships.SetSelectedItem(&n);
    RelShipsNodeClick(n);
  };
  tree_relships.KeyDown += [this](int& key, int) {
    forms::Node* n = tree_relships.SelectedItem();
    if (key != forms::vbKeyDelete || n == nullptr || TreeRelShipsIdentity(*n).type != "CONN_TABLE") return;
    mVbRelTableDrag = true;
    TrashCanDrop(tree_relships);
  };
  tree_relships.DblClick += [this] {
    forms::Node* n = tree_relships.SelectedItem();
    if (n == nullptr) return;
    const std::string type = TreeRelShipsIdentity(*n).type;
    if (type == "RSHIP_ROOT")
      forms::MsgBox("Nothing to expand.", forms::vbOKOnly, design::gVsAppTitle);
    else if ((type == "TABLE_ROOT" || type == "CONN_TABLE") && n->ChildrenCount() == 0)
      forms::MsgBox("If you intend to edit this Table/View, please use the Table/View Details (rightmost) window.",
                    forms::vbOKOnly, design::gVsAppTitle);
  };
  tree_relships.MouseDown += [this](int button, int, forms::Twips x, forms::Twips y) { RelShipsPopup(button, x, y); };
  tree_relships.MouseMove += [this](int button, int, forms::Twips x, forms::Twips y) {
    StartDrag(tree_relships, button, x, y, mVbRelTableDrag, Dragging(), [](forms::Node& n) {
      const std::string type = TreeRelShipsIdentity(n).type;
      return type == "TABLE_ROOT" ? "TABLE_DRAG" : type == "CONN_TABLE" ? "CONN_TABLE_DRAG" : "";
    });
  };
  tree_relships.DragOver += [this](forms::Control& source, forms::Twips x, forms::Twips y, int) {
    RelShipsDragOver(source, x, y);
  };
  tree_relships.DragDrop += [this](forms::Control& source, forms::Twips, forms::Twips) { RelShipsDrop(source); };

  // The details tree.
  tree_twdetails.NodeClick += [this](forms::Node& n) { TWDetailsNodeClick(n); };
  tree_twdetails.Expand += [this](forms::Node& n) { TWDetailsExpand(n); };
  tree_twdetails.Collapse += [this](forms::Node& n) { TWDetailsCollapse(n); };
  tree_twdetails.DblClick += [this] { TWDetailsDblClick(); };
  tree_twdetails.KeyDown += [this](int& key, int) {
    forms::Node* n = tree_twdetails.SelectedItem();
    if (key != forms::vbKeyDelete || n == nullptr || TWDetailsIdentity(*n).type != "COLUMN") return;
    mVbColumnDrag = true;
    TrashCanDrop(tree_twdetails);
  };
  tree_twdetails.MouseDown += [this](int button, int, forms::Twips x, forms::Twips y) { TWDetailsPopup(button, x, y); };
  tree_twdetails.MouseMove += [this](int button, int, forms::Twips x, forms::Twips y) {
    StartDrag(tree_twdetails, button, x, y, mVbColumnDrag, Dragging(),
              [](forms::Node& n) { return TWDetailsIdentity(n).type == "COLUMN" ? "LEAF_DRAG" : ""; });
  };
  tree_twdetails.DragOver += [this](forms::Control& source, forms::Twips x, forms::Twips y, int) {
    if (mVbColumnDrag) {
      forms::Node* n = tree_twdetails.HitTest(x, y);
      if (n == nullptr || n != tree_twdetails.SelectedItem()) RefuseDrag(source);
      else if (TWDetailsIdentity(*n).type == "COLUMN") source.DragIcon = imgl_dict_tviews.Get("LEAF_DRAG");
    }
    if (mVbDictObjectDrag || mVbRelTableDrag || mVbOleTableDrag) RefuseDrag(source);
    if (!Dragging()) SetStatus("");
  };
  tree_twdetails.DragDrop += [this](forms::Control&, forms::Twips, forms::Twips) { EndDrop(); };

  // The trash can.
  com_trash.DragOver += [this](forms::Control& source, forms::Twips, forms::Twips, int) { TrashCanDragOver(source); };
  com_trash.DragDrop += [this](forms::Control& source, forms::Twips, forms::Twips) { TrashCanDrop(source); };
  pan_trash.DragOver += [this](forms::Control& source, forms::Twips, forms::Twips, int) {
    SetStatus("");
    if (Dragging()) RefuseDrag(source);
  };
  pan_trash.MouseMove += [this](int button, int, forms::Twips, forms::Twips) {
    if (button != forms::vbLeftButton) com_trash.SetEnabled(false);
  };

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

DictTviews::~DictTviews() { design::SetViewChangeMarker(nullptr); }

void DictTviews::InitSplitter(bool panes) {
  mViSplitMinLeft = static_cast<int>(std::lround(frame_tree_relships.Left + 500));
  mViSplitMaxLeft = static_cast<int>(std::lround(frame_tree_twdetails.Left + frame_tree_twdetails.Width - 500));
  if (!mVoSplitter) {
    if (!panes) return;
    mVoSplitter = std::make_unique<appservices::CSplitter>();
  }
  mVoSplitter->Register(com_split, static_cast<int>(frame_relships.Top),
                        static_cast<int>(frame_relships.Height + frame_tree_relships.Height - 65));
  if (!panes) return;
  mVoSplitter->Add(tree_relships, true, true, false);
  mVoSplitter->Add(frame_tree_relships, true, true, true);
  mVoSplitter->Add(frame_relships, true, false, true);
  mVoSplitter->Add(tree_twdetails, false, true, false);
  mVoSplitter->Add(frame_tree_twdetails, false, true, true);
  mVoSplitter->Add(frame_twdetails, false, false, true);
}

void DictTviews::ToggleAid(const std::string& item) {
  // The View menu's item shows or hides the window, sets its check mark
  // and, for the start aid, the toolbar button's picture.
  if (forms::MenuItem* menu = MainMenuItem(item)) menu->Click.Invoke();
}

void DictTviews::GuideMe() {
  guide::GuidePanel(false, [this] { Activate.Invoke(); });
}

void DictTviews::ArrangePanes() {
  auto set = [](forms::Twips& field, forms::Twips value) {
    if (value > 0) field = value;
  };
  const forms::Twips sh = ScaleHeight(), sw = ScaleWidth();
  set(frame_tree_relships.Height, sh - frame_relships.Height - nav_status.Height);
  set(tree_relships.Height, frame_tree_relships.Height - tree_margin_v_);
  set(frame_tree_twdetails.Height, sh - frame_twdetails.Height - nav_status.Height);
  set(tree_twdetails.Height, frame_tree_twdetails.Height - tree_margin_v_);
  set(pan_trash.Top, frame_tree_relships.Top + frame_tree_relships.Height - pan_trash.Height);
  set(frame_dictman.Height, frame_relships.Height + frame_tree_relships.Height - 65);
  const forms::Twips page = frame_dictman.Height - dict_frame_margin_v_;
  set(tree_dictman.Height, page - tab_margin_v_);
  set(tree_dictdll.Height, tree_dictman.Height - frame_dictdll.Height - com_generate.Height - 100);
  set(frame_dictdll.Top, page - frame_dictdll.Height - com_generate.Height - 50);
  set(com_generate.Top, frame_dictdll.Top + frame_dictdll.Height + 50);
  set(com_gen_status.Top, frame_dictdll.Top + frame_dictdll.Height + 50);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&frame_dictdll, &com_generate, &com_gen_status})
    c->ZOrder();
  // Whole twips, halved towards zero.
  const forms::Twips extra = static_cast<forms::Twips>(
      std::lround(sw - tab_dict_tviews.Width - frame_tree_relships.Width - com_split.Width -
                  frame_tree_twdetails.Width - pan_trash.Width) /
      2);
  set(frame_tree_relships.Width, frame_tree_relships.Width + extra);
  set(frame_relships.Width, frame_tree_relships.Width);
  set(tree_relships.Width, frame_relships.Width - rel_tree_margin_h_);
  set(com_split.Left, frame_tree_relships.Left + frame_tree_relships.Width - com_split.Width / 2);
  set(frame_tree_twdetails.Left, frame_tree_relships.Left + frame_tree_relships.Width);
  set(frame_twdetails.Left, frame_relships.Left + frame_tree_relships.Width);
  // The right tree leaves room for the trash can inside the window.
  set(frame_tree_twdetails.Width,
      std::min(frame_tree_twdetails.Width + extra, sw - pan_trash.Width - frame_tree_twdetails.Left));
  set(frame_twdetails.Width, frame_tree_twdetails.Width);
  set(tree_twdetails.Width, frame_tree_twdetails.Width - det_tree_margin_h_);
  set(pan_trash.Left, frame_tree_twdetails.Left + frame_tree_twdetails.Width);
  // The status bar lies along the bottom of the window (a pixel above its
  // edge, which the window's rounding to pixels may take).
  set(nav_status.Top, sh - nav_status.Height - 15);
  set(nav_status.Width, sw);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&com_aid, &com_legend, &com_hint, &com_refresh,
                                                                  &com_guide})
    set(c->Left, frame_tree_twdetails.Left + frame_tree_twdetails.Width + 50);
}

void DictTviews::FirstActivation() {
  ArrangePanes();
  com_trash.SetEnabled(false);
  DictRefreshNavigator();
  for (forms::Node* root : std::vector<forms::Node*>(tree_dictdll.Roots())) tree_dictdll.Remove(root->Key());
  FillDictDllTree();
  forms::Screen().SetMousePointer(forms::vbHourglass);
  InitSplitter(true);
  SetStatus(kDragHint);
  com_gen_status.SetEnabled(false);
  forms::Screen().SetMousePointer(forms::vbDefault);
}

void DictTviews::ShowTab(int index) {
  if (index == 1) {
    for (forms::Control* c : std::initializer_list<forms::Control*>{&com_gen_status, &com_generate, &frame_dictdll,
                                                                    &tree_dictdll})
      c->SetVisible(false);
    tree_dictman.SetVisible(true);
    tree_dictman.ZOrder();
    SetStatus(kDragHint);
  } else if (index == 2) {
    tree_dictman.SetVisible(false);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&com_gen_status, &com_generate, &frame_dictdll,
                                                                    &tree_dictdll})
      c->SetVisible(true);
    tree_dictdll.ZOrder();
    SetStatus("Drag a Table/View from the Relationships Explorer and drop it in the Dictionary OLE Server.");
  }
}

void DictTviews::DictRefreshNavigator() {
  ++refreshes_;
  forms::Screen().SetMousePointer(forms::vbHourglass);
  SetStatus("Refreshing the Dictionary Manager...");
  // Seen before the reading below, which lets no event run.
  Refresh();
  mVtRelPairs.clear();
  LoadDictObjects();
  CloseRelPairs();
  if (tree_relships.Exists("#")) tree_relships.Remove("#");
  FillRelShipsTree();
  if (!tree_dictman.Roots().empty()) tree_dictman.Remove(tree_dictman.Roots().front()->Key());
  FillDictManTree();
  InitTWDetails("", "", false, "");
  SetStatus("");
  forms::Screen().SetMousePointer(forms::vbDefault);
}

void DictTviews::EndDrop() {
  ClearDragFlags();
  com_trash.SetEnabled(false);
  SetStatus("");
}

void DictTviews::RefuseDrag(forms::Control& source) {
  source.DragIcon = img_no_drop.Picture;
  SetStatus(mVsDragStatusText);
}

void DictTviews::StartDrag(forms::TreeView& tree, int button, forms::Twips x, forms::Twips y, bool& flag,
                           bool blocked, const std::function<std::string(forms::Node&)>& icon) {
  appservices::WOLK_ResetStatusBar("ALL");
  if (button != forms::vbLeftButton) {
    ClearDragFlags();
    return;
  }
  if (blocked) return;
  forms::Node* n = tree.HitTest(x, y);
  if (n == nullptr) return;
  tree.SetSelectedItem(n);
  const std::string picture = icon(*n);
  if (picture.empty()) return;
  try {
    tree.DragIcon = imgl_dict_tviews.Get(picture);
    flag = true;
    com_trash.SetEnabled(true);
    tree.Drag(forms::vbBeginDrag);
    mVsDragStatusText = nav_status.SimpleText;
  } catch (...) {
  }
}

DictTviews& dict_tviews() {
  if (!g_window) g_window = std::make_unique<DictTviews>(appservices::gVoMdiFrame);
  return *g_window;
}

void ResetDictTviews() { g_window.reset(); }

}  // namespace dictionary_manager
