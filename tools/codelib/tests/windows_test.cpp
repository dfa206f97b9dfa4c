// The client's windows in this process: the selection of a view line and
// the dialogs it pre-fills, the messages window over its lines, the
// command enabling by the connected state.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"
#include "platform/testing/testing.h"
#include "tools/codelib/app.h"
#include "tools/codelib/dialogs.h"
#include "tools/codelib/mainframe.h"
#include "tools/codelib/protocol/tests/krl_fake.h"
#include "tools/codelib/splash.h"
#include "tools/codelib/view.h"

namespace codelib {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;

using platform::testing::ScopedCwd;

class DreskoWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::ResetRuntime();
    std::ofstream(dir / "1st.run") << "";
    const char* argv[] = {"dresko", "/Embedding"};  // no splash
    // The session's peer is the fake server (a test that connects runs it).
    ConnectionOptions options;
    options.rexec_port = server.rexec_port();
    options.time_limit_ms = 20000;
    options.poll_ms = 5;
    app = std::make_unique<CLibraryClientApp>(options);
    user.Run([&] { ASSERT_TRUE(app->InitInstance(appframe::ParseCommandLine(2, argv))); });
    frame = app->frame();
  }
  void TearDown() override {
    if (!forms::Ended()) forms::End();
    app.reset();
  }
  // A view window of one record of `kind`.
  CViewWnd* OpenView(int kind, const std::string& name, const std::string& generation, int reservation) {
    auto* records = new CItemList(kind);
    records->AddRecord(0, name.c_str(), "r", generation.c_str(), "01-JAN-98", "JONES", 0,
                       static_cast<std::int16_t>(reservation), "FETCH", 0, 0);
    frame->OpenViewWindow("View", records, new CItemList(kListItems));
    return static_cast<CViewWnd*>(frame->Children().front());
  }

  // A view window of 30 elements, E10.C to E39.C.
  CViewWnd* OpenListing30() {
    auto* records = new CItemList(kViewElement);
    for (int i = 0; i < 30; ++i) {
      const std::string name = "E" + std::to_string(10 + i) + ".C";
      records->AddRecord(0, name.c_str(), "r", "1", "01-JAN-98", "JONES", 0, 0, "FETCH", 0, 0);
    }
    frame->OpenViewWindow("View", records, new CItemList(kListItems));
    return static_cast<CViewWnd*>(frame->Children().front());
  }

  platform::testing::TempDir dir;
  ScopedCwd cwd{dir.path()};
  forms::ScriptedUser user{forms::kManualClock};
  nettest::FakeKrlServer server;
  std::unique_ptr<CLibraryClientApp> app;
  PCKRLMDIFrame* frame = nullptr;
};

TEST_F(DreskoWindows, TheSelectedLinePrefillsOnlyTheDialogsOfItsKind) {
  const std::vector<int> elementCodes = {12, 22, 23, 24, 25, 44, 45, 48, 13, 14, 15, 16, 18, 30};
  struct Case {
    int kind;
    const char* name;
    std::vector<int> fills;  // request codes that take the line
  } cases[] = {
      {kViewElement, "A.C", elementCodes},
      {kViewGeneration, "A.C", elementCodes},
      {kViewGroup, "GRP", {13, 14, 15, 16, 18, 30, 20, 29, 46, 47}},
      {kViewClass, "CLS", {19, 28}},
      {kViewReservation, "A.C", elementCodes},
      {kViewHistory, "A.C", {}},
  };
  const int codes[] = {12, 13, 14, 15, 16, 18, 19, 20, 22, 23, 24, 25, 28, 29, 30, 44, 45, 46, 47, 48, 11};
  for (const auto& c : cases) {
    CViewWnd* v = OpenView(c.kind, c.name, "7", 5);
    ASSERT_EQ(v->shown().size(), 1u) << c.kind;
    v->ClickText(v->shown()[0]);
    for (int code : codes) {
      std::string name, gen;
      int number = 0;
      frame->PrefillFromSelection(code, &name, &gen, &number);
      const bool expected = std::find(c.fills.begin(), c.fills.end(), code) != c.fills.end();
      EXPECT_EQ(name == c.name, expected) << "kind " << c.kind << " code " << code;
      if (expected) {
        EXPECT_EQ(gen, "7");
        EXPECT_EQ(number, 5);
      }
    }
    // A second click on the selected line clears the selection.
    v->ClickText(v->shown()[0]);
    std::string name;
    frame->PrefillFromSelection(13, &name, nullptr, nullptr);
    EXPECT_EQ(name, "");
    v->ClickText(v->shown()[0]);
    v->Close();
    // Closing the window clears the selection that points into it.
    EXPECT_EQ(frame->m_pSelLine, nullptr);
    EXPECT_EQ(frame->ViewWindowCount(), 0);
  }
}

TEST_F(DreskoWindows, CommandsFollowTheConnectedStateAndMessagesOutliveTheirWindow) {
  // Files dropped on the main window are taken (and left alone).
  EXPECT_TRUE(frame->AcceptsDroppedFiles);
  // Not connected: the element commands are greyed, the button shows the
  // unconnected Set Library.
  EXPECT_FALSE(frame->IsEnabled(ID_FETCH));
  EXPECT_EQ(frame->ToolbarCommand(0), ID_SET_LIBRARY_UNCONNECTED);
  EXPECT_EQ(frame->ToolbarImage(0), 12);
  EXPECT_FALSE(frame->PopupAt(1)->Enabled());
  app->SetConnected(true);
  EXPECT_TRUE(frame->IsEnabled(ID_FETCH));
  EXPECT_EQ(frame->ToolbarCommand(0), ID_SET_LIBRARY);
  EXPECT_EQ(frame->ToolbarImage(0), 0);
  app->SetConnected(false);
  EXPECT_FALSE(frame->IsEnabled(ID_VIEW_CHOOSER));
  EXPECT_FALSE(frame->IsEnabled(ID_CLOSE_ALL));

  app->ShowMessagesWindow();
  app->AddMessage("%KRL-I-ONE, first");
  app->AddMessage("%KRL-I-TWO, second");
  ASSERT_NE(frame->messages_window(), nullptr);
  frame->UpdateCommands();
  EXPECT_TRUE(frame->IsEnabled(ID_CLOSE_ALL));
  const int height = frame->messages_window()->view.contentHeight;
  EXPECT_EQ(height, 30);
  EXPECT_TRUE(frame->Execute(ID_CLOSE_ALL));
  EXPECT_EQ(frame->messages_window(), nullptr);
  EXPECT_EQ(frame->m_rcMessages.contentHeight, height);
  // Erase while closed leaves the lines; they show again on reopening.
  EXPECT_TRUE(frame->Execute(ID_ERASE_MESSAGES));
  frame->ShowMessagesWindow();
  ASSERT_NE(frame->messages_window(), nullptr);
  EXPECT_EQ(frame->messages_window()->view.contentHeight, height);
  EXPECT_EQ(frame->MessageLines(), (std::vector<std::string>{"%KRL-I-ONE, first", "%KRL-I-TWO, second"}));
  EXPECT_TRUE(frame->Execute(ID_ERASE_MESSAGES));
  EXPECT_TRUE(frame->MessageLines().empty());
}


// The line the messages window draws at its top (its place among `lines`):
// -1 where none is drawn at the top edge, -2 where the lines drawn do not
// follow each other a line's height apart at the left offset.
int TopDrawn(const CMessagesWnd& w, const std::vector<std::string>& lines) {
  const std::vector<forms::TextSurface::Run>& runs = w.lines.Runs;
  if (runs.empty() || runs[0].y != 0) return -1;
  for (std::size_t i = 0; i < runs.size(); ++i)
    if (runs[i].y != static_cast<int>(i) * w.view.lineHeight || runs[i].x != -w.view.hScroll) return -2;
  const auto at = std::find(lines.begin(), lines.end(), runs[0].text);
  return at == lines.end() ? -1 : static_cast<int>(at - lines.begin());
}

// The messages window shows each new line as the last whole line in view,
// and its scroll keys move the lines that it draws by the window's rules:
// Page Down brings the line shown whole at the bottom to the top.
TEST_F(DreskoWindows, TheMessagesWindowShowsTheNewLineLastAndItsKeysScrollItsLines) {
  app->ShowMessagesWindow();
  CMessagesWnd* w = frame->messages_window();
  ASSERT_NE(w, nullptr);
  const int count = 40;
  for (int i = 1; i <= count; ++i) app->AddMessage("%KRL-I-LINE, line " + std::to_string(i));
  const int lh = w->view.lineHeight;
  ASSERT_GT(lh, 0);
  const int rows = w->view.clientHeight / lh;
  ASSERT_GT(rows, 2);
  ASSERT_LT(rows, count);
  EXPECT_EQ(w->view.vScroll, (count - rows) * lh);
  EXPECT_EQ(TopDrawn(*w, frame->MessageLines()), count - rows) << "the new line is the bottom whole line";
  struct Step {
    int key;
    int top;
  } steps[] = {{forms::vbKeyHome, 0},
               {forms::vbKeyPageDown, rows - 1},
               {forms::vbKeyDown, rows},
               {forms::vbKeyPageUp, 1},  // back by a page less a line
               {forms::vbKeyEnd, count - rows},
               {forms::vbKeyUp, count - rows - 1}};
  std::vector<int> tops;
  forms::ScriptedUser u{forms::kManualClock};
  u.Click(w->lines);
  for (const Step& step : steps) u.Key(step.key).Check([&] { tops.push_back(TopDrawn(*w, frame->MessageLines())); });
  u.Run();
  ASSERT_EQ(tops.size(), std::size(steps));
  for (std::size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(tops[i], steps[i].top) << "step " << i;
  // A new line brings the view back to its bottom.
  app->AddMessage("%KRL-I-LINE, one more");
  EXPECT_EQ(TopDrawn(*w, frame->MessageLines()), count + 1 - rows);
}

// A request made from a command dialog reports its lines at once: the
// messages window shows with them while the dialog is still open.
TEST_F(DreskoWindows, TheMessagesWindowShowsWhileTheDialogWhoseRequestReportsIsOpen) {
  bool shown = false;
  forms::ScriptedUser u{forms::kManualClock};
  u.Menu(*frame->MenuFor(ID_CONFIRMATIONS))
      .Do("a request reports", [&] {
        app->ShowMessagesWindow();
        app->AddMessage("%RECV-E-LOSTCONN, connection lost");
        ASSERT_NE(frame->messages_window(), nullptr);
        shown = frame->messages_window()->Visible();
        EXPECT_NE(forms::Screen().ActiveForm(), frame->messages_window()) << "the dialog keeps the input";
      })
      .Do("close", [&] { forms::Screen().ActiveForm()->Close(); });
  u.Run();
  EXPECT_TRUE(shown);
  EXPECT_EQ(frame->MessageLines(), (std::vector<std::string>{"%RECV-E-LOSTCONN, connection lost"}));
}

// The Window menu's arrangement commands are greyed while no child window
// is open, as in the standard frame; any open window enables them.
TEST_F(DreskoWindows, TheArrangementCommandsNeedAnOpenWindow) {
  const int arrangements[] = {appframe::ID_WINDOW_CASCADE, appframe::ID_WINDOW_TILE_HORZ, appframe::ID_WINDOW_ARRANGE};
  const std::vector<std::pair<const char*, std::function<void()>>> opens = {
      {"the messages window", [&] { app->ShowMessagesWindow(); }},
      {"a view window", [&] { OpenView(kViewElement, "A.C", "1", 0); }}};
  for (const auto& [what, open] : opens) {
    SCOPED_TRACE(what);
    frame->UpdateCommands();
    for (int id : arrangements) EXPECT_FALSE(frame->IsEnabled(id)) << id << " with no window open";
    open();
    frame->UpdateCommands();
    for (int id : arrangements) EXPECT_TRUE(frame->IsEnabled(id)) << id;
    EXPECT_TRUE(frame->Execute(appframe::ID_WINDOW_CASCADE));
    EXPECT_TRUE(frame->Execute(ID_CLOSE_ALL));
  }
  frame->UpdateCommands();
  for (int id : arrangements) EXPECT_FALSE(frame->IsEnabled(id)) << id << " once all are closed";
}

// Showing the messages window shows it at its normal size: minimized or
// maximized by its title-bar buttons, a report (or View, KRL Messages)
// brings it back as it was before.
TEST_F(DreskoWindows, AMinimizedOrMaximizedMessagesWindowIsShownNormallyAgainByTheNextReport) {
  app->ShowMessagesWindow();
  app->AddMessage("%KRL-I-ONE, first");
  CMessagesWnd* wnd = frame->messages_window();
  ASSERT_NE(wnd, nullptr);
  const forms::Twips width = wnd->Width, height = wnd->Height;
  const std::vector<std::pair<const char*, std::function<void()>>> shows = {
      {"a report", [&] { app->ShowMessagesWindow(); }},
      {"View, KRL Messages", [&] { EXPECT_TRUE(frame->Execute(ID_VIEW_MESSAGES)); }}};
  for (const int state : {forms::vbMinimized, forms::vbMaximized}) {
    for (const auto& [what, show] : shows) {
      SCOPED_TRACE(std::string(what) + (state == forms::vbMinimized ? ", minimized" : ", maximized"));
      forms::ScriptedUser u{forms::kManualClock};
      u.SetWindowState(*wnd, state).Check([&] { EXPECT_EQ(wnd->WindowState(), state); }).Do("show", show);
      u.Run();
      EXPECT_EQ(frame->messages_window(), wnd) << "still the one window";
      EXPECT_EQ(wnd->WindowState(), forms::vbNormal);
      EXPECT_TRUE(wnd->Visible());
      EXPECT_EQ(wnd->Width, width);
      EXPECT_EQ(wnd->Height, height);
    }
  }
}

// The messages window draws its lines in the frame's bold font: Arial,
// weight 700, a cell 15 pixels high (an em of about 13 pixels, 10 points).
TEST_F(DreskoWindows, TheMessagesWindowDrawsItsLinesInTheBoldFont) {
  app->ShowMessagesWindow();
  app->AddMessage("%KRL-I-ONE, first");
  ASSERT_NE(frame->messages_window(), nullptr);
  const forms::Font& font = frame->messages_window()->lines.Font;
  EXPECT_EQ(font.name, "Arial");
  EXPECT_TRUE(font.bold);
  EXPECT_DOUBLE_EQ(font.size, 10);
  // The lines and the average character are measured in that font.
  const MessagesView& view = frame->messages_window()->view;
  const int px = forms::Screen().TwipsPerPixelX;
  const std::string wide = "%KRL-I-WIDE, " + std::string(60, 'w') + " \xc3\xa9t\xc3\xa9";
  app->AddMessage(wide);
  EXPECT_EQ(view.charWidth, forms::MeasureText(font, "x") / px);
  EXPECT_EQ(view.contentWidth, forms::MeasureText(font, wide) / px + view.charWidth);
  EXPECT_EQ(view.lineHeight, 15);
}

// A view draws its lines in the fixed-pitch Courier, weight 400, a cell 14
// pixels high (an em of 9 points).
TEST_F(DreskoWindows, AViewDrawsItsLinesInCourier) {
  CViewWnd* v = OpenView(kViewGeneration, "A.C", "1", 0);
  const forms::Font& font = v->lines_box.Font;
  EXPECT_EQ(font.name, "Courier");
  EXPECT_FALSE(font.bold);
  EXPECT_DOUBLE_EQ(font.size, 9);
}

// The messages window draws the lines in view itself, in its font, each at
// its top in the content less vScroll and at -hScroll, in pixels: a line
// scrolled to the right keeps its text whole and is drawn further left by a
// character width (the screen cuts it at the window's edge), whatever bytes
// its characters take. It is a log to read: a click on a line changes
// nothing drawn.
TEST_F(DreskoWindows, TheMessagesWindowDrawsTheLinesInViewAtTheirOffsets) {
  app->ShowMessagesWindow();
  CMessagesWnd* w = frame->messages_window();
  ASSERT_NE(w, nullptr);
  const int py = forms::Screen().TwipsPerPixelY, px = forms::Screen().TwipsPerPixelX;
  const int line = w->view.lineHeight;
  // A client area of 4 lines and a half.
  w->Move(w->Left, w->Top, w->Width, w->Height - w->ScaleHeight() + (4 * line + line / 2) * py);
  std::string wide;
  for (int i = 0; i < 20; ++i) wide += "\xC3\x84\xE2\x82\xAC";  // "Ä€" twenty times
  std::vector<std::string> texts;
  for (int i = 0; i < 9; ++i) texts.push_back("%KRL-I-LINE, line " + std::to_string(i));
  texts.push_back(wide);
  for (const std::string& text : texts) app->AddMessage(text);
  auto drawn = [&](int first, int count, int x) {
    std::vector<forms::TextSurface::Run> runs;
    for (int i = first; i < first + count; ++i)
      runs.push_back({x, i * line - w->view.vScroll, texts[static_cast<std::size_t>(i)]});
    return runs;
  };
  // The last four lines, the new one the bottom whole line.
  EXPECT_EQ(w->view.vScroll, 6 * line);
  EXPECT_EQ(w->lines.Runs, drawn(6, 4, 0));
  forms::ScriptedUser u{forms::kManualClock};
  u.Click(w->lines).Check([&] { EXPECT_EQ(w->lines.Runs, drawn(6, 4, 0)) << "a click draws the same"; });
  // From the top, the line cut by the bottom edge is drawn too.
  u.Key(forms::vbKeyHome).Check([&] { EXPECT_EQ(w->lines.Runs, drawn(0, 5, 0)); });
  u.Key(forms::vbKeyEnd);
  u.Do("narrower than the wide line", [&] {
    w->Move(w->Left, w->Top, w->Width - w->ScaleWidth() + (w->view.contentWidth / 2) * px, w->Height);
  });
  const int cw = w->view.charWidth;
  u.Key(forms::vbKeyRight).Check([&] {
    EXPECT_EQ(w->view.hScroll, cw);
    EXPECT_EQ(w->lines.Runs, drawn(6, 4, -cw));
  });
  u.Key(forms::vbKeyRight).Check([&] { EXPECT_EQ(w->lines.Runs, drawn(6, 4, -2 * cw)); });
  u.Key(forms::vbKeyLeft).Check([&] { EXPECT_EQ(w->lines.Runs, drawn(6, 4, -cw)); });
  u.Run();
}

// The messages window scrolls its lines by its own keys: each new line is
// the bottom whole line in view, at the left edge; Page Up and Page Down
// page, Home and End go to the top and the bottom, Up and Down move a line
// (from where its own bar left it), Left and Right a character width; none
// selects a line.
TEST_F(DreskoWindows, TheMessagesWindowsKeysScrollItsLinesAndANewLineShowsAtTheBottomLeft) {
  app->ShowMessagesWindow();
  CMessagesWnd* w = frame->messages_window();
  ASSERT_NE(w, nullptr);
  const int py = forms::Screen().TwipsPerPixelY, px = forms::Screen().TwipsPerPixelX;
  const int line = w->view.lineHeight;
  ASSERT_EQ(line, 15);
  // A client area of 10 lines and a half.
  w->Move(w->Left, w->Top, w->Width, w->Height - w->ScaleHeight() + (10 * line + line / 2) * py);
  for (int i = 0; i < 30; ++i) app->AddMessage("%KRL-I-LINE, line " + std::to_string(10 + i));
  auto top = [&] { return TopDrawn(*w, frame->MessageLines()); };
  ASSERT_EQ(frame->MessageLines().size(), 30u);
  EXPECT_EQ(top(), 20) << "the last line is the bottom whole line";
  forms::ScriptedUser u{forms::kManualClock};
  auto key = [&](int code, int expected) {
    u.Key(code).Check([&top, expected, code] { EXPECT_EQ(top(), expected) << "key " << code; });
  };
  const std::pair<int, int> steps[] = {{forms::vbKeyHome, 0},     {forms::vbKeyDown, 1},   {forms::vbKeyPageDown, 10},
                                       {forms::vbKeyEnd, 20},     {forms::vbKeyPageUp, 11}, {forms::vbKeyUp, 10}};
  for (const auto& [code, expected] : steps) key(code, expected);
  // The thumb dragged to a third: 150 / 450 of the 308 pixels it runs over,
  // in whole lines.
  u.ScrollBar(w->lines, true, appframe::SB_THUMBTRACK, 150).Key(forms::vbKeyDown).Check([&] { EXPECT_EQ(top(), 7); });
  // The lines fit the window's width: Right moves nothing.
  u.Key(forms::vbKeyRight).Check([&] { EXPECT_EQ(w->lines.Runs.at(0).x, 0); });
  u.Do("narrower than the lines", [&] {
    w->Move(w->Left, w->Top, w->Width - w->ScaleWidth() + (w->view.contentWidth / 2) * px, w->Height);
  });
  const int cw = w->view.charWidth;
  u.Key(forms::vbKeyRight).Check([&] { EXPECT_EQ(w->lines.Runs.at(0).x, -cw); });
  u.Key(forms::vbKeyRight).Check([&] { EXPECT_EQ(w->lines.Runs.at(0).x, -2 * cw); });
  u.Key(forms::vbKeyLeft).Check([&] { EXPECT_EQ(w->lines.Runs.at(0).x, -cw); });
  u.Key(forms::vbKeyRight).Check([&] { EXPECT_EQ(w->lines.Runs.at(0).x, -2 * cw); });
  // A new line brings the view back to the left edge and to the bottom.
  u.Do("a new line", [&] { app->AddMessage("%KRL-I-LAST, the last line"); });
  u.Check([&] {
    EXPECT_EQ(top(), 21);
    EXPECT_EQ(w->lines.Runs.back().text, "%KRL-I-LAST, the last line");
  });
  u.Run();
}

// The messages window's scroll bars are its own: the vertical one runs over
// the content's pixels (0 to the lines' height) with the thumb where the
// window puts it, and a press on an arrow or beside the thumb, or a drag of
// the thumb, scrolls by the window's rules; the horizontal one likewise over
// the widest line's pixels; a new line brings a dragged horizontal bar back
// to the left edge. Without content there are no bars, and nothing to press.
TEST_F(DreskoWindows, TheMessagesWindowsScrollBarsScrollItByItsOwnRules) {
  app->ShowMessagesWindow();
  CMessagesWnd* w = frame->messages_window();
  ASSERT_NE(w, nullptr);
  const int py = forms::Screen().TwipsPerPixelY, px = forms::Screen().TwipsPerPixelX;
  const int line = w->view.lineHeight;
  ASSERT_EQ(line, 15);
  // A client area of 10 lines and a half (157 pixels).
  w->Move(w->Left, w->Top, w->Width, w->Height - w->ScaleHeight() + (10 * line + line / 2) * py);
  forms::TextSurface& list = w->lines;
  auto top = [&] { return TopDrawn(*w, frame->MessageLines()); };
  EXPECT_FALSE(list.VBar.Shown());
  for (int i = 0; i < 30; ++i) app->AddMessage("%KRL-I-LINE, line " + std::to_string(10 + i));
  ASSERT_EQ(w->view.clientHeight, 157);
  EXPECT_EQ(list.VBar.min, 0);
  EXPECT_EQ(list.VBar.max, 450) << "the lines' height";
  EXPECT_EQ(list.VBar.pos, w->view.vThumb);
  EXPECT_FALSE(list.HBar.Shown()) << "the lines fit the window's width";
  struct Step {
    int code, position;
    int top, thumb;
  } steps[] = {
      {appframe::SB_TOP, 0, 0, 0},
      {appframe::SB_LINEDOWN, 0, 1, 15 * 450 / (450 - 157)},
      {appframe::SB_PAGEDOWN, 0, 10, 150 * 450 / (450 - 157)},
      // 300 / 450 of the 308 pixels the thumb runs over, in whole lines.
      {appframe::SB_THUMBTRACK, 300, 13, 300},
      {appframe::SB_THUMBPOSITION, 300, 13, 300},
      {appframe::SB_ENDSCROLL, 300, 13, 300},
      {appframe::SB_PAGEUP, 0, 4, 60 * 450 / (450 - 157)},
      {appframe::SB_BOTTOM, 0, 20, 300 * 450 / (450 - 157)},
      {appframe::SB_LINEUP, 0, 19, 285 * 450 / (450 - 157)},
  };
  forms::ScriptedUser u{forms::kManualClock};
  for (const Step& step : steps)
    u.ScrollBar(list, true, step.code, step.position).Check([&list, &top, step] {
      EXPECT_EQ(top(), step.top) << "code " << step.code;
      EXPECT_EQ(list.VBar.pos, step.thumb) << "code " << step.code;
    });
  int shift = -1;
  u.Do("narrower than the lines", [&] {
    w->Move(w->Left, w->Top, w->Width - w->ScaleWidth() + (w->view.contentWidth / 2) * px, w->Height);
  });
  u.Check([&] {
    EXPECT_TRUE(list.HBar.Shown());
    EXPECT_EQ(list.HBar.max, w->view.contentWidth) << "the widest line's pixels";
  });
  u.ScrollBar(list, false, appframe::SB_LINERIGHT).Check([&] { EXPECT_EQ(list.Runs.at(0).x, -w->view.charWidth); });
  // The thumb dragged half way moves the lines by the pixels it stands for.
  u.Do("drag the thumb half way", [&] {
    const int width = w->view.contentWidth, most = width - w->view.clientWidth;
    list.UserScrollBar(false, appframe::SB_THUMBTRACK, width / 2);
    shift = static_cast<int>(static_cast<double>(width / 2) / width * most);
  });
  u.Check([&] {
    ASSERT_GT(shift, w->view.charWidth);
    EXPECT_EQ(list.Runs.at(0).x, -shift);
    EXPECT_EQ(list.HBar.pos, w->view.contentWidth / 2);
  });
  u.ScrollBar(list, false, appframe::SB_THUMBPOSITION, 0).Check([&] {
    EXPECT_EQ(list.Runs.at(0).x, -shift) << "the thumb let go stays";
  });
  u.Do("a new line", [&] { app->AddMessage("%KRL-I-LAST, the last line"); });
  u.Check([&] {
    EXPECT_EQ(list.Runs.at(0).x, 0) << "back at the left edge";
    EXPECT_EQ(list.HBar.pos, 0);
    EXPECT_EQ(top(), 21);
  });
  u.Do("erase", [&] { frame->EraseMessages(); });
  u.Check([&] {
    EXPECT_FALSE(list.VBar.Shown());
    EXPECT_FALSE(list.HBar.Shown());
  });
  u.ScrollBar(list, true, appframe::SB_LINEDOWN).Check([&] { EXPECT_TRUE(list.Runs.empty()); });
  u.Run();
}

// Each new line is drawn at once, also while the request that reports it
// still runs, as the bottom whole line, however fast the lines come.
TEST_F(DreskoWindows, TheMessagesWindowIsDrawnAtOnceWithEachNewLine) {
  app->ShowMessagesWindow();
  CMessagesWnd* w = frame->messages_window();
  ASSERT_NE(w, nullptr);
  const int py = forms::Screen().TwipsPerPixelY, line = w->view.lineHeight;
  // A client area of 4 lines.
  w->Move(w->Left, w->Top, w->Width, w->Height - w->ScaleHeight() + 4 * line * py);
  struct Recorder : forms::ScriptedUser {
    explicit Recorder(CMessagesWnd* w) : ScriptedUser(forms::kManualClock), wnd(w) {}
    void DrawFormNow(const forms::Form& form) override {
      if (&form == wnd)
        drawn.push_back({wnd->view.contentHeight / wnd->view.lineHeight, wnd->view.vScroll / wnd->view.lineHeight});
    }
    CMessagesWnd* wnd;
    std::vector<std::pair<int, int>> drawn;  // the lines and the top line, as drawn
  } r(w);
  int n = 0;
  auto report = [&](int lines) {
    r.Do("lines reported", [&, lines] {
      for (int i = 0; i < lines; ++i) app->AddMessage("%KRL-I-LINE, line " + std::to_string(++n));
    });
  };
  report(1);
  r.Wait(100);
  report(5);
  r.Wait(30);
  report(1);
  r.Run();
  EXPECT_EQ(r.drawn, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 2}, {7, 3}}));
}

// A view's list fills its window as the window opens, and grows and
// shrinks with it (by its sizing border or Maximize).
TEST_F(DreskoWindows, AViewsListFillsItsWindowAsTheWindowIsSized) {
  CViewWnd* v = OpenView(kViewElement, "A.C", "1", 0);
  auto fills = [v](const char* when) {
    EXPECT_EQ(v->lines_box.Left, 0) << when;
    EXPECT_EQ(v->lines_box.Top, 0) << when;
    EXPECT_EQ(v->lines_box.Width, v->ScaleWidth()) << when;
    EXPECT_EQ(v->lines_box.Height, v->ScaleHeight()) << when;
  };
  fills("opened");
  EXPECT_GT(v->lines_box.Width, 0);
  v->Move(v->Left, v->Top, v->Width + 1500, v->Height + 900);
  fills("larger");
  v->Move(v->Left, v->Top, v->Width - 2500, v->Height - 1200);
  fills("smaller");
  v->SetWindowState(forms::vbMaximized);
  fills("maximized");
}

// A view opened while the active window is maximized opens maximized; one
// opened beside a window of normal size opens at normal size.
TEST_F(DreskoWindows, AViewOpenedOverAMaximizedWindowOpensMaximized) {
  for (const int state : {forms::vbMaximized, forms::vbNormal}) {
    CViewWnd* first = OpenView(kViewElement, "A.C", "1", 0);
    first->SetWindowState(state);
    first->SetFocus();
    ASSERT_EQ(frame->ActiveForm(), first);
    auto* records = new CItemList(kViewElement);
    records->AddRecord(0, "B.C", "r", "1", "01-JAN-98", "JONES", 0, 0, "FETCH", 0, 0);
    frame->OpenViewWindow("Second", records, new CItemList(kListItems));
    CViewWnd* second = nullptr;
    for (forms::Form* f : frame->Children())
      if (f->Caption == "Second") second = static_cast<CViewWnd*>(f);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->Visible());
    EXPECT_EQ(second->WindowState(), state) << "over a window of state " << state;
    frame->CloseAllViewWindows();
  }
}

// Every line shows its mark: the collapsed one (bitmap 951) while its
// lines are hidden, the expanded one (950) otherwise; a press on the mark
// expands or collapses the line and selects it (a click on the line that
// was selected clears the selection), a press on the text only selects it.
TEST_F(DreskoWindows, APressOnALinesMarkExpandsOrCollapsesItAndAPressOnItsTextSelectsIt) {
  CViewWnd* v = OpenView(kViewGroup, "GRP", "", 0);
  // The window carries its own icon, not the frame's.
  ASSERT_TRUE(v->Icon);
  EXPECT_EQ(v->Icon->name, CViewWnd::kIcon);
  forms::ListBox& list = v->lines_box;
  ASSERT_NE(list.SmallIcons, nullptr);
  ASSERT_EQ(list.SmallIcons->Count(), 2);
  EXPECT_EQ(list.SmallIcons->Get(1)->name, CViewWnd::kExpandedIcon);
  EXPECT_EQ(list.SmallIcons->Get(2)->name, CViewWnd::kCollapsedIcon);
  LineNode* line = v->shown()[0];
  ASSERT_EQ(list.ListCount(), 1);
  EXPECT_EQ(list.ItemImage(0), 1);
  forms::ScriptedUser u{forms::kManualClock};
  u.ChooseItem(list, 0)
      .Check([&] {
        EXPECT_EQ(line->collapsed, 1);
        EXPECT_EQ(line->children, nullptr);
        EXPECT_EQ(frame->m_pSelLine, line);
        EXPECT_EQ(list.ItemImage(0), 1);
      })
      .ClickItemPicture(list, 0)
      .AnswerStartingWith(forms::vbOK, "")  // the session's own report: no link
      .Check([&] {
        EXPECT_EQ(line->collapsed, 0);
        EXPECT_NE(line->children, nullptr);
        ASSERT_EQ(list.ListCount(), 1);
        EXPECT_EQ(list.ItemImage(0), 0);
        // The click was on the selected line: no selection now.
        EXPECT_EQ(frame->m_pSelLine, nullptr);
        EXPECT_EQ(list.ListIndex(), -1);
      })
      .ClickItemPicture(list, 0)
      .Check([&] {
        EXPECT_EQ(line->collapsed, 1);
        EXPECT_EQ(list.ItemImage(0), 1);
        // Selected by the press on its mark, and highlighted.
        EXPECT_EQ(frame->m_pSelLine, line);
        EXPECT_EQ(list.ListIndex(), 0);
      });
  u.Run();
  // Lines that do not expand show the expanded mark.
  for (int kind : {kViewGeneration, kViewReservation, kViewHistory}) {
    CViewWnd* w = OpenView(kind, "A.C", "1", 3);
    ASSERT_EQ(w->lines_box.ListCount(), 1) << kind;
    EXPECT_EQ(w->lines_box.ItemImage(0), 0) << kind;
  }
}

// The selection is one line of all view windows: a line selected in one
// window is no longer highlighted in the other, and a second click on the
// selected line's text clears the selection.
TEST_F(DreskoWindows, OneLineIsSelectedInAllViewsAndASecondClickClearsIt) {
  CViewWnd* first = OpenView(kViewElement, "A.C", "", 0);
  auto* records = new CItemList(kViewElement);
  records->AddRecord(0, "B.C", "r", "", "01-JAN-98", "JONES", 0, 0, "FETCH", 0, 0);
  frame->OpenViewWindow("View", records, new CItemList(kListItems));
  CViewWnd* second = nullptr;
  for (forms::Form* f : frame->Children())
    if (f != first) second = static_cast<CViewWnd*>(f);
  ASSERT_NE(second, nullptr);
  forms::ScriptedUser u{forms::kManualClock};
  u.ChooseItem(first->lines_box, 0)
      .Check([&] {
        EXPECT_EQ(frame->m_pSelView, first);
        EXPECT_EQ(first->lines_box.ListIndex(), 0);
      })
      .ChooseItem(second->lines_box, 0)
      .Check([&] {
        EXPECT_EQ(frame->m_pSelView, second);
        EXPECT_EQ(frame->m_pSelLine, second->shown()[0]);
        EXPECT_EQ(first->lines_box.ListIndex(), -1);
        EXPECT_EQ(second->lines_box.ListIndex(), 0);
      })
      .ChooseItem(second->lines_box, 0)
      .Check([&] {
        EXPECT_EQ(frame->m_pSelView, nullptr);
        EXPECT_EQ(frame->m_pSelLine, nullptr);
        EXPECT_EQ(second->lines_box.ListIndex(), -1);
        EXPECT_EQ(first->lines_box.ListIndex(), -1);
      })
      .ChooseItem(second->lines_box, 0)
      .Check([&] { EXPECT_EQ(frame->m_pSelLine, second->shown()[0]); });
  u.Run();
}

TEST_F(DreskoWindows, ExpandAndRefreshWithoutALinkReportAndKeepTheWindow) {
  CViewWnd* v = OpenView(kViewGroup, "GRP", "", 0);
  LineNode* line = v->shown()[0];
  ASSERT_EQ(line->collapsed, 1);
  forms::ScriptedUser u{forms::kManualClock};
  u.Do("expand", [&] { v->ClickIcon(line); })
      .AnswerStartingWith(forms::vbOK, "")  // the session's own report
      .Check([&] {
        // Shown as expanded, with no children.
        EXPECT_EQ(line->collapsed, 0);
        ASSERT_NE(line->children, nullptr);
        EXPECT_EQ(line->children->count(), 0);
        EXPECT_EQ(v->shown().size(), 1u);
        EXPECT_TRUE(frame->IsEnabled(ID_REFRESH));
      })
      .Do("refresh", [&] { EXPECT_TRUE(frame->Execute(ID_REFRESH)); })
      .AnswerStartingWith(forms::vbOK, "")
      .Answer(forms::vbOK, "Failure in RefreshViewWindow!");
  u.Run();
  EXPECT_TRUE(v->shown().empty());
  EXPECT_EQ(frame->ViewWindowCount(), 1);
}


TEST_F(DreskoWindows, MenusShowTheirPromptsInTheStatusBar) {
  forms::ScriptedUser u{forms::kManualClock};
  u.Menu(*frame->MenuFor(ID_CONFIRMATIONS))
      .Check([&] { EXPECT_EQ(frame->PaneText(0), "Set the level of confirmations for KRL Client commands"); })
      .Do("close", [&] { forms::Screen().ActiveForm()->Close(); })
      .Do("file", [&] { frame->PopupAt(0)->UserChoose(); })
      .Check([&] { EXPECT_EQ(frame->PaneText(0), "Connect to KRL Library/Change Directory/Exit"); })
      .Do("options", [&] { frame->PopupAt(3)->UserChoose(); })
      .Check([&] { EXPECT_EQ(frame->PaneText(0), "Set options for the KRL Client"); })
      // The Window popup's first item is the build client: string 40000
      // does not exist.
      .Do("window", [&] { frame->PopupAt(4)->UserChoose(); })
      .Check([&] { EXPECT_EQ(frame->PaneText(0), ""); });
  u.Run();
  EXPECT_EQ(CommandPrompt(10156), "Help on obtaining technical support");
}


// An open window's entry highlighted in the Window popup's list of them is a
// plain item whose prompt has no string: the pane shows an empty prompt, the
// prompt of the item highlighted before it does not stay.
TEST_F(DreskoWindows, AnOpenWindowsEntryInTheWindowMenuShowsItsEmptyPrompt) {
  CViewWnd* v = OpenView(kViewElement, "A.C", "", 0);
  forms::MenuItem& window = *frame->PopupAt(4);
  ASSERT_TRUE(window.WindowList);
  forms::ScriptedUser u{forms::kManualClock};
  u.Do("window", [&] { window.UserChoose(); })
      .Do("highlight refresh", [&] { frame->MenuFor(ID_REFRESH)->UserHighlight(); })
      .Check([&] { EXPECT_EQ(frame->PaneText(0), "Refresh the data in view windows"); })
      .Do("highlight the view's entry", [&] { window.UserHighlightWindow(*v); })
      .Check([&] {
        EXPECT_EQ(frame->PaneText(0), "");
        EXPECT_FALSE(frame->m_bMenuClosing);
        EXPECT_EQ(forms::Screen().ActiveForm(), v) << "nothing was chosen";
      });
  u.Run();
}

// A separator highlighted in an open menu ends the prompt of the item
// highlighted before it: the pane is cleared, as when the menus close. So
// does the one above the Window menu's list of open windows.
TEST_F(DreskoWindows, AHighlightedSeparatorClearsThePrompt) {
  OpenView(kViewElement, "A.C", "", 0);
  forms::MenuItem& window = *frame->PopupAt(4);
  forms::MenuItem* separator = nullptr;
  for (forms::MenuItem* m : window.Items())
    if (m->Caption == "-") separator = m;
  ASSERT_NE(separator, nullptr);
  const std::vector<std::pair<const char*, std::function<void()>>> separators = {
      {"below BVT Client", [&] { separator->UserHighlight(); }},
      {"above the open windows", [&] { window.UserHighlightWindowListSeparator(); }}};
  for (const auto& [where, over] : separators) {
    SCOPED_TRACE(where);
    forms::ScriptedUser u{forms::kManualClock};
    u.Do("window", [&] { window.UserChoose(); })
        .Do("highlight refresh", [&] { frame->MenuFor(ID_REFRESH)->UserHighlight(); })
        .Check([&] {
          EXPECT_EQ(frame->PaneText(0), "Refresh the data in view windows");
          EXPECT_FALSE(frame->m_bMenuClosing);
        })
        .Do("over the separator", over)
        .Check([&] {
          EXPECT_EQ(frame->PaneText(0), "");
          EXPECT_TRUE(frame->m_bMenuClosing);
        })
        .Do("window again", [&] { window.UserHighlight(); })
        .Check([&] { EXPECT_FALSE(frame->m_bMenuClosing); })
        .Do("escape", [&] { window.UserCloseMenus(); });
    u.Run();
  }
}

// A child line's mark and text stand in by three character widths of the
// view font a level, the marks 10 x 10; a press on the child's mark is a
// press where it stands, not at the list's edge.
TEST_F(DreskoWindows, AChildLinesMarkStandsInByThreeCharacterWidthsALevel) {
  CViewWnd* v = OpenView(kViewGroup, "GRP", "", 0);
  forms::ListBox& list = v->lines_box;
  EXPECT_EQ(list.PictureSize, 10);
  LineNode* group = v->shown()[0];
  // The group's contents: a sub-group and an element.
  group->collapsed = 0;
  auto* contents = new CItemList(kViewElement);
  contents->AddRecord(0, "SUB", "s", "", "", "", 0, 0, "", 0, 0);
  contents->AddRecord(0, "B.C", "b", "", "", "", 0, 0, "", 0, 0);
  group->record->subRecords = contents;
  group->children = new CItemList(kListLines);
  v->BuildLines(contents, group->children, false);
  LineNode* sub = static_cast<LineNode*>(group->children->head());
  sub->collapsed = 0;
  auto* inner = new CItemList(kViewElement);
  inner->AddRecord(0, "C.C", "c", "", "", "", 0, 0, "", 0, 0);
  sub->record->subRecords = inner;
  sub->children = new CItemList(kListLines);
  v->BuildLines(inner, sub->children, false);
  v->RealignView();
  ASSERT_EQ(list.ListCount(), 4);
  const int width = v->charWidth;
  ASSERT_GT(width, 0);
  const int levels[] = {0, 1, 2, 1};  // GRP, SUB, C.C, B.C
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list.ItemIndent(i), 3 * width * levels[i]) << i;
    EXPECT_EQ(v->shown()[static_cast<std::size_t>(i)]->iconX, 3 * width * levels[i] + 5) << i;
    // The text carries no blanks for the indent.
    EXPECT_EQ(list.List(i).substr(0, 1), std::string(1, "GSCB"[i])) << i;
  }
  // The marks as a press finds them: C.C's at its indent, not at the edge.
  list.ItemHeight = 240;
  const forms::Twips px = forms::Screen().TwipsPerPixelX;
  EXPECT_EQ(list.ItemPictureAt((6 * width + 5 + 2) * px, 2 * 240 + 100), 2);
  EXPECT_EQ(list.ItemPictureAt((5 + 2) * px, 2 * 240 + 100), -1);
  EXPECT_EQ(list.ItemPictureAt((5 + 2) * px, 100), 0);
}

// A press finds a line on its mark (10 x 10 from iconX) or on its text (from
// textX on, to the right without end); one left of the mark, or between the
// mark and the text, is on no line: it selects nothing, clears nothing and
// drags nothing. The selected line is highlighted from its text on.
TEST_F(DreskoWindows, APressBesideALinesMarkAndTextIsOnNoLine) {
  CViewWnd* v = OpenView(kViewElement, "A.C", "1", 0);
  forms::ListBox& list = v->lines_box;
  LineNode* line = v->shown()[0];
  const forms::Twips px = forms::Screen().TwipsPerPixelX;
  const forms::Twips y = list.ItemHeight / 2;
  EXPECT_EQ(list.PictureLeft, 5);
  EXPECT_EQ(list.TextLeft, line->textX);
  EXPECT_EQ(list.ItemPictureAt(line->iconX * px, y), 0);
  EXPECT_EQ(list.ItemPictureAt((line->iconX + 10) * px, y), -1);
  EXPECT_EQ(list.ItemTextAt(line->textX * px, y), 0);
  EXPECT_EQ(list.ItemTextAt((line->textX - 1) * px, y), -1);
  forms::ScriptedUser u{forms::kManualClock};
  u.ChooseItem(list, 0).Check([&] { ASSERT_EQ(frame->m_pSelLine, line); });
  for (const int x : {line->iconX - 2, line->iconX + 10 + 2, line->textX - 1}) {
    u.Do("press at " + std::to_string(x), [&, x] {
       list.UserPress(forms::vbLeftButton, 0, x * px, y);
       list.RaiseWith(list.MouseMove, "MouseMove", "1", forms::vbLeftButton, 0, x * px + 200, y + 200);
       list.UserRelease(forms::vbLeftButton, 0, x * px + 200, y + 200);
     }).Check([&] {
      EXPECT_EQ(frame->m_pSelLine, line) << "the selection stays";
      EXPECT_EQ(frame->m_pSelView, v);
      EXPECT_EQ(app->m_pDragLine, nullptr);
      EXPECT_EQ(forms::DragSource(), nullptr);
      EXPECT_EQ(app->m_bDragging, 0);
    });
  }
  u.Run();
}

// A click on a view's lines ends with an empty prompt pane, whether it was
// on a line's text, on its mark or on no line; a press with the right
// button leaves the pane as it is.
TEST_F(DreskoWindows, AClickInAViewEmptiesThePromptPane) {
  // A generation line: a press on its mark asks the library nothing.
  CViewWnd* v = OpenView(kViewGeneration, "A.C", "1", 0);
  forms::ListBox& list = v->lines_box;
  LineNode* line = v->shown()[0];
  const forms::Twips px = forms::Screen().TwipsPerPixelX;
  const forms::Twips y = list.ItemHeight / 2;
  const std::vector<std::pair<const char*, std::function<void()>>> clicks = {
      {"on the text", [&] { list.UserClickItem(0); }},
      {"on the text again", [&] { list.UserClickItem(0); }},
      {"on the mark", [&] { list.UserClickItemPicture(0); }},
      {"between the mark and the text", [&] {
         list.UserPress(forms::vbLeftButton, 0, (line->iconX + 12) * px, y);
         list.UserRelease(forms::vbLeftButton, 0, (line->iconX + 12) * px, y);
       }}};
  for (const auto& [where, click] : clicks) {
    SCOPED_TRACE(where);
    frame->SetPaneText(0, "Ready");
    forms::ScriptedUser u{forms::kManualClock};
    u.Do("click", click).Check([&] {
      EXPECT_EQ(frame->PaneText(0), "");
      EXPECT_EQ(app->m_bDragButtonDown, 0);
    });
    u.Run();
  }
  frame->SetPaneText(0, "Ready");
  list.UserPress(forms::vbRightButton, 0, (line->textX + 4) * px, y);
  list.UserRelease(forms::vbRightButton, 0, (line->textX + 4) * px, y);
  EXPECT_EQ(frame->PaneText(0), "Ready");
}

// A line dragged over another view finds a line there only on its mark or
// on its text (to the right without end), as a press does: left of the mark
// or between it and the text is no drop, and a drop there starts nothing.
TEST_F(DreskoWindows, ALineDroppedOnAViewHitsALineOnlyOnItsMarkOrText) {
  // What the library was asked after the library was set.
  std::mutex mutex;
  std::vector<std::string> asked_data;
  auto asked = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return asked_data;
  };
  server.Run([&](nettest::FakeKrlServer& s) {
    ASSERT_TRUE(s.StartStandard());
    ASSERT_TRUE(s.Serve(0));  // 11: set library
    nettest::KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));
    {
      std::lock_guard<std::mutex> lock(mutex);
      asked_data.push_back(p.data);
    }
    s.SendPacket(0, 1, std::string(1, '\0'));
  });
  ASSERT_EQ(app->session().SetLibrary("127.0.0.1", "smith", "secret", "LIB1", kTransportTcpip), 1);
  app->m_nConfirmations = 0;  // the insert asks nothing first
  CViewWnd* group = OpenView(kViewGroup, "GRP", "", 0);
  CViewWnd* v = OpenView(kViewElement, "A.C", "1", 0);
  const LineNode* target = group->shown()[0];
  const forms::Twips px = forms::Screen().TwipsPerPixelX;
  const forms::Twips y = group->lines_box.ItemHeight / 2;
  const struct {
    const char* where;
    int x;
    bool hits;
  } points[] = {{"left of the mark", target->iconX - 2, false},
                {"on the mark", target->iconX + 2, true},
                {"between the mark and the text", target->iconX + 12, false},
                {"on the text", target->textX + 1, true},
                {"right of the text", target->textX + 400, true}};
  for (const auto& p : points) {
    SCOPED_TRACE(p.where);
    forms::ScriptedUser u{forms::kManualClock};
    u.BeginDrag(v->lines_box, 600, 60)
        .DragOver(group->lines_box, p.x * px, y, forms::vbEnter)
        .Check([&] {
          EXPECT_EQ(app->m_nDropState, p.hits ? 0 : 2);
          EXPECT_EQ(frame->PaneText(0), p.hits ? "Insert A.C into GRP" : "Invalid drop");
        });
    if (p.hits) {
      u.Drop(*frame, 600, 600);
    } else {
      u.Drop(group->lines_box, p.x * px, y).Check([&] {
        EXPECT_TRUE(asked().empty()) << "nothing is asked of the library";
        EXPECT_EQ(app->m_pDragLine, nullptr);
      });
    }
    u.Run();
  }
  // Dropped on the group's text: A.C goes into GRP.
  forms::ScriptedUser u{forms::kManualClock};
  u.BeginDrag(v->lines_box, 600, 60)
      .DragOver(group->lines_box, (target->textX + 1) * px, y, forms::vbEnter)
      .Drop(group->lines_box, (target->textX + 1) * px, y);
  u.Run();
  server.Join();
  ASSERT_EQ(asked().size(), 1u);
  EXPECT_NE(asked()[0].find("A.C"), std::string::npos);
  EXPECT_NE(asked()[0].find("GRP"), std::string::npos);
}

// A highlighted item, a highlighted submenu and the pointer over a toolbar
// button show their prompts before anything is chosen; closing the menus
// clears the pane.
TEST_F(DreskoWindows, HighlightedItemsAndButtonsShowTheirPromptsUntilTheMenusClose) {
  forms::MenuItem& libraries = *frame->MenuFor(ID_KNOWN_LIBRARIES)->parent();
  forms::ScriptedUser u{forms::kManualClock};
  u.Do("file", [&] { frame->PopupAt(0)->UserChoose(); })
      .Do("highlight change directory", [&] { frame->MenuFor(ID_CHANGE_DIRECTORY)->UserHighlight(); })
      .Check([&] {
        EXPECT_EQ(frame->PaneText(0), "Change your local directory");
        EXPECT_FALSE(forms::Screen().ActiveForm() != frame) << "nothing was chosen";
      })
      .Do("highlight exit", [&] { frame->MenuFor(ID_APP_EXIT)->UserHighlight(); })
      .Check([&] { EXPECT_EQ(frame->PaneText(0), "Exit KRL Client"); })
      .Do("highlight the libraries submenu", [&] { libraries.UserHighlight(); })
      .Check([&] {
        EXPECT_EQ(frame->PaneText(0), "Define known KRL libraries and default start-up libraries");
        EXPECT_FALSE(frame->m_bMenuClosing);
      })
      .Do("escape", [&] { libraries.UserCloseMenus(); })
      .Check([&] {
        EXPECT_EQ(frame->PaneText(0), "");
        EXPECT_TRUE(frame->m_bMenuClosing);
      })
      .MouseMove(frame->toolbar_button[2], 0, 30, 30)
      .Check([&] { EXPECT_EQ(frame->PaneText(0), "Change your local directory"); })
      .MouseMove(frame->toolbar_button[17], 0, 30, 30)
      .Check([&] { EXPECT_EQ(frame->PaneText(0), "Invoke the BVT Client"); });
  u.Run();
  EXPECT_FALSE(app->exited());
}

// The prompt pane reads "Ready" from the start, and again once the pointer
// has left a toolbar button: onto the toolbar between the buttons, the
// workspace, a view's lines. A dragged line's texts are not taken over.
TEST_F(DreskoWindows, TheIdlePromptShowsAtTheStartAndOnceThePointerLeavesAButton) {
  EXPECT_EQ(frame->PaneText(0), "Ready");
  CViewWnd* v = OpenView(kViewElement, "A.C", "1", 0);
  const std::vector<std::pair<const char*, std::function<void()>>> leaves = {
      {"the toolbar between the buttons",
       [&] { frame->toolbar.RaiseWith(frame->toolbar.MouseMove, "MouseMove", "0", 0, 0, 30.0 * 15, 15.0 * 15); }},
      {"off the toolbar (the menu bar)", [&] { frame->toolbar.Raise(frame->toolbar.MouseLeave, "MouseLeave"); }},
      {"the workspace", [&] { frame->RaiseWith(frame->MouseMove, "MouseMove", "0", 0, 0, 3000.0, 3000.0); }},
      {"a view's lines",
       [&] { v->lines_box.RaiseWith(v->lines_box.MouseMove, "MouseMove", "0", 0, 0, 600.0, 60.0); }}};
  for (const auto& [where, leave] : leaves) {
    SCOPED_TRACE(where);
    forms::ScriptedUser u{forms::kManualClock};
    u.MouseMove(frame->toolbar_button[2], 0, 30, 30)
        .Check([&] { EXPECT_EQ(frame->PaneText(0), "Change your local directory"); })
        .Do("leave the button", leave)
        .Check([&] { EXPECT_EQ(frame->PaneText(0), "Ready"); });
    u.Run();
  }
  // The pane the closing menus cleared stays blank over the workspace: only
  // a button's own prompt gives way.
  forms::ScriptedUser m{forms::kManualClock};
  m.Do("file", [&] { frame->PopupAt(0)->UserChoose(); })
      .Do("escape", [&] { frame->PopupAt(0)->UserCloseMenus(); })
      .Check([&] { EXPECT_EQ(frame->PaneText(0), ""); })
      .Do("over the workspace", [&] { frame->RaiseWith(frame->MouseMove, "MouseMove", "0", 0, 0, 3000.0, 3000.0); })
      .Check([&] { EXPECT_EQ(frame->PaneText(0), ""); });
  m.Run();
  // While a line is dragged the pane tells the drop.
  forms::ScriptedUser u{forms::kManualClock};
  u.BeginDrag(v->lines_box, 600, 60)
      .DragOver(frame->toolbar_button[0], 30, 30, forms::vbEnter)
      .Do("over the workspace", [&] { frame->RaiseWith(frame->MouseMove, "MouseMove", "0", 0, 0, 3000.0, 3000.0); })
      .Check([&] { EXPECT_EQ(frame->PaneText(0), "Invalid drop"); })
      .Drop(*frame, 600, 600);
  u.Run();
}

// A disabled toolbar button shows its prompt too while the pointer is over
// it (the move is the toolbar's own there); the toolbar beside it is idle.
TEST_F(DreskoWindows, ADisabledToolbarButtonShowsItsPrompt) {
  frame->SetConnectButton(false);
  forms::CommandButton& fetch = frame->toolbar_button[4];
  ASSERT_FALSE(fetch.Enabled());
  auto over_toolbar = [&](forms::Twips x, forms::Twips y) {
    return [&, x, y] { frame->toolbar.RaiseWith(frame->toolbar.MouseMove, "MouseMove", "0", 0, 0, x, y); };
  };
  forms::ScriptedUser u{forms::kManualClock};
  u.Do("over Fetch", over_toolbar(fetch.Left + fetch.Width / 2, fetch.Top + fetch.Height / 2))
      .Check([&] { EXPECT_EQ(frame->PaneText(0), "Fetch a KRL element"); })
      .Do("over the toolbar beside the buttons", over_toolbar(frame->toolbar.Width - 150, fetch.Top + 30))
      .Check([&] { EXPECT_EQ(frame->PaneText(0), "Ready"); })
      .MouseMove(frame->toolbar_button[2], 0, 30, 30)
      .Check([&] { EXPECT_EQ(frame->PaneText(0), "Change your local directory"); });
  u.Run();
}

// A press that becomes a drag is first a press on its line: on the line's
// text it selects the line, which is then dragged; on the line's mark it
// expands the line and selects it, and drags nothing; on a history line's
// text it selects the line, which is never dragged.
TEST_F(DreskoWindows, APressThatBecomesADragSelectsOrExpandsItsLineFirst) {
  struct Case {
    const char* what;
    int kind;
    forms::Twips x;
    bool drags, expands;
  } cases[] = {{"the text of an element", kViewElement, 600, true, false},
               {"the mark of a group", kViewGroup, 120, false, true},
               {"the mark of a generation", kViewGeneration, 120, false, false},
               {"the text of a history line", kViewHistory, 600, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CViewWnd* v = OpenView(c.kind, c.kind == kViewGroup ? "GRP" : "A.C", "1", 0);
    LineNode* line = v->shown()[0];
    frame->m_pSelLine = nullptr;
    frame->m_pSelView = nullptr;
    bool dragged = false;
    forms::ScriptedUser u{forms::kManualClock};
    u.Do("press and move on", [&] { dragged = forms::internal::PressForDrag(v->lines_box, c.x, 60); });
    if (c.expands) u.AnswerStartingWith(forms::vbOK, "");  // the session's own report: no link
    u.Check([&] {
       EXPECT_EQ(dragged, c.drags);
       EXPECT_EQ(app->m_bDragging, c.drags ? 1 : 0);
       EXPECT_EQ(frame->m_pSelLine, line);
       EXPECT_EQ(frame->m_pSelView, v);
       EXPECT_EQ(v->lines_box.ListIndex(), 0);
       EXPECT_EQ(line->children != nullptr, c.expands);
     });
    if (c.drags) {
      u.Drop(*frame, 600, 600);
    } else {
      // Let go on the list, which tells its click: not a second press.
      u.Do("let go", [&] {
        v->lines_box.UserRelease(forms::vbLeftButton, 0, c.x + 200, 60);
        v->lines_box.Raise(v->lines_box.Click, "Click");
      });
    }
    u.Check([&] {
      EXPECT_EQ(frame->m_pSelLine, line);
      EXPECT_EQ(v->lines_box.ListIndex(), 0);
      EXPECT_EQ(forms::DragSource(), nullptr);
      EXPECT_EQ(app->m_pDragLine, nullptr);
    });
    u.Run();
    v->Close();
  }
}

// The scroll keys move the lines the list shows (Up, Down, Page Up, Page
// Down, Home, End), from where the list was scrolled to, and Left and
// Right its columns.
TEST_F(DreskoWindows, TheScrollKeysMoveTheLinesAndColumnsTheListShows) {
  CViewWnd* v = OpenListing30();
  const int px = forms::Screen().TwipsPerPixelY;
  // A client area of 10 lines and a half.
  v->Move(v->Left, v->Top, v->Width, v->Height - v->ScaleHeight() + (10 * v->lineHeight + v->lineHeight / 2) * px);
  ASSERT_EQ(static_cast<int>(v->ScaleHeight() / px) / v->lineHeight, 10);
  forms::ListBox& list = v->lines_box;
  ASSERT_EQ(list.ListCount(), 30);
  const std::string first = list.List(0);
  forms::ScriptedUser u{forms::kManualClock};
  auto key = [&](int code, int top) {
    u.Key(code).Check([&list, top, code] { EXPECT_EQ(list.TopIndex, top) << "key " << code; });
  };
  u.Do("focus", [&] { list.SetFocus(); });
  key(forms::vbKeyDown, 1);
  key(forms::vbKeyPageDown, 10);
  key(forms::vbKeyEnd, 20);
  key(forms::vbKeyPageUp, 11);
  key(forms::vbKeyHome, 0);
  key(forms::vbKeyUp, 0);
  u.Do("scrolled by its bar", [&] { list.TopIndex = 5; });
  key(forms::vbKeyDown, 6);
  // The lines fit the window's width: Right moves nothing.
  u.Key(forms::vbKeyRight).Check([&] {
    EXPECT_EQ(list.List(0), first);
    EXPECT_EQ(list.ListIndex(), -1) << "the keys scroll, they select nothing";
  });
  u.Do("narrower than the lines", [&] {
    v->Move(v->Left, v->Top, v->Width - v->ScaleWidth() + (v->contentWidth / 2) * px, v->Height);
  });
  u.Key(forms::vbKeyRight).Check([&] { EXPECT_EQ(list.List(0), first.substr(1)); });
  u.Key(forms::vbKeyRight).Check([&] { EXPECT_EQ(list.List(0), first.substr(2)); });
  u.Key(forms::vbKeyLeft).Check([&] { EXPECT_EQ(list.List(0), first.substr(1)); });
  u.Key(forms::vbKeyLeft).Key(forms::vbKeyLeft).Check([&] { EXPECT_EQ(list.List(0), first); });
  u.Run();
}

// The list draws its lines in rows taller than the view font's line (its
// marks' pictures are): the keys count whole rows of the height drawn, so
// that Page Down moves the rows shown less one and End shows the last line
// at the bottom.
TEST_F(DreskoWindows, TheScrollKeysCountTheRowsTheListDraws) {
  const struct Case {
    int row;                  // pixels of a row drawn
    std::vector<int> tops;    // after Down, Page Down, End, Page Up, Home
  } cases[] = {
      {18, {1, 8, 22, 15, 0}},  // 8 rows in a client of 147 pixels
      {20, {1, 7, 23, 17, 0}},  // 7 rows
  };
  CViewWnd* v = OpenListing30();
  const int px = forms::Screen().TwipsPerPixelY;
  // A client area of 147 pixels: 10 lines of the font and a half.
  v->Move(v->Left, v->Top, v->Width, v->Height - v->ScaleHeight() + (10 * v->lineHeight + v->lineHeight / 2) * px);
  forms::ListBox& list = v->lines_box;
  ASSERT_EQ(list.ListCount(), 30);
  for (const Case& c : cases) {
    forms::ScriptedUser u{forms::kManualClock};
    u.Do("the screen draws the rows", [&] {
      list.DrawnItemHeight = c.row * px;
      list.TopIndex = 0;
      list.SetFocus();
    });
    const int codes[] = {forms::vbKeyDown, forms::vbKeyPageDown, forms::vbKeyEnd, forms::vbKeyPageUp,
                         forms::vbKeyHome};
    for (std::size_t i = 0; i < std::size(codes); ++i)
      u.Key(codes[i]).Check([&list, &c, i, code = codes[i]] {
        EXPECT_EQ(list.TopIndex, c.tops[i]) << "rows of " << c.row << ", key " << code;
      });
    u.Run();
  }
}

TEST_F(DreskoWindows, ChangeDirectoryOpensWithTheFocusOnTheDriveList) {
  forms::ScriptedUser u{forms::kManualClock};
  u.Menu(*frame->MenuFor(ID_CHANGE_DIRECTORY))
      .Check([&] {
        auto* dlg = dynamic_cast<CChangeDirectoryDlg*>(forms::Screen().ActiveForm());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(forms::Screen().ActiveControl(), &dlg->drives);
        // The tab order is left as it is: the file list comes first.
        EXPECT_EQ(dlg->NextTabStop(nullptr), &dlg->files);
      })
      .Do("cancel", [&] { forms::Screen().ActiveForm()->Close(); });
  u.Run();
}

// The prompt for a fetched element's local name opens on the rejected
// name, with the proposal beside it; Escape leaves the caller's answer
// unset.
TEST_F(DreskoWindows, TheFileNamePromptOpensWithTheFocusOnTheOldName) {
  std::optional<std::string> chosen = "unset";
  forms::ScriptedUser u{forms::kManualClock};
  u.Do("ask", [&] { chosen = app->AskLocalFileName("A_VERY_LONG_NAME.C", "A_VENAME.C"); })
      .Check([&] {
        auto* dlg = dynamic_cast<CFileNameTooLongDlg*>(forms::Screen().ActiveForm());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->old_name.Text(), "A_VERY_LONG_NAME.C");
        EXPECT_EQ(dlg->suggested_name.Text(), "A_VENAME.C");
        EXPECT_EQ(forms::Screen().ActiveControl(), &dlg->old_name);
      })
      .Escape();
  u.Run();
  EXPECT_FALSE(chosen.has_value());
}

// A dragged line shows the cursor of its drop state: the no-drop cursor
// until it is over a place that takes it, the drop cursor of an element
// over the Reserve button, the no-drop cursor over a button that takes no
// drop.
TEST_F(DreskoWindows, ADraggedLineShowsTheCursorOfItsDropState) {
  CViewWnd* group = OpenView(kViewGroup, "GRP", "", 0);
  CViewWnd* v = OpenView(kViewElement, "A.C", "1", 0);
  auto button = [&](const std::string& tip) -> forms::CommandButton& {
    for (int i = 0; i < frame->ToolbarButtonCount(); ++i)
      if (frame->ToolbarCommand(i) != 0 && frame->toolbar_button[i].ToolTipText == tip) return frame->toolbar_button[i];
    throw forms::ScriptFailure("no toolbar button " + tip);
  };
  forms::ScriptedUser u{forms::kManualClock};
  u.BeginDrag(v->lines_box, 600, 60)
      .Check([&] { EXPECT_EQ(v->lines_box.DragIcon, app->m_hDropCursor[2]); })
      .DragOver(button("Reserve Element"), 30, 30, forms::vbEnter)
      .Check([&] {
        EXPECT_EQ(app->m_nDropState, 0);
        EXPECT_EQ(v->lines_box.DragIcon, app->m_hDropCursor[0]);
      })
      // Moved off the button, onto what takes no drop (the frame's surface,
      // the messages window): no drop.
      .DragOver(button("Reserve Element"), 30, 30, forms::vbLeave)
      .Check([&] {
        EXPECT_EQ(app->m_nDropState, 2);
        EXPECT_EQ(v->lines_box.DragIcon, app->m_hDropCursor[2]);
        EXPECT_EQ(frame->PaneText(0), "Invalid drop");
      })
      .DragOver(group->lines_box, 600, 30, forms::vbEnter)
      .Check([&] {
        EXPECT_EQ(app->m_nDropState, 0);
        EXPECT_EQ(frame->PaneText(0), "Insert A.C into GRP");
      })
      .DragOver(group->lines_box, 0, 0, forms::vbLeave)
      .Check([&] {
        EXPECT_EQ(app->m_nDropState, 2);
        EXPECT_EQ(v->lines_box.DragIcon, app->m_hDropCursor[2]);
        EXPECT_EQ(frame->PaneText(0), "Invalid drop");
      })
      .DragOver(button("Set Library"), 30, 30, forms::vbEnter)
      .Check([&] {
        EXPECT_EQ(app->m_nDropState, 2);
        EXPECT_EQ(v->lines_box.DragIcon, app->m_hDropCursor[2]);
      })
      .Drop(*frame, 600, 600);
  u.Run();
  EXPECT_EQ(forms::DragSource(), nullptr);
}

// In a long listing scrolled down, the line pressed below the first few
// shown is the one dragged: dropped on Fetch, its own element is asked for.
TEST_F(DreskoWindows, ALowerLineOfAScrolledListingIsTheOneDraggedAndFetched) {
  std::string asked;
  server.Run([&asked](nettest::FakeKrlServer& s) {
    ASSERT_TRUE(s.StartStandard());
    ASSERT_TRUE(s.Serve(0));  // 11: set library
    nettest::KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));
    EXPECT_EQ(p.type, 31);
    asked = p.data;
    s.SendPacket(0, 1, std::string(1, '\0'));  // no such element
  });
  ASSERT_EQ(app->session().SetLibrary("127.0.0.1", "smith", "secret", "LIB1", kTransportTcpip), 1);
  CViewWnd* v = OpenListing30();
  ASSERT_EQ(v->lines_box.ListCount(), 30);
  forms::CommandButton* fetch = nullptr;
  for (int i = 0; i < frame->ToolbarButtonCount(); ++i)
    if (frame->ToolbarCommand(i) != 0 && frame->toolbar_button[i].ToolTipText == "Fetch Element")
      fetch = &frame->toolbar_button[i];
  ASSERT_NE(fetch, nullptr);
  // Scrolled by 10 lines; the press is on the fourth line shown.
  v->lines_box.TopIndex = 10;
  const forms::Twips y = 3 * v->lines_box.ItemHeight + v->lines_box.ItemHeight / 2;
  forms::ScriptedUser u{forms::kManualClock};
  u.BeginDrag(v->lines_box, 600, y)
      .DragOver(*fetch, 30, 30, forms::vbEnter)
      .Check([&] { EXPECT_EQ(frame->PaneText(0), "Fetch E23.C"); })
      .Drop(*fetch, 30, 30);
  u.Run();
  server.Join();
  // The element of the line pressed, and its generation.
  EXPECT_EQ(asked, nettest::TextItemBytes(0x1005, "E23.C") + nettest::TextItemBytes(0x1009, "1") + std::string(1, '\0'));
}

// A line let go where nothing takes a drop (the messages window, or
// outside every window) ends its drag: the next press drags again.
TEST_F(DreskoWindows, ADragLetGoWhereNothingTakesADropIsOver) {
  CViewWnd* v = OpenView(kViewElement, "A.C", "1", 0);
  app->ShowMessagesWindow();
  app->AddMessage("%KRL-I-ONE, first");
  CMessagesWnd* w = frame->messages_window();
  ASSERT_NE(w, nullptr);
  forms::ScriptedUser u{forms::kManualClock};
  u.BeginDrag(v->lines_box, 600, 60)
      .Drop(w->lines, 30, 30)
      .BeginDrag(v->lines_box, 600, 60)
      .Check([&] {
        EXPECT_EQ(forms::DragSource(), &v->lines_box);
        ASSERT_NE(app->m_pDragLine, nullptr);
        EXPECT_EQ(app->m_pDragLine->name, "A.C");
        EXPECT_EQ(app->m_bDragging, 1);
      })
      .Drop(*frame, 600, 600)
      .Check([&] {
        EXPECT_EQ(app->m_bDragging, 0);
        EXPECT_EQ(app->m_pDragLine, nullptr);
      });
  u.Run();
}

// A line let go where nothing takes it (the toolbar beside its buttons, the
// status bar, the messages window) ends its drag at once and empties the
// prompt pane; one let go outside every window is over as soon as the
// pointer comes back. Either way the buttons show their prompts again.
TEST_F(DreskoWindows, ALineLetGoWhereNothingTakesItEndsItsDragAndEmptiesThePane) {
  CViewWnd* v = OpenView(kViewElement, "A.C", "1", 0);
  app->ShowMessagesWindow();
  CMessagesWnd* w = frame->messages_window();
  ASSERT_NE(w, nullptr);
  const std::vector<std::pair<const char*, forms::Control*>> places = {
      {"the toolbar beside its buttons", &frame->toolbar},
      {"the status bar", &frame->status_bar},
      {"the messages window", &w->lines},
      {"outside every window", nullptr}};
  for (const auto& [where, place] : places) {
    SCOPED_TRACE(where);
    forms::ScriptedUser u{forms::kManualClock};
    u.BeginDrag(v->lines_box, 600, 60).DragOver(frame->toolbar_button[0], 30, 30, forms::vbEnter);
    if (place != nullptr) {
      u.Drop(*place, 30, 30).Check([&] {
        EXPECT_EQ(app->m_bDragging, 0);
        EXPECT_EQ(app->m_pDragLine, nullptr);
        EXPECT_EQ(frame->PaneText(0), "");
      });
    } else {
      u.Do("let go outside", [&] { v->lines_box.Drag(forms::vbEndDrag); }).Check([&] {
        EXPECT_EQ(frame->PaneText(0), "Invalid drop");
      });
    }
    u.MouseMove(frame->toolbar_button[2], 0, 30, 30).Check([&] {
      EXPECT_EQ(app->m_bDragging, 0);
      EXPECT_EQ(frame->PaneText(0), "Change your local directory");
    });
    u.Run();
  }
}

// A line is dragged once the pointer, its button held, is more than 7
// pixels from the press in x or in y; a shorter move is still a click.
TEST_F(DreskoWindows, ALineIsDraggedOnlyPastSevenPixelsFromThePress) {
  CViewWnd* v = OpenView(kViewElement, "A.C", "1", 0);
  const forms::Twips px = forms::Screen().TwipsPerPixelX, py = forms::Screen().TwipsPerPixelY;
  const struct {
    int dx, dy;
    bool drags;
  } cases[] = {{7, 0, false}, {0, 7, false}, {7, -7, false}, {8, 0, true}, {0, 8, true}, {-8, 3, true}};
  EXPECT_EQ(v->lines_box.DragDistance, 7);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    const forms::Twips x = 600, y = 60;
    v->lines_box.UserPress(forms::vbLeftButton, 0, x, y);
    v->lines_box.RaiseWith(v->lines_box.MouseMove, "MouseMove", "1", forms::vbLeftButton, 0, x + c.dx * px,
                           y + c.dy * py);
    EXPECT_EQ(forms::DragSource() == &v->lines_box, c.drags);
    EXPECT_EQ(app->m_bDragging, c.drags ? 1 : 0);
    if (forms::DragSource() != nullptr) forms::DragSource()->Drag(forms::vbEndDrag);
    app->EndDrag(true);
  }
}

// A drop ends the drag without the error beep, wherever the line is let go:
// on the frame, on a button that takes no drop, on a line of another kind.
TEST_F(DreskoWindows, ADropThatStartsNothingDoesNotBeep) {
  CViewWnd* v = OpenView(kViewElement, "A.C", "1", 0);
  CViewWnd* other = OpenView(kViewHistory, "B.C", "1", 0);
  forms::CommandButton* set_library = nullptr;
  for (int i = 0; i < frame->ToolbarButtonCount(); ++i)
    if (frame->ToolbarCommand(i) != 0 && frame->toolbar_button[i].ToolTipText == "Set Library")
      set_library = &frame->toolbar_button[i];
  ASSERT_NE(set_library, nullptr);
  // No target: the frame's own surface.
  const std::vector<std::pair<const char*, forms::Control*>> targets = {
      {"the frame", nullptr}, {"a button that takes no drop", set_library}, {"a history line", &other->lines_box}};
  for (const auto& [what, target] : targets) {
    SCOPED_TRACE(what);
    const std::size_t beeps = forms::GetJournal().Texts(forms::JournalKind::Beep).size();
    forms::ScriptedUser u{forms::kManualClock};
    u.BeginDrag(v->lines_box, 600, 60);
    if (target != nullptr)
      u.DragOver(*target, 30, 30, forms::vbEnter).Drop(*target, 30, 30);
    else
      u.Drop(*frame, 600, 600);
    u.Run();
    EXPECT_EQ(forms::DragSource(), nullptr);
    EXPECT_EQ(app->m_pDragLine, nullptr);
    EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Beep).size(), beeps);
  }
}

// Each listing dialog labels its name field by what it names, and its check
// boxes carry the criterion they switch on.
TEST_F(DreskoWindows, TheListingDialogsLabelTheirFieldsAndCheckBoxes) {
  struct Case {
    int command;
    const char* name_label;
  };
  const Case cases[] = {{ID_VIEW_ELEMENT, "&Element:"},      {ID_VIEW_GENERATION, "&Element:"},
                        {ID_VIEW_GROUP, "&Group:"},          {ID_VIEW_CLASS, "&Class:"},
                        {ID_VIEW_RESERVATIONS, "&Element:"}, {ID_VIEW_HISTORY, "&Object:"}};
  auto label = [](CViewDlg& dlg, forms::Control& field) {
    auto* l = dynamic_cast<forms::Label*>(dlg.Find("label_" + field.DisplayName()));
    return l != nullptr ? l->Caption : std::string("(none)");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    CViewDlg dlg(app.get(), c.command);
    EXPECT_EQ(label(dlg, dlg.name), c.name_label);
    EXPECT_EQ(label(dlg, dlg.generation), "&Generation:");
    EXPECT_EQ(dlg.use_reservation.Caption, "Reservation ID");
    EXPECT_EQ(dlg.use_user.Caption, "Username");
    EXPECT_EQ(dlg.use_since.Caption, "Since");
    EXPECT_EQ(dlg.use_before.Caption, "Before");
    // Each edit behind a check box stands on the box's row.
    for (auto [box, edit] : std::initializer_list<std::pair<forms::CheckBox*, forms::TextBox*>>{
             {&dlg.use_reservation, &dlg.reservation}, {&dlg.use_user, &dlg.user},
             {&dlg.use_since, &dlg.since}, {&dlg.use_before, &dlg.before}}) {
      if (!edit->Visible()) continue;
      EXPECT_EQ(label(dlg, *edit), "(none)");
      EXPECT_LT(box->Left + box->Width, edit->Left + 1);
      EXPECT_LT(std::abs(box->Top - edit->Top), 100);
    }
  }
}

// The listing dialogs' edge cases at a library: a cleared generation asks
// for "1+"; a reservation ID that is no number is refused and nothing is
// asked, and with its box cleared the text of the edit is not sent; a
// history with every box cleared sends the object with empty criteria; a
// group is listed without its contents. The names go as typed, the titles
// of the windows upper-cased.
TEST_F(DreskoWindows, TheListingDialogsSendWhatTheirFieldsSayAndTitleTheirWindows) {
  const std::string end(1, '\0');
  server.Run([&end](nettest::FakeKrlServer& s) {
    ASSERT_TRUE(s.StartStandard());
    ASSERT_TRUE(s.Serve(0));  // 11: set library
    for (int i = 0; i < 4; ++i) {
      nettest::KrlPacket p;
      ASSERT_TRUE(s.ReadRequest(&p));
      if (p.type == 44 || p.type == 20)
        s.SendPacket(104, 1, nettest::TextItemBytes(p.type == 44 ? 0x1005 : 0x100C, "X") + end);
      s.SendPacket(0, 1, end);
    }
  });
  ASSERT_EQ(app->session().SetLibrary("127.0.0.1", "smith", "secret", "LIB1", kTransportTcpip), 1);
  const std::size_t before = server.requests.size();
  // (The newest window comes first.)
  auto title_of_last_view = [&] {
    return frame->Children().empty() ? std::string("(none)") : frame->Children().front()->Caption;
  };
  {
    CViewDlg dlg(app.get(), ID_VIEW_GENERATION);
    dlg.Show();
    EXPECT_EQ(dlg.name.Text(), "*.*");
    EXPECT_EQ(dlg.generation.Text(), "1+");
    dlg.name.SetText("a.c");
    dlg.generation.SetText("");
    forms::ScriptedUser u{forms::kManualClock};
    u.Click(dlg.ok_button).Check([&] { EXPECT_FALSE(dlg.Visible()); });
    u.Run();
    EXPECT_EQ(title_of_last_view(), "View Generation A.C(1+)");
  }
  {
    CViewDlg dlg(app.get(), ID_VIEW_RESERVATIONS);
    dlg.Show();
    EXPECT_EQ(dlg.name.Text(), "*.*");
    EXPECT_EQ(dlg.reservation.Text(), "1");
    EXPECT_FALSE(dlg.reservation.Enabled());
    forms::ScriptedUser u{forms::kManualClock};
    u.Click(dlg.use_reservation)
        .Check([&] { EXPECT_TRUE(dlg.reservation.Enabled()); })
        .Do("abc", [&] { dlg.reservation.SetText("abc"); })
        .Click(dlg.ok_button)
        .Answer(forms::vbOK, "You must provide a reservation ID number.")
        .Check([&] { EXPECT_TRUE(dlg.Visible()); })
        .Click(dlg.use_reservation)
        .Check([&] { EXPECT_FALSE(dlg.reservation.Enabled()); })
        .Click(dlg.ok_button)
        .Check([&] { EXPECT_FALSE(dlg.Visible()); });
    u.Run();
  }
  {
    CViewDlg dlg(app.get(), ID_VIEW_HISTORY);
    dlg.Show();
    EXPECT_EQ(dlg.name.Text(), "");
    const std::string now = CLibraryClientApp::DateText() + " " + CLibraryClientApp::TimeText();
    EXPECT_EQ(dlg.since.Text(), now);
    EXPECT_EQ(dlg.before.Text(), now);
    dlg.name.SetText("x.c");
    dlg.user.SetText("jones");
    forms::ScriptedUser u{forms::kManualClock};
    u.Click(dlg.ok_button).Check([&] { EXPECT_FALSE(dlg.Visible()); });
    u.Run();
  }
  {
    CViewDlg dlg(app.get(), ID_VIEW_GROUP);
    dlg.Show();
    EXPECT_EQ(dlg.name.Text(), "*");
    dlg.name.SetText("grp");
    forms::ScriptedUser u{forms::kManualClock};
    u.Click(dlg.ok_button).Check([&] { EXPECT_FALSE(dlg.Visible()); });
    u.Run();
    EXPECT_EQ(title_of_last_view(), "View Group GRP ");
  }
  server.Join();
  auto T = [](std::uint16_t tag, const std::string& s) { return nettest::TextItemBytes(tag, s); };
  const std::vector<std::pair<int, std::string>> expected = {
      {44, T(0x1005, "a.c") + T(0x100A, "1+") + end},
      {30, T(0x1005, "*.*") + end},
      {16, T(0x1005, "x.c") + T(0x101A, "") + T(0x101B, "") + T(0x100D, "") + end},
      {20, T(0x100C, "grp") + nettest::ItemBytes(0x403C, nettest::Le16(0)) + end}};
  ASSERT_EQ(server.requests.size(), before + expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(server.requests[before + i].type, expected[i].first);
    EXPECT_EQ(nettest::Hex(server.requests[before + i].data), nettest::Hex(expected[i].second));
  }
}

// The program's dialogs are grey with black texts: their surface, their
// frames and the texts of labels, check boxes and frames; the fields keep
// the colour of fields.
TEST_F(DreskoWindows, DialogsAreGreyWithBlackTexts) {
  constexpr forms::Color kGrey = 0xC0C0C0;
  CSetLibraryDlg set_library(app.get());
  CViewDlg view(app.get(), ID_VIEW_GENERATION);
  CAboutDlg about;
  for (appframe::Dialog* dlg : std::initializer_list<appframe::Dialog*>{&set_library, &view, &about}) {
    SCOPED_TRACE(dlg->name());
    dlg->Load();
    EXPECT_EQ(dlg->BackColor, kGrey);
    EXPECT_EQ(dlg->ForeColor, forms::vbBlack);
    int texts = 0;
    for (forms::Control* c : dlg->Controls()) {
      if (dynamic_cast<forms::TextBox*>(c)) {
        EXPECT_NE(c->BackColor, kGrey) << c->name();
      }
      if (!(dynamic_cast<forms::Frame*>(c) || dynamic_cast<forms::Label*>(c) || dynamic_cast<forms::CheckBox*>(c)))
        continue;
      ++texts;
      EXPECT_EQ(c->BackColor, kGrey) << c->name();
      EXPECT_EQ(c->ForeColor, forms::vbBlack) << c->name();
    }
    EXPECT_GT(texts, 0);
    dlg->Unload(forms::vbFormCode);
  }
}

// While a library request runs the screen's pointer is the wait cursor,
// over every window and dialog of the program, and a dialog's OK does
// nothing; after it the pointer is the default again.
TEST_F(DreskoWindows, TheWaitCursorShowsWhileARequestRuns) {
  CSetLibraryDlg dlg(app.get());
  dlg.Show();
  dlg.vnxnet.SetValue(true);
  dlg.node.SetText("");
  app->SetBusy(true);
  EXPECT_EQ(forms::Screen().MousePointer(), forms::vbHourglass);
  forms::GetJournal().Clear();
  forms::ScriptedUser u{forms::kManualClock};
  u.Click(dlg.ok_button);  // would ask for the node name
  u.Run();
  EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Box), std::vector<std::string>{});
  app->SetBusy(false);
  EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
  // Once the request is over, OK asks.
  forms::ScriptedUser after{forms::kManualClock};
  after.Click(dlg.ok_button).Answer(forms::vbOK, "You must enter a node name.");
  after.Run();
  dlg.Unload(forms::vbFormCode);
}

TEST_F(DreskoWindows, ToolbarButtonsTellWhatTheyDo) {
  std::vector<std::string> tips;
  for (int i = 0; i < frame->ToolbarButtonCount(); ++i)
    if (frame->ToolbarCommand(i) != 0) tips.push_back(frame->toolbar_button[i].ToolTipText);
  EXPECT_EQ(tips, (std::vector<std::string>{"Set Library", "Change Directory", "Fetch Element", "Reserve Element",
                                            "Unreserve Element", "Replace Element", "Create Commands",
                                            "Delete Commands", "Insert Commands", "Remove Commands", "View Commands",
                                            "BVT Client", "Help Contents"}));
}

// The toolbar: buttons of 27 x 26 pixels showing their image's picture
// without a caption, sharing 2-pixel edges, separators 6 pixels wide; the
// seven drop targets stand in their bands, and a drop counts by the band
// under the pointer. Set Library shows image 12 while no library is set
// and image 0 once one is.
TEST_F(DreskoWindows, TheToolbarsButtonsArePicturesOf27By26WithSixPixelSeparators) {
  const int px = forms::Screen().TwipsPerPixelX;
  auto& b = frame->toolbar_button;
  for (int i = 0; i < frame->ToolbarButtonCount(); ++i) {
    if (frame->ToolbarCommand(i) == 0) continue;
    EXPECT_EQ(b[i].Width, 27 * px) << i;
    EXPECT_EQ(b[i].Height, 26 * px) << i;
    EXPECT_EQ(b[i].Caption, "") << i;
    ASSERT_TRUE(b[i].Picture) << i;
  }
  const struct {
    int position, left;
    DropButton target;
  } bands[] = {{4, 68, kDropFetch},   {5, 93, kDropReserve}, {6, 118, kDropUnreserve}, {7, 143, kDropReplace},
               {10, 198, kDropDelete}, {12, 228, kDropInsert}, {13, 253, kDropRemove}};
  for (const auto& band : bands) {
    EXPECT_EQ(b[band.position].Left, band.left * px) << band.position;
    EXPECT_EQ(b[band.position].Top, 2 * px) << band.position;
    // Its band; a shared edge belongs to the earlier band.
    EXPECT_EQ(frame->ToolbarDropButton(b[band.position], px, 0), band.target) << band.position;
    EXPECT_EQ(frame->ToolbarDropButton(b[band.position], 24 * px, 25 * px), band.target) << band.position;
    EXPECT_EQ(frame->ToolbarDropButton(b[band.position], 12 * px, -px), kDropNone) << "above the band";
  }
  EXPECT_EQ(frame->ToolbarDropButton(b[7], 26 * px, 10 * px), kDropNone) << "past Replace's band";
  EXPECT_EQ(frame->ToolbarDropButton(b[9], 12 * px, 10 * px), kDropNone) << "Create takes no drop";
  EXPECT_EQ(b[0].Picture->name, "krl_library_unset");
  EXPECT_EQ(b[4].Picture->name, "krl_fetch");
  EXPECT_EQ(b[19].Picture->name, "help");
  app->SetConnected(true);
  EXPECT_EQ(b[0].Picture->name, "krl_library");
}

// The program started in a folder of its first run, its splash enabled.
class DreskoSplash : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir / "1st.run") << "";
    const char* argv[] = {"dresko"};
    user.Run([&] { ASSERT_TRUE(app->InitInstance(appframe::ParseCommandLine(1, argv))); });
  }
  void TearDown() override {
    forms::End();
    app.reset();
  }
  platform::testing::TempDir dir;
  ScopedCwd cwd{dir.path()};
  bool reset = (forms::ResetRuntime(), true);
  std::unique_ptr<CLibraryClientApp> app = std::make_unique<CLibraryClientApp>();
  forms::ScriptedUser user{forms::kManualClock};  // the run's clock, for the test
};

// The splash is its picture's size, the picture at 0,0, owned by the main
// frame; a press on a toolbar button while it shows only hides it.
TEST_F(DreskoSplash, ItsPictureOverTheFrameAndAPressOnlyHidesIt) {
  CSplashWnd* splash = CSplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  PCKRLMDIFrame* frame = app->frame();
  EXPECT_EQ(splash->OwnerForm(), frame);
  ASSERT_NE(splash->bitmap.Picture, nullptr);
  EXPECT_EQ(splash->bitmap.Picture->name, CSplashWnd::kPicture);
  const int px = forms::Screen().TwipsPerPixelX, py = forms::Screen().TwipsPerPixelY;
  EXPECT_EQ(splash->bitmap.Left, 0);
  EXPECT_EQ(splash->bitmap.Top, 0);
  EXPECT_EQ(splash->bitmap.Width, CSplashWnd::kPictureWidth * px);
  EXPECT_EQ(splash->bitmap.Height, CSplashWnd::kPictureHeight * py);
  EXPECT_EQ(splash->ScaleWidth(), splash->bitmap.Width);
  EXPECT_EQ(splash->ScaleHeight(), splash->bitmap.Height);
  EXPECT_EQ(splash->Width, splash->bitmap.Width);
  // Change Directory's button: the press hides the splash, no dialog opens.
  int position = -1;
  for (int i = 0; i < frame->ToolbarButtonCount(); ++i)
    if (frame->ToolbarCommand(i) == ID_CHANGE_DIRECTORY) position = i;
  ASSERT_GE(position, 0);
  forms::GetJournal().Clear();
  forms::ScriptedUser press{forms::kManualClock};
  press.Click(frame->toolbar_button[position]);
  press.Run();
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  EXPECT_EQ(forms::GetJournal().Events("CChangeDirectoryDlg"), std::vector<std::string>{});
}

// As the splash goes, by its two seconds, a key or a press, the main frame
// is drawn again at once where it lay.
TEST_F(DreskoSplash, TheFrameIsDrawnAgainAtOnceAsItGoes) {
  struct Recorder : forms::ScriptedUser {
    Recorder() : ScriptedUser(forms::kManualClock) {}
    void DrawFormNow(const forms::Form& form) override { drawn.push_back(&form); }
    std::vector<const forms::Form*> drawn;
  };
  const std::pair<const char*, std::function<void(Recorder&)>> ways[] = {
      {"two seconds", [](Recorder& r) { r.Wait(2000); }},
      {"a key", [](Recorder& r) { r.Do("key", [] { CSplashWnd::PreTranslateAppMessage({WM_KEYDOWN, 'A'}); }); }},
      {"a press", [](Recorder& r) { r.Do("press", [] { CSplashWnd::PreTranslateAppMessage({WM_LBUTTONDOWN}); }); }},
  };
  PCKRLMDIFrame* frame = app->frame();
  for (const auto& [what, way] : ways) {
    SCOPED_TRACE(what);
    if (CSplashWnd::Current() == nullptr) {
      CSplashWnd::EnableSplashScreen(true);
      CSplashWnd::ShowSplashScreen(frame);
    }
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    Recorder r;
    way(r);
    r.Run();
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_NE(std::find(r.drawn.begin(), r.drawn.end(), frame), r.drawn.end());
  }
}

// Each message the splash looks at first: whether it takes the message and
// whether the splash goes; with no splash every message goes on.
TEST_F(DreskoSplash, EachMessageItLooksAtFirst) {
  struct Case {
    const char* what;
    AppMessage message;
    bool taken, hides;
  };
  const Case cases[] = {
      {"Enter", {WM_KEYDOWN, forms::vbKeyReturn}, true, true},
      {"another key", {WM_KEYDOWN, 'A'}, false, true},
      {"a system key", {WM_SYSKEYDOWN, 'F'}, true, true},
      {"left button", {WM_LBUTTONDOWN}, true, true},
      {"right button", {WM_RBUTTONDOWN}, true, true},
      {"middle button", {WM_MBUTTONDOWN}, true, true},
      {"left button on the frame", {WM_NCLBUTTONDOWN}, true, true},
      {"right button on the frame", {WM_NCRBUTTONDOWN}, true, true},
      {"middle button on the frame", {WM_NCMBUTTONDOWN}, true, true},
      {"a mouse move", {WM_MOUSEMOVE}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen(app->frame());
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    EXPECT_EQ(CSplashWnd::PreTranslateAppMessage(c.message), c.taken);
    EXPECT_EQ(CSplashWnd::Current() == nullptr, c.hides);
  }
  CSplashWnd::HideSplashScreen();
  for (const Case& c : cases) EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(c.message)) << c.what;
}

// The splash looks first at keys pressed in any window, not only the
// frame's: in a dialog, Enter only hides it (OK is not pressed); another key
// hides it and reaches the dialog.
TEST_F(DreskoSplash, KeysInAnyWindowHideItAndOnlyEnterIsTaken) {
  CSetLibraryDlg dlg(app.get());
  dlg.Show();
  dlg.vnxnet.SetValue(true);
  dlg.node.SetText("");
  forms::ScriptedUser u{forms::kManualClock};
  u.Do("focus", [&] { dlg.node.SetFocus(); })
      .Check([] { ASSERT_NE(CSplashWnd::Current(), nullptr); })
      .Key(forms::vbKeyReturn)
      .Check([&] {
        EXPECT_EQ(CSplashWnd::Current(), nullptr);
        EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Box), std::vector<std::string>{});
        CSplashWnd::EnableSplashScreen(true);
        CSplashWnd::ShowSplashScreen(app->frame());
        ASSERT_NE(CSplashWnd::Current(), nullptr);
      })
      .Do("focus again", [&] { dlg.node.SetFocus(); })
      .Type("x")
      .Check([&] {
        EXPECT_EQ(CSplashWnd::Current(), nullptr);
        EXPECT_EQ(dlg.node.Text(), "x");
      });
  u.Run();
  dlg.Unload(forms::vbFormCode);
}

// A button press in any window while the splash shows only hides it: Cancel
// pressed in a dialog leaves the dialog open; pressed again it closes it.
TEST_F(DreskoSplash, APressInAnyWindowOnlyHidesIt) {
  CSetLibraryDlg dlg(app.get());
  dlg.Show();
  ASSERT_NE(CSplashWnd::Current(), nullptr);
  forms::ScriptedUser u{forms::kManualClock};
  u.Click(dlg.cancel_button).Check([&] {
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_TRUE(dlg.Visible());
  });
  u.Click(dlg.cancel_button).Check([&] { EXPECT_FALSE(dlg.Visible()); });
  u.Run();
}

// The About box's picture: 72 x 73 pixels at 15, 18 of its client area.
TEST(DreskoAbout, ThePictureBesideTheTexts) {
  CAboutDlg about;
  const int px = forms::Screen().TwipsPerPixelX, py = forms::Screen().TwipsPerPixelY;
  ASSERT_NE(about.picture.Picture, nullptr);
  EXPECT_EQ(about.picture.Left, 15 * px);
  EXPECT_EQ(about.picture.Top, 18 * py);
  EXPECT_EQ(about.picture.Width, 72 * px);
  EXPECT_EQ(about.picture.Height, 73 * py);
  for (const forms::Label* l : {&about.product, &about.version, &about.notice})
    EXPECT_GE(l->Left, about.picture.Left + about.picture.Width) << l->name();
}

TEST_F(DreskoSplash, KeysAndPressesHideItAndOnlyEnterIsTaken) {
  ASSERT_NE(CSplashWnd::Current(), nullptr);
  int enter = forms::vbKeyReturn;
  EXPECT_TRUE(CSplashWnd::PreTranslateAppMessage({WM_KEYDOWN, enter}));
  EXPECT_EQ(CSplashWnd::Current(), nullptr);  // gone for this run
  EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage({WM_KEYDOWN, enter}));
  CSplashWnd::EnableSplashScreen(true);
  CSplashWnd::ShowSplashScreen();
  EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage({WM_KEYDOWN, 'A'}));  // hidden, and the key goes on
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  CSplashWnd::ShowSplashScreen();
  EXPECT_TRUE(CSplashWnd::PreTranslateAppMessage({WM_LBUTTONDOWN}));
  EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage({WM_LBUTTONDOWN}));
  // Two seconds on the run's clock take it away by themselves.
  CSplashWnd::ShowSplashScreen();
  forms::ScriptedUser wait{forms::kManualClock};
  wait.Wait(2000);
  wait.Run();
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  CSplashWnd::EnableSplashScreen(false);
  CSplashWnd::ShowSplashScreen();
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

}  // namespace
}  // namespace codelib
