// The builder as a person uses it in windows: `ornave --gui`'s start path
// (the main window's start-up, the Qt view, Qt's boxes and popups), drawn
// offscreen and driven with real mouse and key events on the widgets it
// shows. A run leaves screenshots in the build tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPointer>
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QEventLoop>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <set>

#include "design/builder/app/in_windows.h"
#include "design/builder/app/tests/person.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "platform/base/text.h"
#include "platform/forms/form.h"
#include "platform/forms/qt/pictures.h"
#include "platform/forms/qt/renderer.h"
#include "platform/forms/runtime.h"
#include "design/builder/mainwindow/main_window.h"
#include "design/builder/mainwindow/toolbar_buttons.h"
#include "design/builder/mainwindow/toolbar_layout.h"

namespace builder_app::testing {
namespace {

namespace forms = platform::forms;
namespace fqt = platform::forms::qt;

bool Shown(const std::string& form) { return WindowOf(form) != nullptr && TopModalOrPopup() == nullptr; }

QPoint Centre(QWidget* w) { return w->rect().center(); }

class PersonTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    fqt::EnsureApplication(true);
    KivrodBuilderTest::SetUp();
    EditSettings([](std::vector<std::string>& lines) { lines.insert(lines.begin() + 1, {"Toolbar1=1", "Toolbar2=1"}); });
  }
  // The start-up a person goes through: Select Dataset OK, Select Project
  // Cancel, Workflow Information OK; `shots` takes screenshots of them.
  void StartUp(bool shots = false) {
    person.When("Select Dataset", [] { return Shown("start_mini"); }, [shots] {
            if (shots) SaveScreenshot(WindowOf("start_mini"), "select-dataset");
            ClickAt(WidgetOf("start_mini", "comOK"), Centre(WidgetOf("start_mini", "comOK")));
          })
        .When("Select Project", [] { return Shown("sel_project"); }, [shots] {
          if (shots) SaveScreenshot(WindowOf("sel_project"), "select-project");
          ClickAt(WidgetOf("sel_project", "com_cancel"), Centre(WidgetOf("sel_project", "com_cancel")));
        })
        .When("Workflow Information", [] { return Shown("enter_builder"); }, [shots] {
          if (shots) SaveScreenshot(WindowOf("enter_builder"), "workflow-information");
          ClickAt(WidgetOf("enter_builder", "comOK"), Centre(WidgetOf("enter_builder", "comOK")));
        })
        .When("the main window", [] { return Shown("MAINMENU") && !FormNamed("enter_builder"); }, [] {});
  }
  // File > Exit and Yes in the box that asks.
  void Exit() {
    person.Then("File > Exit", [] {
            auto* window = qobject_cast<QMainWindow*>(WindowOf("MAINMENU"));
            window->findChild<QAction*>("MAINMENU.exit_item")->trigger();
          })
        .When("the box", [] { return TopModalOrPopup() != nullptr; }, [this] {
          if (!ClickBoxButton("&Yes")) person.Fail("no Yes in the exit box");
        });
  }
  void Run() {
    person.Begin();
    EXPECT_EQ(RunInWindows(*frame, ""), 0);
    EXPECT_EQ(person.failure(), "");
    EXPECT_TRUE(person.done());
    EXPECT_FALSE(frame->Loaded());
  }
  Person person;
};

// A step's check that waits (a window looked at while it opens) lets the
// person's polls run inside it: they check again only a few deep, where
// each poll used to nest another check until the stack ran out, and a step
// that a poll inside took is not taken once more by the check around it.
TEST(PersonSteps, AWaitingCheckNestsOnlyAFewDeepAndEachStepIsTakenOnce) {
  fqt::EnsureApplication(true);
  Person person;
  int depth = 0, deepest = 0, checks = 0;
  std::vector<std::string> taken;
  QEventLoop loop;
  person
      .When("a check that waits",
            [&] {
              ++checks;
              ++depth;
              deepest = std::max(deepest, depth);
              // The first checks wait while the polls go on (a window not yet
              // whole); the later ones find what they wait for.
              if (checks < 12) (void)QTest::qWaitFor([] { return false; }, 300);
              --depth;
              return checks >= 12;
            },
            [&] { taken.push_back("the waited step"); })
      .Then("the next step", [&] { taken.push_back("the next step"); })
      .Then("the end", [&] { loop.quit(); });
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  person.Begin();
  loop.exec();
  EXPECT_LE(deepest, 4);
  EXPECT_EQ(taken, (std::vector<std::string>{"the waited step", "the next step"}));
  EXPECT_TRUE(person.done()) << person.failure();
}

TEST_F(PersonTest, TheWorkAreaFillsTheFrameAndFollowsIt) {
  StartUp(true);
  QRect before, after;
  QSize client_after;
  person.Then("look", [&] {
    SaveScreenshot(WindowOf("MAINMENU"), "main-window");
    auto* window = qobject_cast<QMainWindow*>(WindowOf("MAINMENU"));
    window->showNormal();
    window->resize(1000, 700);
  });
  person.When("resized", [] { return WindowOf("MAINMENU")->width() == 1000; }, [&] {
    auto* window = qobject_cast<QMainWindow*>(WindowOf("MAINMENU"));
    auto* area = window->findChild<QMdiArea*>();
    after = area->geometry();
    client_after = window->centralWidget()->size();
  });
  Exit();
  Run();
  // The area reaches from below the toolbars to above the status bar, and
  // across the whole frame.
  EXPECT_EQ(after.width(), client_after.width());
  EXPECT_GT(after.height(), client_after.height() - 120);
}

// Makes the client/server project DEMO through File > New Project, typing
// its name, description and title.
void NewProject(Person& person) {
  person.Then("File > New Project", [&person] {
          if (!ChooseFromMenuBar("MAINMENU", "file_menu", "prjnw_m_item")) person.Fail("no File > New Project");
        })
      .When("New Project", [] { return Shown("new_project"); }, [&person] {
        SaveScreenshot(WindowOf("new_project"), "new-project");
        for (auto [field, text] : {std::pair{"project_name", "DEMO"}, std::pair{"proj_description", "Demo client"},
                                   std::pair{"proj_title", "Demo client"}}) {
          QWidget* w = WidgetOf("new_project", field);
          if (!w) return person.Fail(std::string("no field ") + field);
          ClickAt(w, Centre(w));
          TypeAtKeyboard(text);
        }
        for (const char* b : {"opt_vb432", "opt_clientserver", "com_ok"}) {
          QWidget* w = WidgetOf("new_project", b);
          if (!w) return person.Fail(std::string("no button ") + b);
          ClickAt(w, QPoint(6, w->height() / 2));
        }
      })
      .When("the Project and Design Manager", [] {
        QPoint at;
        return Shown("design_tviews") && TreeNode("design_tviews", "tree_design", "DM Modules#New", at);
      }, [] {});
}

TEST_F(PersonTest, ADoubleClickOnATreeNodeOpensItsWindowAndARightClickItsPopup) {
  StartUp();
  NewProject(person);
  bool wizard_buttons_inside = false;
  QSize tiled_window;
  std::vector<QRect> panes;
  bool manager_icon_shown = false, trash_picture_shown = false;
  bool hints_shown = false;
  person.Then("Hints", [] {
          QWidget* hints = WidgetOf("design_tviews", "com_hint");
          ClickAt(hints, Centre(hints));
        })
      .When("the hints window", [] { return Shown("prjexpl_hint"); }, [&] {
        hints_shown = true;
        SaveScreenshot(WindowOf("prjexpl_hint"), "project-design-manager-hints");
        QWidget* close = WidgetOf("prjexpl_hint", "com_close");
        ClickAt(close, Centre(close));
      })
      .When("double click New Design Module", [] { return !FormNamed("prjexpl_hint") && Shown("design_tviews"); },
            [&] {
          SaveScreenshot(WindowOf("MAINMENU"), "project-design-manager");
          // The design side's icon on its title bar, not the toolkit's.
          manager_icon_shown = !WindowOf("design_tviews")->windowIcon().isNull();
          // The trashcan shows its picture, not the picture's name.
          auto* trash = qobject_cast<QAbstractButton*>(WidgetOf("design_tviews", "com_trash"));
          trash_picture_shown = trash && !trash->icon().isNull() && trash->text().isEmpty();
          QPoint at;
          QWidget* vp = TreeNode("design_tviews", "tree_design", "DM Modules#New", at);
          DoubleClickAt(vp, at);
        })
      .When("the wizard", [] { return Shown("newmod_wizard"); }, [&] {
        QWidget* window = WindowOf("newmod_wizard");
        SaveScreenshot(window, "new-design-module-wizard");
        wizard_buttons_inside = true;
        for (const char* b : {"com_next_prop", "com_cancel_prop"}) {
          QWidget* w = WidgetOf("newmod_wizard", b);
          if (!w || !window->rect().contains(QRect(w->mapTo(window, QPoint()), w->size())))
            wizard_buttons_inside = false;
        }
        QWidget* cancel = WidgetOf("newmod_wizard", "com_cancel_prop");
        if (!cancel) return person.Fail("no Cancel in the wizard");
        ClickAt(cancel, Centre(cancel));
      })
      .When("the wizard gone", [] { return !FormNamed("newmod_wizard") && Shown("design_tviews"); }, [] {
        QPoint at;
        QWidget* vp = TreeNode("design_tviews", "tree_design", "Design Modules", at);
        ClickAt(vp, at, Qt::RightButton);
      })
      .When("the popup", [] { return QApplication::activePopupWidget() != nullptr; }, [&] {
        if (!ChooseFromPopup("New Design Module...")) person.Fail("no New Design Module... in the popup");
      })
      .When("the wizard again", [] { return Shown("newmod_wizard"); }, [] {
        QWidget* cancel = WidgetOf("newmod_wizard", "com_cancel_prop");
        ClickAt(cancel, Centre(cancel));
      })
      .When("back", [] { return !FormNamed("newmod_wizard") && Shown("MAINMENU"); }, [] {
        // The toolbar button that shows the Dictionary Manager.
        QWidget* button = WidgetOf("MAINMENU", "toolbar_img_next_page(0)");
        ClickAt(button, Centre(button));
      })
      .When("the Dictionary Manager", [] { return Shown("dict_tviews") && WidgetOf("dict_tviews", "tree_dictman"); },
            [&] {
              SaveScreenshot(WindowOf("MAINMENU"), "dictionary-manager");
              if (!ChooseFromMenuBar("MAINMENU", "window_item", "window_arrange(2)")) person.Fail("no Window > Tile");
            })
      .When("tiled", [] { return Shown("MAINMENU"); }, [&] {
        SaveScreenshot(WindowOf("MAINMENU"), "tiled");
        // The managers' panes follow their windows: across the whole width
        // of the tiled window and no further.
        auto* sub = qobject_cast<QMdiSubWindow*>(WindowOf("dict_tviews"));
        QWidget* client = sub->widget();
        tiled_window = client->size();
        for (const char* pane : {"tree_dictman", "tree_relships", "tree_twdetails"}) {
          QWidget* w = WidgetOf("dict_tviews", pane);
          panes.push_back(QRect(w->mapTo(client, QPoint()), w->size()));
        }
      });
  Exit();
  Run();
  EXPECT_TRUE(hints_shown);
  EXPECT_TRUE(manager_icon_shown);
  EXPECT_TRUE(trash_picture_shown);
  EXPECT_TRUE(wizard_buttons_inside);
  ASSERT_EQ(panes.size(), 3u);
  for (const QRect& pane : panes) {
    EXPECT_LE(pane.right(), tiled_window.width());
    EXPECT_GT(pane.height(), tiled_window.height() / 2);
  }
  EXPECT_GT(panes[2].right(), tiled_window.width() * 2 / 3);
}

TEST_F(PersonTest, TableMaintenanceShowsEveryFieldAndTheWindowMenuListsIt) {
  StartUp();
  NewProject(person);
  std::vector<std::string> bad;
  QStringList window_menu;
  bool icon_shown = false;
  std::string status;
  person.Then("Dictionary > New > Table", [this] {
          if (!ChooseFromMenuBar("MAINMENU", "dictionary_menu", "tabma_m_item")) person.Fail("no Dictionary > New > Table");
        })
      .When("Table Maintenance", [] { return Shown("tabma_mB"); }, [&] {
        QWidget* window = WindowOf("tabma_mB");
        SaveScreenshot(window, "table-maintenance");
        SaveScreenshot(WindowOf("MAINMENU"), "table-maintenance-in-the-main-window");
        // Its icon on its title bar, its status text on the main window's
        // status panel.
        icon_shown = !window->windowIcon().isNull();
        if (auto* info = WindowOf("MAINMENU")->findChild<QLabel*>("MAINMENU.status_bar_info"))
          status = info->text().toStdString();
        // Every field and its label lies inside the window, in front, and
        // shows its whole caption.
        bad = BadlyLaidOut(window);
        // The Window menu lists the open windows.
        auto* main = qobject_cast<QMainWindow*>(WindowOf("MAINMENU"));
        QMenu* menu = main->findChild<QAction*>("MAINMENU.window_item")->menu();
        QMenuBar* bar = main->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
        for (QAction* a : menu->actions())
          if (a->isVisible() && !a->isSeparator()) window_menu << a->text();
        menu->hide();
        QWidget* close = WidgetOf("tabma_mB", "com_close");
        ClickAt(close, Centre(close));
      })
      .When("closed", [] { return !WindowOf("tabma_mB") && Shown("MAINMENU"); }, [] {});
  Exit();
  Run();
  EXPECT_THAT(bad, ::testing::IsEmpty());
  EXPECT_THAT(window_menu.join("|").toStdString(), ::testing::HasSubstr("Table Maintenance"));
  EXPECT_TRUE(icon_shown);
  EXPECT_EQ(status, "  Enter a Id or browse with First/Prev/Next/Last, then press TAB to edit the record");
}

// What a person finds wrong in the shown window of `form`: what
// BadlyLaidOut finds, and the buttons `row` (all shown) not in one row. A
// screenshot `shot` is left.
std::vector<std::string> LookAtWindow(const std::string& form, std::initializer_list<const char*> row,
                                      const std::string& shot) {
  QWidget* window = WindowOf(form);
  if (!window) return {form + ": not shown"};
  SaveScreenshot(window, shot);
  std::vector<std::string> bad = BadlyLaidOut(window);
  std::set<int> tops;
  for (const char* b : row) {
    QWidget* w = WidgetOf(form, b);
    if (!w || !w->isVisible()) bad.push_back(form + ": no " + b);
    else tops.insert(w->mapTo(window, QPoint()).y());
  }
  if (tops.size() > 1) bad.push_back(shot + ": its buttons are not in one row");
  return bad;
}

// What a person does on one page of the New Design Module wizard: the page
// shown, its Back, Next and Cancel buttons, the control clicked to go on (a
// click on an option or check box stays on the page) and the list that must
// hold entries before.
struct WizardStep {
  const char* page;
  const char *back, *next, *cancel;
  const char* click;
  const char* filled = nullptr;
};

TEST_F(PersonTest, EveryPageOfTheNewDesignModuleWizardCanBeReadAndReached) {
  StartUp();
  NewProject(person);
  // A record-maintenance module with a module connection, through every
  // page and back; then a record-selection module to its final page.
  const WizardStep prop{"frame_prop", "com_back_prop", "com_next_prop", "com_cancel_prop", nullptr};
  const WizardStep form{"frame_define_form", "com_back_define_form", "com_next_define_form",
                        "com_cancel_define_form", nullptr};
  const WizardStep conn{"frame_conn", "com_back_conn", "com_next_conn", "com_cancel_conn", nullptr};
  const WizardStep sel{"frame_sel_crit", "com_back_selcrit", "com_next_selcrit", "com_cancel_selcrit", nullptr};
  const WizardStep finish{"frame_finish", "com_back_finish", "com_next_finish", "com_cancel_finish", nullptr};
  auto with = [](WizardStep s, const char* click, const char* filled = nullptr) {
    s.click = click;
    s.filled = filled;
    return s;
  };
  const std::vector<WizardStep> steps = {
      with(prop, "chk_conn"),          with(prop, "com_next_prop"),
      with(form, "com_next_define_form"), with(conn, "com_next_conn"),
      with(finish, "com_back_finish"), with(conn, "com_back_conn"),
      with(form, "com_back_define_form"), with(prop, "opt_stab"),
      with(prop, "chk_conn"),          with(prop, "com_next_prop"),
      with(form, "com_right_one"),     with(form, "com_next_define_form", "included_col"),
      with(sel, "com_next_selcrit"),
      with(finish, "com_cancel_finish")};
  std::vector<std::string> bad, pages;
  person.Then("File > New Design Module", [this] {
    if (!ChooseMenuItem("MAINMENU", "newdm_m_item")) person.Fail("no New Design Module in the menus");
  });
  // A page stands when its frame is shown, the last click on an option or
  // check box has changed it and what is clicked next can be reached.
  QPointer<QAbstractButton> toggled;
  bool toggled_from = false;
  int n = 0;
  for (const WizardStep& step : steps) {
    ++n;
    person.When(
        std::string("wizard page ") + step.page,
        [&, step] {
          QWidget* page = WidgetOf("newmod_wizard", step.page);
          if (!Shown("newmod_wizard") || !page || !page->isVisible()) return false;
          if (toggled && toggled->isChecked() == toggled_from) return false;
          if (step.filled) {
            auto* list = qobject_cast<QListWidget*>(WidgetOf("newmod_wizard", step.filled));
            if (!list || list->count() == 0) return false;
          }
          return ClickablePoint(WidgetOf("newmod_wizard", step.click)).has_value();
        },
        [&, step, n] {
          if (pages.empty() || pages.back() != step.page) {
            pages.push_back(step.page);
            // Back, Next and Cancel stand in one row.
            for (const std::string& b : LookAtWindow("newmod_wizard", {step.back, step.next, step.cancel},
                                                     "new-module-" + std::to_string(n) + "-" + step.page))
              bad.push_back(std::string(step.page) + " " + b);
          }
          QWidget* w = WidgetOf("newmod_wizard", step.click);
          if (!w) return person.Fail(std::string("no ") + step.click);
          toggled = qobject_cast<QAbstractButton*>(w);
          if (toggled && !toggled->isCheckable()) toggled = nullptr;
          if (toggled) toggled_from = toggled->isChecked();
          if (auto at = ClickablePoint(w)) ClickAt(w, *at);
          else person.Fail(std::string(step.click) + " cannot be clicked");
        });
  }
  person.When("the wizard gone", [] { return !FormNamed("newmod_wizard") && Shown("MAINMENU"); }, [] {});
  Exit();
  Run();
  EXPECT_THAT(bad, ::testing::IsEmpty());
  EXPECT_THAT(pages, ::testing::ElementsAre("frame_prop", "frame_define_form", "frame_conn", "frame_finish",
                                            "frame_conn", "frame_define_form", "frame_prop", "frame_define_form",
                                            "frame_sel_crit", "frame_finish"));
}

// Puts `lines` (CR LF) into the file before its first line that starts with
// `before` (at the end when `before` is empty).
void Insert(const std::filesystem::path& file, const std::string& before, const std::vector<std::string>& lines) {
  std::vector<std::string> all = platform::SplitLines(platform::ReadFileBytes(file).value_or(""));
  auto at = before.empty() ? all.end() : std::find_if(all.begin(), all.end(), [&](const std::string& l) {
    return l.rfind(before, 0) == 0;
  });
  ASSERT_TRUE(before.empty() || at != all.end()) << before;
  all.insert(at, lines.begin(), lines.end());
  std::string text;
  for (const std::string& l : all) text += l + "\r\n";
  ASSERT_TRUE(platform::WriteFileAtomically(file, text));
}

// Clicks `control` of `form` where a person can reach it.
void ClickReachable(Person& person, const std::string& form, const std::string& control) {
  QWidget* w = WidgetOf(form, control);
  if (auto at = ClickablePoint(w)) ClickAt(w, *at);
  else person.Fail(form + "." + control + " cannot be clicked");
}

bool Reachable(const std::string& form, const std::string& control) {
  return Shown(form) && ClickablePoint(WidgetOf(form, control)).has_value();
}

// The node `key` of the Project and Design Manager's tree `tree`: shown,
// and clicked (twice: a double click).
bool NodeShown(const std::string& tree, const std::string& key) {
  QPoint at;
  return Shown("design_tviews") && TreeNode("design_tviews", tree, key, at);
}
// The key of the first child of the node `key` of the manager's tree `tree`
// that is not a placeholder (empty: none yet).
std::string FirstChildKey(const std::string& tree, const std::string& key) {
  auto* widget = qobject_cast<QTreeWidget*>(WidgetOf("design_tviews", tree));
  for (QTreeWidgetItemIterator it(widget); widget && *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toString().toStdString() == key)
      for (int i = 0; i < (*it)->childCount(); ++i) {
        const std::string child = (*it)->child(i)->data(0, Qt::UserRole).toString().toStdString();
        if (child.find("DUMMY") == std::string::npos) return child;
      }
  return {};
}
void ClickNode(const std::string& tree, const std::string& key, bool twice) {
  QPoint at;
  QWidget* vp = TreeNode("design_tviews", tree, key, at);
  if (twice) DoubleClickAt(vp, at);
  else ClickAt(vp, at);
}

TEST_F(PersonTest, TheWindowsOfADesignModuleCanBeReadAndReached) {
  StartUp();
  NewProject(person);
  std::vector<std::string> bad;
  auto look = [&bad](const std::string& form, std::initializer_list<const char*> row, const std::string& shot) {
    for (const std::string& b : LookAtWindow(form, row, shot)) bad.push_back(b);
  };
  person.Then("double click Add existing Design Module", [] { ClickNode("tree_design", "DM Modules#Add", true); })
      .When("Add Existing Design Module", [] { return Reachable("addmod_wizard", "com_cancel"); }, [&] {
        look("addmod_wizard", {"com_ok", "com_cancel", "com_hint"}, "add-module");
        ClickReachable(person, "addmod_wizard", "com_cancel");
      })
      .When("Add Existing Design Module closed", [] { return !FormNamed("addmod_wizard") && Shown("design_tviews"); },
            [this] {
              // As a generation leaves them: the modules in the project file.
              Insert(root / "KIVROD" / "PROJ" / "DEMOM.VBP", "",
                     {"Form=..\\SRC\\CUSTLSTB.FRM", "Form=..\\SRC\\CUSTMASB.FRM"});
              ClickReachable(person, "design_tviews", "com_refresh");
            })
      .When("CUSTLST in the design tree", [] { return NodeShown("tree_design", "STAB#CUSTLST"); },
            [] { ClickNode("tree_design", "STAB#CUSTLST", false); })
      .When("its properties in the details", [] { return NodeShown("tree2_project", "STAB#CUSTLST#Properties"); },
            [] { ClickNode("tree2_project", "STAB#CUSTLST#Properties", true); })
      .When("STAB Properties", [] { return Reachable("dm_prop", "com_cancel"); }, [&] {
        look("dm_prop", {"com_save", "com_cancel", "com_hint"}, "module-properties");
        QWidget* strip = WidgetOf("dm_prop", "tab_dmprop");
        auto* tabs = strip ? strip->findChild<QTabBar*>("tabs") : nullptr;
        if (!tabs || tabs->count() < 2) return person.Fail("no Documentation tab");
        ClickAt(tabs, tabs->tabRect(1).center());
      })
      .When("the documentation", [] { return Reachable("dm_prop", "doc_text1"); }, [&] {
        look("dm_prop", {"com_save", "com_cancel", "com_hint"}, "module-documentation");
        // The properties went with their tab.
        if (QWidget* descr = WidgetOf("dm_prop", "module_descr"); descr && descr->isVisible())
          bad.push_back("dm_prop: module_descr on the wrong tab");
        ClickReachable(person, "dm_prop", "com_cancel");
      })
      .When("its form in the details",
            [] { return !FormNamed("dm_prop") && NodeShown("tree2_project", "STAB#CUSTLST#Form"); },
            [] { ClickNode("tree2_project", "STAB#CUSTLST#Form", true); })
      .When("Define Form", [] { return Reachable("def_form", "com_colinfo"); }, [&] {
        look("def_form", {"com_save", "com_cancel", "com_hint"}, "define-form");
        ClickReachable(person, "def_form", "com_colinfo");
      })
      .When("the column information", [] {
        QWidget* info = WidgetOf("def_form", "colinfo_frame");
        return Reachable("def_form", "com_cancel") && info && info->isVisible();
      }, [&] {
        look("def_form", {"com_save", "com_cancel", "com_hint"}, "define-form-column-info");
        ClickReachable(person, "def_form", "com_cancel");
      })
      // A double click opens the form fields' branch; one of its fields
      // opens the field's attributes.
      .When("its form fields in the details",
            [] { return !FormNamed("def_form") && NodeShown("tree2_project", "STAB#CUSTLST#FormFields"); },
            [] { ClickNode("tree2_project", "STAB#CUSTLST#FormFields", true); })
      .When("a field of CUSTLST",
            [] { return Shown("design_tviews") && !FirstChildKey("tree2_project", "STAB#CUSTLST#FormFields").empty(); },
            [] { ClickNode("tree2_project", FirstChildKey("tree2_project", "STAB#CUSTLST#FormFields"), true); })
      .When("STAB Form Field Attribute", [] { return Reachable("form_fldmt", "com_cancel_st"); }, [&] {
        look("form_fldmt", {"com_save_st", "com_cancel_st"}, "form-field-attribute-selection");
        ClickReachable(person, "form_fldmt", "com_cancel_st");
      })
      // The same for a field of the maintenance module.
      .When("CUSTMAS in the design tree",
            [] { return !FormNamed("form_fldmt") && NodeShown("tree_design", "MTAB#CUSTMAS"); },
            [] { ClickNode("tree_design", "MTAB#CUSTMAS", false); })
      .When("its form fields in the details", [] { return NodeShown("tree2_project", "MTAB#CUSTMAS#FormFields"); },
            [] { ClickNode("tree2_project", "MTAB#CUSTMAS#FormFields", true); })
      .When("a field of CUSTMAS",
            [] { return Shown("design_tviews") && !FirstChildKey("tree2_project", "MTAB#CUSTMAS#FormFields").empty(); },
            [] { ClickNode("tree2_project", FirstChildKey("tree2_project", "MTAB#CUSTMAS#FormFields"), true); })
      .When("MTAB Form Field Attribute", [] { return Reachable("form_fldmt", "com_cancel"); }, [&] {
        look("form_fldmt", {"com_save", "com_cancel", "com_hint"}, "form-field-attribute-maintenance");
        ClickReachable(person, "form_fldmt", "com_cancel");
      })
      // A new maintenance module, a menu item of the project; CUSTMAS
      // dropped onto it is to be called from it through the New Connection
      // wizard.
      .When("the attributes closed", [] { return !FormNamed("form_fldmt") && Shown("MAINMENU"); },
            [this] {
              if (!ChooseMenuItem("MAINMENU", "newdm_m_item")) person.Fail("no New Design Module in the menus");
            })
      .When("the wizard", [] { return Reachable("newmod_wizard", "com_next_prop"); },
            [this] { ClickReachable(person, "newmod_wizard", "com_next_prop"); })
      .When("its form columns", [] { return Reachable("newmod_wizard", "com_next_define_form"); },
            [this] { ClickReachable(person, "newmod_wizard", "com_next_define_form"); })
      .When("its final page", [] { return Reachable("newmod_wizard", "module_name"); }, [this] {
        ClickReachable(person, "newmod_wizard", "module_name");
        TypeAtKeyboard("CONNMOD");
        ClickReachable(person, "newmod_wizard", "com_finish");
      })
      .When("CONNMOD a menu item", [] { return !FormNamed("newmod_wizard") && NodeShown("tree_project", "#CONNMOD#"); },
            [] {
              QPoint from, to;
              QWidget* source = TreeNode("design_tviews", "tree_design", "MTAB#CUSTMAS", from);
              QWidget* target = TreeNode("design_tviews", "tree_project", "#CONNMOD#", to);
              DragAndDrop(source, from, target, to);
            })
      .When("the question", [] { return TopModalOrPopup() != nullptr; }, [this] {
        if (!ClickBoxButton("&Yes")) person.Fail("no Yes in the box that asks for the connection");
      })
      .When("New Connection", [] { return Reachable("newcon_wizard", "com_cancel"); }, [&] {
        look("newcon_wizard", {"com_ok", "com_cancel", "com_hint"}, "new-connection");
        ClickReachable(person, "newcon_wizard", "com_cancel");
      })
      .When("the question", [] { return TopModalOrPopup() != nullptr; }, [this] {
        if (!ClickBoxButton("&Yes")) person.Fail("no Yes in the box that asks to cancel");
      })
      .When("the windows closed", [] { return !FormNamed("newcon_wizard") && Shown("MAINMENU"); }, [] {});
  Exit();
  // The new module waits for its generation: the builder asks once more.
  person.When("the question about the new module", [] { return TopModalOrPopup() != nullptr; }, [this] {
    if (!ClickBoxButton("&Yes")) person.Fail("no Yes in the box about the work left");
  });
  Run();
  EXPECT_THAT(bad, ::testing::IsEmpty());
}

TEST_F(PersonTest, ADesignModuleDraggedOntoTheProjectExplorerBecomesAMenuItemAndOntoTheTrashGoesAgain) {
  StartUp();
  NewProject(person);
  const std::filesystem::path proj = root / "KIVROD" / "PROJ";
  std::string with_item;
  // The pointer while the mouse moves: a dragged module's is its drag
  // picture.
  PointerPictures pointers;
  person.Then("the project holds CUSTLST", [&] {
          // As a generation leaves it: the module in the project file. The
          // project's main form comes from the shipped template, with the
          // application menu's End item and the About item's procedure that
          // menu items go in front of.
          Insert(proj / "DEMOM.VBP", "", {"Form=..\\SRC\\CUSTLSTB.FRM"});
          QWidget* refresh = WidgetOf("design_tviews", "com_refresh");
          ClickAt(refresh, Centre(refresh));
        })
      .When("CUSTLST in the design tree", [] {
        QPoint at;
        return Shown("design_tviews") && TreeNode("design_tviews", "tree_design", "STAB#CUSTLST", at);
      }, [] {
        QPoint from;
        QWidget* source = TreeNode("design_tviews", "tree_design", "STAB#CUSTLST", from);
        auto* explorer = qobject_cast<QTreeWidget*>(WidgetOf("design_tviews", "tree_project"));
        QWidget* target = explorer->viewport();
        DragAndDrop(source, from, target, QPoint(40, target->height() - 10));
      })
      .When("CUSTLST in the Project Explorer", [] {
        QPoint at;
        return Shown("design_tviews") && TreeNode("design_tviews", "tree_project", "#CUSTLST#", at);
      }, [&] {
        SaveScreenshot(WindowOf("MAINMENU"), "project-explorer-after-drop");
        with_item = platform::ReadFileBytes(proj / "DEMOM.FRM").value_or("");
        // The menu item goes again when dragged onto the trash can.
        QPoint from;
        QWidget* source = TreeNode("design_tviews", "tree_project", "#CUSTLST#", from);
        QWidget* trash = WidgetOf("design_tviews", "com_trash");
        if (!trash) return person.Fail("no trash can");
        DragAndDrop(source, from, trash, Centre(trash));
      })
      .When("the box or the item gone", [] {
        QPoint at;
        return TopModalOrPopup() || (Shown("design_tviews") && !TreeNode("design_tviews", "tree_project", "#CUSTLST#", at));
      }, [] {
        if (TopModalOrPopup()) ClickBoxButton("&Yes");
      })
      .When("the item gone", [] {
        QPoint at;
        return Shown("design_tviews") && !TreeNode("design_tviews", "tree_project", "#CUSTLST#", at);
      }, [] {});
  Exit();
  Run();
  EXPECT_TRUE(pointers.Saw("MODULE_DRAG"));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_THAT(with_item, ::testing::HasSubstr("      Begin VB.Menu custlst_item\r\n"));
  EXPECT_THAT(with_item, ::testing::HasSubstr("Private Sub custlst_item_Click ()"));
  const std::string form = platform::ReadFileBytes(proj / "DEMOM.FRM").value_or("");
  EXPECT_THAT(form, ::testing::Not(::testing::HasSubstr("custlst_item")));
}

// What a person reads in a menu of the menu bar: each visible item in
// order ("-" a separator), its text and shortcut, "(checked)" with its
// check mark, "(off)" when disabled,
// the items of a submenu indented below it.
void ReadMenu(QMenu* menu, const std::string& indent, std::vector<std::string>& out) {
  for (QAction* a : menu->actions()) {
    if (!a->isVisible()) continue;
    if (a->isSeparator()) {
      out.push_back(indent + "-");
      continue;
    }
    out.push_back(indent + a->text().toStdString() + (a->isChecked() ? " (checked)" : "") +
                  (a->isEnabled() ? "" : " (off)"));
    if (a->menu()) ReadMenu(a->menu(), indent + "  ", out);
  }
}

// Opens the menu `name` of the main window's menu bar with a click, reads
// it, leaves a screenshot `shot` and closes it again.
std::vector<std::string> OpenAndReadMenu(const std::string& name, const std::string& shot) {
  auto* main = qobject_cast<QMainWindow*>(WindowOf("MAINMENU"));
  QAction* action = main ? main->findChild<QAction*>(QString::fromStdString("MAINMENU." + name)) : nullptr;
  if (!action || !action->menu()) return {"no menu " + name};
  QMenu* menu = action->menu();
  QMenuBar* bar = main->menuBar();
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
  std::vector<std::string> items;
  if (!menu->isVisible()) items.push_back("not dropped down");
  SaveScreenshot(menu, shot);
  ReadMenu(menu, "", items);
  menu->hide();
  return items;
}

// The View menu shows the toolbar rows checked, the Project menu names the
// module selected in the design explorer, and the Dictionary and Design menus drop down with their items as a person
// reads them once a project is open (a client project of Visual Basic 4,
// 32 bits: the server items hidden).
TEST_F(PersonTest, TheTopMenusShowTheirItemsForTheOpenProject) {
  StartUp();
  NewProject(person);
  std::vector<std::string> view, project, dictionary, design;
  person.Then("the modules of the project", [this] {
          Insert(root / "KIVROD" / "PROJ" / "DEMOM.VBP", "", {"Form=..\\SRC\\CUSTMASB.FRM"});
          ClickReachable(person, "design_tviews", "com_refresh");
        })
      .When("CUSTMAS in the design tree", [] { return NodeShown("tree_design", "MTAB#CUSTMAS"); },
            [] { ClickNode("tree_design", "MTAB#CUSTMAS", false); })
      .When("CUSTMAS selected", [] { return NodeShown("tree2_project", "MTAB#CUSTMAS#Properties"); }, [&] {
        view = OpenAndReadMenu("view_menu", "view-menu");
        project = OpenAndReadMenu("project_menu", "project-menu");
        dictionary = OpenAndReadMenu("dictionary_menu", "dictionary-menu");
        design = OpenAndReadMenu("design_menu", "design-menu");
        // The module's Edit Design Details submenu, dropped down as a
        // person opens it.
        auto* main = qobject_cast<QMainWindow*>(WindowOf("MAINMENU"));
        QAction* details = main ? main->findChild<QAction*>("MAINMENU.edtdm_m_item") : nullptr;
        if (details && details->menu()) {
          details->menu()->popup(main->mapToGlobal(QPoint(0, 0)));
          SaveScreenshot(details->menu(), "design-details-menu");
          details->menu()->hide();
        }
      });
  Exit();
  Run();
  EXPECT_THAT(view, ::testing::ElementsAre("&Workflow Start Aid", "S&how Generation Status...\tCtrl+G", "-",
                                          "Dictionary &Start Aid", "Dictionary &Legend", "-",
                                          "Project/Design Start &Aid", "Project/Design Le&gend", "-",
                                          "Toolbar&1 (checked)", "Toolbar&2 (checked)", "-", "Current DB &View",
                                          "&Current Settings...", "Customize &Toolbars...", "&Options..."));
  EXPECT_THAT(project, ::testing::ElementsAre(
                           "&Project Options...\tCtrl+H", "&Open Visual Basic...\tF7",
                           "-", "&Add Design Module to Project...\tCtrl+M", "&Remove CUSTMAS from Project", "-",
                           "Application &Menu Structure", "  &Add CUSTMAS as Menu Item",
                           "  &Remove as Menu Item (off)", "  -", "  De&livered Data... (off)",
                           "  Re&turned Data ... (off)", "  &New Module Connection... (off)",
                           "  &Delete Module Connection (off)", "-", "&Code Generation",
                           "  &Add to Generation List (off)", "  &Remove from Generation List (off)",
                           "  Start &Code Generation (off)", "  &Show Generation Status... (off)", "-",
                           "Ma&ke VB EXE File...", "R&un VB EXE File...\tCtrl+K", "-", "Copy and &Split Project into Client/Server/MTS..."));
  EXPECT_THAT(dictionary, ::testing::Contains("Ed&it Item... (off)"));
  EXPECT_THAT(dictionary, ::testing::Contains("  &Open VB, Dictionary Project..."));
  EXPECT_THAT(design, ::testing::Contains("&Edit CUSTMAS Design Details"));
  EXPECT_THAT(design, ::testing::Contains("  &Properties...\tCtrl+J"));
  EXPECT_THAT(design, ::testing::Contains("  &Maintain M TAB..."));
}

}  // namespace
}  // namespace builder_app::testing

namespace builder_app::testing {
namespace {

// The toolbar as a person uses it with a window in front: resting on a
// button shows its tip window once the row's timer fires, where the pointer
// is, over the work area, while the window in front stays active with its
// focus (no field leaves the focus, so no check runs); a held button shows
// its pressed picture, and its command runs at the release.
TEST_F(PersonTest, AToolbarTipLeavesTheWindowInFrontActiveAndAHeldButtonShowsPressed) {
  StartUp();
  NewProject(person);
  std::size_t mark = 0;
  std::vector<std::string> focus_events;
  std::string front, tip_caption;
  QRect tip, button_rect;
  QWidget* tip_window = nullptr;
  bool tip_in_main_window = false, yellow = false;
  bool held_down = false, held_command_waited = false, released_up = false;
  auto picture = [](const char* control, const char* state) {
    auto* frame = dynamic_cast<mainwindow::MainMenu*>(FormNamed("MAINMENU"));
    return frame->Bitmaps().PictureOf(mainwindow::ToolbarButtonNamed(control)->picture, state);
  };
  auto image = [](const char* control) -> forms::Image& {
    return dynamic_cast<mainwindow::MainMenu*>(FormNamed("MAINMENU"))->ToolbarImage(control, 0);
  };
  person.Then("the Dictionary Manager", [] {
          QWidget* b = WidgetOf("MAINMENU", "toolbar_img_next_page(0)");
          ClickAt(b, Centre(b));
        })
      .When("in front", [] { return forms::ActiveForm() && forms::ActiveForm()->name() == "dict_tviews"; }, [] {
        // The button held: its pressed picture, no command yet.
        QWidget* b = WidgetOf("MAINMENU", "toolbar_img_exesrv(0)");
        QTest::mousePress(b, Qt::LeftButton, {}, Centre(b));
      })
      .Then("held", [&] {
        held_down = image("toolbar_img_exesrv").Picture == picture("toolbar_img_exesrv", "down");
        held_command_waited = forms::ActiveForm() && forms::ActiveForm()->name() == "dict_tviews";
        SaveScreenshot(WindowOf("MAINMENU"), "toolbar-held");
        QWidget* b = WidgetOf("MAINMENU", "toolbar_img_exesrv(0)");
        QTest::mouseRelease(b, Qt::LeftButton, {}, Centre(b));
      })
      .When("its command, in front with its focus",
            [] {
              return forms::ActiveForm() && forms::ActiveForm()->name() == "design_tviews" && forms::ActiveControl();
            },
            [&] {
              released_up = image("toolbar_img_exesrv").Picture == picture("toolbar_img_exesrv", "up");
              mark = forms::GetJournal().Events().size();
              QWidget* b = WidgetOf("MAINMENU", "toolbar_img_lov(0)");
              button_rect = QRect(b->mapTo(WindowOf("MAINMENU"), QPoint()), b->size());
              QTest::mouseMove(b, QPoint(4, 20));
              QTest::mouseMove(b, QPoint(5, 20));
            })
      .When("the tip", [] { return WindowOf("status_label") != nullptr; }, [&] {
        tip_window = WindowOf("status_label");
        SaveScreenshot(WindowOf("MAINMENU"), "toolbar-tip");
        tip_in_main_window = WindowOf("MAINMENU")->isAncestorOf(tip_window);
        if (tip_in_main_window) tip = QRect(tip_window->mapTo(WindowOf("MAINMENU"), QPoint()), tip_window->size());
        if (auto* label = qobject_cast<QLabel*>(WidgetOf("status_label", "t_com_label"))) {
          tip_caption = label->text().toStdString();
          yellow = label->palette().color(label->backgroundRole()) == QColor(0xFF, 0xFF, 0x80);
        }
        front = forms::ActiveForm() ? forms::ActiveForm()->name() : "";
        const auto events = forms::GetJournal().Events();
        for (std::size_t i = mark; i < events.size(); ++i)
          for (const char* e : {".LostFocus", ".GotFocus", ".Activate", ".Deactivate"})
            if (events[i].ends_with(e)) focus_events.push_back(events[i]);
      });
  Exit();
  Run();
  EXPECT_TRUE(tip_in_main_window);
  EXPECT_EQ(tip_caption, " Code Generation Status");
  EXPECT_TRUE(yellow);
  // 90 twips a character, 240 high; at the pointer's x, in the work area
  // below the toolbars (the pointer's y in the button less 100 twips).
  EXPECT_EQ(tip.width(), 90 * 23 / 15);
  EXPECT_EQ(tip.height(), 16);
  EXPECT_EQ(tip.left(), button_rect.left() + 5);
  EXPECT_GE(tip.top(), button_rect.bottom());
  EXPECT_EQ(front, "design_tviews");
  EXPECT_THAT(focus_events, ::testing::IsEmpty());
  EXPECT_TRUE(held_down);
  EXPECT_TRUE(held_command_waited);
  EXPECT_TRUE(released_up);
}

}  // namespace
}  // namespace builder_app::testing
