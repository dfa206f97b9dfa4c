// Record commands forwarded to child windows by button name, and the state
// of the menus computed when they open.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/pending_command.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/generation_status.h"
#include "design/builder/project_files/project_settings.h"
#include "design/builder/project_manager/com_object_windows.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/tree.h"

namespace mainwindow::testing {
namespace {

namespace forms = platform::forms;
using appservices::gVsFieldCheck;
using appservices::gVsPendingCommand;
using appservices::gVsSkipFieldCheck;

// The form's side of the pending-command protocol: `field` is checked on
// leaving and refuses "BAD".
void CheckOnLeaving(forms::Form& form, forms::TextBox& field) {
  field.GotFocus += [] {
    gVsPendingCommand.clear();
    gVsSkipFieldCheck = "N";
    gVsFieldCheck = "Y";
  };
  field.LostFocus += [&field] {
    gVsFieldCheck = "N";
    if (gVsSkipFieldCheck != "Y" && field.Text() == "BAD") {
      forms::MsgBox("Invalid value", forms::vbExclamation, "PRAVIK, Builder");
      field.SetFocus();
      return;
    }
    if (!gVsPendingCommand.empty()) appservices::WOLK_ExecPendingCommand();
    gVsSkipFieldCheck = "Y";
  };
  form.Activate += [] { gVsFieldCheck = "N"; };
}

// A maintenance window with one validated field and the buttons the menus
// press; it records the presses.
class RecordWindow : public forms::Form {
 public:
  forms::TextBox field{this, "field"};
  forms::CommandButton com_next{this, "com_next"}, com_save{this, "com_save"}, com_close{this, "com_close"},
      com_extattr{this, "com_extattr"}, com_ext_3{this, "com_ext_3"};
  std::vector<std::string> pressed;

  RecordWindow(forms::MdiForm* frame, const std::string& name) : Form(name, frame) {
    for (forms::CommandButton* b : {&com_next, &com_save, &com_close, &com_extattr, &com_ext_3})
      b->Click += [this, b] { pressed.push_back(b->name()); };
    CheckOnLeaving(*this, field);
    MouseDown += [this, frame](int button, int, forms::Twips, forms::Twips) {
      if (button != forms::vbRightButton) return;
      gVsSkipFieldCheck = "Y";
      appservices::WOLK_DisablePopupMenus();
      dynamic_cast<forms::MenuItem&>(frame->Ctl("mtab_popup_com_ext_3")).SetVisible(true);
      dynamic_cast<forms::MenuItem&>(frame->Ctl("mtab_popup_com_ext_3")).SetEnabled(true);
      appservices::gVoPopupForm = this;
      PopupMenu(dynamic_cast<forms::MenuItem&>(frame->Ctl("mtab_popup_menu")));
    };
  }
};

// A documentation window: com_ok, no com_close.
class DocWindow : public forms::Form {
 public:
  forms::CommandButton com_ok{this, "com_ok"};
  int ok = 0;
  explicit DocWindow(forms::MdiForm* frame) : Form("mtbma_m1", frame) {
    com_ok.Click += [this] { ++ok; };
  }
};

using MainWindowCommandsTest = MainWindowTest;

// The project ORDERS of both kinds, its menu calling ORDMA, which calls
// ARTMA, in the project tree, and the module `selected` selected in the
// design tree. Gives the node of the call of ARTMA.
forms::Node& OrdersProject(const std::string& selected) {
  appservices::gVsProject = "ORDERS";
  design::gVsProjectType = "ClientAndServer";
  auto& win = project_manager::design_tviews();
  win.tree_design.SetSelectedItem(&win.tree_design.Add("MTAB#" + selected, selected));
  win.tree_project.Add("VBMENUS", "Application Menu Structure").Tag = "VBMENUS";
  win.tree_project.Add("VBMENUS", forms::tvwChild, "VBMENU_app", "&Orders").Tag = "#";
  win.tree_project.Add("VBMENU_app", forms::tvwChild, "#ORDMA#", "ORDMA").Tag = "ORDMA";
  auto& called = win.tree_project.Add("#ORDMA#", forms::tvwChild, "#ORDMA#ARTMA#", "ARTMA");
  called.Tag = "ARTMA";
  return called;
}

TEST_F(MainWindowCommandsTest, RecordCommandsGoToTheActiveChildByButtonName) {
  RecordWindow window(frame.get(), "tabma_mB");
  DocWindow doc(frame.get());
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", [&] { window.Show(); })
      // Nothing validated has the focus: pressed at once.
      .Menu(frame->M("file_com_next"))
      .Check([&] {
        EXPECT_EQ(window.pressed, std::vector<std::string>{"com_next"});
        EXPECT_TRUE(gVsPendingCommand.empty());
        window.pressed.clear();
      })
      // A validated field with a bad value: the save waits for the check,
      // which fails, and nothing is saved.
      .Click(window.field)
      .Type("BAD")
      .Menu(frame->M("file_com_save"))
      .Answer(forms::vbOK, "Invalid value")
      .Check([&] {
        EXPECT_TRUE(window.pressed.empty());
        EXPECT_TRUE(window.field.HasFocus());
        EXPECT_TRUE(gVsPendingCommand.empty());
      })
      // Next Record skips the check.
      .Menu(frame->M("file_com_next"))
      .Check([&] {
        EXPECT_EQ(window.pressed, std::vector<std::string>{"com_next"});
        EXPECT_TRUE(window.com_next.HasFocus());
        window.pressed.clear();
      })
      // A good value is checked and saved.
      .Click(window.field)
      .Do("good value", [&] { window.field.SetText("GOOD"); })
      .Menu(frame->M("file_com_save"))
      .Check([&] {
        EXPECT_EQ(window.pressed, std::vector<std::string>{"com_save"});
        EXPECT_TRUE(gVsPendingCommand.empty());
        window.pressed.clear();
      })
      // Insert Record Mode: no window has the button.
      .Menu(frame->M("edit_com_new_record"))
      .Check([&] { EXPECT_TRUE(window.pressed.empty()); })
      // Close Window on a window without com_close presses com_ok.
      .Do("doc", [&] { doc.Show(); })
      .Menu(frame->M("file_com_close"))
      .Check([&] { EXPECT_EQ(doc.ok, 1); });
  Start(user);
  EXPECT_TRUE(forms::GetJournal().boxes().size() == 1);
}

TEST_F(MainWindowCommandsTest, PopupCommandsGoToTheFormThatOpenedThePopup) {
  RecordWindow window(frame.get(), "colma_mB");
  RecordWindow other(frame.get(), "tabma_mB");
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open",
          [&] {
            window.Show();
            other.Show();
            window.SetFocus();
          })
      .Click(window.field)
      .Type("x")
      // Right press on the form: the check is skipped by the press itself;
      // Extended Form 3 sets its own check flag and moves the focus to
      // com_extattr, then presses com_ext_3 of the popup's form.
      .ClickForm(window, forms::vbRightButton)
      .ChoosePopup(frame->M("mtab_popup_com_ext_3"))
      .Check([&] {
        EXPECT_EQ(window.pressed, std::vector<std::string>{"com_ext_3"});
        EXPECT_TRUE(other.pressed.empty());
        EXPECT_TRUE(window.com_extattr.HasFocus());
        EXPECT_EQ(appservices::gVoPopupForm, nullptr);
      })
      // Dismissed without a choice: the popup form stays.
      .ClickForm(window, forms::vbRightButton)
      .DismissPopup()
      .Check([&] { EXPECT_EQ(appservices::gVoPopupForm, &window); });
  Start(user);
}

// A browse window: one validated field (valid unless "BAD") and the
// buttons of the B_TAB popup, which it opens on a right press.
class BrowseWindow : public forms::Form {
 public:
  forms::TextBox field{this, "field"};
  forms::CommandButton ComGen{this, "ComGen"}, ComAttr{this, "ComAttr"}, com_close{this, "com_close"};
  std::vector<std::string> pressed;

  BrowseWindow(forms::MdiForm* frame, const std::string& name) : Form(name, frame) {
    for (forms::CommandButton* b : {&ComGen, &ComAttr, &com_close})
      b->Click += [this, b] { pressed.push_back(b->name()); };
    CheckOnLeaving(*this, field);
    MouseDown += [this, frame](int button, int, forms::Twips, forms::Twips) {
      if (button != forms::vbRightButton) return;
      gVsSkipFieldCheck = "Y";
      appservices::WOLK_DisablePopupMenus();
      appservices::gVoPopupForm = this;
      PopupMenu(dynamic_cast<forms::MenuItem&>(frame->Ctl("btab_popup_menu")));
    };
  }
};

// "Create Form And Code" chosen while the validated field has the focus
// waits for the field's check and is then carried out like every other
// popup command; a refused value drops it.
TEST_F(MainWindowCommandsTest, BrowsePopupCommandsWaitForTheFieldCheck) {
  BrowseWindow window(frame.get(), "fldpa_bB");
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", [&] { window.Show(); })
      .Click(window.field)
      .Type("BAD")
      .ClickForm(window, forms::vbRightButton)
      .ChoosePopup(frame->M("btab_popup_ComGen"))
      .Answer(forms::vbOK, "Invalid value")
      .Check([&] {
        EXPECT_TRUE(window.pressed.empty());
        EXPECT_TRUE(window.field.HasFocus());
        EXPECT_TRUE(gVsPendingCommand.empty());
        window.field.SetText("GOOD");
      })
      .ClickForm(window, forms::vbRightButton)
      .ChoosePopup(frame->M("btab_popup_ComGen"))
      .Check([&] {
        EXPECT_EQ(window.pressed, std::vector<std::string>{"ComGen"});
        EXPECT_TRUE(window.ComGen.HasFocus());
        EXPECT_TRUE(gVsPendingCommand.empty());
        EXPECT_EQ(appservices::gVoPopupForm, nullptr);
      })
      // Nothing validated has the focus: pressed at once.
      .ClickForm(window, forms::vbRightButton)
      .ChoosePopup(frame->M("btab_popup_ComAttr"))
      .Check([&] { EXPECT_EQ(window.pressed, (std::vector<std::string>{"ComGen", "ComAttr"})); });
  Start(user);
}

// Field Level Help chosen while a refused value is in the validated field:
// the check is skipped and the help of the field left is shown, the focus
// back in the field.
TEST_F(MainWindowCommandsTest, FieldHelpFromTheMenuSkipsTheCheck) {
  class HelpWindow : public forms::Form {
   public:
    forms::TextBox field{this, "field"};
    forms::CommandButton com_help{this, "com_help"};
    explicit HelpWindow(forms::MdiForm* frame) : Form("tabma_mB", frame) {
      com_help.Click += [] { appservices::WOLK_ShowFieldHelp(); };
      CheckOnLeaving(*this, field);
      field.GotFocus += [this] {
        appservices::gVsHelpText1 = "Help of the field.";
        appservices::gVsHelpLabel = "Field";
        appservices::gVoFocusField = &field;
      };
    }
  } window(frame.get());
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", [&] { window.Show(); })
      .Click(window.field)
      .Type("BAD")
      .Menu(frame->M("help_com_help"))
      .Answer(forms::vbOK, "Help of the field.\r")
      .Check([&] {
        EXPECT_TRUE(window.field.HasFocus());
        EXPECT_TRUE(gVsPendingCommand.empty());
      });
  Start(user);
}

// Show Server COM Objects is enabled with a project open as the menu rules
// say and opens the object chooser on all objects; the two web tools are off
// without a project; Open Visual Basic, the Dictionary menu's Visual Basic
// commands and the toolbar's Open VB button check the location of the
// project's Visual Basic first.
TEST_F(MainWindowCommandsTest, ProjectAndDictionaryToolsCheckBeforeTheyStart) {
  EditSettings([](std::vector<std::string>& lines) { lines.insert(lines.begin() + 1, "Toolbar1=1"); });
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Menu(frame->M("project_menu"))
      .Check([&] {
        EXPECT_FALSE(frame->M("openalx_m_item").Enabled());
        EXPECT_FALSE(frame->M("prjrnweb_m_item").Enabled());
        appservices::gVsProject = "ORDERS";
        design::gVsProjectType = "ClientAndServer";
      })
      .Menu(frame->M("project_menu"));
  // Show Server COM Objects lets the user pick among all server COM objects.
  user.Check([&] { EXPECT_TRUE(frame->M("srvcom_m_item").Enabled()); })
      .Menu(frame->M("srvcom_m_item"))
      .Check([&] {
        auto* window = dynamic_cast<project_manager::ShowComObject*>(forms::ActiveForm());
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->SingleObject);
        EXPECT_TRUE(window->COMObject.empty());
        EXPECT_TRUE(window->BTable.empty());
        EXPECT_TRUE(window->BBlock.empty());
      })
      .Do("Cancel", ClickOn("show_com_object", "com_cancel"));
  user.Menu(frame->M("view_menu"))
      .Check([&] { EXPECT_TRUE(frame->M("genstat_item").Enabled()); })
      .Shortcut(frame->M("genstat_item"))
      .Check([&] {
        EXPECT_TRUE(project_files::prj_progress().Visible());
        EXPECT_EQ(design::StatusBarInfo(), "No Server Jobs or Background Processing in Progress");
      })
      .Click(project_files::prj_progress().com_close)
      .Check([&] { EXPECT_FALSE(project_files::prj_progress().Visible()); })
      // Open Visual Basic (F7) takes the launcher of the project's version.
      .Check([&] {
        gVsVbVersion = "VB3";
        appservices::gVsVbExeDir = " ";
      })
      .Shortcut(frame->M("openvb_m_item"))
      .AnswerStartingWith(forms::vbOK, "The specified location for the VB3 EXE file is empty.")
      .Check([&] {
        gVsVbVersion = project_files::CurrVBversion = "VB5";
        appservices::gVsVb5ExeDir.clear();
      })
      .Menu(frame->M("dictionary_menu"))
      // The Dictionary menu's Visual Basic commands check the same location;
      // the make asks first.
      .Menu(frame->M("dicvb432_m_item"))
      .AnswerStartingWith(forms::vbOK, "The specified location for the VB5 EXE file is empty.")
      .Menu(frame->M("dicmk_m_item"))
      .AnswerStartingWith(forms::vbOK, "Create VB OLE DLL file ")
      .AnswerStartingWith(forms::vbOK, "The specified location for the VB5 EXE file is empty.")
      // The toolbar's Open VB button goes the same way.
      .Check([&] { appservices::WOLK_SetToolbarImages(); })
      .MouseDown(frame->ToolbarImage("toolbar_img_vbent", 0), forms::vbLeftButton, 10, 10)
      .MouseUp(frame->ToolbarImage("toolbar_img_vbent", 0), forms::vbLeftButton, 10, 10)
      .AnswerStartingWith(forms::vbOK, "The specified location for the VB5 EXE file is empty.");
  Start(user);
  const auto& boxes = forms::GetJournal().boxes();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].buttons, forms::vbExclamation);
  EXPECT_EQ(dynamic_cast<forms::MenuItem&>(frame->Ctl("window_arrange", 3)).Caption, "Arrange &Icons");
}

TEST_F(MainWindowCommandsTest, ProjectMenuFollowsTheProjectAndTheExplorerSelection) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Menu(frame->M("project_menu"))
      .Check([&] {
        EXPECT_FALSE(frame->M("prjup_m_item").Enabled());
        EXPECT_FALSE(frame->M("prjsplit_item").Enabled());
        EXPECT_FALSE(frame->M("prjre_m_item").Enabled());
        EXPECT_EQ(frame->M("prjre_m_item").Caption, "&Remove from Project");
        EXPECT_EQ(gVsSkipFieldCheck, "Y");
        OrdersProject("CUSTMA");
        auto& win = project_manager::design_tviews();
        win.tree_project.SetSelectedItem(&win.tree_project.Item("#ORDMA#"));
        auto& gen = win.tree_generate.Add("Code Generation Request", "Code Generation (ORDERS)");
        win.tree_generate.SetSelectedItem(&gen);
      })
      .Menu(frame->M("project_menu"))
      .Check([&] {
        EXPECT_TRUE(frame->M("prjup_m_item").Enabled());
        EXPECT_EQ(frame->M("prjre_m_item").Caption, "&Remove CUSTMA from Project");
        EXPECT_EQ(frame->M("prjadd_m_item").Caption, "&Add CUSTMA as Menu Item");
        EXPECT_EQ(frame->M("prjrem_m_item").Caption, "&Remove ORDMA as Menu Item");
        EXPECT_EQ(frame->M("prjadg_m_item").Caption, "&Add ORDMA to Generation List");
        EXPECT_EQ(frame->M("prjnc_m_item").Caption, "&New Connection from ORDMA to CUSTMA...");
        EXPECT_TRUE(frame->M("prjnc_m_item").Enabled());
        EXPECT_EQ(frame->M("prjrd_m_item").Caption, "Re&turned Data ...");
        EXPECT_FALSE(frame->M("prjdd_m_item").Enabled());
        EXPECT_FALSE(frame->M("prjreg_m_item").Enabled());  // the root of the list
        auto& win = project_manager::design_tviews();
        win.tree_project.SetSelectedItem(&win.tree_project.Item("#ORDMA#ARTMA#"));
      })
      .Menu(frame->M("project_menu"))
      .Check([&] {
        EXPECT_EQ(frame->M("prjdd_m_item").Caption, "De&livered Data from ORDMA to ARTMA...");
        EXPECT_EQ(frame->M("prjrd_m_item").Caption, "Re&turned Data to ORDMA from ARTMA...");
        EXPECT_EQ(frame->M("prjdc_m_item").Caption, "&Delete Connection from ORDMA to ARTMA");
        EXPECT_TRUE(frame->M("prjdc_m_item").Enabled());
        EXPECT_FALSE(frame->M("prjrem_m_item").Enabled());
      })
      .Menu(frame->M("prjdc_m_item"))
      .Answer(forms::vbNo, "Delete the connection from Design Module 'ORDMA' to Design Module 'ARTMA' ?")
      .Check([&] { EXPECT_EQ(project_manager::design_tviews().Actions(), std::vector<std::string>{"DEL_CONN"}); });
  Start(user);
}

TEST_F(MainWindowCommandsTest, ViewWindowAndEditMenusFollowTheWindows) {
  RecordWindow a(frame.get(), "tabma_mB"), b(frame.get(), "colma_mB");
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Menu(frame->M("view_menu"))
      .Check([&] {
        EXPECT_FALSE(frame->M("genstat_item").Enabled());
        EXPECT_TRUE(frame->M("dictaid_item").Enabled());
        EXPECT_FALSE(frame->M("tbar1_item").Checked);
      })
      .Menu(frame->M("tbar2_item"))
      .Menu(frame->M("view_menu"))
      .Check([&] {
        EXPECT_TRUE(frame->M("tbar2_item").Checked);
        a.Show();
      })
      .Menu(frame->M("window_item"))
      .Check([&] {
        EXPECT_FALSE(dynamic_cast<forms::MenuItem&>(frame->Ctl("window_arrange", 0)).Enabled());
        EXPECT_FALSE(dynamic_cast<forms::MenuItem&>(frame->Ctl("window_arrange", 3)).Enabled());
        b.Show();
      })
      .Menu(frame->M("window_item"))
      .Check([&] {
        EXPECT_TRUE(dynamic_cast<forms::MenuItem&>(frame->Ctl("window_arrange", 2)).Enabled());
        forms::Clipboard().Clear();
      })
      .Click(b.field)
      .Type("abc")
      .Do("select",
          [&] {
            b.field.SetSelStart(0);
            b.field.SetSelLength(2);
          })
      .Menu(frame->M("edit_menu"))
      .Check([&] {
        EXPECT_FALSE(frame->M("paste_item").Enabled());
        EXPECT_TRUE(frame->M("cut_item").Enabled());
      })
      .Menu(frame->M("cut_item"))
      .Check([&] {
        EXPECT_EQ(forms::Clipboard().GetText(), "ab");
        EXPECT_EQ(b.field.Text(), "c");
      })
      .Menu(frame->M("edit_menu"))
      .Shortcut(frame->M("paste_item"))
      .Check([&] {
        EXPECT_EQ(b.field.Text(), "abc");
        forms::Clipboard().Clear();
        forms::Clipboard().SetData(forms::LoadPicture("bitmap"));
      })
      .Shortcut(frame->M("paste_item"))
      .Answer(forms::vbOK, "Clipboard does not contain text");
  Start(user);
}

}  // namespace
}  // namespace mainwindow::testing

#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/mainwindow/globals.h"

namespace mainwindow::testing {
namespace {

TEST_F(MainWindowCommandsTest, DictionaryMenuNamesTheSelectedObjects) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Menu(frame->M("dictionary_menu"))
      .Check([&] {
        EXPECT_FALSE(frame->M("dict_new_submenu").Enabled());
        EXPECT_FALSE(frame->M("dict_ole_submenu").Enabled());
        EXPECT_EQ(frame->M("dict_editobj_m").Caption, "Ed&it Item...");
        appservices::gVsProject = "ORDERS";
        gVsVbVersion = "VB4";
        auto& dict = dictionary_manager::dict_tviews();
        dict.tree_dictman.SetSelectedItem(&dict.tree_dictman.Add("Domain#AMOUNT", "AMOUNT"));
      })
      // No current table or view: the selection names nothing.
      .Menu(frame->M("dictionary_menu"))
      .Check([&] {
        EXPECT_TRUE(frame->M("dict_new_submenu").Enabled());
        EXPECT_FALSE(frame->M("dict_delobj_m").Enabled());
        EXPECT_FALSE(frame->M("dicmk_m_item").Enabled());  // VB4
        EXPECT_TRUE(frame->M("dict_addtloc_m").Enabled());
        appservices::gVsCurrTable = "CUSTOMER";
        auto& t = dictionary_manager::dict_tviews().tree_twdetails;
        auto& root = t.Add("Table#", "Tables");
        t.Add("Table#", forms::tvwChild, "Table#CUSTOMER", "CUSTOMER");
        t.Add("Table#CUSTOMER", forms::tvwChild, "Table#CUSTOMER#Columns#CUST_NO", "CUST_NO");
        t.SetSelectedItem(&root);
        auto& r = dictionary_manager::dict_tviews().tree_relships;
        r.Add("#", "Relationships");
        auto& table = r.Add("#", forms::tvwChild, "#ORDERS#", "ORDERS");
        table.Tag = "ORDERS";
        r.SetSelectedItem(&table);
      })
      .Menu(frame->M("dictionary_menu"))
      .Check([&] {
        EXPECT_EQ(frame->M("dict_edit_submenu").Caption, "&Edit Table CUSTOMER");
        EXPECT_TRUE(frame->M("dictpkey_m").Visible());
        EXPECT_FALSE(frame->M("dictvcols_m").Visible());
        EXPECT_EQ(dictionary_manager::dict_tviews().tree_twdetails.SelectedItem()->Key(), "Table#CUSTOMER");
        EXPECT_EQ(frame->M("dict_editobj_m").Caption, "&Edit Domain AMOUNT...");
        EXPECT_EQ(frame->M("dict_delobj_m").Caption, "&Delete Domain AMOUNT");
        EXPECT_EQ(frame->M("dictadd_ole_m").Caption, "&Add ORDERS to OLE Server");
        EXPECT_FALSE(frame->M("dictnew_rship_m").Enabled());  // a domain is no table
        auto& t = dictionary_manager::dict_tviews().tree_twdetails;
        t.SetSelectedItem(&t.Item("Table#CUSTOMER#Columns#CUST_NO"));
        dictionary_manager::dict_tviews().tree_dictdll.Item("OLETables#").Image = "TABLE_GENERATING";
      })
      .Menu(frame->M("dictionary_menu"))
      .Check([&] {
        EXPECT_EQ(frame->M("dictedit_item_m").Caption, "&Edit Column CUST_NO...");
        EXPECT_EQ(frame->M("dictdel_item_m").Caption, "&Delete Column CUST_NO");
        EXPECT_FALSE(frame->M("dict_addtloc_m").Enabled());
      })
      .Menu(frame->M("dictdel_item_m"))
      // The column delete asks first, then reads the column; this small
      // design database has no column table.
      .Answer(forms::vbYes, "Delete the Column 'CUST_NO' in Table 'CUSTOMER' ?")
      .AnswerStartingWith(forms::vbOK, "Error while reading column information.")
      .Check([&] {
        EXPECT_EQ(dictionary_manager::dict_tviews().Actions(), std::vector<std::string>{"TWDET_DELETE_ITEM"});
      });
  Start(user);
}

// The selections that name nothing: the generation list's root and a
// module being generated, a connection to the module selected in the
// design tree, a view's column, a fixed node of the OLE server and a table
// related to itself; a project of Visual Basic 3 never opens Visual Basic
// from the Dictionary menu, and while the OLE server is being generated no
// OLE item that changes it is offered.
TEST_F(MainWindowCommandsTest, SelectionsThatNameNothingLeaveTheirItemsOff) {
  RecordWindow a(frame.get(), "tabma_mB");
  auto item = [this](const char* name) -> forms::MenuItem& { return frame->M(name); };
  auto arrange = [this](int i) { return dynamic_cast<forms::MenuItem&>(frame->Ctl("window_arrange", i)).Enabled(); };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("project and selections", [&] {
        gVsVbVersion = "VB3";
        auto& win = project_manager::design_tviews();
        win.tree_project.SetSelectedItem(&OrdersProject("ARTMA"));
        auto& root = win.tree_generate.Add("Code Generation Request", "Code Generation (ORDERS)");
        auto& running = win.tree_generate.Add("Code Generation Request", forms::tvwChild, "GEN#ARTMA", "ARTMA");
        running.Image = "MOD_GENERATING";
        win.tree_generate.Add("Code Generation Request", forms::tvwChild, "GEN#ORDMA", "ORDMA");
        win.tree_generate.SetSelectedItem(&root);
      })
      .Menu(item("project_menu"))
      .Check([&] {
        EXPECT_FALSE(item("prjreg_m_item").Enabled());  // the list's root
        // The connection calls the module selected in the design tree.
        EXPECT_FALSE(item("prjnc_m_item").Enabled());
        EXPECT_EQ(item("prjnc_m_item").Caption, "&New Module Connection...");
        EXPECT_TRUE(item("prjdc_m_item").Enabled());
        auto& gen = project_manager::design_tviews().tree_generate;
        gen.SetSelectedItem(&gen.Item("GEN#ARTMA"));
      })
      .Menu(item("project_menu"))
      .Check([&] {
        EXPECT_FALSE(item("prjreg_m_item").Enabled());  // being generated
        auto& gen = project_manager::design_tviews().tree_generate;
        gen.SetSelectedItem(&gen.Item("GEN#ORDMA"));
      })
      .Menu(item("project_menu"))
      .Check([&] {
        EXPECT_TRUE(item("prjreg_m_item").Enabled());
        // One window in the normal state: nothing to arrange.
        a.Show();
      })
      .Menu(item("window_item"))
      .Check([&] {
        EXPECT_EQ((std::vector<bool>{arrange(0), arrange(1), arrange(2), arrange(3)}),
                  (std::vector<bool>{false, false, false, false}));
        a.SetWindowState(forms::vbMinimized);
      })
      .Menu(item("window_item"))
      .Check([&] {
        EXPECT_EQ((std::vector<bool>{arrange(0), arrange(1), arrange(2), arrange(3)}),
                  (std::vector<bool>{false, false, false, true}));
        a.SetWindowState(forms::vbNormal);
        // The dictionary: a view's column, a fixed node of the OLE server,
        // a table related to itself.
        appservices::gVsCurrView = "ORDVIEW";
        auto& dict = dictionary_manager::dict_tviews();
        auto& t = dict.tree_twdetails;
        t.Add("View#", "Views");
        t.Add("View#", forms::tvwChild, "View#ORDVIEW", "ORDVIEW");
        t.SetSelectedItem(&t.Add("View#ORDVIEW", forms::tvwChild, "View#ORDVIEW#Columns#ORD_NO", "ORD_NO"));
        dict.tree_dictman.SetSelectedItem(&dict.tree_dictman.Add("Table#CUSTOMER", "CUSTOMER"));
        auto& r = dict.tree_relships;
        r.Add("#", "Relationships");
        r.Add("#", forms::tvwChild, "#ORDERS#", "ORDERS").Tag = "ORDERS";
        auto& related = r.Add("#ORDERS#", forms::tvwChild, "#ORDERS#CUSTOMER#", "CUSTOMER");
        related.Tag = "CUSTOMER";
        r.SetSelectedItem(&related);
        auto& ole = dict.tree_dictdll;
        if (!ole.Find("OLE Server")) ole.Add("OLE Server", "OLE Server");
        if (!ole.Find("OLETables#")) ole.Add("OLE Server", forms::tvwChild, "OLETables#", "Tables");
        if (!ole.Find("OLE Server#Add")) ole.Add("OLE Server", forms::tvwChild, "OLE Server#Add", "Add");
        ole.Item("OLETables#").Image = "TABLE";
        ole.SetSelectedItem(&ole.Item("OLE Server#Add"));
      })
      .Menu(item("dictionary_menu"))
      .Check([&] {
        EXPECT_EQ(item("dict_edit_submenu").Caption, "&Edit View ORDVIEW");
        EXPECT_TRUE(item("dictprop_m").Enabled());
        EXPECT_TRUE(item("dictvcols_m").Enabled());
        EXPECT_TRUE(item("dictvcols_m").Visible());
        EXPECT_FALSE(item("dictpkey_m").Visible());
        for (auto [name, caption] : {std::pair{"dictnew_item_m", "&New Item..."}, {"dictedit_item_m", "&Edit Item..."},
                                     {"dictdel_item_m", "&Delete Item"}, {"dictrem_ole_m", "&Remove from OLE Server"},
                                     {"dictnew_rship_m", "&New Relationship..."}}) {
          EXPECT_FALSE(item(name).Enabled()) << name;
          EXPECT_EQ(item(name).Caption, caption) << name;
        }
        EXPECT_TRUE(item("dictdel_rship_m").Enabled());
        // Visual Basic 3: no Visual Basic from here, the workspace still.
        EXPECT_FALSE(item("dicvb432_m_item").Enabled());
        EXPECT_FALSE(item("dicmk_m_item").Enabled());
        EXPECT_TRUE(item("dict_addtloc_m").Enabled());
        gVsVbVersion = "VB5";
        auto& ole = dictionary_manager::dict_tviews().tree_dictdll;
        ole.Item("OLETables#").Image = "TABLE_GENERATING";
        auto& table = ole.Find("OLETables#CUSTOMER") ? ole.Item("OLETables#CUSTOMER")
                                                      : ole.Add("OLETables#", forms::tvwChild, "OLETables#CUSTOMER", "CUSTOMER");
        table.Tag = "CUSTOMER";
        ole.SetSelectedItem(&table);
      })
      .Menu(item("dictionary_menu"))
      .Check([&] {
        for (const char* name : {"dict_addtloc_m", "dicvb432_m_item", "dicmk_m_item", "dictrem_ole_m"})
          EXPECT_FALSE(item(name).Enabled()) << name;
        dictionary_manager::dict_tviews().tree_dictdll.Item("OLETables#").Image = "TABLE";
      })
      .Menu(item("dictionary_menu"))
      .Check([&] {
        EXPECT_TRUE(item("dicmk_m_item").Enabled());
        EXPECT_TRUE(item("dictrem_ole_m").Enabled());
        EXPECT_EQ(item("dictrem_ole_m").Caption, "&Remove CUSTOMER from OLE Server");
      });
  Start(user);
}

// The Design menu's items as the main window starts: their captions and
// shortcuts, the Edit Design Details items in their submenu.
TEST_F(MainWindowCommandsTest, DesignMenuItemsHaveTheirCaptionsAndShortcuts) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([&] {
    struct Item {
      const char *name, *parent, *caption;
      int key;
    };
    const Item items[] = {
        {"newdm_m_item", "design_menu", "&New Design Module...", 'B'},
        {"dmprop_m_item", "edtdm_m_item", "&Properties...", 'J'},
        {"dmmtab_m_item", "edtdm_m_item", "&Maintain M TAB...", 0},
        {"dmcliref_m_item", "edtdm_m_item", "&Referenced From...", 0},
        {"dmform_m_item", "edtdm_m_item", "Define &Form...", 'R'},
        {"dmselcrit_m_item", "edtdm_m_item", "&Selection Criteria...", 0},
        {"newitm_m_item", "edtdm_m_item", "&New Item...", 0},
        {"edtitm_m_item", "edtdm_m_item", "&Edit Item...", 0},
        {"delitm_m_item", "edtdm_m_item", "&Delete Item", 0},
        {"deldm_m_item", "design_menu", "&Delete Design Module", 0},
    };
    for (const Item& i : items) {
      SCOPED_TRACE(i.name);
      forms::MenuItem& item = frame->M(i.name);
      EXPECT_EQ(item.Caption, i.caption);
      ASSERT_NE(item.parent(), nullptr);
      EXPECT_EQ(item.parent()->name(), i.parent);
      EXPECT_EQ(item.ShortcutKey, i.key);
      EXPECT_EQ(item.ShortcutShift, i.key ? forms::vbCtrlMask : 0);
    }
  });
  Start(user);
}

TEST_F(MainWindowCommandsTest, DesignMenuNamesTheCurrentModuleAndItsDetails) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Menu(frame->M("design_menu"))
      .Check([&] {
        EXPECT_FALSE(frame->M("newdm_m_item").Enabled());
        EXPECT_FALSE(frame->M("edtdm_m_item").Enabled());
        appservices::gVsProject = "ORDERS";
        design::gVsProjectType = "ServerOnly";
        appservices::gVsCurrModule = "CUSTMA";
        auto& win = project_manager::design_tviews();
        win.tree2_project.Add("MTAB#", "M_TAB");
        win.tree2_project.Add("MTAB#", forms::tvwChild, "MTAB#CUSTMA", "CUSTMA");
        win.tree2_project.SetSelectedItem(
            &win.tree2_project.Add("MTAB#CUSTMA", forms::tvwChild, "MTAB#CUSTMA#Buttons#OK", "OK"));
        win.tree_design.SetSelectedItem(&win.tree_design.Add("MTAB#CUSTMA", "CUSTMA"));
      })
      .Menu(frame->M("design_menu"))
      .Check([&] {
        EXPECT_EQ(frame->M("edtdm_m_item").Caption, "&Edit CUSTMA Design Details");
        EXPECT_EQ(frame->M("dmform_m_item").Caption, "Included &Columns...");
        EXPECT_TRUE(frame->M("dmcliref_m_item").Visible());
        EXPECT_EQ(frame->M("newitm_m_item").Caption, "&New Button...");
        EXPECT_EQ(frame->M("edtitm_m_item").Caption, "&Edit Button OK...");
        EXPECT_EQ(frame->M("delitm_m_item").Caption, "&Delete Button OK");
        EXPECT_EQ(frame->M("deldm_m_item").Caption, "&Delete Design Module CUSTMA");
        EXPECT_TRUE(frame->M("deldm_m_item").Enabled());
      })
      .Menu(frame->M("delitm_m_item"))
      .Answer(forms::vbNo, "Delete the Command Button 'OK' from Design Module 'CUSTMA' ?")
      .Check([&] {
        EXPECT_EQ(project_manager::design_tviews().Actions(), std::vector<std::string>{"DMDET_DELETE_ITEM"});
      });
  Start(user);
}

}  // namespace
}  // namespace mainwindow::testing

#include "design/builder/guide/aid_windows.h"
#include "design/builder/mainwindow/popup_menus.h"

namespace mainwindow::testing {
namespace {

TEST_F(MainWindowCommandsTest, ExplorerPopupMenusGoToTheirDispatchers) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto& popups = popup_menu_form();
  auto pop = [&](forms::Form& explorer, const char* menu) {
    return [&explorer, &popups, menu] { explorer.PopupMenu(popups.M(menu)); };
  };
  auto& design_win = project_manager::design_tviews();
  auto& dict = dictionary_manager::dict_tviews();
  user.Do("explorers",
          [&] {
            design_win.Show();
            dict.Show();
            auto& node = design_win.tree_design.Add("MTAB#CUSTMA", "CUSTMA");
            design_win.tree_design.Add("MTAB#CUSTMA", forms::tvwChild, "MTAB#CUSTMA#x", "x");
            design_win.tree_design.SetSelectedItem(&node);
            design_win.AskRemoveModule = false;
            design::gVsProjectType = "ClientOnly";
            appservices::gVsProjectClient = "VBS20";
          })
      .Do("project manager popup", pop(design_win, "projman_popup_menu"))
      .ChoosePopup(popups.M("projman_popup_remmod"))
      .Answer(forms::vbNo, "Remove Design Module 'CUSTMA' from the project?")
      .Do("again", pop(design_win, "projman_popup_menu"))
      .ChoosePopup(popups.M("projman_popup_expand"))
      .Do("codegen", pop(design_win, "codegen_popup_menu"))
      .ChoosePopup(popups.M("codegen_popup_startgen"))
      .Answer(forms::vbNo, "Start code generation for the selected Design Module(s) ?")
      .Do("ole server", pop(dict, "dictgen_popup_menu"))
      .ChoosePopup(popups.M("dictgen_popup_startgen"))
      .Answer(forms::vbNo, "Create Dictionary OLE Server for the current Dataset ?")
      .Do("explorer", pop(design_win, "projexpl_popup_menu"))
      .ChoosePopup(popups.M("projexpl_popup_guide"));
  Start(user);
  EXPECT_TRUE(design_win.AskRemoveModule);
  EXPECT_EQ(design_win.Actions(), (std::vector<std::string>{"REM_MODULE", "START_GEN"}));
  EXPECT_EQ(dict.Actions(), std::vector<std::string>{"START_GEN"});
  EXPECT_TRUE(design_win.tree_design.Item("MTAB#CUSTMA").Expanded());
  EXPECT_EQ(guide::guide_form().guide_id(), "PROJ_EXPL_CLIENTWEB");
  EXPECT_TRUE(guide::guide_form().Visible());
  EXPECT_EQ(ProjectGuideId("PROJ_MAN"), "PROJ_MAN_CLIENTWEB");
  design::gVsProjectType.clear();
  EXPECT_EQ(ProjectGuideId("PROJ_EXPL"), "PROJ_EXPL");
}

// The nine menus as the form holds them before any explorer changed them:
// their captions, their items in order with their captions, and the rules
// named by the menu's prefix and a count from 0.
TEST_F(MainWindowCommandsTest, ExplorerPopupMenusHoldTheirItemsInOrder) {
  struct Entry {
    std::string name, caption;
  };
  struct Menu {
    std::string name, caption;
    std::vector<Entry> items;
  };
  const Menu menus[] = {
      {"projexpl_popup_menu",
       "Project Explorer Popup Menu",
       {{"projexpl_popup_guide", "Guide Me"},
        {"projexpl_popup_sep0", "-"},
        {"projexpl_popup_expand", "Expand/Collapse"},
        {"projexpl_popup_sep1", "-"},
        {"projexpl_popup_gen", "Add to Code Generation"},
        {"projexpl_popup_sep2", "-"},
        {"projexpl_popup_rem_menu", "Remove as Menu Item"},
        {"projexpl_popup_sep3", "-"},
        {"projexpl_popup_del_data", "Delivered Data..."},
        {"projexpl_popup_ret_data", "Returned Data..."},
        {"projexpl_popup_del_conn", "Delete Module Connection"}}},
      {"projavail_popup_menu",
       "Available Projects Popup Menu",
       {{"projavail_popup_guide", "Guide Me"},
        {"projavail_popup_sep0", "-"},
        {"projavail_popup_expand", "Expand/Collapse"},
        {"projavail_popup_sep1", "-"},
        {"projavail_popup_newproj", "New Project..."},
        {"projavail_popup_openproj", "Open Project..."},
        {"projavail_popup_delproj", "Delete Project"}}},
      {"projman_popup_menu",
       "Project Manager Popup Menu",
       {{"projman_popup_guide", "Guide Me"},
        {"projman_popup_guidevb", "Guide Me (Open VB)"},
        {"projman_popup_sep0", "-"},
        {"projman_popup_expand", "Expand/Collapse"},
        {"projman_popup_sep1", "-"},
        {"projman_popup_prjopt", "Project Options..."},
        {"projman_popup_openvb", "Open Visual Basic..."},
        {"projman_popup_openalx", "Open ActiveX Control Pad..."},
        {"projman_popup_openinterdev", "Open Visual InterDev..."},
        {"projman_popup_newmod", "New Design Module..."},
        {"projman_popup_addmod", "Add Design Module..."},
        {"projman_popup_srvdll", "Make Server DLL File..."},
        {"projman_popup_sep2", "-"},
        {"projman_popup_addmenu", "Add as Menu Item"},
        {"projman_popup_remmod", "Remove from Project"},
        {"projman_popup_sep3", "-"},
        {"projman_popup_comobj", "Server Object Properties..."},
        {"projman_popup_srvproj", "Server Package Datasource..."}}},
      {"projdmdet_popup_menu",
       "Project DMDet Popup Menu",
       {{"projdmdet_popup_guide", "Guide Me"},
        {"projdmdet_popup_sep0", "-"},
        {"projdmdet_popup_expand", "Expand/Collapse"},
        {"projdmdet_popup_sep1", "-"},
        {"projdmdet_popup_del_data", "Delivered Data..."},
        {"projdmdet_popup_ret_data", "Returned Data..."},
        {"projdmdet_popup_sep2", "-"},
        {"projdmdet_popup_prop", "Properties..."},
        {"projdmdet_popup_cliref", "Referenced From..."},
        {"projdmdet_popup_form", "Define Form..."},
        {"projdmdet_popup_selcrit", "Selection Criteria..."},
        {"projdmdet_popup_sep3", "-"},
        {"projdmdet_popup_new_item", "New Item..."},
        {"projdmdet_popup_edit_item", "Edit Item..."},
        {"projdmdet_popup_del_item", "Delete Item"}}},
      {"codegen_popup_menu",
       "Code Generation Popup Menu",
       {{"codegen_popup_guide", "Guide Me"},
        {"codegen_popup_sep0", "-"},
        {"codegen_popup_remmod", "Remove from Generation List"},
        {"codegen_popup_startgen", "Start Code Generation"},
        {"codegen_popup_showstat", "Show Status..."}}},
      {"dictman_popup_menu",
       "Dictionary Manager Popup Menu",
       {{"dictman_popup_guide", "Guide Me"},
        {"dictman_popup_sep0", "-"},
        {"dictman_popup_expand", "Expand/Collapse"},
        {"dictman_popup_sep1", "-"},
        {"dictman_popup_new_item", "New Item..."},
        {"dictman_popup_edit_item", "Edit Item..."},
        {"dictman_popup_del_item", "Delete Item"}}},
      {"rshipexpl_popup_menu",
       "Relationship Explorer Popup Menu",
       {{"rshipexpl_popup_guide", "Guide Me"},
        {"rshipexpl_popup_sep0", "-"},
        {"rshipexpl_popup_expand", "Expand/Collapse"},
        {"rshipexpl_popup_sep1", "-"},
        {"rshipexpl_popup_dictgen", "Add to Dictionary OLE Server"},
        {"rshipexpl_popup_sep2", "-"},
        {"rshipexpl_popup_edit_fkey", "Edit Foreign Key..."},
        {"rshipexpl_popup_del_fkey", "Delete Relationship"}}},
      {"dicttwdet_popup_menu",
       "Dictionary TWDet Popup Menu",
       {{"dicttwdet_popup_guide", "Guide Me"},
        {"dicttwdet_popup_sep0", "-"},
        {"dicttwdet_popup_expand", "Expand/Collapse"},
        {"dicttwdet_popup_sep1", "-"},
        {"dicttwdet_popup_edit_fkey", "Edit Foreign Key..."},
        {"dicttwdet_popup_sep2", "-"},
        {"dicttwdet_popup_prop", "Properties..."},
        {"dicttwdet_popup_pkey", "Primary Key..."},
        {"dicttwdet_popup_vcols", "View Columns..."},
        {"dicttwdet_popup_sep3", "-"},
        {"dicttwdet_popup_new_item", "New Item..."},
        {"dicttwdet_popup_edit_item", "Edit Item..."},
        {"dicttwdet_popup_del_item", "Delete Item"}}},
      {"dictgen_popup_menu",
       "Dictionary OLE Server Popup Menu",
       {{"dictgen_popup_guide", "Guide Me"},
        {"dictgen_popup_sep0", "-"},
        {"dictgen_popup_expand", "Expand/Collapse"},
        {"dictgen_popup_sep1", "-"},
        {"dictgen_popup_add", "Add Local Workspace..."},
        {"dictgen_popup_openvb", "Open Visual Basic..."},
        {"dictgen_popup_makedll", "Make OLE DLL File..."},
        {"dictgen_popup_sep2", "-"},
        {"dictgen_popup_remtab", "Remove from OLE Server"},
        {"dictgen_popup_startgen", "Start Code Generation"},
        {"dictgen_popup_showstat", "Show Status..."}}},

  };
  ResetPopupMenuForm();
  PopupMenuForm &form = popup_menu_form();
  EXPECT_EQ(form.Caption, "Popup Menus");
  EXPECT_FALSE(form.Visible());
  for (const Menu &m : menus) {
    SCOPED_TRACE(m.name);
    forms::MenuItem &menu = form.M(m.name);
    EXPECT_EQ(menu.Caption, m.caption);
    const std::vector<forms::MenuItem *> items = menu.Items();
    ASSERT_EQ(items.size(), m.items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i]->name(), m.items[i].name);
      EXPECT_EQ(items[i]->Caption, m.items[i].caption) << m.items[i].name;
    }
  }
}

// The Project menu's rule line before Copy and Split comes and goes with
// that item, so no project type leaves a rule line at the menu's end.
TEST_F(MainWindowCommandsTest, TheRuleBeforeCopyAndSplitFollowsIt) {
  appservices::gVoMdiFrame = frame.get();
  struct Case {
    const char* type;
    const char* kind;
    bool split;
  };
  for (const Case& c : {Case{"ServerOnly", "VB", false}, Case{"ClientAndServer", "VB", true},
                        Case{"ClientOnly", "VB", false}, Case{"ClientAndServer", "VBS20", false}}) {
    SCOPED_TRACE(std::string(c.type) + " " + c.kind);
    design::gVsProjectType = c.type;
    project_files::gVsClientKind = c.kind;
    project_files::SetProjectCommands();
    std::vector<std::string> shown;
    for (forms::MenuItem* item : frame->M("project_menu").Items())
      if (item->Visible()) shown.push_back(item->Caption);
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back(), "-");
    EXPECT_EQ(frame->M("project_sep_6").Visible(), c.split);
    if (c.split) {
      EXPECT_EQ(shown[shown.size() - 2], "-");
    }
  }
  design::gVsProjectType.clear();
  project_files::gVsClientKind.clear();
  appservices::gVoMdiFrame = nullptr;
}

// The record popup keeps its groups apart: browse, save and delete,
// attributes and the extended forms, close and undo, help, the commands.
TEST_F(MainWindowCommandsTest, RecordPopupSeparatesItsGroups) {
  std::vector<std::string> expected = {"mtab_popup_com_first", "mtab_popup_com_prev", "mtab_popup_com_next",
                                       "mtab_popup_com_last",  "mtab_popup_sep_1",     "mtab_popup_com_save",
                                       "mtab_popup_com_delete", "mtab_popup_sep_2",    "mtab_popup_com_attributes"};
  for (int i = 1; i <= 8; ++i) expected.push_back("mtab_popup_com_ext_" + std::to_string(i));
  for (const char* name : {"mtab_popup_sep_3", "mtab_popup_com_close", "mtab_popup_com_undo", "mtab_popup_sep_4",
                           "mtab_popup_com_help", "mtab_popup_sep_5"})
    expected.push_back(name);
  for (int i = 1; i <= 8; ++i) expected.push_back("mtab_popup_com_func_" + std::to_string(i));
  std::vector<std::string> names;
  for (forms::MenuItem* item : frame->M("mtab_popup_menu").Items()) {
    names.push_back(item->name());
    if (names.back().find("_sep_") != std::string::npos) {
      EXPECT_EQ(item->Caption, "-") << names.back();
    }
  }
  EXPECT_EQ(names, expected);
}

// Expand/Collapse acts on the selected node only while its explorer is
// shown, and a node without children is left as it was without a message;
// Guide Me picks its id by the open project at the moment of the click.
TEST_F(MainWindowCommandsTest, ExplorerPopupExpandAndGuideIds) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto &popups = popup_menu_form();
  auto &dict = dictionary_manager::dict_tviews();
  auto pop = [&](const char *menu) {
    return [&popups, &dict, menu] { dict.PopupMenu(popups.M(menu)); };
  };
  forms::Node *parent = nullptr;
  forms::Node *leaf = nullptr;
  user.Do("a dictionary tree",
          [&] {
            dict.Show();
            dict.tree_dictman.Clear();
            parent = &dict.tree_dictman.Add({}, forms::tvwLast, "P#", "parent");
            leaf =
                &dict.tree_dictman.Add("P#", forms::tvwChild, "P#LEAF", "leaf");
            dict.tree_dictman.SetSelectedItem(parent);
            dict.Hide();
          })
      .Do("hidden", pop("dictman_popup_menu"))
      .ChoosePopup(popups.M("dictman_popup_expand"))
      .Check([&] { EXPECT_FALSE(parent->Expanded()); })
      .Do("shown", [&] { dict.Show(); })
      .Do("popup", pop("dictman_popup_menu"))
      .ChoosePopup(popups.M("dictman_popup_expand"))
      .Check([&] { EXPECT_TRUE(parent->Expanded()); })
      .Do("popup", pop("dictman_popup_menu"))
      .ChoosePopup(popups.M("dictman_popup_expand"))
      .Check([&] {
        EXPECT_FALSE(parent->Expanded());
        dict.tree_dictman.SetSelectedItem(leaf);
      })
      .Do("popup", pop("dictman_popup_menu"))
      .ChoosePopup(popups.M("dictman_popup_expand"))
      .Check([&] {
        EXPECT_EQ(dict.tree_dictman.Count(), 2);
        EXPECT_EQ(dict.tree_dictman.SelectedItem(), leaf);
        EXPECT_FALSE(parent->Expanded());
      });
  struct Guide {
    const char *type, *client, *item, *id;
  };
  const Guide guides[] = {
      {"ServerOnly", "", "projexpl_popup_guide", "PROJ_EXPL_SERVERONLY"},
      {"ClientOnly", "VB5", "projexpl_popup_guide", "PROJ_EXPL_CLIENTONLY"},
      {"ClientAndServer", "", "projexpl_popup_guide", "PROJ_EXPL"},
      {"ServerOnly", "", "projman_popup_guide", "PROJ_MAN_SERVERONLY"},
      {"ClientOnly", "VB5", "projdmdet_popup_guide", "DM_DETAILS_CLIENTONLY"},
      {"", "", "projdmdet_popup_guide", "DM_DETAILS"},
      {"ServerOnly", "", "projman_popup_guidevb", "OPEN_VB"},
      {"ServerOnly", "", "projavail_popup_guide", "PROJ_AVAIL"},
      {"", "", "codegen_popup_guide", "CODE_GEN"},
      {"", "", "dictman_popup_guide", "DICT_MAN"},
      {"", "", "rshipexpl_popup_guide", "RELSHIP_EXPL"},
      {"", "", "dicttwdet_popup_guide", "TW_DETAILS"},
      {"", "", "dictgen_popup_guide", "OLE_SERVER"},
  };
  auto &design_win = project_manager::design_tviews();
  for (const Guide &g : guides) {
    const std::string menu =
        std::string(g.item).substr(0, std::string(g.item).find("_popup_")) +
        "_popup_menu";
    forms::Form &owner =
        menu.rfind("dict", 0) == 0 || menu.rfind("rship", 0) == 0
            ? static_cast<forms::Form &>(dict)
            : static_cast<forms::Form &>(design_win);
    user.Do(std::string("project ") + g.type,
            [&g, &owner, &popups, menu] {
              design::gVsProjectType = g.type;
              project_files::gVsClientKind = g.client;
              appservices::gVsProjectClient = g.client;
              owner.PopupMenu(popups.M(menu));
            })
        .ChoosePopup(popups.M(g.item))
        .Check([&g] {
          EXPECT_EQ(guide::guide_form().guide_id(), g.id)
              << g.item << " " << g.type;
          EXPECT_TRUE(guide::guide_form().Visible());
        });
  }
  Start(user);
}

} // namespace
} // namespace mainwindow::testing

#include "design/builder/mainwindow/toolbar_buttons.h"

namespace mainwindow::testing {
namespace {

// The record items and buttons follow the kind of the active child window.
TEST_F(MainWindowCommandsTest, RecordMenuFollowsTheActiveWindow) {
  RecordWindow table(frame.get(), "tabma_mB");
  DocWindow doc(frame.get());
  table.Activate += [] {
    appservices::WOLK_DisableRecordMenu();
    appservices::WOLK_EnableRecordMenu();
  };
  doc.Activate += [] {
    appservices::WOLK_DisableRecordMenu();
    appservices::WOLK_EnableExtFormMenu();
  };
  auto next_up = [&] {
    return frame->ToolbarImage("toolbar_img_next", 0).Picture ==
           frame->Bitmaps().PictureOf("next", "up");
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([&] {
        EXPECT_FALSE(next_up());
        table.Show();
        doc.Show();
      })
      .Activate(table)
      .Check([&] {
        EXPECT_TRUE(frame->M("file_com_next").Enabled());
        EXPECT_TRUE(next_up());
      })
      .Activate(doc)
      .Check([&] {
        EXPECT_FALSE(frame->M("file_com_next").Enabled());
        EXPECT_TRUE(frame->M("file_com_close").Enabled());
      })
      // Close Window goes to the active window: the documentation window's OK.
      .Menu(frame->M("file_com_close"))
      .Check([&] { EXPECT_EQ(doc.ok, 1); })
      .Activate(table)
      .Menu(frame->M("file_com_next"))
      .Check([&] {
        EXPECT_EQ(table.pressed, std::vector<std::string>{"com_next"});
      });
  Start(user);
}

} // namespace
} // namespace mainwindow::testing
