// Timers and waits, MDI frames, dialogs, printer, clipboard and the other
// program-wide objects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/printer.h"
#include "platform/forms/tree.h"
#include "platform/forms/tests/fixture.h"
#include "platform/testing/testing.h"

namespace platform::forms {
namespace {

using ::testing::ElementsAre;
using FormsWindows = FormsFixture;

// The start-up's splash: the frame's Load sets the timer and shows the
// splash modally; the first tick closes it.
struct Splash : Form {
  Timer title_timer{this, "title_timer"};
  Label version{this, "version"};
  Splash() : Form("start_form") {
    LoadEvent += [this] {
      Left = (Screen().Width - Width) / 2;
      Top = (Screen().Height - Height) / 2;
    };
    title_timer.TimerEvent += [this] {
      Screen().SetMousePointer(vbDefault);
      Unload();
    };
  }
};

struct MainFrame : MdiForm {
  Splash& splash;
  std::uint64_t splash_closed_at = 0;
  explicit MainFrame(Splash& s) : MdiForm("MAINMENU"), splash(s) {
    LoadEvent += [this] {
      Show();
      Screen().SetMousePointer(vbHourglass);
      splash.title_timer.SetInterval(8000);  // loads the splash
      splash.Show(vbModal);
      splash_closed_at = TickMs();
    };
  }
};

TEST_F(FormsWindows, SplashClosesAfter8000MsOfClockNeverOfWallTime) {
  Splash splash;
  MainFrame frame(splash);
  auto wall = std::chrono::steady_clock::now();
  user.Run([&] { frame.Show(); });
  EXPECT_LT(std::chrono::steady_clock::now() - wall, std::chrono::seconds(5));
  EXPECT_EQ(frame.splash_closed_at, 8000u);
  EXPECT_FALSE(splash.Loaded());
  EXPECT_EQ(Screen().MousePointer(), vbDefault);
  EXPECT_EQ(splash.Left, (15360 - splash.Width) / 2);
  EXPECT_THAT(Events("start_form"), ElementsAre("start_form.Load", "start_form.Resize", "start_form.Activate",
                                                "start_form.title_timer.Timer", "start_form.QueryUnload 1",
                                                "start_form.Unload"));
  EXPECT_EQ(ActiveForm(), &frame);
}

// A program without a scripted user: the modal wait runs on timers alone.
TEST(FormsHeadless, ModalWaitRunsOnTimersAloneAndBoxesTakeDefaults) {
  ResetRuntime();
  ManualClock clock;
  ScopedClock scoped(&clock);
  ASSERT_EQ(CurrentUserAgent(), nullptr);
  Splash splash;
  MainFrame frame(splash);
  frame.Show();
  EXPECT_EQ(frame.splash_closed_at, 8000u);
  Form dialog("dialog");
  EXPECT_THROW(dialog.Show(vbModal), ScriptFailure);  // nothing could ever close it
  Form f("f");
  CommonDialog dlg{&f, "dlg"};
  dlg.FileName = "keep";
  dlg.ShowOpen();  // cancelled
  EXPECT_EQ(dlg.FileName, "keep");
  ResetRuntime();
}

TEST_F(FormsWindows, ScriptedStepsRunInsideTheModalWaitBeforeTheTimer) {
  Splash splash;
  MainFrame frame(splash);
  std::uint64_t checked_at = 1;
  user.Wait(3000).Check([&] {
    checked_at = TickMs();
    EXPECT_TRUE(splash.Visible());
  });
  user.Run([&] { frame.Show(); });
  EXPECT_EQ(checked_at, 3000u);
  EXPECT_EQ(frame.splash_closed_at, 8000u);
}

TEST_F(FormsWindows, TimersFireOnlyInsideWaitsInDueOrder) {
  Form f("f");
  Timer fast{&f, "fast"}, slow{&f, "slow"}, off{&f, "off"};
  std::vector<std::string> fired;
  fast.TimerEvent += [&] { fired.push_back("fast@" + std::to_string(TickMs())); };
  slow.TimerEvent += [&] { fired.push_back("slow@" + std::to_string(TickMs())); };
  off.TimerEvent += [&] { fired.push_back("off"); };
  fast.SetInterval(300);
  slow.SetInterval(1200);
  off.SetInterval(50);
  off.SetEnabled(false);
  EXPECT_TRUE(f.Loaded());  // setting a timer loads its form
  user.clock().Advance(std::chrono::milliseconds(5000));
  EXPECT_TRUE(fired.empty());  // the clock moved, but nobody waited
  DoEvents();                  // everything due fires once
  EXPECT_THAT(fired, ElementsAre("fast@5000", "slow@5000"));
  fired.clear();
  Sleep(1300);
  EXPECT_THAT(fired, ElementsAre("fast@5300", "fast@5600", "fast@5900", "fast@6200", "slow@6200"));
  fired.clear();
  fast.SetEnabled(false);
  user.Wait(1000).Run();
  slow.SetEnabled(true);  // already on: the count goes on
  user.Wait(200).Run();
  EXPECT_THAT(fired, ElementsAre("slow@7400"));
  fired.clear();
  slow.SetEnabled(false);
  slow.SetEnabled(true);  // off and on: a new count
  user.Wait(1199).Run();
  EXPECT_TRUE(fired.empty());
  // A timer of an unloaded form never fires.
  f.Unload();
  fired.clear();
  Sleep(5000);
  EXPECT_TRUE(fired.empty());
}

struct Child : Form {
  TextBox t{this, "t"};
  bool refuse = false;
  Child(std::string name, MdiForm* frame) : Form(std::move(name), frame) {
    QueryUnload += [this](bool& cancel, int mode) {
      if (refuse && mode == vbFormMDIForm)
        cancel = MsgBox("Form: " + Caption + ".\n\nClose without saving your changes?", vbYesNo + vbQuestion) == vbNo;
    };
  }
};

TEST_F(FormsWindows, MdiFrameCloseIsRefusedByOneChildThenCascades) {
  MdiForm frame("MAINMENU");
  Child a("a", &frame), b("b", &frame);
  frame.QueryUnload += [](bool& cancel, int) {
    cancel = MsgBox("Do you really want to exit PRAVIK, Builder?", vbYesNo + vbQuestion) != vbYes;
  };
  a.Show();
  b.Show();
  b.refuse = true;
  Events();
  user.CloseBox(frame)
      .Answer(vbYes, "Do you really want to exit PRAVIK, Builder?")
      .Answer(vbNo, "Form: b.\n\nClose without saving your changes?");
  user.Run();
  EXPECT_TRUE(frame.Loaded() && a.Loaded() && b.Loaded());
  // b is in front and is asked first; its refusal stops the cascade.
  EXPECT_THAT(Events("a.Q"), ElementsAre());
  user.CloseBox(frame)
      .Answer(vbYes, "Do you really want to exit PRAVIK, Builder?")
      .Answer(vbYes, "Form: b.\n\nClose without saving your changes?");
  user.Run();
  EXPECT_FALSE(frame.Loaded() || a.Loaded() || b.Loaded());
  EXPECT_THAT(Events(), ElementsAre("MAINMENU.QueryUnload 0", "b.QueryUnload 4", "a.QueryUnload 4", "b.Unload",
                                    "a.Unload", "MAINMENU.Unload"));
  // The end of the session asks with mode 2.
  frame.Show();
  a.Show();
  Events();
  user.CloseFromOutside(frame, vbAppWindows).Answer(vbYes, "Do you really want to exit PRAVIK, Builder?").Run();
  EXPECT_THAT(Events("MAINMENU.Q"), ElementsAre("MAINMENU.QueryUnload 2"));
  EXPECT_FALSE(frame.Loaded() || a.Loaded());
}

TEST_F(FormsWindows, MdiChildActivationOnlyWhenTheActiveChildChanges) {
  MdiForm frame("frame");
  Child a("a", &frame), b("b", &frame);
  Form dialog("dialog");
  CommandButton ok{&dialog, "ok"};
  ok.Click += [&] { dialog.Hide(); };
  a.Show();
  b.Show();
  EXPECT_EQ(frame.ActiveForm(), &b);
  Events();
  user.Activate(a).Click(b.t).Run();
  EXPECT_THAT(Events(), ElementsAre("b.t.LostFocus", "b.Deactivate", "a.Activate", "a.t.GotFocus", "a.t.LostFocus",
                                    "a.Deactivate", "b.Activate", "b.t.GotFocus", "b.t.MouseDown 1",
                                    "b.t.MouseUp 1", "b.t.Click"));
  // A modal dialog over the child: the child keeps its activation.
  user.Click(ok).Run([&] { dialog.Show(vbModal); });
  std::vector<std::string> e = Events();
  EXPECT_THAT(e, ::testing::Contains("frame.Activate"));
  EXPECT_THAT(e, ::testing::Not(::testing::Contains("b.Activate")));
  EXPECT_EQ(ActiveForm(), &b);
  EXPECT_TRUE(b.t.HasFocus());
  // Unloading the active child activates the next one.
  b.Unload();
  EXPECT_EQ(frame.ActiveForm(), &a);
  EXPECT_THAT(Events(), ElementsAre("b.QueryUnload 1", "b.Unload", "a.Activate", "a.t.GotFocus"));
}

TEST_F(FormsWindows, ActivatingTheFrameGivesTheFocusToItsActiveChild) {
  MdiForm frame("frame");
  Child a("a", &frame);
  Form other("other");
  TextBox o{&other, "o"};
  a.Show();
  other.Show();
  Events();
  user.Activate(frame).Run();
  EXPECT_THAT(Events(), ElementsAre("other.o.LostFocus", "other.Deactivate", "frame.Activate", "a.t.GotFocus"));
  EXPECT_EQ(ActiveForm(), &a);
  EXPECT_EQ(Screen().ActiveControl(), &a.t);
}

TEST_F(FormsWindows, AButtonOnTheFramesBarIsPressedWhileAChildIsActive) {
  MdiForm frame("frame");
  PictureBox bar{&frame, "bar"};
  bar.Align = 2;
  CommandButton settings{&frame, "settings"};
  settings.SetContainer(&bar);
  int clicks = 0;
  settings.Click += [&] { ++clicks; };
  // With no child the button takes the focus as in any window.
  frame.Show();
  user.Click(settings).Run();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(settings.HasFocus());
  // With a child active it is pressed too; the keyboard stays in the child.
  Child a("a", &frame);
  a.Show();
  Events();
  user.Click(settings).Run();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(ActiveForm(), &a);
  EXPECT_TRUE(a.t.HasFocus());
  EXPECT_THAT(Events("frame.settings"), ElementsAre("frame.settings.MouseDown 1", "frame.settings.MouseUp 1",
                                                    "frame.settings.Click"));
}

TEST_F(FormsWindows, ZOrderOfWindows) {
  MdiForm frame("frame");
  Child a("a", &frame), b("b", &frame);
  a.Show();
  b.Show();
  EXPECT_THAT(WindowsFrontToBack(), ElementsAre(&frame, &b, &a));
  a.ZOrder(vbBringToFront);  // the calling form to the front
  EXPECT_EQ(frame.ActiveForm(), &a);
  EXPECT_THAT(WindowsFrontToBack(), ElementsAre(&frame, &a, &b));
  a.ZOrder(vbSendToBack);
  EXPECT_EQ(frame.ActiveForm(), &b);
  EXPECT_THAT(WindowsFrontToBack(), ElementsAre(&frame, &b, &a));
}

TEST_F(FormsWindows, NewChildOpensMaximisedUnderAMaximisedChildAndArrange) {
  MdiForm frame("frame");
  PictureBox toolbar{&frame, "toolbar"};
  toolbar.Align = 1;
  toolbar.Height = 405;
  Child a("a", &frame), b("b", &frame), c("c", &frame);
  a.Show();
  a.SetWindowState(vbMaximized);
  std::vector<int> states;
  b.Resize += [&] {
    states.push_back(b.WindowState());
    if (b.WindowState() == vbMaximized) b.SetWindowState(vbNormal);  // the form refuses it
  };
  b.Show();
  EXPECT_THAT(states, ElementsAre(vbMaximized, vbNormal));
  c.Show();
  a.SetWindowState(vbNormal);
  frame.Arrange(vbTileHorizontal);
  EXPECT_EQ(frame.ClientHeight(), frame.ScaleHeight() - 405);
  Twips h = std::floor(frame.ClientHeight() / 3);
  EXPECT_EQ(c.Top, 0);
  EXPECT_EQ(b.Top, h);
  EXPECT_EQ(a.Top, 2 * h);
  EXPECT_EQ(a.Width, frame.ClientWidth());
  frame.Arrange(vbCascade);
  EXPECT_EQ(a.Left, 0);  // the back-most first
  EXPECT_EQ(c.Left, 2 * 405);
}

TEST_F(FormsWindows, TheChildWindowsLieBetweenTheFramesBarsAndItsStatusBar) {
  MdiForm frame("frame");
  PictureBox toolbar{&frame, "toolbar"};
  toolbar.Align = 1;
  toolbar.Height = 405;
  StatusBar status{&frame, "status"};
  status.Height = 330;
  EXPECT_EQ(frame.ClientHeight(), frame.ScaleHeight() - 405 - 330);
  Child a("a", &frame), b("b", &frame);
  a.Show();
  b.Show();
  frame.Arrange(vbTileHorizontal);
  for (Form* child : {static_cast<Form*>(&a), static_cast<Form*>(&b)}) EXPECT_LE(child->Top + child->Height, frame.ClientHeight());
  // A hidden status bar leaves its place to the children.
  status.SetVisible(false);
  EXPECT_EQ(frame.ClientHeight(), frame.ScaleHeight() - 405);
}

TEST_F(FormsWindows, ModalWaitWithNothingToDoIsADeadlock) {
  Form dialog("dialog");
  try {
    user.Run([&] { dialog.Show(vbModal); });
    FAIL() << "no failure";
  } catch (const ScriptFailure& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("deadlock"));
  }
}

TEST_F(FormsWindows, CommonDialogsFileOpenAndColour) {
  Form f("f");
  CommonDialog dlg{&f, "dlg"};
  dlg.DialogTitle = "Open Template";
  dlg.DefaultExt = "IMP";
  dlg.Filter = "Import files (*.IMP)|*.IMP";
  dlg.CancelError = true;
  int error = 0;
  user.ChooseFile("C:\\DATA\\NEW_DSET", "Open Template").CancelFileDialog().ChooseColor(RGB(1, 2, 3)).CancelColorDialog();
  user.Run([&] {
    dlg.ShowOpen();
    try {
      dlg.ShowOpen();
    } catch (const RuntimeError& e) {
      error = e.number();
    }
    dlg.ShowColor();
    dlg.CancelError = false;
    dlg.ShowColor();  // Cancel without error: colour unchanged
  });
  EXPECT_EQ(dlg.FileName, "C:\\DATA\\NEW_DSET.IMP");
  EXPECT_EQ(dlg.FileTitle, "NEW_DSET.IMP");
  EXPECT_EQ(error, 32755);
  EXPECT_EQ(dlg.Color, RGB(1, 2, 3));
  EXPECT_EQ(GetJournal().Texts(JournalKind::Dialog).size(), 4u);
  // An unexpected dialog fails the script.
  EXPECT_THROW(dlg.ShowOpen(), ScriptFailure);
}

TEST_F(FormsWindows, PrinterRecordsOperationsAndWritesTextPages) {
  PrinterObject& p = Printer();
  p.ScaleLeft = -600;
  p.CurrentX = 0;
  p.CurrentY = 0;
  p.Print("Tables");
  EXPECT_EQ(p.CurrentX, -600);
  EXPECT_EQ(p.CurrentY, 200);
  p.CurrentX = 1200;
  p.Print("NAME");
  p.Line(0, 500, 2400, 500);
  p.NewPage();
  p.CurrentX = 0;
  p.Print("Page 2");
  p.EndDoc();
  ASSERT_EQ(p.ops().size(), 6u);
  EXPECT_EQ(p.ops()[1].x, 1200);
  EXPECT_EQ(p.ops()[3].kind, PrinterOp::NewPage);
  EXPECT_EQ(p.ops()[4].page, 2);
  EXPECT_EQ(p.TextWidth("AB"), 240);
  testing::TempDir dir;
  p.WriteText(dir / "print.txt");
  std::ifstream in(dir / "print.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "     Tables\r\n               NAME\r\n\f     Page 2\r\n\f");
  // A link at the file's name is replaced, its target untouched.
  { std::ofstream(dir / "victim", std::ios::binary) << "keep me"; }
  std::filesystem::create_symlink(dir / "victim", dir / "linked.txt");
  p.WriteText(dir / "linked.txt");
  EXPECT_EQ(platform::ReadFileBytes(dir / "victim").value_or(""), "keep me");
  EXPECT_EQ(platform::ReadFileBytes(dir / "linked.txt").value_or(""), text.str());
  p.FailWith = 482;
  try {
    p.Print("x");
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 482);
  }
}

// Where the program prints for a person, the ended document goes to the
// system's default printer: to `lp`, found in PATH, as PostScript on its
// standard input (here a stand-in that keeps what it reads). Without `lp`,
// with an `lp` that has no default destination, or one that does not
// answer in time, EndDoc fails with error 482 saying why; the operations
// stay recorded either way.
TEST_F(FormsWindows, EndDocPrintsOnTheDefaultPrinterOrSaysWhyNot) {
  testing::TempDir dir;
  const std::filesystem::path job = dir / "job.ps";
  struct Case {
    const char* lp;  // the stand-in lp's script; nullptr: none in PATH
    const char* why;  // the error's text; empty: printed
  };
  const std::string keep = "#!/bin/sh\nexec /bin/cat > '" + job.string() + "'\n";
  const Case cases[] = {
      {keep.c_str(), ""},
      {nullptr, "Printer error (there is no printer: the print system's lp is not installed)"},
      {"#!/bin/sh\necho 'lp: Error - No default destination.' >&2\nexit 1\n",
       "Printer error (no default printer: lp: Error - No default destination.)"},
      {"#!/bin/sh\nexec /bin/sleep 30\n", "Printer error (the print system did not take the document within 300 ms)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lp ? c.lp : "no lp");
    std::filesystem::remove_all(dir / "bin");
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::remove(job);
    if (c.lp) {
      std::ofstream(dir / "bin" / "lp") << c.lp;
      std::filesystem::permissions(dir / "bin" / "lp", std::filesystem::perms::owner_all);
    }
    testing::ScopedEnv path("PATH", (dir / "bin").string());
    ResetRuntime();
    PrinterObject& p = Printer();
    p.SystemPrinter = true;
    p.SpoolLimit = std::chrono::milliseconds(300);
    p.Font.name = "Arial";
    p.ScaleLeft = -600;
    p.CurrentX = 0;
    p.CurrentY = 0;
    p.Print("Find (Table) \\ A\xc3\xa9");
    p.Line(0, 500, 2400, 500);
    p.NewPage();
    p.Print("Page 2");
    std::string why;
    try {
      p.EndDoc();
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), kErrNoDefaultPrinter);
      why = e.what();
    }
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(p.ops().back().kind, PrinterOp::EndDoc);
    if (*c.why) continue;
    const std::string ps = platform::ReadFileBytes(job).value_or("");
    EXPECT_EQ(ps, p.AsPostScript());
    EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0\n", 0), 0u) << ps;
    EXPECT_NE(ps.find("%%Pages: 2\n"), std::string::npos) << ps;
    // The text at its place (600 twips right of the page's left edge, its
    // baseline 8 points under its top), parentheses and backslash escaped,
    // the accented letter in Latin-1.
    EXPECT_NE(ps.find("30.00 784.00 moveto (Find \\(Table\\) \\\\ A\\351) show\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("0.25 setlinewidth 30.00 767.00 moveto 150.00 767.00 lineto stroke\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("%%Page: 2 2\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("(Page 2) show\n"), std::string::npos) << ps;
  }
}

TEST_F(FormsWindows, ClipboardSendKeysBeepAndShell) {
  Form f("f");
  TextBox t{&f, "t"};
  ComboBox combo{&f, "combo"};
  Label label{&f, "label"};
  // Cut from one editing control, paste into another, through the focused
  // control of the active form as the Edit menu does.
  t.SetText("hello world");
  t.SetSelStart(6);
  t.SetSelLength(5);
  Clipboard().Clear();
  Clipboard().SetText(t.SelText());
  t.SetSelText("");
  EXPECT_EQ(t.Text(), "hello ");
  combo.SetText("ab");
  combo.SetSelStart(1);
  combo.SetSelText(Clipboard().GetText());
  EXPECT_EQ(combo.Text(), "aworldb");
  EXPECT_TRUE(Clipboard().GetFormat(vbCFText));
  Clipboard().SetData(LoadPicture("TABLE"));
  EXPECT_FALSE(Clipboard().GetFormat(vbCFText));
  EXPECT_TRUE(Clipboard().GetFormat(vbCFBitmap));
  Control& any = label;
  EXPECT_THROW(any.SelText(), RuntimeError);  // 438
  Clipboard().Clear();
  EXPECT_FALSE(Clipboard().GetFormat(vbCFBitmap));
  t.SetText("");
  f.KeyPreview = true;
  std::vector<std::string> keys;
  f.KeyDown += [&](int& k, int shift) { keys.push_back(std::to_string(k) + "/" + std::to_string(shift)); };
  f.Show();
  SendKeys("ab{F1}%g~");
  EXPECT_EQ(t.Text(), "ab");
  EXPECT_THAT(keys, ElementsAre("65/0", "66/0", "112/0", "71/4", "13/0"));
  EXPECT_THAT(GetJournal().Texts(JournalKind::SendKeys), ElementsAre("ab{F1}%g~"));
  // A lone modifier is that key pressed alone.
  keys.clear();
  SendKeys("^");
  SendKeys("+");
  EXPECT_THAT(keys, ElementsAre("17/2", "16/1"));
  EXPECT_EQ(t.Text(), "ab");
  Beep();
  EXPECT_EQ(Shell("notepad.exe x.txt"), 1);
  AppActivate("PRAVIK, Generator");
  EXPECT_THAT(GetJournal().Texts(JournalKind::Shell), ElementsAre("notepad.exe x.txt", "AppActivate PRAVIK, Generator"));
  EXPECT_EQ(GetJournal().Texts(JournalKind::Beep).size(), 1u);
  EXPECT_THROW(SendKeys("{NOSUCHKEY}"), RuntimeError);
}

// A beep is sounded by the agent in front of the person (the real windows
// ring the display's bell), besides its journal line.
TEST_F(FormsWindows, ABeepIsSoundedByThePersonsAgent) {
  struct Listener : ScriptedUser {
    int heard = 0;
    void SoundBeep() override { ++heard; }
  } person;
  Beep();
  Beep();
  EXPECT_EQ(person.heard, 2);
  EXPECT_EQ(GetJournal().Texts(JournalKind::Beep).size(), 2u);
}

// A toolbar row whose buttons overlap; a drag from a palette button
// (automatic drag mode) lands on the front-most control under the release.
TEST_F(FormsWindows, DragAndDropHitsTheFrontMostControl) {
  Form main("main");
  PictureBox row{&main, "tool_bar"};
  row.Move(0, 0, 6000, 400);
  Image b1{&main, "toolbar_img_save"}, b2{&main, "toolbar_img_undo"};
  b1.SetContainer(&row);
  b2.SetContainer(&row);
  b1.Move(1000, 25, 360, 330);
  b2.Move(1200, 25, 360, 330);
  Form palette("palette");
  Image drag{&palette, "tbar_drag_help"};
  drag.DragMode = vbAutomatic;
  std::vector<std::string> drops;
  for (Control* c : std::vector<Control*>{&row, &b1, &b2})
    c->DragDrop += [&drops, c](Control& source, Twips x, Twips y) {
      drops.push_back(c->name() + " " + source.name() + " " + std::to_string(static_cast<int>(x)));
    };
  main.Show();
  palette.Show();
  user.DragTo(drag, main, 1250, 100).DragTo(drag, main, 1100, 100).DragTo(drag, main, 3000, 100).Run();
  EXPECT_THAT(drops, ElementsAre("toolbar_img_undo tbar_drag_help 50", "toolbar_img_save tbar_drag_help 100",
                                 "tool_bar tbar_drag_help 3000"));
  b1.ZOrder(vbBringToFront);
  EXPECT_EQ(main.ControlAt(1250, 100), &b1);
  // The user clicks what is in front; a covered control cannot be clicked.
  Events();
  user.ClickAt(main, 1250, 100).ClickAt(main, 1500, 100).Run();
  EXPECT_THAT(Events("main.toolbar_img"), ElementsAre("main.toolbar_img_save.MouseDown 1",
                                                      "main.toolbar_img_save.MouseUp 1", "main.toolbar_img_save.Click",
                                                      "main.toolbar_img_undo.MouseDown 1",
                                                      "main.toolbar_img_undo.MouseUp 1", "main.toolbar_img_undo.Click"));
  b2.Move(1000, 25);  // right under b1
  user.Click(b2);
  EXPECT_THROW(user.Run(), ScriptFailure);
  b2.Move(-1000, 25);  // outside the client area
  user.Click(b2);
  EXPECT_THROW(user.Run(), ScriptFailure);
  b2.Move(1200, 25);
  // A manual drag starts only when MouseDown calls Drag.
  drops.clear();
  Image manual{&palette, "manual"};
  user.Drag(manual, b1, 10, 10).Run();
  EXPECT_TRUE(drops.empty());
  manual.MouseDown += [&](int, int, Twips, Twips) { manual.Drag(vbBeginDrag); };
  user.Drag(manual, b1, 10, 10).Run();
  EXPECT_THAT(drops, ElementsAre("toolbar_img_save manual 10"));
}

// A tree begins its drag on the first move with the left button held; the
// drag passes over the tree itself before the drop elsewhere.
TEST_F(FormsWindows, TreeDragBegunOnMouseMoveInSteps) {
  Form f("dict_tviews");
  TreeView tree{&f, "tree_dictman"};
  Image trash{&f, "com_trash"};
  tree.Add("T#A", "A");
  tree.MouseMove += [&](int button, int, Twips x, Twips y) {
    if (button != vbLeftButton) return;
    if (Node* n = tree.HitTest(x, y)) {
      tree.SetSelectedItem(n);
      tree.DragIcon = LoadPicture("LEAF_DRAG");
      tree.Drag(vbBeginDrag);
    }
  };
  std::string dropped;
  trash.DragDrop += [&](Control& source, Twips, Twips) {
    dropped = static_cast<TreeView&>(source).SelectedItem()->Key();
  };
  f.Show();
  Events();
  user.BeginDrag(tree, 300, 100).DragOver(tree, 300, 400, vbOver).DragOver(tree, 300, 400, vbLeave).Drop(trash, 5, 5);
  user.Run();
  EXPECT_EQ(dropped, "T#A");
  EXPECT_EQ(DragSource(), nullptr);
  EXPECT_THAT(Events("dict_tviews.tree_dictman.Drag"),
              ElementsAre("dict_tviews.tree_dictman.DragOver 2", "dict_tviews.tree_dictman.DragOver 1"));
  user.Drop(trash, 0, 0);  // nothing is dragged any more
  EXPECT_THROW(user.Run(), ScriptFailure);
}

}  // namespace
}  // namespace platform::forms
