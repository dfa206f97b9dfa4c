// The settings files, the password check value, the messages window's
// scroll arithmetic and the view window's line texts.
#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/forms/types.h"
#include "platform/testing/testing.h"
#include "tools/codelib/messages.h"
#include "tools/codelib/settings.h"
#include "tools/codelib/view.h"

namespace codelib {
namespace {

using namespace appframe;  // NOLINT: the scroll codes

ClientSettings Sample() {
  ClientSettings s;
  s.window[0] = 51;
  s.window[1] = 38;
  s.window[2] = 870;
  s.window[3] = 576;
  s.directory = "/home/u/src dir";
  return s;
}

TEST(ClientSettingsFile, WritesTheLayoutAndReadsItBack) {
  platform::testing::TempDir dir;
  const std::string path = (dir / "krlclint.cfg").string();
  ClientSettings s = Sample();
  s.showToolbar = false;
  s.startupAlias = "LIB1";
  s.windowState = 2;
  s.confirmations = 0x3FF;
  ASSERT_TRUE(WriteSettingsFile(path, s));
  // A: status bar 0x02, start-up alias 0x10, save on exit 0x20, bits 8 and
  // 9 (0x40, 0x80); B: the low byte.
  EXPECT_EQ(*platform::ReadFileBytes(path),
            std::string("\xF2\xFF\nLIB1\n51 38 870 576\nMAXIMIZED\n3 /home/u/src dir\n[EOF KRL Client.CFG]\n"));
  ClientSettings back;
  ASSERT_EQ(ReadSettingsFile(path, &back), FileRead::kOk);
  EXPECT_FALSE(back.showToolbar);
  EXPECT_TRUE(back.showStatusBar);
  EXPECT_EQ(back.startupAlias, "LIB1");
  EXPECT_EQ(back.windowState, 2);
  EXPECT_EQ(back.confirmations, 0x3FFu);
  EXPECT_EQ(back.directory, "/home/u/src dir");
  EXPECT_EQ(ReadSettingsFile((dir / "none").string(), &back), FileRead::kMissing);
}

TEST(ClientSettingsFile, FlagBytesThatAreLineEndsAndBrokenFiles) {
  // A = 0x0A (status bar, password lock), B = 0x0A (Reserve, Unreserve):
  // both flag bytes are line feeds.
  ClientSettings s = Sample();
  s.showToolbar = false;
  s.saveOnExit = false;
  s.passwordEnabled = true;
  s.confirmations = 0x0A;
  platform::testing::TempDir dir;
  const std::string path = (dir / "krlclint.cfg").string();
  ASSERT_TRUE(WriteSettingsFile(path, s));
  const std::string bytes = *platform::ReadFileBytes(path);
  ASSERT_EQ(bytes.substr(0, 3), "\n\n\n");
  ClientSettings back;
  ASSERT_EQ(ParseSettings(bytes, &back), FileRead::kOk);
  EXPECT_TRUE(back.passwordEnabled);
  EXPECT_EQ(back.confirmations, 0x0Au);

  const std::string good = "\x23\xEC\n51 38 870 576\nNORMAL\n3 /tmp\n[EOF KRL Client.CFG]\n";
  ASSERT_EQ(ParseSettings(good, &back), FileRead::kOk);
  EXPECT_EQ(back.windowState, 0);
  struct Case {
    const char* why;
    std::string bytes;
  } cases[] = {
      {"ends after the state word", "\x23\xEC\n51 38 870 576\nNORMAL\n"},
      {"no end marker", "\x23\xEC\n51 38 870 576\nNORMAL\n3 /tmp\n"},
      {"end marker without its line end", "\x23\xEC\n51 38 870 576\nNORMAL\n3 /tmp\n[EOF KRL Client.CFG]"},
      {"three window numbers", "\x23\xEC\n51 38 870\nNORMAL\n3 /tmp\n[EOF KRL Client.CFG]\n"},
      {"password line announced, none there", "\x27\xEC\n"},
      {"empty", ""},
      {"one byte", "\x23"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSettings(c.bytes, &back), FileRead::kCorrupt) << c.why;
}

TEST(ClientSettingsFile, AliasesKeepTheirOrderAndEmptyUsers) {
  platform::testing::TempDir dir;
  const std::string path = (dir / "aliases.cfg").string();
  CItemList list(kListAliases);
  ASSERT_TRUE(WriteAliasFile(path, list));
  EXPECT_EQ(*platform::ReadFileBytes(path), "0\n[EOF ALIASES.CFG]\n");
  list.AddEntry(0, "ZED", "NODEZ", "", "DISK:[Z]", 0);
  list.AddEntry(0, "ALPHA", "hosta", "smith", "DISK:[A]", 1);
  ASSERT_TRUE(WriteAliasFile(path, list));
  EXPECT_EQ(*platform::ReadFileBytes(path),
            "2\nZED\nNODEZ\n\nDISK:[Z]\n1\nALPHA\nhosta\nsmith\nDISK:[A]\n2\n[EOF ALIASES.CFG]\n");
  CItemList back(kListAliases);
  ASSERT_EQ(ReadAliasFile(path, &back), FileRead::kOk);
  ASSERT_EQ(back.count(), 2);
  auto* first = static_cast<AliasEntry*>(back.head());
  EXPECT_EQ(first->name, "ZED");
  EXPECT_EQ(first->user, "");
  EXPECT_EQ(first->network, 0);
  EXPECT_EQ(static_cast<AliasEntry*>(first->next)->network, 1);

  // A count that does not match the records leaves the end marker out of
  // place.
  for (const char* bad : {"3\nZED\nNODEZ\n\nDISK:[Z]\n1\n[EOF ALIASES.CFG]\n",
                          "0\nZED\nNODEZ\n\nDISK:[Z]\n1\n[EOF ALIASES.CFG]\n", "-1\n[EOF ALIASES.CFG]\n",
                          "99999999999\n[EOF ALIASES.CFG]\n", "x\n", ""})
    EXPECT_EQ(ParseAliases(bad, &back), FileRead::kCorrupt) << bad;
}

TEST(PasswordLock, CheckValueIsSaltedOneWayAndOldLinesAreConverted) {
  const std::string a = MakePasswordCheck("Lock1");
  const std::string b = MakePasswordCheck("Lock1");
  ASSERT_TRUE(IsPasswordCheck(a)) << a;
  EXPECT_NE(a, b);  // a fresh salt each time
  EXPECT_EQ(a.find("Lock1"), std::string::npos);
  EXPECT_EQ(MatchesPassword("Lock1", a), 1);
  EXPECT_EQ(MatchesPassword("lock1", a), 0);
  EXPECT_EQ(MatchesPassword("", a), 0);
  EXPECT_EQ(MatchesPassword("Lock1", "Lock1"), 0);
  // A check value may not ask for costly rounds.
  EXPECT_FALSE(IsPasswordCheck("$6$rounds=999999999$salt$" + std::string(86, 'a')));

  // A settings file of the earlier reversible form is read, and the line
  // becomes a check value.
  const std::string old = EncodeOldPassword("Old pass~");
  for (char c : old) EXPECT_TRUE(c != '\n' && c != '\r' && c != '\0' && c != ' ');
  ClientSettings s;
  ASSERT_EQ(ParseSettings(std::string("\x2F\xEC\n") + old + "\n51 38 870 576\nNORMAL\n3 /tmp\n[EOF KRL Client.CFG]\n",
                          &s),
            FileRead::kOk);
  ASSERT_TRUE(s.password.has_value());
  EXPECT_TRUE(IsPasswordCheck(*s.password));
  EXPECT_EQ(MatchesPassword("Old pass~", *s.password), 1);
  std::string decoded = old;
  decodePassword(decoded);
  EXPECT_EQ(decoded, "Old pass~");
}

class MessagesViewTest : public ::testing::Test {
 protected:
  CHashTable lines{1, 15};
  MessagesView view{&lines, appframe::FontMetrics{15, 700}, MessagesPlace{}};
};

TEST_F(MessagesViewTest, NewLinesScrollToTheBottomAndTheLeftEdge) {
  view.Size(200, 47);  // three whole lines of 15
  view.AddLine("one");
  view.Size(200, 47);
  view.AddLine("two");
  EXPECT_EQ(view.vScroll, 0);
  view.AddLine("three");
  view.AddLine("four");
  EXPECT_EQ(view.contentHeight, 60);
  EXPECT_EQ(view.vScroll, 15);  // "four" is the bottom whole line
  EXPECT_EQ(view.VisibleTexts(), (std::vector<std::string>{"two", "three", "four", }));
  EXPECT_TRUE(view.vBar.visible());
  // A wide line brings the horizontal bar; the next line goes back left.
  view.AddLine(std::string(40, 'w'));
  EXPECT_EQ(view.contentWidth, 40 * 10 + 10);
  EXPECT_TRUE(view.hBar.visible());
  view.HScroll(SB_PAGERIGHT);
  EXPECT_EQ(view.hScroll, 40);
  view.AddLine("six");
  EXPECT_EQ(view.hScroll, 0);
  view.KeyDown(platform::forms::vbKeyHome);
  EXPECT_EQ(view.vScroll, 0);
  view.KeyDown(platform::forms::vbKeyEnd);
  EXPECT_EQ(view.vScroll, 90 - 45);
  view.Erase();
  EXPECT_EQ(view.contentHeight, 0);
  EXPECT_FALSE(view.vBar.visible());
  EXPECT_FALSE(view.hBar.visible());
  EXPECT_TRUE(view.VisibleTexts().empty());
}

TEST_F(MessagesViewTest, PageDownOnContentOneLineTallerGoesToTheEnd) {
  for (int i = 0; i < 4; ++i) view.AddLine("line " + std::to_string(i));
  view.Size(200, 45);
  view.VScroll(SB_TOP);
  EXPECT_EQ(view.vScroll, 0);
  view.VScroll(SB_PAGEDOWN);
  EXPECT_EQ(view.vScroll, 15);
  view.VScroll(SB_LINEUP);
  EXPECT_EQ(view.vScroll, 0);
  view.VScroll(SB_LINEUP);  // nothing at the top
  EXPECT_EQ(view.vScroll, 0);
}


TEST(ViewLines, EachKindHasItsLayoutAndRequiredFields) {
  ResultRecord r;
  r.name = "A.C";
  r.generation = "3";
  r.dateText = "05-JAN-98 13:45:07";
  r.user = "JONES";
  r.remark = "fix";
  r.command = "REPLACE";
  r.reservationId = -2;
  struct Case {
    int kind;
    bool child;
    const char* text;
  } cases[] = {
      {kViewElement, false, "A.C\t\"fix\""},
      {kViewGroup, false, "A.C\t\"fix\""},
      {kViewGeneration, false, "A.C\t3\t05-JAN-98 13:45:07 JONES \"fix\""},
      {kViewGeneration, true, "3\t05-JAN-98 13:45:07 JONES \"fix\""},
      {kViewReservation, false, "A.C (-2)\tJONES\t3\t05-JAN-98 13:45:07 \"fix\""},
      {kViewHistory, false, "05-JAN-98 13:45:07\tJONES\tREPLACE\tA.C\t\"fix\""},
  };
  for (const auto& c : cases) EXPECT_EQ(LineText(r, c.kind, c.child).value_or("<none>"), c.text) << c.kind;
  r.user.clear();
  EXPECT_FALSE(LineText(r, kViewGeneration, false));
  EXPECT_TRUE(LineText(r, kViewClass, false));
  EXPECT_EQ(ExpandTabs(*LineText(r, kViewClass, false)), "A.C     \"fix\"");
}

}  // namespace
}  // namespace codelib

namespace codelib {
namespace {

TEST(ViewDrops, ToolbarBandsStatesAndCodes) {
  struct Band {
    int x, y;
    DropButton button;
  } bands[] = {{68, 2, kDropFetch},    {93, 27, kDropFetch},   {94, 10, kDropReserve}, {143, 10, kDropUnreserve},
               {168, 10, kDropReplace}, {180, 10, kDropNone},  {200, 10, kDropDelete}, {228, 10, kDropInsert},
               {278, 10, kDropRemove},  {80, 1, kDropNone},    {80, 28, kDropNone},    {300, 10, kDropNone}};
  for (const auto& b : bands) EXPECT_EQ(DropButtonAt(b.x, b.y), b.button) << b.x << "," << b.y;
  EXPECT_EQ(DragKind(kViewElement, "GRP"), kViewGroup);
  EXPECT_EQ(DragKind(kViewElement, "A.C"), kViewElement);
  EXPECT_EQ(DragKind(kViewHistory, "GRP"), kViewHistory);
  // A class dragged to Reserve: no drop; to Fetch: Fetch.
  EXPECT_EQ(ToolbarDropState(kViewClass, kDropReserve), 2);
  EXPECT_EQ(ToolbarDropCode(kViewClass, kDropReserve), 0);
  EXPECT_EQ(ToolbarDropState(kViewClass, kDropFetch), 1);
  EXPECT_EQ(ToolbarDropCode(kViewClass, kDropFetch), 13);
  EXPECT_EQ(ToolbarDropCode(kViewGeneration, kDropInsert), 22);
  EXPECT_EQ(ToolbarDropCode(kViewGroup, kDropDelete), 29);
  EXPECT_EQ(ToolbarDropCode(kViewReservation, kDropUnreserve), 18);
  EXPECT_EQ(ToolbarDropCode(kViewHistory, kDropFetch), 0);
  EXPECT_EQ(ToolbarDropText(kDropInsert, "A.C", kViewGeneration), "Insert A.C into a class");
  EXPECT_EQ(ToolbarDropText(kDropRemove, "A.C", kViewElement), "Remove A.C from a group");
  EXPECT_EQ(ToolbarDropText(kDropNone, "A.C", kViewElement), "Invalid drop");
  EXPECT_EQ(LineDropCode(kViewElement, kViewGroup), 23);
  EXPECT_EQ(LineDropCode(kViewGeneration, kViewClass), 22);
  EXPECT_EQ(LineDropCode(kViewGroup, kViewGroup), 46);
  EXPECT_EQ(LineDropCode(kViewElement, kViewClass), 0);
  EXPECT_EQ(LineDropState(kViewGroup, kViewGroup), 1);
  EXPECT_EQ(LineDropState(kViewClass, kViewGroup), 2);
}

}  // namespace
}  // namespace codelib
