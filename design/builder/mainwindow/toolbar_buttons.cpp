// The toolbar buttons: their pictures, what a press and a release do, and
// the command of each button; the Help menu and the View menu's aid items.
#include "design/builder/mainwindow/toolbar_buttons.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/info_windows.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/guide/aid_windows.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/main_window.h"
#include "design/builder/mainwindow/project_commands.h"
#include "design/builder/mainwindow/toolbar_layout.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/help.h"
#include "platform/forms/msgbox.h"

namespace mainwindow {

namespace forms = platform::forms;

ToolbarBitmaps::ToolbarBitmaps() : Form("toolbar_bitmaps") {
  Caption = "Toolbar Bitmaps";
  for (const ToolbarButton& b : ToolbarCatalogue())
    for (const char* state : {"_up", "_down", "_disabled"}) {
      const std::string name = std::string("toolbar_img_") + b.picture + state;
      auto image = std::make_unique<forms::Image>(this, name);
      image->Picture = forms::LoadPicture(name);
      images_.push_back(std::move(image));
    }
}

forms::Picture ToolbarBitmaps::PictureOf(const std::string& picture_word, const std::string& state) const {
  auto* image = dynamic_cast<forms::Image*>(Find("toolbar_img_" + picture_word + "_" + state));
  return image ? image->Picture : forms::Picture{};
}

StatusLabel::StatusLabel() : Form("status_label") {
  Caption = "Status Label";
  BorderStyle = 0;
  BorderWidth = BorderHeight = 0;
  ControlBox = false;
  // Shown over the window in front without taking its activation: the
  // field that has the focus there is not left, so its check does not run.
  ShowsWithoutActivation = true;
  Height = 240;
  t_com_label.Move(0, 0, 0, 240);
  t_com_label.BackColor = 0x80FFFF;
  t_com_label.ForeColor = forms::vbWindowText;
  t_com_label.SetVisible(false);
  LoadEvent += [this] {
    Left = gViToolTipLeft;
    if (gViToolTipLeft + gViToolTipWidth > forms::Screen().Width)
      Left -= gViToolTipLeft + gViToolTipWidth - forms::Screen().Width;
    Top = std::max(gViToolTipTop, 0);
    Width = gViToolTipWidth;
    t_com_label.Width = gViToolTipWidth;
    t_com_label.Caption = gVsToolTipText;
    t_com_label.SetVisible(true);
    appservices::gVsToolTipShown = "Y";
  };
}

std::string ToolbarDescription(const ToolbarButton& b) {
  const std::string status = b.status;
  return std::string_view(b.word) == "Attributes" ? status.substr(1) : status;
}

namespace {

// The window of a View aid item, by the open project for the design items.
std::string AidWindowOf(const std::string& item) {
  const std::string& type = design::gVsProjectType;
  const bool web = guide::WebClientProject();
  if (item == "workaid_item") return "wflow_aid";
  if (item == "dictaid_item") return "dict_aid";
  if (item == "dictlegend_item") return "dict_legend";
  if (item == "desaid_item")
    return type == "ClientOnly"   ? (web ? "web_des_aid" : "cli_des_aid")
           : type == "ServerOnly" ? "srv_des_aid"
                                  : "design_aid";
  return type == "ClientOnly" ? (web ? "web_legend" : "cli_legend") : type == "ServerOnly" ? "srv_legend" : "legend";
}

void SelectTab(forms::TabStrip& tabs, int tab) {
  try {
    tabs.Select(tab);
  } catch (const forms::RuntimeError&) {
  }
}

}  // namespace

void MainMenu::ToggleAid(const std::string& item, const std::string& button, int only_row) {
  forms::MenuItem& menu = M(item);
  guide::AidWindow& window = guide::AidWindowNamed(AidWindowOf(item));
  const ToolbarButton* b = button.empty() ? nullptr : ToolbarButtonNamed(button);
  const bool show = !menu.Checked;
  if (show)
    window.Show();
  else
    window.Hide();
  menu.Checked = show;
  if (!b) return;
  for (int row = 0; row < 2; ++row)
    if (only_row < 0 || row == only_row)
      ToolbarImage(b->control, row).Picture = bitmaps_->PictureOf(b->picture, show ? "down" : "up");
}

void MainMenu::ToolbarPress(const ToolbarButton& b, int row, forms::Twips x) {
  const std::string word = std::string(b.control).substr(12);
  const bool toggle = word == "new_record" || word == "undo" || word == "attributes";
  if (word != "save" && word != "attributes") appservices::gVsSkipFieldCheck = "Y";
  forms::Image& image = ToolbarImage(b.control, row);
  if (gVsToolbarCustomizing == "Y") {
    gVfDragOffsetX = x;
    image.Drag(1);
    return;
  }
  if (image.Picture == bitmaps_->PictureOf(b.picture, "disabled")) return;
  if (toggle && image.Picture != bitmaps_->PictureOf(b.picture, "up"))
    image.Picture = bitmaps_->PictureOf(b.picture, "up");
  else
    image.Picture = bitmaps_->PictureOf(b.picture, "down");
}

void MainMenu::ToolbarRelease(const ToolbarButton& b, int row) {
  const std::string word = std::string(b.control).substr(12);
  forms::Image& image = ToolbarImage(b.control, row);
  if (gVsToolbarCustomizing == "Y") return;
  if (image.Picture == bitmaps_->PictureOf(b.picture, "disabled")) return;
  if (word == "new_record" || word == "undo" || word == "attributes") {
    appservices::WOLK_ResetStatusBar("ALL");
    const char* item = word == "undo" ? "workaid_item" : word == "new_record" ? "dictaid_item" : "desaid_item";
    return ToggleAid(item, b.control, row);
  }
  image.Picture = bitmaps_->PictureOf(b.picture, "up");
  appservices::WOLK_ResetStatusBar("ALL");
  auto& design_win = project_manager::design_tviews();
  auto& dict = dictionary_manager::dict_tviews();
  auto click = [this](const char* item) { return [this, item] { M(item).Click.Invoke(); }; };
  auto design_word = [&design_win](const char* w) { return [&design_win, w] { design_win.PopupAction(w); }; };
  auto dict_word = [&dict](const char* w) { return [&dict, w] { dict.DictPopupAction(w); }; };
  auto show_tab = [](forms::Form& window, forms::TabStrip& tabs, int tab) {
    return [&window, &tabs, tab] {
      window.Show();
      SelectTab(tabs, tab);
    };
  };
  // vbent, tloc and format start the Visual Basic tools through the menu
  // items that choose them.
  const std::map<std::string, std::function<void()>> commands = {
      {"vbent", click("openvb_m_item")},
      {"tloc", click("dicvb432_m_item")},
      {"format", click("dicmk_m_item")},
      {"first", click("file_com_first")},
      {"prev", click("file_com_prev")},
      {"next", click("file_com_next")},
      {"last", click("file_com_last")},
      {"close", click("file_com_close")},
      {"help", click("help_com_help")},
      {"save", show_tab(design_win, design_win.tab_design_tviews, 3)},
      {"exesrv", show_tab(design_win, design_win.tab_design_tviews, 2)},
      {"next_page", show_tab(dict, dict.tab_dict_tviews, 1)},
      {"vbrun", show_tab(dict, dict.tab_dict_tviews, 2)},
      {"menu", click("prjup_m_item")},
      {"vbproj", [] { ShowAddModuleWizard(); }},
      {"connections", [] { ShowNewModuleWizard(); }},
      {"lov", design_word("STATUS_GEN")},
      {"prop", design_word("DMDET_PROPERTIES")},
      {"form", design_word("DMDET_DEFINE_FORM")},
      {"table", dict_word("TWDET_PROPERTIES_TABLE")},
      {"view", dict_word("TWDET_PROPERTIES_VIEW")},
      {"domain", dict_word("TWDET_PKEY")},
      {"mess", dict_word("TWDET_VCOLS")},
  };
  if (auto it = commands.find(word); it != commands.end()) it->second();
}

void MainMenu::ToolbarHover(const ToolbarButton& b, int row, forms::Twips x, forms::Twips y) {
  forms::Image& image = ToolbarImage(b.control, row);
  if (gVsToolbarCustomizing == "Y") return;
  gViToolTipLeft = static_cast<int>(x + image.Left);
  gViToolTipTop = tool_bar[row].Align == 2 ? static_cast<int>(ClientHeight() - 300) : static_cast<int>(y - 100);
  if (status_bar_info.Caption == b.status) return;
  appservices::WOLK_ResetStatusBar("IMAGE");
  status_bar_info.Caption = b.status;
  gVsToolTipText = b.tip;
  toolbar_timer[row].SetEnabled(true);
}

void MainMenu::ToolbarTimerTick(int row) {
  if (appservices::gVsToolTipShown != "Y") {
    gViToolTipWidth = 90 * static_cast<int>(gVsToolTipText.size());
    if (appservices::gVsShowTooltips != "Y")
      toolbar_timer[row].SetEnabled(false);
    else
      status_label_->Show();
  }
  toolbar_timer[row].SetInterval(50);
}

void MainMenu::WireToolbarButtons() {
  status_label_ = std::make_unique<StatusLabel>();
  status_label_->SetOwnerForm(this);
  for (int row = 0; row < 2; ++row) {
    toolbar_timer[row].TimerEvent += [this, row] { ToolbarTimerTick(row); };
    tool_bar[row].MouseMove +=
        [](int, int, forms::Twips, forms::Twips) { appservices::WOLK_ResetStatusBar("TOOLBAR"); };
  }
  for (const ToolbarButton& b : ToolbarCatalogue()) {
    image_by_name_.at(b.control)->Wire([this, &b](forms::Image& image) {
      image.Tag = b.control;
      const int row = image.index();
      image.MouseDown += [this, &b, row](int, int, forms::Twips x, forms::Twips) { ToolbarPress(b, row, x); };
      image.MouseUp += [this, &b, row](int, int, forms::Twips, forms::Twips) { ToolbarRelease(b, row); };
      image.MouseMove += [this, &b, row](int, int, forms::Twips x, forms::Twips y) { ToolbarHover(b, row, x, y); };
      image.DragDrop += [this, &image, row](forms::Control& source, forms::Twips x, forms::Twips) {
        DropOnRow(row, source, x + image.Left);
      };
    });
  }
  for (int row = 0; row < 2; ++row)
    tool_bar[row].DragDrop +=
        [this, row](forms::Control& source, forms::Twips x, forms::Twips) { DropOnRow(row, source, x); };
  for (const char* item : {"workaid_item", "dictaid_item", "dictlegend_item", "desaid_item", "deslegend_item"}) {
    const std::string i = item;
    const std::string button = i == "workaid_item"   ? "toolbar_img_undo"
                               : i == "dictaid_item" ? "toolbar_img_new_record"
                               : i == "desaid_item"  ? "toolbar_img_attributes"
                                                     : "";
    M(item).Click += [this, i, button] { ToggleAid(i, button, -1); };
  }
}

void MainMenu::WireHelpMenu() {
  auto help_file = [](const char* file) { return appservices::gVsWolkExeDir + "\\" + file; };
  auto at_context = [this, help_file](const char* file, int context) {
    forms::App().HelpFile = help_file(file);
    HelpContextID = context;
    forms::ShowHelp(forms::App().HelpFile, context);
  };
  M("contents_item").Click += [at_context] { at_context("WOLKHELP.HLP", 10); };
  M("jobaids_item").Click += [at_context] { at_context("WOLKHELP.HLP", 3501); };
  M("getstart_item").Click += [at_context] { at_context("FENOLT.HLP", 16001); };
  M("tutor_item").Click += [at_context] { at_context("FENOLT.HLP", 11001); };
  auto search = [this, help_file] {
    forms::App().HelpFile = help_file("WOLKHELP.HLP");
    HelpContextID = 10;
    forms::ShowHelpKeyword(forms::App().HelpFile, "");
  };
  M("search_item").Click += search;
  M("index_item").Click += search;
  M("wflow_info").Click += [] {
    appservices::EnterBuilder window;
    window.Show(forms::vbModal);
  };
  M("avhelp_item").Click += [] {
    appservices::AvailHelp window;
    window.Show(forms::vbModal);
  };
  M("about_item").Click += [] {
    appservices::HlpAbout window;
    window.Show(forms::vbModal);
  };
  M("mts_item").Click += [] {
    const std::string two = "\r\n\r\n", one = "\r\n";
    forms::MsgBox(
        "The application code generated by PRAVIK, supports the use of MTS (Microsoft Transaction Server) and/or "
        "remote OLE Servers." +
            two + "For ServerOnly and ClientOnly projects:" + two +
            "1. Enter 'Project Options' available from the Project menu." + one +
            "2. Optionally, check the 'Compile for the use of MTS, Microsoft Transaction Server' option for the "
            "project." +
            one +
            "3. Additional help information is available by pressing the 'MTS Implementation Information' button." +
            two + "For ClientAndServer projects:" + two +
            "1. Enter 'Copy and Split Project into Client/Server/MTS' available from the Project menu." + one +
            "2. Optionally, check the 'Use MTS, Microsoft Transaction Server' option before splitting the project." +
            one +
            "3. Additional help information is available by pressing the 'MTS Implementation Information' button.",
        forms::vbInformation | forms::vbOKOnly, "MTS and Remote OLE Server Support");
  };
}

}  // namespace mainwindow
