// The builder in real windows, drawn offscreen: the start-up windows, the
// main window with both toolbars and its menus, a dictionary maintenance form
// and the sign-in window are checked against their models, and clicks and
// typing through Qt events raise what the scripted user's steps raise. On an
// X display with a window manager (Xvfb and openbox, where installed): the
// buttons each window's title bar offers, and the main window maximised and
// restored by the window manager.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "design/builder/app/tests/x_display.h"
#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/info_windows.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/signin.h"
#include "design/builder/columns/column_form.h"
#include "design/builder/guide/guide_windows.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/tables/table_form.h"
#include "platform/forms/controls.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/qt/renderer.h"
#include "platform/forms/qt/tests/check.h"
#include "platform/forms/qt/x_client.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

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
        // Both toolbar rows, borderless strips, their buttons and the status
        // bar are shown.
        for (int row : {0, 1}) {
          QWidget* bar = renderer.Widget(frame->tool_bar[row]);
          ASSERT_NE(bar, nullptr);
          EXPECT_FALSE(bar->isHidden());
          EXPECT_EQ(bar->parentWidget(), renderer.Client(*frame));
          ASSERT_NE(qobject_cast<QFrame*>(bar), nullptr);
          EXPECT_EQ(qobject_cast<QFrame*>(bar)->frameShape(), QFrame::NoFrame) << row;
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
          // A fixed single border, a minimise and no maximise button, the
          // dictionary's icon.
          EXPECT_TRUE(sub->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
          EXPECT_FALSE(sub->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
          EXPECT_EQ(sub->minimumSize(), sub->maximumSize());
          EXPECT_EQ(sub->minimumSize(), sub->size());
          ASSERT_TRUE(form.Icon);
          EXPECT_EQ(form.Icon->name, "img_min_dict");
          EXPECT_FALSE(sub->windowIcon().isNull());
          for (forms::CommandButton* b : {&form.com_first, &form.com_save, &form.com_close})
            EXPECT_TRUE(renderer.Client(form)->isAncestorOf(renderer.Widget(*b))) << b->name();
          // Its status text on the main window's status panel.
          renderer.Sync();
          auto* info = qobject_cast<QLabel*>(renderer.Widget(frame->status_bar_info));
          ASSERT_NE(info, nullptr);
          EXPECT_EQ(info->text().toStdString(), appservices::kStatusKeyArea);
          EXPECT_EQ(frame->status_bar_info.Caption, appservices::kStatusKeyArea);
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
      .Do("back into the dataset box", [&] {
        // Taking the focus selects the box's text, and the box shows it so
        // (its window active, as a person sees it).
        ASSERT_TRUE(QTest::qWaitFor([&] { return renderer.Window(signin)->isActiveWindow(); }, 10000));
        QTest::mouseClick(renderer.Widget(signin.Username), Qt::LeftButton);
        signin.datasource.SetText("KIVROD");
        QTest::keyClick(renderer.Widget(signin.Username), Qt::Key_Backtab, Qt::ShiftModifier);
        renderer.Sync();
        EXPECT_EQ(forms::ActiveControl(), &signin.datasource);
        auto* box = qobject_cast<QComboBox*>(renderer.Widget(signin.datasource));
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->lineEdit(), nullptr);
        EXPECT_EQ(box->lineEdit()->selectedText(), "KIVROD");
        // Tab on past Find to Username: only the box with the focus shows a
        // selection.
        signin.Username.SetText("admin");
        QTest::keyClick(box, Qt::Key_Tab);
        renderer.Sync();
        EXPECT_EQ(forms::ActiveControl(), &signin.com_browse_dset);
        EXPECT_EQ(box->lineEdit()->selectedText(), "");
        QTest::keyClick(renderer.Widget(signin.com_browse_dset), Qt::Key_Tab);
        renderer.Sync();
        EXPECT_EQ(forms::ActiveControl(), &signin.Username);
        auto* user_name = qobject_cast<QLineEdit*>(renderer.Widget(signin.Username));
        ASSERT_NE(user_name, nullptr);
        EXPECT_EQ(box->lineEdit()->selectedText(), "");
        EXPECT_EQ(user_name->selectedText(), "admin");
        // And back: the box's text is shown selected again.
        QTest::keyClick(user_name, Qt::Key_Backtab, Qt::ShiftModifier);
        renderer.Sync();
        EXPECT_EQ(forms::ActiveControl(), &signin.datasource);
        EXPECT_EQ(box->lineEdit()->selectedText(), "KIVROD");
        EXPECT_EQ(user_name->selectedText(), "");
        signin.Username.SetText("");
        signin.datasource.SetText("");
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

// The Guide Me form while it is loaded, else null.
guide::GuideFormModal* LoadedGuideMe() {
  for (forms::Form* f : forms::Forms())
    if (f->name() == "guide_form_modal" && f->Loaded()) return dynamic_cast<guide::GuideFormModal*>(f);
  return nullptr;
}

// The sign-in's dataset box's edit field as drawn, if drawn.
QLineEdit* DatasetLine(fqt::Renderer& renderer, appservices::Signin& signin) {
  auto* box = qobject_cast<QComboBox*>(renderer.Widget(signin.datasource));
  return box ? box->lineEdit() : nullptr;
}

// What a walk that timed out says: the stage it waited for, and which
// window was active instead.
std::string NotReachedWithinAMinute(const char* stage) {
  QWidget* active = QApplication::activeWindow();
  return std::string("not reached within a minute: ") + stage + "; the active window " +
         (active ? active->objectName().toStdString() : "none");
}

// Guide Me asked for by Alt+G with a dataset name the settings do not hold:
// the dataset box's message comes first, as the box loses the focus to Guide
// Me. After OK on it, Guide Me is the modal window in front of the sign-in
// and stays so; its Close closes it and the focus is back in the box.
TEST_F(BuilderWindowsTest, GuideMeOverAnUnknownDatasetIsTheModalWindowInFrontAfterTheBoxesMessage) {
  if (builder_app::testing::RanOnOwnDisplay(std::chrono::seconds(180))) return;
  fqt::Renderer renderer;
  fqt::WindowUser person(renderer);
  appservices::Signin signin;
  enum Stage { kTyping, kMessage, kGuideInFront, kGuideClosed, kDone } stage = kTyping;
  const char* const stages[] = {"the sign-in active in its dataset box", "the dataset box's message",
                                "Guide Me the modal window in front", "Guide Me closed, the focus in the box", ""};
  std::string message, failure;
  int rounds = 0;
  auto guide_form = LoadedGuideMe;
  auto dataset_box = [&] { return DatasetLine(renderer, signin); };
  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  // Each press and click goes in a call of its own: what it opens modally
  // waits inside it while the polling goes on.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (stage == kDone) return;
    if (waited.elapsed() > 60000) {
      failure = NotReachedWithinAMinute(stages[stage]);
      stage = kDone;
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->done(QMessageBox::Ok);
      if (guide::GuideFormModal* guide = guide_form()) guide->Unload();
      signin.Hide();
      return;
    }
    switch (stage) {
      case kTyping: {
        QWidget* w = renderer.Window(signin);
        if (!w || QApplication::activeWindow() != w || forms::ActiveControl() != &signin.datasource || !dataset_box())
          return;
        stage = kMessage;
        QTimer::singleShot(0, [&] {
          QTest::keyClicks(dataset_box(), "NOPE");
          QTest::keyClick(dataset_box(), Qt::Key_G, Qt::AltModifier);
        });
        return;
      }
      case kMessage: {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        message = box->text().toStdString();
        stage = kGuideInFront;
        QTimer::singleShot(0, [box = QPointer<QMessageBox>(box)] {
          if (box) QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        return;
      }
      case kGuideInFront: {
        guide::GuideFormModal* guide = guide_form();
        QWidget* w = guide ? renderer.Window(*guide) : nullptr;
        const bool in_front = w && w->windowModality() == Qt::ApplicationModal && QApplication::activeWindow() == w &&
                              QApplication::activeModalWidget() == w && forms::ActiveForm() == guide;
        // So over ten rounds of polling in a row.
        rounds = in_front ? rounds + 1 : 0;
        if (rounds < 10) return;
        stage = kGuideClosed;
        QTimer::singleShot(0, [&renderer, guide] {
          QTest::mouseClick(renderer.Widget(guide->com_close), Qt::LeftButton);
        });
        return;
      }
      case kGuideClosed:
        if (guide_form() || QApplication::activeWindow() != renderer.Window(signin) ||
            forms::ActiveControl() != &signin.datasource)
          return;
        stage = kDone;
        signin.Hide();
        return;
      case kDone: return;
    }
  });
  poll.start(20);
  signin.Show(forms::vbModal);
  poll.stop();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(message.rfind("Dataset \"NOPE\" not defined as a Dataset in file ", 0), 0u) << message;
  EXPECT_EQ(signin.datasource.Text(), "NOPE");
}

// Guide Me asked for by Alt+G with a dataset name typed as the settings hold
// it but in other letters: Guide Me is the modal window in front and stays
// so, its Alt+C closes it, and the box still reads the name as typed.
TEST_F(BuilderWindowsTest, GuideMeOverADatasetNameTypedInTheBoxIsTheModalWindowInFront) {
  if (builder_app::testing::RanOnOwnDisplay(std::chrono::seconds(180))) return;
  fqt::Renderer renderer;
  fqt::WindowUser person(renderer);
  appservices::Signin signin;
  enum Stage { kTyping, kGuideInFront, kGuideClosed, kDone } stage = kTyping;
  const char* const stages[] = {"the sign-in active in its dataset box", "Guide Me the modal window in front",
                                "Guide Me closed, the focus in the box", ""};
  std::string failure;
  int rounds = 0;
  int clicks = 0;
  signin.datasource.Click += [&] { ++clicks; };
  auto guide_form = LoadedGuideMe;
  auto dataset_box = [&] { return DatasetLine(renderer, signin); };
  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (stage == kDone) return;
    if (waited.elapsed() > 60000) {
      failure = NotReachedWithinAMinute(stages[stage]);
      stage = kDone;
      if (guide::GuideFormModal* guide = guide_form()) guide->Unload();
      signin.Hide();
      return;
    }
    switch (stage) {
      case kTyping: {
        QWidget* w = renderer.Window(signin);
        if (!w || QApplication::activeWindow() != w || forms::ActiveControl() != &signin.datasource || !dataset_box())
          return;
        stage = kGuideInFront;
        QTimer::singleShot(0, [&] {
          QTest::keyClicks(dataset_box(), "kivrod");
          QTest::keyClick(dataset_box(), Qt::Key_G, Qt::AltModifier);
        });
        return;
      }
      case kGuideInFront: {
        guide::GuideFormModal* guide = guide_form();
        QWidget* w = guide ? renderer.Window(*guide) : nullptr;
        const bool in_front = w && QApplication::activeWindow() == w && forms::ActiveForm() == guide;
        // So over ten rounds of polling in a row.
        rounds = in_front ? rounds + 1 : 0;
        if (rounds < 10) return;
        stage = kGuideClosed;
        QTimer::singleShot(0, [w] { QTest::keyClick(w, Qt::Key_C, Qt::AltModifier); });
        return;
      }
      case kGuideClosed:
        if (guide_form() || QApplication::activeWindow() != renderer.Window(signin) ||
            forms::ActiveControl() != &signin.datasource)
          return;
        stage = kDone;
        signin.Hide();
        return;
      case kDone: return;
    }
  });
  poll.start(20);
  signin.Show(forms::vbModal);
  poll.stop();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(signin.datasource.Text(), "kivrod");
  EXPECT_EQ(clicks, 0);
}

// Each page of the column window as a person sees it with every field
// full: a value of the length its field takes, of the kind it holds
// (upper-case names, the database's lower-case name, descriptions and
// help in mixed case, digits), is shown whole in its field; and the foreign
// key's table has its label "Table:".
TEST_F(BuilderWindowsTest, EachPageOfTheColumnWindowShowsFullValuesWhole) {
  const std::string upper = "CUSTOMER_ORDER_LINE_ITEM_CODE";
  const std::string lower = "customer_order_line_item_number";
  const std::string mixed =
      "Customer delivery address of the order and its lines, as the customer last wrote it down";
  struct Full {
    int page;
    const char* field;
    const std::string& kind;
    std::size_t length;
  };
  const std::string digits = "99999999", condition = "='SPECIAL'";
  const Full fulls[] = {
      {0, "bas__column_name", upper, 15},    {0, "bas__domain_name", upper, 15},
      {0, "SR01_description", mixed, 25},    {0, "bas__comment_text", mixed, 25},
      {0, "bas__mod_date", digits, 6},       {0, "bas__screen_label", mixed, 25},
      {0, "bas__col_name_long", lower, 31},  {0, "bas__char_input", digits, 3},
      {0, "bas__decimals", digits, 1},       {0, "bas__char_stored", digits, 5},
      {1, "bas__def_value", mixed, 37},      {1, "bas__access_test", mixed, 60},
      {1, "bas__deletion_test", condition, 10}, {2, "bas__validation", mixed, 60},
      {2, "bas__lov_table_name", upper, 20}, {2, "SR02_description", mixed, 30},
      {2, "bas__error_message", mixed, 40},  {2, "bas__target_table", upper, 20},
      {3, "bas__handbook_text_1", mixed, 60}};
  forms::ScriptedUser user{forms::kManualClock};
  fqt::Renderer renderer;
  user.AfterEachStep([&](const std::string&) { renderer.Sync(); });
  StartSteps(user);
  user.Do("open", [] {
    appservices::gVsProject = "ORDERS";
    appservices::gVsCurrTable = "CUSTOMER";
    columns::colma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr);
  });
  for (int page = 0; page < 4; ++page) {
    user.Do("page " + std::to_string(page), [page] { columns::colma_mB(0).ShowPage(page); })
        .Do("fill", [&, page] {
          columns::ColumnForm& f = columns::colma_mB(0);
          for (const Full& full : fulls)
            if (full.page == page)
              dynamic_cast<forms::TextBox&>(f.Ctl(full.field)).SetText(full.kind.substr(0, full.length));
        })
        .Check([&, page] {
          renderer.Sync();
          columns::ColumnForm& f = columns::colma_mB(0);
          for (const Full& full : fulls) {
            if (full.page != page) continue;
            auto* edit = qobject_cast<QLineEdit*>(renderer.Widget(f.Ctl(full.field)));
            ASSERT_NE(edit, nullptr) << full.field;
            ASSERT_TRUE(edit->isVisible()) << full.field;
            const QString text = edit->text();
            EXPECT_EQ(text.size(), static_cast<qsizetype>(full.length)) << full.field;
            // The room for the text: the field less its frame and the
            // margins the line edit keeps on either side.
            const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
            const QMargins margins = edit->textMargins();
            const int room = edit->width() - 2 * frame - 4 - margins.left() - margins.right();
            EXPECT_LE(edit->fontMetrics().horizontalAdvance(text), room)
                << full.field << " cuts \"" << text.toStdString() << "\"";
          }
        });
  }
  user.Check([&] {
        // The foreign key's table is labelled on its left, on its row.
        columns::ColumnForm& f = columns::colma_mB(0);
        const auto* label = dynamic_cast<const forms::Label*>(f.Find("t_target_table"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Caption, "Table:");
        EXPECT_EQ(label->container(), &f.frameFKey);
        EXPECT_LE(label->Left + label->Width, f.bas__target_table.Left);
        EXPECT_LT(label->Top, f.bas__target_table.Top + f.bas__target_table.Height);
        EXPECT_GT(label->Top + label->Height, f.bas__target_table.Top);
      })
      .Do("close", [] { columns::colma_mB(0).Unload(); })
      .Menu(frame->M("exit_item"))
      .Answer(forms::vbYes, "Do you really want to exit PRAVIK, Builder?");
  Start(user);
}

// The buttons a window's title bar offers.
struct Offered {
  bool close = false, minimise = false, maximise = false;
  bool operator==(const Offered&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Offered& o) {
  return os << "close " << o.close << ", minimise " << o.minimise << ", maximise " << o.maximise;
}

// What Qt is asked to give the window `w`.
Offered AskedOfQt(const QWidget& w) {
  const Qt::WindowFlags f = w.windowFlags();
  return {f.testFlag(Qt::WindowCloseButtonHint) && f.testFlag(Qt::WindowSystemMenuHint),
          f.testFlag(Qt::WindowMinimizeButtonHint), f.testFlag(Qt::WindowMaximizeButtonHint)};
}

// On an X display, the property `name` of the window `w` as xprop prints it
// ("NAME = values"); nullopt, with `why`, where it cannot be read so.
std::optional<std::string> XProperty(QWidget& w, const char* name, std::string& why) {
  if (!std::getenv("DISPLAY") || qEnvironmentVariable("QT_QPA_PLATFORM") != "xcb") {
    why = "not on an X display";
    return std::nullopt;
  }
  std::filesystem::path xprop;
  std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string dir; xprop.empty() && std::getline(path, dir, ':');)
    if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / "xprop")) xprop = std::filesystem::path(dir) / "xprop";
  if (xprop.empty()) {
    why = "no xprop on the PATH";
    return std::nullopt;
  }
  platform::testing::TempDir tmp;
  platform::testing::RunOptions options;
  options.limit = std::chrono::seconds(30);
  const platform::testing::ProgramResult r = platform::testing::RunProgram(
      {xprop.string(), "-id", std::to_string(w.winId()), "-notype", name}, tmp.path(), options);
  if (r.rc != 0) {
    why = "xprop: " + std::to_string(r.rc) + " " + r.err;
    return std::nullopt;
  }
  return r.out;
}

// On an X display, what the window `w` asks of the window manager in its
// _MOTIF_WM_HINTS (read with xprop): a button is offered where both the
// functions and the decorations it asks for allow it (the window menu for the
// close box); nullopt, with `why`, where it cannot be read so. `raw`: the
// property as xprop prints it.
// The numbers of a property as xprop prints it ("NAME = 0x3, 0x4, 0xa").
std::vector<unsigned long> Fields(const std::string& printed) {
  const std::size_t eq = printed.find('=');
  std::vector<unsigned long> fields;
  std::stringstream in(eq == std::string::npos ? "" : printed.substr(eq + 1));
  for (std::string field; std::getline(in, field, ',');) fields.push_back(std::strtoul(field.c_str(), nullptr, 0));
  return fields;
}

std::optional<Offered> AskedOfWindowManager(QWidget& w, std::string& why, std::string& raw) {
  const std::optional<std::string> out = XProperty(w, "_MOTIF_WM_HINTS", why);
  if (!out) return std::nullopt;
  // "_MOTIF_WM_HINTS = flags, functions, decorations, input mode, status"
  const std::vector<unsigned long> fields = Fields(*out);
  if (fields.size() < 3) {
    why = "not read from " + *out;
    return std::nullopt;
  }
  raw = *out;
  // Each field lists what it allows, or with its first bit what it does not.
  auto allows = [](bool given, unsigned long field, unsigned long bit) {
    return !given || ((field & 1) != 0) != ((field & bit) != 0);
  };
  const bool functions = (fields[0] & 1) != 0, decorations = (fields[0] & 2) != 0;
  return Offered{allows(functions, fields[1], 32) && allows(decorations, fields[2], 16),
                 allows(functions, fields[1], 8) && allows(decorations, fields[2], 32),
                 allows(functions, fields[1], 16) && allows(decorations, fields[2], 64)};
}

// The width of the window `w` with its frame, as the window manager frames
// it: on an X display its inside and the frame's extents that the window
// manager gives (_NET_FRAME_EXTENTS, read with xprop). Qt's own frame
// geometry keeps the frame it measured last, which a window manager that
// reframes a window as it maximises it may not have finished then.
int FrameWidth(QWidget& w) {
  std::string why;
  if (const std::optional<std::string> out = XProperty(w, "_NET_FRAME_EXTENTS", why)) {
    // "_NET_FRAME_EXTENTS = left, right, top, bottom"
    const std::size_t eq = out->find('=');
    std::stringstream in(eq == std::string::npos ? "" : out->substr(eq + 1));
    std::string left, right;
    if (std::getline(in, left, ',') && std::getline(in, right, ','))
      return w.geometry().width() + std::atoi(left.c_str()) + std::atoi(right.c_str());
  }
  return w.frameGeometry().width();
}

// Asks the window manager, from a connection of its own (as a pager does),
// to maximise the window `w` or to restore it, what its title bar's maximise
// button does; false where there is no X display or client library.
bool AskWindowManagerToMaximise(QWidget& w, bool maximise) {
  if (!std::getenv("DISPLAY") || qEnvironmentVariable("QT_QPA_PLATFORM") != "xcb") return false;
  fqt::XClient x;
  const std::uint32_t vertically = x.Atom("_NET_WM_STATE_MAXIMIZED_VERT"), across = x.Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  // Added or removed, as a person's tool asks.
  return vertically && across &&
         x.AskWindowManager(static_cast<std::uint32_t>(w.winId()), "_NET_WM_STATE", {maximise ? 1u : 0u, vertically, across, 2, 0});
}

// Asks the window manager, from a connection of its own, to minimise the
// window `w`, as its title bar's minimise button does; false where there is
// no X display or client library.
bool AskWindowManagerToMinimise(QWidget& w) {
  if (!std::getenv("DISPLAY") || qEnvironmentVariable("QT_QPA_PLATFORM") != "xcb") return false;
  fqt::XClient x;
  const std::uint32_t iconic = 3;
  return x.AskWindowManager(static_cast<std::uint32_t>(w.winId()), "WM_CHANGE_STATE", {iconic, 0, 0, 0, 0});
}

// On an X display, the state the window manager gives the window `w`
// ("Normal", "Iconic"; read with xprop), or "" where it cannot be read. A
// window it is hiding or showing again is "Normal" only once it has done
// so: it marks the window hidden before it gives it the iconic state, and
// an iconic window's state is normal again before the mark goes.
std::string WindowManagersState(QWidget& w) {
  std::string why;
  const std::string out = XProperty(w, "WM_STATE", why).value_or("");
  for (const char* state : {"Normal", "Iconic", "Withdrawn"})
    if (out.find(std::string("window state: ") + state) != std::string::npos) {
      if (std::string(state) == "Normal" &&
          XProperty(w, "_NET_WM_STATE", why).value_or("").find("_NET_WM_STATE_HIDDEN") != std::string::npos)
        return "Hidden";
      return state;
    }
  return "";
}

// A window of a fixed single border with every button.
struct FixedSingle : forms::Form {
  FixedSingle() : Form("fixed_single") {
    Caption = "Fixed";
    BorderStyle = 1;
  }
};

// The title bar of each window offers the buttons its form has, both as Qt
// is asked for them and, on an X display, as the window manager is; and the
// main window that the window manager maximises and restores has its form's
// state and size follow, with the form's Resize each time.
TEST_F(BuilderWindowsTest, TitleBarsOfferTheFormsButtonsAndTheWindowManagersStateIsTheForms) {
  if (builder_app::testing::RanOnOwnDisplay(std::chrono::seconds(240))) return;
  forms::ScriptedUser user{forms::kManualClock};
  fqt::Renderer renderer;
  user.AfterEachStep([&](const std::string&) { renderer.Sync(); });
  appservices::Signin signin;
  guide::WflowTopicInfo topic;
  appservices::HlpAbout about;
  FixedSingle fixed;
  auto offers = [&](forms::Form* form, std::string name, Offered want, unsigned long decorations) {
    return [&renderer, form, name, want, decorations] {
      forms::Form& f = form ? *form : Loaded(name);
      if (form) f.Show();
      renderer.Sync();
      QWidget* w = renderer.Window(f);
      ASSERT_NE(w, nullptr) << name;
      EXPECT_EQ(AskedOfQt(*w), want) << name;
      std::string why, raw;
      if (std::optional<Offered> asked = AskedOfWindowManager(*w, why, raw)) {
        EXPECT_EQ(*asked, want) << name << ": " << raw;
        // The frame's decorations are stated too, not left to the window
        // manager: a title bar without buttons asks for none (border 0x2,
        // resize handle 0x4, title 0x8, menu 0x10, minimise 0x20, maximise
        // 0x40).
        const std::vector<unsigned long> fields = Fields(raw);
        ASSERT_GE(fields.size(), 3u) << name << ": " << raw;
        EXPECT_NE(fields[0] & 2, 0u) << name << ": " << raw;
        EXPECT_EQ(fields[2], decorations) << name << ": " << raw;
      } else {
        std::cout << name << ": the window manager's hints not read: " << why << "\n";
      }
      // What the window manager then offers: maximising where the form has
      // the box, and not on a fixed border without it (a sizeable window
      // without it is still maximised by a window manager that maximises
      // whatever may be resized, as openbox does).
      const bool fixed = f.BorderStyle == 1 || f.BorderStyle == 3;
      std::string actions;
      if (QTest::qWaitFor([&] {
            actions = XProperty(*w, "_NET_WM_ALLOWED_ACTIONS", why).value_or("");
            return actions.find("_NET_WM_ACTION_MOVE") != std::string::npos;
          }, 10000)) {
        if (fixed) {
          EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE_VERT") != std::string::npos, want.maximise) << name << ": " << actions;
        }
      } else {
        std::cout << name << ": no window manager's actions read: " << why << actions << "\n";
      }
      if (form) form->Hide();
      renderer.Sync();
    };
  };
  auto main_window = [&] { return renderer.Window(*frame); };
  auto count_resizes = [] {
    std::size_t resizes = 0;
    for (const std::string& e : forms::GetJournal().Events()) resizes += e == "MAINMENU.Resize";
    return resizes;
  };
  // The window manager maximises (or restores) the main window: the form's
  // state, size and Resize follow, and the next drawing keeps it so.
  QScreen* screen = nullptr;
  QSize restored;
  auto Restore = [&](bool maximise) {
    QWidget* w = main_window();
    ASSERT_NE(w, nullptr);
    screen = w->screen();
    const int state = maximise ? forms::vbMaximized : forms::vbNormal;
    ASSERT_NE(frame->WindowState(), state);
    const std::size_t resizes = count_resizes();
    const QSize screen_size = screen->availableGeometry().size();
    // Maximised, its frame is the screen's width; restored, narrower. Not
    // merely another width: while the window manager restores it, the frame
    // it gives a restored window may stand a moment round the maximised
    // size Qt still holds, wider than the screen.
    auto shown_as = [&](bool maximised) {
      return maximised ? FrameWidth(*w) == screen_size.width() : FrameWidth(*w) < screen_size.width();
    };
    // Asked once the window manager shows it in its state now (it frames and
    // maximises a new window in its own time).
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isVisible() && shown_as(!maximise); }, 30000))
        << FrameWidth(*w) << " wide on a screen of " << screen_size.width();
    // Asked again while it has not done it (a window manager busy with the
    // window may let a request go), for at most 30 s in all.
    bool done = false;
    for (int ask = 0; ask < 6 && !done; ++ask) {
      if (ask > 0) std::cout << "the window manager asked again (" << ask + 1 << ")\n";
      if (!AskWindowManagerToMaximise(*w, maximise)) {
        std::cout << "no window manager to ask: done as Qt's own title bar does\n";
        maximise ? w->showMaximized() : w->showNormal();
      }
      done = QTest::qWaitFor([&] { return frame->WindowState() == state; }, 5000);
    }
    ASSERT_TRUE(done) << frame->WindowState() << ", shown maximised " << w->isMaximized();
    QWidget* client = renderer.Client(*frame);
    // The form is laid out in the size the window is shown with (a window
    // manager may give a restored window its size a moment after its state).
    ASSERT_TRUE(QTest::qWaitFor([&] {
      return frame->ScaleWidth() == client->width() * 15 && frame->ScaleHeight() == client->height() * 15 &&
             shown_as(maximise);
    }, 30000)) << frame->ScaleWidth() << " for " << client->width() << ", " << FrameWidth(*w) << " wide";
    renderer.Sync();
    EXPECT_EQ(w->isMaximized(), maximise);
    EXPECT_EQ(frame->WindowState(), state);
    EXPECT_GT(count_resizes(), resizes);
    if (maximise) {
      EXPECT_EQ(FrameWidth(*w), screen_size.width());
    } else {
      // Restored, it has its form's size as it opened: within the screen,
      // not the few pixels of a window that was never given a size, the
      // same each time.
      EXPECT_LT(FrameWidth(*w), screen_size.width());
      EXPECT_GT(client->width(), screen_size.width() / 3);
      if (restored.isEmpty()) restored = client->size();
      EXPECT_EQ(client->size(), restored);
    }
  };
  // The window manager is asked to minimise a window, as the minimise button
  // it draws on a title bar asks (openbox draws one on every window): the
  // window of a form with a minimise button is minimised, and its form with
  // it; one without is shown again at once, its form's state as it was, while
  // the form's own code still minimises it. `owner`: the window a modal `f`
  // was opened over, which a window manager may minimise with it (openbox
  // does): it is shown again too, its form's state as it was.
  auto Minimise = [&](forms::Form& f, bool taken, forms::Form* owner = nullptr) {
    if (!f.Visible()) f.Show();
    renderer.Sync();
    QWidget* w = renderer.Window(f);
    ASSERT_NE(w, nullptr) << f.name();
    if (!std::getenv("DISPLAY") || qEnvironmentVariable("QT_QPA_PLATFORM") != "xcb") {
      std::cout << f.name() << ": not minimised, not on an X display\n";
      return;
    }
    const int before = f.WindowState();
    ASSERT_NE(before, forms::vbMinimized) << f.name();
    // Asked once the window manager has framed it and, where its form is the
    // active one, has made it the active window, as a person sees a window
    // that has opened (the activation of a window just shown, come after
    // the minimise, brings it back).
    ASSERT_TRUE(QTest::qWaitFor([&] {
      return w->isVisible() && WindowManagersState(*w) == "Normal" && (forms::ActiveForm() != &f || w->isActiveWindow());
    }, 30000)) << f.name() << ": " << WindowManagersState(*w) << ", active " << w->isActiveWindow();
    // Whether Qt hears the window manager minimise it, however briefly (the
    // window's state changes, or it is minimised when looked at).
    bool minimised = false;
    QWindow* window = w->windowHandle();
    ASSERT_NE(window, nullptr) << f.name();
    const QMetaObject::Connection seen = QObject::connect(window, &QWindow::windowStateChanged, [&minimised, window] {
      if (window->windowStates() & Qt::WindowMinimized) minimised = true;
    });
    for (int ask = 0; ask < 6 && !minimised; ++ask) {
      if (ask > 0) std::cout << "the window manager asked again (" << ask + 1 << ")\n";
      EXPECT_TRUE(AskWindowManagerToMinimise(*w)) << f.name();
      minimised = QTest::qWaitFor([&] { return minimised || (window->windowStates() & Qt::WindowMinimized); }, 5000);
    }
    QObject::disconnect(seen);
    ASSERT_TRUE(minimised) << f.name() << ": never minimised by the window manager";
    if (taken) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return f.WindowState() == forms::vbMinimized && WindowManagersState(*w) == "Iconic"; },
                                  10000))
          << f.name() << ": " << f.WindowState() << ", " << WindowManagersState(*w);
    } else {
      // The window manager may hide the window's owner with it (openbox
      // hides the main window with the sign-in): it is shown again too
      // before the form's code minimises the window, or its coming back
      // would bring the window with it.
      QWidget* main = &f != frame.get() && frame->Visible() ? main_window() : nullptr;
      ASSERT_TRUE(QTest::qWaitFor([&] {
        return !w->isMinimized() && WindowManagersState(*w) == "Normal" &&
               (!main || (!main->isMinimized() && WindowManagersState(*main) == "Normal" && frame->WindowState() != forms::vbMinimized));
      }, 10000)) << f.name() << ": still minimised, " << WindowManagersState(*w) << ", form's state " << f.WindowState();
      if (owner) {
        QWidget* o = renderer.Window(*owner);
        ASSERT_NE(o, nullptr) << owner->name();
        ASSERT_TRUE(QTest::qWaitFor([&] {
          return !o->isMinimized() && WindowManagersState(*o) == "Normal" && owner->WindowState() == forms::vbNormal &&
                 !w->isMinimized() && WindowManagersState(*w) == "Normal";
        }, 10000)) << owner->name() << ": " << WindowManagersState(*o) << ", form's state " << owner->WindowState() << "; "
                   << f.name() << ": " << WindowManagersState(*w);
      }
      renderer.Sync();
      EXPECT_FALSE(w->isMinimized()) << f.name();
      EXPECT_EQ(f.WindowState(), before) << f.name();
      // Its own code minimises it, and it stays so.
      f.SetWindowState(forms::vbMinimized);
      renderer.Sync();
      ASSERT_TRUE(QTest::qWaitFor([&] { return w->isMinimized() && WindowManagersState(*w) == "Iconic"; }, 10000))
          << f.name() << ": " << WindowManagersState(*w);
      QCoreApplication::processEvents();
      renderer.Sync();
      EXPECT_TRUE(w->isMinimized()) << f.name();
      EXPECT_EQ(f.WindowState(), forms::vbMinimized) << f.name();
    }
    // The form's code brings it back.
    f.SetWindowState(before);
    renderer.Sync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isMinimized() && WindowManagersState(*w) == "Normal"; }, 10000))
        << f.name() << ": " << WindowManagersState(*w);
    EXPECT_EQ(f.WindowState(), before) << f.name();
    // The window manager minimised the owner with its modal window and
    // brings it back with it, in its own time.
    if (owner) {
      QWidget* o = renderer.Window(*owner);
      ASSERT_NE(o, nullptr) << owner->name();
      ASSERT_TRUE(QTest::qWaitFor([&] {
        return !o->isMinimized() && WindowManagersState(*o) == "Normal" && owner->WindowState() == forms::vbNormal;
      }, 10000)) << owner->name() << ": " << WindowManagersState(*o) << ", form's state " << owner->WindowState();
    }
    if (&f != frame.get()) f.Hide();
    renderer.Sync();
  };
  user.Wait(8000)
      .Check(offers(nullptr, "start_mini", {true, true, true}, 0x7e))
      .Do("Select Dataset OK", ClickOn("start_mini", "comOK"))
      .Do("Select Project Cancel", ClickOn("sel_project", "com_cancel"))
      .Check(offers(nullptr, "enter_builder", {false, false, false}, 0xa))
      .Do("Workflow Information OK", ClickOn("enter_builder", "comOK"))
      .Check(offers(nullptr, "MAINMENU", {true, true, true}, 0x7e))
      .Check(offers(&signin, "Signin", {false, false, false}, 0xa))
      .Do("the window manager minimises the sign-in", [&] { Minimise(signin, false); })
      .Check(offers(&topic, "wflow_topic_info", {true, false, false}, 0x1e))
      .Check(offers(&about, "hlp_about", {true, false, false}, 0x1a))
      .Check(offers(&fixed, "fixed_single", {true, true, true}, 0x7e))
      .Do("the window manager minimises the fixed single window", [&] { Minimise(fixed, true); })
      // It opens maximised.
      .Do("restored by the window manager", [&] { Restore(false); })
      .Do("maximised by the window manager", [&] { Restore(true); })
      .Do("restored again", [&] { Restore(false); })
      .Do("the window manager minimises the modal sign-in", [&] {
        forms::ScriptedUser over_main{forms::kManualClock};
        over_main.AfterEachStep([&](const std::string&) { renderer.Sync(); });
        over_main.Do("minimised", [&] { Minimise(signin, false, frame.get()); });
        over_main.Run([&] { signin.Show(forms::vbModal); });
        EXPECT_FALSE(signin.Visible());
      })
      .Do("the window manager minimises the main window", [&] { Minimise(*frame, true); });
  Start(user);
}

}  // namespace
}  // namespace mainwindow::testing
