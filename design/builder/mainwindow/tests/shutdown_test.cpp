// The close of the builder: the exit question, the pending-work questions
// of an open project, the saved generation list and a child window that
// refuses to close.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace mainwindow::testing {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;

constexpr const char* kExit = "Do you really want to exit PRAVIK, Builder?";
constexpr const char* kModules =
    "You have new/changed Design Modules set up for code generation. Do you still want to exit ?";
constexpr const char* kChanged =
    "It is indicated that the Dictionary OLE Server needs to be code generated. Do you still want to exit ?";
constexpr const char* kNotMade =
    "You have not made a new Dictionary OLE Server DLL File since last code generation of the Dictionary Object. "
    "Do you still want to exit ?";
constexpr const char* kServerDll =
    "You have not made a new Server DLL File since last code generation. Do you still want to exit ?";

// A child window that refuses to close while `refuse` is set.
class Stubborn : public forms::Form {
 public:
  bool refuse = true;
  explicit Stubborn(forms::MdiForm* frame) : Form("stubborn", frame) {
    QueryUnload += [this](bool& cancel, int) { cancel = refuse; };
  }
};

class MainWindowShutdownTest : public MainWindowTest {
 protected:
  fs::path ProjectFile(const std::string& name) { return platform::FromWindowsPath(gVsProjectDirectory + "\\" + name); }
  // An open project with one module queued for generation.
  void OpenProject(const std::string& type) {
    appservices::gVsProject = "ORDERS";
    design::gVsProjectType = type;
    auto& gen = project_manager::design_tviews().tree_generate;
    gen.Add("Code Generation Request", "Code Generation (ORDERS)");
    gen.Add("Code Generation Request", forms::tvwChild, "MTAB#CUSTMA", "CUSTMA");
  }
  std::vector<std::string> Prompts() {
    std::vector<std::string> p;
    for (const auto& b : forms::GetJournal().boxes()) p.push_back(b.prompt);
    return p;
  }
};

TEST_F(MainWindowShutdownTest, RefusingChildKeepsTheBuilderOpen) {
  Stubborn child(frame.get());
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open child", [&] { child.Show(); })
      .Menu(frame->M("exit_item"))
      .Answer(forms::vbYes, kExit)
      .Check([&] {
        EXPECT_TRUE(frame->Loaded());
        EXPECT_TRUE(child.Loaded());
        EXPECT_EQ(appservices::gVsSessionState, "ACTIVE");
        child.refuse = false;
      })
      .CloseBox(*frame)
      .Answer(forms::vbNo, kExit)
      .Check([&] { EXPECT_TRUE(frame->Loaded()); })
      .CloseBox(*frame)
      .Answer(forms::vbYes, kExit);
  Start(user);
  EXPECT_FALSE(frame->Loaded());
  EXPECT_FALSE(child.Loaded());
  EXPECT_NE(appservices::gVsSessionState, "ACTIVE");
}

TEST_F(MainWindowShutdownTest, PendingWorkQuestionsInOrderAndTheSavedGenerationList) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("project",
          [&] {
            OpenProject("ServerOnly");
            dictionary_manager::dict_tviews().tree_dictdll.Item("OLETables#").Image = "TABLE_ALTERED";
            project_manager::design_tviews().tree_design.Add("DM Modules#MakeDLL", "Make Server DLL File").Image =
                "MAKE_DLL_ALERT";
            std::ofstream(ProjectFile("KIVRODY.GEN"), std::ios::binary) << "DictionaryObjectChanged\r\n";
          })
      // No to the last question: everything stays.
      .Menu(frame->M("exit_item"))
      .Answer(forms::vbYes, kExit)
      .Answer(forms::vbYes, kModules)
      // The tree and the state file are each asked about: the same
      // question twice.
      .Answer(forms::vbYes, kChanged)
      .Answer(forms::vbYes, kChanged)
      .Answer(forms::vbNo, kServerDll)
      .Check([&] {
        EXPECT_TRUE(frame->Loaded());
        EXPECT_FALSE(fs::exists(ProjectFile("ORDERSM.GEN")));
        std::ofstream(ProjectFile("KIVRODY.GEN"), std::ios::binary) << "DictionaryObjectGenerated\r\n";
        dictionary_manager::dict_tviews().tree_dictdll.Item("OLETables#").Image = "TABLE";
      })
      .Menu(frame->M("exit_item"))
      .Answer(forms::vbYes, kExit)
      .Answer(forms::vbYes, kModules)
      .Answer(forms::vbYes, kNotMade)
      .Answer(forms::vbYes, kServerDll);
  Start(user);
  EXPECT_FALSE(frame->Loaded());
  const std::vector<std::string> prompts = Prompts();
  EXPECT_EQ(std::count(prompts.begin(), prompts.end(), std::string(kChanged)), 2);
  EXPECT_EQ(platform::ReadFileBytes(ProjectFile("ORDERSM.GEN")).value_or(""), "MakeServerDLL\r\nCUSTMA\r\n");
}

// Opening another project from the recent-project list saves the list of
// the project being left as that project had it: a server project's Make
// Server DLL reminder is kept although the project opened is a client one.
TEST_F(MainWindowShutdownTest, TheGenerationListOfTheProjectLeftIsSavedAsItWas) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("server project and a client project on disk",
          [&] {
            OpenProject("ServerOnly");
            project_manager::design_tviews().tree_design.Add("DM Modules#MakeDLL", "Make Server DLL File").Image =
                "MAKE_DLL_ALERT";
            std::ofstream(ProjectFile("SHOPM.VBP"), std::ios::binary) << "Form=SHOPM.FRM\r\n";
            std::ofstream(ProjectFile("SHOPM.FRM"), std::ios::binary)
                << "VERSION 5.00\r\nConst CurrMware = \"ODBC\"\r\nConst CurrVBversion = \"VB5\"\r\n"
                   "Const ProjectType = \"ClientOnly\"\r\n";
            frame->M("project2_item").Caption = "&2 SHOP";
          })
      .Menu(frame->M("project2_item"))
      .AnswerStartingWith(forms::vbYes, "You have new/changed Design Modules")
      .AnswerStartingWith(forms::vbYes, "You have not made a new Server DLL File")
      .Check([&] {
        EXPECT_EQ(appservices::gVsProject, "SHOP");
        EXPECT_EQ(design::gVsProjectType, "ClientOnly");
        EXPECT_EQ(platform::ReadFileBytes(ProjectFile("ORDERSM.GEN")).value_or(""), "MakeServerDLL\r\nCUSTMA\r\n");
      });
  Start(user);
}

// A project opened from the recent-project list is a VBP project, a Visual
// Basic 3 one too.
TEST_F(MainWindowShutdownTest, ARecentProjectOpensAsAVbpProject) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("a Visual Basic 3 project on disk",
          [&] {
            std::ofstream(ProjectFile("OLDM.VBP"), std::ios::binary) << "Form=OLDM.FRM\r\n";
            std::ofstream(ProjectFile("OLDM.FRM"), std::ios::binary)
                << "VERSION 2.00\r\nConst CurrMware = \"ODBC\"\r\nConst CurrVBversion = \"VB3\"\r\n"
                   "Const ProjectType = \"ClientAndServer\"\r\n";
            project_files::gVsProjectFileKind = "MAK";
            frame->M("project2_item").Caption = "&2 OLD";
          })
      .Menu(frame->M("project2_item"))
      .Check([&] {
        EXPECT_EQ(appservices::gVsProject, "OLD");
        EXPECT_EQ(gVsVbVersion, "VB3");
        EXPECT_EQ(project_files::gVsProjectFileKind, "VBP");
      });
  Start(user);
}

// A change of the dictionary shows in the Dictionary OLE Server tree, in
// the state file or in both: the question about it is asked for each.
TEST_F(MainWindowShutdownTest, ADictionaryChangeIsAskedAboutForTreeAndFile) {
  struct Case {
    const char* image;
    std::optional<std::string> file;
    int asked;
  } cases[] = {
      {"TABLE_ALTERED", "DictionaryObjectChanged\r\n", 2},
      {"TABLE", "DictionaryObjectChanged\r\n", 1},
      {"TABLE_ALTERED", std::nullopt, 1},
      {"TABLE", std::nullopt, 0},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("project", [&] {
    appservices::gVsProject = "ORDERS";
    design::gVsProjectType = "ClientOnly";
  });
  std::vector<bool> results;
  for (const Case& c : cases) {
    user.Do(std::string("check with ") + c.image, [&] {
      fs::remove(ProjectFile("KIVRODY.GEN"));
      if (c.file) std::ofstream(ProjectFile("KIVRODY.GEN"), std::ios::binary) << *c.file;
      dictionary_manager::dict_tviews().tree_dictdll.Item("OLETables#").Image = c.image;
      results.push_back(frame->PendingWorkCheck(ExitVariant()));
    });
    for (int i = 0; i < c.asked; ++i) user.Answer(forms::vbYes, kChanged);
  }
  Start(user);
  EXPECT_EQ(results, std::vector<bool>(std::size(cases), true));
  const std::vector<std::string> prompts = Prompts();
  EXPECT_EQ(std::count(prompts.begin(), prompts.end(), std::string(kChanged)), 4);
}

// The generation list saved at exit and the Dictionary OLE Server's state
// file, each named where a link was planted: the link's target stays as it
// was and the file is written in its place.
TEST_F(MainWindowShutdownTest, SavedFilesAreNeverWrittenThroughALink) {
  const fs::path victim = tmp / "victim";
  std::ofstream(victim, std::ios::binary) << "keep me";
  struct Case {
    std::string file, bytes;
  } cases[] = {{"ORDERSM.GEN", "CUSTMA\r\n"}, {"KIVRODY.GEN", "DictionaryObjectChanged\r\n"}};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("project with links",
          [&] {
            OpenProject("ClientOnly");
            for (const Case& c : cases) fs::create_symlink(victim, ProjectFile(c.file));
            dictionary_manager::dict_tviews().AddToOLEServer("CUSTOMER", "TABLE");
          })
      .Menu(frame->M("exit_item"))
      .Answer(forms::vbYes, kExit)
      .Answer(forms::vbYes, kModules)
      // Asked for the tree and for the state file the change wrote.
      .Answer(forms::vbYes, kChanged)
      .Answer(forms::vbYes, kChanged);
  Start(user);
  EXPECT_FALSE(frame->Loaded());
  EXPECT_EQ(platform::ReadFileBytes(victim).value_or(""), "keep me");
  for (const Case& c : cases) {
    EXPECT_FALSE(fs::is_symlink(ProjectFile(c.file))) << c.file;
    EXPECT_EQ(platform::ReadFileBytes(ProjectFile(c.file)).value_or(""), c.bytes) << c.file;
  }
}

TEST_F(MainWindowShutdownTest, DictionaryStateFileSetsTheRootImage) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Start(user);
  auto& root = dictionary_manager::dict_tviews().tree_dictdll.Item("OLETables#");
  struct Case {
    std::optional<std::string> file;
    std::string result, image;
  };
  const Case cases[] = {{std::nullopt, "Undefined", "TABLE"},
                        {"\r\nDictionaryObjectChanged\r\n", "Undefined", "TABLE"},
                        {"DictionaryObjectChanged\r\n", "Changed", "TABLE_ALTERED"},
                        {"DictionaryObjectGenerated", "Generated", "TABLE"}};
  for (const Case& c : cases) {
    fs::remove(ProjectFile("KIVRODY.GEN"));
    if (c.file) std::ofstream(ProjectFile("KIVRODY.GEN"), std::ios::binary) << *c.file;
    root.Image = "TABLE_GENERATING";
    EXPECT_EQ(frame->DictDLLChanged(), c.result);
    EXPECT_EQ(root.Image, c.image);
  }
}

TEST_F(MainWindowShutdownTest, ClientProjectWithNothingPendingAsksOnlyTheExitQuestion) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("project",
          [&] {
            appservices::gVsProject = "ORDERS";
            design::gVsProjectType = "ClientOnly";
            project_manager::design_tviews().tree_generate.Add("Code Generation Request", "Code Generation");
            project_manager::design_tviews().tree_design.Add("DM Modules#MakeDLL", "x").Image = "MAKE_DLL_ALERT";
          })
      .Menu(frame->M("exit_item"))
      .Answer(forms::vbYes, kExit);
  Start(user);
  EXPECT_FALSE(frame->Loaded());
  EXPECT_EQ(Prompts(), std::vector<std::string>{kExit});
  // A list with only its root writes no file.
  EXPECT_FALSE(fs::exists(ProjectFile("ORDERSM.GEN")));
}

}  // namespace
}  // namespace mainwindow::testing
