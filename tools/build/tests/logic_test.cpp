// The build client's logic without windows: file specifications, the alias
// file, the command lines it sends, the description-file colouring and the
// settings in the registry.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <map>
#include <tuple>

#include "platform/base/text.h"
#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/user.h"
#include "tools/build/aliases.h"
#include "tools/build/app.h"
#include "tools/build/dialogs.h"
#include "tools/build/mainframe.h"
#include "tools/build/command.h"
#include "tools/build/net/tests/bvt_fake.h"
#include "tools/build/server_files.h"
#include "tools/build/settings.h"
#include "tools/codelib/settings.h"

namespace voltane {
namespace {

namespace fs = std::filesystem;
namespace reg = platform::registry;

TEST(FileSpec, SplitStripAndDefaultType) {
  struct Case {
    const char* spec;
    const char* dir;
    const char* name;
  } cases[] = {{"NODE::DISK:[A.B]X.Y;2", "NODE::DISK:[A.B]", "X.Y;2"},
               {"SYS$LOGIN:LOGIN.COM", "SYS$LOGIN:", "LOGIN.COM"},
               {"PLAIN.TXT", "", "PLAIN.TXT"}};
  for (const Case& c : cases) {
    std::string dir, name;
    SplitFileSpec(c.spec, &dir, &name);
    EXPECT_EQ(dir, c.dir) << c.spec;
    EXPECT_EQ(name, c.name) << c.spec;
  }
  struct Strip {
    const char* in;
    const char* out;
  } strips[] = {{"X.Y;12", "X.Y"}, {"X.Y;", "X.Y"}, {"X.Y;*", "X.Y;*"}, {"X.Y", "X.Y"}};
  for (const Strip& s : strips) {
    std::string t = s.in;
    StripVersion(t);
    EXPECT_EQ(t, s.out) << s.in;
  }
  std::string a = "[A.B]DESCRIP", b = "DESCRIP.TXT", q = "\"ODD NAME\"";
  EXPECT_EQ(AddDefaultType(a, ".bvt"), 1);
  EXPECT_EQ(a, "[A.B]DESCRIP.bvt");
  EXPECT_EQ(AddDefaultType(b, ".bvt"), 0);
  EXPECT_EQ(AddDefaultType(q, ".bvt"), 0);
  EXPECT_EQ(q, "\"ODD NAME\"");
}

TEST(FileSpec, NextListItemSplitsAtCommasAndTrims) {
  char text[] = " x , y,,z";
  std::vector<std::string> items;
  for (const char* i = NextListItem(text); i != nullptr; i = NextListItem(nullptr)) items.emplace_back(i);
  EXPECT_EQ(items, (std::vector<std::string>{"x", "y", "", "z"}));
  EXPECT_EQ(NextListItem(nullptr), nullptr);
}

TEST(FileSpec, ErrorTextsNameTheFacilityOrLeaveItEmpty) {
  buildnet::CClientStatus known(buildnet::kFacClient, buildnet::kNotConnected);
  const std::string t = StatusErrorText("Unable to start session.", known);
  EXPECT_EQ(t.rfind("Unable to start session.   \n\nReason:\n   (", 0), 0u) << t;
  EXPECT_NE(t.find(known.GetText()), std::string::npos);
  buildnet::CClientStatus odd(3, buildnet::kNotConnected, "odd");
  EXPECT_EQ(StatusErrorText("X", odd), "X   \n\nReason:\n   ()   \n   odd   ");
}

TEST(FileSpec, TemporaryFilesAreMadePrivateAndUnique) {
  platform::testing::TempDir dir;
  platform::testing::ScopedEnv tmp("TMP", dir.path().string());
  const std::string a = MakeTemporaryFileName(), b = MakeTemporaryFileName();
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::path(a).parent_path(), dir.path());
  EXPECT_EQ(fs::path(a).filename().string().rfind("bvt_", 0), 0u);
  EXPECT_TRUE(fs::exists(a));
  EXPECT_EQ(fs::status(a).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

// ---- the alias file ----------------------------------------------------------------

TEST(AliasFile, SavesAndLoadsBack) {
  CAliasList list;
  EXPECT_EQ(list.Text(), "1001\n0\n[EOF ALIASES.CFG]\n");
  list.Append({"DEV", "node1", 1, "smith", "", ""});
  list.Append({"DEV", "node2", 0, "jones", "LIB1", "[A]DESCRIP.BVT"});
  EXPECT_EQ(list.Text(),
            "1001\n2\nDEV\nnode1\nsmith\n\n\n1\nDEV\nnode2\njones\nLIB1\n[A]DESCRIP.BVT\n2\n[EOF ALIASES.CFG]\n");
  CAliasList back;
  ASSERT_EQ(back.Parse(list.Text()), AliasLoad::kOk);
  ASSERT_EQ(back.entries().size(), 2u);
  EXPECT_EQ(back.FindByName("DEV")->node, "node1");  // the first of two
  EXPECT_EQ(back.entries().back()->access, 0);
  EXPECT_EQ(back.entries().back()->description, "[A]DESCRIP.BVT");
  EXPECT_EQ(back.entries().front()->library, "");
}

TEST(AliasFile, ReadingRules) {
  struct Case {
    const char* what;
    std::string text;
    AliasLoad result;
    std::size_t count;
  } cases[] = {
      {"access 3 is TCP/IP, blank lines skipped", "1001\n1\n  A\nn\nu\n\n\n3\n\n\n[EOF ALIASES.CFG]\n",
       AliasLoad::kOk, 1},
      {"CR LF lines", "1001\r\n0\r\n[EOF ALIASES.CFG]\r\n", AliasLoad::kOk, 0},
      {"count larger than the aliases", "1001\n2\nA\nn\nu\n\n\n1\n[EOF ALIASES.CFG]\n", AliasLoad::kCorrupt, 0},
      {"format 1000", "1000\n0\n[EOF ALIASES.CFG]\n", AliasLoad::kBadFormat, 0},
      {"no end marker", "1001\n0\n", AliasLoad::kCorrupt, 0},
      {"marker without its line end", "1001\n0\n[EOF ALIASES.CFG]", AliasLoad::kCorrupt, 0},
      {"a huge count", "1001\n999999999999\n", AliasLoad::kCorrupt, 0},
      {"a count below zero reads no alias", "1001\n-1\n[EOF ALIASES.CFG]\n", AliasLoad::kOk, 0},
  };
  for (const Case& c : cases) {
    CAliasList list;
    EXPECT_EQ(list.Parse(c.text), c.result) << c.what;
    EXPECT_EQ(list.entries().size(), c.count) << c.what;
  }
  CAliasList list;
  ASSERT_EQ(list.Parse(cases[0].text), AliasLoad::kOk);
  EXPECT_EQ(list.entries().front()->name, "A");  // leading blanks are not kept
  EXPECT_EQ(list.entries().front()->access, 0);
}

TEST(AliasFile, LoadsAndSavesItsFile) {
  platform::testing::TempDir dir;
  CAliasList list;
  list.SetPath("bvt_aliases.cfg", dir.path().string());
  EXPECT_EQ(list.Load(), AliasLoad::kMissing);
  list.Append({"X", "n", 0, "u", "", ""});
  ASSERT_TRUE(list.Save());
  CAliasList back;
  back.SetPath("bvt_aliases.cfg", dir.path().string());
  ASSERT_EQ(back.Load(), AliasLoad::kOk);
  EXPECT_EQ(back.entries().size(), 1u);
}

// Recreate empties the list and its file, and reads the empty file back.
TEST(AliasFile, RecreateLeavesAnEmptyFileAndList) {
  platform::testing::TempDir dir;
  CAliasList list;
  list.SetPath("bvt_aliases.cfg", dir.path().string());
  std::ofstream(dir / "bvt_aliases.cfg") << "1001\n5\nshort\n";  // corrupt
  EXPECT_EQ(list.Load(), AliasLoad::kCorrupt);
  list.Append({"X", "n", 0, "u", "", ""});
  EXPECT_EQ(list.Recreate(), AliasLoad::kOk);
  EXPECT_TRUE(list.entries().empty());
  EXPECT_EQ(platform::ReadFileBytes(dir / "bvt_aliases.cfg").value_or(""), "1001\n0\n[EOF ALIASES.CFG]\n");
}

// The alias names go into a sorted combo box, which places them without
// regard to case; each place keeps its entry.
TEST(AliasFile, FillListControlGivesEachEntryAnItemInListOrderWithImageZero) {
  CAliasList list;
  for (const char* name : {"b", "A", "c"}) list.Append({name, "n", 0, "u", "", ""});
  forms::Form form("frm");
  forms::ListBox box{&form, "box"};
  box.Sorted = true;  // a list control keeps the order it is given
  std::vector<CAliasEntry*> data;
  list.FillListControl(box, data);
  ASSERT_EQ(box.ListCount(), 3);
  ASSERT_EQ(data.size(), 3u);
  auto e = list.entries().begin();
  for (int i = 0; i < 3; ++i, ++e) {
    EXPECT_EQ(box.List(i), (*e)->name);
    EXPECT_EQ(box.ItemImage(i), 0);
    EXPECT_EQ(data[static_cast<std::size_t>(i)], e->get());
  }
}

TEST(AliasFile, FillComboBoxKeepsEachEntryAtItsName) {
  CAliasList list;
  for (const char* name : {"b", "C", "A", "a"}) list.Append({name, std::string("node-") + name, 0, "u", "", ""});
  forms::Form host("host");
  forms::ComboBox box{&host, "box"};
  box.Sorted = true;
  std::vector<CAliasEntry*> data;
  list.FillComboBox(box, data);
  ASSERT_EQ(box.ListCount(), 4);
  ASSERT_EQ(data.size(), 4u);
  EXPECT_EQ(platform::ToUpperAscii(box.List(0)), "A");
  EXPECT_EQ(platform::ToUpperAscii(box.List(1)), "A");
  EXPECT_EQ(box.List(2), "b");
  EXPECT_EQ(box.List(3), "C");
  for (int i = 0; i < box.ListCount(); ++i) {
    ASSERT_NE(data[static_cast<std::size_t>(i)], nullptr);
    EXPECT_EQ(data[static_cast<std::size_t>(i)]->name, box.List(i));
    EXPECT_EQ(data[static_cast<std::size_t>(i)]->node, "node-" + box.List(i));
  }
}

// ---- commands --------------------------------------------------------------------------

TEST(BuildCommand, QualifiersFollowTheSettings) {
  struct Case {
    const char* what;
    void (*set)(BuildSettings&);
    const char* description;
    const char* qdx;
    const char* expected;
  } cases[] = {
      {"defaults", [](BuildSettings&) {}, "DESCRIP.BVT;", "", "BVT  /Description=DESCRIP.BVT;"},
      {"changed with an empty list", [](BuildSettings& s) { s.InputFlags |= 1; }, "D", "",
       "BVT  /CHANGED=() /Description=D"},
      {"rules off", [](BuildSettings& s) { s.InputFlags &= ~4u; }, "D", "", "BVT  /NoRules /Description=D"},
      {"list file empty", [](BuildSettings& s) { s.OutputFlags |= 1; }, "D", "", "BVT  /List= /Description=D"},
      {"KRL with a blank class",
       [](BuildSettings& s) {
         s.InputFlags |= 8;
         s.KRLClass = "   ";
       },
       "D", "", "BVT  /KRL /Description=D"},
      {"macro file only", [](BuildSettings& s) { s.MacroFile = "M"; }, "D", "", "BVT  /Macro=(M) /Description=D"},
      {"debug and diag",
       [](BuildSettings& s) {
         s.OutputFlags |= 4 | 16;
         s.InputFlags &= ~2u;
       },
       "D", "", "BVT  /Macro=(\"Debug=1\",\"Diag=1\") /Description=D"},
      {"fetched description", [](BuildSettings&) {}, "D~", "", "BVT  /Description=D~"},
      {"no description and a target",
       [](BuildSettings& s) {
         s.BuildFlags = 2;
         s.BuildTarget = "ALL";
       },
       "", "", "BVT  /NoDescription ALL"},
      {"ignore out of range",
       [](BuildSettings& s) {
         s.ControlFlags |= 64;
         s.SeverityLevel = 7;
       },
       "D", "", "BVT  /Ignore /Description=D"},
      {"everything",
       [](BuildSettings& s) {
         s.BuildFlags = 4;
         s.ControlFlags = 0xFD;
         s.SeverityLevel = 1;
         s.InputFlags = 15;
         s.ChangedSource = "A.C";
         s.RulesFile = "R.BVT";
         s.KRLClass = " C1 ";
         s.MacroFile = "M";
         s.OutputFlags = 0x3F;
         s.ListFile = "L.LST";
         s.BuildTarget = "T";
       },
       "D", "QLIB",
       "BVT  /Log /Check_Status /NoAction /Force /Override /Revise_Date /Skip_Intermediate /From_Sources "
       "/Ignore=Error /CHANGED=(A.C) /Rules=R.BVT /KRL "
       "/Macro=(\"Debug=1\",\"List=1\",\"Diag=1\",\"KRLFLAGS=/Generation=C1\",M) /QDX_Library=QLIB /List=L.LST "
       "/Description=D T"},
  };
  for (const Case& c : cases) {
    BuildSettings s;
    c.set(s);
    const BuildCommand cmd = AssembleBuildCommand(s, c.description, c.qdx);
    EXPECT_EQ(cmd.text, c.expected) << c.what;
    EXPECT_EQ(cmd.cuts[3], cmd.text.size()) << c.what;
  }
  BuildSettings s;
  s.InputFlags |= 8;
  s.KRLClass = "  K ";
  AssembleBuildCommand(s, "D", "");
  EXPECT_EQ(s.KRLClass, "K");  // trimmed in place
  s.InputFlags = 1;
  s.ChangedSource = "X";
  const BuildCommand cut = AssembleBuildCommand(s, "D", "");
  EXPECT_EQ(cut.text.substr(0, cut.cuts[0]), "BVT ");
  EXPECT_EQ(cut.text.substr(cut.cuts[0], cut.cuts[1] - cut.cuts[0]), " /CHANGED=(X)");
}

TEST(BuildCommand, GenerateListsAndFlags) {
  GeneratorSettings g;
  g.DescFile = "DESCRIP.BVT";
  g.LinkLibraries = "A,B";
  g.Target = "X.EXE";
  g.CompilerSwitches = "/DEBUG";
  g.QDXLibrary = "Q";
  EXPECT_EQ(AssembleGenerateCommand(g, false),
            "BVT /GENERATE  /Description=DESCRIP.BVT /Target=X.EXE /Link_Library=(A,B)");
  g.GeneratorFlags = 1;
  EXPECT_EQ(AssembleGenerateCommand(g, true),
            "BVT /GENERATE  /Description=DESCRIP.BVT /Target=X.EXE /Link_Library=(A,B) /Includes /KRL");
}

TEST(DescriptionColours, DirectivesKeywordsAndComments) {
  const std::string text =
      "  depends_on x\r\n"      // 0: anywhere in the line
      "  .ifdef X\r\n"          // 16: not at the start: nothing
      "!.ifdef\r\n"             // 28: a comment
      "a depends_on b depends_on\r\n"  // 37: the first only
      ".INCLUDES y\r\n"         // 64: by prefix, any case
      ".unknown\n";
  const auto runs = ColourKeywords(text);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].start, 2u);
  EXPECT_EQ(runs[0].length, 10u);
  EXPECT_EQ(runs[1].start, 28u);
  EXPECT_EQ(runs[1].length, 7u);
  EXPECT_EQ(runs[1].rgb, kDarkGreen);
  EXPECT_EQ(runs[2].start, 39u);
  EXPECT_EQ(runs[3].start, 64u);
  EXPECT_EQ(runs[3].length, 8u);
  EXPECT_EQ(runs[3].rgb, kBlue);
}

// ---- settings --------------------------------------------------------------------------

class Settings : public ::testing::Test {
 protected:
  platform::testing::TempDir dir;
  platform::testing::ScopedEnv windir{"WINDIR", dir.path().string()};
  std::string Root(const char* section) { return std::string(kSettingsRoot) + "\\" + section; }
};

TEST_F(Settings, EmptyStoreGivesTheDefaults) {
  AppSettings s;
  ASSERT_EQ(LoadRegistrySettings(&s), "");
  EXPECT_FALSE(s.protection);
  EXPECT_EQ(s.Preferences, 7u);
  EXPECT_EQ(s.Confirmations, 384u);
  EXPECT_EQ(s.MessageWndSize, 40);
  EXPECT_EQ(s.ReadOnlyDefault, 1);
  EXPECT_EQ(s.build.InputFlags, 6u);
  EXPECT_EQ(s.build.OutputFlags, 2u);
  EXPECT_EQ(s.build.ControlFlags, 2u);
  EXPECT_EQ(s.placement.showState, 0);
}

TEST_F(Settings, WrongTypesAndSizesCountAsMissing) {
  reg::WriteString(reg::HKEY_CURRENT_USER, Root("Settings"), "Preferences", "15");
  reg::WriteBinary(reg::HKEY_CURRENT_USER, Root("Settings"), "WindowPlacement", std::string(24, '\x02'));
  AppSettings s;
  ASSERT_EQ(LoadRegistrySettings(&s), "");
  EXPECT_EQ(s.Preferences, 7u);
  EXPECT_EQ(s.placement.showState, 0);
  WindowPlacement p;
  p.showState = 4;
  p.rect[2] = 640;
  SaveWindowPlacement(p);
  ASSERT_EQ(LoadRegistrySettings(&s), "");
  EXPECT_EQ(s.placement.showState, 4);
  EXPECT_EQ(s.placement.rect[2], 640);
}

TEST_F(Settings, SettingsSectionsRoundTrip) {
  AppSettings s;
  s.build.BuildDescFile = "[A]D.BVT";
  s.build.SeverityLevel = -1;
  s.build.ControlFlags = 0x41;
  s.generator.LinkLibraries = "A,B";
  SaveBuildSettings(s.build);
  SaveGeneratorSettings(s.generator);
  AppSettings back;
  ASSERT_EQ(LoadRegistrySettings(&back), "");
  EXPECT_EQ(back.build.BuildDescFile, "[A]D.BVT");
  EXPECT_EQ(back.build.SeverityLevel, -1);
  EXPECT_EQ(back.build.ControlFlags, 0x41u);
  EXPECT_EQ(back.generator.LinkLibraries, "A,B");
}

TEST_F(Settings, TheApplicationPasswordIsStoredOnlyAsACheckValue) {
  AppSettings s;
  s.protection = true;
  s.passwordCheck = MakeCheckValue("Secret1");
  SaveSecurity(s);
  const auto stored = reg::ReadString(reg::HKEY_CURRENT_USER, Root("Settings"), "Security");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->find("Secret1"), std::string::npos);
  EXPECT_EQ((*stored)[0], 'T');
  AppSettings back;
  ASSERT_EQ(LoadRegistrySettings(&back), "");
  EXPECT_TRUE(back.protection);
  EXPECT_TRUE(MatchesCheckValue("Secret1", back.passwordCheck));
  EXPECT_FALSE(MatchesCheckValue("Secret1 ", back.passwordCheck));  // no trimming
  EXPECT_FALSE(MatchesCheckValue("", back.passwordCheck));
  EXPECT_FALSE(MatchesCheckValue("x", ""));
}

TEST_F(Settings, TheEarlierReversibleFormIsStillRead) {
  for (const char* flag : {"T", "F"}) {
    reg::WriteString(reg::HKEY_CURRENT_USER, Root("Settings"), "Security",
                     codelib::EncodeOldPassword(std::string(flag) + "pw"));
    AppSettings s;
    ASSERT_EQ(LoadRegistrySettings(&s), "");
    EXPECT_EQ(s.protection, std::string(flag) == "T");
    EXPECT_TRUE(MatchesCheckValue("pw", s.passwordCheck));
    // Reading it stores the check value in place of the old form at once:
    // the password is not left readable in the store.
    const std::string now = *reg::ReadString(reg::HKEY_CURRENT_USER, Root("Settings"), "Security");
    EXPECT_EQ(now.substr(0, 1), flag);
    EXPECT_TRUE(codelib::IsPasswordCheck(now.substr(1))) << now;
    AppSettings again;
    ASSERT_EQ(LoadRegistrySettings(&again), "");
    EXPECT_EQ(again.protection, std::string(flag) == "T");
    EXPECT_TRUE(MatchesCheckValue("pw", again.passwordCheck));
  }
}

TEST_F(Settings, OldKeyTreeIsDeleted) {
  reg::WriteDword(reg::HKEY_CURRENT_USER, std::string(kOldSettingsRoot) + "\\Sub", "X", 1);
  EXPECT_EQ(DeleteKeyTree(kOldSettingsRoot), 0);
  EXPECT_FALSE(reg::KeyExists(reg::HKEY_CURRENT_USER, kOldSettingsRoot));
  EXPECT_EQ(DeleteKeyTree(kOldSettingsRoot), 0);  // a missing key is no error
  EXPECT_EQ(DeleteKeyTree(""), 1010);
}

TEST(HomeDirectory, FallsBackWithoutHomeDrive) {
  platform::testing::ScopedEnv drive("HOMEDRIVE", std::nullopt);
  std::string out;
  EXPECT_EQ(GetHomeDirectory(&out, "/start"), 0);
  EXPECT_EQ(out, "/start");
  platform::testing::ScopedEnv d("HOMEDRIVE", "/home");
  platform::testing::ScopedEnv p("HOMEPATH", "/me");
  EXPECT_EQ(GetHomeDirectory(&out, "/start"), 1);
  EXPECT_EQ(out, "/home/me");
  // Without HOMEPATH the drive alone is the answer.
  platform::testing::ScopedEnv no_path("HOMEPATH", std::nullopt);
  EXPECT_EQ(GetHomeDirectory(&out, "/start"), 1);
  EXPECT_EQ(out, "/home");
}

TEST(SystemErrorText, TheSystemsTextOrAnEmptyReason) {
  const struct {
    int error;
    const char* text;
  } cases[] = {{0, "x   \n\nReason:    "},
               {ENOENT, "x   \n\nReason: No such file or directory   "},
               {99999, "x   \n\nReason:    "}};
  for (const auto& c : cases) EXPECT_EQ(SystemErrorText("x", c.error), c.text) << c.error;
}

// A box with a help context has a Help button for that topic of the
// client's help file; a context of 0 gives none.
TEST(ErrorBoxes, AHelpContextGivesTheBoxAHelpButtonForItsTopic) {
  forms::ResetRuntime();
  forms::App().HelpFile = "/opt/bvt/VOLTANE.HLP";
  const buildnet::CClientStatus status(buildnet::kFacClient, buildnet::kNotConnected);
  const struct {
    bool system;
    unsigned context;
    const char* file;
  } cases[] = {{false, 0x30002, "/opt/bvt/VOLTANE.HLP"}, {false, 0, ""}, {true, 7, "/opt/bvt/VOLTANE.HLP"},
               {true, 0, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.context);
    forms::GetJournal().Clear();
    forms::ScriptedUser user{forms::kManualClock};
    user.AnswerStartingWith(forms::vbOK, "text");
    user.Run([&] {
      EXPECT_EQ(c.system ? SystemErrorBox("text", ENOENT, appframe::MB_OK, c.context)
                         : StatusErrorBox("text", status, appframe::MB_OK, c.context),
                appframe::IDOK);
    });
    ASSERT_EQ(forms::GetJournal().boxes().size(), 1u);
    EXPECT_EQ(forms::GetJournal().boxes()[0].help_context, static_cast<long>(c.context));
    EXPECT_EQ(forms::GetJournal().boxes()[0].help_file, c.file);
  }
  forms::ResetRuntime();
}

}  // namespace
}  // namespace voltane

namespace voltane {
namespace {

// The About box shows the program's picture, its texts beside it.
TEST(About, ThePictureBesideTheTexts) {
  CBuildAboutDlg about;
  ASSERT_NE(about.picture.Picture, nullptr);
  EXPECT_GT(about.picture.Width, 0);
  EXPECT_GT(about.picture.Height, 0);
  for (const forms::Label* l : {&about.build_date, &about.description, &about.version, &about.legal, &about.system})
    EXPECT_GE(l->Left, about.picture.Left + about.picture.Width) << l->name();
}

TEST(About, BuildDateAsMonthDayAndYear) {
  EXPECT_EQ(BuildDateText("Dec 18 2026"), "Dec 18 2026");
  EXPECT_EQ(BuildDateText("Mar  8 2027"), "Mar 8 2027");
}

TEST(Selection, CaptionsAndSubdirectories) {
  EXPECT_EQ(SelectionCaption("Select File: ", "Select BVT Description File"), "Select File: BVT Description File");
  EXPECT_EQ(SelectionCaption("Select File: ", "Remote Log"), "Select File: Remote Log");
  EXPECT_EQ(SubdirectorySelection("DISK:[PROJ]", "SUB.DIR;1"), "DISK:[PROJ.sub]");
  EXPECT_EQ(SubdirectorySelection("", "sub.dir"), "[.sub]");
  EXPECT_EQ(SubdirectorySelection("DISK:[PROJ]", "MAIN.C;2"), "");
}

// The texts of the tree, groups and their objects, in display order.
std::string TreeText(const CDirectoryTree& tree) {
  std::string out;
  for (const forms::Node* g : tree.Roots()) {
    out += g->Text + (CDirectoryTree::IsLibrary(g) ? "~" : "") + ":";
    for (const forms::Node* o : g->Children()) out += " " + o->Text;
    out += ";";
  }
  return out;
}

TEST(DirectoryTree, DropsMoveBranchesAndLongTextsAreCut) {
  forms::Form host("host");
  CDirectoryTree tree(&host, "tree");
  const std::string longDir = "DISK:[" + std::string(50, 'A') + "]";
  forms::Node* a = tree.AddGroup(longDir, false);
  tree.AddItem(a, "X.C");
  tree.AddItem(a, "Y.C");
  forms::Node* b = tree.AddGroup("LIB:", true);
  forms::Node* z = tree.AddItem(b, "Z.C");
  // A group on a group goes before it; its text keeps 48 characters.
  tree.DropItem(b, a);
  const std::string cut = longDir.substr(0, 48);
  EXPECT_EQ(TreeText(tree), "LIB:~: Z.C;" + longDir + ": X.C Y.C;");
  tree.DropItem(tree.Roots().back(), nullptr);  // the long group moved to the end
  EXPECT_EQ(TreeText(tree), "LIB:~: Z.C;" + cut + ": X.C Y.C;");
  // An object on a group becomes its first object; on no item, the last
  // object of the last group; on an object, just before it.
  forms::Node* y = tree.Roots().back()->Children().back();
  tree.DropItem(y, tree.Roots().front());
  EXPECT_EQ(TreeText(tree), "LIB:~: Y.C Z.C;" + cut + ": X.C;");
  tree.DropItem(tree.Roots().front()->Child(), nullptr);
  EXPECT_EQ(TreeText(tree), "LIB:~: Z.C;" + cut + ": X.C Y.C;");
  forms::Node* x = tree.Roots().back()->Child();
  tree.DropItem(tree.Roots().front()->Child(), tree.Roots().back()->Children().back());
  EXPECT_EQ(TreeText(tree), "LIB:~:;" + cut + ": X.C Z.C Y.C;");
  // Onto itself, or a group onto its own object: nothing moves.
  tree.DropItem(x, x);
  tree.DropItem(tree.Roots().back(), tree.Roots().back()->Child());
  EXPECT_EQ(TreeText(tree), "LIB:~:;" + cut + ": X.C Z.C Y.C;");
  (void)z;
}

// An item let go over the tree left of a row's item is dropped on itself
// (a beep, nothing moves); below the last row it goes to the end.
TEST(DirectoryTree, ADropBesideAnItemIsADropOnItself) {
  forms::ResetRuntime();
  forms::Form host("host");
  CDirectoryTree tree(&host, "tree");
  tree.Move(0, 0, 3000, 3000);
  forms::Node* a = tree.AddGroup("[A]", false);
  tree.AddItem(a, "X.C");
  tree.AddItem(a, "Y.C");
  tree.AddItem(tree.AddGroup("[B]", false), "Z.C");
  const forms::Twips row = tree.RowHeight, object = tree.Indentation + 100;
  host.Show();
  forms::ScriptedUser user{forms::kManualClock};
  // X.C (row 1) let go left of Z.C (row 4), then below the last row.
  user.Drag(tree, tree, 100, 4 * row + row / 2, object, row + row / 2)
      .Check([&] { EXPECT_EQ(TreeText(tree), "[A]: X.C Y.C;[B]: Z.C;"); })
      .Drag(tree, tree, 100, 6 * row, object, row + row / 2);
  forms::GetJournal().Clear();
  user.Run();
  EXPECT_EQ(TreeText(tree), "[A]: Y.C;[B]: Z.C X.C;");
  EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Beep).size(), 1u);
  host.Unload();
}

using namespace appframe;  // NOLINT: the dialog results

class Dialogs : public ::testing::Test {
 protected:
  platform::testing::ScopedWindowsDir windir;
  CBuildClientApp app;
};

TEST_F(Dialogs, SetSessionFillsFromAliasesAndFallsBackToNone) {
  app.aliases.Append({"B", "n2", 1, "u2", "", ""});
  app.aliases.Append({"A", "n1", 0, "u1", "L", "D.BVT"});
  CSetSessionDlg dlg(&app);
  forms::ScriptedUser user{forms::kManualClock};
  std::vector<std::string> seen;
  user.Check([&] {
        ASSERT_EQ(dlg.alias.ListCount(), 3);
        EXPECT_EQ(dlg.alias.List(0), "A");
        EXPECT_EQ(dlg.alias.List(2), "   (none)   ");
      })
      .ChooseItem(dlg.alias, 0)
      .Check([&] {
        EXPECT_EQ(dlg.node.Text(), "n1");
        EXPECT_EQ(dlg.library.Text(), "L");
        EXPECT_TRUE(dlg.tcpip.Value());
      })
      .Click(dlg.node)
      .Type("x")
      .Check([&] {
        EXPECT_EQ(dlg.alias.ListIndex(), 2);  // edited: no alias any more
        EXPECT_EQ(dlg.node.Text(), "xn1");  // typed at the caret; the filled values stay
      })
      .ChooseItem(dlg.alias, 2)
      .Check([&] {
        EXPECT_EQ(dlg.node.Text(), "");
        EXPECT_EQ(dlg.description.Text(), "");
      })
      .Click(dlg.ok_button)
      .Answer(forms::vbOK, "Node must be specified!")
      .ChooseItem(dlg.alias, 0)
      .Click(dlg.ok_button);
  int result = 0;
  user.Run([&] { result = dlg.DoModal(); });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.a_node, "n1");
  EXPECT_EQ(dlg.access, 1);
  EXPECT_EQ(app.lastAlias, "A");
}

// The alias box is a drop-down list that sorts the names without regard to
// case, "   (none)   " after them.
TEST_F(Dialogs, SetSessionListsTheAliasesSortedWithoutRegardToCase) {
  for (const char* name : {"b", "C", "A"}) app.aliases.Append({name, "n", 0, "u", "", ""});
  CSetSessionDlg dlg(&app);
  forms::ScriptedUser user{forms::kManualClock};
  user.Check([&] {
        EXPECT_EQ(dlg.alias.Style, 2);
        ASSERT_EQ(dlg.alias.ListCount(), 4);
        EXPECT_EQ(dlg.alias.List(0), "A");
        EXPECT_EQ(dlg.alias.List(1), "b");
        EXPECT_EQ(dlg.alias.List(2), "C");
        EXPECT_EQ(dlg.alias.List(3), "   (none)   ");
      })
      .ChooseItem(dlg.alias, 1)
      .Click(dlg.ok_button);
  user.Run([&] { dlg.DoModal(); });
  EXPECT_EQ(app.lastAlias, "b");
}

// Known Sessions left with OK and no alias chosen: the refilled box has no
// selection, so OK keeps the last alias as it was.
TEST_F(Dialogs, SetSessionAfterKnownSessionsWithNoChoiceSelectsNoAlias) {
  app.aliases.Append({"DEV", "n1", 0, "u1", "", ""});
  app.aliases.Append({"PROD", "n2", 0, "u2", "", ""});
  app.lastAlias = "DEV";
  CSetSessionDlg dlg(&app);
  forms::ScriptedUser user{forms::kManualClock};
  user.ChooseItem(dlg.alias, 1)
      .Click(dlg.aliases)
      .Do("OK in Known Sessions", [] {
        auto* known = dynamic_cast<CKnownSessionsDlg*>(forms::Screen().ActiveForm());
        ASSERT_NE(known, nullptr);
        ASSERT_EQ(known->list.ListIndex(), -1);
        known->ok_button.SetFocus();  // as a click on it does
        known->ok_button.Press();
      })
      .Check([&] {
        EXPECT_EQ(dlg.alias.ListCount(), 3);
        EXPECT_EQ(dlg.alias.ListIndex(), -1);
      })
      .Click(dlg.ok_button);
  user.Run([&] { dlg.DoModal(); });
  EXPECT_EQ(app.lastAlias, "DEV");
}

// A toolbar button's tip is the text after the line break of its command's
// prompt, not the menu item's caption.
TEST_F(Dialogs, ToolbarTipsComeFromTheCommandPrompts) {
  MDIFrameWnd frame(&app);
  frame.Load();
  std::map<int, std::string> tips;
  for (int i = 0; i < frame.ToolbarButtonCount(); ++i)
    if (frame.ToolbarCommand(i) != 0) tips[frame.ToolbarCommand(i)] = frame.toolbar_button[i].ToolTipText;
  const std::pair<int, const char*> expected[] = {{ID_HELP_CONTENTS, "Help Contents"},
                                                  {ID_GENERATE, "Generate Description File"},
                                                  {ID_SET_SESSION, "Set Session"},
                                                  {ID_START_BUILD, "Start Build"}};
  for (auto [command, tip] : expected) EXPECT_EQ(tips[command], tip) << command;
  frame.Unload();
}

// The toolbar's buttons are pictures of 27 x 27 pixels, in one row with gaps
// of 6 pixels for the separators; the Set Session button's picture follows
// the connection.
TEST_F(Dialogs, ToolbarButtonsArePicturesOfTwentySevenPixels) {
  MDIFrameWnd frame(&app);
  frame.Show();
  const int px = forms::Screen().TwipsPerPixelX;
  const char* const expected[] = {"bvt_session",     "",           "bvt_local_dir",  "bvt_remote_dir",
                                  "",                "bvt_open_desc", "bvt_fetch_desc", "",
                                  "bvt_start_build", "bvt_stop_build", "bvt_review",   "bvt_generate",
                                  "",                "krl_client", "",               "help"};
  ASSERT_EQ(frame.ToolbarButtonCount(), 16);
  forms::Twips right = 0;
  for (int i = 0; i < 16; ++i) {
    const forms::CommandButton& b = frame.toolbar_button[i];
    if (*expected[i] == '\0') {
      EXPECT_EQ(frame.ToolbarCommand(i), 0) << i;
      right += 6 * px;
      continue;
    }
    ASSERT_TRUE(b.Picture) << i;
    EXPECT_EQ(b.Picture->name, expected[i]) << i;
    EXPECT_EQ(b.Caption, "") << i;
    EXPECT_EQ(b.Width, 27 * px) << i;
    EXPECT_EQ(b.Height, 27 * px) << i;
    if (right > 0) EXPECT_EQ(b.Left, right) << i;  // one row
    right = b.Left + b.Width;
  }
  frame.SetConnectedImage(true);
  EXPECT_EQ(frame.toolbar_button[0].Picture->name, "bvt_session_on");
  frame.SetConnectedImage(false);
  EXPECT_EQ(frame.toolbar_button[0].Picture->name, "bvt_session");
  frame.Unload();
}

// The commands of the platform's own (save, exit, edit, view, window and
// help items) show the platform's prompt when chosen, so the status pane
// is not left empty by them.
TEST_F(Dialogs, PlatformCommandsShowThePlatformsPrompts) {
  const std::pair<int, const char*> expected[] = {
      {ID_FILE_SAVE, "Save the active document"},
      {ID_APP_EXIT, "Quit the application; prompts to save documents"},
      {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard"},
      {ID_EDIT_SELECT_ALL, "Select the entire document"},
      {ID_EDIT_FIND, "Find the specified text"},
      {ID_EDIT_FIND_NEXT, "Repeat the last action"},
      {appframe::ID_VIEW_TOOLBAR, "Show or hide the toolbar"},
      {appframe::ID_VIEW_STATUS_BAR, "Show or hide the status bar"},
      {appframe::ID_WINDOW_CASCADE, "Arrange windows so they overlap"},
      {appframe::ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles"},
      {appframe::ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window"},
      {ID_HELP_SEARCH, "List Help topics"},
      {ID_HELP_USING, "Display instructions about how to use help"},
      {ID_APP_ABOUT, "Display program information, version number and copyright"},
  };
  for (auto [command, prompt] : expected) {
    const std::string text = CommandPrompt(command);
    EXPECT_EQ(text.substr(0, text.find('\n')), prompt) << command;
  }
}

// A chosen command's prompt shows in the status pane while the command runs
// (its dialogs open); then the pane says "Ready" again.
TEST_F(Dialogs, TheStatusPaneShowsTheCommandsPromptWhileItRunsThenReady) {
  MDIFrameWnd frame(&app);
  frame.Show();
  EXPECT_EQ(frame.PaneText(0), "Ready");
  for (int command : {ID_ERASE_MESSAGES, ID_APP_ABOUT}) {
    std::string during;
    frame.OnCommand(command, [&] { during = frame.PaneText(0); });
    ASSERT_NE(frame.MenuFor(command), nullptr) << command;
    frame.MenuFor(command)->UserChoose();
    const std::string prompt = CommandPrompt(command);
    EXPECT_EQ(during, prompt.substr(0, prompt.find('\n'))) << command;
    EXPECT_EQ(frame.PaneText(0), "Ready") << command;
  }
  frame.Unload();
}

// A highlighted menu item shows its prompt; menus closed with nothing
// chosen leave the pane saying "Ready", but a chosen command whose menus
// close while it runs keeps its prompt until it has ended.
TEST_F(Dialogs, AHighlightedItemsPromptGoesWhenTheMenusCloseUnlessItsCommandRuns) {
  MDIFrameWnd frame(&app);
  frame.Show();
  forms::MenuItem* about = frame.MenuFor(ID_APP_ABOUT);
  ASSERT_NE(about, nullptr);
  const std::string full = CommandPrompt(ID_APP_ABOUT);
  const std::string prompt = full.substr(0, full.find('\n'));
  about->UserHighlight();
  EXPECT_EQ(frame.PaneText(0), prompt);
  about->UserCloseMenus();
  EXPECT_EQ(frame.PaneText(0), "Ready");
  std::string during;
  frame.OnCommand(ID_APP_ABOUT, [&] {
    about->UserCloseMenus();
    during = frame.PaneText(0);
  });
  about->UserChoose();
  EXPECT_EQ(during, prompt);
  EXPECT_EQ(frame.PaneText(0), "Ready");
  frame.Unload();
}

// The pointer over a toolbar button shows its command's prompt in pane 0,
// before anything is pressed; over the frame's workspace the pane says
// "Ready" again.
TEST_F(Dialogs, TheToolbarsButtonsShowTheirPromptsUnderThePointer) {
  MDIFrameWnd frame(&app);
  frame.Show();
  const struct {
    int position;
    const char* prompt;
  } cases[] = {{0, "Set another BVT Session"},
               {2, "Change your local directory"},
               {13, "Invoke the KRL Client"},
               {15, "Help table of contents"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    forms::ScriptedUser u{forms::kManualClock};
    u.MouseMove(frame.toolbar_button[c.position], 0, 30, 30).Run();
    EXPECT_EQ(frame.PaneText(0), c.prompt);
    frame.RaiseWith(frame.MouseMove, "MouseMove", "0", 0, 0, forms::Twips{600}, forms::Twips{3000});
    EXPECT_EQ(frame.PaneText(0), "Ready");
  }
  // The toolbar's own moves come over its gaps and its disabled buttons
  // (Start Build without a session); the pointer gone from the toolbar
  // leaves the pane idle.
  forms::CommandButton& start = frame.toolbar_button[8];
  ASSERT_FALSE(start.Enabled());
  const forms::CommandButton& first = frame.toolbar_button[0];
  const struct {
    const char* where;
    forms::Twips x, y;
    const char* prompt;
  } toolbar[] = {{"over Start Build", start.Left + 30, start.Top + 30, "Start an BVT Build"},
                 {"over the gap after Set Session", first.Left + first.Width + 15, first.Top + 30, "Ready"},
                 {"right of the last button", frame.toolbar.Width - 30, first.Top + 30, "Ready"}};
  for (const auto& c : toolbar) {
    SCOPED_TRACE(c.where);
    frame.SetPaneText(0, "Change your local directory");
    forms::ScriptedUser u{forms::kManualClock};
    u.MouseMove(frame.toolbar, 0, c.x, c.y).Run();
    EXPECT_EQ(frame.PaneText(0), c.prompt);
  }
  frame.SetPaneText(0, "Change your local directory");
  frame.toolbar.Raise(frame.toolbar.MouseLeave, "MouseLeave");
  EXPECT_EQ(frame.PaneText(0), "Ready");
  frame.Unload();
}

// Closing a changed document asks the platform's save-changes question with
// its help topic, naming the server's file, or the window's title, or
// "Untitled" when there is none.
TEST_F(Dialogs, SaveChangesQuestionNamesTheFileAndHasItsHelpTopic) {
  const struct {
    bool description;
    int kind;
    const char* remote;
    const char* caption;
    const char* question;
  } cases[] = {{true, 2, "DISK:[A]X.BVT", "Description File DISK:[A]X.BVT", "Save changes to DISK:[A]X.BVT?"},
               {false, 2, "DISK:[A]Y.TXT", "DISK:[A]Y.TXT", "Save changes to DISK:[A]Y.TXT?"},
               {false, 1, "", "local.txt", "Save changes to local.txt?"},
               {true, 0, "", "", "Save changes to Untitled?"}};
  MDIFrameWnd frame(&app);
  frame.Load();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    CDocWnd doc(&app, &frame, c.description);
    doc.kind = c.kind;
    doc.remote = c.remote;
    doc.Caption = c.caption;
    doc.modified = true;
    forms::GetJournal().Clear();
    forms::ScriptedUser user{forms::kManualClock};
    user.Answer(forms::vbNo, c.question);
    bool answer = false;
    user.Run([&] { answer = doc.SaveModified(); });
    EXPECT_TRUE(answer);
    ASSERT_EQ(forms::GetJournal().boxes().size(), 1u);
    EXPECT_EQ(forms::GetJournal().boxes()[0].prompt, c.question);
    EXPECT_EQ(forms::GetJournal().boxes()[0].help_context, 61699);
  }
  frame.Unload();
}

// Local File's open dialog shows its read-only box checked; the file opens
// as the person leaves the box.
TEST_F(Dialogs, LocalFileOpensAsTheReadOnlyBoxIsLeft) {
  platform::testing::TempDir dir;
  for (const bool read_only : {true, false}) {
    SCOPED_TRACE(read_only);
    const std::string path = (dir / (read_only ? "ro.txt" : "rw.txt")).string();
    std::ofstream(path) << "text\n";
    MDIFrameWnd frame(&app);
    frame.Load();
    forms::ScriptedUser user{forms::kManualClock};
    user.ChooseFileReadOnly(path, read_only, "Open");
    user.Run([&] { frame.Execute(ID_LOCAL_FILE); });
    EXPECT_EQ(app.pendingReadOnly, read_only ? 1 : 0);
    CDocWnd* doc = nullptr;
    for (forms::Form* f : forms::Forms())
      if (auto* d = dynamic_cast<CDocWnd*>(f); d && d->local == path) doc = d;
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->readOnly, read_only ? 1 : 0);
    EXPECT_EQ(doc->text.Locked, read_only);
    frame.Unload();
  }
}

// Fetch Description File asks its question under the wait cursor, which
// goes when the command ends.
TEST_F(Dialogs, FetchDescriptionFileAsksUnderTheWaitCursor) {
  MDIFrameWnd frame(&app);
  frame.Load();
  app.settings.Confirmations |= kConfirmFetch;
  app.EnableMenus = 1;  // the command without a session
  forms::ScriptedUser user{forms::kManualClock};
  // Without a session the library is not known and nothing is listed.
  user.AnswerStartingWith(forms::vbOK, "Unable to get current library.")
      .Do("the element chosen", [] {
        auto* dlg = dynamic_cast<CFetchDescriptionFileDlg*>(forms::Screen().ActiveForm());
        ASSERT_NE(dlg, nullptr);
        dlg->selection.SetText("LIB:DESCRIP.BVT");
        dlg->ok_button.SetFocus();
        dlg->ok_button.Press();
      })
      .Answer(forms::vbNo, "Do you really want to fetch element DESCRIP.BVT?");
  forms::GetJournal().Clear();
  user.Run([&] { frame.Execute(ID_FETCH_DESCRIPTION); });
  int pointer = -1;
  for (const forms::BoxRecord& b : forms::GetJournal().boxes())
    if (b.prompt == "Do you really want to fetch element DESCRIP.BVT?") pointer = b.mouse_pointer;
  EXPECT_EQ(pointer, forms::vbHourglass);
  EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
  frame.Unload();
}

// Logical Names and Symbols ask the server under the wait cursor: a failed
// listing is told while it shows, and it goes when the command ends.
TEST_F(Dialogs, SessionListingsRunUnderTheWaitCursor) {
  MDIFrameWnd frame(&app);
  frame.Load();
  app.EnableMenus = 1;  // the commands without a session
  const std::pair<int, const char*> cases[] = {{ID_LOGICAL_NAMES, "Unable to get logical names."},
                                               {ID_SYMBOLS, "Unable to get symbols."}};
  for (auto [command, failure] : cases) {
    SCOPED_TRACE(failure);
    forms::ScriptedUser user{forms::kManualClock};
    user.AnswerStartingWith(forms::vbOK, failure);
    forms::GetJournal().Clear();
    user.Run([&, command = command] { frame.Execute(command); });
    ASSERT_EQ(forms::GetJournal().boxes().size(), 1u);
    EXPECT_EQ(forms::GetJournal().boxes()[0].mouse_pointer, forms::vbHourglass);
    EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
  }
  frame.Unload();
}

// A KRL Client that cannot be started is told with the reason of the first
// start that failed.
TEST_F(Dialogs, KrlClientFailureGivesTheFirstStartsReason) {
  platform::testing::TempDir dir;
  const fs::path program = dir / "dresko";
  // Executable, but of no format the system runs.
  std::ofstream(program) << "not a program\n";
  fs::permissions(program, fs::perms::owner_all);
  platform::testing::ScopedEnv located("PRAVIK_PROGRAM_DRESKO_EXE", program.string());
  MDIFrameWnd frame(&app);
  frame.Load();
  app.EnableMenus = 1;
  forms::ScriptedUser user{forms::kManualClock};
  user.AnswerStartingWith(forms::vbOK, "Unable to start KRL Client.");
  forms::GetJournal().Clear();
  user.Run([&] { frame.Execute(ID_KRL_CLIENT); });
  ASSERT_EQ(forms::GetJournal().boxes().size(), 1u);
  EXPECT_NE(forms::GetJournal().boxes()[0].prompt.find("Reason: " + std::string(std::strerror(ENOEXEC))),
            std::string::npos)
      << forms::GetJournal().boxes()[0].prompt;
  EXPECT_EQ(forms::GetJournal().boxes()[0].help_context, 10);
  frame.Unload();
}

// Select Objects fills its library edit with the session's current KRL
// library, empty and without a word when it cannot be read.
TEST_F(Dialogs, SelectObjectsFillsTheLibraryEditSilently) {
  CSelectObjectsDlg dlg(&app, "Select Source Files", 0);
  forms::ScriptedUser user{forms::kManualClock};
  // Without a session the default directory cannot be listed: told.
  user.AnswerStartingWith(forms::vbOK, "Unable to determine default directory.")
      .Check([&] { EXPECT_EQ(dlg.library_text.Text(), ""); })
      .Click(dlg.cancel_button);
  forms::GetJournal().Clear();
  user.Run([&] { dlg.DoModal(); });
  for (const forms::BoxRecord& b : forms::GetJournal().boxes())
    EXPECT_EQ(b.prompt.find("Unable to get current library."), std::string::npos) << b.prompt;
}

// A candidate dragged from Select Objects' list shows the object's drag
// picture 12 pixels to the right of the pointer and a caption's height
// below it; the tree's own items are held at their pictures' centres.
TEST_F(Dialogs, SelectObjectsHoldsADraggedCandidatesPictureBesideThePointer) {
  CSelectObjectsDlg dlg(&app, "Select Source Files", 0);
  ASSERT_NE(dlg.candidates.DragIcon, nullptr);
  EXPECT_EQ(dlg.candidates.DragIcon->name, "IMG_ELEMENT_DRAG");
  ASSERT_TRUE(dlg.candidates.DragIconHotSpot.has_value());
  EXPECT_EQ(*dlg.candidates.DragIconHotSpot, (forms::Control::DragHotSpot{-12, 0, true}));
  EXPECT_FALSE(dlg.selected.DragIconHotSpot.has_value());
}

// Select Objects' tree while something is dragged over it: the item under
// the pointer is highlighted as the drop target, for a candidate of the
// list and for an item of the tree (beside a row's item: the item dragged
// itself), none below the last row, and none once the drag has left the
// tree (whose leave comes at (0, 0)). An item of the tree is dragged with
// the right button too; its release moves it and shows no help. Each
// object added is scrolled into view.
TEST_F(Dialogs, SelectObjectsTreeHighlightsTheDropTargetWhileADragIsOverIt) {
  CSelectObjectsDlg dlg(&app, "Select Source Files", 0);
  CDirectoryTree& tree = dlg.selected;
  // Rows: 0 [A], 1 X.C, 2 Y.C, 3 [B], 4 Z.C; objects one indent in.
  auto at = [&](int row, int depth) {
    return std::pair<forms::Twips, forms::Twips>{depth * tree.Indentation + 30, row * tree.RowHeight + tree.RowHeight / 2};
  };
  auto key = [](forms::Node* n) { return n != nullptr ? n->Text : std::string("none"); };
  forms::ScriptedUser user{forms::kManualClock};
  std::vector<std::string> seen;
  user.AnswerStartingWith(forms::vbOK, "Unable to determine default directory.")
      .Do("the tree filled", [&] {
        dlg.AddObject("[A]", "X.C", false);
        EXPECT_EQ(key(tree.ScrolledTo()), "X.C");
        const int asked = tree.ScrollRequests();
        dlg.AddObject("[A]", "Y.C", false);
        dlg.AddObject("[B]", "Z.C", false);
        EXPECT_EQ(key(tree.ScrolledTo()), "Z.C");
        EXPECT_EQ(tree.ScrollRequests(), asked + 2);
        dlg.candidates.AddItem("n.c");
      })
      .Do("drags over the tree", [&] {
        struct Case {
          forms::Control* source;
          int row, depth, state;
          const char* lit;
        } cases[] = {
            {&dlg.candidates, 3, 0, forms::vbEnter, "[B]"},  {&dlg.candidates, 2, 1, forms::vbOver, "Y.C"},
            {&dlg.candidates, 4, 0, forms::vbOver, "none"},  {&dlg.candidates, 9, 0, forms::vbOver, "none"},
            {&dlg.candidates, 2, 1, forms::vbOver, "Y.C"},   {&dlg.candidates, 0, 0, forms::vbLeave, "none"},
            {&tree, 3, 0, forms::vbEnter, "[B]"},            {&tree, 4, 0, forms::vbOver, "X.C"},
            {&tree, 9, 0, forms::vbOver, "none"},            {&tree, 0, 0, forms::vbOver, "[A]"},
            {&tree, 0, 0, forms::vbLeave, "none"},
        };
        auto [px, py] = at(1, 1);
        tree.UserPress(forms::vbLeftButton, 0, px, py);  // the item a drag of the tree moves: X.C
        tree.UserRelease(forms::vbLeftButton, 0, px, py);
        for (const Case& c : cases) {
          auto [x, y] = at(c.row, c.depth);
          if (c.state == forms::vbLeave) x = y = 0;
          tree.RaiseWith(tree.DragOver, "DragOver", std::to_string(c.state), *c.source, x, y, c.state);
          seen.push_back(key(tree.DropHighlight()));
          EXPECT_EQ(key(tree.DropHighlight()), c.lit) << c.source->name() << " row " << c.row << " state " << c.state;
        }
      })
      .Do("a drag with the right button", [&] {
        forms::GetJournal().Clear();
        auto [x, y] = at(2, 1);
        ASSERT_TRUE(forms::internal::PressForDrag(tree, x, y, 0, forms::vbRightButton));
        auto [tx, ty] = at(1, 1);
        forms::internal::DropOn(tree, tree, tx, ty);
        EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Help), std::vector<std::string>{});
        std::vector<std::string> order;
        for (forms::Node* n : tree.VisibleNodes()) order.push_back(n->Text);
        EXPECT_EQ(order, (std::vector<std::string>{"[A]", "Y.C", "X.C", "[B]", "Z.C"}));
        EXPECT_EQ(tree.DropHighlight(), nullptr);
      })
      .Click(dlg.cancel_button);
  user.Run([&] { dlg.DoModal(); });
}

// Before a candidate enters Select Objects' tree the group of the item
// shown at the top of the tree is compared with the source: a tree scrolled
// to its library group keeps its groups when an object of that library is
// added, one shown from the top (a directory group first) is emptied.
TEST_F(Dialogs, SelectObjectsComparesTheSourceWithTheGroupShownAtTheTop) {
  const struct {
    int top_row;
    std::vector<std::string> groups;
  } cases[] = {{2, {"[A]", "LIB:", "  (none)  "}}, {0, {"  (none)  "}}};
  for (const auto& c : cases) {
    CSelectObjectsDlg dlg(&app, "Select Source Files", 0);
    dlg.objects = "[A]X.C,LIB:Z.C~";  // rows: [A], X.C, LIB:, Z.C
    forms::ScriptedUser user{forms::kManualClock};
    std::vector<std::string> groups;
    user.AnswerStartingWith(forms::vbOK, "Unable to determine default directory.")
        .Click(dlg.krl_library)
        .Do("the library's candidate", [&] {
          dlg.selected.TopRow = c.top_row;
          dlg.library_text.SetText("LIB:");
          dlg.candidates.AddItem("W.C");
        })
        .ChooseItem(dlg.candidates, 0)
        .Click(dlg.add)
        .Do("the groups", [&] {
          for (forms::Node* g : dlg.selected.Roots()) groups.push_back(g->Text);
        })
        .Click(dlg.cancel_button);
    user.Run([&] { dlg.DoModal(); });
    EXPECT_EQ(groups, c.groups) << c.top_row;
  }
}

// The arrow keys, Home and End move the tree's focused item, opening and
// closing groups with Left and Right; the Delete key deletes the item they
// moved to.
TEST_F(Dialogs, SelectObjectsTreeFocusMovesWithTheArrowKeys) {
  CSelectObjectsDlg dlg(&app, "Select Source Files", 0);
  CDirectoryTree& tree = dlg.selected;
  auto focused = [&] { return tree.SelectedItem() != nullptr ? tree.SelectedItem()->Text : std::string("none"); };
  const struct {
    int key;
    const char* focused;
    bool b_open;  // the group [B] open after the key
  } cases[] = {
      {forms::vbKeyDown, "[A]", true},  {forms::vbKeyDown, "X.C", true},  {forms::vbKeyDown, "Y.C", true},
      {forms::vbKeyDown, "[B]", true},  {forms::vbKeyDown, "Z.C", true},  {forms::vbKeyDown, "Z.C", true},
      {forms::vbKeyHome, "[A]", true},  {forms::vbKeyUp, "[A]", true},    {forms::vbKeyEnd, "Z.C", true},
      {forms::vbKeyLeft, "[B]", true},  {forms::vbKeyLeft, "[B]", false}, {forms::vbKeyDown, "[B]", false},
      {forms::vbKeyUp, "Y.C", false},   {forms::vbKeyEnd, "[B]", false},  {forms::vbKeyRight, "[B]", true},
      {forms::vbKeyRight, "Z.C", true}, {forms::vbKeyRight, "Z.C", true}, {forms::vbKeyUp, "[B]", true},
  };
  std::vector<std::string> seen, wanted, left;
  forms::ScriptedUser user{forms::kManualClock};
  user.AnswerStartingWith(forms::vbOK, "Unable to determine default directory.")
      .Do("the tree filled, nothing focused", [&] {
        dlg.AddObject("[A]", "X.C", false);
        dlg.AddObject("[A]", "Y.C", false);
        dlg.AddObject("[B]", "Z.C", false);
        tree.SetSelectedItem(nullptr);
        tree.SetFocus();
      });
  for (const auto& c : cases) {
    user.Key(c.key).Do("after the key", [&] {
      seen.push_back(focused() + (tree.Find(tree.Roots().back()->Key())->Expanded() ? " open" : " closed"));
      wanted.push_back(std::string(c.focused) + (c.b_open ? " open" : " closed"));
    });
  }
  std::string scrolled_to;
  user.Do("the item moved to scrolled into view",
          [&] { scrolled_to = tree.ScrolledTo() != nullptr ? tree.ScrolledTo()->Text : std::string("none"); })
      .Key(forms::vbKeyDelete)
      .Do("the group deleted", [&] {
        for (forms::Node* n : tree.VisibleNodes()) left.push_back(n->Text);
      })
      .Click(dlg.cancel_button);
  user.Run([&] { dlg.DoModal(); });
  EXPECT_EQ(seen, wanted);
  EXPECT_EQ(left, (std::vector<std::string>{"[A]", "X.C", "Y.C"}));
  EXPECT_EQ(scrolled_to, "[B]");
}

// A candidate dragged onto the tree is the one pressed, whichever is
// selected; a press below the candidates drags none.
TEST_F(Dialogs, SelectObjectsDragsTheCandidatePressedNotTheOneSelected) {
  CSelectObjectsDlg dlg(&app, "Select Source Files", 0);
  auto row = [&](int i) { return i * dlg.candidates.ItemHeight + dlg.candidates.ItemHeight / 2; };
  auto texts = [](const std::vector<forms::Node*>& nodes) {
    std::vector<std::string> out;
    for (forms::Node* n : nodes) out.push_back(n->Text);
    return out;
  };
  std::vector<std::string> tree, left;
  bool below_began = true;
  forms::ScriptedUser user{forms::kManualClock};
  user.AnswerStartingWith(forms::vbOK, "Unable to determine default directory.")
      .Do("the candidates", [&] {
        for (const char* n : {"a.c", "b.c", "c.c"}) dlg.candidates.AddItem(n);
      })
      .ChooseItem(dlg.candidates, 0)
      .Drag(dlg.candidates, dlg.selected, 300, 2000, 300, row(1))
      .Do("below the candidates", [&] {
        tree = texts(dlg.selected.VisibleNodes());
        for (int i = 0; i < dlg.candidates.ListCount(); ++i) left.push_back(dlg.candidates.List(i));
        below_began = forms::internal::PressForDrag(dlg.candidates, 300, row(5));
        dlg.candidates.UserRelease(forms::vbLeftButton, 0, 300, row(5));
      })
      .Click(dlg.cancel_button);
  user.Run([&] { dlg.DoModal(); });
  EXPECT_EQ(tree, (std::vector<std::string>{"  (none)  ", "b.c"}));
  EXPECT_EQ(left, (std::vector<std::string>{"a.c", "c.c"}));
  EXPECT_FALSE(below_began);
}

// The Confirmations command shows the eight bits of the word; OK writes the
// boxes back and stores the word with its other bits, Cancel changes nothing.
TEST_F(Dialogs, ConfirmationsCommandKeepsTheOtherBitsOfTheWord) {
  MDIFrameWnd frame(&app);
  frame.Load();
  const unsigned others = 0x020u | 0x1000u;
  struct Case {
    int answer;
    unsigned expected;
  } cases[] = {{IDOK, others | kConfirmExit | kConfirmStopBuild}, {IDCANCEL, others | kConfirmFetch | kConfirmStopBuild}};
  for (const Case& c : cases) {
    app.settings.Confirmations = others | kConfirmFetch | kConfirmStopBuild;
    WriteNumberValue("Settings", "Confirmations", app.settings.Confirmations);
    forms::ScriptedUser user{forms::kManualClock};
    user.Do("the boxes changed", [&] {
      auto* dlg = dynamic_cast<CBuildConfirmationsDlg*>(forms::Screen().ActiveForm());
      ASSERT_NE(dlg, nullptr);
      EXPECT_EQ(dlg->fetch.Value(), 1);
      EXPECT_EQ(dlg->stop_build.Value(), 1);
      EXPECT_EQ(dlg->exit.Value(), 0);
      dlg->fetch.SetValue(0);
      dlg->exit.SetValue(1);
      (c.answer == IDOK ? dlg->ok_button : dlg->cancel_button).Press();
    });
    // The menu command, and the routine it runs.
    user.Run([&] {
      if (c.answer == IDOK)
        frame.Execute(ID_CONFIRMATIONS);
      else
        RunConfirmations(&app);
    });
    EXPECT_EQ(app.settings.Confirmations, c.expected) << c.answer;
    AppSettings stored;
    ASSERT_EQ(LoadRegistrySettings(&stored), "");
    EXPECT_EQ(stored.Confirmations, c.expected) << c.answer;
  }
  frame.Unload();
}

// The build's callbacks, which run on the build reader's thread: the
// completion value waits as a notice for the user-interface thread, which
// ends the build with its line and a beep.
TEST_F(Dialogs, BuildCompleteCallbackEndsTheBuildWithItsLine) {
  const struct {
    int value;
    const char* line;
  } cases[] = {{1, "Build Completed."}, {-1, "Build Terminated."}, {7, "Build Completed with unknown status"}};
  for (const auto& c : cases) {
    forms::GetJournal().Clear();
    app.BuildActive = 1;
    app.BuildOutputCallback("first", 5);
    app.BuildCompleteCallback(c.value);
    EXPECT_EQ(app.BuildActive, 1) << "the notice waits for the user-interface thread";
    EXPECT_EQ(app.DrainNotices(), 1);
    EXPECT_EQ(app.BuildActive, 0);
    const std::vector<std::string> notes = forms::GetJournal().Texts(forms::JournalKind::Note);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), std::string("bvt message: ") + c.line) << c.value;
    EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Beep).size(), 1u);
  }
}

// Confirmations and the undocumented options show their check boxes by
// name, each set in its titled group.
TEST_F(Dialogs, OptionDialogsNameTheirBoxesInTheirGroups) {
  CBuildConfirmationsDlg confirmations(&app);
  CUndocumentedOptionsDlg options(&app);
  EXPECT_EQ(confirmations.confirm_on.Caption, "Set Confirmations On");
  EXPECT_EQ(options.options_on.Caption, "Set Options On");
  const std::pair<forms::CheckBox*, const char*> boxes[] = {
      {&confirmations.exit, "E&xit"},           {&confirmations.fetch, "&Fetch"},
      {&confirmations.generate, "&Generate"},   {&confirmations.open, "&Open"},
      {&confirmations.save_settings, "Sa&ve Settings"}, {&confirmations.start_build, "Start &Build"},
      {&confirmations.stop_build, "&Stop Build"}, {&confirmations.end_session, "&End Session"},
  };
  for (const auto& [box, caption] : boxes) {
    EXPECT_EQ(box->Caption, caption);
    EXPECT_EQ(box->container(), &confirmations.confirm_on) << caption;
  }
  EXPECT_EQ(options.option9.Caption, "Option 9");
  EXPECT_EQ(options.option9.container(), &options.options_on);
  // The undocumented options have no Help button; the dialogs with help
  // tables caption theirs "Help".
  EXPECT_FALSE(options.help_button.Visible());
  EXPECT_EQ(confirmations.help_button.Caption, "Help");
  EXPECT_TRUE(confirmations.help_button.Visible());
  CSetSessionDlg session(&app);
  EXPECT_EQ(session.help_button.Caption, "Help");
}

// Known Sessions shows each alias with the alias picture and the startup
// alias (found without regard to case) with the startup picture; Mark and
// No startup move the picture; Rename edits the name in its item: Enter
// keeps the new name (the startup alias of the same name follows it),
// Escape keeps the old one, an empty name beeps and keeps the old one.
TEST_F(Dialogs, KnownSessionsShowTheStartupByItsPictureAndRenameInTheList) {
  for (const char* name : {"DEV", "Main", "TEST"}) app.aliases.Append({name, "node", 0, "user", "", ""});
  app.settings.StartupAlias = "MAIN";
  CKnownSessionsDlg dlg(&app, nullptr);
  auto images = [&] {
    std::vector<int> out;
    for (int i = 0; i < dlg.list.ListCount(); ++i) out.push_back(dlg.list.ItemImage(i));
    return out;
  };
  auto names = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < dlg.list.ListCount(); ++i) out.push_back(dlg.list.List(i));
    return out;
  };
  forms::ScriptedUser user{forms::kManualClock};
  user.Check([&] {
        EXPECT_EQ(names(), (std::vector<std::string>{"DEV", "Main", "TEST"}));
        EXPECT_EQ(images(), (std::vector<int>{0, 1, 0}));
        ASSERT_EQ(dlg.list.SmallIcons, &dlg.images);
        ASSERT_EQ(dlg.images.Count(), 2);
        EXPECT_EQ(dlg.images.Get(1)->name, "IMG_CONN");
        EXPECT_EQ(dlg.images.Get(2)->name, "IMG_CONN_CURR");
        EXPECT_FALSE(dlg.rename.Enabled());  // until an alias is selected
      })
      .ChooseItem(dlg.list, 1)
      // Marked again: the startup alias under the alias's own name, since a
      // rename follows it only where the names match exactly.
      .Click(dlg.mark_startup)
      .Check([&] {
        EXPECT_EQ(images(), (std::vector<int>{0, 1, 0}));
        EXPECT_EQ(dlg.startup, "Main");
      })
      .Click(dlg.rename)
      .Check([&] {
        EXPECT_EQ(dlg.list.EditedItem(), 1);
        EXPECT_TRUE(dlg.list.HasFocus());
      })
      .Type("PROD")
      .Key(forms::vbKeyReturn)
      .Check([&] {
        EXPECT_EQ(dlg.list.EditedItem(), -1);
        EXPECT_EQ(names(), (std::vector<std::string>{"DEV", "PROD", "TEST"}));
        EXPECT_EQ(dlg.startup, "PROD");
        EXPECT_EQ(images(), (std::vector<int>{0, 1, 0}));
        EXPECT_TRUE(dlg.Visible());  // Enter ended the edit only
      })
      .ChooseItem(dlg.list, 0)
      .Click(dlg.rename)
      .Type("X")
      .Key(forms::vbKeyEscape)
      .Check([&] {
        EXPECT_EQ(names()[0], "DEV");
        EXPECT_TRUE(dlg.Visible());  // Escape cancelled the edit only
      })
      .Click(dlg.rename)
      .Key(forms::vbKeyBack)
      .Key(forms::vbKeyReturn)
      .Check([&] {
        EXPECT_EQ(names()[0], "DEV");
        EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Beep).size(), 1u);
      })
      .Click(dlg.mark_startup)
      .Check([&] {
        EXPECT_EQ(images(), (std::vector<int>{1, 0, 0}));
        EXPECT_EQ(dlg.startup, "DEV");
      })
      .Click(dlg.no_startup)
      .Check([&] {
        EXPECT_EQ(images(), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(dlg.startup, "");
      })
      .Click(dlg.ok_button);
  forms::GetJournal().Clear();
  user.Run([&] { EXPECT_EQ(dlg.DoModal(), IDOK); });
  EXPECT_TRUE(dlg.modified);
  EXPECT_EQ(app.aliases.entries().front()->name, "DEV");
  EXPECT_EQ((*std::next(app.aliases.entries().begin()))->name, "PROD");
}

// Whether Rename, Change, Delete and "Mark as startup connection" can be
// pressed, in that order.
std::vector<bool> AliasButtonsEnabled(CKnownSessionsDlg& dlg) {
  std::vector<bool> out;
  for (forms::CommandButton* b : {&dlg.rename, &dlg.change, &dlg.delete_alias, &dlg.mark_startup})
    out.push_back(b->Enabled());
  return out;
}

// The aliases are chosen with the keys too: Down in the list selects the
// first, which enables the buttons that act on the selected alias, End the
// last, and Enter opens Change for the alias selected; OK hands it back.
TEST_F(Dialogs, KnownSessionsAliasesAreChosenWithTheListsKeys) {
  for (const char* name : {"DEV", "MAIN", "TEST"}) app.aliases.Append({name, "node", 0, "user", "", ""});
  CKnownSessionsDlg dlg(&app, nullptr);
  auto enabled = [&] { return AliasButtonsEnabled(dlg); };
  std::string changing;
  forms::ScriptedUser user{forms::kManualClock};
  user.Click(dlg.list)
      .Check([&] { EXPECT_EQ(enabled(), std::vector<bool>(4, false)); })
      .Key(forms::vbKeyDown)
      .Check([&] {
        EXPECT_EQ(dlg.list.ListIndex(), 0);
        EXPECT_EQ(enabled(), std::vector<bool>(4, true));
      })
      .Key(forms::vbKeyEnd)
      .Key(forms::vbKeyUp)
      .Check([&] { EXPECT_EQ(dlg.list.ListIndex(), 1); })
      .Enter()
      .Check([&] {
        if (forms::Form* f = forms::Screen().ActiveForm(); f != &dlg && f != nullptr) changing = f->Caption;
      })
      .Escape()
      .Click(dlg.ok_button);
  user.Run([&] { EXPECT_EQ(dlg.DoModal(), IDOK); });
  EXPECT_EQ(changing, "Change BVT Alias \"MAIN\"");
  ASSERT_NE(dlg.chosen, nullptr);
  EXPECT_EQ(dlg.chosen->name, "MAIN");
}

// The alias list acts as a list with label editing and one selection: a
// click on the alias selected renames it in place, a double click opens
// Change with no editor left, and a press below the aliases unselects the
// alias, which disables the buttons that act on it.
TEST_F(Dialogs, KnownSessionsRenamesTheAliasClickedOnceSelectedAndUnselectsOnTheEmptyArea) {
  for (const char* name : {"DEV", "MAIN"}) app.aliases.Append({name, "node", 0, "user", "", ""});
  CKnownSessionsDlg dlg(&app, nullptr);
  auto enabled = [&] { return AliasButtonsEnabled(dlg); };
  std::string changing;
  int edited_while_changing = -2;
  forms::ScriptedUser user{forms::kManualClock};
  user.ChooseItem(dlg.list, 1)
      .Check([&] { EXPECT_EQ(dlg.list.EditedItem(), -1); })
      .ChooseItem(dlg.list, 1)
      .Check([&] { EXPECT_EQ(dlg.list.EditedItem(), 1); })
      .Type("PROD")
      .Enter()
      .Check([&] {
        EXPECT_EQ(dlg.list.List(1), "PROD");
        EXPECT_TRUE(dlg.Visible());
      })
      .DblChooseItem(dlg.list, 1)
      .Check([&] {
        if (forms::Form* f = forms::Screen().ActiveForm(); f != &dlg && f != nullptr) changing = f->Caption;
        edited_while_changing = dlg.list.EditedItem();
      })
      .Escape()
      .Check([&] { EXPECT_EQ(enabled(), std::vector<bool>(4, true)); })
      .ClickAt(dlg, dlg.list.Left + 150, dlg.list.Top + 5 * dlg.list.ItemHeight + 100)
      .Check([&] {
        EXPECT_EQ(dlg.list.ListIndex(), -1);
        EXPECT_EQ(enabled(), std::vector<bool>(4, false));
      })
      .Click(dlg.ok_button);
  user.Run([&] { EXPECT_EQ(dlg.DoModal(), IDOK); });
  EXPECT_EQ(changing, "Change BVT Alias \"PROD\"");
  EXPECT_EQ(edited_while_changing, -1);
  EXPECT_EQ(dlg.chosen, nullptr);
  EXPECT_EQ((*std::next(app.aliases.entries().begin()))->name, "PROD");
}

// Known Sessions left with Cancel after a change reads the alias file
// again, and tells a file gone or broken meanwhile as the start does: the
// list and the file are then the empty ones; Cancel on a wrong format
// ends the program, the file left as it is.
TEST_F(Dialogs, KnownSessionsCancelledReadsTheAliasFileAgainAndTellsABrokenOne) {
  platform::testing::TempDir dir;
  const std::string kept = "1001\n1\nDEV\nnode\nuser\n\n\n2\n[EOF ALIASES.CFG]\n";
  const std::string empty = "1001\n0\n[EOF ALIASES.CFG]\n";
  const std::string path = (dir / "bvt_aliases.cfg").string();
  struct Case {
    std::optional<std::string> file;  // the file as Cancel finds it; none when gone
    std::string box;                  // the box told, empty for none
    int answer;
    std::string file_after;
    std::size_t aliases_after;
    bool ended;
  };
  const std::vector<Case> cases = {
      {kept, "", 0, kept, 1, false},
      {std::nullopt, "Can't find file " + path + ", will create a new one.", forms::vbOK, empty, 0, false},
      {"1001\n2\nDEV\nnode\nuser\n\n\n2\n[EOF ALIASES.CFG]\n",
       "BVT_ALIASES.CFG file is corrupt. A new one will be created.", forms::vbOK, empty, 0, false},
      {"1000\n0\n[EOF ALIASES.CFG]\n", path + " is corrupt.\nA new one will be created.", forms::vbOK, empty, 0, false},
      {"1000\n", path + " is corrupt.\nA new one will be created.", forms::vbCancel, "1000\n", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    CBuildClientApp app;
    std::ofstream(dir / "bvt_aliases.cfg", std::ios::trunc) << kept;
    app.aliases.SetPath("bvt_aliases.cfg", dir.path().string());
    ASSERT_EQ(app.aliases.Load(), AliasLoad::kOk);
    CKnownSessionsDlg* shown = nullptr;
    forms::ScriptedUser user{forms::kManualClock};
    user.Do("the alias deleted", [&] {
          shown = dynamic_cast<CKnownSessionsDlg*>(forms::Screen().ActiveForm());
          ASSERT_NE(shown, nullptr);
          shown->list.SetListIndex(0);
          shown->delete_alias.Press();
        })
        .Answer(forms::vbYes, "Do you really want to delete BVT alias \"DEV\"?")
        .Do("the file changed meanwhile", [&] {
          if (c.file)
            std::ofstream(dir / "bvt_aliases.cfg", std::ios::trunc) << *c.file;
          else
            fs::remove(dir / "bvt_aliases.cfg");
        })
        .Do("Cancel", [&] { shown->cancel_button.Press(); });
    if (!c.box.empty()) user.Answer(c.answer, c.box);
    user.Run([&] { EXPECT_EQ(RunKnownSessions(&app, nullptr), IDCANCEL); });
    EXPECT_EQ(platform::ReadFileBytes(dir / "bvt_aliases.cfg").value_or("<none>"), c.file_after);
    EXPECT_EQ(app.aliases.entries().size(), c.aliases_after);
    EXPECT_EQ(app.exited(), c.ended);
  }
}

// Known Sessions opened from Set Session and cancelled, the alias file
// meanwhile of a wrong format and Cancel chosen there: Set Session closes
// too, the program being at its end.
TEST_F(Dialogs, SetSessionClosesWhenTheReloadOfItsAliasesEndsTheProgram) {
  platform::testing::TempDir dir;
  std::ofstream(dir / "bvt_aliases.cfg") << "1001\n1\nDEV\nnode\nuser\n\n\n2\n[EOF ALIASES.CFG]\n";
  app.aliases.SetPath("bvt_aliases.cfg", dir.path().string());
  ASSERT_EQ(app.aliases.Load(), AliasLoad::kOk);
  CSetSessionDlg dlg(&app);
  CKnownSessionsDlg* known = nullptr;
  forms::ScriptedUser user{forms::kManualClock};
  user.Click(dlg.aliases)
      .Do("the alias deleted", [&] {
        known = dynamic_cast<CKnownSessionsDlg*>(forms::Screen().ActiveForm());
        ASSERT_NE(known, nullptr);
        known->list.SetListIndex(0);
        known->delete_alias.Press();
      })
      .Answer(forms::vbYes, "Do you really want to delete BVT alias \"DEV\"?")
      .Do("the file changed meanwhile", [&] { std::ofstream(dir / "bvt_aliases.cfg", std::ios::trunc) << "1000\n"; })
      .Do("Cancel", [&] { known->cancel_button.Press(); })
      .Answer(forms::vbCancel, (dir / "bvt_aliases.cfg").string() + " is corrupt.\nA new one will be created.");
  int result = 0;
  user.Run([&] { result = dlg.DoModal(); });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(app.exited());
  EXPECT_EQ(platform::ReadFileBytes(dir / "bvt_aliases.cfg").value_or(""), "1000\n");
}

// Start Build, the generator's two dialogs, the session information and the
// fetch dialog stand their rows in group boxes, one run of rows each, the
// labels with their fields; the dialog grows by the boxes' room.
TEST_F(Dialogs, StartBuildAndTheGeneratorDialogsGroupTheirRows) {
  CStartBuildDlg start(&app);
  CDescriptionFileGeneratorDlg generator(&app);
  CGeneratorLibrariesDlg libraries(&app);
  const std::vector<std::string> names = {"SYS$LOGIN", "SYS$SCRATCH"};
  CSessionInformationDlg information(&app, "Session Logical Names", 0, names);
  CFetchDescriptionFileDlg fetch(&app);
  const struct {
    appframe::Dialog* dialog;
    std::vector<std::pair<forms::Frame*, std::vector<forms::Control*>>> groups;
    const char* told = nullptr;  // the box its start-up shows without a session
  } cases[] = {
      {&start,
       {{&start.description_group, {&start.description, &start.description_files, &start.fetch_description, &start.no_description}},
        {&start.build_group, {&start.target, &start.init_file, &start.init_files, &start.directory, &start.directories}},
        {&start.log_group, {&start.log_file, &start.log_files, &start.log_info}},
        {&start.commands_group, {&start.krl_library, &start.options, &start.save}}}},
      {&generator,
       {{&generator.description_group, {&generator.description, &generator.scan_includes}},
        {&generator.sources_group, {&generator.sources, &generator.files, &generator.compiler, &generator.linker}},
        {&generator.target_group, {&generator.target, &generator.libraries, &generator.save}}}},
      {&libraries,
       {{&libraries.libraries_group,
         {&libraries.object_library, &libraries.object_button, &libraries.link_libraries, &libraries.link_button}},
        {&libraries.files_group,
         {&libraries.option_files, &libraries.option_button, &libraries.qdx_library, &libraries.qdx_button}}}},
      {&information, {{&information.info_group, {&information.info_label, &information.list}}}},
      {&fetch,
       {{&fetch.library_group, {&fetch.library, &fetch.library_button}},
        {&fetch.filter_group, {&fetch.filter, &fetch.filter_button}},
        {&fetch.files_group, {&fetch.files}},
        {&fetch.selection_group, {&fetch.selection}}},
       "Unable to get current library."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog->name());
    forms::ScriptedUser user{forms::kManualClock};
    if (c.told != nullptr) user.AnswerStartingWith(forms::vbOK, c.told);
    user.Check([&] {
          forms::Twips above = 0;
          for (const auto& [box, members] : c.groups) {
            SCOPED_TRACE(box->name());
            EXPECT_TRUE(box->Visible());
            EXPECT_EQ(box->Caption, "");
            EXPECT_GT(box->Top, above);  // one below the other
            above = box->Top + box->Height;
            for (forms::Control* m : members) {
              EXPECT_EQ(m->container(), box) << m->name();
              EXPECT_GE(m->Top, 0) << m->name();
              EXPECT_LE(m->Top + m->Height, box->Height) << m->name();
              EXPECT_LE(m->Left + m->Width, box->Width) << m->name();
            }
          }
          // The boxes lie within the dialog's client area.
          EXPECT_LE(above, c.dialog->ScaleHeight());
        })
        .Click(c.dialog->cancel_button);
    user.Run([&] { c.dialog->DoModal(); });
  }
}

// The session dialogs choose the network in the group "Type of Access:".
TEST_F(Dialogs, SessionDialogsChooseTheNetworkInItsGroup) {
  CSetSessionDlg session(&app);
  CNewSessionAliasDlg alias(&app, nullptr);
  for (auto [group, vnxnet, tcpip] :
       {std::tuple{&session.access_type, &session.vnxnet, &session.tcpip},
        std::tuple{&alias.access_type, &alias.vnxnet, &alias.tcpip}}) {
    EXPECT_EQ(group->Caption, "Type of Access:");
    EXPECT_EQ(vnxnet->container(), group);
    EXPECT_EQ(tcpip->container(), group);
    EXPECT_TRUE(tcpip->Value());
  }
}

TEST_F(Dialogs, RemoteSelectionDialogsHaveTheirLabelsAndCaptions) {
  CSelectFileDlg file(&app, "Select BVT Description File", "*.BVT");
  CSelectDirectoryDlg directory(&app, "Select KRL Library", 1);
  EXPECT_EQ(file.Caption, "Select File: BVT Description File");
  EXPECT_EQ(directory.Caption, "Select Directory: KRL Library");
  const std::pair<std::string, std::string> captions[] = {
      {file.filter_label.Caption, "&Filter:"},        {file.filter_button.Caption, "Filter"},
      {file.directories_label.Caption, "Browse:"},    {file.files_label.Caption, "Files:"},
      {file.selection_label.Caption, "&Selection:"},  {file.read_only.Caption, "Open as &read-only"},
      {file.help_button.Caption, "Help"},             {directory.filter_label.Caption, "&Filter:"},
      {directory.filter_button.Caption, "Filter"},    {directory.directories_label.Caption, "Browse:"},
      {directory.selection_label.Caption, "&Selection:"}, {directory.help_button.Caption, "Help"},
  };
  for (const auto& [shown, wanted] : captions) EXPECT_EQ(shown, wanted);
  // The candidates are sorted, the Browse lists keep the server's order.
  EXPECT_TRUE(file.files.Sorted);
  EXPECT_FALSE(file.directories.Sorted);
  EXPECT_TRUE(directory.candidates.Sorted);
  EXPECT_FALSE(directory.directories.Sorted);
}

// A session of the client with a fake build server on this machine that
// lists two files and one directory for every listing it is asked for.
class RemoteSelection : public ::testing::Test {
 protected:
  static buildnet::ServerOptions Options(std::uint16_t port) {
    buildnet::ServerOptions o;
    o.session.rexec_port = port;
    o.session.time_limit_ms = 5000;
    o.session.terminate_pause_ms = 0;
    return o;
  }
  void SetUp() override {
    server.Run([this](nettest::FakeBvtServer& s) {
      ASSERT_TRUE(s.StartStandard());
      auto lines = [&s](int code, std::initializer_list<const char*> items) {
        for (const char* item : items) s.Send(2, code, 0, item);
        s.Send(0, code);
      };
      for (nettest::BvtMessage m; s.Read(&m);) {
        if (m.kind == 4) {
          s.Send(0, 0xFFFF);
          return;
        }
        asked.push_back(m.code);
        if (m.code == buildnet::kReqListFiles) lines(m.code, {"DESCRIP.BVT;3", "BUILD.LOG;1"});
        else if (m.code == buildnet::kReqListDirectories) lines(m.code, {"[SRC.SUB]"});
        else s.Send(0, m.code);
      }
    });
    buildnet::Credentials credentials{"u", codelib::SecretText("p")};
    ASSERT_FALSE(app.server().OpenSession(&credentials, buildnet::kKindTcpip, "127.0.0.1").IsError());
  }
  void TearDown() override {
    app.server().EndSession(1);
    server.Join();
  }
  platform::testing::ScopedWindowsDir windir;
  nettest::FakeBvtServer server;
  std::vector<int> asked;  // written by the server's thread until it ends
  CBuildClientApp app{Options(server.rexec_port())};
};

// Select File draws itself as soon as the Files list is filled, under the
// wait cursor, before the server is asked for the directories of the Browse
// list.
TEST_F(RemoteSelection, SelectFileShowsTheFilesBeforeItListsTheDirectories) {
  struct Drawn {
    int files, directories, pointer;
  };
  struct Recorder : forms::ScriptedUser {
    Recorder() : ScriptedUser(forms::kManualClock) {}
    void DrawFormNow(const forms::Form& form) override { if (on(form)) drawn.push_back(look()); }
    std::function<bool(const forms::Form&)> on;
    std::function<Drawn()> look;
    std::vector<Drawn> drawn;
  };
  CSelectFileDlg dlg(&app, "Select BVT Description File", "*.BVT");
  Recorder user;
  user.on = [&dlg](const forms::Form& f) { return &f == &dlg; };
  user.look = [&dlg] {
    return Drawn{dlg.files.ListCount(), dlg.directories.ListCount(), forms::Screen().MousePointer()};
  };
  user.Check([&] {
        EXPECT_EQ(dlg.files.ListCount(), 2);
        EXPECT_EQ(dlg.directories.ListCount(), 1);
      })
      .Click(dlg.cancel_button);
  user.Run([&] { dlg.DoModal(); });
  ASSERT_EQ(user.drawn.size(), 1u);
  EXPECT_EQ(user.drawn[0].files, 2);
  EXPECT_EQ(user.drawn[0].directories, 0);
  EXPECT_EQ(user.drawn[0].pointer, forms::vbHourglass);
  EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
}

// The browse pattern the selection dialogs open with: the preset's
// directory part and the filter (with ";" while "No Versions" is on), the
// filter alone for a preset without "]" or ":"; the Files list cuts the
// versions exactly when the pattern ends in ";".
TEST_F(RemoteSelection, TheBrowsePatternFollowsThePresetAndTheFilter) {
  struct Row {
    const char* preset;
    int no_versions;
    const char* browse;
    const char* first_file;
  };
  const Row rows[] = {
      {"DISK:[A.B]X.BVT;3", 1, "DISK:[A.B]*.BVT;", "build.log"},
      {"DISK:[A.B]X.BVT;3", 0, "DISK:[A.B]*.BVT", "build.log;1"},
      {"X.BVT", 1, "*.BVT;", "build.log"},
      {"LIB:X.BVT", 1, "LIB:*.BVT;", "build.log"},
      {"", 1, "*.BVT;", "build.log"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.preset + std::string(" ") + std::to_string(r.no_versions));
    app.NoVersions = r.no_versions;
    CSelectFileDlg dlg(&app, "Select BVT Description File", "*.BVT");
    dlg.preset = r.preset;
    forms::ScriptedUser user{forms::kManualClock};
    user.Check([&] {
          EXPECT_EQ(dlg.browse.Text(), r.browse);
          ASSERT_EQ(dlg.files.ListCount(), 2);
          EXPECT_EQ(dlg.files.List(0), r.first_file);
        })
        .Click(dlg.cancel_button);
    user.Run([&] { dlg.DoModal(); });
  }
  CSelectDirectoryDlg directory(&app, "Select Build Directory", 0);
  directory.preset = "DISK:[PROJ]";
  forms::ScriptedUser user{forms::kManualClock};
  user.Check([&] {
        EXPECT_EQ(directory.browse.Text(), "DISK:[PROJ]*.DIR");
        EXPECT_EQ(directory.candidates_label.Caption, "Directories:");
      })
      .Click(directory.cancel_button);
  user.Run([&] { directory.DoModal(); });
}

// OK of Select Objects reads the session's KRL library for every object of
// a library group and sets it to the group's library when it is another;
// the objects text holds each object with its group, a library's with "~".
TEST_F(RemoteSelection, SelectObjectsMakesSureOfTheLibraryForEveryLibraryObject) {
  CSelectObjectsDlg dlg(&app, "Select Link Libraries", 0);
  dlg.objects = "MYLIB:A.C~,MYLIB:B.C~,[SRC]M.C";
  forms::ScriptedUser user{forms::kManualClock};
  std::size_t asked_before_ok = 0;
  user.Check([&] { asked_before_ok = asked.size(); }).Click(dlg.ok_button);
  user.Run([&] { EXPECT_EQ(dlg.DoModal(), IDOK); });
  EXPECT_EQ(dlg.objects, "MYLIB:A.C~,MYLIB:B.C~,[SRC]M.C");
  app.server().EndSession(1);
  server.Join();
  // The fake server names no library: each object sets it again.
  const std::vector<int> at_ok(asked.begin() + static_cast<std::ptrdiff_t>(asked_before_ok), asked.end());
  EXPECT_EQ(at_ok, (std::vector<int>{buildnet::kReqGetKrlLibrary, buildnet::kReqSetKrlLibrary,
                                     buildnet::kReqGetKrlLibrary, buildnet::kReqSetKrlLibrary}));
}

// The check box enables its edit and button only when asked to; a checked
// box gives its edit the focus with the whole text selected either way.
TEST(EnableByCheckBox, EnablesOnlyWhenAskedAndFocusesACheckedBoxsEdit) {
  struct Boxes : appframe::Dialog {
    Boxes() : Dialog("Boxes", "Boxes") {}
    forms::CheckBox box{this, "box"};
    forms::TextBox edit{this, "edit"};
    forms::CommandButton button{this, "button"};
  };
  struct Row {
    bool checked, enable, enabled_before, enabled_after;
  };
  const Row rows[] = {
      {true, true, false, true},
      {false, true, true, false},
      {false, false, true, true},  // left as they were
      {true, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.checked) + " " + std::to_string(r.enable));
    Boxes dlg;
    forms::ScriptedUser user{forms::kManualClock};
    user.Check([&] {
          dlg.edit.SetText("DISK:[A]");
          dlg.edit.SetEnabled(r.enabled_before);
          dlg.button.SetEnabled(r.enabled_before);
          dlg.box.SetValue(r.checked ? forms::vbChecked : forms::vbUnchecked);
          dlg.cancel_button.SetFocus();
          EnableByCheckBox(dlg.box, dlg.edit, &dlg.button, r.enable);
          EXPECT_EQ(dlg.edit.Enabled(), r.enabled_after);
          EXPECT_EQ(dlg.button.Enabled(), r.enabled_after);
          const bool focused = r.checked && r.enabled_after;
          EXPECT_EQ(dlg.edit.HasFocus(), focused);
          if (focused) {
            EXPECT_EQ(dlg.edit.SelLength(), 8);
          }
        })
        .Click(dlg.cancel_button);
    user.Run([&] { dlg.DoModal(); });
  }
}

// Set Password: the three fields are trimmed; a wrong current password or a
// confirmation that differs keeps the dialog open with the field's text
// selected; an empty new password takes the lock away. With no password
// set, the current field shows " (none)" in plain characters, greyed.
TEST_F(Dialogs, SetPasswordChecksTheCurrentAndTheConfirmationAndAnEmptyNewOneUnlocks) {
  struct Row {
    const char* stored;  // "" for none
    const char *current, *next, *confirmation;
    const char* message;  // "" when OK closes the dialog
    bool protection;      // after a closing OK
    const char* kept;     // the password that matches afterwards
  } rows[] = {
      {"", "", " pw1 ", "pw1", "", true, "pw1"},
      {"old", "old ", "", "  ", "", false, ""},
      {"old", "Old", "pw1", "pw1", "The current password entered does not match the real current password.", true,
       "old"},
      {"old", "old", "pw1", "PW1", "The confirmation password does not match the new password.", true, "old"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.current) + "/" + r.next + "/" + r.confirmation);
    app.settings.passwordCheck = MakeCheckValue(r.stored);
    app.settings.protection = *r.stored != '\0';
    CBuildSetPasswordDlg dlg(&app);
    forms::ScriptedUser user{forms::kManualClock};
    user.Check([&] {
      const bool none = *r.stored == '\0';
      EXPECT_EQ(dlg.current.Enabled(), !none);
      EXPECT_EQ(dlg.current_label.Enabled(), !none);
      EXPECT_EQ(dlg.new_password.PasswordChar, "*");
      if (none) {
        EXPECT_EQ(dlg.current.Text(), " (none)");
        EXPECT_EQ(dlg.current.PasswordChar, "");
      } else {
        dlg.current.SetText(r.current);
      }
      dlg.new_password.SetText(r.next);
      dlg.confirmation.SetText(r.confirmation);
    });
    user.Click(dlg.ok_button);
    int result = 0;
    if (*r.message != '\0') {
      forms::TextBox& refused = std::string(r.message).find("current") != std::string::npos ? dlg.current
                                                                                             : dlg.confirmation;
      user.Answer(forms::vbOK, r.message).Check([&] {
        EXPECT_TRUE(refused.HasFocus());
        EXPECT_EQ(refused.SelLength(), static_cast<int>(refused.Text().size()));
        EXPECT_GT(refused.SelLength(), 0);
      });
      user.Click(dlg.cancel_button);
      user.Run([&] { result = dlg.DoModal(); });
      EXPECT_EQ(result, IDCANCEL);
    } else {
      user.Run([&] { result = dlg.DoModal(); });
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(app.settings.protection, r.protection);
    }
    if (*r.kept == '\0') {
      EXPECT_EQ(app.settings.passwordCheck, "");
    } else {
      EXPECT_TRUE(MatchesCheckValue(r.kept, app.settings.passwordCheck));
      EXPECT_FALSE(MatchesCheckValue(std::string(r.kept) + " ", app.settings.passwordCheck));
    }
  }
}

TEST_F(Dialogs, StartBuildDescriptionChoicesExcludeEachOther) {
  CStartBuildDlg dlg(&app);
  forms::ScriptedUser user{forms::kManualClock};
  user.Click(dlg.fetch_description)
      .Click(dlg.no_description)
      .Check([&] {
        EXPECT_EQ(dlg.fetch_description.Value(), 0);
        EXPECT_FALSE(dlg.description.Enabled());
      })
      .Click(dlg.target)
      .Type("   ")
      .Click(dlg.ok_button)
      .Answer(forms::vbOK, "A target must be specified when \"No Description File\"\nis checked.")
      .Click(dlg.fetch_description)
      .Check([&] {
        EXPECT_EQ(dlg.no_description.Value(), 0);
        EXPECT_TRUE(dlg.description.Enabled());
      })
      .Click(dlg.ok_button);  // an empty target is fine with a description
  int result = 0;
  user.Run([&] { result = dlg.DoModal(); });
  EXPECT_EQ(result, IDOK);
  dlg.Store();
  EXPECT_EQ(app.settings.build.BuildFlags, 1u);
}

// Text laid out for a small page: 10 columns and 2 lines inside the margins.
TEST(LayOutPages, WrapsAtBlanksCutsLongWordsExpandsTabsAndPages) {
  platform::forms::PrinterObject printer;
  printer.Width = 10 * 120 + 2 * 720;
  printer.Height = 2 * 200 + 2 * 720;
  using Pages = std::vector<std::vector<std::string>>;
  struct Case {
    const char* text;
    Pages pages;
  } cases[] = {
      {"", {{}}},
      {"one\r\ntwo\n", {{"one", "two"}}},
      {"one\ntwo\nthree", {{"one", "two"}, {"three"}}},
      {"aaaa bbbb cccc", {{"aaaa bbbb ", "cccc"}}},
      {"abcdefghijklmn", {{"abcdefghij", "klmn"}}},
      {"a\tb", {{"a       b"}}},
      {"\n\nx", {{"", ""}, {"x"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(LayOutPages(c.text, printer, 720), c.pages) << c.text;
}

}  // namespace
}  // namespace voltane
