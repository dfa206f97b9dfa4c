// The project windows on the running builder with the demo dataset KIVROD:
// new projects of every type made from the dataset's templates (their
// files compared with reviewed golden files), opened and selected, the
// recent-project list following them, and projects deleted without
// touching anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/tests/fixture.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/project/project_file.h"
#include "design/builder/project/project_windows.h"
#include "design/builder/project/server_package.h"
#include "design/builder/project_files/current_project.h"
#include "design/common/text_services.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/controls.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace project::testing {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using mainwindow::testing::ClickOn;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path Golden(const std::string& name) {
  const char* source = std::getenv("PRAVIK_SOURCE_DIR");
  return fs::path(source && *source ? source : PRAVIK_SOURCE_DIR) / "design" / "builder" / "project" / "tests" /
         "golden" / name;
}

forms::Form& Loaded(const std::string& name) {
  for (forms::Form* f : forms::Forms())
    if (f->name() == name) return *f;
  throw forms::ScriptFailure("no loaded window " + name);
}

template <class T>
T& On(const std::string& form, const std::string& control) {
  return dynamic_cast<T&>(Loaded(form).Ctl(control));
}

// The Open and Delete Project windows name their directory panel and their
// project list.
void ExpectListWindowLabels(const std::string& form) {
  EXPECT_EQ(On<forms::Label>(form, "t_curr_path").Caption, "Project Directory:") << form;
  EXPECT_EQ(On<forms::Label>(form, "t_avail_proj").Caption, "Available Projects:") << form;
}

// Every file under `dir` with its bytes.
std::map<std::string, std::string> Tree(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = Read(e.path());
  return files;
}

struct NewCase {
  std::string typed_name;  // what the user types
  std::string name;        // the project name made of it
  std::string description, title;
  const char* version;  // control chosen: "opt_vb432", "opt_vb5", "opt_vbs"
  const char* type;     // "opt_clientonly", "opt_serveronly", "opt_clientserver"
  bool mts = false;
};

class ProjectsTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  fs::path Dir(const std::string& which) const { return root / "KIVROD" / which; }
  fs::path Proj(const std::string& file) const { return Dir("PROJ") / file; }
  // The project directory as the settings name it.
  std::string PD() const { return platform::ToWindowsPath(Dir("PROJ")); }

  // The golden file with the dataset's directories put in for {T}, {P},
  // {E} and {S}.
  std::string Expected(const std::string& golden) const {
    std::string text = Read(Golden(golden));
    for (auto [mark, value] : {std::pair{"{T}", mainwindow::gVsProjectTemplateDirectory},
                               std::pair{"{P}", PD()},
                               std::pair{"{E}", mainwindow::gVsProjectExeDirectory},
                               std::pair{"{S}", mainwindow::gVsServerDirectory}})
      text = design::WOLK_ReplaceSymbolExact(text, mark, value);
    return text;
  }

  // File > New Project, the fields filled as a user does, Save.
  forms::ScriptedUser& NewProjectSteps(forms::ScriptedUser& user, const NewCase& c) {
    user.Menu(frame->M("prjnw_m_item"));
    user.Do("name", ClickOn("new_project", "project_name"))
        .Type(c.typed_name)
        .Do("description", ClickOn("new_project", "proj_description"))
        .Type(c.description)
        .Do("title", ClickOn("new_project", "proj_title"))
        .Type(c.title)
        .Do("version", ClickOn("new_project", c.version))
        .Do("type", ClickOn("new_project", c.type));
    if (c.mts) user.Do("MTS", ClickOn("new_project", "chk_useMTS"));
    return user.Do("Save", ClickOn("new_project", "com_ok"));
  }

  std::vector<std::string> Recent() const {
    std::vector<std::string> out;
    for (int k = 1; k <= 5; ++k) out.push_back(frame->M("project" + std::to_string(k) + "_item").Caption);
    return out;
  }
  std::vector<std::string> RecentKeys() const {
    std::vector<std::string> out;
    for (const std::string& line : appservices::testing::SettingsLines())
      if (line.rfind("KIVRODPROJ", 0) == 0) out.push_back(line);
    return out;
  }
};

// Three projects of the three types, each made from its templates; the
// written lines are the reviewed golden files.
TEST_F(ProjectsTest, NewProjectsOfEveryTypeAreMadeFromTheTemplates) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewProjectSteps(user, {"cli proj", "CLIPROJ", "Customer client, 'orders'", "Customers", "opt_vb5",
                         "opt_clientonly", true})
      .Check([&] {
        EXPECT_EQ(appservices::gVsProject, "CLIPROJ");
        EXPECT_EQ(design::gVsProjectType, "ClientOnly");
        EXPECT_EQ(mainwindow::gVsVbVersion, "VB5");
        EXPECT_NE(frame->Caption.find("], Current Project= CLIPROJ (Client Only)"), std::string::npos)
            << frame->Caption;
        EXPECT_EQ(Read(Proj("CLIPROJM.VBP")), Expected("CLIPROJM.VBP"));
        EXPECT_EQ(Read(Proj("CLIPROJM.FRM")), Expected("CLIPROJM.FRM"));
        EXPECT_EQ(Read(Proj("CLIPROJM.FRX")), Read(Dir("TEMPLATE") / "PROJT" / "VB5" / "WOLKPROJ.FRX"));
        EXPECT_EQ(Read(Proj("KIVRODY.VBP")), Expected("KIVRODY.VBP"));
        EXPECT_FALSE(fs::exists(Proj("CLIPROJM.TMP")));
      });
  NewProjectSteps(user, {"SRV_PROJ", "SRV_PROJ", "Order server", "Orders", "opt_vb5", "opt_serveronly", true})
      .Check([&] {
        EXPECT_EQ(appservices::gVsProject, "SRV_PROJ");
        EXPECT_NE(frame->Caption.find("Current Project= SRV_PROJ (Server Only)"), std::string::npos);
        EXPECT_EQ(Read(Proj("SRV_PROJM.VBP")), Expected("SRV_PROJM.VBP"));
        EXPECT_TRUE(frame->M("srvdll_m_item").Visible());
        EXPECT_FALSE(frame->M("prjmk_m_item").Visible());
      });
  NewProjectSteps(user, {"BOTH_PRJ", "BOTH_PRJ", "Client and server", "Both \"sides\"", "opt_vb432",
                         "opt_clientserver"})
      .Check([&] {
        EXPECT_EQ(appservices::gVsProject, "BOTH_PRJ");
        EXPECT_EQ(project_files::CurrVBversion, "VB432");
        EXPECT_EQ(Read(Proj("BOTH_PRJM.VBP")), Expected("BOTH_PRJM.VBP"));
        EXPECT_EQ(Read(Proj("BOTH_PRJM.FRM")), Expected("BOTH_PRJM.FRM"));
        EXPECT_EQ(Recent(), (std::vector<std::string>{"&1 BOTH_PRJ", "&2 SRV_PROJ", "&3 CLIPROJ", "&4 ", "&5 "}));
        EXPECT_EQ(RecentKeys(), (std::vector<std::string>{"KIVRODPROJ1=BOTH_PRJ", "KIVRODPROJ2=SRV_PROJ",
                                                          "KIVRODPROJ3=CLIPROJ", "KIVRODPROJ4=",
                                                          "KIVRODPROJ5="}));
      });
  // A web client: Client Only from the VB5 templates, marked VBS20.
  NewProjectSteps(user, {"WEB", "WEB", "Web client", "Web", "opt_vbs", "opt_clientonly"})
      .Check([&] {
        EXPECT_EQ(design::gVsProjectType, "ClientOnly");
        EXPECT_EQ(project_files::gVsClientKind, "VBS20");
        EXPECT_EQ(project_files::CurrVBversion, "VB5");
        const std::string frm = Read(Proj("WEBM.FRM"));
        EXPECT_NE(frm.find("Const CurrVBversion = \"VBS20\"\r\n"), std::string::npos);
        EXPECT_NE(Read(Proj("WEBM.VBP")).find("Startup=\"WEBM\"\r\n"), std::string::npos);
        EXPECT_TRUE(frame->M("openalx_m_item").Visible());
        EXPECT_FALSE(frame->M("openvb_m_item").Visible());
      });
  Start(user);
}

// The name is checked on leaving the field and on Save, before any file is
// written; a refused Save leaves the window open.
// The project files of Visual Basic 3 (one MAK template for every type) and
// Visual Basic 4 with 16-bit controls (a VBP template per type): the main
// form by its bare path, the shared library lines with the version folder
// where the lines ask for it, the generic modules without it, the ODBC
// lines of the projects with a server part, and no building-block line.
TEST_F(ProjectsTest, VisualBasic3And4ProjectFilesAreMadeFromTheirTemplates) {
  struct Case {
    const char* version;
    const char* type;
    std::vector<std::string> lines;  // {T}, {P} and {E} stand for the directories
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"VB3", "ClientAndServer",
       {"{P}\\OLDPRJM.FRM", "{T}\\COMMON\\WOLK_LIB.BAS", "{T}\\COMMON\\SIGNIN.FRM", "{T}\\COMMON\\STATUS_L.FRM",
        "{T}\\GENERIC\\WOLKGLOB.BAS", "{T}\\GENERIC\\GLOBAL.BAS", "{T}\\GENERIC\\GRAPH.FRM", "{T}\\ODBC\\SQLQUERY.FRM",
        "{T}\\ODBC\\ODBC_LIB.BAS", "{T}\\ODBC\\ODBCOR_M.BAS", "{T}\\ODBC\\LGIOODBC.BAS", "IconForm=\"OLDPRJM_ICON\"",
        "Title=\"Old client\"", "ExeName=\"{E}\\OLDPRJM.EXE\""},
       {"MTABVB_C.BAS", "STABFI_B.FRM", "WOLKPROJ"}},
      {"VB3", "ServerOnly",
       {"ExeName=\"{E}\\OLDPRJM.EXE\"", "{T}\\ODBC\\ODBCOR_G.BAS", "CondComp=\"gCCvUseMTS = 0\""},
       {"MTABVB_B.FRM"}},
      {"VB4", "ClientOnly",
       {"{P}\\OLDPRJM.FRM", "Module=WOLK_LIB; {T}\\COMMON\\VB4\\WOLK_LIB.BAS", "Form={T}\\COMMON\\VB4\\SIGNIN.FRM",
        "Form={T}\\COMMON\\VB4\\STATUS_L.FRM", "Module=WOLKGLOB; {T}\\GENERIC\\WOLKGLOB.BAS",
        "Module=GLOBAL; {T}\\GENERIC\\GLOBAL.BAS", "Form={T}\\GENERIC\\GRAPH.FRM", "IconForm=\"OLDPRJM_ICON\"",
        "ExeName=\"{E}\\OLDPRJM.EXE\"", "Name=\"OLDPRJ\"", "CondComp=\"gCCvUseMTS = 0\""},
       {"ODBC", "MTABVB_", "STABVB_", "WOLKPROJ"}},
      {"VB4", "ServerOnly",
       {"ExeName=\"{E}\\OLDPRJM.EXE\"", "Form={T}\\ODBC\\SQLQUERY.FRM", "Module=ODBC_LIB; {T}\\ODBC\\VB4\\ODBC_LIB.BAS",
        "Module=ODBCOR_G; {T}\\ODBC\\ODBCOR_G.BAS", "Module=ODBCOR_M; {T}\\ODBC\\VB4\\ODBCOR_M.BAS",
        "Module=LGIOODBC; {T}\\ODBC\\LGIOODBC.BAS", "Module=WOLKGLOB; {T}\\GENERIC\\WOLKGLOB.BAS", "CondComp=\"gCCvUseMTS = 1\"",
        "Reference=*\\G{74C08640-CEDB-11CF-8B49-00AA00B8A790}#1.0#0#MTXAS.DLL#Microsoft Transaction Server 1.0 Type "
        "Library"},
       {"MTABVB_", "WOLK_LIB"}},
      {"VB4", "ClientAndServer",
       {"{P}\\OLDPRJM.FRM", "Module=WOLK_LIB; {T}\\COMMON\\VB4\\WOLK_LIB.BAS", "Module=ODBEXT_M; {T}\\ODBC\\VB4\\ODBEXT_M.BAS",
        "Title=\"Old client\""},
       {"STABFI_", "CondComp", "WOLKPROJ"}},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Case& c : cases) {
    user.Do(std::string(c.version) + " " + c.type, [&, c] {
      SCOPED_TRACE(std::string(c.version) + " " + c.type);
      ProjectSpec spec;
      spec.name = "OLDPRJ";
      spec.title = "Old client";
      spec.version = c.version;
      spec.type = c.type;
      spec.mts = std::string(c.type) == "ServerOnly" && std::string(c.version) == "VB4";
      ASSERT_EQ(CreateVBProjectFile(spec), "Y");
      const fs::path file = Proj(std::string("OLDPRJM.") + (std::string(c.version) == "VB3" ? "MAK" : "VBP"));
      const std::vector<std::string> lines = platform::SplitLines(Read(file));
      auto put = [&](std::string s) {
        for (auto [mark, value] : {std::pair{"{T}", mainwindow::gVsProjectTemplateDirectory}, std::pair{"{P}", PD()},
                                   std::pair{"{E}", mainwindow::gVsProjectExeDirectory}})
          s = design::WOLK_ReplaceSymbolExact(s, mark, value);
        return s;
      };
      if (std::string(c.type) != "ServerOnly") {
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), put("{P}\\OLDPRJM.FRM"));
      }
      for (const std::string& want : c.lines)
        EXPECT_NE(std::find(lines.begin(), lines.end(), put(want)), lines.end()) << put(want) << "\n" << Read(file);
      for (const std::string& gone : c.absent)
        for (const std::string& line : lines) EXPECT_EQ(line.find(gone), std::string::npos) << line;
      EXPECT_FALSE(fs::exists(Proj("OLDPRJM.TMP")));
      fs::remove(file);
    });
  }
  Start(user);
  EXPECT_TRUE(forms::GetJournal().Texts(forms::JournalKind::Box).empty());
}

// A Visual Basic 4 template without the conditional compilation line that
// a Client Only project needs: nothing is left and the message names it.
TEST_F(ProjectsTest, AVisualBasic4TemplateWithoutItsMtsLineMakesNoProjectFile) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("the template loses its line", [&] {
        const fs::path templ = platform::FromWindowsPath(mainwindow::gVsProjectTemplateDirectory) / "PROJT" / "VB4" /
                               "WOLKPRJC.VBP";
        std::string text;
        for (const std::string& line : platform::SplitLines(Read(templ)))
          if (line.rfind("CondComp=", 0) != 0) text += line + "\r\n";
        std::ofstream(templ, std::ios::binary) << text;
      })
      .Do("make", [&] {
        ProjectSpec spec;
        spec.name = "OLDPRJ";
        spec.title = "Old client";
        spec.version = "VB4";
        spec.type = "ClientOnly";
        EXPECT_EQ(CreateVBProjectFile(spec), "N");
      })
      .Answer(forms::vbOK, "Error while editing file " + PD() + "\\OLDPRJM.VBP.\r\nString 'CondComp=\"gCCvUseMTS' not "
                           "found.\r\nProject not defined.")
      .Check([&] {
        EXPECT_FALSE(fs::exists(Proj("OLDPRJM.VBP")));
        EXPECT_FALSE(fs::exists(Proj("OLDPRJM.TMP")));
      });
  Start(user);
}

TEST_F(ProjectsTest, BadNamesAndFieldsAreRefusedBeforeAnyFileIsWritten) {
  const auto before = Tree(Dir("PROJ"));
  const std::string illegal = std::string("Illegal Project Name.") + "\r\n\r\n" + "Use only A-Z, 0-9 and _." +
                              "\r\n" + "First character must be A-Z." + "\r\n" + "Avoid _ as last charcter.";
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Menu(frame->M("prjnw_m_item"))
      .Check([] {
        // Opened: VB5 and Server Only chosen, Client And Server not offered.
        EXPECT_TRUE(On<forms::OptionButton>("new_project", "opt_vb5").Value());
        EXPECT_TRUE(On<forms::OptionButton>("new_project", "opt_serveronly").Value());
        EXPECT_FALSE(On<forms::OptionButton>("new_project", "opt_clientserver").Enabled());
        EXPECT_FALSE(On<forms::ComboBox>("new_project", "tp_env").Enabled());
      })
      .Do("name", ClickOn("new_project", "project_name"))
      .Type("my proj")
      .Check([] { EXPECT_EQ(On<forms::TextBox>("new_project", "project_name").Text(), "MY PROJ"); })
      .Do("leave", ClickOn("new_project", "proj_title"))
      .Check([] { EXPECT_EQ(On<forms::TextBox>("new_project", "project_name").Text(), "MYPROJ"); })
      // The dataset's name in another case.
      .Do("name", ClickOn("new_project", "project_name"))
      .Do("kivrod", [] { On<forms::TextBox>("new_project", "project_name").SetText("kivrod"); })
      .Do("leave", ClickOn("new_project", "proj_title"))
      .Answer(forms::vbOK, "Project Name must differ from the dataset name.")
      .Check([] {
        EXPECT_EQ(On<forms::TextBox>("new_project", "project_name").Text(), "");
        EXPECT_TRUE(On<forms::TextBox>("new_project", "project_name").HasFocus());
      });
  for (const char* bad : {"1ABC", "_ABC", "ABC_", "A.B"}) {
    user.Do("bad name", [bad] { On<forms::TextBox>("new_project", "project_name").SetText(bad); })
        .Do("Save", ClickOn("new_project", "com_ok"))
        .Answer(forms::vbOK, illegal);
  }
  // A good name: the description is checked before the title.
  user.Do("good name", [] { On<forms::TextBox>("new_project", "project_name").SetText("ABC_1"); })
      .Do("quoted description", [] { On<forms::TextBox>("new_project", "proj_description").SetText("a \"b\""); })
      .Do("Save", ClickOn("new_project", "com_ok"))
      .Answer(forms::vbOK, "Description may not contain \".")
      .Do("description", [] { On<forms::TextBox>("new_project", "proj_description").SetText("fine"); })
      .Do("Save", ClickOn("new_project", "com_ok"))
      .Answer(forms::vbOK, "Title is mandatory.")
      .Check([&] { EXPECT_EQ(Tree(Dir("PROJ")), before); })
      .Do("Cancel", ClickOn("new_project", "com_cancel"))
      .Check([&] {
        EXPECT_EQ(appservices::gVsProject, "");
        EXPECT_EQ(Tree(Dir("PROJ")), before);
      });
  Start(user);
}

// Two projects made, then each opened from the Open Project window and
// from the recent-project list; the list and the caption follow.
TEST_F(ProjectsTest, ProjectsAreOpenedAndSelected) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewProjectSteps(user, {"ALPHA", "ALPHA", "First", "First", "opt_vb5", "opt_clientonly"});
  NewProjectSteps(user, {"BETA", "BETA", "Second one", "Second", "opt_vb5", "opt_serveronly"})
      // A name whose project exists is refused on Save, even when the field
      // was not left before.
      .Menu(frame->M("prjnw_m_item"));
  user
      .Do("name", ClickOn("new_project", "project_name"))
      .Type("ALPHA")
      .Do("Save", ClickOn("new_project", "com_ok"))
      .Answer(forms::vbOK, "Project already defined")
      .Do("Cancel", ClickOn("new_project", "com_cancel"))
      .Check([] { EXPECT_EQ(appservices::gVsProject, "BETA"); })
      // A file that is not a project file is not listed.
      .Do("stray files", [&] {
        std::ofstream(Proj("MYAPP.VBP")) << "x";
        std::ofstream(Proj("M.VBP")) << "x";
      })
      .Menu(frame->M("prjop_m_item"));
  user
      .Check([] {
        ExpectListWindowLabels("open_proj");
        auto& list = On<forms::ListBox>("open_proj", "avail_proj");
        ASSERT_EQ(list.ListCount(), 2);
        EXPECT_EQ(list.List(0), "ALPHA");
        EXPECT_EQ(list.List(1), "BETA");
        EXPECT_EQ(On<forms::Panel3D>("open_proj", "choosen_proj").Caption, "ALPHA, First (Client Only)");
      })
      .Do("BETA", [] { On<forms::ListBox>("open_proj", "avail_proj").UserClickItem(1); })
      .Check([] {
        EXPECT_EQ(On<forms::Panel3D>("open_proj", "choosen_proj").Caption, "BETA, Second one (Server Only)");
      })
      .Do("Open", ClickOn("open_proj", "com_open"))
      .Answer(forms::vbOK, "Project already open.")
      .Do("ALPHA", [] { On<forms::ListBox>("open_proj", "avail_proj").UserClickItem(0); })
      .Do("Open", ClickOn("open_proj", "com_open"))
      .Check([&] {
        EXPECT_EQ(appservices::gVsProject, "ALPHA");
        EXPECT_EQ(design::gVsProjectType, "ClientOnly");
        EXPECT_NE(frame->Caption.find("], Current Project = ALPHA (Client Only)"), std::string::npos)
            << frame->Caption;
        EXPECT_EQ(Recent()[0], "&1 ALPHA");
        EXPECT_EQ(Recent()[1], "&2 BETA");
        EXPECT_EQ(RecentKeys()[0], "KIVRODPROJ1=ALPHA");
      })
      // The recent project of the File menu.
      .Menu(frame->M("project2_item"))
      .Check([&] {
        EXPECT_EQ(appservices::gVsProject, "BETA");
        EXPECT_EQ(design::gVsProjectType, "ServerOnly");
        EXPECT_EQ(Recent()[0], "&1 BETA");
        EXPECT_EQ(Recent()[1], "&2 ALPHA");
      });
  Start(user);
}

// A project that the settings reader refuses leaves the open project and
// the Open Project window as they were, with the reader's reason; a main
// form without its description line says so in the details; a directory
// without projects offers nothing to open.
TEST_F(ProjectsTest, OpenProjectRefusalsKeepTheOpenProjectAndTheWindow) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewProjectSteps(user, {"ALPHA", "ALPHA", "First", "First", "opt_vb5", "opt_clientonly"})
      .Do("refused projects", [&] {
        std::ofstream(Proj("NOFRMM.VBP")) << "x";
        std::ofstream(Proj("NOCURRM.VBP")) << "x";
        std::ofstream(Proj("NOCURRM.FRM")) << "VERSION 5.00\r\n";
        std::ofstream(Proj("OLDM.VBP")) << "x";
        std::ofstream(Proj("OLDM.FRM")) << "VERSION 5.00\r\nConst ProjDescr = \"Old\"\r\nConst CurrMware = \"ODBC\"\r\n";
      })
      .Menu(frame->M("prjop_m_item"));
  struct Refusal {
    int line;
    std::string name, details, message;
  };
  const std::string pd = PD();
  const Refusal refusals[] = {
      {1, "NOCURR", "NOCURR, Unable to find ProjDescr in file " + pd + "\\NOCURRM.FRM",
       "CurrMware not found or invalid in file " + pd + "\\NOCURRM.FRM"},
      {2, "NOFRM", "NOFRM, Unable to find ProjDescr in file " + pd + "\\NOFRMM.FRM",
       "Can not open project file " + pd + "\\NOFRMM.FRM"},
      {3, "OLD", "OLD, Old", "This is a version 2.1 project and requires the use of VNXFENOLT version 2.1."}};
  auto caption = std::make_shared<std::string>();  // the main window's caption with ALPHA open
  user.Check([&, caption] {
    *caption = frame->Caption;
    EXPECT_NE(caption->find("], Current Project= ALPHA (Client Only)"), std::string::npos) << *caption;
    auto& list = On<forms::ListBox>("open_proj", "avail_proj");
    ASSERT_EQ(list.ListCount(), 4);
    EXPECT_EQ(list.List(0), "ALPHA");
  });
  for (const Refusal& r : refusals) {
    user.Do(r.name, [line = r.line] { On<forms::ListBox>("open_proj", "avail_proj").UserClickItem(line); })
        .Check([&r] { EXPECT_EQ(On<forms::Panel3D>("open_proj", "choosen_proj").Caption, r.details) << r.name; })
        .Do("Open", ClickOn("open_proj", "com_open"))
        .Answer(forms::vbOK, r.message)
        .Check([&, caption] {
          EXPECT_EQ(appservices::gVsProject, "ALPHA") << r.name;
          EXPECT_EQ(design::gVsProjectType, "ClientOnly") << r.name;
          EXPECT_EQ(frame->Caption, *caption) << r.name;
          EXPECT_EQ(Recent()[0], "&1 ALPHA") << r.name;
          EXPECT_TRUE(Loaded("open_proj").Visible()) << r.name;
        });
  }
  // F1 on the help button gives the window's own topic, elsewhere the topic
  // + "xxx", which has no help context of its own; Alt+M opens its guide.
  auto guides = std::make_shared<std::vector<std::string>>();
  auto kept_guide = std::make_shared<std::function<void(const std::string&)>>();
  user.Do("focus on the list", [] { On<forms::ListBox>("open_proj", "avail_proj").SetFocus(); })
      .Do("F1 on the list", [] { forms::GetJournal().Clear(); })
      .Key(forms::vbKeyF1)
      .Check([] {
        EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Help).size(), 1u);
        EXPECT_EQ(Loaded("open_proj").HelpContextID, 0);
      })
      .Do("focus on Help", [] { On<forms::CommandButton>("open_proj", "com_helpF1").SetFocus(); })
      .Key(forms::vbKeyF1)
      .Check([] { EXPECT_EQ(Loaded("open_proj").HelpContextID, 1575); })
      .Do("guide recorder", [guides, kept_guide] {
        *kept_guide = appservices::gShowGuideModal;
        appservices::gShowGuideModal = [guides](const std::string& id) { guides->push_back(id); };
      })
      .Key('M', forms::vbAltMask)
      .Do("guide back", [kept_guide] { appservices::gShowGuideModal = *kept_guide; })
      .Check([guides] { EXPECT_EQ(*guides, std::vector<std::string>{"OPEN_PROJECT"}); });
  user.Do("Close", ClickOn("open_proj", "com_close"))
      .Do("no projects", [&] {
        for (const auto& e : fs::directory_iterator(Dir("PROJ")))
          if (platform::ToLowerAscii(e.path().extension().string()) == ".vbp") fs::remove(e.path());
      })
      .Menu(frame->M("prjop_m_item"));
  user.Check([] {
        EXPECT_EQ(On<forms::ListBox>("open_proj", "avail_proj").ListCount(), 0);
        EXPECT_FALSE(On<forms::CommandButton>("open_proj", "com_open").Enabled());
        EXPECT_EQ(On<forms::Panel3D>("open_proj", "choosen_proj").Caption, "No Projects found");
      })
      .Do("Close", ClickOn("open_proj", "com_close"));
  Start(user);
}

// At start-up the Select Project window offers the recent projects; its
// choice goes to the main window, which opens the project.
TEST_F(ProjectsTest, SelectProjectAtStartUpOpensTheChosenProject) {
  {
    forms::ScriptedUser user{forms::kManualClock};
    StartSteps(user);
    NewProjectSteps(user, {"ALPHA", "ALPHA", "First", "First", "opt_vb5", "opt_clientonly"});
    NewProjectSteps(user, {"BETA", "BETA", "Second", "Second", "opt_vb5", "opt_clientonly"});
    Start(user);
  }
  // A second start of the builder reads the recent projects from the settings.
  if (appservices::gVsSessionState == "ACTIVE") design::ODBC_disconnect(appservices::gVtConnection);
  appservices::gVsSessionState.clear();
  frame.reset();
  appservices::gVoMdiFrame = nullptr;
  appservices::gVsProject.clear();
  design::gVsProjectType.clear();
  forms::ResetRuntime();
  frame = std::make_unique<mainwindow::MainMenu>();
  forms::ScriptedUser user{forms::kManualClock};
  user.Wait(8000)
      .Do("Select Dataset OK", ClickOn("start_mini", "comOK"))
      .Check([] {
        auto& list = On<forms::ListBox>("sel_project", "avail_proj");
        ASSERT_EQ(list.ListCount(), 2);
        EXPECT_EQ(list.List(0), "BETA");
        EXPECT_EQ(list.ListIndex(), 0);
        EXPECT_TRUE(On<forms::OptionButton>("sel_project", "opt_recent").Value());
      })
      .Do("Hint", ClickOn("sel_project", "com_hint"))
      .Answer(forms::vbOK,
              "In PRAVIK you work with Visual Basic projects.\r\n"
              "You can create a new project or open a project earlier defined with PRAVIK.\r\n"
              "These options are also available from the File menu in PRAVIK, Builder.")
      .Do("ALPHA", [] { On<forms::ListBox>("sel_project", "avail_proj").UserClickItem(1); })
      .Do("OK", ClickOn("sel_project", "com_ok"))
      .Do("Workflow Information OK", ClickOn("enter_builder", "comOK"))
      .Check([&] {
        EXPECT_EQ(appservices::gVsProject, "ALPHA");
        EXPECT_EQ(Recent()[0], "&1 ALPHA");
      });
  Start(user);
}

// Deleting a project removes its own files and its recent-list entry, and
// nothing else; the open project deleted leaves no project open.
TEST_F(ProjectsTest, DeletingAProjectRemovesOnlyItsFiles) {
  std::map<std::string, std::string> before;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewProjectSteps(user, {"ALPHA", "ALPHA", "First", "First", "opt_vb5", "opt_clientonly"});
  NewProjectSteps(user, {"BETA", "BETA", "Second", "Second", "opt_vb5", "opt_serveronly"});
  NewProjectSteps(user, {"GAMMA", "GAMMA", "Third", "Third", "opt_vb5", "opt_clientonly"})
      .Do("snapshot", [&] {
        // A file that shares the project's name stem but is no file of it.
        std::ofstream(Proj("BETAM.BAK")) << "keep";
        before = Tree(root);
      })
      .Menu(frame->M("prjde_m_item"))
      .Do("BETA", [] { On<forms::ListBox>("del_proj", "avail_proj").UserClickItem(1); })
      .Check([] {
        ExpectListWindowLabels("del_proj");
        EXPECT_EQ(On<forms::Panel3D>("del_proj", "choosen_proj").Caption, "BETA, Second");
      })
      .Do("Delete", ClickOn("del_proj", "com_delete"))
      .AnswerStartingWith(forms::vbNo, "Delete file ")
      .Check([&] { EXPECT_TRUE(fs::exists(Proj("BETAM.VBP"))); })
      .Do("Delete", ClickOn("del_proj", "com_delete"))
      .Answer(forms::vbYes, "Delete file \r\n'" + PD() + "\\BETAM.VBP' and \r\n'" +
                                PD() + "\\BETAM.FRM' ?")
      .Check([&] {
        auto after = Tree(root);
        for (const char* gone : {"BETAM.VBP", "BETAM.FRM", "BETAM.FRX"}) {
          const std::string key = (fs::path("KIVROD") / "PROJ" / gone).string();
          EXPECT_EQ(after.count(key), 0u) << gone;
          before.erase(key);
        }
        // The settings file lives in the Windows directory, outside the root.
        EXPECT_EQ(after, before);
        EXPECT_EQ(Recent()[0], "&1 GAMMA");
        EXPECT_EQ(Recent()[1], "&2 ALPHA");
        EXPECT_EQ(Recent()[2], "&3 ");
        EXPECT_EQ(RecentKeys()[1], "KIVRODPROJ2=ALPHA");
        EXPECT_EQ(RecentKeys()[2], "KIVRODPROJ3=");
        auto& list = On<forms::ListBox>("del_proj", "avail_proj");
        ASSERT_EQ(list.ListCount(), 2);
        EXPECT_EQ(list.List(1), "GAMMA");
        EXPECT_EQ(appservices::gVsProject, "GAMMA");
      })
      // The open project: asked twice, and then no project is open.
      .Do("GAMMA", [] { On<forms::ListBox>("del_proj", "avail_proj").UserClickItem(1); })
      .Do("Delete", ClickOn("del_proj", "com_delete"))
      .Answer(forms::vbYes, "This is the Current Project, delete ?")
      .AnswerStartingWith(forms::vbYes, "Delete file ")
      .Check([&] {
        EXPECT_EQ(appservices::gVsProject, "");
        EXPECT_EQ(design::gVsProjectType, "");
        EXPECT_EQ(frame->Caption.find("Current Project"), std::string::npos) << frame->Caption;
        EXPECT_FALSE(fs::exists(Proj("GAMMAM.VBP")));
        EXPECT_TRUE(fs::exists(Proj("ALPHAM.VBP")));
        EXPECT_TRUE(fs::exists(Proj("BETAM.BAK")));
      })
      .Do("Close", ClickOn("del_proj", "com_close"));
  Start(user);
}

// The deletion itself refuses a name that could reach outside the
// project's directory and reports each file it cannot remove.
TEST_F(ProjectsTest, DeleteProjectRefusesUnsafeNamesAndReportsMissingFiles) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::ofstream(root / "KIVROD" / "OUTSIDEM.FRM") << "keep";
  const std::string pd = PD();
  user.Do("unsafe", [] {
        DelProj window;
        for (const char* name : {"..\\OUTSIDE", "A/B", "X:Y"}) {
          std::string ok;
          window.DeleteProject(name, ok);
          EXPECT_EQ(ok, "N") << name;
        }
      })
      .Answer(forms::vbOK, "Illegal Project Name '..\\OUTSIDE'.")
      .Answer(forms::vbOK, "Illegal Project Name 'A/B'.")
      .Answer(forms::vbOK, "Illegal Project Name 'X:Y'.")
      .Check([&] { EXPECT_TRUE(fs::exists(root / "KIVROD" / "OUTSIDEM.FRM")); })
      .Do("missing", [] {
        DelProj window;
        std::string ok;
        window.DeleteProject("NOSUCH", ok);
        EXPECT_EQ(ok, "N");
      })
      .AnswerStartingWith(forms::vbYes, "Delete file ")
      .Answer(forms::vbOK, "Error during delete of file " + pd + "\\NOSUCHM.FRM")
      .Answer(forms::vbOK, "Error during delete of file " + pd + "\\NOSUCHM.VBP");
  Start(user);
}

// A template that lacks a line the creation needs stops the Save with a
// message naming it; the files of the failed step and the project file are
// removed and the window stays open for another try.
TEST_F(ProjectsTest, ATemplateWithoutANeededLineStopsTheCreation) {
  const fs::path vb5 = Dir("TEMPLATE") / "PROJT" / "VB5";
  struct Case {
    const char* file;     // template file changed
    const char* dropped;  // its line holding this text is dropped; "" removes the file
    std::string message;  // with {P} and {T} for the directories
  };
  const Case cases[] = {
      {"WOLKPROJ.FRM", "(* _ZServerProject_SET.._ *)",
       "Error while editing file {P}\\XM.FRM.\r\nString '(* _ZServerProject_SET.._ *)' not found.\r\nProject not "
       "defined."},
      {"WOLKPRJC.VBP", "Title=", "Error while editing file {P}\\XM.VBP.\r\nString 'Title=' not found.\r\nProject not defined."},
      {"WOLKPRJC.VBP", "SIGNIN.FRM",
       "Error while editing file {P}\\XM.VBP.\r\nString 'SIGNIN.FRM' not found.\r\nProject not defined."},
      {"WOLKPRJC.VBP", "CondComp=",
       "Error while editing file {P}\\XM.VBP.\r\nString 'CondComp=\"gCCvUseMTS' not found.\r\nProject not defined."},
      {"WOLKPRJC.VBP", "", "File {T}\\PROJT\\VB5\\WOLKPRJC.VBP not found, project not defined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.dropped);
    const std::string saved = Read(vb5 / c.file);
    // Changed after the sign-in, whose check wants the templates there.
    auto change = [&] {
      if (*c.dropped) {
        std::string kept;
        std::istringstream in(saved);
        for (std::string line; std::getline(in, line);)
          if (line.find(c.dropped) == std::string::npos) kept += line + "\n";
        std::ofstream(vb5 / c.file, std::ios::binary) << kept;
      } else {
        fs::remove(vb5 / c.file);
      }
    };
    forms::ResetRuntime();
    frame = std::make_unique<mainwindow::MainMenu>();
    const std::string message = design::WOLK_ReplaceSymbolExact(
        design::WOLK_ReplaceSymbolExact(c.message, "{P}", PD()), "{T}", platform::ToWindowsPath(Dir("TEMPLATE")));
    forms::ScriptedUser user{forms::kManualClock};
    StartSteps(user);
    user.Do("change the template", change);
    NewProjectSteps(user, {"X", "X", "Failing", "Failing", "opt_vb5", "opt_clientonly"})
        .Answer(forms::vbOK, message)
        .Check([&] {
          EXPECT_TRUE(Loaded("new_project").Visible());
          for (const char* f : {"XM.VBP", "XM.FRM", "XM.TMP"}) EXPECT_FALSE(fs::exists(Proj(f))) << f;
        })
        .Do("Cancel", ClickOn("new_project", "com_cancel"))
        .Check([] { EXPECT_EQ(appservices::gVsProject, ""); });
    Start(user);
    std::ofstream(vb5 / c.file, std::ios::binary) << saved;
    if (appservices::gVsSessionState == "ACTIVE") design::ODBC_disconnect(appservices::gVtConnection);
    appservices::gVsSessionState.clear();
    frame.reset();
    appservices::gVoMdiFrame = nullptr;
  }
}

// The data source of a server package: a database file path taken as it is
// (in upper case), any other text only when the user confirms it, an empty
// one refused; outside a web client no user name or password comes back.
TEST_F(ProjectsTest, ServerPackageDatasourceIsCheckedAndHandedBack) {
  std::ofstream(Proj("MY_PKGM.FRM"), std::ios::binary) << "Const ProjDescr = \"Order package\"\r\n";
  std::ofstream(root / "APP.mdb") << "db";
  const std::string typed_mdb = platform::ToLowerAscii(platform::ToWindowsPath(root / "APP.mdb"));
  SprojDsource window;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto show = [&](const std::string& source) {
    return [&window, source] {
      window.ServerProject = "MYxPKG";
      window.DataSource = source;
      window.DSUserName = "someone";
      window.DSPassword = "secret";
      window.Show(forms::vbModal);
    };
  };
  user.Do("show", show("OLD"))
      .Check([&] {
        EXPECT_EQ(window.t_serv_proj.Caption, "MYxPKG");
        EXPECT_EQ(window.t_proj_descr.Caption, "Order package");
        EXPECT_FALSE(window.username.Visible());
        EXPECT_FALSE(window.password.Visible());
        EXPECT_EQ(window.data_source.Text(), "OLD");
      })
      .Do("mdb", [&] { window.data_source.SetText(typed_mdb); })
      .Click(window.com_ok)
      .Check([&] {
        EXPECT_EQ(window.DataSource, platform::ToUpperAscii(typed_mdb));
        EXPECT_EQ(window.DSUserName, "");
        EXPECT_EQ(window.DSPassword, "");
      })
      .Do("show", show("OLD"))
      .Do("other", [&] { window.data_source.SetText("srvdsn"); })
      .Click(window.com_ok)
      .Answer(forms::vbNo, "Datasource is neither a legal mdb file path nor a ODBC datasource from the list.\r\n"
                           "Do you want to use the entered value ?")
      .Check([&] { EXPECT_TRUE(window.Visible()); })
      .Click(window.com_ok)
      .Answer(forms::vbYes, "Datasource is neither a legal mdb file path nor a ODBC datasource from the list.\r\n"
                            "Do you want to use the entered value ?")
      .Check([&] { EXPECT_EQ(window.DataSource, "SRVDSN"); })
      .Do("show", show("OLD"))
      .Do("blank", [&] { window.data_source.SetText(" "); })
      .Click(window.com_ok)
      .Answer(forms::vbOK, "Datasource must be specified.")
      .Click(window.com_cancel)
      .Check([&] {
        EXPECT_EQ(window.DataSource, "OLD");
        EXPECT_EQ(window.DSPassword, "");
      });
  Start(user);
}

class TpProjectsTest : public ProjectsTest {
 protected:
  void UseTp(const std::string& enable) {
    EditSettings([&](std::vector<std::string>& lines) {
      for (std::string& line : lines)
        if (line.rfind("KIVRODEnableTp=", 0) == 0) line = "KIVRODEnableTp=" + enable;
    });
  }
  // A new Server Only project with the TP environment of list line `env`,
  // the first of the dataset: the boxes of a first TP project are answered,
  // the second naming `setup_file`.
  forms::ScriptedUser& FirstTpProject(forms::ScriptedUser& user, const std::string& name, int env,
                                      const std::string& setup_file) {
    const std::string text = project_files::TpEnvironmentTexts()[env];
    return user.Menu(frame->M("prjnw_m_item"))
        .AnswerStartingWith(forms::vbOK, "Your Dataset is set up for TP usage.")
        .Check([] {
          EXPECT_FALSE(On<forms::OptionButton>("new_project", "opt_mware_odbc").Enabled());
          EXPECT_TRUE(On<forms::OptionButton>("new_project", "opt_mware_pelx").Value());
          EXPECT_FALSE(On<forms::OptionButton>("new_project", "opt_clientonly").Enabled());
        })
        .Do("name", ClickOn("new_project", "project_name"))
        .Type(name)
        .Do("description", ClickOn("new_project", "proj_description"))
        .Type("Server of " + name)
        .Do("title", ClickOn("new_project", "proj_title"))
        .Type(name)
        .Do("environment", [env] { On<forms::ComboBox>("new_project", "tp_env").UserChoose(env); })
        .Check([env] {
          const std::map<int, std::string> info = {
              {0, "Environment:      OpenYLZ\r\nMonitor:              PELX\r\n"
                  "3GL Language:  VNX Cobol\r\nDatabase:          Rdb"},
              {2, "Environment:      OpenYLZ\r\nMonitor:              PELXxp, NonComposable Tasks\r\n"
                  "3GL Language:  VNX Cobol\r\nDatabase:          Rdb"},
              {3, "Environment:      WindowsNT\r\nMonitor:              PELXxp, Composable Tasks\r\n"
                  "3GL Language:  C\r\nDatabase:          SQLServer"},
              {5, "Environment:      Tarvent Unix\r\nMonitor:              PELXxp, Composable Tasks\r\n"
                  "3GL Language:  VNX Cobol\r\nDatabase:          Oracle"}};
          EXPECT_EQ(On<forms::Label>("new_project", "t_tpinfo").Caption, info.at(env));
        })
        .Do("Save", ClickOn("new_project", "com_ok"))
        .Answer(forms::vbOK, "You have chosen TP environment '" + text +
                                 "', which will become the only TP option for this Dataset.")
        .AnswerStartingWith(forms::vbOK, "This is the first project defined for Dataset 'KIVROD'.\r\n\r\n"
                                         "A Dataset Setup file '" + setup_file + "' will be created.")
        .AnswerStartingWith(forms::vbOK, "A set of Server Command files will be created.");
  }
};

// The first server project of a QYX01 dataset makes the dataset setup file
// and the project's server command files; a second one reuses the setup
// file and may not choose another environment.
TEST_F(TpProjectsTest, Qyx01ServerFilesAreMadeWithTheFirstProject) {
  UseTp("Y");
  // Notes, each time the New Project window is drawn at once, which of the
  // dataset's setup file and the project's first server file exist.
  struct DrawingUser : forms::ScriptedUser {
    DrawingUser() : ScriptedUser(forms::kManualClock) {}
    void DrawFormNow(const forms::Form& form) override {
      if (form.name() == "new_project") drawn.push_back(note());
    }
    std::function<std::string()> note;
    std::vector<std::string> drawn;
  } user;
  user.note = [&] {
    return std::string(fs::exists(Proj("KIVRODS.COM")) ? "setup" : "no setup") +
           (fs::exists(Proj("DEMOS.COM")) ? ", project setup" : ", no project setup");
  };
  StartSteps(user);
  FirstTpProject(user, "DEMO", 2, PD() + "\\KIVRODS.COM")
      .Check([&] {
        // The window is drawn again after the summary box, between the
        // dataset's setup file and the first server file.
        EXPECT_EQ(user.drawn, std::vector<std::string>{"setup, no project setup"});
        EXPECT_EQ(appservices::gVsProject, "DEMO");
        EXPECT_EQ(project_files::CurrMware, "OpenYLZ/PELXxp(NC)/VNX Cobol/Rdb");
        EXPECT_EQ(project_files::gVsTpEnvironment, "OpenYLZ/PELXxp(NC)/VNX Cobol/Rdb");
        for (const char* f : {"DEMOS.COM", "DEMOC.COM", "DEMOD.COM", "DEMOA.COM", "DEMOZ.COM", "DEMOB.COM",
                              "DEMOD.BAS", "DEMOL.BAT", "DEMOM.VBP", "DEMOM.FRM"})
          EXPECT_TRUE(fs::exists(Proj(f))) << f;
        for (const char* f : {"DEMO0.STD", "DEMO1.STD", "DEMOT.STD", "DEMOP.STD"})
          EXPECT_TRUE(fs::exists(Dir("SERVER") / f)) << f;
        EXPECT_EQ(Read(Proj("KIVRODS.COM")), Expected("KIVRODS.COM"));
        EXPECT_EQ(Read(Proj("DEMOC.COM")), Expected("DEMOC.COM"));
        EXPECT_EQ(Read(Proj("DEMOB.COM")), Expected("DEMOB.COM"));
        EXPECT_EQ(Read(Dir("SERVER") / "DEMO1.STD"), Expected("DEMO1.STD"));
        EXPECT_EQ(Read(Proj("DEMOL.BAT")), Expected("DEMOL.BAT"));
        EXPECT_EQ(Read(Proj("DEMOD.BAS")), Expected("DEMOD.BAS"));
        EXPECT_EQ(Read(Proj("DEMOM.VBP")), Expected("DEMOM.VBP"));
      })
      // The second project: the environment is fixed, no setup file is made.
      .Menu(frame->M("prjnw_m_item"));
  user
      .Check([] {
        auto& env = On<forms::ComboBox>("new_project", "tp_env");
        EXPECT_FALSE(env.Enabled());
        EXPECT_EQ(env.Text(), "OpenYLZ/PELXxp(NC)/VNX Cobol/Rdb");
        EXPECT_TRUE(On<forms::OptionButton>("new_project", "opt_mware_odbc").Enabled());
      })
      .Do("name", ClickOn("new_project", "project_name"))
      .Type("SECOND")
      .Do("description", ClickOn("new_project", "proj_description"))
      .Type("Second")
      .Do("title", ClickOn("new_project", "proj_title"))
      .Type("Second")
      .Do("Save", ClickOn("new_project", "com_ok"))
      .AnswerStartingWith(forms::vbOK, "A set of Server Command files will be created.")
      .Check([&] {
        EXPECT_EQ(appservices::gVsProject, "SECOND");
        EXPECT_EQ(project_files::CurrMware, "ODBC");
        EXPECT_TRUE(fs::exists(Proj("SECONDB.COM")));
        EXPECT_EQ(Read(Proj("KIVRODS.COM")), Expected("KIVRODS.COM"));
      });
  Start(user);
}

// The dataset's setup file decides the environment of every later project:
// the ".COM" file is read before the ".BAT" file, and only the first
// "TPEnvironment=" line counts. A text with a trailing blank is none of the
// seven: no project can be defined, and the window closes itself as soon as
// it is activated.
TEST_F(TpProjectsTest, TheSetupFileFoundFirstDecidesTheEnvironment) {
  struct Case {
    const char* name;
    std::string com;  // "" for no KIVRODS.COM
    const char* invalid_in;  // "" when the text is valid
  };
  const std::string nt = "WindowsNT/PELXxp/C/SQLServer";
  const Case cases[] = {
      {"valid COM over an invalid BAT", "$ TPEnvironment=" + nt + "\r\n$ TPEnvironment=OpenYLZ/PELX/VNX Cobol/Rdb\r\n",
       ""},
      {"trailing blank in the COM", "$ TPEnvironment=" + nt + " \r\n", "KIVRODS.COM"},
      {"the BAT alone", "", "KIVRODS.BAT"},
  };
  UseTp("Y");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Proj("KIVRODS.COM"));
    if (!c.com.empty()) std::ofstream(Proj("KIVRODS.COM"), std::ios::binary) << c.com;
    std::ofstream(Proj("KIVRODS.BAT"), std::ios::binary) << "rem TPEnvironment=\r\n";
    forms::ResetRuntime();
    frame = std::make_unique<mainwindow::MainMenu>();
    forms::ScriptedUser user{forms::kManualClock};
    StartSteps(user);
    user.Menu(frame->M("prjnw_m_item"));
    if (*c.invalid_in) {
      user.Answer(forms::vbOK, "'TPEnvironment' invalid in the Dataset setup file '" + PD() + "\\" + c.invalid_in +
                                   "'. Project can not be defined.")
          // Save was disabled while the window loaded: its first activation
          // closes it, and no project is defined.
          .Check([] {
            for (forms::Form* f : forms::Forms()) EXPECT_NE(f->name(), "new_project");
            EXPECT_EQ(project_files::gVsTpEnvironment, "");
            EXPECT_EQ(appservices::gVsProject, "");
          });
    } else {
      user.Check([&] {
            auto& env = On<forms::ComboBox>("new_project", "tp_env");
            EXPECT_FALSE(env.Enabled());
            EXPECT_EQ(env.Text(), nt);
            EXPECT_TRUE(On<forms::CommandButton>("new_project", "com_ok").Enabled());
            EXPECT_EQ(project_files::gVsTpEnvironment, nt);
          })
          .Do("Cancel", ClickOn("new_project", "com_cancel"));
    }
    Start(user);
    if (appservices::gVsSessionState == "ACTIVE") design::ODBC_disconnect(appservices::gVtConnection);
    appservices::gVsSessionState.clear();
    project_files::gVsTpEnvironment.clear();
    frame.reset();
    appservices::gVoMdiFrame = nullptr;
  }
}

// TXX02 with the long names: every path in lower case; deleting the project
// removes its server files, and a Client Only project of the dataset has
// none to remove.
TEST_F(TpProjectsTest, Txx02ServerFilesAreMadeAndDeleted) {
  UseTp("Ylong");
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  const std::vector<std::string> project_files_made = {
      "demo_setup.csh",  "demo_create_servers.csh", "demo_delete_servers.csh", "demo_start_servers.csh",
      "demo_stop_servers.csh", "demo_build_debug.csh", "demo_build_nodebug.csh", "demo_client_dll.bat", "demod.bas"};
  const std::vector<std::string> server_files_made = {"demo_build_servers.mak", "demo_task0_grp.std",
                                                      "demo_task0.std", "demo_task_grp.std", "demo_proc_grp.std"};
  FirstTpProject(user, "DEMO", 5, platform::ToLowerAscii(PD()) + "\\kivrod_setup.csh")
      .Check([&] {
        for (const std::string& f : project_files_made) EXPECT_TRUE(fs::exists(Proj(f))) << f;
        for (const std::string& f : server_files_made) EXPECT_TRUE(fs::exists(Dir("SERVER") / f)) << f;
        EXPECT_EQ(Read(Proj("kivrod_setup.csh")), Expected("kivrod_setup.csh"));
        EXPECT_EQ(Read(Dir("SERVER") / "demo_build_servers.mak"), Expected("demo_build_servers.mak"));
        EXPECT_EQ(Read(Proj("demo_client_dll.bat")), Expected("demo_client_dll.bat"));
        EXPECT_EQ(Read(Proj("demo_build_debug.csh")), Expected("demo_build_debug.csh"));
      });
  // A Client Only project of the same dataset: no server files.
  user.Menu(frame->M("prjnw_m_item"));
  user
      .Do("name", ClickOn("new_project", "project_name"))
      .Type("CLIENT")
      .Do("description", ClickOn("new_project", "proj_description"))
      .Type("Client")
      .Do("title", ClickOn("new_project", "proj_title"))
      .Type("Client")
      .Do("client only", ClickOn("new_project", "opt_clientonly"))
      .Do("Save", ClickOn("new_project", "com_ok"))
      .Check([&] { EXPECT_EQ(appservices::gVsProject, "CLIENT"); })
      // The open project is Client Only; deleting the server project still
      // removes that project's server files.
      .Menu(frame->M("prjde_m_item"))
      .Do("DEMO", [] { On<forms::ListBox>("del_proj", "avail_proj").UserClickItem(1); })
      .Do("Delete", ClickOn("del_proj", "com_delete"))
      .AnswerStartingWith(forms::vbYes, "Delete file ")
      .Check([&] {
        for (const std::string& f : project_files_made) EXPECT_FALSE(fs::exists(Proj(f))) << f;
        for (const std::string& f : server_files_made) EXPECT_FALSE(fs::exists(Dir("SERVER") / f)) << f;
        EXPECT_TRUE(fs::exists(Proj("kivrod_setup.csh")));
        EXPECT_TRUE(fs::exists(Proj("CLIENTM.VBP")));
      })
      // The Client Only project goes without a question about server files
      // and without errors for files it never had.
      .Do("CLIENT", [] { On<forms::ListBox>("del_proj", "avail_proj").UserClickItem(0); })
      .Do("Delete", ClickOn("del_proj", "com_delete"))
      .Answer(forms::vbYes, "This is the Current Project, delete ?")
      .Answer(forms::vbYes, "Delete file \r\n'" + PD() + "\\CLIENTM.VBP' and \r\n'" +
                                PD() + "\\CLIENTM.FRM' ?")
      .Check([&] { EXPECT_FALSE(fs::exists(Proj("CLIENTM.VBP"))); })
      .Do("Close", ClickOn("del_proj", "com_close"));
  Start(user);
}

// The PELX set (QYP01) and, below, the Windows NT set (NTX12): header lines,
// suffixes, the design-database user, and the make file's executable
// directory derived from a server source directory with "\\SRC" in it.
TEST_F(TpProjectsTest, Qyp01ServerFilesAreMade) {
  UseTp("Y");
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  FirstTpProject(user, "DEMO", 0, PD() + "\\KIVRODS.COM")
      .Check([&] {
        EXPECT_EQ(Read(Proj("DEMOA.COM")).rfind("$!    DEMOA.COM     START SERVERS\r\n", 0), 0u);
        EXPECT_NE(Read(Proj("DEMOA.COM")).find("$ @KIVRODS.COM\r\n"), std::string::npos);
        EXPECT_NE(Read(Proj("DEMOB.COM")).find("PELX BUILD/TASK_GROUP=DEMOT.TDF\r\n"), std::string::npos);
        EXPECT_NE(Read(Proj("DEMOB.COM")).find("PELX BUILD/APPLICATION=DEMOA.ADF\r\n"), std::string::npos);
        EXPECT_TRUE(fs::exists(Proj("DEMOZ.COM")));
        EXPECT_EQ(Read(Dir("SERVER") / "DEMOT.TDF").rfind("!    DEMOT.TDF     TASK GROUP\r\n", 0), 0u);
        const std::string adf = Read(Dir("SERVER") / "DEMOA.ADF");
        EXPECT_EQ(adf.rfind("!    DEMOA.ADF     APPLICATION DEFINITION\r\n", 0), 0u);
        EXPECT_NE(adf.find("APPLICATION USERNAME IS " + design::gVsDbUser + ";"), std::string::npos) << adf;
        // No declarations module for the PELX monitor.
        EXPECT_FALSE(fs::exists(Proj("DEMOD.BAS")));
        const std::string vbp = Read(Proj("DEMOM.VBP"));
        EXPECT_NE(vbp.find("Module=PELX_LIB; " + mainwindow::gVsProjectTemplateDirectory + "\\PELX\\VB5\\PELX_LIB.BAS"),
                  std::string::npos);
        EXPECT_EQ(vbp.find("DEMOD.BAS"), std::string::npos);
        // The progress panel went through to the end.
        EXPECT_EQ(frame->percent_ind.FloodPercent, 100);
      });
  Start(user);
}

// A set stopped at one of its files (its template lacks a placeholder):
// the message, and the progress panel where the run stopped.
struct StoppedSet {
  int env;
  const char* setup_file;
  const char* templ;
  const char* placeholder;
  const char* failed;  // the file not made, in the server directory
  const char* made;    // the file made before it
  int percent;
};
class TpStoppedSetTest : public TpProjectsTest, public ::testing::WithParamInterface<StoppedSet> {};

TEST_P(TpStoppedSetTest, TheProgressStopsWhereTheFileFailed) {
  const StoppedSet& c = GetParam();
  UseTp("Y");
  const fs::path templ = Dir("TEMPLATE") / "BBLOCK" / c.templ;
  std::string text = Read(templ);
  ASSERT_NE(text.find(c.placeholder), std::string::npos);
  for (std::size_t at; (at = text.find(c.placeholder)) != std::string::npos;)
    text.replace(at, std::string(c.placeholder).size(), "Z_NOTHING_Z");
  std::ofstream(templ, std::ios::binary) << text;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  FirstTpProject(user, "DEMO", c.env, PD() + "\\" + c.setup_file)
      .AnswerStartingWith(forms::vbOK, "Error while editing file ")
      .Check([&] {
        EXPECT_FALSE(fs::exists(Dir("SERVER") / c.failed));
        EXPECT_TRUE(fs::exists(Dir("SERVER") / c.made));
        EXPECT_EQ(frame->percent_ind.FloodPercent, c.percent);
        EXPECT_FALSE(frame->percent_ind.Visible());
      })
      .Do("Cancel", ClickOn("new_project", "com_cancel"));
  Start(user);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, TpStoppedSetTest,
    ::testing::Values(
        // NTX12: past the first three group definitions.
        StoppedSet{3, "KIVRODS.BAT", "NTX12_PG.STD", "Z_PROJECT_NAME_Z", "DEMOP.STD", "DEMOT.STD", 80},
        // QYP01: the application definition's last step.
        StoppedSet{0, "KIVRODS.COM", "QYP01_AP.ADF", "Z_USERNAME_Z", "DEMOA.ADF", "DEMOT.TDF", 100}));

TEST_F(TpProjectsTest, Ntx12ServerFilesAreMade) {
  UseTp("Y");
  const fs::path source = root / "KIVROD" / "SRC" / "Main";
  fs::create_directories(source);
  EditSettings([&](std::vector<std::string>& lines) {
    for (std::string& line : lines)
      if (line.rfind("KIVRODServerDirectory=", 0) == 0) line = "KIVRODServerDirectory=" + platform::ToWindowsPath(source);
  });
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  FirstTpProject(user, "DEMO", 3, PD() + "\\KIVRODS.BAT")
      .Check([&] {
        const std::string sd = platform::ToWindowsPath(source);
        const std::string setup = Read(Proj("KIVRODS.BAT"));
        EXPECT_EQ(setup.rfind("rem   KIVRODS.BAT     DATASET SETUP\r\n", 0), 0u) << setup;
        EXPECT_NE(setup.find("set DSET_SRC=" + sd + "\r\n"), std::string::npos) << setup;
        EXPECT_NE(setup.find("set DSET_VBEXE=" + mainwindow::gVsProjectExeDirectory + "\r\n"), std::string::npos);
        const std::string project_setup = Read(Proj("DEMOS.BAT"));
        EXPECT_EQ(project_setup.rfind("rem    DEMOS.BAT     PROJECT SETUP\r\n", 0), 0u);
        EXPECT_NE(project_setup.find("TPEnvironment=WindowsNT/PELXxp/C/SQLServer\r\n"), std::string::npos);
        EXPECT_NE(project_setup.find("set CREATE_FILES=%PROJECT_NAME%c.bat %PROJECT_NAME%c.dat\r\n"),
                  std::string::npos)
            << project_setup;
        EXPECT_NE(project_setup.find("set PROJECT_NAME=demo\r\n"), std::string::npos);
        const std::string make = Read(source / "DEMOB.MAK");
        std::string exe = platform::ToLowerAscii(sd);
        exe.replace(exe.find("\\src"), 4, "\\exe");
        EXPECT_NE(make.find("EXEDIR = " + exe + "\r\n"), std::string::npos) << make;
        EXPECT_NE(make.find("TASK0DEF = demo1.std demo1.o\r\n"), std::string::npos) << make;
        for (const char* f : {"DEMOG.BAT", "DEMON.BAT", "DEMOD.BAS", "DEMOL.BAT"}) EXPECT_TRUE(fs::exists(Proj(f))) << f;
        for (const char* f : {"DEMO0.STD", "DEMO1.STD", "DEMOT.STD", "DEMOP.STD"})
          EXPECT_TRUE(fs::exists(source / f)) << f;
        EXPECT_EQ(frame->percent_ind.FloodPercent, 100);
      });
  Start(user);
}

}  // namespace
}  // namespace project::testing
