#include <gtest/gtest.h>

#include "design/generator/driver/command_line.h"
#include "design/generator/driver/request.h"

namespace {

using generator::DeriveGenerationSettings;
using generator::GenCommandLineFields;
using generator::GenRequestValues;
using generator::ReadGenCommandLine;
using generator::ReadGenRequest;
using generator::ReadJobModules;

struct SplitCase {
  const char* line;
  const char* project;
  const char* second;
  const char* directory;
  const char* client_source_dir;
};

TEST(GenCommandLine, SplitsAtTheFirstTwoCommas) {
  const SplitCase cases[] = {
      {"PROJ,,/home/u/modules", "PROJ", "", "/home/u/modules", "/home/u/modules\\"},
      {"PROJ", "PROJ", "", "", "\\"},                                    // project alone
      {"PROJ,rest of it", "PROJ", "rest of it", "", "\\"},               // one comma
      {"P,,C:\\A,B,C", "P", "", "C:\\A,B,C", "C:\\A,B,C\\"},             // third field keeps its commas
      {"P,x,dir,with,commas", "P", "x", "dir,with,commas", "dir,with,commas\\"},
      {"", "", "", "", "\\"},
      {",,", "", "", "", "\\"},
      {" P , , d ", " P ", " ", " d ", " d \\"},                         // blanks stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    GenCommandLineFields f = ReadGenCommandLine(c.line);
    EXPECT_EQ(f.ProjectName, c.project);
    EXPECT_EQ(f.SecondField, c.second);
    EXPECT_EQ(f.Directory, c.directory);
    EXPECT_EQ(DeriveGenerationSettings(f, {}).ClientSourceDir, c.client_source_dir);
  }
}

// A request as the builder writes it, CR LF line ends, MODULE line first.
constexpr const char* kBuilderRequest =
    "#|#MODULE=CUSTOMER\r\n"
    "#|#DATASET=DEMO\r\n"
    "#|#DATASOURCE=/data/demo.db\r\n"
    "#|#DATABASE=\r\n"
    "#|#USERNAME=scott\r\n"
    "#|#USERLANGUAGE=ENG            \r\n"
    "#|#GENMODE=OLD\r\n"
    "#|#TEMPLATEDIRECTORY=/tpl\\BBLOCK\r\n"
    "#|#SERVERSRC=/srv/src\r\n"
    "#|#SERVERENV=QYX01B\r\n"
    "#|#TEMPLATEVERSION=VB5\r\n"
    "#|#TGRPSUFFIX=_TASK_GRP\r\n"
    "#|#PGRPSUFFIX=_PROC_GRP\r\n"
    "#|#PROJECTTYPE=ClientAndServer\r\n";

TEST(GenRequest, ReadsEveryKeyOfTheBuildersRequest) {
  GenRequestValues v = ReadGenRequest(kBuilderRequest);
  EXPECT_EQ(v.Dataset, "DEMO");
  EXPECT_EQ(v.DataSource, "/data/demo.db");
  EXPECT_EQ(v.Database, "");
  EXPECT_EQ(v.UserName, "scott");
  EXPECT_EQ(v.UserLanguage, "ENG            ");
  EXPECT_EQ(v.GenMode, "OLD");
  EXPECT_EQ(v.TemplateDirectory, "/tpl\\BBLOCK");
  EXPECT_EQ(v.ServerSource, "/srv/src");
  EXPECT_EQ(v.ServerEnv, "QYX01B");
  EXPECT_EQ(v.TemplateVersion, "VB5");
  EXPECT_EQ(v.TaskGroupSuffix, "_TASK_GRP");
  EXPECT_EQ(v.ProcGroupSuffix, "_PROC_GRP");
  EXPECT_EQ(v.ProjectType, "ClientAndServer");

  generator::GenerationSettings s = DeriveGenerationSettings(ReadGenCommandLine("DEMOPROJ,,/p/mod"), v);
  EXPECT_EQ(s.ProjectName, "DEMOPROJ");
  EXPECT_EQ(s.ClientSourceDir, "/p/mod\\");
  EXPECT_EQ(s.UserLanguage, "ENG");  // the builder's padding does not reach the language match
  EXPECT_EQ(s.TemplateRoot, "/tpl\\BBLOCK\\");
  EXPECT_EQ(s.TemplateFolder, "/tpl\\BBLOCK\\VB5\\");
  EXPECT_EQ(s.TemplateVersion, "VB432");
  EXPECT_EQ(s.RequestedTemplateVersion, "VB5");
  EXPECT_EQ(s.ServerSourceDir, "/srv/src\\");
  EXPECT_EQ(s.ServerEnv, "QYX01");
  EXPECT_EQ(s.PlainServerEnv, "N");
  EXPECT_EQ(generator::RequestFileName(s), "DEMOPROJC.GEN");
}

struct LineCase {
  const char* text;
  const char* gen_mode;  // what GENMODE reads as
};

TEST(GenRequest, KeysCountOnlyAtColumnOneAndTheLaterLineWins) {
  const LineCase cases[] = {
      {"#|#genmode=NEW\r\n", "NEW"},                                 // any case
      {" #|#GENMODE=NEW\r\n", ""},                                   // not at column 1
      {"#|#GENMODE=NEW\r\n#|#GENMODE=OLD\r\n", "OLD"},               // later line wins
      {"#|#GENMODE=OLD \r\n", "OLD "},                               // value untrimmed
      {"#|#GENMODE=\r\n", ""},                                       // empty value
      {"#|#GENMODE\r\n", ""},                                        // key without "=" is no key
      {"#|#GENMODE=OLD\n#|#MODULE=A\n#|#GENMODE=NEW", "NEW"},        // LF only, last line without end
      {"#|#MODULE=X\r\n\r\nnoise\r\n#|#GeNmOdE=OLD=1\r\n", "OLD=1"}, // rest of line after the key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadGenRequest(c.text).GenMode, c.gen_mode);
  }
}

struct DeriveCase {
  const char* version;
  const char* server_env;
  const char* template_folder;
  const char* template_version;
  const char* env;
  const char* plain;
};

TEST(GenRequest, DerivesTemplateFolderVersionAndServerEnvironment) {
  const DeriveCase cases[] = {
      {"VB4", "", "T\\VB4\\", "VB4", "", "Y"},
      {"VB432", "QYP01", "T\\VB432\\", "VB432", "QYP01", "Y"},
      {"VB5", "NTX12B", "T\\VB5\\", "VB432", "NTX12", "N"},
      {"VBS20", "TXX02B", "T\\VBS20\\", "VBS20", "TXX02", "N"},
      {"VB3", "QYX01", "T\\", "VB3", "QYX01", "Y"},  // unlisted version: template directory itself
      {"", "QYP01B", "T\\", "", "QYP01B", "Y"},       // QYP01 has no B variant
      {"vb5", "ntx12b", "T\\", "vb5", "ntx12b", "Y"}, // words compare exactly
      {"VB5 ", "NTX12B ", "T\\", "VB5 ", "NTX12B ", "Y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + "/" + c.server_env);
    GenRequestValues v;
    v.TemplateDirectory = "T";
    v.TemplateVersion = c.version;
    v.ServerEnv = c.server_env;
    generator::GenerationSettings s = DeriveGenerationSettings({}, v);
    EXPECT_EQ(s.TemplateRoot, "T\\");
    EXPECT_EQ(s.TemplateFolder, c.template_folder);
    EXPECT_EQ(s.TemplateVersion, c.template_version);
    EXPECT_EQ(s.RequestedTemplateVersion, c.version);
    EXPECT_EQ(s.ServerEnv, c.env);
    EXPECT_EQ(s.PlainServerEnv, c.plain);
  }
}

TEST(GenRequest, ModuleLinesGiveTheJobsInFileOrder) {
  const char* text =
      "#|#DATASET=D\r\n"
      "#|#MODULE=ONE\r\n"
      "#|#module=two \r\n"   // any case; value as it stands
      "#|#MODULE=   \r\n"    // blank: skipped
      " #|#MODULE=NOPE\r\n"  // not at column 1
      "#|#GENMODE=NEW\r\n"
      "#|#MODULE=DICTIONARY_OBJECT\r\n";
  EXPECT_EQ(ReadJobModules(text), (std::vector<std::string>{"ONE", "two ", "DICTIONARY_OBJECT"}));
  EXPECT_TRUE(ReadJobModules(kBuilderRequest + std::string("x")).size() == 1);
  EXPECT_TRUE(ReadJobModules("#|#DATASET=D\r\n").empty());
  // Setting lines between MODULE lines do not disturb the settings read.
  EXPECT_EQ(ReadGenRequest(text).GenMode, "NEW");
  EXPECT_EQ(ReadGenRequest(text).Dataset, "D");
}

}  // namespace
