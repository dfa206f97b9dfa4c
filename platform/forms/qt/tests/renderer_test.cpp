// The Qt view of the form run time, offscreen: the widgets follow the model,
// and a person's clicks and keys in the widgets raise what the scripted
// user's steps raise. On a display of its own with a window manager (Xvfb
// and openbox, where installed): what a window's title bar offers the window
// manager.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableWidget>
#include <QListWidget>
#include <QWheelEvent>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "design/builder/app/tests/x_display.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/grid.h"
#include "platform/forms/tree.h"
#include "platform/forms/qt/layout_check.h"
#include "platform/forms/qt/pictures.h"
#include "platform/forms/qt/renderer.h"
#include "platform/forms/qt/tests/check.h"
#include "platform/forms/qt/x_client.h"
#include "platform/forms/user.h"
#include "platform/testing/testing.h"

namespace platform::forms::qt {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct EntryForm : Form {
  Label caption{this, "caption"};
  TextBox name{this, "name"};
  TextBox city{this, "city"};
  Frame options{this, "options"};
  OptionButton fast{this, "fast"};
  CheckBox keep{this, "keep"};
  CommandButton ok{this, "ok"};
  CommandButton later{this, "later"};
  ComboBox kind{this, "kind"};
  MenuItem file{this, "file_menu", nullptr, "&File"};
  MenuItem save{this, "save_item", &file, "&Save"};
  MenuItem quit{this, "quit_item", &file, "E&xit"};
  EntryForm() : Form("entry") {
    caption.Move(120, 120, 1200, 255);
    caption.Caption = "&Name:";
    name.Move(1440, 120, 2400, 315);
    name.TabIndex = 0;
    city.Move(1440, 525, 2400, 315);
    city.TabIndex = 1;
    options.Move(120, 960, 2400, 900);
    options.Caption = "Options";
    fast.SetContainer(&options);
    fast.Move(120, 240, 1800, 255);
    fast.Caption = "&Fast";
    keep.Move(2640, 960, 1500, 255);
    keep.Caption = "&Keep";
    keep.TabIndex = 2;
    ok.Move(120, 2040, 1200, 375);
    ok.Caption = "OK";
    ok.TabIndex = 3;
    later.Move(1440, 2040, 1200, 375);
    later.Caption = "Later";
    kind.Move(2640, 1440, 1500, 315);
    kind.AddItem("Car");
    kind.AddItem("Van");
    file.Click += [this] { save.SetEnabled(!name.Text().empty()); };
    LoadEvent += [this] {
      Caption = "Entry";
      later.SetEnabled(false);
    };
    ok.Click += [this] { Caption = "Entry " + name.Text(); };
  }
};

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication(true);
    ResetRuntime();
  }
  void TearDown() override { ResetRuntime(); }
};

// The model holds a box's selection; the view shows it, for a text box and
// for a combo box's edit field alike, and a cleared selection as the caret.
// Only the box with the focus in the active window shows its selection: the
// others draw none until the focus comes to them, and the focused one none
// while a message box is in front of its window.
TEST_F(RendererTest, EditFieldsShowTheModelsSelection) {
  ScriptedUser user;
  Renderer renderer;
  EntryForm f;
  f.Show();
  f.name.SetText("Harbour");
  f.kind.SetListIndex(1);
  renderer.Sync();
  ASSERT_TRUE(QTest::qWaitFor([&] { return renderer.Window(f)->isActiveWindow(); }, 10000));
  struct Case {
    const char* box;
    const char* focus;
    int start, length;
    const char* selected;
    int caret;
  };
  for (const Case& c : {Case{"name", "name", 0, 7, "Harbour", 7}, Case{"name", "name", 2, 3, "rbo", 5},
                        Case{"name", "name", 4, 0, "", 4}, Case{"kind", "kind", 0, 3, "Van", 3},
                        Case{"kind", "kind", 1, 1, "a", 2}, Case{"kind", "kind", 1, 0, "", 1},
                        Case{"name", "city", 2, 3, "", 5}, Case{"kind", "name", 0, 3, "", 3}}) {
    SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.start) + "+" + std::to_string(c.length) + ", focus in " +
                 c.focus);
    const std::string focus = c.focus;
    Control* const focused = focus == "name" ? &f.name : focus == "city" ? static_cast<Control*>(&f.city) : &f.kind;
    focused->SetFocus();
    renderer.Sync();
    ASSERT_EQ(f.ActiveControl(), focused);
    QLineEdit* edit = nullptr;
    if (std::string(c.box) == "name") {
      f.name.SetSelStart(c.start);
      f.name.SetSelLength(c.length);
      edit = qobject_cast<QLineEdit*>(renderer.Widget(f.name));
    } else {
      f.kind.SetSelStart(c.start);
      f.kind.SetSelLength(c.length);
      auto* combo = qobject_cast<QComboBox*>(renderer.Widget(f.kind));
      ASSERT_NE(combo, nullptr);
      edit = combo->lineEdit();
    }
    renderer.Sync();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText().toStdString(), c.selected);
    EXPECT_EQ(edit->cursorPosition(), c.caret);
    // Showing the same model again keeps the selection.
    renderer.Sync();
    EXPECT_EQ(edit->selectedText().toStdString(), c.selected);
  }
  // The model kept the selection it was not drawn with; the box shows it
  // when it takes the focus.
  f.kind.SetFocus();
  renderer.Sync();
  EXPECT_EQ(qobject_cast<QComboBox*>(renderer.Widget(f.kind))->lineEdit()->selectedText().toStdString(), "Van");
  EXPECT_EQ(qobject_cast<QLineEdit*>(renderer.Widget(f.name))->selectedText().toStdString(), "");
  EXPECT_EQ(f.kind.Text(), "Van");
  EXPECT_EQ(f.kind.ListIndex(), 1);

  // A message box in front: the focused box shows its caret alone, and its
  // selection again once its window is active once more.
  f.name.SetFocus();
  f.name.SetSelStart(0);
  f.name.SetSelLength(7);
  renderer.Sync();
  auto* name = qobject_cast<QLineEdit*>(renderer.Widget(f.name));
  ASSERT_TRUE(QTest::qWaitFor([&] { return renderer.Window(f)->isActiveWindow(); }, 10000));
  EXPECT_EQ(name->selectedText().toStdString(), "Harbour");
  std::string behind_box = "(no message box seen)";
  std::function<void()> look = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isActiveWindow()) {
      QTimer::singleShot(10, look);
      return;
    }
    behind_box = name->selectedText().toStdString();
    box->button(QMessageBox::Ok)->click();
  };
  {
    WindowUser person(renderer);
    QTimer::singleShot(0, look);
    MsgBox("Saved.");
  }
  EXPECT_EQ(behind_box, "");
  EXPECT_EQ(f.name.SelLength(), 7);
  renderer.Sync();
  ASSERT_TRUE(QTest::qWaitFor([&] { return renderer.Window(f)->isActiveWindow(); }, 10000));
  EXPECT_EQ(name->selectedText().toStdString(), "Harbour");
}

// A form shown modally has a modal window in front of the window that
// opened it, also when the leave of the opener's field, which its activation
// runs, draws the windows before the form is modal.
TEST_F(RendererTest, AModalFormsWindowIsModalInFrontOfItsOpenerAlsoWhenItsActivationDrawsIt) {
  for (const bool drawn_in_leave : {false, true}) {
    SCOPED_TRACE(drawn_in_leave ? "drawn during the leave" : "not drawn during the leave");
    ResetRuntime();
    ScriptedUser user;
    Renderer renderer;
    EntryForm front;
    Form dialog("dialog");
    CommandButton close{&dialog, "close"};
    close.Move(120, 120, 1200, 375);
    close.Click += [&] { dialog.Unload(); };
    int leaves = 0;
    front.name.LostFocus += [&] {
      ++leaves;
      if (drawn_in_leave) renderer.Sync();
    };
    Qt::WindowModality modality = Qt::NonModal;
    QWindow* parent = nullptr;
    QWindow* opener = nullptr;
    user.Do("look", [&] {
      renderer.Sync();
      QWidget* w = renderer.Window(dialog);
      ASSERT_NE(w, nullptr);
      ASSERT_NE(w->windowHandle(), nullptr);
      modality = w->windowModality();
      parent = w->windowHandle()->transientParent();
      opener = renderer.Window(front)->windowHandle();
      EXPECT_EQ(ActiveForm(), &dialog);
    })
        .Click(close);
    user.Run([&] {
      front.Show();
      front.name.SetFocus();
      renderer.Sync();
      dialog.Show(vbModal);
    });
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(modality, Qt::ApplicationModal);
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(parent, opener);
    EXPECT_FALSE(dialog.Loaded());
    front.Unload();
  }
}

// A name typed into a combo box's edit field stays as typed when another
// window opens and takes the focus from it, also when the list holds that
// name: the box's list is not chosen from, and the form opened (modal or
// not) stays the active one.
TEST_F(RendererTest, TextTypedIntoAComboBoxStaysWhenAnotherFormTakesTheFocus) {
  for (const bool modal : {true, false})
  for (const char* typed : {"kivrod", "KIVROD", "kivrod "}) {
    SCOPED_TRACE(std::string(modal ? "modal" : "modeless") + ", typed \"" + typed + "\"");
    ResetRuntime();
    ScriptedUser user;
    Renderer renderer;
    EntryForm front;
    front.kind.Clear();
    front.kind.AddItem("KIVROD");
    int clicks = 0;
    front.kind.Click += [&] { ++clicks; };
    Form dialog("dialog");
    CommandButton close{&dialog, "close"};
    close.Move(120, 120, 1200, 375);
    close.Click += [&] { dialog.Unload(); };
    Form* active = nullptr;
    bool dialog_window_active = false;
    auto look = [&] {
      renderer.Sync();
      QWidget* w = renderer.Window(dialog);
      ASSERT_NE(w, nullptr);
      dialog_window_active = QTest::qWaitFor([&] { return w->isActiveWindow(); }, 10000);
      // What the focus leaving the box delivers, and the view drawn after it.
      QCoreApplication::processEvents();
      renderer.Sync();
      QCoreApplication::processEvents();
      active = ActiveForm();
    };
    if (modal) user.Do("look", look).Click(close);
    user.Run([&] {
      front.Show();
      front.kind.SetFocus();
      renderer.Sync();
      QWidget* window = renderer.Window(front);
      ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }, 10000));
      auto* combo = qobject_cast<QComboBox*>(renderer.Widget(front.kind));
      ASSERT_NE(combo, nullptr);
      ASSERT_NE(combo->lineEdit(), nullptr);
      ASSERT_TRUE(QTest::qWaitFor([&] { return combo->lineEdit()->hasFocus(); }, 10000));
      QTest::keyClicks(combo->lineEdit(), typed);
      renderer.Sync();
      ASSERT_EQ(front.kind.Text(), typed);
      if (modal) return dialog.Show(vbModal);
      dialog.Show();
      look();
      dialog.Unload();
    });
    EXPECT_TRUE(dialog_window_active);
    EXPECT_EQ(active, &dialog);
    EXPECT_EQ(front.kind.Text(), typed);
    EXPECT_EQ(front.kind.ListIndex(), -1);
    EXPECT_EQ(clicks, 0);
    front.Unload();
  }
}

TEST_F(RendererTest, WidgetsFollowTheModelAndGoWithTheForm) {
  ScriptedUser user;
  Renderer renderer;
  EntryForm f;
  f.Show();
  renderer.Sync();
  EXPECT_THAT(testing::Differences(renderer, f), IsEmpty());
  auto* window = qobject_cast<QMainWindow*>(renderer.Window(f));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Entry");
  EXPECT_EQ(renderer.Widget(f.name)->geometry(), QRect(96, 8, 160, 21));
  // A label shows its caption without the access-key mark.
  EXPECT_EQ(static_cast<QLabel*>(renderer.Widget(f.caption))->text(), "Name:");
  // A control in a frame sits in the frame's widget, at its place there.
  EXPECT_EQ(renderer.Widget(f.fast)->parentWidget(), renderer.Widget(f.options));
  EXPECT_EQ(renderer.Widget(f.fast)->pos(), QPoint(8, 16));
  EXPECT_FALSE(renderer.Widget(f.later)->isEnabled());
  EXPECT_EQ(window->menuBar()->actions().size(), 1);
  // Menu items, timers and the like have no widget.
  EXPECT_EQ(renderer.Widget(f.save), nullptr);

  // Changes made by code show at the next Sync.
  f.later.SetEnabled(true);
  f.keep.SetVisible(false);
  f.ok.Caption = "&Done";
  f.caption.Caption = "Name && &City:";
  f.name.SetText("Smith");
  f.options.Move(240, 1080, 2400, 900);
  f.save.SetEnabled(false);
  f.quit.SetVisible(false);
  f.SetClientSize(6000, 3000);
  renderer.Sync();
  EXPECT_THAT(testing::Differences(renderer, f), IsEmpty());
  EXPECT_TRUE(renderer.Widget(f.keep)->isHidden());
  EXPECT_EQ(static_cast<QLabel*>(renderer.Widget(f.caption))->text(), "Name & City:");
  EXPECT_EQ(static_cast<QPushButton*>(renderer.Widget(f.ok))->text(), "&Done");
  EXPECT_EQ(static_cast<QLineEdit*>(renderer.Widget(f.name))->text(), "Smith");
  EXPECT_EQ(renderer.Client(f)->size(), QSize(400, 200));

  // The checker sees a widget that differs.
  renderer.Widget(f.ok)->setEnabled(false);
  EXPECT_THAT(testing::Differences(renderer, f), ElementsAre("entry.ok enabled: widget \"0\", model \"1\""));

  f.Unload();
  renderer.Sync();
  EXPECT_EQ(renderer.Window(f), nullptr);
}

// The steps of one run, either as the scripted user's or as Qt events on
// the widgets.
void Steps(ScriptedUser& user, EntryForm& f, Renderer* renderer) {
  if (!renderer) {
    user.Click(f.name).Type("Al b").Tab().Type("Rome").Click(f.keep).Click(f.fast).Key(vbKeyTab, vbShiftMask)
        .Menu(f.save).Click(f.ok).Enter();
    return;
  }
  auto widget = [renderer](Control& c) { return renderer->Widget(c); };
  user.Do("click name", [=, &f] { QTest::mouseClick(widget(f.name), Qt::LeftButton); })
      .Do("type", [=, &f] { QTest::keyClicks(widget(f.name), "Al b"); })
      .Do("tab", [=, &f] { QTest::keyClick(widget(f.name), Qt::Key_Tab); })
      .Do("type", [=, &f] { QTest::keyClicks(widget(f.city), "Rome"); })
      .Do("click keep", [=, &f] { QTest::mouseClick(widget(f.keep), Qt::LeftButton); })
      .Do("click fast", [=, &f] { QTest::mouseClick(widget(f.fast), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3)); })
      .Do("back tab", [=, &f] { QTest::keyClick(widget(f.fast), Qt::Key_Backtab, Qt::ShiftModifier); })
      .Do("menu", [=, &f] {
        auto* window = qobject_cast<QMainWindow*>(renderer->Window(f));
        QMenu* menu = window->menuBar()->actions().at(0)->menu();
        menu->popup(QPoint(0, 0));  // opening it raises the menu's Click
        QAction* save = window->findChild<QAction*>("entry.save_item");
        ASSERT_TRUE(save->isEnabled());
        save->trigger();
        menu->hide();
      })
      .Do("click ok", [=, &f] { QTest::mouseClick(widget(f.ok), Qt::LeftButton); })
      .Do("enter", [=, &f] { QTest::keyClick(widget(f.keep), Qt::Key_Return); });
}

TEST_F(RendererTest, ClicksAndKeysInTheWidgetsRaiseWhatTheScriptedStepsRaise) {
  std::vector<std::string> scripted, through_qt;
  std::string scripted_caption;
  {
    ScriptedUser user;
    EntryForm f;
    Steps(user, f, nullptr);
    user.Run([&] { f.Show(); });
    scripted = GetJournal().Events();
    scripted_caption = f.Caption;
    EXPECT_EQ(f.name.Text(), "Al b");
    EXPECT_EQ(f.city.Text(), "Rome");
  }
  ResetRuntime();
  {
    ScriptedUser user;
    Renderer renderer;
    EntryForm f;
    f.ok.Default = true;
    f.ok.Default = false;
    Steps(user, f, &renderer);
    user.AfterEachStep([&](const std::string&) { EXPECT_THAT(testing::Differences(renderer, f), IsEmpty()); });
    user.Run([&] {
      f.Show();
      renderer.Sync();
    });
    through_qt = GetJournal().Events();
    EXPECT_EQ(f.Caption, scripted_caption);
    EXPECT_EQ(f.keep.Value(), vbChecked);
    EXPECT_TRUE(f.fast.Value());
    EXPECT_EQ(f.ActiveControl(), &f.ok);
    EXPECT_EQ(renderer.Window(f)->focusWidget(), renderer.Widget(f.ok));
    EXPECT_EQ(static_cast<QCheckBox*>(renderer.Widget(f.keep))->checkState(), Qt::Checked);
  }
  // The run saw typing, focus moves, clicks and the menu.
  EXPECT_THAT(scripted, ::testing::Contains("entry.name.KeyPress 32"));
  EXPECT_THAT(scripted, ::testing::Contains("entry.city.GotFocus"));
  EXPECT_THAT(scripted, ::testing::Contains("entry.file_menu.Click"));
  EXPECT_THAT(scripted, ::testing::Contains("entry.keep.Click"));
  EXPECT_EQ(through_qt, scripted);
}

struct Frame1 : MdiForm {
  PictureBox bar{this, "bar"};
  Label hint{this, "hint"};
  MenuItem window_menu{this, "window_menu", nullptr, "&Window"};
  Frame1() : MdiForm("frame1") {
    Caption = "Frame";
    SetClientSize(9000, 6000);
    bar.Align = 1;
    bar.Move(0, 0, 9000, 420);
    hint.SetContainer(&bar);
    hint.Move(60, 60, 3000, 255);
    hint.Caption = "Ready";
  }
};
struct Child1 : Form {
  CommandButton go{this, "go"};
  explicit Child1(MdiForm* parent) : Form("child1", parent) {
    Caption = "Child";
    Move(300, 300, 4800, 3000);
    go.Move(120, 120, 1200, 375);
    go.Caption = "Go";
  }
};

TEST_F(RendererTest, MdiChildrenOpenInTheFramesAreaAndTheCloseBoxAsksTheModel) {
  ScriptedUser user;
  Renderer renderer;
  Frame1 frame;
  Child1 child(&frame);
  bool refuse = true;
  child.QueryUnload += [&](bool& cancel, int) { cancel = refuse; };
  frame.Show();
  child.Show();
  renderer.Sync();
  EXPECT_THAT(testing::Differences(renderer, frame), IsEmpty());
  EXPECT_THAT(testing::Differences(renderer, child), IsEmpty());
  auto* sub = qobject_cast<QMdiSubWindow*>(renderer.Window(child));
  ASSERT_NE(sub, nullptr);
  auto* area = renderer.Window(frame)->findChild<QMdiArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(sub->mdiArea(), area);
  // The area is what the aligned bar leaves.
  EXPECT_EQ(area->geometry(), QRect(0, 28, 600, 372));

  // The close box is the model's: refused, the child stays; allowed, it
  // goes, window and all.
  GetJournal().Clear();
  QCloseEvent close;
  QApplication::sendEvent(sub, &close);
  EXPECT_TRUE(child.Loaded());
  EXPECT_THAT(GetJournal().Events(), ElementsAre("child1.QueryUnload 0"));
  refuse = false;
  QCloseEvent again;
  QApplication::sendEvent(sub, &again);
  EXPECT_FALSE(child.Loaded());
  EXPECT_EQ(renderer.Window(child), nullptr);
  EXPECT_NE(renderer.Window(frame), nullptr);
}

TEST_F(RendererTest, WindowsSizedFromOutsideSizeTheirFormsAndTheFrameLaysOut) {
  ScriptedUser user;
  Renderer renderer;
  Frame1 frame;
  Child1 child(&frame);
  frame.Show();
  child.Show();
  renderer.Sync();
  auto* main = qobject_cast<QMainWindow*>(renderer.Window(frame));
  auto* area = main->findChild<QMdiArea*>();
  GetJournal().Clear();
  // The user makes the frame larger: the form follows, and so does the
  // work area below the aligned bar.
  main->resize(main->size() + QSize(200, 100));
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.ScaleWidth() == 800 * 15; }, 5000)) << frame.ScaleWidth();
  EXPECT_EQ(frame.ScaleHeight(), 500 * 15);
  EXPECT_THAT(GetJournal().Events(), ::testing::Contains("frame1.Resize"));
  EXPECT_EQ(area->geometry(), QRect(0, 28, 800, 472));
  // Qt sizes the child (the user drags its border, or tiles): the form
  // follows.
  auto* sub = qobject_cast<QMdiSubWindow*>(renderer.Window(child));
  sub->setGeometry(10, 20, 400, 250);
  ASSERT_TRUE(QTest::qWaitFor([&] { return child.Width == 400 * 15; }, 5000)) << child.Width;
  EXPECT_EQ(child.Height, 250 * 15);
  EXPECT_EQ(child.Left, 10 * 15);
  EXPECT_THAT(GetJournal().Events(), ::testing::Contains("child1.Resize"));
  renderer.Sync();
  EXPECT_THAT(testing::Differences(renderer, frame), IsEmpty());
  EXPECT_THAT(testing::Differences(renderer, child), IsEmpty());
  // Its title bar's maximise button, then its restore button: the form's
  // state follows, and the next drawing keeps what the person chose.
  sub->showMaximized();
  renderer.Sync();  // drawn again before the form has taken the state up
  ASSERT_TRUE(QTest::qWaitFor([&] { return child.WindowState() == vbMaximized; }, 5000)) << child.WindowState();
  renderer.Sync();
  EXPECT_TRUE(sub->isMaximized());
  // Its form has the size it is shown with, to lay its controls out in.
  ASSERT_TRUE(QTest::qWaitFor([&] { return child.Width == sub->width() * 15; }, 5000)) << child.Width;
  sub->showNormal();
  ASSERT_TRUE(QTest::qWaitFor([&] { return child.WindowState() == vbNormal; }, 5000)) << child.WindowState();
  renderer.Sync();
  EXPECT_FALSE(sub->isMaximized());
  EXPECT_EQ(child.Width, 400 * 15);
}

// The title bar of a window, a top-level one or a child in its frame, offers
// the buttons its form has: no close box (nor any other) without a control
// box, and no minimise or maximise button where the form has none.
TEST_F(RendererTest, TitleBarsOfferOnlyTheButtonsTheirFormsHave) {
  struct Case {
    bool control_box, min_button, max_button;
    bool close, minimise, maximise;  // offered
  };
  const Case cases[] = {
      {true, true, true, true, true, true},
      {true, false, true, true, false, true},
      {true, true, false, true, true, false},
      {false, true, true, false, false, false},
  };
  for (const Case& c : cases) {
    for (const bool child_window : {false, true}) {
      ScriptedUser user;
      Renderer renderer;
      Frame1 frame;
      Child1 child(&frame);
      Form& f = child_window ? static_cast<Form&>(child) : frame;
      f.ControlBox = c.control_box;
      f.MinButton = c.min_button;
      f.MaxButton = c.max_button;
      frame.Show();
      child.Show();
      renderer.Sync();
      QWidget* w = renderer.Window(f);
      ASSERT_NE(w, nullptr);
      const Qt::WindowFlags flags = w->windowFlags();
      const std::string what = std::string(child_window ? "child" : "top-level") + " with control box " +
                               std::to_string(c.control_box) + ", min " + std::to_string(c.min_button) + ", max " +
                               std::to_string(c.max_button);
      EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint) && flags.testFlag(Qt::WindowSystemMenuHint), c.close)
          << what;
      EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimise) << what;
      EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.maximise) << what;
      ResetRuntime();
    }
  }
}

// Each border with each set of buttons: the title bar offers the buttons the
// form has, as Qt is asked for them and, on an X display, as the window
// manager is asked (_MOTIF_WM_HINTS) and then lets the person use them. A
// minimise button only on a fixed single or sizable border, a maximise
// button only there too, none of them without a control box; a help button
// in the caption takes none away.
TEST_F(RendererTest, EachBorderWithEachSetOfButtonsOffersTheWindowManagerTheFormsButtons) {
  if (builder_app::testing::RanOnOwnDisplay(std::chrono::seconds(240))) return;
  struct Case {
    int border;
    bool control_box, min_button, max_button, help;
    bool close, minimise, maximise;  // offered
  };
  const Case cases[] = {
      {2, true, true, true, false, true, true, true},      {2, true, true, true, true, true, true, true},
      {2, true, false, true, false, true, false, true},    {2, true, true, false, false, true, true, false},
      {2, false, true, true, false, false, false, false},  {1, true, true, true, false, true, true, true},
      {1, true, true, true, true, true, true, true},       {1, true, true, false, false, true, true, false},
      {1, true, false, true, false, true, false, true},    {1, true, false, false, false, true, false, false},
      {1, false, true, true, false, false, false, false},  {3, true, true, true, false, true, false, false},
      {3, true, true, true, true, true, false, false},     {3, true, false, false, false, true, false, false},
      {3, false, true, true, false, false, false, false},
  };
  const bool on_x = QGuiApplication::platformName() == "xcb";
  XClient x;
  // Whether the X property `words` allows a button: its functions and its
  // decorations (each lists what it allows, or with its first bit what it
  // does not); a window without the property leaves all to the window
  // manager.
  auto allows = [](const std::vector<std::uint32_t>& words, std::uint32_t function, std::uint32_t decoration) {
    if (words.size() < 3) return true;
    auto one = [](bool given, std::uint32_t field, std::uint32_t bit) {
      return !given || ((field & 1) != 0) != ((field & bit) != 0);
    };
    return one((words[0] & 1) != 0, words[1], function) && one((words[0] & 2) != 0, words[2], decoration);
  };
  for (const Case& c : cases) {
    for (const bool child_window : {false, true}) {
      ScriptedUser user;
      Renderer renderer;
      Frame1 frame;
      Child1 child(child_window ? &frame : nullptr);
      child.BorderStyle = c.border;
      child.ControlBox = c.control_box;
      child.MinButton = c.min_button;
      child.MaxButton = c.max_button;
      child.ContextHelpButton = c.help;
      if (child_window) frame.Show();
      child.Show();
      renderer.Sync();
      QWidget* w = renderer.Window(child);
      ASSERT_NE(w, nullptr);
      std::ostringstream what;
      what << (child_window ? "child" : "top-level") << " with border " << c.border << ", control box "
           << c.control_box << ", min " << c.min_button << ", max " << c.max_button << ", help " << c.help;
      const Qt::WindowFlags flags = w->windowFlags();
      EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint) && flags.testFlag(Qt::WindowSystemMenuHint), c.close)
          << what.str();
      EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimise) << what.str();
      EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.maximise) << what.str();
      if (!child_window && on_x) {
        const auto id = static_cast<std::uint32_t>(w->winId());
        // Asked of the window manager: close 0x20 and the menu 0x10, minimise
        // 0x8 and 0x20, maximise 0x10 and 0x40 (functions, decorations).
        const std::vector<std::uint32_t> motif = x.Words(id, "_MOTIF_WM_HINTS");
        std::ostringstream words;
        for (std::uint32_t v : motif) words << " 0x" << std::hex << v;
        EXPECT_EQ(allows(motif, 0x20, 0x10), c.close) << what.str() << ":" << words.str();
        EXPECT_EQ(allows(motif, 0x8, 0x20), c.minimise) << what.str() << ":" << words.str();
        EXPECT_EQ(allows(motif, 0x10, 0x40), c.maximise) << what.str() << ":" << words.str();
        // What the window manager then lets the person do, once it manages
        // the window: maximising, on a fixed border (a window manager may
        // maximise whatever may be resized, and minimise and close any
        // window, as openbox does).
        std::vector<std::uint32_t> actions;
        auto has = [&](const char* action) {
          return std::find(actions.begin(), actions.end(), x.Atom(action)) != actions.end();
        };
        if (QTest::qWaitFor([&] {
              actions = x.Words(id, "_NET_WM_ALLOWED_ACTIONS");
              return has("_NET_WM_ACTION_MOVE");
            }, 10000)) {
          if (c.border != 2) {
            EXPECT_EQ(has("_NET_WM_ACTION_MAXIMIZE_VERT"), c.maximise) << what.str();
          }
        } else {
          std::cout << what.str() << ": no window manager's actions read\n";
        }
      }
      ResetRuntime();
    }
  }
}

// A form with controls it never placed nor sized.
struct Unplaced : Form {
  TextBox first{this, "first"};
  CommandButton second{this, "second"};
  Unplaced() : Form("unplaced") {
    SetClientSize(900, 300);
    second.Caption = "Second";
  }
};

TEST_F(RendererTest, AWindowOpensLargeEnoughForWhatTheRendererLinesUpAndCutsWhatLiesBeyondItsEdge) {
  ScriptedUser user;
  Renderer renderer;
  EntryForm f;
  f.later.Move(7000, 5000, 1200, 375);  // beyond the form's client area, as its design has it
  f.Show();
  renderer.Sync();
  QWidget* client = renderer.Client(f);
  EXPECT_EQ(client->size(), QSize(Px(f.ScaleWidth()), Px(f.ScaleHeight())));
  EXPECT_FALSE(client->rect().intersects(renderer.Widget(f.later)->geometry()));
  EXPECT_THAT(testing::Differences(renderer, f), IsEmpty());

  // Controls the form never placed are lined up, and the window holds them.
  Unplaced u;
  u.Show();
  renderer.Sync();
  client = renderer.Client(u);
  for (Control* c : {static_cast<Control*>(&u.first), static_cast<Control*>(&u.second)})
    EXPECT_TRUE(client->rect().contains(renderer.Widget(*c)->geometry())) << c->DisplayName();
  EXPECT_THAT(testing::Differences(renderer, u), IsEmpty());
}

// Unplaced containers in an unplaced container, declared after it: each is
// made large enough for what is lined up in it, so that nothing is cut off.
struct UnplacedNested : Form {
  Frame outer{this, "outer"};
  Label title{this, "title"};
  Frame options{this, "options"};
  OptionButton one{this, "one"}, two{this, "two"}, three{this, "three"};
  Panel3D holder{this, "holder"};
  TextBox field{this, "field"};
  UnplacedNested() : Form("unplaced_nested") {
    SetClientSize(900, 300);
    title.Caption = "Target:";
    options.Caption = "Target Database";
    one.Caption = "SQLServer", two.Caption = "Oracle", three.Caption = "Rdb";
    for (Control* c : std::initializer_list<Control*>{&title, &options, &holder}) c->SetContainer(&outer);
    for (OptionButton* o : {&one, &two, &three}) o->SetContainer(&options);
    field.SetContainer(&holder);
  }
};

TEST_F(RendererTest, UnplacedContainersInsideOneAnotherHoldWhatIsLinedUpInThem) {
  ScriptedUser user;
  Renderer renderer;
  UnplacedNested f;
  f.Show();
  renderer.Sync();
  for (Control* c : std::initializer_list<Control*>{&f.outer, &f.title, &f.options, &f.one, &f.two, &f.three,
                                                    &f.holder, &f.field}) {
    QWidget* w = renderer.Widget(*c);
    ASSERT_NE(w, nullptr) << c->DisplayName();
    EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
        << c->DisplayName() << " at " << w->geometry().x() << "," << w->geometry().y() << " " << w->width() << "x"
        << w->height() << " in " << w->parentWidget()->width() << "x" << w->parentWidget()->height();
    EXPECT_GE(w->width(), w->sizeHint().width()) << c->DisplayName();
  }
}

// A multi-line box without a horizontal scroll bar wraps its lines at its
// width (an explanation a person reads whole); with one it keeps them as
// they are (an output window).
TEST_F(RendererTest, AMultiLineBoxWrapsItsLinesUnlessItScrollsSideways) {
  ScriptedUser user;
  Renderer renderer;
  Form f("TEXTS");
  TextBox explained{&f, "explained"}, output{&f, "output"};
  const std::string line = "Press 'Read Data From Database' to extract data from a database into the file.";
  for (TextBox* t : {&explained, &output}) {
    t->MultiLine = true;
    t->SetText(line);
  }
  explained.Move(120, 120, 2400, 1200);
  output.Move(120, 1440, 2400, 1200);
  output.ScrollBars = 3;
  f.SetClientSize(2640, 2760);
  f.Show();
  renderer.Sync();
  auto* wrapped = qobject_cast<QPlainTextEdit*>(renderer.Widget(explained));
  auto* kept = qobject_cast<QPlainTextEdit*>(renderer.Widget(output));
  ASSERT_TRUE(wrapped && kept);
  EXPECT_EQ(wrapped->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(wrapped->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(kept->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_GT(kept->horizontalScrollBar()->maximum(), 0);
}

// A rich-text box: its fixed-pitch face, its tab stops, and its colour runs, counted in bytes of
// the text with its "\r\n" line ends, drawn on the characters they name
// and drawn again when they change.
TEST_F(RendererTest, ARichTextBoxDrawsItsTabStopsAndColourRuns) {
  ScriptedUser user;
  Renderer renderer;
  Form f("RICH");
  TextBox box{&f, "box"};
  box.MultiLine = true;
  box.TabWidth = 955;
  box.Font.name = "Courier New";
  box.SetText("!\xc3\xa9\r\na depends_on b");  // "!é", then the second line from byte 5
  box.Colours = {{0, 3, RGB(0, 128, 0)}, {7, 10, RGB(0, 0, 255)}};
  box.Move(120, 120, 4800, 1200);
  f.SetClientSize(5040, 1440);
  f.Show();
  renderer.Sync();
  auto* e = qobject_cast<QPlainTextEdit*>(renderer.Widget(box));
  ASSERT_NE(e, nullptr);
  EXPECT_DOUBLE_EQ(e->tabStopDistance(), 955 / 15.0);
  // Drawn in a fixed-pitch face of this machine.
  EXPECT_EQ(QFontMetrics(e->font()).horizontalAdvance("i"), QFontMetrics(e->font()).horizontalAdvance("W"));
  // The colour of the character at a position of the widget's text
  // ("!é\na depends_on b": "é" is one character, "\r" is gone).
  auto colour = [e](int at) {
    QTextCursor c(e->document());
    c.setPosition(at);
    c.setPosition(at + 1, QTextCursor::KeepAnchor);
    return c.charFormat().foreground().color();
  };
  const QColor text = e->palette().text().color();
  EXPECT_EQ(colour(0), QColor(0, 128, 0));
  EXPECT_EQ(colour(1), QColor(0, 128, 0));
  EXPECT_EQ(colour(3), text);   // "a"
  EXPECT_EQ(colour(5), QColor(0, 0, 255));   // "d" of depends_on
  EXPECT_EQ(colour(14), QColor(0, 0, 255));  // its last "n"
  EXPECT_EQ(colour(15), text);
  box.Colours = {{0, 1, RGB(0, 0, 255)}};
  renderer.Sync();
  EXPECT_EQ(colour(0), QColor(0, 0, 255));
  EXPECT_EQ(colour(1), text);
  EXPECT_EQ(colour(5), text);
}

// Controls that meet in twips meet in pixels: each edge is rounded on its
// own.
TEST_F(RendererTest, ControlsThatMeetInTwipsDoNotOverlapInPixels) {
  EXPECT_EQ(PxRect(60, 0, 420, 360), QRect(4, 0, 28, 24));
  EXPECT_EQ(PxRect(480, 0, 440, 360).left(), PxRect(60, 0, 420, 360).right() + 1);
  // 500 twips is 33.3 pixels: the first ends where the second begins.
  EXPECT_EQ(PxRect(27, 0, 473, 10).right() + 1, PxRect(500, 0, 400, 10).left());
}

TEST_F(RendererTest, APanelTwoLinesHighWrapsItsCaptionAndAOneLinePanelKeepsItsLine) {
  ScriptedUser user;
  Renderer renderer;
  Form f("PANELS");
  Panel3D tall{&f, "tall"}, low{&f, "low"};
  const std::string path = "\\ data\\ sources\\ of\\ the\\ demo\\ dataset\\ KIVROD.MDB, SQLite";
  tall.Caption = low.Caption = path;
  tall.Move(120, 120, 2400, 600);
  low.Move(120, 840, 2400, 315);
  f.SetClientSize(2640, 1275);
  f.Show();
  renderer.Sync();
  auto* wrapped = static_cast<QLabel*>(renderer.Widget(tall));
  auto* line = static_cast<QLabel*>(renderer.Widget(low));
  EXPECT_TRUE(wrapped->wordWrap());
  EXPECT_GT(wrapped->heightForWidth(wrapped->width()), wrapped->fontMetrics().height());
  EXPECT_LE(wrapped->heightForWidth(wrapped->width()), wrapped->height());
  EXPECT_FALSE(line->wordWrap());
  EXPECT_EQ(line->text().toStdString(), path);
}

// A status bar shows each panel in a sunken pane of its own, the first
// stretching over what the others leave; its simple text fills one pane.
TEST_F(RendererTest, AStatusBarShowsItsPanelsInPanesOfTheirOwnTheFirstStretching) {
  Renderer renderer;
  Form f("PANES");
  StatusBar bar{&f, "bar"};
  bar.Panels = {"Ready", "/home/smith/work"};
  f.SetClientSize(7200, 1200);
  bar.Move(0, 900, 7200, 300);
  f.Show();
  renderer.Sync();
  auto panes = [&] {
    std::vector<QLabel*> out;
    for (QLabel* l : renderer.Widget(bar)->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
      if (l->isVisibleTo(renderer.Widget(bar))) out.push_back(l);
    std::sort(out.begin(), out.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    return out;
  };
  std::vector<QLabel*> two = panes();
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0]->text().toStdString(), "Ready");
  EXPECT_EQ(two[1]->text().toStdString(), "/home/smith/work");
  EXPECT_EQ(two[0]->frameShadow(), QFrame::Sunken);
  EXPECT_GT(two[0]->width(), two[1]->width()) << "the first pane stretches";
  EXPECT_GE(two[1]->width(), two[1]->fontMetrics().horizontalAdvance("/home/smith/work"));
  bar.Style = 1;
  bar.SimpleText = "Working";
  renderer.Sync();
  std::vector<QLabel*> one = panes();
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0]->text().toStdString(), "Working");
}

// Files dragged from outside are taken by a window that accepts them and
// by no other; a drag of text is not a drag of files.
TEST_F(RendererTest, OnlyAWindowThatAcceptsDroppedFilesTakesThem) {
  Renderer renderer;
  struct Case {
    bool accepts;
    bool files;
    bool taken;
  };
  for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
    Form f("DROPS");
    f.AcceptsDroppedFiles = c.accepts;
    f.Show();
    renderer.Sync();
    QWidget* window = renderer.Window(f);
    ASSERT_NE(window, nullptr);
    QMimeData data;
    if (c.files) data.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    else data.setText("a.txt");
    const QPoint at(window->width() / 2, window->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(window, &drop);
    EXPECT_EQ(enter.isAccepted(), c.taken) << c.accepts << c.files;
    EXPECT_EQ(drop.isAccepted(), c.taken) << c.accepts << c.files;
    f.Unload();
  }
}

// A picture alone on a frame's toolbar button (27 pixels wide, 26 or 27
// high) is drawn 20 by 20; beside a caption, or on a button of another
// size, 16 by 16.
TEST_F(RendererTest, APictureAloneOnAToolbarButtonIsTwentyPixelsSquare) {
  Renderer renderer;
  Form f("BUTTONS");
  struct Case {
    const char* name;
    int width, height;
    const char* caption;
    int side;
  };
  const Case cases[] = {{"codelib", 27, 26, "", 20}, {"build", 27, 27, "", 20},   {"captioned", 80, 26, "Help", 16},
                        {"small", 22, 22, "", 16},   {"large", 28, 28, "", 16},   {"square26", 26, 26, "", 16}};
  std::vector<std::unique_ptr<CommandButton>> buttons;
  Twips left = 0;
  for (const Case& c : cases) {
    buttons.push_back(std::make_unique<CommandButton>(&f, c.name));
    buttons.back()->Move(left, 0, c.width * 15, c.height * 15);
    buttons.back()->Caption = c.caption;
    buttons.back()->Picture = LoadPicture("help");
    left += (c.width + 4) * 15;
  }
  f.SetClientSize(left, 600);
  f.Show();
  renderer.Sync();
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(static_cast<QPushButton*>(renderer.Widget(*buttons[i]))->iconSize(),
              QSize(cases[i].side, cases[i].side))
        << cases[i].name;
}

// A drawing with nothing new in the model draws nothing again: a window that
// waits for the person (a modal dialog) then posts itself no work, and its
// wait blocks until the next event instead of drawing without end.
TEST_F(RendererTest, ASyncWithNothingNewDrawsNothingAgain) {
  ScriptedUser user;
  Renderer renderer;
  Form f("STILL");
  Label line{&f, "line"}, lines{&f, "lines"};
  line.Caption = "One line";
  line.Move(120, 120, 2400, 255);
  lines.Caption = "A label high enough for two lines or more of its words";
  lines.Move(120, 480, 2400, 600);
  lines.Alignment = 2;
  Panel3D panel{&f, "panel"};
  panel.Caption = "Panel";
  panel.BevelOuter = 1;
  panel.Move(120, 1200, 2400, 315);
  TextBox text{&f, "text"}, area{&f, "area"};
  text.Move(120, 1620, 2400, 315);
  text.Locked = true;
  area.MultiLine = true;
  area.Locked = true;
  area.Move(120, 2040, 2400, 600);
  ListBox list{&f, "list"};
  list.MultiSelect = 1;
  list.AddItem("a");
  list.AddItem("b");
  list.SetSelected(1, true);
  list.Move(2640, 120, 1500, 900);
  TabStrip strip{&f, "strip"};
  strip.Add("one", "One");
  strip.Add("two", "Two");
  strip.Move(2640, 1200, 2400, 900);
  TabDialog pages{&f, "pages"};
  pages.SetTabEnabled(1, false);
  pages.Move(2640, 2160, 2400, 900);
  TreeView tree{&f, "tree"};
  tree.Add("root", "Root");
  tree.Move(5160, 120, 1500, 900);
  f.SetClientSize(6900, 3300);
  f.Show();

  struct Counter : QObject {
    int drawn = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::UpdateRequest || e->type() == QEvent::Paint || e->type() == QEvent::LayoutRequest)
        ++drawn;
      return false;
    }
  } counter;
  // A round: a drawing, then what it posted. The window's first drawings
  // settle its layout; then a round draws nothing.
  auto round = [&] {
    counter.drawn = 0;
    qApp->installEventFilter(&counter);
    renderer.Sync();
    QApplication::processEvents();
    QApplication::processEvents();
    qApp->removeEventFilter(&counter);
    return counter.drawn;
  };
  int rounds = 0;
  while (round() > 0 && ++rounds < 10) {
  }
  EXPECT_LT(rounds, 10) << "every drawing drew again";
  EXPECT_EQ(round(), 0);
  // Something new is drawn.
  line.Caption = "Another line";
  EXPECT_GT(round(), 0);
}

// The screen's mouse pointer shows over every window as soon as the program
// sets it (a program at work shows the hourglass before it waits again),
// and goes back to the windows' own with the default.
TEST_F(RendererTest, TheScreensMousePointerShowsAtOnce) {
  Renderer renderer;
  WindowUser user(renderer);
  Form f("BUSY");
  f.Show();
  renderer.Sync();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  struct Row {
    int pointer;
    Qt::CursorShape shape;
  };
  for (const Row& r : {Row{vbHourglass, Qt::WaitCursor}, Row{13, Qt::BusyCursor}, Row{12, Qt::ForbiddenCursor},
                       Row{2, Qt::CrossCursor}, Row{3, Qt::IBeamCursor}, Row{14, Qt::WhatsThisCursor},
                       Row{vbArrow, Qt::ArrowCursor}}) {
    Screen().SetMousePointer(r.pointer);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr) << r.pointer;
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), r.shape) << r.pointer;
  }
  Screen().SetMousePointer(vbDefault);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A control's own pointer shows over it: the arrow with the question mark,
// the pointing hand of the custom pointer, none of its own by default.
TEST_F(RendererTest, AControlsMousePointerShowsOverIt) {
  Renderer renderer;
  Form f("POINTERS");
  Label hand(&f, "hand");
  hand.Move(120, 120, 1200, 300);
  f.Show();
  struct Row {
    int pointer;
    Qt::CursorShape shape;
  };
  for (const Row& r : {Row{14, Qt::WhatsThisCursor}, Row{99, Qt::PointingHandCursor}, Row{2, Qt::CrossCursor}}) {
    hand.MousePointer = r.pointer;
    renderer.Sync();
    QWidget* w = renderer.Widget(hand);
    ASSERT_TRUE(w->testAttribute(Qt::WA_SetCursor)) << r.pointer;
    EXPECT_EQ(w->cursor().shape(), r.shape) << r.pointer;
  }
  hand.MousePointer = vbDefault;
  renderer.Sync();
  EXPECT_FALSE(renderer.Widget(hand)->testAttribute(Qt::WA_SetCursor));
}

// A form's Refresh draws it at once: what the program set shows before it
// goes on working without waiting for the events.
TEST_F(RendererTest, RefreshDrawsTheFormAtOnce) {
  Renderer renderer;
  WindowUser user(renderer);
  Form f("REFRESHED");
  Label line{&f, "line"};
  line.Move(120, 120, 3000, 300);
  line.Caption = "Ready";
  f.Show();
  renderer.Sync();
  auto* shown = qobject_cast<QLabel*>(renderer.Widget(line));
  ASSERT_NE(shown, nullptr);
  line.Caption = "Refreshing...";
  f.Refresh();
  EXPECT_EQ(shown->text().toStdString(), "Refreshing...");
}

// A child window with no icon of its own shows none on its title bar: not
// the toolkit's logo, which a child window left without an icon draws. One
// that has an icon shows it, and shows none again once it is taken away.
TEST_F(RendererTest, AChildWindowWithNoIconShowsNone) {
  ScriptedUser user;
  Renderer renderer;
  Frame1 frame;
  Child1 child(&frame);
  frame.Show();
  child.Show();
  renderer.Sync();
  auto* sub = qobject_cast<QMdiSubWindow*>(renderer.Window(child));
  ASSERT_NE(sub, nullptr);
  // What its title bar draws: its icon, else the picture its style gives.
  auto blank = [&] {
    const QIcon icon = sub->windowIcon().isNull()
                           ? sub->style()->standardIcon(QStyle::SP_TitleBarMenuButton, nullptr, sub)
                           : sub->windowIcon();
    const QImage drawn = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    if (drawn.isNull()) return false;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x)
        if (qAlpha(drawn.pixel(x, y)) != 0) return false;
    return true;
  };
  EXPECT_TRUE(blank());
  // Nor does its title bar show the logo (green) where the picture stands.
  auto logo_drawn = [&] {
    const QImage bar = sub->grab(QRect(0, 0, 32, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < bar.height(); ++y)
      for (int x = 0; x < bar.width(); ++x) {
        const QRgb p = bar.pixel(x, y);
        if (qGreen(p) > qRed(p) + 60 && qGreen(p) > qBlue(p) + 60) return true;
      }
    return false;
  };
  EXPECT_FALSE(logo_drawn());
  // The window has no icon: what tells that one is missing still does.
  EXPECT_TRUE(sub->windowIcon().isNull());
  child.Icon = LoadPicture("img_min_dict");
  renderer.Sync();
  EXPECT_FALSE(blank());
  EXPECT_EQ(sub->windowIcon().pixmap(QSize(32, 32)).toImage(), DrawSymbol("img_min_dict", QSize(32, 32)).toImage());
  child.Icon = {};
  renderer.Sync();
  EXPECT_TRUE(blank());
}

// A form's icon is its window's; a tree's nodes show the pictures of their
// image keys; a dragged control's drag icon is the pointer while it is
// dragged (the no-drop picture when the program sets that one).
TEST_F(RendererTest, IconsNodePicturesAndDragPicturesAreShown) {
  ScriptedUser user;
  Renderer renderer;
  Form f("PICTURES");
  f.Icon = LoadPicture("img_min_dict");
  ImageList images{&f, "images"};
  images.Add("MODULE", LoadPicture("MODULE"));
  images.Add("MODULE_DRAG", LoadPicture("MODULE_DRAG"));
  images.Add("NO_DROP", LoadPicture("NO_DROP"));
  TreeView tree{&f, "tree"};
  tree.ImageList = &images;
  tree.Move(120, 120, 3000, 2000);
  tree.Add({}, tvwLast, "m1", "Module one", "MODULE");
  tree.Add("plain", "No picture");
  tree.Add({}, tvwLast, "lost", "A key the list does not have", "GONE");
  f.SetClientSize(3300, 2300);
  f.Show();
  renderer.Sync();
  auto same = [](const QPixmap& a, const QPixmap& b) { return a.toImage() == b.toImage(); };

  QWidget* window = renderer.Window(f);
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(window->windowIcon().isNull());
  EXPECT_TRUE(same(window->windowIcon().pixmap(QSize(32, 32)), DrawSymbol("img_min_dict", QSize(32, 32))));
  f.Icon = {};
  renderer.Sync();
  EXPECT_TRUE(window->windowIcon().isNull() || window->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey());

  auto* t = qobject_cast<QTreeWidget*>(renderer.Widget(tree));
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->topLevelItemCount(), 3);
  EXPECT_FALSE(t->topLevelItem(0)->icon(0).isNull());
  EXPECT_TRUE(same(t->topLevelItem(0)->icon(0).pixmap(QSize(16, 16)), DrawSymbol("MODULE", QSize(16, 16))));
  EXPECT_TRUE(t->topLevelItem(1)->icon(0).isNull());
  EXPECT_TRUE(t->topLevelItem(2)->icon(0).isNull());
  // A node given another picture shows it.
  tree.Item("plain").Image = "NO_DROP";
  renderer.Sync();
  EXPECT_TRUE(same(t->topLevelItem(1)->icon(0).pixmap(QSize(16, 16)), DrawSymbol("NO_DROP", QSize(16, 16))));
  // The selected node shows its selected image while it is selected, and
  // its image again when another node is.
  images.Add("MOD_SELECTED", LoadPicture("MOD_SELECTED"));
  tree.Item("m1").SelectedImage = "MOD_SELECTED";
  auto shows = [&](int row, const char* name) {
    return same(t->topLevelItem(row)->icon(0).pixmap(QSize(16, 16)), DrawSymbol(name, QSize(16, 16)));
  };
  tree.SetSelectedItem(&tree.Item("m1"));
  renderer.Sync();
  EXPECT_TRUE(shows(0, "MOD_SELECTED"));
  tree.SetSelectedItem(&tree.Item("plain"));
  renderer.Sync();
  EXPECT_TRUE(shows(0, "MODULE"));
  EXPECT_TRUE(shows(1, "NO_DROP"));

  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  tree.DragIcon = images.Get("MODULE_DRAG");
  tree.Drag(vbBeginDrag);
  renderer.Sync();
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(same(QGuiApplication::overrideCursor()->pixmap(), DrawSymbol("MODULE_DRAG", QSize(32, 32))));
  tree.DragIcon = images.Get("NO_DROP");
  renderer.Sync();
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(same(QGuiApplication::overrideCursor()->pixmap(), DrawSymbol("NO_DROP", QSize(32, 32))));
  tree.Drag(vbEndDrag);
  renderer.Sync();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // A drag picture held away from the pointer stands where its hot spot
  // puts it: inside the picture the pointer holds that point of it; outside
  // it the picture stands beside the pointer, a caption's height lower
  // where asked.
  const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  ASSERT_GT(caption, 0);
  struct HeldCase {
    Control::DragHotSpot spot;
    QPoint hot;     // the pointer's point in the pointer's picture
    QPoint corner;  // where the drag picture stands in it
  };
  const HeldCase held[] = {
      {{5, 7, false}, {5, 7}, {0, 0}},
      {{-12, 0, false}, {0, 0}, {12, 0}},
      {{-12, 0, true}, {0, 0}, {12, caption}},
      {{40, 3, false}, {40, 3}, {0, 0}},
  };
  const QImage drag = DrawSymbol("MODULE_DRAG", QSize(32, 32)).toImage();
  for (const HeldCase& c : held) {
    SCOPED_TRACE(std::to_string(c.spot.x) + "," + std::to_string(c.spot.y) + (c.spot.less_caption_height ? " less caption" : ""));
    tree.DragIcon = images.Get("MODULE_DRAG");
    tree.DragIconHotSpot = c.spot;
    tree.Drag(vbBeginDrag);
    renderer.Sync();
    const QCursor* pointer = QGuiApplication::overrideCursor();
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->hotSpot(), c.hot);
    const QImage shown = pointer->pixmap().toImage().convertToFormat(drag.format());
    ASSERT_GE(shown.width(), c.corner.x() + drag.width());
    ASSERT_GE(shown.height(), c.corner.y() + drag.height());
    EXPECT_EQ(shown.copy(QRect(c.corner, drag.size())), drag);
    tree.Drag(vbEndDrag);
    renderer.Sync();
  }
  tree.DragIconHotSpot.reset();
  // Every name has a picture, each its own.
  EXPECT_FALSE(same(DrawSymbol("MODULE", QSize(16, 16)), DrawSymbol("MOD_INCONSISTENT", QSize(16, 16))));
  EXPECT_FALSE(same(DrawSymbol("MODULE", QSize(16, 16)), DrawSymbol("MODULE_DRAG", QSize(16, 16))));
  EXPECT_FALSE(DrawSymbol("SOMETHING_UNKNOWN", QSize(16, 16)).isNull());
}

// A list view's items show their pictures; the editor of an item's text
// opens over the item with the text selected, takes the keys typed into
// the list through Qt and goes when the edit ends.
TEST_F(RendererTest, AListsItemsShowTheirPicturesAndTheirTextsAreEditedOverThem) {
  ScriptedUser user;
  Renderer renderer;
  Form f("ALIASES");
  ImageList images{&f, "images"};
  images.Add("alias", LoadPicture("IMG_CONN"));
  images.Add("startup", LoadPicture("IMG_CONN_CURR"));
  ListBox list{&f, "list"};
  list.SmallIcons = &images;
  list.LabelEdit = true;
  list.Move(120, 120, 3000, 2000);
  for (const char* s : {"DEV", "MAIN", "TEST"}) list.AddItem(s);
  list.SetItemImage(0, 0);
  list.SetItemImage(1, 1);
  std::string told;
  list.AfterLabelEdit += [&](int index, bool cancelled, const std::string& text) {
    told = std::to_string(index) + (cancelled ? " cancelled " : " ") + text;
  };
  f.SetClientSize(3300, 2300);
  auto same = [](const QPixmap& a, const QPixmap& b) { return a.toImage() == b.toImage(); };
  auto* l = static_cast<QListWidget*>(renderer.Widget(list));
  QLineEdit* editor = nullptr;
  user.Do("the pictures", [&] {
        renderer.Sync();
        l = static_cast<QListWidget*>(renderer.Widget(list));
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->count(), 3);
        EXPECT_EQ(l->iconSize(), QSize(16, 16));
        EXPECT_TRUE(same(l->item(0)->icon().pixmap(QSize(16, 16)), DrawSymbol("IMG_CONN", QSize(16, 16))));
        EXPECT_TRUE(same(l->item(1)->icon().pixmap(QSize(16, 16)), DrawSymbol("IMG_CONN_CURR", QSize(16, 16))));
        EXPECT_FALSE(same(l->item(0)->icon().pixmap(QSize(16, 16)), l->item(1)->icon().pixmap(QSize(16, 16))));
        EXPECT_TRUE(l->item(2)->icon().isNull());
        // Another picture given: shown.
        list.SetItemImage(0, 1);
        renderer.Sync();
        EXPECT_TRUE(same(l->item(0)->icon().pixmap(QSize(16, 16)), DrawSymbol("IMG_CONN_CURR", QSize(16, 16))));
        EXPECT_EQ(l->viewport()->findChild<QLineEdit*>("label_edit"), nullptr);
      })
      .Click(list)
      .Do("the editor opens", [&] {
        list.StartLabelEdit(1);
        renderer.Sync();
        editor = l->viewport()->findChild<QLineEdit*>("label_edit");
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->text(), "MAIN");
        EXPECT_EQ(editor->selectedText(), "MAIN");
        EXPECT_TRUE(l->visualItemRect(l->item(1)).intersects(editor->geometry()));
        QTest::keyClicks(l, "PROD");
        QTest::keyClick(l, Qt::Key_Backspace);
      })
      .Do("typed through Qt", [&] {
        renderer.Sync();
        EXPECT_EQ(list.EditText(), "PRO");
        EXPECT_EQ(editor->text(), "PRO");
        EXPECT_FALSE(editor->hasSelectedText());
        QTest::keyClick(l, Qt::Key_Return);
      })
      .Do("the edit ended", [&] {
        renderer.Sync();
        EXPECT_EQ(told, "1 PRO");
        EXPECT_FALSE(editor->isVisible());
      });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
}

// A list whose bars the program runs shows them as the program sets them, in
// place of the list's own: a press on the vertical bar's down arrow and a
// drag of the horizontal thumb are told to the program, the list moves only
// as the program moves it (not by the bar, nor by the wheel), and a line
// wider than the list runs on past its edge.
TEST_F(RendererTest, AListWhoseBarsTheProgramRunsShowsThemAndTellsItTheirUse) {
  ScriptedUser user;
  Renderer renderer;
  Form f("LOG");
  ListBox list{&f, "list"};
  list.Move(120, 120, 3000, 1500);
  for (int i = 0; i < 40; ++i) list.AddItem("line " + std::to_string(i) + std::string(i == 3 ? 200 : 0, 'w'));
  list.OwnBars = true;
  list.VBar = {0, 600, 600};
  list.HBar = {0, 3000, 0};
  std::vector<std::string> told;
  list.VBarScroll += [&](int code, int at) {
    told.push_back("v" + std::to_string(code));
    if (code == 1) list.TopIndex = 1, list.VBar.pos = 20;
  };
  list.HBarScroll += [&](int code, int at) { told.push_back("h" + std::to_string(code) + "@" + std::to_string(at)); };
  f.SetClientSize(3300, 1800);
  auto* l = static_cast<QListWidget*>(renderer.Widget(list));
  QScrollBar *v = nullptr, *h = nullptr;
  user.Do("the bars", [&] {
        renderer.Sync();
        l = static_cast<QListWidget*>(renderer.Widget(list));
        ASSERT_NE(l, nullptr);
        v = l->findChild<QScrollBar*>("own_vertical_bar");
        h = l->findChild<QScrollBar*>("own_horizontal_bar");
        ASSERT_TRUE(v != nullptr && h != nullptr);
        EXPECT_TRUE(v->isVisible());
        EXPECT_TRUE(h->isVisible());
        EXPECT_EQ(v->maximum(), 600);
        EXPECT_EQ(v->value(), 600);
        EXPECT_EQ(h->maximum(), 3000);
        EXPECT_FALSE(l->verticalScrollBar()->isVisible());
        EXPECT_FALSE(l->horizontalScrollBar()->isVisible());
        EXPECT_EQ(l->textElideMode(), Qt::ElideNone);
        EXPECT_LE(v->geometry().right(), l->width());
        EXPECT_EQ(l->viewport()->geometry().right() + 1, v->geometry().left());
        QWheelEvent wheel(QPointF(20, 20), l->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -240),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(l->viewport(), &wheel);
      })
      .Do("the down arrow", [&] {
        renderer.Sync();
        EXPECT_EQ(list.TopIndex, 0) << "the wheel moves nothing";
        QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, QPoint(v->width() / 2, v->height() - 4));
      })
      .Do("the horizontal thumb", [&] {
        renderer.Sync();
        EXPECT_EQ(l->itemAt(QPoint(1, 1)), l->item(1)) << "moved as the program moved it";
        EXPECT_EQ(v->value(), 20);
        QTest::mousePress(h, Qt::LeftButton, Qt::NoModifier, QPoint(h->height() + 4, h->height() / 2));
        QTest::mouseMove(h, QPoint(h->width() / 2, h->height() / 2));
        QTest::mouseRelease(h, Qt::LeftButton, Qt::NoModifier, QPoint(h->width() / 2, h->height() / 2));
      })
      .Do("told", [&] {
        renderer.Sync();
        ASSERT_GE(told.size(), 4u);
        EXPECT_EQ(told[0], "v1");
        EXPECT_EQ(told[1].substr(0, 3), "h5@");
        EXPECT_GT(std::stoi(told[1].substr(3)), 0);
        EXPECT_EQ(told[told.size() - 2].substr(0, 3), "h4@");
        EXPECT_EQ(told.back().substr(0, 3), "h8@");
        EXPECT_EQ(h->value(), 0) << "the program left its thumb at the left";
      });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
}

// A text surface draws each run of text at its pixel position, in its font,
// where its left edge or top lies off the surface too; it shows the
// program's bars along its right and bottom, tells the program of a press on
// them, and gives the model the part its runs show in (less the bars).
TEST_F(RendererTest, ATextSurfaceDrawsItsRunsWhereTheProgramPutsThemWithItsBars) {
  ScriptedUser user;
  Renderer renderer;
  Form f("LOG");
  TextSurface surface{&f, "surface"};
  surface.Move(0, 0, 3000, 1500);
  surface.Font = Font{"Arial", 10, true};
  const std::string wide = std::string(40, 'W');
  surface.Runs = {{-30, -5, wide}, {-30, 40, wide}};
  surface.VBar = {0, 600, 0};
  std::vector<std::string> told;
  surface.VBarScroll += [&](int code, int) { told.push_back("v" + std::to_string(code)); };
  f.SetClientSize(3000, 1500);
  // The rows and the leftmost column of the image that hold ink.
  auto inked = [](const QImage& image, int width) {
    std::vector<int> rows;
    int left = image.width();
    for (int y = 0; y < image.height(); ++y) {
      bool ink = false;
      for (int x = 0; x < width; ++x)
        if (qGray(image.pixel(x, y)) < 128) ink = true, left = std::min(left, x);
      if (ink) rows.push_back(y);
    }
    return std::make_pair(rows, left);
  };
  user.Do("drawn", [&] {
        renderer.Sync();
        QWidget* w = renderer.Widget(surface);
        ASSERT_NE(w, nullptr);
        auto* v = w->findChild<QScrollBar*>("own_vertical_bar");
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->isVisible());
        EXPECT_EQ(v->maximum(), 600);
        EXPECT_EQ(surface.DrawnViewWidth, (w->width() - v->width()) * 15);
        EXPECT_EQ(surface.DrawnViewHeight, w->height() * 15);
        const QFontMetrics m(w->font());
        const auto [rows, left] = inked(w->grab().toImage(), w->width() - v->width());
        ASSERT_FALSE(rows.empty());
        // The first run's top lies 5 pixels above the surface: its ink
        // starts at the top edge; the second's at its own top or below.
        EXPECT_EQ(rows.front(), 0);
        EXPECT_TRUE(std::find(rows.begin(), rows.end(), 40 + m.ascent() - 1) != rows.end());
        EXPECT_TRUE(std::find(rows.begin(), rows.end(), 39) == rows.end()) << "nothing above the second run";
        // Cut at the left: ink from the left edge on.
        EXPECT_EQ(left, 0);
        QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, QPoint(v->width() / 2, v->height() - 4));
        QWheelEvent wheel(QPointF(20, 20), w->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
      })
      .Do("told", [&] { EXPECT_EQ(told, std::vector<std::string>{"v1"}) << "the arrow, and nothing by the wheel"; });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
}

// A person's click on the item already selected of a list with label
// editing opens the editor over it; a double click there opens none and
// raises DblClick once.
TEST_F(RendererTest, AClickOnTheSelectedItemOfAListOpensItsEditorADoubleClickNone) {
  ScriptedUser user;
  Renderer renderer;
  Form f("ALIASES");
  ListBox list{&f, "list"};
  list.LabelEdit = true;
  list.Move(120, 120, 3000, 2000);
  for (const char* s : {"DEV", "MAIN"}) list.AddItem(s);
  int dblclicks = 0;
  list.DblClick += [&] { ++dblclicks; };
  f.SetClientSize(3300, 2300);
  QListWidget* l = nullptr;
  auto at = [&l] { return l->visualItemRect(l->item(1)).center(); };
  auto editor = [&l] {
    auto* e = l->viewport()->findChild<QLineEdit*>("label_edit");
    return e != nullptr && e->isVisible();
  };
  user.Do("select", [&] {
        renderer.Sync();
        l = static_cast<QListWidget*>(renderer.Widget(list));
        ASSERT_NE(l, nullptr);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, at());
      })
      .Do("click again", [&] {
        renderer.Sync();
        EXPECT_EQ(list.ListIndex(), 1);
        EXPECT_FALSE(editor());
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, at());
      })
      .Do("the editor", [&] {
        renderer.Sync();
        EXPECT_EQ(list.EditedItem(), 1);
        EXPECT_TRUE(editor());
        QTest::keyClick(l, Qt::Key_Escape);
      })
      .Do("double click", [&] {
        renderer.Sync();
        EXPECT_FALSE(editor());
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, at());
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, at());
        QTest::mouseRelease(l->viewport(), Qt::LeftButton, Qt::NoModifier, at());
      })
      .Do("no editor", [&] {
        renderer.Sync();
        EXPECT_EQ(list.EditedItem(), -1);
        EXPECT_FALSE(editor());
        EXPECT_EQ(dblclicks, 1);
      });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
}

// A tree with Lines draws its branches as dotted lines with plus and minus
// boxes; one without keeps the style's own branches.
TEST_F(RendererTest, ATreeWithLinesDrawsItsBranchesAsLines) {
  ScriptedUser user;
  Renderer renderer;
  Form f("OBJECTS");
  TreeView plain{&f, "plain"}, lined{&f, "lined"};
  lined.Lines = true;
  for (TreeView* t : {&plain, &lined}) {
    t->Add("G", "DISK:[A]");
    t->Add("G", tvwChild, "G#X", "X.C");
    t->Add("G", tvwChild, "G#Y", "Y.C");
    t->Add("H", "DISK:[B]");
    t->Item("G").SetExpanded(true);
  }
  plain.Move(120, 120, 3000, 1500);
  lined.Move(120, 1800, 3000, 1500);
  f.SetClientSize(3300, 3500);
  user.Do("the branches", [&] {
    renderer.Sync();
    auto* p = static_cast<QTreeWidget*>(renderer.Widget(plain));
    auto* l = static_cast<QTreeWidget*>(renderer.Widget(lined));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(p->style(), QApplication::style());
    EXPECT_NE(l->style(), QApplication::style());
    // The same items, drawn apart only by their branches.
    const QImage a = p->viewport()->grab().toImage(), b = l->viewport()->grab().toImage();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NE(a, b);
    // The dotted line from the first child down to the second runs through
    // the branch area left of their texts.
    const QRect x = l->visualItemRect(l->topLevelItem(0)->child(0));
    const QRect y = l->visualItemRect(l->topLevelItem(0)->child(1));
    int dark = 0;
    for (int column = 0; column < x.left(); ++column)
      for (int row = x.center().y(); row < y.center().y(); ++row)
        if (qGray(b.pixel(column, row)) < 200) ++dark;
    EXPECT_GT(dark, 2);
    lined.Lines = false;
    renderer.Sync();
    EXPECT_EQ(l->style(), QApplication::style());
  });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
}

// The editor of a tree node's text opens over the node's text, beside its
// picture, with the text selected; it takes the keys typed into the tree
// through Qt and goes when the edit ends.
TEST_F(RendererTest, ATreeNodesTextIsEditedOverIt) {
  ScriptedUser user;
  Renderer renderer;
  Form f("OBJECTS");
  ImageList images{&f, "images"};
  images.Add("directory", LoadPicture("IMG_GROUP"));
  TreeView tree{&f, "selected"};
  tree.ImageList = &images;
  tree.LabelEdit = true;
  tree.Move(120, 120, 3000, 2000);
  tree.Add({}, tvwLast, "G", "DISK:[A]", "directory");
  tree.Add("G", tvwChild, "G#X", "X.C");
  tree.Item("G").SetExpanded(true);
  std::string told;
  tree.AfterLabelEdit += [&](Node& n, bool cancelled, const std::string& text) {
    told = n.Key() + (cancelled ? " cancelled " : " ") + text;
  };
  f.SetClientSize(3300, 2300);
  QTreeWidget* t = nullptr;
  QLineEdit* editor = nullptr;
  user.Click(tree)
      .Do("the editor opens", [&] {
        renderer.Sync();
        t = static_cast<QTreeWidget*>(renderer.Widget(tree));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->viewport()->findChild<QLineEdit*>("label_edit"), nullptr);
        tree.StartLabelEdit(&tree.Item("G"));
        renderer.Sync();
        editor = t->viewport()->findChild<QLineEdit*>("label_edit");
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->text(), "DISK:[A]");
        EXPECT_EQ(editor->selectedText(), "DISK:[A]");
        const QRect row = t->visualItemRect(t->topLevelItem(0));
        EXPECT_TRUE(row.intersects(editor->geometry()));
        // The picture stays in view: the editor begins right of where the
        // tree draws the node's picture.
        QStyleOptionViewItem drawn;
        drawn.initFrom(t);
        drawn.rect = row;
        drawn.features = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
        const int side = t->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, t);
        drawn.decorationSize = t->iconSize().isValid() ? t->iconSize() : QSize(side, side);
        drawn.icon = t->topLevelItem(0)->icon(0);
        drawn.text = t->topLevelItem(0)->text(0);
        const QRect picture = t->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &drawn, t);
        EXPECT_FALSE(drawn.icon.isNull());
        EXPECT_GT(editor->geometry().left(), picture.right())
            << "the editor at " << editor->geometry().left() << " covers the picture up to " << picture.right();
        QTest::keyClicks(t, "[B]");
        QTest::keyClick(t, Qt::Key_Backspace);
      })
      .Do("typed through Qt", [&] {
        renderer.Sync();
        EXPECT_EQ(tree.EditText(), "[B");
        EXPECT_EQ(editor->text(), "[B");
        EXPECT_FALSE(editor->hasSelectedText());
        QTest::keyClick(t, Qt::Key_Return);
      })
      .Do("the edit ended", [&] {
        renderer.Sync();
        EXPECT_EQ(told, "G [B");
        EXPECT_FALSE(editor->isVisible());
      });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
}

// A press on an item's picture tells the picture's click, not the list's,
// when the list asks for it: the selection stays; a press on the item's
// text selects it. The marks of
// a line that opens and closes differ.
TEST_F(RendererTest, APressOnAnItemsPictureIsToldApartFromAPressOnItsText) {
  ScriptedUser user;
  Renderer renderer;
  Form f("LINES");
  ImageList images{&f, "images"};
  images.Add("expanded", LoadPicture("LINE_EXPANDED"));
  images.Add("collapsed", LoadPicture("LINE_COLLAPSED"));
  ListBox list{&f, "list"};
  list.SmallIcons = &images;
  list.PictureClicks = true;
  list.Move(120, 120, 3000, 2000);
  for (const char* s : {"GRP", "A.C"}) list.AddItem(s);
  list.SetItemImage(0, 1);
  list.SetItemImage(1, 0);
  std::vector<std::string> told;
  list.ItemPictureClick += [&](int i) { told.push_back("picture " + std::to_string(i)); };
  list.Click += [&] { told.push_back("click " + std::to_string(list.ListIndex())); };
  f.SetClientSize(3300, 2300);
  QListWidget* l = nullptr;
  auto at = [&l](int row, bool picture) {
    const QRect r = l->visualItemRect(l->item(row));
    return QPoint(r.left() + (picture ? 3 + l->iconSize().width() / 2 : l->iconSize().width() + 20), r.center().y());
  };
  user.Do("the marks", [&] {
        renderer.Sync();
        l = static_cast<QListWidget*>(renderer.Widget(list));
        ASSERT_NE(l, nullptr);
        const QImage open = DrawSymbol("LINE_EXPANDED", QSize(16, 16)).toImage();
        const QImage closed = DrawSymbol("LINE_COLLAPSED", QSize(16, 16)).toImage();
        EXPECT_NE(open, closed);
        // The plus's upright stroke is in the closed mark only.
        EXPECT_EQ(closed.pixelColor(7, 5), QColor(Qt::black));
        EXPECT_NE(open.pixelColor(7, 5), QColor(Qt::black));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, at(0, true));
      })
      .Do("the picture pressed", [&] {
        renderer.Sync();
        EXPECT_EQ(told, std::vector<std::string>{"picture 0"});
        EXPECT_EQ(list.ListIndex(), -1);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, at(1, false));
      })
      .Do("the text pressed", [&] {
        renderer.Sync();
        EXPECT_EQ(told, (std::vector<std::string>{"picture 0", "click 1"}));
        EXPECT_EQ(list.ListIndex(), 1);
        // A list whose pictures are part of their items: a plain click.
        list.PictureClicks = false;
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, at(0, true));
      })
      .Do("the picture of a plain list pressed", [&] {
        renderer.Sync();
        EXPECT_EQ(told, (std::vector<std::string>{"picture 0", "click 1", "click 0"}));
        EXPECT_EQ(list.ListIndex(), 0);
      });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
}

// An outline of two items with 10-pixel marks, the second standing in by
// 24 pixels; what the list tells of presses on them goes to `told`.
struct OutlineForm : Form {
  ImageList images{this, "images"};
  ListBox list{this, "list"};
  std::vector<std::string> told;
  OutlineForm() : Form("OUTLINE") {
    images.Add("collapsed", LoadPicture("LINE_COLLAPSED"));
    list.SmallIcons = &images;
    list.PictureClicks = true;
    list.PictureSize = 10;
    list.Move(120, 120, 4000, 2000);
    for (const char* s : {"GRP", "A.C"}) list.AddItem(s);
    list.SetItemImage(0, 0);
    list.SetItemImage(1, 0);
    list.SetItemIndent(1, 24);
    list.ItemPictureClick += [this](int i) { told.push_back("picture " + std::to_string(i)); };
    list.Click += [this] { told.push_back("click " + std::to_string(list.ListIndex())); };
    SetClientSize(4300, 2300);
  }
};

// An item that stands in from the list's edge is drawn there, its picture
// in the list's picture size and its text after it; a press on the picture
// where it stands is the picture's, one at the edge of its row is not. An
// item at the edge is drawn as before.
TEST_F(RendererTest, AnIndentedItemIsDrawnAndPressedWhereItStands) {
  ScriptedUser user;
  Renderer renderer;
  OutlineForm f;
  ListBox& list = f.list;
  std::vector<std::string>& told = f.told;
  QListWidget* l = nullptr;
  // The first thing drawn in a row, from its left edge.
  auto first_dark = [&l](int row) { return FirstDrawnColumn(l->viewport(), l->visualItemRect(l->item(row)), 80); };
  int mark0 = -1;
  user.Do("drawn", [&] {
        renderer.Sync();
        l = static_cast<QListWidget*>(renderer.Widget(list));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->iconSize(), QSize(10, 10));
        EXPECT_EQ(l->item(0)->icon().pixmap(QSize(10, 10)).toImage(),
                  DrawSymbol("LINE_COLLAPSED", QSize(10, 10)).toImage());
        mark0 = first_dark(0);
        EXPECT_GE(mark0, 0);
        EXPECT_LT(mark0, 8) << "the item at the edge";
        EXPECT_EQ(first_dark(1) - mark0, 24);
        const QRect r = l->visualItemRect(l->item(1));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 24 + mark0 + 4, r.center().y()));
      })
      .Do("the indented picture pressed", [&] {
        renderer.Sync();
        EXPECT_EQ(told, std::vector<std::string>{"picture 1"});
        const QRect r = l->visualItemRect(l->item(1));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + mark0 + 4, r.center().y()));
      })
      .Do("the row's edge pressed", [&] {
        renderer.Sync();
        EXPECT_EQ(told, (std::vector<std::string>{"picture 1", "click 1"}));
      });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
}

// A list whose items place their pictures and texts themselves: the
// picture 5 pixels into the item's indent, drawn as it is; the text, and the
// selected item's highlight, 24 pixels in, to the row's end. A press on the
// picture's square is the picture's, one from the text on is the item's,
// and one before the picture or between it and the text is on neither:
// MouseDown and MouseUp, no click, the selection as it was.
TEST_F(RendererTest, AnItemsPictureAndTextStandWhereTheListPutsThemAndSoDoesItsHighlight) {
  ScriptedUser user;
  Renderer renderer;
  OutlineForm f;
  ListBox& list = f.list;
  list.PictureLeft = 5;
  list.TextLeft = 24;
  list.SelBackColor = RGB(0, 0, 100);
  list.SelForeColor = RGB(250, 250, 250);
  list.SetListIndex(1);
  f.told.clear();
  list.MouseDown += [&](int, int, Twips, Twips) { f.told.push_back("down"); };
  QListWidget* l = nullptr;
  auto press = [&l](int row, int x) {
    const QRect r = l->visualItemRect(l->item(row));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + x, r.center().y()));
  };
  user.Do("drawn", [&] {
        renderer.Sync();
        l = static_cast<QListWidget*>(renderer.Widget(list));
        ASSERT_NE(l, nullptr);
        QApplication::processEvents();
        // The mark's first stroke: as far into the row as into the mark's
        // own square, and 5 pixels more.
        const QImage symbol = DrawSymbol("LINE_COLLAPSED", QSize(10, 10)).toImage();
        int stroke = -1;
        for (int x = 0; x < symbol.width() && stroke < 0; ++x)
          for (int y = 0; y < symbol.height() && stroke < 0; ++y)
            if (symbol.pixelColor(x, y).alpha() > 0 && symbol.pixelColor(x, y).lightness() < 200) stroke = x;
        EXPECT_EQ(FirstDrawnColumn(l->viewport(), l->visualItemRect(l->item(0)), 80), 5 + stroke);
        const QRect r = l->visualItemRect(l->item(1));
        const QImage shown = l->viewport()->grab().toImage();
        const int y = r.center().y();
        // Selected: dark blue from the text's place on, not before it.
        EXPECT_EQ(shown.pixelColor(r.left() + 24 + 24 + 1, y), QColor(0, 0, 100));
        EXPECT_EQ(shown.pixelColor(r.right() - 2, y), QColor(0, 0, 100));
        for (const int x : {2, 24 + 2, 24 + 5 + 11, 24 + 24 - 2})
          EXPECT_NE(shown.pixelColor(r.left() + x, y), QColor(0, 0, 100)) << x;
        // The selected item's mark as it is: its black strokes.
        bool mark = false;
        for (int x = 24 + 5; x < 24 + 15 && !mark; ++x)
          for (int yy = r.top(); yy <= r.bottom() && !mark; ++yy)
            mark = shown.pixelColor(r.left() + x, yy) == QColor(Qt::black);
        EXPECT_TRUE(mark);
        press(1, 24 + 2);  // before the mark
      })
      .Do("before the picture", [&] {
        renderer.Sync();
        EXPECT_EQ(f.told, std::vector<std::string>{"down"});
        EXPECT_EQ(list.ListIndex(), 1);
        press(0, 24 - 3);  // between the mark and the text
      })
      .Do("between the picture and the text", [&] {
        renderer.Sync();
        EXPECT_EQ(f.told, (std::vector<std::string>{"down", "down"}));
        EXPECT_EQ(list.ListIndex(), 1);
        press(0, 5 + 9);  // the mark's last column
      })
      .Do("the picture", [&] {
        renderer.Sync();
        EXPECT_EQ(f.told, (std::vector<std::string>{"down", "down", "down", "picture 0"}));
        press(0, 24 + 1);  // the text's first column
      })
      .Do("the text", [&] {
        renderer.Sync();
        EXPECT_EQ(f.told, (std::vector<std::string>{"down", "down", "down", "picture 0", "down", "click 0"}));
        EXPECT_EQ(list.ListIndex(), 0);
      });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
}

// A row of toolbar buttons: the captions that fit their buttons keep the
// design's font size, short ones too; only a caption too wide for its
// button is drawn smaller.
TEST_F(RendererTest, ButtonCaptionsThatFitKeepTheirFontSizeShortOnesToo) {
  ScriptedUser user;
  Renderer renderer;
  Form f("TOOLS");
  CommandButton fetch{&f, "fetch"}, unreserve{&f, "unreserve"}, view{&f, "view"}, crowded{&f, "crowded"};
  const struct {
    CommandButton* button;
    const char* caption;
  } row[] = {{&fetch, "Fetch"}, {&unreserve, "Unreserve"}, {&view, "View"}, {&crowded, "Unreserve all of them"}};
  Twips left = 0;
  for (const auto& b : row) {
    b.button->Caption = b.caption;
    b.button->Move(left, 0, 960, 330);
    left += 960;
  }
  f.SetClientSize(left, 330);
  f.Show();
  renderer.Sync();
  const int design = renderer.Widget(fetch)->font().pixelSize();
  for (CommandButton* b : {&unreserve, &view})
    EXPECT_EQ(renderer.Widget(*b)->font().pixelSize(), design) << b->Caption;
  EXPECT_EQ(design, std::max(1, static_cast<int>(std::lround(fetch.Font.size * 20.0 / 15.0))));
  QWidget* w = renderer.Widget(crowded);
  EXPECT_TRUE(w->font().pixelSize() < design || w->font().stretch() != QFont::AnyStretch);
}

// The pixel size of a label's design font.
int DesignPixels(const Label& l) { return std::max(1, static_cast<int>(std::lround(l.Font.size * 20.0 / 15.0))); }

// The width `line` takes in the design's font of `l`, a little short.
Twips ALittleShortOf(Renderer& renderer, Label& l, const std::string& line) {
  QFont full = renderer.Widget(l)->font();
  full.setPixelSize(DesignPixels(l));
  full.setStretch(QFont::AnyStretch);
  const int natural = QFontMetrics(full).horizontalAdvance(QString::fromStdString(line));
  return static_cast<Twips>(natural * 15 * 9 / 10);
}

// A label that does not wrap its words and breaks its text into lines
// itself is drawn so that each line fits its width, and one that wraps its
// words so that its text fits its height: condensed or smaller where this
// machine's font is wider. A label whose wrapped text fits as it is, and
// one whose lines could not fit even so, keep the design's font size.
TEST_F(RendererTest, ALabelsLinesAreFittedToItsWidthAndItsWrappedTextToItsHeight) {
  ScriptedUser user;
  Renderer renderer;
  Form f("LINES");
  Label own{&f, "own"}, cut{&f, "cut"}, roomy{&f, "roomy"}, paragraph{&f, "paragraph"};
  const std::string line = "The Dictionary contains database related information such as tables";
  own.Caption = roomy.Caption = line + "\r\n" + line;
  paragraph.Caption = own.Caption + std::string(3, ' ') + line + " " + line;
  cut.Caption = line;
  cut.WordWrap = roomy.WordWrap = true;
  f.SetClientSize(9000, 4000);
  f.Show();
  renderer.Sync();
  const int design = DesignPixels(own);
  const Twips narrow = ALittleShortOf(renderer, own, line);
  own.Move(0, 0, narrow, 600);
  cut.Move(0, 900, narrow, 225);
  roomy.Move(0, 1500, narrow, 1500);
  paragraph.Move(0, 3100, narrow, 600);
  renderer.Sync();
  for (Label* fitted : {&own, &cut}) {
    auto* l = qobject_cast<QLabel*>(renderer.Widget(*fitted));
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->font().pixelSize() < design || l->font().stretch() != QFont::AnyStretch) << fitted->name();
    EXPECT_LE(l->fontMetrics().horizontalAdvance(QString::fromStdString(line)), l->width()) << fitted->name();
  }
  for (Label* other : {&roomy, &paragraph}) {
    QWidget* w = renderer.Widget(*other);
    EXPECT_EQ(w->font().pixelSize(), design) << other->name();
    EXPECT_EQ(w->font().stretch(), QFont::AnyStretch) << other->name();
  }
}

// Labels of one font group are drawn in one size, the smallest that any of
// them needs alone, each keeping its weight: a short text beside a long
// one that had to be drawn smaller is not left in the larger size. A label
// of no group, or of another, is fitted alone. So are a row of buttons.
TEST_F(RendererTest, ControlsOfOneFontGroupAreDrawnInOneSize) {
  ScriptedUser user;
  Renderer renderer;
  Form f("GROUPS");
  Label long_one{&f, "long_one"}, short_one{&f, "short_one"}, bold_one{&f, "bold_one"}, alone{&f, "alone"},
      other{&f, "other"};
  const std::string line = "The Dictionary contains database related information such as tables";
  long_one.Caption = line + "\r\n" + line;
  short_one.Caption = alone.Caption = other.Caption = "A short text.\r\nAnd a second line.";
  bold_one.Caption = "Heading";
  bold_one.Font.bold = true;
  for (Label* l : {&long_one, &short_one, &bold_one}) l->FontGroup = "page1";
  other.FontGroup = "page2";
  f.SetClientSize(9000, 4000);
  f.Show();
  renderer.Sync();
  const int design = DesignPixels(long_one);
  const Twips narrow = ALittleShortOf(renderer, long_one, line);
  Twips top = 0;
  for (Label* l : {&long_one, &short_one, &bold_one, &alone, &other}) {
    l->Move(0, top, narrow, 600);
    top += 700;
  }
  renderer.Sync();
  const QFont shrunk = renderer.Widget(long_one)->font();
  ASSERT_TRUE(shrunk.pixelSize() < design || shrunk.stretch() != QFont::AnyStretch);
  EXPECT_LE(QFontMetrics(shrunk).horizontalAdvance(QString::fromStdString(line)), renderer.Widget(long_one)->width());
  for (Label* l : {&short_one, &bold_one}) {
    const QFont q = renderer.Widget(*l)->font();
    EXPECT_EQ(q.pixelSize(), shrunk.pixelSize()) << l->name();
    EXPECT_EQ(q.stretch(), shrunk.stretch()) << l->name();
  }
  EXPECT_TRUE(renderer.Widget(bold_one)->font().bold());
  EXPECT_FALSE(renderer.Widget(short_one)->font().bold());
  for (Label* l : {&alone, &other}) {
    EXPECT_EQ(renderer.Widget(*l)->font().pixelSize(), design) << l->name();
    EXPECT_EQ(renderer.Widget(*l)->font().stretch(), QFont::AnyStretch) << l->name();
  }
  // A row of buttons: the short caption is drawn as the long one must be.
  CommandButton crowded{&f, "crowded"}, next{&f, "next"};
  crowded.Caption = "&Initialize Created Demo Applications";
  next.Caption = "&Next";
  crowded.FontGroup = next.FontGroup = "buttons";
  crowded.Move(0, 3600, 1800, 420);
  next.Move(1900, 3600, 900, 420);
  renderer.Sync();
  const QFont condensed = renderer.Widget(crowded)->font();
  ASSERT_TRUE(condensed.pixelSize() < design || condensed.stretch() != QFont::AnyStretch);
  EXPECT_EQ(renderer.Widget(next)->font().pixelSize(), condensed.pixelSize());
  EXPECT_EQ(renderer.Widget(next)->font().stretch(), condensed.stretch());
  // The long text made short: the group goes back to the design's size.
  long_one.Caption = "Short now.";
  renderer.Sync();
  for (Label* l : {&long_one, &short_one, &bold_one}) {
    EXPECT_EQ(renderer.Widget(*l)->font().pixelSize(), design) << l->name();
    EXPECT_EQ(renderer.Widget(*l)->font().stretch(), QFont::AnyStretch) << l->name();
  }
}

// A caption too wide for its control, a panel's and a label's, is drawn in
// one font however often its window is drawn again with nothing changed,
// and after the window is hidden and shown again: for each height from one
// line of the design's font to a little over two.
TEST_F(RendererTest, ACaptionTooWideForItsControlKeepsItsFontWhenDrawnAgain) {
  ScriptedUser user;
  Renderer renderer;
  Form f("NODE");
  Panel3D panel{&f, "panel"};
  Label label{&f, "label"};
  panel.Caption = label.Caption = "/tmp/work/demo/KIVROD/DBASE/KIVROD.MDB";
  panel.BevelOuter = 1;
  f.SetClientSize(3000, 2400);
  f.Show();
  renderer.Sync();
  QFont design = renderer.Widget(label)->font();
  design.setPixelSize(DesignPixels(label));
  design.setStretch(QFont::AnyStretch);
  const int line = QFontMetrics(design).height();
  struct Drawn {
    int pixels, stretch;
    bool wraps;
    bool operator==(const Drawn&) const = default;
  };
  auto drawn = [&](Control& c) {
    auto* l = static_cast<QLabel*>(renderer.Widget(c));
    return Drawn{l->font().pixelSize(), l->font().stretch(), l->wordWrap()};
  };
  for (int px = line; px <= 2 * line + 2; ++px) {
    panel.Move(120, 120, 1380, px * 15);
    label.Move(120, 1200, 1380, px * 15);
    renderer.Sync();
    for (Control* c : std::initializer_list<Control*>{&panel, &label}) {
      const Drawn first = drawn(*c);
      ASSERT_GT(QFontMetrics(renderer.Widget(*c)->font()).horizontalAdvance(QString::fromStdString(panel.Caption)),
                renderer.Widget(*c)->width());
      for (int again = 0; again < 3; ++again) {
        renderer.Sync();
        EXPECT_TRUE(drawn(*c) == first) << c->name() << " " << px << " pixels high, drawn again " << again + 1;
      }
      f.Hide();
      renderer.Sync();
      f.Show();
      renderer.Sync();
      EXPECT_TRUE(drawn(*c) == first) << c->name() << " " << px << " pixels high, hidden and shown";
    }
  }
}

// A tab strip whose captions fit its width in the design's font shows
// every tab whole, without scroll buttons: the captions are drawn
// condensed or smaller where this machine's font is wider. Captions that
// could not fit even so keep the design's font size.
TEST_F(RendererTest, TabCaptionsThatFitTheStripInTheDesignsFontAreAllShown) {
  ScriptedUser user;
  Renderer renderer;
  Form f("PANES");
  TabStrip fitted{&f, "fitted"}, roomy{&f, "roomy"};
  for (TabStrip* s : {&fitted, &roomy}) {
    s->Add("DICTMAN", "Dictionary Manager");
    s->Add("DICTDLL", "OLE Server");
  }
  fitted.Move(90, 90, 2895, 5100);
  roomy.Move(3090, 90, 6000, 5100);
  f.SetClientSize(9200, 5300);
  f.Show();
  renderer.Sync();
  const int design = std::max(1, static_cast<int>(std::lround(fitted.Font.size * 20.0 / 15.0)));
  for (TabStrip* s : {&fitted, &roomy}) {
    auto* bar = renderer.Widget(*s)->findChild<QTabBar*>("tabs");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 2);
    for (int i = 0; i < bar->count(); ++i)
      EXPECT_LE(bar->tabRect(i).right(), bar->width()) << s->name() << " tab " << i << " runs past the strip";
  }
  auto* wide = renderer.Widget(roomy)->findChild<QTabBar*>("tabs");
  EXPECT_EQ(wide->font().pixelSize(), design);
  EXPECT_EQ(wide->font().stretch(), QFont::AnyStretch);
}

TEST_F(RendererTest, APressOnAWindowsSurfaceActivatesIt) {
  ScriptedUser user;
  Renderer renderer;
  EntryForm first;
  Child1 other(nullptr);
  first.Show();
  other.Show();
  renderer.Sync();
  ASSERT_EQ(ActiveForm(), &other);
  GetJournal().Clear();
  QTest::mouseClick(renderer.Client(first), Qt::LeftButton, Qt::NoModifier, QPoint(300, 150));
  EXPECT_EQ(ActiveForm(), &first);
  EXPECT_THAT(GetJournal().Events(), ::testing::Contains("entry.Activate"));
}

// A click on a child window while its frame is not the active window (a
// dialog just closed and the window system has not yet given the frame
// back the keyboard): Qt activates the child only once the frame's own
// activation comes, with the button up by then, and the model's window is
// still the child clicked.
TEST_F(RendererTest, AClickOnAChildWhileItsFrameIsNotActiveActivatesTheChildWithTheFrame) {
  ScriptedUser user;
  Renderer renderer;
  Frame1 frame;
  Child1 first(&frame);
  Form second("child2", &frame);
  second.Caption = "Second";
  second.Move(2400, 1500, 4800, 3000);
  frame.Show();
  second.Show();
  first.Show();
  renderer.Sync();
  QWidget* main = renderer.Window(frame);
  ASSERT_TRUE(QTest::qWaitFor([&] { return main->isActiveWindow(); }, 5000));
  ASSERT_EQ(ActiveForm(), &first);
  auto* sub = qobject_cast<QMdiSubWindow*>(renderer.Window(second));
  ASSERT_NE(sub, nullptr);
  ASSERT_NE(sub->mdiArea()->activeSubWindow(), sub);

  QWidget elsewhere;
  elsewhere.setGeometry(700, 0, 200, 100);
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere.isActiveWindow(); }, 5000));
  GetJournal().Clear();
  // On the child's title bar.
  QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, QPoint(sub->width() / 2, sub->contentsRect().top() / 2));
  elsewhere.hide();
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return main->isActiveWindow(); }, 5000));
  renderer.Sync();
  EXPECT_EQ(ActiveForm(), &second);
  EXPECT_EQ(sub->mdiArea()->activeSubWindow(), sub);
  EXPECT_THAT(GetJournal().Events(), ::testing::Contains("child2.Activate"));
}

struct PictureForm : Form {
  Image known{this, "known"};
  Image unknown{this, "unknown"};
  CommandButton nav{this, "nav"};
  CommandButton plain{this, "plain"};
  CommandButton symbol{this, "symbol"};
  PictureForm() : Form("pictures") {
    known.Move(120, 120, 360, 330);
    known.Picture = LoadPicture("toolbar_img_first_up");
    known.ToolTipText = "FirstRecord";
    unknown.Move(600, 120, 900, 330);
    unknown.Picture = LoadPicture("toolbar_img_nosuch_up");
    nav.Move(120, 600, 420, 360);
    nav.Picture = LoadPicture("nav_next");
    nav.ToolTipText = "Next Record";
    plain.Move(600, 600, 420, 360);
    plain.Picture = LoadPicture("nav_nosuch");
    symbol.Move(1200, 600, 270, 270);
    symbol.Picture = LoadPicture("img_MOD_INCONSISTENT");
  }
};

TEST_F(RendererTest, PicturesAreDrawnOrNamedAndShowTheirTips) {
  ScriptedUser user;
  Renderer renderer;
  PictureForm f;
  f.Show();
  renderer.Sync();
  auto* known = static_cast<QLabel*>(renderer.Widget(f.known));
  EXPECT_FALSE(known->pixmap().isNull());
  EXPECT_EQ(known->pixmap().size(), QSize(24, 22));
  EXPECT_EQ(known->toolTip(), "FirstRecord");
  // Every picture the builder's toolbar and picture buttons name is drawn,
  // each differently in its three states.
  for (const char* word : {"attr", "cancel", "close", "conn", "domain", "exesrv", "first", "form", "format", "help", "insrec",
                           "last", "lov", "menu", "mess", "next", "ok", "page", "prev", "prop", "save", "table", "tloc",
                           "undo", "vbent", "vbproj", "vbrun", "view"}) {
    const std::string name = std::string("toolbar_img_") + word;
    const QImage up = DrawPicture(name + "_up", QSize(24, 22)).toImage();
    ASSERT_FALSE(up.isNull()) << word;
    // The toggles of the aids look alike pressable or not.
    const bool toggle = word == std::string("attr") || word == std::string("insrec") || word == std::string("undo");
    if (toggle)
      EXPECT_EQ(up, DrawPicture(name + "_disabled", QSize(24, 22)).toImage()) << word;
    else
      EXPECT_NE(up, DrawPicture(name + "_disabled", QSize(24, 22)).toImage()) << word;
    EXPECT_NE(up, DrawPicture(name + "_down", QSize(24, 22)).toImage()) << word;
    // Each picture carries its button frame: raised up and disabled, sunken
    // down (light or dark top-left and bottom-right corners).
    const QImage down = DrawPicture(name + "_down", QSize(24, 22)).toImage();
    const QImage off = DrawPicture(name + "_disabled", QSize(24, 22)).toImage();
    for (const QImage* raised : {&up, &off}) {
      EXPECT_EQ(raised->pixelColor(0, 0), QColor(255, 255, 255)) << word;
      EXPECT_EQ(raised->pixelColor(23, 21), QColor(128, 128, 128)) << word;
    }
    EXPECT_EQ(down.pixelColor(0, 0), QColor(128, 128, 128)) << word;
    EXPECT_EQ(down.pixelColor(23, 21), QColor(255, 255, 255)) << word;
    if (word != std::string("first")) {
      EXPECT_NE(up, DrawPicture("toolbar_img_first_up", QSize(24, 22)).toImage()) << word;
    }
  }
  // Each picture shows its motif, told here by a colour that only its motif
  // has among the builder's pictures.
  const std::pair<const char*, QColor> motifs[] = {
      {"close", QColor(150, 100, 50)},   {"help", QColor(170, 220, 255)},  {"undo", QColor(200, 30, 30)},
      {"menu", QColor(30, 80, 170)},     {"vbproj", QColor(240, 210, 30)}, {"vbent", QColor(240, 200, 40)},
      {"lov", QColor(150, 150, 165)},    {"attr", QColor(120, 140, 190)},  {"exesrv", QColor(0, 200, 220)},
      {"save", QColor(120, 140, 190)},   {"conn", QColor(160, 160, 175)},  {"prop", QColor(30, 80, 170)},
      {"insrec", QColor(100, 160, 210)}, {"page", QColor(100, 160, 210)},  {"vbrun", QColor(100, 160, 210)},
      {"view", QColor(70, 70, 80)},      {"mess", QColor(70, 70, 80)},     {"tloc", QColor(240, 200, 40)},
      {"format", QColor(40, 70, 160)}};
  for (const auto& [word, colour] : motifs) {
    const QImage up = DrawPicture(std::string("toolbar_img_") + word + "_up", QSize(24, 22)).toImage();
    bool shown = false;
    for (int y = 0; y < up.height() && !shown; ++y)
      for (int x = 0; x < up.width() && !shown; ++x) shown = up.pixelColor(x, y) == colour;
    EXPECT_TRUE(shown) << word;
  }
  // A picture the view does not draw shows its word.
  auto* unknown = static_cast<QLabel*>(renderer.Widget(f.unknown));
  EXPECT_TRUE(unknown->pixmap().isNull());
  EXPECT_EQ(unknown->text(), "nosuch");
  auto* nav = static_cast<QPushButton*>(renderer.Widget(f.nav));
  EXPECT_FALSE(nav->icon().isNull());
  EXPECT_EQ(nav->toolTip(), "Next Record");
  EXPECT_EQ(static_cast<QPushButton*>(renderer.Widget(f.plain))->text(), "nosuch");
  // A button naming an image list's symbol shows that symbol, as a tree does.
  auto* symbol = static_cast<QPushButton*>(renderer.Widget(f.symbol));
  EXPECT_FALSE(symbol->icon().isNull());
  EXPECT_EQ(symbol->text(), "");
  // A tip taken away again is gone from the view too.
  f.known.ToolTipText.clear();
  renderer.Sync();
  EXPECT_EQ(known->toolTip(), "");
}

struct TreeForm : Form {
  TreeView source{this, "source"};
  TreeView target{this, "target"};
  std::vector<std::string> seen;  // what the handlers found under the mouse
  TreeForm() : Form("trees") {
    SetClientSize(6600, 3300);
    source.Move(120, 120, 3000, 3000);
    target.Move(3360, 120, 3000, 3000);
    for (TreeView* t : {&source, &target}) {
      Node& root = t->Add("root", "Root");
      for (const char* k : {"a", "b", "c"}) t->Add("root", tvwChild, std::string(k) + t->name(), std::string(k));
      root.SetExpanded(true);
    }
    source.MouseDown += [this](int button, int, Twips x, Twips y) {
      if (button == vbRightButton) seen.push_back("right " + Key(source, x, y));
    };
    source.MouseMove += [this](int button, int, Twips x, Twips y) {
      if (button != vbLeftButton || DragSource()) return;
      if (Node* n = source.HitTest(x, y)) {
        source.SetSelectedItem(n);
        source.Drag(vbBeginDrag);
      }
    };
    source.DblClick += [this] { seen.push_back("double " + source.SelectedItem()->Key()); };
    target.DragDrop += [this](Control& from, Twips x, Twips y) {
      seen.push_back("drop " + static_cast<TreeView&>(from).SelectedItem()->Key() + " on " + Key(target, x, y));
    };
  }
  static std::string Key(TreeView& t, Twips x, Twips y) {
    Node* n = t.HitTest(x, y);
    return n ? n->Key() : "nothing";
  }
};

// The model's point of node `key`: the middle of its row, past its indent.
std::pair<Twips, Twips> NodePoint(TreeView& t, const std::string& key) {
  const auto shown = t.VisibleNodes();
  const auto at = std::find(shown.begin(), shown.end(), &t.Item(key));
  int depth = 0;
  for (Node* p = t.Item(key).Parent(); p; p = p->Parent()) ++depth;
  return {depth * t.Indentation + 60, (at - shown.begin()) * t.RowHeight + t.RowHeight / 2};
}

// Where the Qt tree shows node `key`: its viewport and the point there.
QWidget* QtNode(Renderer& renderer, TreeView& t, const std::string& key, QPoint& at) {
  auto* tree = static_cast<QTreeWidget*>(renderer.Widget(t));
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toString().toStdString() == key) at = tree->visualItemRect(*it).center();
  return tree->viewport();
}

// A drag through Qt with `button` from the node `from_key` of `from` to the
// node `to_key` of `to`: pressed, moved past the drag distance, let go.
void DragNodeThroughQt(Renderer& renderer, TreeView& from, const std::string& from_key, TreeView& to,
                       const std::string& to_key, Qt::MouseButton button = Qt::LeftButton) {
  QPoint at, there;
  QWidget* source = QtNode(renderer, from, from_key, at);
  QWidget* target = QtNode(renderer, to, to_key, there);
  QTest::mousePress(source, button, Qt::NoModifier, at);
  QTest::mouseMove(source, at + QPoint(30, 0));
  QTest::mouseMove(target, there);
  QTest::mouseRelease(target, button, Qt::NoModifier, there);
}

TEST_F(RendererTest, TreesTakeDoubleClicksRightClicksAndDragsAsTheScriptedSteps) {
  auto without_drag_over = [](std::vector<std::string> events) {
    std::erase_if(events, [](const std::string& e) { return e.find(".DragOver") != std::string::npos; });
    return events;
  };
  std::vector<std::string> scripted, through_qt, scripted_seen, qt_seen;
  {
    ScriptedUser user;
    TreeForm f;
    user.DblClickNode(f.source, "bsource")
        .Do("right click", [&] {
          auto [x, y] = NodePoint(f.source, "csource");
          f.source.UserPress(vbRightButton, 0, x, y);
          f.source.UserRelease(vbRightButton, 0, x, y);
        })
        .Drag(f.source, f.target, NodePoint(f.target, "btarget").first, NodePoint(f.target, "btarget").second,
              NodePoint(f.source, "asource").first, NodePoint(f.source, "asource").second);
    user.Run([&] { f.Show(); });
    scripted = without_drag_over(GetJournal().Events());
    scripted_seen = f.seen;
  }
  ResetRuntime();
  {
    ScriptedUser user;
    Renderer renderer;
    TreeForm f;
    user.Do("double click", [&] {
          QPoint at;
          QWidget* vp = QtNode(renderer, f.source, "bsource", at);
          QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at);
          QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, at);
          QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at);
        })
        .Do("right click", [&] {
          QPoint at;
          QWidget* vp = QtNode(renderer, f.source, "csource", at);
          QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, at);
        })
        .Do("drag", [&] { DragNodeThroughQt(renderer, f.source, "asource", f.target, "btarget"); });
    user.Run([&] {
      f.Show();
      renderer.Sync();
    });
    through_qt = without_drag_over(GetJournal().Events());
    qt_seen = f.seen;
  }
  EXPECT_THAT(scripted_seen, ElementsAre("double bsource", "right csource", "drop asource on btarget"));
  EXPECT_EQ(qt_seen, scripted_seen);
  // The Qt drag's moves over the source are its MouseMove events.
  std::erase_if(through_qt, [](const std::string& e) { return e == "trees.source.MouseMove 1"; });
  std::erase_if(scripted, [](const std::string& e) { return e == "trees.source.MouseMove 1"; });
  EXPECT_EQ(through_qt, scripted);
}

struct ListForm : Form {
  ListBox list{this, "list"};
  Grid grid{this, "grid"};
  ListForm() : Form("lists") {
    SetClientSize(6600, 3300);
    list.Move(120, 120, 3000, 3000);
    grid.Move(3360, 120, 3000, 3000);
    for (const char* item : {"one", "two", "three"}) list.AddItem(item);
    grid.SetRows(4);
    grid.SetCols(3);
  }
};

// A wizard's pages put their Next buttons at one place: the first one's
// click brings up the second there.
struct PagesForm : Form {
  CommandButton next1{this, "next1"};
  CommandButton next2{this, "next2"};
  PagesForm() : Form("pages") {
    next1.Move(120, 120, 1200, 375);
    next1.Caption = "Next";
    next2.Move(120, 120, 1200, 375);
    next2.Caption = "Next";
    next2.SetVisible(false);
    next1.Click += [this] {
      next1.SetVisible(false);
      next2.SetVisible(true);
    };
    next2.Click += [this] { Caption = "last page"; };
  }
};

// Two quick clicks at one place, the second on the button that the first
// brought up there: Qt gives the second press as a double click, which is
// a click of the new button (a person going through a wizard quickly);
// only on the same control is it a double click.
TEST_F(RendererTest, ASecondQuickPressOnAnotherControlIsAClickOfIt) {
  ScriptedUser user;
  Renderer renderer;
  PagesForm f;
  user.Do("click", [&] { QTest::mouseClick(renderer.Widget(f.next1), Qt::LeftButton); })
      .Do("the second press at the same place", [&] {
        QWidget* w = renderer.Widget(f.next2);
        ASSERT_TRUE(w && w->isVisible());
        QTest::mouseDClick(w, Qt::LeftButton);
        QTest::mouseRelease(w, Qt::LeftButton);
      })
      .Do("a double click of the same button", [&] {
        QWidget* w = renderer.Widget(f.next2);
        QTest::mouseClick(w, Qt::LeftButton);
        QTest::mouseDClick(w, Qt::LeftButton);
        QTest::mouseRelease(w, Qt::LeftButton);
      });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
  EXPECT_EQ(f.Caption, "last page");
  const std::vector<std::string> events = GetJournal().Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "pages.next1.Click"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "pages.next2.Click"), 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "pages.next2.DblClick"), 1);
}

// The pointer moved with no button held over a window's own surface is the
// window's MouseMove, over a frame the frame's, over a picture box (a
// toolbar) beside the buttons inside it the picture box's.
TEST_F(RendererTest, ThePointerOverAWindowAFrameOrAButtonIsItsMouseMove) {
  ScriptedUser user;
  Renderer renderer;
  Form f("moves");
  f.SetClientSize(6000, 3000);
  Frame frame(&f, "frame");
  frame.Move(3000, 300, 2400, 2100);
  CommandButton go(&f, "go");
  go.Move(300, 2400, 1200, 375);
  PictureBox bar(&f, "bar");
  bar.Move(300, 300, 2400, 600);
  CommandButton tool(&f, "tool");
  tool.SetContainer(&bar);
  tool.Move(60, 60, 450, 450);
  std::vector<std::string> moves;
  go.MouseMove += [&](int button, int, Twips, Twips) { moves.push_back("button " + std::to_string(button)); };
  f.MouseMove += [&](int button, int, Twips x, Twips) { moves.push_back("form " + std::to_string(button) + (x < 3000 ? " left" : " right")); };
  frame.MouseMove += [&](int button, int, Twips, Twips) { moves.push_back("frame " + std::to_string(button)); };
  bar.MouseMove += [&](int button, int, Twips, Twips) { moves.push_back("picture " + std::to_string(button)); };
  tool.MouseMove += [&](int button, int, Twips, Twips) { moves.push_back("tool " + std::to_string(button)); };
  bar.MouseLeave += [&] { moves.push_back("picture left"); };
  user.Do("move over the window, then over the frame", [&] {
    QWidget* client = renderer.Client(f);
    ASSERT_NE(client, nullptr);
    QTest::mouseMove(client, QPoint(60, 120));
    QTest::mouseMove(renderer.Widget(frame), QPoint(40, 40));
    QTest::mouseMove(renderer.Widget(go), QPoint(10, 10));
    QTest::mouseMove(renderer.Widget(bar), QPoint(100, 20));
    QTest::mouseMove(renderer.Widget(tool), QPoint(10, 10));
    renderer.Sync();
    // Off the button and the picture box at once.
    QTest::mouseMove(client, QPoint(60, 120));
    renderer.Sync();
  });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
  EXPECT_EQ(moves, (std::vector<std::string>{"form 0 left", "frame 0", "button 0", "picture 0", "tool 0",
                                             "picture left", "form 0 left"}));
}

// The pointer moved with no button held over the workspace of a frame of
// child windows is the frame's MouseMove (a toolbar's fly-by prompt gives
// way to the idle text there); over a child window it is not.
TEST_F(RendererTest, ThePointerOverAFramesWorkspaceIsTheFramesMouseMove) {
  ScriptedUser user;
  Renderer renderer;
  Frame1 frame;
  Child1 child(&frame);
  std::vector<std::string> moves;
  frame.MouseMove += [&](int button, int, Twips x, Twips y) {
    moves.push_back("frame " + std::to_string(button) + (x >= 3000 && y >= 420 ? " workspace" : " elsewhere"));
  };
  child.MouseMove += [&](int button, int, Twips, Twips) { moves.push_back("child " + std::to_string(button)); };
  user.Do("move over the workspace, then over the child window", [&] {
    auto* area = renderer.Window(frame)->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    QTest::mouseMove(area->viewport(), QPoint(area->viewport()->width() - 20, area->viewport()->height() - 20));
    QWidget* client = renderer.Client(child);
    ASSERT_NE(client, nullptr);
    QTest::mouseMove(client, QPoint(200, 100));
    renderer.Sync();
  });
  user.Run([&] {
    frame.Show();
    child.Show();
    renderer.Sync();
  });
  EXPECT_EQ(moves, (std::vector<std::string>{"frame 0 workspace", "child 0"}));
}

// The pointer over a picture box is its MouseMove; the pointer gone from a
// control is its MouseLeave, wherever it went (the box, a control beside
// it, the window's surface, off the windows), and a disabled control lets
// the pointer's moves through to its container: a bar of buttons follows
// the pointer over its gaps and its disabled buttons, and knows when it has
// gone.
TEST_F(RendererTest, ThePointerLeavingAControlIsItsMouseLeaveAndADisabledOneLetsItsMovesThrough) {
  std::vector<std::string> seen;
  ScriptedUser user;
  Renderer renderer;
  Form f("leaves");
  PictureBox bar(&f, "bar");
  CommandButton on(&f, "on"), off(&f, "off"), below(&f, "below");
  for (CommandButton* b : {&on, &off}) b->SetContainer(&bar);
  f.SetClientSize(6000, 3000);
  bar.Move(0, 0, 6000, 600);
  on.Move(0, 0, 405, 405);
  off.Move(900, 0, 405, 405);
  off.SetEnabled(false);
  below.Move(300, 1500, 1200, 375);
  for (Control* c : std::initializer_list<Control*>{&bar, &on, &off, &below}) {
    c->MouseMove += [&seen, &bar, c](int, int, Twips x, Twips) {
      seen.push_back(c->name() + " move" + (c == &bar && x >= 900 && x < 1305 ? " over off" : ""));
    };
    c->MouseLeave += [&seen, c] { seen.push_back(c->name() + " leave"); };
  }
  f.MouseMove += [&seen](int, int, Twips, Twips) { seen.push_back("form move"); };
  struct Move {
    const char* to;
    std::function<void()> move;
    std::vector<std::string> then;
  };
  const std::vector<Move> moves = {
      {"over the enabled button", [&] { QTest::mouseMove(renderer.Widget(on), QPoint(10, 10)); }, {"on move"}},
      {"over the bar's gap", [&] { QTest::mouseMove(renderer.Widget(bar), QPoint(40, 10)); }, {"on leave", "bar move"}},
      {"over the disabled button", [&] { QTest::mouseMove(renderer.Widget(off), QPoint(10, 10)); },
       {"bar move over off"}},
      {"over the button below the bar", [&] { QTest::mouseMove(renderer.Widget(below), QPoint(10, 10)); },
       {"bar leave", "below move"}},
      {"over the window's surface", [&] { QTest::mouseMove(renderer.Client(f), QPoint(300, 150)); },
       {"below leave", "form move"}},
      {"back over the enabled button", [&] { QTest::mouseMove(renderer.Widget(on), QPoint(10, 10)); }, {"on move"}},
      {"off the windows", [&] {
         QWidget* window = renderer.Window(f);
         QCursor::setPos(window->mapToGlobal(QPoint(window->width() + 200, window->height() + 200)));
         QApplication::processEvents();
       },
       {"on leave", "bar leave"}},
  };
  std::vector<std::string> wrong;
  // Wherever the pointer was, into the window first.
  user.Do("the pointer into the window", [&] {
    QTest::mouseMove(renderer.Client(f), QPoint(300, 150));
    renderer.Sync();
  });
  for (const Move& m : moves)
    user.Do("the pointer " + std::string(m.to), [&, step = &m] {
      seen.clear();
      step->move();
      renderer.Sync();
      // Only what the move gave, in order; a move inside a control may be
      // reported more than once.
      seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
      if (seen != step->then) {
        std::string got;
        for (const std::string& e : seen) got += " [" + e + "]";
        wrong.push_back(std::string(step->to) + ":" + got);
      }
    });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

// An item highlighted in an open menu (a command or a submenu) is its Select, and the menus closed
// with no other open are the bar menu's CloseUp.
TEST_F(RendererTest, HighlightedMenuItemsAreReportedAndSoAreClosedMenus) {
  Renderer renderer;
  Form f("hover");
  MenuItem file(&f, "file_menu", nullptr, "&File");
  MenuItem save(&f, "save_item", &file, "&Save");
  MenuItem more(&f, "more_menu", &file, "&More");
  MenuItem all(&f, "all_item", &more, "&All");
  std::vector<std::string> seen;
  for (MenuItem* m : {&file, &save, &more}) {
    m->Select += [&seen, m] { seen.push_back("select " + m->name()); };
    m->CloseUp += [&seen, m] { seen.push_back("closed " + m->name()); };
  }
  ScriptedUser user;
  user.Do("highlight two items, close the menu", [&] {
    auto* window = qobject_cast<QMainWindow*>(renderer.Window(f));
    ASSERT_NE(window, nullptr);
    QMenu* menu = window->menuBar()->actions().at(0)->menu();
    menu->popup(QPoint(0, 0));
    menu->setActiveAction(window->findChild<QAction*>("hover.save_item"));
    menu->setActiveAction(window->findChild<QAction*>("hover.more_menu"));
    menu->hide();
    renderer.Sync();
    for (int i = 0; i < 50 && std::find(seen.begin(), seen.end(), "closed file_menu") == seen.end(); ++i)
      QTest::qWait(20);
  });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"select save_item", "select more_menu", "closed file_menu"}));
}

// A greyed item of an open menu is highlighted as the pointer or the arrow
// keys come onto it, and so is its Select; Enter on it chooses nothing.
TEST_F(RendererTest, AGreyedMenuItemIsHighlightedTooButNotChosen) {
  Renderer renderer;
  Form f("greyed");
  MenuItem file(&f, "file_menu", nullptr, "&File");
  MenuItem save(&f, "save_item", &file, "&Save");
  MenuItem print(&f, "print_item", &file, "&Print");
  print.SetEnabled(false);
  std::vector<std::string> seen;
  for (MenuItem* m : {&save, &print}) {
    m->Select += [&seen, m] { seen.push_back("select " + m->name()); };
    m->Click += [&seen, m] { seen.push_back("click " + m->name()); };
  }
  QMenu* menu = nullptr;
  ScriptedUser user;
  user.Do("the pointer onto both, a click, the keys up and down, Enter", [&] {
        auto* window = qobject_cast<QMainWindow*>(renderer.Window(f));
        ASSERT_NE(window, nullptr);
        menu = window->menuBar()->actions().at(0)->menu();
        menu->popup(QPoint(0, 0));
        QApplication::processEvents();
        for (const char* name : {"greyed.save_item", "greyed.print_item"}) {
          const QPoint at = menu->actionGeometry(window->findChild<QAction*>(name)).center();
          QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
          QApplication::sendEvent(menu, &move);
        }
        EXPECT_EQ(menu->activeAction(), window->findChild<QAction*>("greyed.print_item"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->activeAction()).center());
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return}) {
          QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
          QApplication::sendEvent(menu, &press);
        }
      })
      .Do("closed", [&] {
        renderer.Sync();
        menu->hide();
      });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
  // (The click's own press may highlight the item once more.)
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"select save_item", "select print_item", "select save_item",
                                            "select print_item"}));
}

// A greyed menu of the bar that the pointer comes onto while the menus are
// open is highlighted, and so is its Select; the menus are not closed by
// that, only when they close from there (Esc), which is that menu's CloseUp.
TEST_F(RendererTest, AGreyedMenuOfTheBarIsHighlightedWhileTheMenusAreOpen) {
  Renderer renderer;
  Form f("greybar");
  MenuItem file(&f, "file_menu", nullptr, "&File");
  MenuItem save(&f, "save_item", &file, "&Save");
  MenuItem commands(&f, "commands_menu", nullptr, "&Commands");
  MenuItem fetch(&f, "fetch_item", &commands, "&Fetch");
  commands.SetEnabled(false);
  MenuItem view(&f, "view_menu", nullptr, "&View");
  MenuItem element(&f, "element_item", &view, "&Element");
  view.SetEnabled(false);
  MenuItem options(&f, "options_menu", nullptr, "&Options");
  MenuItem confirm(&f, "confirm_item", &options, "&Confirmations");
  TextBox typed(&f, "typed");
  typed.Move(120, 120, 1200, 300);
  CommandButton go(&f, "go");
  go.Move(120, 600, 1200, 400);
  std::vector<std::string> seen;
  typed.KeyPress += [&seen](int& key) { seen.push_back("key " + std::to_string(key)); };
  go.Click += [&seen] { seen.push_back("click go"); };
  for (MenuItem* m : {&file, &commands, &view, &options}) {
    m->Select += [&seen, m] { seen.push_back("select " + m->name()); };
    m->Click += [&seen, m] { seen.push_back("click " + m->name()); };
    m->CloseUp += [&seen, m] { seen.push_back("closed " + m->name()); };
  }
  auto wait_for = [&seen](const std::string& what) {
    for (int i = 0; i < 100 && std::find(seen.begin(), seen.end(), what) == seen.end(); ++i) QTest::qWait(20);
  };
  ScriptedUser user;
  user.Do("File open, the pointer onto Commands, Esc", [&] {
    auto* window = qobject_cast<QMainWindow*>(renderer.Window(f));
    ASSERT_NE(window, nullptr);
    QMenuBar* bar = window->menuBar();
    const QPoint at = bar->actionGeometry(window->findChild<QAction*>("greybar.commands_menu")).center();
    QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The pointer passing over the bar with the menus closed is nothing.
    QApplication::sendEvent(bar, &move);
    QTest::qWait(100);
    EXPECT_EQ(seen, std::vector<std::string>{});
    bar->setActiveAction(window->findChild<QAction*>("greybar.file_menu"));
    wait_for("click file_menu");
    QApplication::sendEvent(bar, &move);
    wait_for("select commands_menu");
    QTest::qWait(100);  // a closing of the menus would be told by now
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // A key meanwhile goes to the menus, not to the box that has the focus.
    QWidget* box = renderer.Widget(typed);
    ASSERT_NE(box, nullptr);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(box, &letter);
    QTest::qWait(50);
    EXPECT_EQ(typed.Text(), "");
    // Esc, wherever the keyboard is (the bar has it not).
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window, &escape);
    wait_for("closed commands_menu");
    // The arrow key from the open File menu goes onto it too.
    bar->setActiveAction(window->findChild<QAction*>("greybar.file_menu"));
    for (int i = 0; i < 100 && QApplication::activePopupWidget() == nullptr; ++i) QTest::qWait(20);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(QApplication::activePopupWidget(), &right);
    for (int i = 0; i < 100 && std::count(seen.begin(), seen.end(), "select commands_menu") < 2; ++i) QTest::qWait(20);
    QApplication::sendEvent(window, &escape);
    for (int i = 0; i < 100 && std::count(seen.begin(), seen.end(), "closed commands_menu") < 2; ++i) QTest::qWait(20);
    // From a greyed menu the arrow keys go on along the bar: onto the next
    // greyed one, and onto one that opens.
    bar->setActiveAction(window->findChild<QAction*>("greybar.file_menu"));
    for (int i = 0; i < 100 && QApplication::activePopupWidget() == nullptr; ++i) QTest::qWait(20);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QApplication::sendEvent(QApplication::activePopupWidget(), &right);
    for (int i = 0; i < 100 && std::count(seen.begin(), seen.end(), "select commands_menu") < 3; ++i) QTest::qWait(20);
    QApplication::sendEvent(window, &right);
    wait_for("select view_menu");
    QApplication::sendEvent(window, &right);
    wait_for("click options_menu");
    EXPECT_NE(QApplication::activePopupWidget(), nullptr);
    if (QApplication::activePopupWidget() != nullptr) QApplication::sendEvent(QApplication::activePopupWidget(), &escape);
    wait_for("closed options_menu");
    // A press on a button of the window closes the menus and goes no
    // further: the button is not pressed.
    bar->setActiveAction(window->findChild<QAction*>("greybar.file_menu"));
    for (int i = 0; i < 100 && std::count(seen.begin(), seen.end(), "click file_menu") < 4; ++i) QTest::qWait(20);
    QApplication::sendEvent(bar, &move);
    for (int i = 0; i < 100 && std::count(seen.begin(), seen.end(), "select commands_menu") < 4; ++i) QTest::qWait(20);
    QTest::qWait(100);
    QWidget* button = renderer.Widget(go);
    ASSERT_NE(button, nullptr);
    const QPoint middle = button->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, middle, button->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, middle, button->mapToGlobal(middle), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
    for (int i = 0; i < 100 && std::count(seen.begin(), seen.end(), "closed commands_menu") < 3; ++i) QTest::qWait(20);
    QTest::qWait(100);
    // A letter is the bar's: the one Options underlines opens it; one no
    // menu underlines does nothing.
    bar->setActiveAction(window->findChild<QAction*>("greybar.file_menu"));
    for (int i = 0; i < 100 && std::count(seen.begin(), seen.end(), "click file_menu") < 5; ++i) QTest::qWait(20);
    QApplication::sendEvent(bar, &move);
    for (int i = 0; i < 100 && std::count(seen.begin(), seen.end(), "select commands_menu") < 5; ++i) QTest::qWait(20);
    QTest::qWait(100);
    QApplication::sendEvent(box, &letter);
    QKeyEvent o(QEvent::KeyPress, Qt::Key_O, Qt::NoModifier, "o");
    QApplication::sendEvent(box, &o);
    for (int i = 0; i < 100 && std::count(seen.begin(), seen.end(), "click options_menu") < 2; ++i) QTest::qWait(20);
    EXPECT_NE(QApplication::activePopupWidget(), nullptr);
    if (QApplication::activePopupWidget() != nullptr) QApplication::sendEvent(QApplication::activePopupWidget(), &escape);
    for (int i = 0; i < 100 && std::count(seen.begin(), seen.end(), "closed options_menu") < 2; ++i) QTest::qWait(20);
    EXPECT_EQ(typed.Text(), "");
  });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"click file_menu", "select commands_menu", "closed commands_menu",
                                            "click file_menu", "select commands_menu", "closed commands_menu",
                                            "click file_menu", "select commands_menu", "select view_menu",
                                            "click options_menu", "closed options_menu", "click file_menu",
                                            "select commands_menu", "closed commands_menu", "click file_menu",
                                            "select commands_menu", "click options_menu", "closed options_menu"}));
}

// While a greyed menu of the bar is held highlighted, a switch to another
// window ends the menus (that menu's CloseUp), and so do Alt and F10: the
// keys typed afterwards reach the window again.
TEST_F(RendererTest, AHeldGreyedMenuOfTheBarEndsOnASwitchToAnotherWindowAndOnAltOrF10) {
  Renderer renderer;
  Form f("greyend");
  MenuItem file(&f, "file_menu", nullptr, "&File");
  MenuItem save(&f, "save_item", &file, "&Save");
  MenuItem commands(&f, "commands_menu", nullptr, "&Commands");
  MenuItem fetch(&f, "fetch_item", &commands, "&Fetch");
  commands.SetEnabled(false);
  TextBox typed(&f, "typed");
  typed.Move(120, 120, 1200, 300);
  std::vector<std::string> seen;
  for (MenuItem* m : {&file, &commands}) {
    m->Select += [&seen, m] { seen.push_back("select " + m->name()); };
    m->Click += [&seen, m] { seen.push_back("click " + m->name()); };
    m->CloseUp += [&seen, m] { seen.push_back("closed " + m->name()); };
  }
  auto wait_count = [&seen](const std::string& what, long n) {
    for (int i = 0; i < 100 && std::count(seen.begin(), seen.end(), what) < n; ++i) QTest::qWait(20);
  };
  ScriptedUser user;
  user.Do("hold greyed Commands, switch away and back; Alt; F10", [&] {
    auto* window = qobject_cast<QMainWindow*>(renderer.Window(f));
    ASSERT_NE(window, nullptr);
    QMenuBar* bar = window->menuBar();
    QWidget* box = renderer.Widget(typed);
    ASSERT_NE(box, nullptr);
    const QPoint at = bar->actionGeometry(window->findChild<QAction*>("greyend.commands_menu")).center();
    QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    auto hold = [&](long n) {
      bar->setActiveAction(window->findChild<QAction*>("greyend.file_menu"));
      wait_count("click file_menu", n);
      QApplication::sendEvent(bar, &move);
      wait_count("select commands_menu", n);
      QTest::qWait(100);  // a closing of the menus would be told by now
    };
    // Another window of the program is made the active one, then none of
    // its windows is (another program's is), then this one again each time.
    QWidget other;
    other.resize(200, 100);
    other.show();
    for (QWidget* away : {&other, static_cast<QWidget*>(nullptr)}) {
      const long before = std::count(seen.begin(), seen.end(), "closed commands_menu");
      hold(before + 1);
      EXPECT_EQ(std::count(seen.begin(), seen.end(), "closed commands_menu"), before);
      if (away != nullptr) away->activateWindow();
      QApplication::setActiveWindow(away);
      wait_count("closed commands_menu", before + 1);
      EXPECT_EQ(std::count(seen.begin(), seen.end(), "closed commands_menu"), before + 1) << away;
      window->activateWindow();
      QApplication::setActiveWindow(window);
      QTest::qWait(100);
      EXPECT_EQ(bar->activeAction(), nullptr);
    }
    other.hide();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_X);
    EXPECT_EQ(typed.Text(), "x");
    // Alt, and F10, end the menus as Esc does.
    for (int key : {int(Qt::Key_Alt), int(Qt::Key_F10)}) {
      const long before = std::count(seen.begin(), seen.end(), "closed commands_menu");
      hold(before + 1);
      QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Alt ? Qt::AltModifier : Qt::NoModifier);
      QApplication::sendEvent(box, &press);
      wait_count("closed commands_menu", before + 1);
      EXPECT_EQ(std::count(seen.begin(), seen.end(), "closed commands_menu"), before + 1) << key;
    }
    QTest::qWait(100);
    QTest::keyClick(box, Qt::Key_Y);
    EXPECT_EQ(typed.Text(), "xy");
  });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"click file_menu", "select commands_menu", "closed commands_menu",
                                            "click file_menu", "select commands_menu", "closed commands_menu",
                                            "click file_menu", "select commands_menu", "closed commands_menu",
                                            "click file_menu", "select commands_menu", "closed commands_menu"}));
}

// The entry of an open child window highlighted in the frame's window list
// menu is that menu's WindowSelect, with the window.
TEST_F(RendererTest, AHighlightedEntryOfTheWindowListIsTheMenusWindowSelect) {
  ScriptedUser user;
  Renderer renderer;
  Frame1 frame;
  MenuItem tile(&frame, "tile_item", &frame.window_menu, "&Tile");
  frame.window_menu.WindowList = true;
  Child1 child(&frame);
  std::vector<std::string> seen;
  frame.window_menu.WindowSelect += [&seen](Form& f) { seen.push_back("window " + f.name()); };
  frame.window_menu.Select += [&seen] { seen.push_back("select window_menu"); };
  user.Do("highlight the child's entry", [&] {
    auto* window = qobject_cast<QMainWindow*>(renderer.Window(frame));
    ASSERT_NE(window, nullptr);
    QMenu* menu = window->menuBar()->actions().at(0)->menu();
    menu->popup(QPoint(0, 0));
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
      if (a->property("window_list").toBool() && !a->isSeparator()) entry = a;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "&1 Child");
    menu->setActiveAction(entry);
    renderer.Sync();
    menu->hide();
  });
  user.Run([&] {
    frame.Show();
    child.Show();
    renderer.Sync();
  });
  EXPECT_EQ(seen, std::vector<std::string>{"window child1"});
}

// The pointer moving onto a separator of an open menu raises the
// separator's Select, once as it comes onto it; the window list's own
// separator, which is no item of the menu, raises its menu's
// WindowListSeparatorSelect.
TEST_F(RendererTest, ThePointerOnAMenusSeparatorIsTheSeparatorsSelect) {
  ScriptedUser user;
  Renderer renderer;
  Frame1 frame;
  MenuItem tile(&frame, "tile_item", &frame.window_menu, "&Tile");
  MenuItem line(&frame, "line_item", &frame.window_menu, "-");
  MenuItem cascade(&frame, "cascade_item", &frame.window_menu, "&Cascade");
  frame.window_menu.WindowList = true;
  Child1 child(&frame);
  std::vector<std::string> seen;
  line.Select += [&seen] { seen.push_back("select line"); };
  tile.Select += [&seen] { seen.push_back("select tile"); };
  cascade.Select += [&seen] { seen.push_back("select cascade"); };
  frame.window_menu.WindowListSeparatorSelect += [&seen] { seen.push_back("select the window list's line"); };
  QMenu* menu = nullptr;
  auto move_onto = [&menu](QAction* a) {
    const QPoint at = menu->actionGeometry(a).center();
    QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &move);
  };
  user.Do("over the separators", [&] {
        auto* window = qobject_cast<QMainWindow*>(renderer.Window(frame));
        ASSERT_NE(window, nullptr);
        menu = window->menuBar()->actions().at(0)->menu();
        menu->popup(QPoint(0, 0));
        QApplication::processEvents();
        std::vector<QAction*> separators;
        for (QAction* a : menu->actions())
          if (a->isSeparator()) separators.push_back(a);
        ASSERT_EQ(separators.size(), 2u) << "the menu's and the window list's";
        move_onto(separators[0]);
        move_onto(separators[0]);
        move_onto(separators[1]);
      })
      .Do("and off them", [&] {
        renderer.Sync();
        EXPECT_EQ(seen, (std::vector<std::string>{"select line", "select the window list's line"}));
        for (QAction* a : menu->actions())
          if (a->isSeparator()) {
            move_onto(menu->actions().at(0));
            move_onto(a);
            break;
          }
      })
      .Do("closed", [&] {
        renderer.Sync();
        EXPECT_EQ(seen.back(), "select line") << "again, as it came back onto it";
        EXPECT_EQ(std::count(seen.begin(), seen.end(), std::string("select line")), 2);
        menu->hide();
      });
  user.Run([&] {
    frame.Show();
    child.Show();
    renderer.Sync();
  });
}

// A move with the left button held reaches the control as MouseMove once
// the pointer is past the control's own drag distance in x or in y, or,
// where it has none, past the window layer's.
TEST_F(RendererTest, HeldMovesAreReportedPastTheControlsDragDistance) {
  const int system = QApplication::startDragDistance();
  const struct {
    int distance, dx, dy;
    bool reported;
  } cases[] = {{7, 7, 0, false}, {7, 5, 7, false}, {7, 8, 0, true}, {7, 0, 8, true},
               {-1, system - 1, 0, false}, {-1, system, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + ": " + std::to_string(c.dx) + "," + std::to_string(c.dy));
    ResetRuntime();
    ScriptedUser user;
    Renderer renderer;
    ListForm f;
    f.list.DragDistance = c.distance;
    int held_moves = 0;
    f.list.MouseMove += [&](int button, int, Twips, Twips) { held_moves += button == vbLeftButton; };
    user.Do("press and move", [&] {
      auto* l = static_cast<QListWidget*>(renderer.Widget(f.list));
      const QPoint at = l->visualItemRect(l->item(1)).center();
      QTest::mousePress(l->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      QTest::mouseMove(l->viewport(), at + QPoint(c.dx, c.dy));
      renderer.Sync();
      EXPECT_EQ(held_moves > 0, c.reported);
      QTest::mouseRelease(l->viewport(), Qt::LeftButton, Qt::NoModifier, at + QPoint(c.dx, c.dy));
    });
    user.Run([&] {
      f.Show();
      renderer.Sync();
    });
  }
}

TEST_F(RendererTest, ListsAndGridsTakeClicksDoubleClicksAndRightClicksAsTheScriptedSteps) {
  std::vector<std::string> scripted, through_qt;
  {
    ScriptedUser user;
    ListForm f;
    user.ChooseItem(f.list, 1)
        .DblClickCell(f.grid, 2, 1)
        .Do("right click", [&] { f.list.UserClick(vbRightButton, 0, 150, 150); });
    user.Run([&] { f.Show(); });
    scripted = GetJournal().Events();
  }
  ResetRuntime();
  {
    ScriptedUser user;
    Renderer renderer;
    ListForm f;
    user.Do("click", [&] {
          auto* l = static_cast<QListWidget*>(renderer.Widget(f.list));
          QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->visualItemRect(l->item(1)).center());
        })
        .Do("double click", [&] {
          auto* t = static_cast<QTableWidget*>(renderer.Widget(f.grid));
          const QPoint at = t->visualItemRect(t->item(2, 1)).center();
          QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
          QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
          QTest::mouseRelease(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        })
        .Do("right click", [&] {
          QWidget* l = renderer.Widget(f.list);
          QTest::mouseClick(l, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
        });
    user.Run([&] {
      f.Show();
      renderer.Sync();
    });
    through_qt = GetJournal().Events();
    EXPECT_EQ(f.list.ListIndex(), 1);
    EXPECT_EQ(f.grid.Row(), 2);
    EXPECT_EQ(f.grid.Col(), 1);
  }
  EXPECT_THAT(scripted, ::testing::Contains("lists.grid.DblClick"));
  EXPECT_THAT(scripted, ::testing::Contains("lists.list.MouseDown 2"));
  EXPECT_EQ(through_qt, scripted);
}

// The cells a grid's table shows selected, and whether each is painted in
// the highlight colour (at its left edge, clear of its text).
std::vector<std::pair<int, int>> ShownSelected(QTableWidget* t) {
  std::vector<std::pair<int, int>> cells;
  const QImage shot = t->viewport()->grab().toImage();
  for (int r = 0; r < t->rowCount(); ++r)
    for (int c = 0; c < t->columnCount(); ++c) {
      QTableWidgetItem* item = t->item(r, c);
      if (!item || !item->isSelected()) continue;
      const QRect at = t->visualItemRect(item);
      const QColor painted = shot.pixelColor(at.left() + 2, at.center().y());
      EXPECT_TRUE(painted == t->palette().color(QPalette::Active, QPalette::Highlight) ||
                  painted == t->palette().color(QPalette::Inactive, QPalette::Highlight))
          << "cell " << r << "," << c << " painted " << painted.name().toStdString();
      cells.emplace_back(r, c);
    }
  return cells;
}

// A grid's table shows the grid's selected range, whichever end comes first
// and wherever code moves it, but never a fixed cell; a click goes to the
// grid, and the table then shows what the grid made of it.
TEST_F(RendererTest, AGridsTableShowsTheGridsSelectedRange) {
  using Cells = std::vector<std::pair<int, int>>;
  struct Case {
    int fixed_cols, start_row, end_row, start_col, end_col;
    Cells shown;
  } cases[] = {
      {0, 1, 1, 0, 2, {{1, 0}, {1, 1}, {1, 2}}},  // a whole row
      {0, 3, 3, 0, 2, {{3, 0}, {3, 1}, {3, 2}}},  // moved to another row
      {0, 3, 1, 2, 1, {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}},
      {1, 2, 2, 0, 2, {{2, 1}, {2, 2}}},  // the fixed column is not drawn selected
      {0, 0, 1, 1, 1, {{1, 1}}},          // nor the fixed row
  };
  ScriptedUser user;
  Renderer renderer;
  ListForm f;
  bool whole_rows = false;
  f.grid.SelChange += [&] {
    if (!whole_rows) return;
    f.grid.SetCol(0);
    f.grid.SetSelStartCol(0);
    f.grid.SetSelEndCol(f.grid.Cols() - 1);
  };
  user.Do("select from code", [&] {
    auto* t = static_cast<QTableWidget*>(renderer.Widget(f.grid));
    ASSERT_NE(t, nullptr);
    for (const auto& c : cases) {
      SCOPED_TRACE("rows " + std::to_string(c.start_row) + "-" + std::to_string(c.end_row) + ", columns " +
                   std::to_string(c.start_col) + "-" + std::to_string(c.end_col));
      f.grid.SetFixedCols(c.fixed_cols);
      f.grid.SetSelStartRow(c.start_row);
      f.grid.SetSelEndRow(c.end_row);
      f.grid.SetSelStartCol(c.start_col);
      f.grid.SetSelEndCol(c.end_col);
      renderer.Sync();
      EXPECT_EQ(ShownSelected(t), c.shown);
    }
  });
  // A click on a cell: the grid selects the cell, or, as a chooser's grid
  // does, the cell's whole row.
  for (const bool whole : {false, true})
    user.Do("click a cell", [&, whole] {
      auto* t = static_cast<QTableWidget*>(renderer.Widget(f.grid));
      f.grid.SetFixedCols(0);
      renderer.Sync();
      whole_rows = whole;
      const int row = whole ? 2 : 3;
      QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualItemRect(t->item(row, 1)).center());
      EXPECT_EQ(f.grid.Row(), row);
      EXPECT_EQ(f.grid.Col(), whole ? 0 : 1);
      EXPECT_EQ(ShownSelected(t), whole ? Cells({{2, 0}, {2, 1}, {2, 2}}) : Cells({{3, 1}}));
    });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
}

// The view that draws a grid's fixed rows above its table's rows.
QTableView* FixedRowsOf(QTableWidget* t) { return t->findChild<QTableView*>(QStringLiteral("fixed_rows")); }

// The picture of the top of a grid's table, as high as its first row, inside
// its frame.
QImage TopBandOf(QTableWidget* t, const Grid& grid) {
  const int frame = t->frameWidth();
  return t->grab(QRect(frame, frame, t->viewport()->width(), Px(grid.RowHeight(0)))).toImage();
}

// A grid of 40 rows in a window that shows a dozen of them.
struct LongGridForm : Form {
  Grid grid{this, "grid"};
  explicit LongGridForm(int fixed_rows) : Form("long_grid") {
    SetClientSize(4000, 3400);
    grid.Move(120, 120, 3600, 3000);
    grid.SetRows(40);
    grid.SetCols(3);
    grid.SetFixedRows(fixed_rows);
    for (int r = 0; r < grid.Rows(); ++r)
      for (int c = 0; c < grid.Cols(); ++c)
        grid.SetTextMatrix(r, c, r < fixed_rows ? "Title " + std::to_string(c) : std::to_string(r) + "." + std::to_string(c));
  }
};

// A grid's fixed row stays at the top as a person scrolls the rows down: the
// rows scroll up under it, and the grid's TopRow is the row shown first
// below it. A grid without a fixed row scrolls its first row away as any
// other.
TEST_F(RendererTest, AGridsFixedRowStaysAtTheTopAsItsRowsScroll) {
  for (const int fixed : {1, 0}) {
    SCOPED_TRACE("fixed rows " + std::to_string(fixed));
    ResetRuntime();
    ScriptedUser user;
    Renderer renderer;
    LongGridForm f(fixed);
    user.Do("scroll the rows down", [&] {
      auto* t = static_cast<QTableWidget*>(renderer.Widget(f.grid));
      ASSERT_NE(t, nullptr);
      const QImage before = TopBandOf(t, f.grid);
      EXPECT_EQ(t->rowAt(0), fixed);
      ASSERT_GT(t->verticalScrollBar()->maximum(), 10);
      t->verticalScrollBar()->setValue(10);  // the person's scroll bar
      renderer.Sync();
      const QImage after = TopBandOf(t, f.grid);
      if (fixed) {
        EXPECT_EQ(before, after) << "the title row scrolled away";
      } else {
        EXPECT_NE(before, after) << "the first row stayed";
      }
      EXPECT_EQ(t->rowAt(0), 10 + fixed);
      EXPECT_EQ(f.grid.TopRow(), 10 + fixed);
      // A click on the title row is a click on a fixed cell: the current
      // cell stays; one below it on the row it shows.
      if (!fixed) return;
      QTableView* heading = FixedRowsOf(t);
      ASSERT_NE(heading, nullptr);
      QTest::mouseClick(heading->viewport(), Qt::LeftButton, Qt::NoModifier,
                        heading->visualRect(heading->model()->index(0, 1)).center());
      EXPECT_EQ(f.grid.Row(), 1);
      QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualRect(t->model()->index(12, 1)).center());
      EXPECT_EQ(f.grid.Row(), 12);
    });
    user.Run([&] {
      f.Show();
      renderer.Sync();
    });
    if (fixed) {
      EXPECT_THAT(GetJournal().Events(), ::testing::Contains("long_grid.grid.Click"));
    }
  }
}

// TopRow set by the window's code brings that row first below the title
// row: set while the grid is shown (after moving the current row, as the
// find windows' Next Page does, even to a row it leaves out of sight), or
// before the window shows it. A row the keys move to is still kept in
// sight.
TEST_F(RendererTest, ATopRowSetByCodeIsTheRowShownFirstBelowTheTitles) {
  struct Case {
    const char* what;
    int row_before, top_row;
  } cases[] = {{"TopRow alone", -1, 20}, {"Row then TopRow", 25, 25}, {"Row out of sight", 35, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRuntime();
    ScriptedUser user;
    Renderer renderer;
    LongGridForm f(1);
    user.Do("set TopRow", [&] {
      auto* t = static_cast<QTableWidget*>(renderer.Widget(f.grid));
      ASSERT_NE(t, nullptr);
      if (c.row_before >= 0) f.grid.SetRow(c.row_before);
      f.grid.SetTopRow(c.top_row);
      renderer.Sync();
      EXPECT_EQ(t->rowAt(0), c.top_row);
      EXPECT_EQ(f.grid.TopRow(), c.top_row);
      EXPECT_EQ(FixedRowsOf(t)->visualRect(t->model()->index(0, 0)).top(), 0);
    });
    user.Run([&] {
      f.Show();
      renderer.Sync();
    });
  }
  ResetRuntime();
  ScriptedUser user;
  Renderer renderer;
  LongGridForm f(1);
  f.grid.SetTopRow(15);
  user.Do("look", [&] {
        renderer.Sync();
        auto* t = static_cast<QTableWidget*>(renderer.Widget(f.grid));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rowAt(0), 15);
        // The Down key from the last row shown scrolls on by the rows it
        // needs, not back to where code put TopRow.
        f.grid.SetRow(15);
        renderer.Sync();
        const int last = t->rowAt(t->viewport()->height() - 1);
        f.grid.SetRow(last);
        renderer.Sync();
        t->setFocus();
        f.grid.SetFocus();
        renderer.Sync();
        QTest::keyClick(t, Qt::Key_Down);
        EXPECT_EQ(f.grid.Row(), last + 1);
        EXPECT_GT(t->rowAt(0), 15);
        EXPECT_LE(t->rowAt(0), last + 1);
        EXPECT_GE(t->rowAt(t->viewport()->height() - 1), last + 1);
        EXPECT_EQ(f.grid.TopRow(), t->rowAt(0));
      });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
}

// A window that sizes its grid's columns in widths of "A" at load, as the
// find windows do: each heading as many letters wide as its column is given.
struct HeadingsForm : Form {
  Grid grid{this, "grid"};
  static constexpr std::pair<const char*, int> kHeadings[] = {{"Row", 4},    {"Code", 4},   {"Char", 4},
                                                              {"Type", 4},   {"Number", 6}, {"Button", 6},
                                                              {"Format", 6}, {"Length", 6}, {"Language", 7},
                                                              {"Data Type", 7}, {"Length", 5}};
  // The headings above that have more letters than their column is wide.
  static constexpr int kFirstCondensed = 8;
  explicit HeadingsForm(bool bold) : Form("headings") {
    Font.bold = bold;
    grid.Font = Font;
    SetClientSize(9000, 2000);
    grid.Move(120, 120, 8700, 1700);
    grid.SetRows(2);
    grid.SetFixedRows(1);
    grid.SetFixedCols(0);
    grid.SetCols(static_cast<int>(std::size(kHeadings)));
    const int letter = static_cast<int>(std::lround(static_cast<double>(TextWidth("A"))));
    for (int c = 0; c < grid.Cols(); ++c) {
      grid.SetTextMatrix(0, c, kHeadings[c].first);
      grid.SetColWidth(c, kHeadings[c].second * letter);
    }
  }
};

// While real windows are shown, a form measures its text in the font they
// show (the width of "A" too), and the fixed model again once they are
// gone; a heading in a column as many widths of "A" wide as it has letters
// is drawn whole: its cell looks as it does in a column three times as wide.
// A heading with more letters than that is drawn narrower, whole still
// within its cell's margins, where the cells below are cut.
TEST_F(RendererTest, AGridColumnAsManyLettersWideAsItsHeadingShowsItWhole) {
  for (const bool bold : {false, true}) {
    SCOPED_TRACE(bold ? "bold" : "plain");
    ResetRuntime();
    {
      ScriptedUser user;
      Renderer renderer;
      HeadingsForm f(bold);
      EXPECT_EQ(f.TextWidth("A"), ShownTextWidth(f.Font, "A"));
      EXPECT_EQ(f.TextWidth("Row\nNumber"), ShownTextWidth(f.Font, "Number"));
      user.Do("look at the headings", [&] {
        auto* grid = static_cast<QTableWidget*>(renderer.Widget(f.grid));
        ASSERT_NE(grid, nullptr);
        // The headings stand in the fixed row above the grid's rows.
        QTableView* t = FixedRowsOf(grid);
        ASSERT_NE(t, nullptr);
        const int margins = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
        for (int c = HeadingsForm::kFirstCondensed; c < f.grid.Cols(); ++c) {
          SCOPED_TRACE(HeadingsForm::kHeadings[c].first);
          const QTableWidgetItem* heading = grid->item(0, c);
          const int room = t->visualRect(t->model()->index(0, c)).width() - margins;
          EXPECT_LE(QFontMetrics(heading->font()).horizontalAdvance(heading->text()), room);
          EXPECT_GT(t->fontMetrics().horizontalAdvance(heading->text()), room);  // in the grid's font it would not fit
        }
        for (int c = 0; c < HeadingsForm::kFirstCondensed; ++c) {
          SCOPED_TRACE(HeadingsForm::kHeadings[c].first);
          const Twips given = f.grid.ColWidth(c);
          // The cell within its grid lines.
          const QRect cell = t->visualRect(t->model()->index(0, c)).adjusted(0, 0, -1, -1);
          const QImage shown = t->viewport()->grab(cell).toImage();
          f.grid.SetColWidth(c, 3 * given);
          renderer.Sync();
          const QImage whole = t->viewport()->grab(cell).toImage();
          f.grid.SetColWidth(c, given);
          renderer.Sync();
          EXPECT_EQ(shown, whole) << "column " << Px(given) << " px";
        }
      });
      user.Run([&] {
        f.Show();
        renderer.Sync();
      });
    }
    HeadingsForm headless(bold);
    EXPECT_EQ(headless.TextWidth("A"), FixedTextWidth(headless.Font, "A"));
  }
}

// A grid draws each column's text where its alignment puts it: the
// scrollable cells by the column's alignment, the fixed row by the fixed
// one.
TEST_F(RendererTest, AGridDrawsEachColumnByItsAlignment) {
  struct Column {
    int col_alignment, fixed_alignment;
  };
  const Column columns[] = {{0, 0}, {2, 0}, {1, 2}};
  ScriptedUser user;
  Renderer renderer;
  ListForm f;
  for (int c = 0; c < 3; ++c) {
    f.grid.SetColWidth(c, 900);
    f.grid.SetColAlignment(c, columns[c].col_alignment);
    f.grid.SetFixedAlignment(c, columns[c].fixed_alignment);
    f.grid.SetTextMatrix(0, c, "H");
    for (int r = 1; r < f.grid.Rows(); ++r) f.grid.SetTextMatrix(r, c, "W");
  }
  f.grid.SetFixedCols(0);
  // Where the ink of a cell starts and ends, from the cell's left edge, and
  // the cell's width.
  struct Ink {
    int first = -1, last = -1, width = 0;
  };
  auto ink = [](QAbstractItemView* view, const QRect& cell) {
    const QImage shot = view->viewport()->grab(cell.adjusted(1, 1, -1, -1)).toImage();
    Ink out;
    out.width = shot.width();
    const QColor back = shot.pixelColor(0, 0);
    for (int x = 0; x < shot.width(); ++x)
      for (int y = 0; y < shot.height(); ++y)
        if (shot.pixelColor(x, y) != back) {
          if (out.first < 0) out.first = x;
          out.last = x;
        }
    return out;
  };
  // Left: the ink in the cell's left third; centre: as far from both sides;
  // right: in its right third.
  auto placed = [](const Ink& i, int alignment) {
    if (i.first < 0) return false;
    const int left = i.first, right = i.width - 1 - i.last;
    if (alignment == 0) return left < i.width / 3 && right > i.width / 2;
    if (alignment == 1) return right < i.width / 3 && left > i.width / 2;
    return std::abs(left - right) <= 3;
  };
  user.Do("look at the cells", [&] {
    auto* t = static_cast<QTableWidget*>(renderer.Widget(f.grid));
    ASSERT_NE(t, nullptr);
    QTableView* heading = FixedRowsOf(t);
    ASSERT_NE(heading, nullptr);
    t->grab().save(QString::fromStdString(::testing::TempDir()) + "grid_alignment.png");
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE(c);
      const Ink cell = ink(t, t->visualItemRect(t->item(1, c)));
      EXPECT_TRUE(placed(cell, columns[c].col_alignment)) << cell.first << ".." << cell.last << " of " << cell.width;
      const Ink fixed = ink(heading, heading->visualRect(heading->model()->index(0, c)));
      EXPECT_TRUE(placed(fixed, columns[c].fixed_alignment)) << fixed.first << ".." << fixed.last << " of " << fixed.width;
    }
  });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
}

// Code that walks a row's cells, leaving Col at the last column of a grid
// wider than its window, leaves the grid scrolled sideways where it was;
// rows further down are still scrolled to.
TEST_F(RendererTest, AGridStaysScrolledSidewaysWhereItWasWhenCodeMovesItsCol) {
  ScriptedUser user;
  Renderer renderer;
  ListForm f;
  f.grid.SetRows(40);
  f.grid.SetFixedRows(1);
  for (int c = 0; c < f.grid.Cols(); ++c) f.grid.SetColWidth(c, 2400);
  user.Do("walk the cells", [&] {
    auto* t = static_cast<QTableWidget*>(renderer.Widget(f.grid));
    ASSERT_NE(t, nullptr);
    ASSERT_GT(t->horizontalScrollBar()->maximum(), 0);
    f.grid.SetRow(1);
    for (int c = 0; c < f.grid.Cols(); ++c) f.grid.SetCol(c);
    renderer.Sync();
    EXPECT_EQ(t->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(t->columnAt(0), 0);
    t->horizontalScrollBar()->setValue(1);  // a person scrolls it a column on
    f.grid.SetRow(39);
    f.grid.SetCol(f.grid.Cols() - 1);
    renderer.Sync();
    EXPECT_EQ(t->horizontalScrollBar()->value(), 1);
    EXPECT_GT(t->verticalScrollBar()->value(), 0);
  });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
}

// A press on a list's item gives the list a point on that item in its own
// rows (ItemHeight from TopIndex), whatever the height of the rows drawn and
// however far the list is scrolled; below the last item, a point on none.
TEST_F(RendererTest, APressOnAListsItemIsAPointOnThatItemInTheListsOwnRows) {
  // Pressed and moved a little with the button held, then let go: the press
  // is told at its point.
  auto press_and_move = [](Renderer& renderer, QListWidget* l, QPoint at) {
    QTest::mousePress(l->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(l->viewport(), at + QPoint(6, 0));
    QTest::mouseRelease(l->viewport(), Qt::LeftButton, Qt::NoModifier, at + QPoint(6, 0));
    renderer.Sync();
  };
  struct Case {
    Twips item_height;
    int top_index, scrolled_to, pressed;  // TopIndex by code; the row the user scrolls to the top
  } cases[] = {{240, 0, 0, 4}, {210, 0, 0, 5}, {210, 0, 25, 28}, {210, 10, 25, 27}, {195, 3, 30, 33}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.item_height) + " from " + std::to_string(c.top_index) + ", row " +
                 std::to_string(c.scrolled_to) + " at the top, pressed " + std::to_string(c.pressed));
    ResetRuntime();
    ScriptedUser user;
    Renderer renderer;
    ListForm f;
    f.list.Move(120, 120, 3000, 2000);
    for (int i = 3; i < 40; ++i) f.list.AddItem("item " + std::to_string(i));
    f.list.ItemHeight = c.item_height;
    f.list.TopIndex = c.top_index;
    f.list.DragDistance = 3;
    std::vector<int> pressed;
    f.list.MouseDown += [&](int, int, Twips, Twips y) { pressed.push_back(f.list.ItemAt(y)); };
    user.Do("press an item", [&] {
      auto* l = static_cast<QListWidget*>(renderer.Widget(f.list));
      ASSERT_NE(l, nullptr);
      // TopIndex set by code scrolled the list; then the user scrolls it.
      EXPECT_EQ(l->row(l->itemAt(QPoint(1, 1))), c.top_index);
      l->scrollToItem(l->item(c.scrolled_to), QAbstractItemView::PositionAtTop);
      ASSERT_TRUE(l->viewport()->rect().contains(l->visualItemRect(l->item(c.pressed)).center()));
      for (int dy : {-1, 1}) {
        const QRect r = l->visualItemRect(l->item(c.pressed));
        press_and_move(renderer, l, QPoint(r.center().x(), dy < 0 ? r.top() + 1 : r.bottom() - 1));
      }
    });
    user.Run([&] {
      f.Show();
      renderer.Sync();
    });
    EXPECT_EQ(pressed, (std::vector<int>{c.pressed, c.pressed}));
    EXPECT_EQ(f.list.TopIndex, c.scrolled_to);
  }
  // Below the last item of a short list: no item.
  ResetRuntime();
  ScriptedUser user;
  Renderer renderer;
  ListForm f;
  f.list.DragDistance = 3;
  std::vector<int> pressed;
  f.list.MouseDown += [&](int, int, Twips, Twips y) { pressed.push_back(f.list.ItemAt(y)); };
  user.Do("press below the items", [&] {
    auto* l = static_cast<QListWidget*>(renderer.Widget(f.list));
    press_and_move(renderer, l, QPoint(20, l->visualItemRect(l->item(2)).bottom() + 20));
  });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
  EXPECT_EQ(pressed, std::vector<int>{-1});
}

// A list shown tells its model the height of the rows it draws, whatever
// decides it: the font, or the pictures when they are taller; none before
// it is shown.
TEST_F(RendererTest, AListShownTellsTheHeightOfTheRowsItDraws) {
  for (const bool pictures : {false, true}) {
    SCOPED_TRACE(pictures ? "with pictures" : "text only");
    ResetRuntime();
    ScriptedUser user;
    Renderer renderer;
    ListForm f;
    ImageList images{&f, "images"};
    images.Add("mark", LoadPicture("LINE_COLLAPSED"));
    f.list.Font = Font{"Courier", 6, false};
    if (pictures) {
      f.list.SmallIcons = &images;
      for (int i = 0; i < 3; ++i) f.list.SetItemImage(i, 0);
    }
    EXPECT_EQ(f.list.DrawnItemHeight, 0);
    user.Do("shown", [&] {
      auto* l = static_cast<QListWidget*>(renderer.Widget(f.list));
      ASSERT_NE(l, nullptr);
      const QRect first = l->visualItemRect(l->item(0)), second = l->visualItemRect(l->item(1));
      ASSERT_GT(first.height(), 0);
      EXPECT_EQ(f.list.DrawnItemHeight, (second.top() - first.top()) * 15);
      if (pictures) EXPECT_GE(f.list.DrawnItemHeight, 16 * 15);
      else EXPECT_LT(f.list.DrawnItemHeight, 16 * 15);
    });
    user.Run([&] {
      f.Show();
      renderer.Sync();
    });
  }
}

// A list's selected item is shown selected, in the list's own selection
// colours with the focus and without; by default in the screen's highlight.
TEST_F(RendererTest, AListsSelectedItemIsDrawnInItsSelectionColours) {
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "own colours" : "the screen's");
    ResetRuntime();
    ScriptedUser user;
    Renderer renderer;
    ListForm f;
    if (own) {
      f.list.SelBackColor = RGB(0, 0, 100);
      f.list.SelForeColor = RGB(250, 250, 250);
    }
    f.list.SetListIndex(1);
    user.Do("shown", [&] {
      auto* l = static_cast<QListWidget*>(renderer.Widget(f.list));
      ASSERT_NE(l, nullptr);
      // The screen's selection lost (as a press that became a drag may lose
      // it): the list's ListIndex is shown selected again.
      l->clearSelection();
      renderer.Sync();
      ASSERT_TRUE(l->item(1)->isSelected());
      EXPECT_EQ(l->selectedItems().size(), 1);
      for (const bool focus : {true, false}) {
        if (focus) l->setFocus();
        else l->clearFocus();
        QApplication::processEvents();
        const QRect r = l->visualItemRect(l->item(1));
        const QImage shown = l->viewport()->grab().toImage();
        const QColor at = shown.pixelColor(r.right() - 2, r.center().y());
        EXPECT_EQ(at == QColor(0, 0, 100), own) << (focus ? "with" : "without") << " the focus";
        if (!own) continue;
        // The text of the selected item: near-white strokes on the dark row.
        bool text = false;
        for (int x = r.left(); x < r.right() && !text; ++x)
          for (int y = r.top(); y <= r.bottom() && !text; ++y) text = shown.pixelColor(x, y).red() > 200;
        EXPECT_TRUE(text) << (focus ? "with" : "without") << " the focus";
      }
    });
    user.Run([&] {
      f.Show();
      renderer.Sync();
    });
  }
}

// The trees with sixty more nodes under the source's root than its height
// shows.
struct LongTreeForm : TreeForm {
  LongTreeForm() {
    for (int i = 0; i < 60; ++i) source.Add("root", tvwChild, "n" + std::to_string(i), "Node " + std::to_string(i));
  }
};

TEST_F(RendererTest, TheScrollBarsOfATreeScrollIt) {
  ScriptedUser user;
  Renderer renderer;
  LongTreeForm f;
  f.Show();
  renderer.Sync();
  auto* tree = static_cast<QTreeWidget*>(renderer.Widget(f.source));
  QScrollBar* bar = tree->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  GetJournal().Clear();
  // A click below the handle pages down.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() - 20));
  EXPECT_GT(bar->value(), 0);
  EXPECT_THAT(GetJournal().Events(), IsEmpty());
}

// A tree's drop target is drawn as the selection is, in the highlight's
// colours, while it is set, and the selection is drawn plain meanwhile;
// with no drop target the selection is drawn again.
TEST_F(RendererTest, ATreesDropTargetIsDrawnHighlightedWhileItIsSet) {
  Renderer renderer;
  TreeForm f;
  f.target.SetSelectedItem(&f.target.Item("atarget"));
  f.Show();
  renderer.Sync();
  auto* tree = static_cast<QTreeWidget*>(renderer.Widget(f.target));
  auto item = [&](const std::string& key) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if ((*it)->data(0, Qt::UserRole).toString().toStdString() == key) return *it;
    return static_cast<QTreeWidgetItem*>(nullptr);
  };
  // The colour drawn at the right end of the node's row, past its text.
  auto drawn = [&](const std::string& key) {
    const QRect row = tree->visualItemRect(item(key));
    return tree->viewport()->grab().toImage().pixelColor(row.right() - 3, row.center().y());
  };
  const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
  ASSERT_NE(item("btarget"), nullptr);
  EXPECT_NE(drawn("btarget"), highlight);
  EXPECT_TRUE(item("atarget")->isSelected());
  f.target.SetDropHighlight(&f.target.Item("btarget"));
  renderer.Sync();
  EXPECT_EQ(drawn("btarget"), highlight);
  EXPECT_EQ(item("btarget")->foreground(0).color(),
            QApplication::palette().color(QPalette::Active, QPalette::HighlightedText));
  EXPECT_FALSE(item("atarget")->isSelected());
  EXPECT_NE(drawn("atarget"), highlight);
  f.target.SetDropHighlight(nullptr);
  renderer.Sync();
  EXPECT_NE(drawn("btarget"), highlight);
  EXPECT_TRUE(item("atarget")->isSelected());
  EXPECT_EQ(tree->currentItem(), item("atarget"));
}

// A node that asks to be in view is scrolled to, and the tree keeps its
// place when it is built anew for a changed text.
TEST_F(RendererTest, ATreeScrollsToTheNodeThatAsksToBeInView) {
  Renderer renderer;
  LongTreeForm f;
  f.Show();
  renderer.Sync();
  auto* tree = static_cast<QTreeWidget*>(renderer.Widget(f.source));
  auto inView = [&](const std::string& key) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if ((*it)->data(0, Qt::UserRole).toString().toStdString() == key)
        return tree->viewport()->rect().contains(tree->visualItemRect(*it));
    return false;
  };
  ASSERT_FALSE(inView("n50"));
  f.source.Item("n50").EnsureVisible();
  renderer.Sync();
  EXPECT_TRUE(inView("n50"));
  f.source.Item("n1").Text = "Node one";
  renderer.Sync();
  EXPECT_TRUE(inView("n50"));
  // Scrolled by its bar, it stays where it was put until a node asks again.
  tree->verticalScrollBar()->setValue(0);
  renderer.Sync();
  EXPECT_FALSE(inView("n50"));
  f.source.Item("n50").EnsureVisible();
  renderer.Sync();
  EXPECT_TRUE(inView("n50"));
}

// In a tree scrolled down the model counts its rows from the one shown at
// the top (TopRow): a drag begins on the node under the pointer, and the
// press is inside the tree.
TEST_F(RendererTest, ANodeOfAScrolledTreeIsFoundUnderThePointer) {
  ScriptedUser user;
  Renderer renderer;
  LongTreeForm f;
  user.Do("scrolled down", [&] {
        f.source.Item("n50").EnsureVisible();
        renderer.Sync();
        EXPECT_GT(f.source.TopRow, 0);
        EXPECT_EQ(f.source.FirstVisible(), f.source.VisibleNodes()[static_cast<std::size_t>(f.source.TopRow)]);
      })
      .Do("drag", [&] { DragNodeThroughQt(renderer, f.source, "n50", f.target, "btarget"); });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
  EXPECT_THAT(f.seen, ElementsAre("drop n50 on btarget"));
}

// A tree's items are dragged with the right button as with the left: the
// moves with it held are the tree's MouseMove with button 2, and its
// release over the tree drops there, without the right click's MouseUp.
TEST_F(RendererTest, ATreesItemIsDraggedWithTheRightButton) {
  ScriptedUser user;
  Renderer renderer;
  TreeForm f;
  std::vector<std::string> seen;
  f.target.MouseMove += [&](int button, int, Twips x, Twips y) {
    if (button != vbRightButton || DragSource()) return;
    if (Node* n = f.target.HitTest(x, y)) {
      f.target.SetSelectedItem(n);
      f.target.Drag(vbBeginDrag);
    }
  };
  f.target.MouseUp += [&](int button, int, Twips, Twips) { seen.push_back("up " + std::to_string(button)); };
  f.target.DragDrop += [&](Control& from, Twips x, Twips y) {
    if (&from == &f.target) seen.push_back("drop " + f.target.SelectedItem()->Key() + " on " + TreeForm::Key(f.target, x, y));
  };
  user.Do("drag", [&] { DragNodeThroughQt(renderer, f.target, "atarget", f.target, "ctarget", Qt::RightButton); });
  user.Run([&] {
    f.Show();
    renderer.Sync();
  });
  EXPECT_THAT(seen, ElementsAre("drop atarget on ctarget"));
}

// Types `text` into `w` a character at a time, as a keyboard with an input
// method sends it: each key press carries its character as text.
void TypeThroughQt(QWidget* w, const QString& text) {
  for (int i = 0; i < text.size(); ++i) {
    QString ch = text.mid(i, text.at(i).isHighSurrogate() ? 2 : 1);
    if (ch.size() == 2) ++i;
    const Qt::Key key = ch.size() == 1 && ch.at(0).unicode() < 127 ? static_cast<Qt::Key>(ch.at(0).toUpper().unicode())
                                                                    : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, w, key, ch, Qt::NoModifier);
  }
}

TEST_F(RendererTest, TypedCharactersBeyondAsciiAreKeptWhole) {
  for (const char* typed : {"A\u00e9\u00e4B\u20acC", "\u65e5\u672c", "x\U0001d11ey"}) {
    std::vector<std::string> scripted, through_qt;
    std::string scripted_text;
    {
      ResetRuntime();
      ScriptedUser user;
      EntryForm f;
      user.Click(f.name).Type(typed);
      user.Run([&] { f.Show(); });
      scripted = GetJournal().Events();
      scripted_text = f.name.Text();
    }
    ResetRuntime();
    {
      ScriptedUser user;
      Renderer renderer;
      EntryForm f;
      user.Do("click", [&] { QTest::mouseClick(renderer.Widget(f.name), Qt::LeftButton); })
          .Do("type", [&] { TypeThroughQt(renderer.Widget(f.name), QString::fromUtf8(typed)); });
      user.Run([&] {
        f.Show();
        renderer.Sync();
      });
      through_qt = GetJournal().Events();
      EXPECT_EQ(f.name.Text(), typed);
      renderer.Sync();
      EXPECT_EQ(static_cast<QLineEdit*>(renderer.Widget(f.name))->text(), QString::fromUtf8(typed));
    }
    EXPECT_EQ(scripted_text, typed);
    EXPECT_EQ(through_qt, scripted) << typed;
  }
}

TEST_F(RendererTest, ScreenshotWritesAPngOfEachWindow) {
  ScriptedUser user;
  Renderer renderer;
  EntryForm f;
  f.Show();
  platform::testing::TempDir dir;
  auto files = renderer.Screenshot(dir.path(), "001");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename(), "001-entry.png");
  QImage image(QString::fromStdString(files[0].string()));
  EXPECT_EQ(image.size(), renderer.Window(f)->size());
}


// The first row of pixels from the top, in column `x`, that differs from
// the top pixel of that column; -1 for none.
int FirstDrawnRow(const QImage& image, int x) {
  const QRgb background = image.pixel(x, 0);
  for (int y = 1; y < image.height(); ++y)
    if (image.pixel(x, y) != background) return y;
  return -1;
}

// A frame's edge runs through the middle of its caption, above the first
// row of what the design places in it (a check box just below the caption
// stands inside the frame, not on its line).
TEST_F(RendererTest, AFramesEdgeRunsThroughItsCaptionAboveItsFirstRow) {
  ScriptedUser user;
  Renderer renderer;
  Form f("OPTIONS");
  Frame group{&f, "group"};
  CheckBox verbose{&f, "verbose"};
  Frame bare{&f, "bare"};
  CheckBox inner{&f, "inner"};
  f.SetClientSize(6000, 3600);
  group.Move(120, 120, 3600, 1200);
  group.Caption = "Set Options On";
  verbose.SetContainer(&group);
  verbose.Move(150, 165, 1500, 255);
  verbose.Caption = "&Verbose";
  bare.Move(120, 1800, 3600, 1200);
  inner.SetContainer(&bare);
  inner.Move(150, 120, 1500, 255);
  inner.Caption = "Inner";
  f.Show();
  renderer.Sync();
  for (auto [frame, child] : {std::pair<Frame*, CheckBox*>{&group, &verbose}, {&bare, &inner}}) {
    QWidget* w = renderer.Widget(*frame);
    ASSERT_NE(w, nullptr);
    const QImage image = w->grab().toImage();
    // Right of the caption and of the child: only the edge is drawn there.
    const int edge = FirstDrawnRow(image, image.width() - 4);
    EXPECT_EQ(edge, w->property(kFrameEdgeTop).toInt()) << frame->name();
    EXPECT_GE(edge, 0) << frame->name();
    EXPECT_LT(edge, renderer.Widget(*child)->geometry().top()) << frame->name();
  }
  EXPECT_THAT(CheckLayout(renderer.Window(f), {}), IsEmpty());
}

// The inked rows of a widget's drawing: the first and last rows darker
// than its top left pixel, and the columns inked in its last row.
struct Ink {
  int top = -1, bottom = -1, left = -1, right = -1;
};
Ink InkOf(const QImage& image) {
  const int background = qGray(image.pixel(0, 0));
  Ink ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < background - 64) {
        if (ink.top < 0) ink.top = y;
        if (y > ink.bottom) ink.bottom = y, ink.left = x, ink.right = x;
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
      }
  return ink;
}

// A label draws its access key underlined, as buttons do, and keeps its
// text without the mark; Alt with the key sends the focus to the control
// that follows the label in the tab order.
TEST_F(RendererTest, ALabelUnderlinesItsAccessKeyWhichFocusesTheNextControl) {
  ScriptedUser user;
  Renderer renderer;
  Form f("LIBRARY");
  CommandButton ok{&f, "ok"};
  Label node_label{&f, "node_label"};
  TextBox node{&f, "node"};
  Label user_label{&f, "user_label"};
  TextBox user_name{&f, "user_name"};
  f.SetClientSize(6000, 2400);
  node_label.Move(120, 120, 1200, 255);
  node_label.Caption = "&Node:";
  node.Move(1440, 120, 2400, 315);
  user_label.Move(120, 600, 1200, 255);
  user_label.Caption = "&Username:";
  user_name.Move(1440, 600, 2400, 315);
  ok.Move(120, 1500, 1200, 375);
  ok.Caption = "OK";
  ok.TabIndex = 0;
  node_label.TabIndex = 1;
  node.TabIndex = 2;
  user_label.TabIndex = 3;
  user_name.TabIndex = 4;
  f.Show();
  renderer.Sync();
  auto* label = qobject_cast<QLabel*>(renderer.Widget(node_label));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Node:");
  // The same text drawn without the mark, beside it: only the underline
  // below the first letter differs.
  QLabel plain;
  plain.setFont(label->font());
  plain.setPalette(label->palette());
  plain.setAlignment(label->alignment());
  plain.setText(label->text());
  plain.resize(label->size());
  const Ink marked = InkOf(label->grab().toImage()), unmarked = InkOf(plain.grab().toImage());
  ASSERT_GE(unmarked.bottom, 0);
  EXPECT_GT(marked.bottom, unmarked.bottom) << "no underline below the text";
  EXPECT_EQ(marked.top, unmarked.top);
  EXPECT_LT(marked.right - marked.left + 1, label->fontMetrics().horizontalAdvance("No"))
      << "the underline is not the first letter's";

  QWidget* window = renderer.Window(f);
  QTest::mouseClick(renderer.Widget(ok), Qt::LeftButton);
  ASSERT_EQ(f.ActiveControl(), &ok);
  struct Row {
    Qt::Key key;
    Control* focused;
  };
  for (const Row& r : {Row{Qt::Key_U, &user_name}, Row{Qt::Key_N, &node}}) {
    QTest::keyClick(window->focusWidget(), r.key, Qt::AltModifier);
    renderer.Sync();
    EXPECT_EQ(f.ActiveControl(), r.focused) << r.focused->name();
    EXPECT_EQ(window->focusWidget(), renderer.Widget(*r.focused)) << r.focused->name();
  }
}

// A file dialog's types are shown by the names the program gives them,
// with their patterns once: a name that already ends with its patterns
// gets them no second time.
TEST_F(RendererTest, AFileDialogShowsEachTypeByItsName) {
  Renderer renderer;
  WindowUser user(renderer);
  for (int flags : {0, kFileReadOnly}) {
    FileDialogRequest request;
    request.title = "Open";
    request.filter = "Text Files (*.txt)|*.txt|All Files|*.*|Sources|*.cpp;*.h";
    request.flags = flags;
    QStringList shown, filters;
    bool seen = false;
    std::function<void()> look = [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        QTimer::singleShot(10, look);
        return;
      }
      seen = true;
      filters = dialog->nameFilters();
      if (auto* types = dialog->findChild<QComboBox*>("fileTypeCombo"))
        for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
      dialog->reject();
    };
    QTimer::singleShot(0, look);
    EXPECT_FALSE(user.AnswerFileDialog(request));
    ASSERT_TRUE(seen) << flags;
    const std::string expected = "Text Files (*.txt);;All Files (*.*);;Sources (*.cpp *.h)";
    EXPECT_EQ(filters.join(";;").toStdString(), expected) << flags;
    EXPECT_EQ(shown.join(";;").toStdString(), expected) << flags;
  }
}

}  // namespace
}  // namespace platform::forms::qt
