// The builder in real windows, drawn offscreen: the start-up windows, the
// main window with both toolbars and its menus, a dictionary maintenance form
// and the sign-in window are checked against their models, and clicks and
// typing through Qt events raise what the scripted user's steps raise.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cstddef>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/signin.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/tables/table_form.h"
#include "platform/forms/controls.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/qt/renderer.h"
#include "platform/forms/qt/tests/check.h"

namespace mainwindow::testing {
namespace {

namespace forms = platform::forms;
namespace fqt = platform::forms::qt;
using ::testing::IsEmpty;

forms::Form& Loaded(const std::string& name) {
  for (forms::Form* f : forms::Forms())
    if (f->name() == name) return *f;
  throw forms::ScriptFailure("no loaded window " + name);
}

class BuilderWindowsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    fqt::EnsureApplication(true);
    MainWindowTest::SetUp();
    EditSettings([](std::vector<std::string>& lines) { lines.insert(lines.begin() + 1, {"Toolbar1=1", "Toolbar2=1"}); });
  }
  // The events journalled while `steps` run.
  std::vector<std::string> EventsOf(const std::function<void()>& steps) {
    const std::size_t from = forms::GetJournal().entries().size();
    steps();
    std::vector<std::string> out;
    const auto& entries = forms::GetJournal().entries();
    for (std::size_t i = from; i < entries.size(); ++i)
      if (entries[i].kind == forms::JournalKind::Event) out.push_back(entries[i].text);
    return out;
  }
  // Opens the menus above `item` in the window's menu bar and chooses it,
  // as a person does with the mouse.
  void ChooseInMenuBar(fqt::Renderer& renderer, forms::MenuItem& item) {
    auto* window = qobject_cast<QMainWindow*>(renderer.Window(*frame));
    ASSERT_NE(window, nullptr);
    std::vector<QMenu*> opened;
    for (forms::MenuItem* m : item.Path()) {
      auto* action = window->findChild<QAction*>(QString::fromStdString("MAINMENU." + m->DisplayName()));
      ASSERT_NE(action, nullptr) << m->name();
      ASSERT_TRUE(action->isVisible() && action->isEnabled()) << m->name();
      if (m == &item) {
        action->trigger();
      } else {
        action->menu()->popup(QPoint(0, 0));
        opened.push_back(action->menu());
      }
    }
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) (*it)->hide();
  }
};

TEST_F(BuilderWindowsTest, StartUpMainWindowAndMaintenanceFormInWindows) {
  forms::ScriptedUser user{forms::kManualClock};
  fqt::Renderer renderer;
  user.AfterEachStep([&](const std::string&) { renderer.Sync(); });
  auto agrees = [&](const std::string& name) {
    return [&, name] {
      renderer.Sync();
      EXPECT_THAT(fqt::testing::Differences(renderer, Loaded(name)), IsEmpty()) << name;
    };
  };
  std::vector<std::string> scripted, through_qt;
  user.Wait(8000)
      .Check(agrees("start_mini"))
      .Do("Select Dataset OK through Qt",
          [&] { QTest::mouseClick(renderer.Widget(Loaded("start_mini").Ctl("comOK")), Qt::LeftButton); })
      .Check(agrees("sel_project"))
      .Do("Select Project Cancel", ClickOn("sel_project", "com_cancel"))
      .Check(agrees("enter_builder"))
      .Do("Workflow Information OK", ClickOn("enter_builder", "comOK"))
      .Check([&] {
        agrees("MAINMENU")();
        // Both toolbar rows, their buttons and the status bar are shown.
        for (int row : {0, 1}) {
          QWidget* bar = renderer.Widget(frame->tool_bar[row]);
          ASSERT_NE(bar, nullptr);
          EXPECT_FALSE(bar->isHidden());
          EXPECT_EQ(bar->parentWidget(), renderer.Client(*frame));
          QWidget* button = renderer.Widget(frame->ToolbarImage("toolbar_img_first", row));
          ASSERT_NE(button, nullptr);
          EXPECT_EQ(button->parentWidget(), bar);
        }
        EXPECT_FALSE(renderer.Widget(frame->status_bar)->isHidden());
        auto* window = qobject_cast<QMainWindow*>(renderer.Window(*frame));
        QStringList menus;
        for (QAction* a : window->menuBar()->actions())
          if (a->isVisible()) menus << a->text();
        EXPECT_EQ(menus.join(" "), "&File &Edit &View &Project &Dictionary De&sign &Window &Help");
        appservices::gVsProject = "ORDERS";
        appservices::gVsCurrTable = "CUSTOMER  ";
      })
      // Table Maintenance from the Dictionary menu and its Close button:
      // first as scripted steps, then as a person does it in the windows.
      .Do("scripted", [&] {
        scripted = EventsOf([&] {
          frame->M("tabma_m_item").UserChoose();
          auto& form = *tables::tabma_ms().OpenWindows().at(0);
          form.com_close.UserClick();
        });
      })
      .Do("through Qt", [&] {
        through_qt = EventsOf([&] {
          ChooseInMenuBar(renderer, frame->M("tabma_m_item"));
          ASSERT_EQ(tables::tabma_ms().OpenWindows().size(), 1u);
          auto& form = *tables::tabma_ms().OpenWindows().at(0);
          agrees(form.name())();
          auto* sub = qobject_cast<QMdiSubWindow*>(renderer.Window(form));
          ASSERT_NE(sub, nullptr);
          EXPECT_EQ(sub->mdiArea(), renderer.Window(*frame)->findChild<QMdiArea*>());
          EXPECT_EQ(sub->windowTitle().toStdString(), form.Caption);
          for (forms::CommandButton* b : {&form.com_first, &form.com_save, &form.com_close})
            EXPECT_TRUE(renderer.Client(form)->isAncestorOf(renderer.Widget(*b))) << b->name();
          QTest::mouseClick(renderer.Widget(form.com_close), Qt::LeftButton);
        });
        EXPECT_TRUE(tables::tabma_ms().OpenWindows().empty());
        EXPECT_EQ(renderer.Window(Loaded("MAINMENU")), renderer.Window(*frame));
      })
      .Menu(frame->M("exit_item"))
      .Answer(forms::vbYes, "Do you really want to exit PRAVIK, Builder?");
  Start(user);
  EXPECT_FALSE(frame->Loaded());
  EXPECT_THAT(scripted, ::testing::Contains("MAINMENU.dictionary_menu.Click"));
  EXPECT_THAT(scripted, ::testing::Contains("tabma_mB.com_close.Click"));
  // The Dictionary Manager fills its trees once, the first time the
  // Dictionary menu opens; that belongs to neither way of acting.
  auto users_events = [](std::vector<std::string> events) {
    std::erase_if(events, [](const std::string& e) { return e.rfind("dict_tviews.", 0) == 0; });
    return events;
  };
  EXPECT_EQ(users_events(through_qt), users_events(scripted));
  renderer.Sync();
  EXPECT_EQ(renderer.Window(*frame), nullptr);
}

TEST_F(BuilderWindowsTest, SignInWindowTakesClicksAndTypingThroughQt) {
  forms::ScriptedUser user{forms::kManualClock};
  fqt::Renderer renderer;
  appservices::Signin signin;
  std::vector<std::string> scripted, through_qt;
  std::string scripted_text;
  user.Check([&] {
        renderer.Sync();
        EXPECT_THAT(fqt::testing::Differences(renderer, signin), IsEmpty());
        EXPECT_EQ(renderer.Window(signin)->windowTitle(), "PRAVIK, Open Dataset");
      })
      .Do("scripted", [&] {
        scripted = EventsOf([&] {
          signin.Username.UserClick();
          forms::ScriptedUser typing{forms::kManualClock};
          typing.Type("admin").Key(forms::vbKeyTab).Type("pw");
          typing.Run();
        });
        scripted_text = signin.Username.Text() + "|" + signin.password.Text();
      })
      .Do("reset", [&] {
        signin.Username.SetText("");
        signin.password.SetText("");
        signin.datasource.SetFocus();
        renderer.Sync();
      })
      .Do("through Qt", [&] {
        through_qt = EventsOf([&] {
          QTest::mouseClick(renderer.Widget(signin.Username), Qt::LeftButton);
          QTest::keyClicks(renderer.Widget(signin.Username), "admin");
          QTest::keyClick(renderer.Widget(signin.Username), Qt::Key_Tab);
          QTest::keyClicks(renderer.Widget(signin.password), "pw");
        });
        EXPECT_THAT(fqt::testing::Differences(renderer, signin), IsEmpty());
      })
      .Do("close", [&] { signin.Hide(); });
  user.Run([&] { signin.Show(forms::vbModal); });
  EXPECT_THAT(scripted, ::testing::Contains("Signin.Username.KeyPress 97"));
  EXPECT_EQ(through_qt, scripted);
  EXPECT_EQ(signin.Username.Text() + "|" + signin.password.Text(), scripted_text);
  EXPECT_EQ(scripted_text, "admin|pw");
}

}  // namespace
}  // namespace mainwindow::testing
