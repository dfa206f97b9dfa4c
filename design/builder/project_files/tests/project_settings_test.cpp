// A project's settings read from its main form file, with the check of the
// dataset's setup file; and the recent projects of the running builder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/tests/fixture.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/project_settings.h"
#include "design/builder/project_files/recent_projects.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/menu.h"

namespace project_files::testing {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;

struct SettingsCase {
  const char* name;
  std::string main_form;        // the main form file; "" for none
  std::string setup_file;       // name and text of the dataset setup file, "name|text"; "" for none
  std::string enable_tp;        // the dataset's EnableTp= value; "" for no key
  std::string tp_long;          // "Y": the long setup file names
  std::string status;
  std::string mware, vb_version, client_kind, project_type, tbar, sbar, tips, odbc_type, tp_environment;
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

const std::string kHeader5 = "VERSION 5.00\r\nBegin VB.MDIForm WOLKMDI\r\n";

std::vector<SettingsCase> Cases() {
  const std::string q = "\"";
  const std::string mware = "Const CurrMware = \"ODBC\"\r\n";
  return {
      {"NoFile", "", "", "", "N", "OPEN", "-", "-", "VB", "-", "-", "-", "-", "-", "-"},
      {"NoCurrMware", kHeader5 + "Const CurrVBversion = \"VB5\"\r\n", "", "", "N", "CURR", "-", "-", "VB", "-", "-",
       "-", "-", "-", "-"},
      // A refused project leaves the settings of the project that stays
      // open as they were, its middleware and TP environment too.
      {"NoVersionLineIsAVersion21Project", kHeader5 + "Const CurrMware = \"WindowsNT/PELXxp/C/SQLServer\"\r\n", "",
       "", "N", "V21", "-", "-", "VB", "-", "-", "-", "-", "-", "-"},
      {"Vb5WithEveryLine",
       kHeader5 + mware +
           "Const CurrVBversion = \"VB5\"\r\nConst ODBCType = \"ODBCdrvSQL\"\r\nConst TbarMode = 2\r\n"
           "Const SbarMode = 1\r\nConst ToolTips = \"N\"\r\nConst ProjectType = \"ClientOnly\"\r\n",
       "", "N", "N", "", "ODBC", "VB5", "VB", "ClientOnly", "2", "1", "N", "ODBCdrvSQL", ""},
      {"DefaultsForMissingLines", kHeader5 + mware + "Const CurrVBversion = \"VB5\"\r\n", "", "", "N", "", "ODBC",
       "VB5", "VB", "ClientAndServer", "0", "0", "Y", "ODBCdrvVNX", ""},
      {"WebClient", kHeader5 + mware + "Const CurrVBversion = \"VBS20\"\r\n", "", "", "N", "", "ODBC", "VB5", "VBS20",
       "ClientAndServer", "0", "0", "Y", "ODBCdrvVNX", ""},
      {"Vb432", "VERSION 4.00\r\n" + mware + "Const CurrVBversion = \"VB432\"\r\n", "", "", "N", "", "ODBC", "VB432",
       "VB", "ClientAndServer", "0", "0", "Y", "ODBCdrvVNX", ""},
      {"Vb4", "VERSION 4.00\r\n" + mware + "Const CurrVBversion = \"VB4\"\r\n", "", "", "N", "", "ODBC", "VB4", "VB",
       "ClientAndServer", "0", "0", "Y", "ODBCdrvVNX", ""},
      {"Vb3", "VERSION 2.00\r\n" + mware + "Const CurrVBversion = \"VB3\"\r\n", "", "", "N", "", "ODBC", "VB3", "VB",
       "ClientAndServer", "0", "0", "Y", "ODBCdrvVNX", ""},
      {"SetupFileNamesTheEnvironment", kHeader5 + mware + "Const CurrVBversion = \"VB5\"\r\n",
       "KIVRODS.COM|$ TPEnvironment=TarventUnix/PELXxp/VNX Cobol/Oracle\r\n", "Y", "N", "", "ODBC", "VB5", "VB",
       "ClientAndServer", "0", "0", "Y", "ODBCdrvVNX", "TarventUnix/PELXxp/VNX Cobol/Oracle"},
      {"SetupFileWithoutEnvironment", kHeader5 + mware + "Const CurrVBversion = \"VB5\"\r\n",
       "KIVRODS.BAT|rem nothing\r\n", "", "N", "TPENV", "-", "-", "VB", "-", "-", "-", "-", "-", "-"},
      {"LongNamesLookOnlyForSetupNames", kHeader5 + mware + "Const CurrVBversion = \"VB5\"\r\n",
       "KIVRODS.COM|TPEnvironment=WindowsNT/PELXxp/C/SQLServer\r\n", "Ylong", "Y", "TPENV", "-", "-", "VB", "-",
       "-", "-", "-", "-", "-"},
      {"TpDatasetWithoutSetupFile", kHeader5 + mware + "Const CurrVBversion = \"VB5\"\r\n", "", "Y", "N", "TPENV",
       "-", "-", "VB", "-", "-", "-", "-", "-", "-"},
      {"DatasetWithoutTp", kHeader5 + mware + "Const CurrVBversion = \"VB5\"\r\n", "", "N", "N", "", "ODBC", "VB5",
       "VB", "ClientAndServer", "0", "0", "Y", "ODBCdrvVNX", ""},
  };
}

class ProjectSettingsTest : public appservices::testing::BuilderTest,
                            public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(ProjectSettingsTest, ReadsTheMainFormFile) {
  const SettingsCase& c = GetParam();
  const fs::path dir = tmp.path() / "PROJECT";
  fs::create_directories(dir);
  ResetCurrentProject();
  for (std::string* s : {&CurrMware, &CurrVBversion, &TbarMode, &SbarMode, &ToolTips, &ODBCType, &gVsTpEnvironment})
    *s = "-";
  design::gVsProjectType = "-";
  design::gVsDataset = "KIVROD";
  gBuilderDirectories = [&] { return BuilderDirectories{WinPath(dir), "", "", "", c.tp_long}; };
  if (!c.main_form.empty()) std::ofstream(dir / "DEMOM.FRM", std::ios::binary) << c.main_form;
  if (!c.setup_file.empty()) {
    const std::string s = c.setup_file;
    std::ofstream(dir / s.substr(0, s.find('|')), std::ios::binary) << s.substr(s.find('|') + 1);
  }
  std::vector<std::string> settings{"[KIVROD Dataset]"};
  if (!c.enable_tp.empty()) settings.push_back("KIVRODEnableTp=" + c.enable_tp);
  appservices::testing::WriteSettings(settings);

  std::string project = "DEMO", status = "x";
  bldrReadProjectSettings(project, status);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(CurrMware, c.mware);
  EXPECT_EQ(CurrVBversion, c.vb_version);
  EXPECT_EQ(gVsClientKind, c.client_kind);
  EXPECT_EQ(design::gVsProjectType, c.project_type);
  EXPECT_EQ(TbarMode, c.tbar);
  EXPECT_EQ(SbarMode, c.sbar);
  EXPECT_EQ(ToolTips, c.tips);
  EXPECT_EQ(ODBCType, c.odbc_type);
  EXPECT_EQ(gVsTpEnvironment, c.tp_environment);
  if (c.status != "TPENV") {
    EXPECT_EQ(project, "DEMO");
  } else if (c.setup_file.empty()) {
    EXPECT_EQ(project, "Your Dataset is set up for TP usage but the required Dataset setup file '" +
                           platform::ToLowerAscii(WinPath(dir)) + "\\kivrods.csh' is not found.");
  } else if (c.tp_long == "Y") {
    EXPECT_EQ(project, "Your Dataset is set up for TP usage but the required Dataset setup file '" +
                           platform::ToLowerAscii(WinPath(dir)) + "\\kivrod_setup.csh' is not found.");
  } else {
    EXPECT_EQ(project,
              "'TPEnvironment' invalid in the Dataset setup file '" + WinPath(dir) + "\\KIVRODS.BAT'.");
  }
  gBuilderDirectories = nullptr;
  ResetCurrentProject();
  design::gVsProjectType.clear();
}

INSTANTIATE_TEST_SUITE_P(Files, ProjectSettingsTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

class RecentProjectsTest : public mainwindow::testing::MainWindowTest {
 protected:
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (int k = 1; k <= 5; ++k) out.push_back(frame->M("project" + std::to_string(k) + "_item").Caption);
    return out;
  }
  // Sets the five keys of the demo settings ("-": no key line) and starts
  // the builder.
  void StartWith(const std::vector<std::string>& keys) {
    EditSettings([&](std::vector<std::string>& lines) {
      for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::string label = "KIVRODPROJ" + std::to_string(k + 1) + "=";
        for (auto it = lines.begin(); it != lines.end(); ++it)
          if (it->rfind(label, 0) == 0) {
            if (keys[k] == "-")
              lines.erase(it);
            else
              *it = label + keys[k];
            break;
          }
      }
    });
    forms::ScriptedUser user{forms::kManualClock};
    StartSteps(user);
    Start(user);
  }
  std::vector<std::string> Keys() {
    std::vector<std::string> out;
    for (const std::string& line : appservices::testing::SettingsLines())
      if (line.rfind("KIVRODPROJ", 0) == 0) out.push_back(line);
    return out;
  }
  std::string Update(const std::string& project) {
    appservices::gVsProject = project;
    std::string result;
    bldrUpdateRecentProjects(result);
    return result;
  }
};

TEST_F(RecentProjectsTest, TheOpenProjectMovesToTheTopOfMenuAndSettings) {
  StartWith({"ALPHA", "BETA", "", "GAMMA", "DELTA"});
  const std::string before = appservices::testing::SettingsBytes();
  EXPECT_EQ(Update("BETA"), "Y");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"&1 BETA", "&2 ALPHA", "&3 ", "&4 GAMMA", "&5 DELTA"}));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"KIVRODPROJ1=BETA", "KIVRODPROJ2=ALPHA", "KIVRODPROJ3=",
                                              "KIVRODPROJ4=GAMMA", "KIVRODPROJ5=DELTA"}));
  // Nothing else of the file changed, CR LF kept.
  std::string after = appservices::testing::SettingsBytes();
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(Replaced(after, "PROJ1=BETA\r\nKIVRODPROJ2=ALPHA", "PROJ1=ALPHA\r\nKIVRODPROJ2=BETA"),
            before);
  // A new project pushes every entry down; the last one goes.
  Update("OMEGA");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"&1 OMEGA", "&2 BETA", "&3 ALPHA", "&4 ", "&5 GAMMA"}));
  // The first project again: nothing moves.
  Update("OMEGA");
  EXPECT_EQ(Keys(), (std::vector<std::string>{"KIVRODPROJ1=OMEGA", "KIVRODPROJ2=BETA", "KIVRODPROJ3=ALPHA",
                                              "KIVRODPROJ4=", "KIVRODPROJ5=GAMMA"}));
}

TEST_F(RecentProjectsTest, AMissingKeyStaysMissing) {
  StartWith({"ALPHA", "BETA", "-", "GAMMA", "ALPHA"});
  EXPECT_EQ(Update("ALPHA"), "Y");
  // Every occurrence of the project is dropped; unfilled entries are empty.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"&1 ALPHA", "&2 BETA", "&3", "&4 GAMMA", ""}));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"KIVRODPROJ1=ALPHA", "KIVRODPROJ2=BETA", "KIVRODPROJ4=GAMMA",
                                              "KIVRODPROJ5="}));
}

// The Project menu by project type and client kind.
TEST_F(RecentProjectsTest, TheProjectMenuSuitsTheProject) {
  StartWith({});
  const char* const items[] = {"openvb_m_item", "openalx_m_item", "prjrnweb_m_item", "prjms_m_item",
                               "project_sep_2", "prjmk_m_item",   "prjrn_m_item",    "srvdll_m_item",
                               "srvexe_m_item", "prjsplit_item",  "srvcom_m_item"};
  struct Case {
    const char* type;
    const char* kind;
    std::string shown;  // one letter per item: 1 visible
    bool vb_images;
  };
  const Case cases[] = {{"ServerOnly", "VB", "10000001100", true},
                        {"ClientAndServer", "VB", "10011110010", true},
                        {"ClientOnly", "VB", "10011110001", true},
                        {"ClientOnly", "VBS20", "01100000001", false},
                        {"ClientAndServer", "VBS20", "01100000000", false}};
  for (const Case& c : cases) {
    design::gVsProjectType = c.type;
    gVsClientKind = c.kind;
    SetProjectCommands();
    std::string shown;
    for (const char* item : items) shown += frame->M(item).Visible() ? '1' : '0';
    EXPECT_EQ(shown, c.shown) << c.type << " " << c.kind;
    EXPECT_EQ(frame->ToolbarImage("toolbar_img_vbent", 0).Enabled(), c.vb_images) << c.type << " " << c.kind;
    EXPECT_EQ(frame->ToolbarImage("toolbar_img_vbent", 1).Enabled(), c.vb_images) << c.type << " " << c.kind;
    // A later refresh of the toolbar pictures agrees with the project's client kind.
    EXPECT_EQ(appservices::gVsProjectClient, c.kind) << c.type << " " << c.kind;
  }
  design::gVsProjectType.clear();
}

}  // namespace
}  // namespace project_files::testing
