// What a desktop user expects of the windows, with real key and mouse events
// (offscreen): the keys of an open list stay in the list, Alt with a menu's
// access key and F10 open the menu bar's menus, shapes and lines are drawn
// in their colours and styles, a modal window belongs to the window that
// opened it, and a click on a field focuses and edits that field. On a
// display of its own with a window manager (Xvfb and openbox, where
// installed): a help page comes in front of a maximised window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "design/builder/app/tests/x_display.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/menu.h"
#include "platform/forms/qt/renderer.h"
#include "platform/forms/user.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace platform::forms::qt {
namespace {

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication(true);
    ResetRuntime();
  }
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    ResetRuntime();
  }
};

// A key at the keyboard as Qt gives it: to the open popup's focus, else to
// the widget that has the window's focus (`focused`).
void Press(QWidget* focused, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* to = QApplication::activePopupWidget();
  if (to && to->focusWidget()) to = to->focusWidget();
  QTest::keyClick(to ? to : focused, key, mods);
}

bool PopupShown() {
  return QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000);
}
bool PopupGone() {
  return QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000);
}

// A window with a list to choose from, a default and a cancel button and
// menus; Alt+F is its Fetch button's.
struct Chooser : Form {
  ComboBox kind{this, "kind"};
  TextBox note{this, "note"};
  CommandButton ok{this, "ok"};
  CommandButton cancel{this, "cancel"};
  CommandButton fetch{this, "fetch"};
  MenuItem file{this, "file_menu", nullptr, "&File"};
  MenuItem open{this, "open_item", &file, "&Open"};
  MenuItem edit{this, "edit_menu", nullptr, "&Edit"};
  MenuItem copy{this, "copy_item", &edit, "&Copy"};
  int oks = 0, cancels = 0, fetches = 0;
  Chooser() : Form("chooser") {
    Caption = "Chooser";
    SetClientSize(4800, 2400);
    kind.Move(120, 120, 2400, 315);
    for (const char* k : {"Char", "Date", "Number"}) kind.AddItem(k);
    note.Move(120, 600, 2400, 315);
    ok.Move(120, 1800, 1200, 375);
    ok.Caption = "OK";
    ok.Default = true;
    cancel.Move(1440, 1800, 1200, 375);
    cancel.Caption = "Cancel";
    cancel.Cancel = true;
    fetch.Move(2760, 1800, 1200, 375);
    fetch.Caption = "&Fetch";
    ok.Click += [this] { ++oks; };
    cancel.Click += [this] { ++cancels; };
    fetch.Click += [this] { ++fetches; };
  }
};

// Opening the list by its arrow raises DropDown first: the box has the
// focus, and the list shows what the event has put into it.
TEST_F(DesktopTest, OpeningAListRaisesDropDownBeforeItShows) {
  ResetRuntime();
  ScriptedUser user;
  Renderer renderer;
  Chooser f;
  int drops = 0;
  f.kind.DropDown += [&] {
    ++drops;
    f.kind.Clear();
    for (const char* k : {"Red", "Blue"}) f.kind.AddItem(k);
  };
  f.Show();
  f.note.SetFocus();
  renderer.Sync();
  auto* combo = qobject_cast<QComboBox*>(renderer.Widget(f.kind));
  ASSERT_NE(combo, nullptr);
  QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, QPoint(combo->width() - 8, combo->height() / 2));
  ASSERT_TRUE(PopupShown());
  EXPECT_EQ(drops, 1);
  EXPECT_TRUE(f.kind.HasFocus());
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), "Red");
  Press(combo, Qt::Key_Escape);
  EXPECT_TRUE(PopupGone());
  f.Unload();
}

TEST_F(DesktopTest, EscapeEnterAndTheArrowsInAnOpenListStayInTheList) {
  // A combo box with an edit field, and a drop-down list.
  for (int style : {0, 2}) {
    SCOPED_TRACE("Style " + std::to_string(style));
    ResetRuntime();
    ScriptedUser user;
    Renderer renderer;
    Chooser f;
    f.kind.Style = style;
    f.Show();
    renderer.Sync();
    auto* combo = qobject_cast<QComboBox*>(renderer.Widget(f.kind));
    ASSERT_NE(combo, nullptr);
    // Opened by a click on its arrow.
    QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, QPoint(combo->width() - 8, combo->height() / 2));
    ASSERT_TRUE(PopupShown());
    Press(combo, Qt::Key_Escape);
    EXPECT_TRUE(PopupGone());
    EXPECT_EQ(f.cancels, 0) << "Escape in the list pressed the window's cancel button";
    EXPECT_TRUE(f.Loaded());
    EXPECT_EQ(f.kind.ListIndex(), -1);

    // The arrows move in the list and Enter chooses there.
    combo->showPopup();
    ASSERT_TRUE(PopupShown());
    Press(combo, Qt::Key_Home);
    Press(combo, Qt::Key_Down);
    Press(combo, Qt::Key_Down);
    Press(combo, Qt::Key_Return);
    EXPECT_TRUE(PopupGone());
    EXPECT_EQ(f.oks, 0) << "Enter in the list pressed the window's default button";
    EXPECT_EQ(f.kind.ListIndex(), 2);
    EXPECT_EQ(f.kind.Text(), "Number");
    renderer.Sync();
    EXPECT_EQ(combo->currentIndex(), 2);

    // With the list closed the keys are the window's again.
    Press(style == 0 ? static_cast<QWidget*>(combo->lineEdit()) : combo, Qt::Key_Escape);
    EXPECT_EQ(f.cancels, 1);
    f.Unload();
  }
}

TEST_F(DesktopTest, AltWithAMenusAccessKeyAndF10OpenTheMenuBarsMenus) {
  ScriptedUser user;
  Renderer renderer;
  Chooser f;
  f.Show();
  renderer.Sync();
  auto* window = qobject_cast<QMainWindow*>(renderer.Window(f));
  ASSERT_NE(window, nullptr);
  QMenu* file = window->findChild<QAction*>("chooser.file_menu")->menu();
  QMenu* edit = window->findChild<QAction*>("chooser.edit_menu")->menu();
  QWidget* note = renderer.Widget(f.note);
  QTest::mouseClick(note, Qt::LeftButton);
  ASSERT_EQ(f.ActiveControl(), &f.note);

  Press(note, Qt::Key_E, Qt::AltModifier);
  ASSERT_TRUE(PopupShown()) << "Alt+E opened no menu";
  EXPECT_EQ(QApplication::activePopupWidget(), edit);
  // Down and Enter choose its first item; the menu's Click came as it opened.
  Press(note, Qt::Key_Down);
  Press(note, Qt::Key_Return);
  EXPECT_TRUE(PopupGone());
  EXPECT_THAT(GetJournal().Events(), ::testing::IsSupersetOf({"chooser.edit_menu.Click", "chooser.copy_item.Click"}));

  // F10 opens the first menu; Escape closes it, and the window stays.
  Press(note, Qt::Key_F10);
  ASSERT_TRUE(PopupShown()) << "F10 opened no menu";
  EXPECT_EQ(QApplication::activePopupWidget(), file);
  Press(note, Qt::Key_Escape);
  EXPECT_TRUE(PopupGone());
  EXPECT_EQ(f.cancels, 0);

  // A control's access key is the control's, not the menu bar's.
  renderer.Sync();
  Press(note, Qt::Key_F, Qt::AltModifier);
  EXPECT_EQ(f.fetches, 1);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Marks in three colours, a hatched box and a diagonal line.
struct Marks : Form {
  Shape done{this, "done"};
  Shape current{this, "current"};
  Shape oval{this, "oval"};
  Shape hatched{this, "hatched"};
  LineControl line{this, "line"};
  Label hint{this, "hint"};
  Marks() : Form("marks") {
    SetClientSize(6000, 3000);
    done.Move(120, 120, 600, 600);
    done.FillStyle = 0;
    done.FillColor = RGB(0, 255, 0);
    done.BorderColor = RGB(0, 0, 255);
    done.BorderWidth = 3;
    current.Move(960, 120, 600, 600);
    current.FillStyle = 0;
    current.FillColor = RGB(255, 255, 0);
    oval.Move(1800, 120, 900, 600);
    oval.ShapeKind = 2;
    oval.FillStyle = 0;
    oval.FillColor = RGB(255, 0, 0);
    hatched.Move(2880, 120, 600, 600);
    hatched.BackColor = RGB(255, 255, 255);  // shows through the lines
    hatched.FillStyle = 6;                   // a cross hatch
    hatched.FillColor = RGB(0, 0, 0);
    line.X1 = 120, line.Y1 = 1200, line.X2 = 1620, line.Y2 = 2700;
    line.BorderColor = RGB(255, 0, 0);
    line.BorderWidth = 2;
    hint.Move(2880, 1200, 2400, 255);
    hint.Caption = "Marked";
    hint.ForeColor = RGB(255, 0, 0);
  }
};

TEST_F(DesktopTest, ShapesAndLinesAreDrawnInTheirColoursAndStyles) {
  ScriptedUser user;
  Renderer renderer;
  Marks f;
  f.Show();
  renderer.Sync();
  auto image = [&](Control& c) { return renderer.Widget(c)->grab().toImage(); };
  auto middle = [&](Control& c) {
    const QImage i = image(c);
    return i.pixelColor(i.width() / 2, i.height() / 2);
  };
  EXPECT_EQ(middle(f.done), QColor(0, 255, 0));
  EXPECT_EQ(image(f.done).pixelColor(1, 20), QColor(0, 0, 255)) << "no border in its colour";
  EXPECT_EQ(middle(f.current), QColor(255, 255, 0));
  EXPECT_EQ(middle(f.oval), QColor(255, 0, 0));
  // An oval: its corners are not filled.
  EXPECT_NE(image(f.oval).pixelColor(2, 2), QColor(255, 0, 0));
  // A hatch shows both its lines and the back colour between them.
  std::set<QRgb> hatch;
  const QImage h = image(f.hatched);
  for (int x = 4; x < h.width() - 4; ++x) hatch.insert(h.pixel(x, h.height() / 2 + 1) & 0xffffff);
  EXPECT_TRUE(hatch.count(0x000000) && hatch.count(0xffffff)) << hatch.size();
  // The line runs corner to corner of its box.
  const QImage l = image(f.line);
  EXPECT_EQ(l.pixelColor(l.width() / 2, l.height() / 2), QColor(255, 0, 0));
  EXPECT_NE(l.pixelColor(l.width() - 3, 2), QColor(255, 0, 0));
  EXPECT_EQ(static_cast<QLabel*>(renderer.Widget(f.hint))->palette().color(QPalette::WindowText), QColor(255, 0, 0));

  // A mark that code colours anew is drawn anew.
  f.current.FillColor = RGB(0, 255, 0);
  renderer.Sync();
  EXPECT_EQ(middle(f.current), QColor(0, 255, 0));
}

// Two button rows in one place, one in front of the other.
struct TwoRows : Form {
  Panel3D back{this, "back"};
  Panel3D front{this, "front"};
  CommandButton hidden{this, "hidden"};
  CommandButton shown{this, "shown"};
  TwoRows() : Form("two_rows") {
    SetClientSize(4800, 1200);
    for (Panel3D* p : {&back, &front}) p->Move(60, 300, 4680, 480);
    hidden.SetContainer(&back);
    hidden.Move(60, 60, 1200, 330);
    hidden.Caption = "Hidden";
    shown.SetContainer(&front);
    shown.Move(2400, 60, 1200, 330);
    shown.Caption = "Shown";
    front.ZOrder(vbBringToFront);
  }
};

TEST_F(DesktopTest, APanelInFrontCoversThePanelBehindIt) {
  ScriptedUser user;
  Renderer renderer;
  TwoRows f;
  f.Show();
  renderer.Sync();
  const QImage window = renderer.Client(f)->grab().toImage();
  // Where the button of the panel behind lies, the panel in front shows
  // its plain surface.
  const QRect behind(renderer.Widget(f.hidden)->mapTo(renderer.Client(f), QPoint()), renderer.Widget(f.hidden)->size());
  std::set<QRgb> colours;
  for (int y = behind.top(); y <= behind.bottom(); ++y)
    for (int x = behind.left(); x <= behind.right(); ++x) colours.insert(window.pixel(x, y));
  EXPECT_EQ(colours.size(), 1u) << "the button behind shows through the panel in front";
}

TEST_F(DesktopTest, AModalWindowBelongsToTheWindowThatOpenedIt) {
  ScriptedUser user;
  Renderer renderer;
  Marks main_window;
  Chooser dialog;
  QWindow* parent = nullptr;
  user.Do("look", [&] {
    renderer.Sync();
    QWidget* w = renderer.Window(dialog);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->windowHandle(), nullptr);
    parent = w->windowHandle()->transientParent();
    // A click on the window below leaves the modal window in front.
    QTest::mouseClick(renderer.Client(main_window), Qt::LeftButton);
    renderer.Sync();
    EXPECT_EQ(ActiveForm(), &dialog);
    dialog.Unload();
  });
  user.Run([&] {
    main_window.Show();
    renderer.Sync();
    dialog.Show(vbModal);
  });
  ASSERT_NE(renderer.Window(main_window), nullptr);
  EXPECT_EQ(parent, renderer.Window(main_window)->windowHandle());
}

// A sign-in window: a data set box with an edit field, and a user name
// field on its sunken panel.
struct SignIn : Form {
  ComboBox dataset{this, "dataset"};
  Panel3D pan_user{this, "pan_user"};
  TextBox user{this, "user"};
  SignIn() : Form("sign_in") {
    SetClientSize(4800, 1800);
    dataset.Move(1200, 120, 2400, 315);
    pan_user.Move(1200, 600, 2400, 315);
    user.SetContainer(&pan_user);
    user.Move(0, 0, 2400, 315);
  }
};

TEST_F(DesktopTest, AClickOnAFieldFocusesAndEditsItWhereverTheClickBeforeLanded) {
  // The clicks before: on the data set box's edit field, and on its rim
  // beside the edit field, which the box itself takes.
  for (bool rim : {false, true}) {
    SCOPED_TRACE(rim ? "on the rim" : "in the edit field");
    ResetRuntime();
    ScriptedUser scripted;
    Renderer renderer;
    SignIn f;
    f.Show();
    renderer.Sync();
    auto* combo = qobject_cast<QComboBox*>(renderer.Widget(f.dataset));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->lineEdit(), nullptr);
    if (rim) QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    else QTest::mouseClick(combo->lineEdit(), Qt::LeftButton, Qt::NoModifier, combo->lineEdit()->rect().center());
    renderer.Sync();
    EXPECT_EQ(f.ActiveControl(), &f.dataset);

    QWidget* field = renderer.Widget(f.user);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
    renderer.Sync();
    EXPECT_EQ(f.ActiveControl(), &f.user) << "the click on the user name field did not reach it";
    QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : field, "admin");
    renderer.Sync();
    EXPECT_EQ(f.user.Text(), "admin");
    EXPECT_EQ(f.dataset.Text(), "");
    for (const std::string& e : GetJournal().Events())
      EXPECT_EQ(e.rfind("sign_in.Mouse", 0), std::string::npos) << "the form took a click: " << e;
    f.Unload();
  }
}

// A modeless window owned by another stays in front of it, also when the
// owner's window is made after it.
TEST_F(DesktopTest, AnOwnedWindowBelongsToItsOwner) {
  ScriptedUser user;
  Renderer renderer;
  Marks main_window;
  TwoRows owned;
  owned.SetOwnerForm(&main_window);
  owned.Show();
  renderer.Sync();
  main_window.Show();
  renderer.Sync();
  QWidget* w = renderer.Window(owned);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->windowHandle(), nullptr);
  ASSERT_NE(renderer.Window(main_window), nullptr);
  EXPECT_EQ(w->windowHandle()->transientParent(), renderer.Window(main_window)->windowHandle());
  owned.Unload();
  main_window.Unload();
}

// A window of a colour of its own shows it behind its controls; a window of
// the system's colour keeps the style's.
TEST_F(DesktopTest, AWindowsOwnColourIsItsBackground) {
  ScriptedUser user;
  Renderer renderer;
  TwoRows grey, plain;
  grey.BackColor = 0x00C0C0C0;
  grey.Show();
  plain.Show();
  renderer.Sync();
  const QImage shown = renderer.Client(grey)->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(2, 2)), QColor(192, 192, 192));
  EXPECT_FALSE(renderer.Client(plain)->autoFillBackground());
  grey.Unload();
  plain.Unload();
}

// A multi-line box without a border shows no frame and the colour of what
// lies behind it; one with a border keeps its frame.
struct TwoTexts : Form {
  TextBox plain{this, "plain"};
  TextBox framed{this, "framed"};
  TwoTexts() : Form("two_texts") {
    SetClientSize(4800, 2400);
    for (TextBox* t : {&plain, &framed}) t->MultiLine = true;
    plain.BorderStyle = 0;
    plain.BackColor = vbButtonFace;
    plain.Move(60, 60, 4680, 1000);
    framed.Move(60, 1200, 4680, 1000);
  }
};

TEST_F(DesktopTest, ATextBoxWithoutABorderHasNoFrame) {
  ScriptedUser user;
  Renderer renderer;
  TwoTexts f;
  f.Show();
  renderer.Sync();
  auto* plain = qobject_cast<QPlainTextEdit*>(renderer.Widget(f.plain));
  auto* framed = qobject_cast<QPlainTextEdit*>(renderer.Widget(f.framed));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(framed, nullptr);
  EXPECT_EQ(plain->frameShape(), QFrame::NoFrame);
  EXPECT_NE(framed->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(plain->palette().color(QPalette::Base), renderer.Client(f)->palette().color(QPalette::Window));
  f.Unload();
}

// A frame whose Help menu opens its help file's contents.
struct HelpFrame : MdiForm {
  MenuItem help{this, "help_menu", nullptr, "&Help"};
  MenuItem contents{this, "contents_item", &help, "&Contents"};
  HelpFrame() : MdiForm("help_frame") {
    Caption = "Frame";
    contents.Click += [] { ShowHelp("FRAMEHELP.HLP", 10); };
  }
};

// On an X display, the windows that the root window's property `name`
// lists (the window manager's active window; its windows from the bottom
// up), read with xprop; nullopt off X or without xprop.
std::optional<std::vector<unsigned long>> RootWindows(const char* name) {
  if (!std::getenv("DISPLAY") || QGuiApplication::platformName() != "xcb") return std::nullopt;
  std::filesystem::path xprop;
  std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string dir; xprop.empty() && std::getline(path, dir, ':');)
    if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / "xprop")) xprop = std::filesystem::path(dir) / "xprop";
  if (xprop.empty()) return std::nullopt;
  platform::testing::TempDir tmp;
  platform::testing::RunOptions options;
  options.limit = std::chrono::seconds(30);
  const platform::testing::ProgramResult r =
      platform::testing::RunProgram({xprop.string(), "-root", "-notype", name}, tmp.path(), options);
  if (r.rc != 0) return std::nullopt;
  // "NAME: window id # 0x200007, 0x400003"
  std::vector<unsigned long> windows;
  const std::size_t hash = r.out.find('#');
  std::stringstream in(hash == std::string::npos ? "" : r.out.substr(hash + 1));
  for (std::string id; std::getline(in, id, ',');) windows.push_back(std::strtoul(id.c_str(), nullptr, 0));
  return windows;
}

std::string Ids(const std::optional<std::vector<unsigned long>>& windows) {
  if (!windows) return "(not read)";
  std::string out;
  for (unsigned long w : *windows) out += (out.empty() ? "" : " ") + std::to_string(w);
  return out;
}

// Help asked for from a maximised window: the help window comes in front of
// it and is the window the keys go to, and stays so while the program's
// events run and its windows are drawn again (as a person who asked for
// help expects, not hidden behind the window they asked from).
TEST_F(DesktopTest, AHelpPageComesInFrontOfAMaximisedWindowAndTakesTheKeys) {
  if (builder_app::testing::RanOnOwnDisplay(std::chrono::seconds(120))) return;
  Renderer renderer;
  WindowUser person(renderer);
  HelpFrame frame;
  frame.SetWindowState(vbMaximized);
  frame.Show();
  renderer.Sync();
  QWidget* main = renderer.Window(frame);
  ASSERT_NE(main, nullptr);
  // Once the window manager shows it maximised and active.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        renderer.WaitOnce(20);
        return main->isMaximized() && QApplication::activeWindow() == main;
      },
      30000));
  auto* item = main->findChild<QAction*>("help_frame." + QString::fromStdString(frame.contents.DisplayName()));
  ASSERT_NE(item, nullptr);
  item->trigger();
  renderer.Sync();
  QWidget* help = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "help_viewer" && w->isVisible()) help = w;
  ASSERT_NE(help, nullptr);
  // In front and active: for Qt, and on an X display for the window manager
  // (its active window, and the topmost of the two).
  auto in_front = [&] {
    if (!help->isVisible() || QApplication::activeWindow() != help) return false;
    const std::optional<std::vector<unsigned long>> active = RootWindows("_NET_ACTIVE_WINDOW");
    const std::optional<std::vector<unsigned long>> stacking = RootWindows("_NET_CLIENT_LIST_STACKING");
    if (!active || !stacking) return true;
    auto at = [&](const QWidget* w) {
      return std::find(stacking->begin(), stacking->end(), static_cast<unsigned long>(w->winId())) - stacking->begin();
    };
    return *active == std::vector<unsigned long>{static_cast<unsigned long>(help->winId())} &&
           at(help) < static_cast<long>(stacking->size()) && at(help) > at(main);
  };
  // So over ten rounds of the program's events and drawing in a row.
  int rounds = 0;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        renderer.WaitOnce(20);
        rounds = in_front() ? rounds + 1 : 0;
        return rounds >= 10;
      },
      30000))
      << "active: " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none")
      << "; for the window manager " << Ids(RootWindows("_NET_ACTIVE_WINDOW")) << ", from the bottom up "
      << Ids(RootWindows("_NET_CLIENT_LIST_STACKING")) << "; the help window " << help->winId() << ", the frame "
      << main->winId();
  help->close();
  frame.Unload();
}

}  // namespace
}  // namespace platform::forms::qt
