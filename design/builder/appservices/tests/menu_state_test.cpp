// The main window's menu and toolbar state and the pending-command protocol
// against a small main window and child windows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/pending_command.h"
#include "design/builder/appservices/tests/fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/user.h"

namespace appservices {
namespace {

namespace forms = platform::forms;

const char* const kRecordMenu[] = {"file_com_first", "file_com_prev", "file_com_next", "file_com_last",
                                   "file_com_save", "file_com_delete", "edit_com_attributes", "file_com_close",
                                   "edit_com_undo", "help_com_help", "file_com_next_page", "file_com_first_page",
                                   "edit_com_new_record"};
const char* const kPictureButtons[][2] = {
    {"toolbar_img_first", "toolbar_img_first"},   {"toolbar_img_prev", "toolbar_img_prev"},
    {"toolbar_img_next", "toolbar_img_next"},     {"toolbar_img_last", "toolbar_img_last"},
    {"toolbar_img_close", "toolbar_img_close"},   {"toolbar_img_help", "toolbar_img_help"},
    {"toolbar_img_undo", "toolbar_img_undo"},     {"toolbar_img_attributes", "toolbar_img_attr"},
    {"toolbar_img_new_record", "toolbar_img_insrec"}, {"toolbar_img_connections", "toolbar_img_conn"},
    {"toolbar_img_exesrv", "toolbar_img_exesrv"}, {"toolbar_img_format", "toolbar_img_format"},
    {"toolbar_img_next_page", "toolbar_img_page"}, {"toolbar_img_tloc", "toolbar_img_tloc"},
    {"toolbar_img_vbrun", "toolbar_img_vbrun"},   {"toolbar_img_lov", "toolbar_img_lov"},
    {"toolbar_img_menu", "toolbar_img_menu"},     {"toolbar_img_save", "toolbar_img_save"},
    {"toolbar_img_vbproj", "toolbar_img_vbproj"}, {"toolbar_img_vbent", "toolbar_img_vbent"},
    {"toolbar_img_form", "toolbar_img_form"},     {"toolbar_img_prop", "toolbar_img_prop"},
    {"toolbar_img_domain", "toolbar_img_domain"}, {"toolbar_img_table", "toolbar_img_table"},
    {"toolbar_img_mess", "toolbar_img_mess"},     {"toolbar_img_view", "toolbar_img_view"},
};

// The picture store.
class Bitmaps : public forms::Form {
 public:
  Bitmaps() : Form("toolbar_bitmaps") {
    for (const auto& b : kPictureButtons)
      for (const char* state : {"_up", "_down", "_disabled"}) {
        images.push_back(std::make_unique<forms::Image>(this, std::string(b[1]) + state));
        images.back()->Picture = forms::LoadPicture(std::string(b[1]) + state);
      }
  }
  std::vector<std::unique_ptr<forms::Image>> images;
};

// The controls of the main window that the operations set.
class Main : public forms::MdiForm {
 public:
  Main() : MdiForm("MAINMENU") {
    for (const char* m : kRecordMenu) Add(m);
    for (const char* m : {"workaid_item", "desaid_item", "dictaid_item", "curr_db_view_item"}) Add(m);
    for (const char* m : {"mtab_popup_com_first", "mtab_popup_com_save", "mtab_ext_popup_com_ok",
                          "stab_popup_com_close", "mtab_popup_com_ext_3", "mtab_ext_popup_com_func_8"})
      Add(m);
    for (const auto& b : kPictureButtons) {
      arrays.push_back(std::make_unique<forms::ControlArray<forms::Image>>(this, b[0]));
      arrays.back()->Load(0);
      arrays.back()->Load(1);
    }
    toolbar_timer.Load(0);
    toolbar_timer.Load(1);
  }
  forms::MenuItem& Menu(const std::string& name) { return dynamic_cast<forms::MenuItem&>(Ctl(name)); }
  forms::Image& Button(const std::string& name, int i = 0) { return dynamic_cast<forms::Image&>(Ctl(name, i)); }

  forms::Panel3D status_bar_info{this, "status_bar_info"};
  forms::Panel3D curr_table{this, "curr_table"};
  forms::Panel3D curr_module{this, "curr_module"};
  forms::Panel3D curr_bblock{this, "curr_bblock"};
  forms::ControlArray<forms::Timer> toolbar_timer{this, "toolbar_timer"};

 private:
  void Add(const std::string& name) { menus.push_back(std::make_unique<forms::MenuItem>(this, name)); }
  std::vector<std::unique_ptr<forms::MenuItem>> menus;
  std::vector<std::unique_ptr<forms::ControlArray<forms::Image>>> arrays;
};

class ViewWindow : public forms::Form {
 public:
  forms::Panel3D curr_view{this, "curr_view"};
  ViewWindow() : Form("curr_db_view") {}
};

class MenuStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::ResetRuntime();
    testing::ResetGlobals();
    ResetShownTableAndModule();
    gVoMdiFrame = &main;
    gVoToolbarBitmaps = &bitmaps;
    gVoCurrDbView = &view;
  }
  void TearDown() override {
    gVoMdiFrame = nullptr;
    gVoToolbarBitmaps = nullptr;
    gVoCurrDbView = nullptr;
  }
  // The state of a picture button: "up", "down", "disabled" or "?"; both
  // members must agree.
  std::string State(const char* button) {
    std::string set;
    for (const auto& b : kPictureButtons)
      if (std::string(b[0]) == button) set = b[1];
    auto picture = main.Button(button, 0).Picture;
    EXPECT_EQ(picture, main.Button(button, 1).Picture) << button;
    for (const char* state : {"up", "down", "disabled"})
      if (picture && picture == dynamic_cast<forms::Image&>(bitmaps.Ctl(set + "_" + state)).Picture) return state;
    return "?";
  }
  std::string Menus() {
    std::string s;
    for (const char* m : kRecordMenu) s += main.Menu(m).Enabled() ? '1' : '0';
    return s;
  }
  void Activate(void (*enable)()) {
    WOLK_DisablePopupMenus();
    WOLK_DisableRecordMenu();
    WOLK_DisableNavImages();
    enable();
  }

  Main main;
  Bitmaps bitmaps;
  ViewWindow view;
};

TEST_F(MenuStateTest, RecordCommandsFollowTheActiveWindowKind) {
  // Order of kRecordMenu: first prev next last save delete attributes close
  // undo help next_page first_page new_record.
  Activate(WOLK_EnableRecordMenu);
  EXPECT_EQ(Menus(), "1111111111000");
  for (const char* b : {"toolbar_img_first", "toolbar_img_last", "toolbar_img_close", "toolbar_img_help"})
    EXPECT_EQ(State(b), "up") << b;
  Activate(WOLK_EnableBrowseMenu);
  EXPECT_EQ(Menus(), "0000001101111");
  EXPECT_EQ(State("toolbar_img_first"), "disabled");
  EXPECT_EQ(State("toolbar_img_close"), "up");
  Activate(WOLK_EnableExtFormMenu);
  EXPECT_EQ(Menus(), "0000000111000");
  // Unload of a child: the three disabling operations.
  WOLK_DisablePopupMenus();
  WOLK_DisableRecordMenu();
  WOLK_DisableNavImages();
  EXPECT_EQ(Menus(), "0000000000000");
  EXPECT_EQ(State("toolbar_img_help"), "disabled");
  // Without the MDI menus the enabling operations change nothing.
  gVsMdiMenus = "N";
  WOLK_EnableRecordMenu();
  WOLK_EnableBrowseMenu();
  EXPECT_EQ(Menus(), "0000000000000");
}

TEST_F(MenuStateTest, PopupMenusBackToEmpty) {
  for (const char* m : {"mtab_popup_com_first", "mtab_popup_com_ext_3", "mtab_ext_popup_com_func_8"}) {
    main.Menu(m).SetEnabled(true);
    main.Menu(m).SetVisible(true);
  }
  WOLK_DisablePopupMenus();
  EXPECT_FALSE(main.Menu("mtab_popup_com_first").Enabled());
  EXPECT_TRUE(main.Menu("mtab_popup_com_first").Visible());
  EXPECT_FALSE(main.Menu("mtab_popup_com_ext_3").Visible());
  EXPECT_FALSE(main.Menu("mtab_ext_popup_com_func_8").Visible());
}

TEST_F(MenuStateTest, ToolbarPicturesAndModulePanels) {
  main.Menu("desaid_item").Checked = true;
  WOLK_SetToolbarImages();
  EXPECT_EQ(State("toolbar_img_undo"), "up");
  EXPECT_EQ(State("toolbar_img_attributes"), "down");
  EXPECT_EQ(State("toolbar_img_connections"), "disabled");
  EXPECT_EQ(State("toolbar_img_vbent"), "disabled");
  EXPECT_EQ(State("toolbar_img_form"), "disabled");
  EXPECT_EQ(main.curr_module.BackColor, static_cast<forms::Color>(kLightGrey));

  // A web-client project: Visual Basic stays off, the other ten are up.
  gVsProject = "WEB1";
  gVsProjectClient = "VBS20";
  gVsCurrModule = "CUSTMAS";
  gVsCurrBuildBlock = "m_tab";
  gVsCurrTable = "CUSTOMER";
  WOLK_SetToolbarImages();
  for (const char* b : {"toolbar_img_connections", "toolbar_img_exesrv", "toolbar_img_format",
                        "toolbar_img_next_page", "toolbar_img_tloc", "toolbar_img_vbrun", "toolbar_img_lov",
                        "toolbar_img_menu", "toolbar_img_save", "toolbar_img_vbproj", "toolbar_img_form",
                        "toolbar_img_prop", "toolbar_img_domain", "toolbar_img_table"})
    EXPECT_EQ(State(b), "up") << b;
  EXPECT_EQ(State("toolbar_img_vbent"), "disabled");
  EXPECT_EQ(State("toolbar_img_view"), "disabled");
  EXPECT_EQ(main.curr_module.Caption, " custmas");
  EXPECT_EQ(main.curr_bblock.Caption, "M_TAB");
  EXPECT_EQ(main.curr_module.BackColor, static_cast<forms::Color>(CurrModBackColor1));
  EXPECT_EQ(main.curr_bblock.BackColor, static_cast<forms::Color>(CurrModBackColor1));
  // The same module keeps its colours; another one alternates both panels.
  WOLK_SetToolbarImages();
  EXPECT_EQ(main.curr_module.BackColor, static_cast<forms::Color>(CurrModBackColor1));
  gVsCurrModule = "CUSTLST";
  WOLK_SetToolbarImages();
  EXPECT_EQ(main.curr_module.BackColor, static_cast<forms::Color>(CurrModBackColor2));
  EXPECT_EQ(main.curr_bblock.BackColor, static_cast<forms::Color>(CurrModBackColor2));
  gVsProjectClient = "VB";
  WOLK_SetToolbarImages();
  EXPECT_EQ(State("toolbar_img_vbent"), "up");
}

TEST_F(MenuStateTest, CurrentTablePanelAlternatesPairs) {
  main.curr_table.BackColor = static_cast<forms::Color>(kLightGrey);
  gVsCurrTable = "CUSTOMER";
  WOLK_ShowCurrTable();
  EXPECT_EQ(main.curr_table.Caption, " customer");
  EXPECT_EQ(main.curr_table.BackColor, static_cast<forms::Color>(CurrTableBackColor1));
  WOLK_ShowCurrTable();
  EXPECT_EQ(main.curr_table.BackColor, static_cast<forms::Color>(CurrTableBackColor1));
  gVsCurrTable = "SITE";
  WOLK_ShowCurrTable();
  EXPECT_EQ(main.curr_table.BackColor, static_cast<forms::Color>(CurrTableBackColor2));
  gVsCurrTable.clear();
  WOLK_ShowCurrTable();
  EXPECT_EQ(main.curr_table.BackColor, static_cast<forms::Color>(kLightGrey));
  EXPECT_EQ(main.curr_table.ForeColor, 0u);
  // The current view goes to its window only while that is shown.
  gVsCurrView = "V_CUST";
  WOLK_ShowCurrTable();
  EXPECT_EQ(view.curr_view.Caption, "");
  main.Menu("curr_db_view_item").Checked = true;
  WOLK_ShowCurrTable();
  EXPECT_EQ(view.curr_view.Caption, " v_cust");
}

TEST_F(MenuStateTest, StatusBarAndToolTipTimers) {
  forms::ScriptedUser user{forms::kManualClock};
  auto& t0 = main.toolbar_timer[0];
  auto& t1 = main.toolbar_timer[1];
  t0.SetInterval(50);
  t0.SetEnabled(true);
  t1.SetInterval(1200);
  t1.SetEnabled(true);
  main.status_bar_info.Caption = "help line";
  main.status_bar_info.BackColor = static_cast<forms::Color>(0xFFFF);  // a help text's yellow
  forms::Form tip("status_label");
  tip.Load();
  gVoStatusLabel = &tip;
  gVsToolTipShown = "Y";
  WOLK_ResetStatusBar("IMAGE");
  EXPECT_EQ(main.status_bar_info.Caption, "");
  EXPECT_EQ(static_cast<long>(main.status_bar_info.BackColor), 12632256);  // grey again
  EXPECT_TRUE(t0.Enabled());
  EXPECT_EQ(t0.Interval(), 50);
  EXPECT_FALSE(tip.Loaded());
  EXPECT_EQ(gVsToolTipShown, "N");
  WOLK_ResetStatusBar("TOOLBAR");
  EXPECT_FALSE(t0.Enabled());
  EXPECT_FALSE(t1.Enabled());
  EXPECT_EQ(t0.Interval(), 300);
  EXPECT_EQ(t1.Interval(), 1200);
  WOLK_ResetStatusBar("ALL");
  EXPECT_EQ(t0.Interval(), 1200);
  gVoStatusLabel = nullptr;
}

TEST_F(MenuStateTest, FieldHelp) {
  forms::ScriptedUser user{forms::kManualClock};
  gVsHelpLabel = "Customer Id";
  gVsHelpText3 = "The number of the customer.";
  user.Do("help", [] { WOLK_ShowFieldHelp(); }).Answer(forms::vbOK, "The number of the customer.\r");
  user.Do("clear", [] { gVsHelpText3.clear(); })
      .Do("help", [] { WOLK_ShowFieldHelp(); }).Answer(forms::vbOK, "Help is not available for this field.\r");
  user.Run();
  ASSERT_EQ(forms::GetJournal().boxes().size(), 2u);
  EXPECT_EQ(forms::GetJournal().boxes()[0].title, "Help on Field  Customer Id");
  EXPECT_EQ(forms::GetJournal().boxes()[0].buttons, forms::vbInformation);
}

// A record window with a field checked on leaving, and an extension window
// that closes with com_ok.
class RecordWindow : public forms::Form {
 public:
  forms::TextBox field{this, "field"};
  forms::CommandButton com_save{this, "com_save"};
  forms::CommandButton com_close{this, "com_close"};
  forms::CommandButton com_help{this, "com_help"};
  std::vector<std::string> pressed;
  bool valid = true;
  explicit RecordWindow(forms::MdiForm* frame) : Form("tabma_mB", frame) {
    field.TabIndex = 0;
    for (auto* b : {&com_save, &com_close, &com_help}) b->Click += [this, b] { pressed.push_back(b->name()); };
    com_help.Click += [] { WOLK_ShowFieldHelp(); };
    Activate += [] {
      gVsPendingCommand.clear();
      gVsFieldCheck = "N";
    };
    // The pending-command protocol of a checked field.
    field.GotFocus += [this] {
      gVsPendingCommand.clear();
      gVsSkipFieldCheck = "N";
      gVsFieldCheck = "Y";
      gVsHelpText1 = "Help of the field.";
      gVsHelpLabel = "Field";
      gVoFocusField = &field;
    };
    field.LostFocus += [this] {
      gVsFieldCheck = "N";
      bool ok = true;
      if (gVsSkipFieldCheck != "Y" && !valid) {
        forms::MsgBox("Invalid value.", forms::vbExclamation);
        field.SetFocus();
        ok = false;
      }
      if ((gVsSkipFieldCheck == "Y" || ok) && !gVsPendingCommand.empty()) WOLK_ExecPendingCommand();
      gVsSkipFieldCheck = "Y";
    };
  }
};

class ExtWindow : public forms::Form {
 public:
  forms::CommandButton com_ok{this, "com_ok"};
  int ok = 0;
  explicit ExtWindow(forms::MdiForm* frame) : Form("mtbma_m1", frame) { com_ok.Click += [this] { ++ok; }; }
};

// The menus' side of the protocol (a command waiting for the field's check)
// is tested through the main window's own menus in the builder's tests.
TEST_F(MenuStateTest, PendingWords) {
  forms::ScriptedUser user{forms::kManualClock};
  RecordWindow record(&main);
  ExtWindow ext(&main);
  user.Do("show", [&] {
    main.Show();
    record.Show();
  });
  user.Run();
  // Unknown and empty words press nothing and are cleared.
  for (const char* word : {"", "com_save_btab", "COM_SAVE_MENU"}) {
    gVsPendingCommand = word;
    WOLK_ExecPendingCommand();
    EXPECT_EQ(gVsPendingCommand, "");
  }
  EXPECT_TRUE(record.pressed.empty());
  gVsPendingCommand = "com_save_menu";
  WOLK_ExecPendingCommand();
  EXPECT_EQ(record.pressed, std::vector<std::string>{"com_save"});

  // Close on an extension window falls back to com_ok, from the menu only.
  ext.Show();
  gVsPendingCommand = "com_close_menu";
  WOLK_ExecPendingCommand();
  EXPECT_EQ(ext.ok, 1);
  gVoPopupForm = &ext;
  gVsPendingCommand = "com_close_popup";
  WOLK_ExecPendingCommand();
  EXPECT_EQ(ext.ok, 1);
  EXPECT_EQ(gVoPopupForm, nullptr);
  // A popup word with the popup window already gone.
  gVsPendingCommand = "com_ok_popup";
  WOLK_ExecPendingCommand();
  EXPECT_EQ(ext.ok, 1);
  EXPECT_EQ(gVsPendingCommand, "");
  gVoPopupForm = &record;
  gVsPendingCommand = "com_close_popup";
  WOLK_ExecPendingCommand();
  EXPECT_EQ(record.pressed.back(), "com_close");
  EXPECT_EQ(PendingCommandSuffixes().size(), 30u);
  // A browse form's popup word is a popup word: the popup form is let go.
  gVoPopupForm = &record;
  gVsPendingCommand = "ComGen_popup";
  WOLK_ExecPendingCommand();
  EXPECT_EQ(gVoPopupForm, nullptr);
  EXPECT_EQ(gVsPendingCommand, "");
  EXPECT_EQ(BrowsePopupButtons().size(), 5u);
}

}  // namespace
}  // namespace appservices
