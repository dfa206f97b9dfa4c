#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/dataset_check.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/settings.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include <algorithm>
#include "design/builder/appservices/tests/fixture.h"
#include "design/dbaccess/odbc_lib.h"
#include "platform/forms/form.h"
#include "platform/forms/user.h"
#include "platform/shell/help.h"

namespace appservices {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using testing::BuilderTest;
using testing::WriteSettings;

using SessionTest = BuilderTest;

TEST_F(SessionTest, LoginLogoutAndQueries) {
  design::gVsDataSource = MakeDesignDatabase().string();
  std::string user, password;
  ASSERT_EQ(WOLK_SrvLogin("", user, password), 0);
  EXPECT_EQ(gVsSessionState, "ACTIVE");
  design::ResultArray r;
  EXPECT_EQ(WOLK_SrvExecSQL("SELECT op_username FROM qvd_system_operator", 0, r), 0);
  EXPECT_EQ(r.Str(1, 1).substr(0, 5), "ADMIN");
  EXPECT_EQ(WOLK_SrvExecSQL("SELECT calling_module FROM qvd_screen_deli_data", 0, r), 3);
  EXPECT_EQ(WOLK_SrvExecSQL("SELECT nothing FROM no_table", 0, r), -1);
  // The error text starts with two line feeds, then one per error record.
  std::string text = WOLK_SrvErrorText();
  EXPECT_EQ(text.substr(0, 3), "\n\n\n");
  EXPECT_EQ(WOLK_SrvFreeStmts(), 0);
  EXPECT_EQ(WOLK_SrvLogout(), 0);
  EXPECT_EQ(gVsSessionState, "INACTIVE");
  // Logging out twice is harmless, and the message version shows nothing.
  forms::ScriptedUser user_agent{forms::kManualClock};
  WOLK_SrvLogoutMsg();
  EXPECT_EQ(LastLogoutMsgResult(), 0);
  EXPECT_TRUE(forms::GetJournal().boxes().empty());
}

TEST_F(SessionTest, FailedLoginLeavesInactive) {
  design::gVsDataSource = "NO_SUCH_DSN";
  std::string user = "u", password = "p";
  EXPECT_EQ(WOLK_SrvLogin("", user, password), -1);
  EXPECT_EQ(gVsSessionState, "INACTIVE");
  EXPECT_EQ(WOLK_SrvLogout(), 0);
}

TEST_F(SessionTest, CancelledPromptLeavesInactiveAndQuit) {
  design::gVsDataSource = MakeDesignDatabase().string();
  design::SetLoginPrompt([](const std::string&) { return std::optional<std::string>(); });
  std::string user = "AUTO", password = "AUTO";
  EXPECT_EQ(WOLK_SrvLogin("", user, password), -1);
  EXPECT_EQ(gVsSessionState, "INACTIVE");
  EXPECT_EQ(design::gVsConnectResult, "QUIT");
  design::SetLoginPrompt(nullptr);
}

TEST_F(SessionTest, OtherMiddlewareIsRefused) {
  gVsMiddleware = "TP";
  std::string user, password;
  EXPECT_EQ(WOLK_SrvLogin("", user, password), -1);
  EXPECT_EQ(WOLK_SrvLogout(), -1);
  EXPECT_EQ(WOLK_SrvErrorText(), "UNKNOWN MIDDLEWARE: TP");
}

class CheckTest : public BuilderTest {
 protected:
  void Login(const fs::path& db) {
    design::gVsDataSource = db.string();
    std::string user, password;
    ASSERT_EQ(WOLK_SrvLogin("", user, password), 0);
  }
  std::pair<std::string, std::string> Check(const std::string& item, const std::string& arg) {
    std::string status, message = "untouched";
    glo_chkDatasetItem(item, arg, status, message);
    return {status, message};
  }
};

TEST_F(CheckTest, GoodDatasetTree) {
  fs::path db = MakeDesignDatabase();
  WriteSettings(DatasetSettings("DEMO", db));
  design::gVsDataset = "DEMO";
  Login(db);
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(Check("USER", "  admin "), P("Y", "untouched"));
  EXPECT_EQ(gVsBatchQueue, "BATCH_A");
  EXPECT_EQ(gVsPrintQueue, "PRINT_A");
  EXPECT_EQ(Check("DB21", ""), P("Y", "untouched"));
  EXPECT_EQ(Check("DEXE", "WOLKexeDirectory="), P("Y", "untouched"));
  EXPECT_EQ(Check("PROJ", "ProjectTemplate="), P("Y", "untouched"));
  for (const char* key : {"ProjectDirectory=", "ModulesDirectory=", "ProjectExeDirectory=", "ServerDirectory="})
    EXPECT_EQ(Check("FILE", key), P("Y", "untouched")) << key;
  EXPECT_FALSE(fs::exists(tmp / "DEMO" / "PROJ" / "TESTFILE.TMP"));
  // An item word in lower case is no item.
  EXPECT_EQ(Check("user", "admin"), P("N", "untouched"));
  // SQLite has no stored procedures: the server job handler cannot be called.
  EXPECT_EQ(Check("STOR", ""), P("N", "Failed to call the Server Job Handler (stored procedure)."));
}

TEST_F(CheckTest, BrokenDatasetTree) {
  fs::path db = MakeDesignDatabase(false);
  auto lines = DatasetSettings("DEMO", db, false, false);
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.rfind("DEMOServerDirectory=", 0) == 0; }),
              lines.end());
  WriteSettings(lines);
  fs::remove_all(tmp / "DEMO" / "MODULES");
  design::gVsDataset = "DEMO";
  Login(db);
  const std::string upper = [&] {
    std::string s = WinPath(tmp / "DEMO");
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }();
  EXPECT_EQ(Check("USER", "jones"),
            std::make_pair(std::string("N"), std::string("The specified user is not defined as operator in the dataset.")));
  EXPECT_EQ(Check("DB21", "").second, "The Design Database is not recognized to be version 2.1 or later.");
  EXPECT_EQ(Check("DEXE", "WOLKexeDirectory=").second,
            "File WOLKHELP.HLP not found on directory '" + upper + "\\BIN' as specified for 'WOLKexeDirectory=' in "
            "PRAVIK_31F.INI.");
  EXPECT_EQ(Check("PROJ", "ProjectTemplate=").second,
            "Project Template file WOLKPROJ.VBP not found on subdirectory PROJT\\VB432 to directory '" + upper +
                "\\TEMPLATE' as specified for 'DEMOProjectTemplate=' in PRAVIK_31F.INI.");
  EXPECT_EQ(Check("FILE", "ModulesDirectory=").second,
            "Failed to use directory '" + upper + "\\MODULES' as specified for 'DEMOModulesDirectory=' in "
            "PRAVIK_31F.INI.");
  EXPECT_EQ(Check("FILE", "ServerDirectory=").second,
            "Label 'ServerDirectory=' in file " + SettingsFile() + " not found.");
}

TEST_F(CheckTest, OnlyTheVb5TemplatesMissing) {
  fs::path db = MakeDesignDatabase();
  WriteSettings(DatasetSettings("DEMO", db));
  fs::remove_all(tmp / "DEMO" / "TEMPLATE" / "PROJT" / "VB5");
  design::gVsDataset = "DEMO";
  auto [status, message] = Check("PROJ", "ProjectTemplate=");
  EXPECT_EQ(status, "N");
  EXPECT_EQ(message.rfind("Project Template file WOLKPRJC.VBP not found on subdirectory PROJT\\VB5 to", 0), 0u);
}

TEST_F(CheckTest, VisualBasicDirectory) {
  std::filesystem::create_directories(tmp / "vb");
  WriteSettings({"VBexeDirectory=" + WinPath(tmp / "vb"), "VB5exeDirectory=" + WinPath(tmp / "vb")});
  EXPECT_EQ(Check("VEXE", "VBexeDirectory=").second.rfind("File VB.EXE for VB3 environment not found on directory '", 0), 0u);
  std::ofstream(tmp / "vb" / "vb.exe") << "x";
  EXPECT_EQ(Check("VEXE", "VBexeDirectory=").first, "Y");
  EXPECT_EQ(Check("VEXE", "VB416exeDirectory=").second,
            "Label 'VB416exeDirectory=' in file " + SettingsFile() + " not found.");
}

TEST_F(CheckTest, DataSourceItems) {
  odbc->AddDataSource("DESIGNDB", "SQLite3", {{"Database", "/nonexistent.db"}});
  gVsDatasetDataSource = "DESIGNDB";
  EXPECT_EQ(Check("DSRC", "demo").first, "Y");
  gVsDatasetDataSource = "MISSING";
  EXPECT_EQ(Check("DSRC", "demo").second,
            "Datasource 'MISSING' not found in ODBC.INI (ODBC Data Sources) as specified for 'DEMODataSourceName=' "
            "in PRAVIK_31F.INI.");
  // Another driver than the router's: in order without reading WIN.INI.
  EXPECT_EQ(Check("ODBC", "designdb").first, "Y");
  EXPECT_EQ(Check("ODBC", "nope"),
            std::make_pair(std::string("E"), std::string("'NOPE' not found in ODBC.INI (ODBC Data Sources).")));
}

TEST(HelpTopics, KeywordsAndKeywordSearch) {
  testing::ResetGlobals();
  forms::ResetRuntime();
  platform::shell::ClearHelpRecord();
  forms::ScriptedUser user{forms::kManualClock};
  gVsWolkExeDir = "C:\\PRAVIK\\BIN";
  EXPECT_EQ(HelpContextOf("login"), 1557);
  EXPECT_EQ(HelpContextOf("LOGIN"), std::nullopt);
  EXPECT_EQ(HelpContextOf("entry_tutorial"), 11001);

  // No active window.
  user.Answer(forms::vbOK, "Unable to access the online help files.");
  user.Run([] { glo_showHelpTopic("login"); });

  forms::Form window("Signin");
  user.Do("show", [&] { window.Show(); })
      .Do("login", [] { glo_showHelpTopic("login"); })
      .Check([&] {
        EXPECT_EQ(forms::App().HelpFile, "C:\\PRAVIK\\BIN\\WOLKHELP.HLP");
        EXPECT_EQ(window.HelpContextID, 1557);
      })
      .Do("tutorial", [] { glo_showHelpTopic("entry_tutorial"); })
      .Check([&] {
        EXPECT_EQ(forms::App().HelpFile, "C:\\PRAVIK\\BIN\\FENOLT.HLP");
        EXPECT_EQ(window.HelpContextID, 11001);
      })
      .Do("unknown", [] { glo_showHelpTopic("loginxxx"); })
      .Check([&] {
        // The keyword search; the help file and context stay.
        EXPECT_EQ(window.HelpContextID, 11001);
        auto record = platform::shell::HelpRecord();
        ASSERT_EQ(record.size(), 1u);
        EXPECT_EQ(record[0].file, "C:\\PRAVIK\\BIN\\WOLKHELP.HLP");
        EXPECT_EQ(record[0].command, platform::shell::HelpCommand::kPartialKey);
        EXPECT_EQ(record[0].key, "");
      });
  user.Run();
}

}  // namespace
}  // namespace appservices
