// The builder's main window MAINMENU: the MDI frame in which every other
// window of the builder opens. Its Load runs the whole start-up (settings
// file, dataset, options, toolbars, project choice, managers); its close
// asks the exit question and the pending-work questions. Its menus forward
// record commands to the active child window or to the form that opened
// one of its popup menus, and recompute their items when they open; its
// two toolbar rows carry every one of the 26 buttons, laid out from the
// settings file.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"
#include "platform/forms/menu.h"

namespace mainwindow {

// Hands the Dictionary Manager the procedures of the table, view, domain,
// format and combo box forms, and takes them back.
void InstallDictManagerProcedures();
void RemoveDictManagerProcedures();

// The questions asked before an action that would leave pending work
// behind: which steps run and the closing question.
struct PendingWorkVariant {
  bool generation_list = true;     // step 1
  bool dictionary_changed = true;  // step 2
  bool unconfirmed = true;         // step 3
  bool dictionary_state = true;    // step 4
  bool server_library = true;      // step 5
  bool long_first_sentence = false;
  std::string closing;  // "Do you still want to exit ?"
};
PendingWorkVariant ExitVariant();

class TbarButtonDrag;
class CurrDbView;
class StatusLabel;
class ToolbarBitmaps;
struct ToolbarButton;

class MainMenu : public platform::forms::MdiForm {
 public:
  // Toolbar rows (element 0 is row 1), the status bar with its panels, the
  // tool-tip timers.
  platform::forms::ControlArray<platform::forms::PictureBox> tool_bar{this, "tool_bar"};
  platform::forms::PictureBox status_bar{this, "status_bar"};
  platform::forms::Panel3D status_bar_info{this, "status_bar_info"};
  platform::forms::Panel3D percent_ind{this, "percent_ind"};
  platform::forms::Panel3D curr_table{this, "curr_table"};
  platform::forms::Panel3D curr_module{this, "curr_module"};
  platform::forms::Panel3D curr_bblock{this, "curr_bblock"};
  platform::forms::CommandButton com_show_curr_tables{this, "com_show_curr_tables"};
  platform::forms::ControlArray<platform::forms::Timer> toolbar_timer{this, "toolbar_timer"};
  // The open-file dialog of the web tools.
  platform::forms::CommonDialog find_file{this, "find_file"};

  MainMenu();
  ~MainMenu() override;

  // A menu item or popup item by its control name (error 730 when missing).
  platform::forms::MenuItem& M(const std::string& name);
  // The image of a toolbar button ("toolbar_img_first") in row index 0 or 1.
  platform::forms::Image& ToolbarImage(const std::string& control, int row);

  // ---- public members called by name from other windows ----------------
  void SetSelProjOption(const std::string& choice) { sel_proj_option_ = choice; }
  const std::string& SelProjOptionValue() const { return sel_proj_option_; }
  // "Changed", "Generated" or "Undefined"; sets the image of the Dictionary
  // OLE Server's root node.
  std::string DictDLLChanged();
  void WriteGenList(const std::string& project);
  // True when every question asked was answered Yes.
  bool PendingWorkCheck(const PendingWorkVariant& variant);
  // The Visual Basic launchers: Visual Basic 3, the 16-bit Visual Basic 4,
  // and the 32-bit Visual Basic 4 or Visual Basic 5 by the project's version.
  void prjvb_m_item_Click();
  void prjvb416_m_item_Click();
  void prjvb432_m_item_Click();
  // The launcher of the project's Visual Basic version (Open Visual Basic).
  void OpenVisualBasicOnProject();
  // "Run" (Internet Explorer), "OpenVisualInterDev", or the ActiveX Control
  // Pad for any other word: a page chosen in find_file opened in the tool.
  void OpenRunHtmFile(const std::string& p_mode);

  // The floating Current DB View window (made on first use).
  CurrDbView& CurrDbViewWindow();
  StatusLabel& TipLabel() { return *status_label_; }
  // The picture holder of the toolbar buttons.
  ToolbarBitmaps& Bitmaps() { return *bitmaps_; }

  // ---- toolbar layout ----------------------------------------------------
  // Reads the layout, the bar placements and the tool-tip switch from the
  // settings file.
  void bldrLoadToolbarLayout();
  // Writes the 52 slot keys from the images (the Customize Toolbars save).
  void SaveToolbarLayout();
  // Gives both rows the built-in default layout.
  void ApplyDefaultToolbarLayout();
  // A dragged button (palette or row image) dropped on row index `row` at
  // `x` twips within the row.
  void DropOnRow(int row, platform::forms::Control& source, platform::forms::Twips x);
  // Places the shown bars along their edges: top-docked rows from the top
  // in row order, the status bar and bottom-docked rows from the bottom.
  void LayoutBars();
  // The Customize Toolbars dialog of this window (made on first use).
  TbarButtonDrag& CustomizeToolbars();

 private:
  void StartUp();
  // Looks up a settings label; the engine's letter, value set on "Y".
  std::string LookUp(const std::string& label, std::string& value);
  // Shows message 3 for a missing required label (a dataset key when
  // `dataset` is given) and ends the builder.
  bool Required(const std::string& label, std::string& into, const std::string& dataset = "");
  void EndBuilder();
  // The runs that start with the guided tour: the Project and Design
  // Manager, the tour (modal), then the end of the builder.
  void StartGuidedTour();
  void ExitQuery(bool& cancel);
  void OnUnload();

  void AddMenu(const std::string& name, const std::string& parent, const std::string& caption, int shortcut = 0,
               int shift = 0);
  void WireRecordCommands();
  void WireMenus();
  void FileMenuOpened();
  void EditMenuOpened();
  void ViewMenuOpened();
  void ProjectMenuOpened();
  void WindowMenuOpened();
  void CommonMenuSteps();
  void Forward(bool popup, const std::string& button, const std::string& word, const std::string& skip,
               const std::string& focus);

  void WireToolbarButtons();
  void WireStatusBar();
  void WireDictionaryAndDesignMenus();
  void DictionaryMenuOpened();
  void DesignMenuOpened();
  // Design > Delete Design Module: deletes the current design module from the
  // design database and removes it from the open project.
  void DeleteDesignModule();
  void ToggleCurrDbView();
  void WireHelpMenu();
  void ToolbarPress(const ToolbarButton& button, int row, platform::forms::Twips x);
  void ToolbarRelease(const ToolbarButton& button, int row);
  void ToolbarHover(const ToolbarButton& button, int row, platform::forms::Twips x, platform::forms::Twips y);
  void ToolbarTimerTick(int row);
  // Shows or hides the window of a View aid item and follows it with the
  // check mark and the pictures of its toolbar button (`only_row` >= 0:
  // that row only).
  void ToggleAid(const std::string& item, const std::string& button, int only_row);

  std::unique_ptr<ToolbarBitmaps> bitmaps_;
  std::unique_ptr<StatusLabel> status_label_;
  std::unique_ptr<CurrDbView> curr_db_view_;
  platform::forms::Twips db_view_left_ = 0, db_view_top_ = 0;
  std::vector<std::unique_ptr<platform::forms::MenuItem>> menus_;
  std::map<std::string, platform::forms::MenuItem*> menu_by_name_;
  std::vector<std::unique_ptr<platform::forms::ControlArray<platform::forms::Image>>> images_;
  std::map<std::string, platform::forms::ControlArray<platform::forms::Image>*> image_by_name_;
  std::unique_ptr<TbarButtonDrag> customize_;
  std::string sel_proj_option_;
  bool ended_ = false;
  bool started_up_ = false, tour_started_ = false;
};

}  // namespace mainwindow
