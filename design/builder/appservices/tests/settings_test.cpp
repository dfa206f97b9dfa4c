#include "design/builder/appservices/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/tests/fixture.h"
#include "platform/base/windir.h"

namespace appservices {
namespace {

using testing::BuilderTest;
using testing::SettingsBytes;
using testing::WriteSettings;

TEST(WrapPath, BlankBehindEveryInnerBackslash) {
  EXPECT_EQ(WOLK_WrapPath("C:\\PRAVIK\\DATA\\"), "C:\\ PRAVIK\\ DATA\\");
  EXPECT_EQ(WOLK_WrapPath("no backslash"), "no backslash");
  EXPECT_EQ(WOLK_WrapPath("\\\\"), "\\ \\");
  EXPECT_EQ(WOLK_WrapPath(""), "");
}

// The windows know some shared values under names of their own; each
// name is the one stored value, so a change under one shows under all.
TEST(SharedNames, EveryNameOfAValueIsTheOneStoredValue) {
  const struct {
    const char* what;
    const std::string* stored;
    std::vector<const std::string*> names;
  } values[] = {
      {"browse buttons", &gVsRecordBrowseMtab, {&gVsFormBrowseButtons, &gVsBrowseMtab}},
      {"command row", &gVsCommandButtonsMtab, {&gVsFormButtons, &gVsCmdButtonsMtab, &gVsButtonsMtab}},
      {"text at focus", &gVsFocusFieldValue,
       {&gVsFieldValueAtFocus, &gVsFieldEntryValue, &gVsFocusValue, &gVsFieldOldText, &gVsFocusText}},
      {"entry by focus", &gVsEnterFromField,
       {&gVsAttrEntryByField, &gVsEditFromField, &gVsFocusFromField, &gVsAttrFieldFocus, &gVsAttrByFocus,
        &gVsAttrFromField}},
  };
  for (const auto& v : values)
    for (std::size_t i = 0; i < v.names.size(); ++i) EXPECT_EQ(v.names[i], v.stored) << v.what << " " << i;
}

using SettingsFileTest = BuilderTest;

TEST_F(SettingsFileTest, KeysReadAndRewrittenOneLineAtATime) {
  WriteSettings({"USER=smith", "NODE=", "DATASET=OLD", "DefaultDatasetInfo=C:\\P", "XUSER=other"});
  EXPECT_EQ(GetSetting("USER="), "smith");
  EXPECT_EQ(GetSetting("NODE="), "");
  EXPECT_EQ(GetSetting("Statusbar="), std::nullopt);
  EXPECT_EQ(ReplaceSetting("DATASET=", "KIVROD"), "Y");
  // A missing key is not added.
  EXPECT_EQ(ReplaceSetting("Statusbar=", "1"), "N");
  EXPECT_EQ(InsertSettingBefore("DefaultDatasetInfo=", "ShowEnterBuilderForm=1"), "Y");
  EXPECT_EQ(SettingsBytes(),
            "USER=smith\r\nNODE=\r\nDATASET=KIVROD\r\nShowEnterBuilderForm=1\r\nDefaultDatasetInfo=C:\\P\r\n"
            "XUSER=other\r\n");
  EXPECT_FALSE(std::filesystem::exists(SettingsWorkFile()));
}

TEST_F(SettingsFileTest, NoSettingsFile) {
  bool opened = true;
  EXPECT_TRUE(DatasetNames(&opened).empty());
  EXPECT_FALSE(opened);
  EXPECT_EQ(GetSetting("USER="), std::nullopt);
  EXPECT_EQ(ReplaceSetting("USER=", "x"), "I");
  EXPECT_EQ(GetDatasetKey("KIVROD", "DataSourceName="), std::nullopt);
}

TEST_F(SettingsFileTest, RegistryNamesAndKeys) {
  WriteSettings({"[PRAVIK]", "[KIVROD...]", "KIVRODDataSourceName=C:\\K.MDB", "[...KIVROD]", "[ROD...]",
                 "RODProjectDirectory=C:\\R", "[...rod]", "[...Datasets]", "[...AFTER]"});
  bool opened = false;
  EXPECT_EQ(DatasetNames(&opened), (std::vector<std::string>{"KIVROD", "ROD"}));
  EXPECT_TRUE(opened);
  EXPECT_TRUE(DatasetExists("ROD"));
  EXPECT_FALSE(DatasetExists("KIV"));
  EXPECT_EQ(GetDatasetKey("KIVROD", "DataSourceName="), "C:\\K.MDB");
  // A dataset whose name ends another's never reads the other's key.
  EXPECT_EQ(GetDatasetKey("ROD", "DataSourceName="), std::nullopt);
  EXPECT_EQ(GetDatasetKey("ROD", "ProjectDirectory="), "C:\\R");
}

TEST_F(SettingsFileTest, RegistryWhoseFirstEndLabelIsTheEndGivesNoNames) {
  WriteSettings({"[PRAVIK]", "[...Datasets]", "[...KIVROD]"});
  EXPECT_TRUE(DatasetNames().empty());
}

TEST_F(SettingsFileTest, WinIniReadsCutAt254) {
  std::ofstream(platform::WindowsDirectory() / "WIN.INI") << "[intl]\r\niDate=1\r\n[long]\r\nv=" << std::string(300, 'x')
                                                          << "\r\n";
  EXPECT_EQ(WOLK_ReadIniString("intl", "iDate", "WIN.INI"), "1");
  EXPECT_EQ(WOLK_ReadIniString("long", "v", "WIN.INI"), std::string(254, 'x'));
  EXPECT_EQ(WOLK_ReadIniString("intl", "none", "WIN.INI"), "");
  EXPECT_NE(WOLK_WriteIniString("VNX ODBC Driver", "ProcOutParms", "YES", "WIN.INI"), 0);
  EXPECT_EQ(WOLK_ReadIniString("VNX ODBC Driver", "ProcOutParms", "WIN.INI"), "YES");
}

TEST_F(SettingsFileTest, OdbcIniThroughTheDriverManager) {
  odbc->AddDataSource("DESIGNDB", "SQLite3", {{"Database", "/nonexistent.db"}, {"ServerName", "NODE7"}});
  EXPECT_EQ(WOLK_ReadIniString("DESIGNDB", "ServerName", "ODBC.INI"), "NODE7");
  EXPECT_EQ(WOLK_ReadIniString("ODBC Data Sources", "DESIGNDB", "ODBC.INI"), "SQLite3");
  EXPECT_EQ(WOLK_ReadIniString("ODBC Data Sources", "NOSUCH", "ODBC.INI"), "");
}

}  // namespace
}  // namespace appservices
