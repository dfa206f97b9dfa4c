#include <gtest/gtest.h>

#include "design/generator/app/odbc_design_database.h"
#include "design/generator/driver/request.h"
#include "platform/testing/testing.h"

namespace {

using platform::testing::OdbcTestEnv;
using platform::testing::TempDir;

void Exec(std::string sql) {
  design::StatementDescriptor d;
  design::ResultArray r;
  ASSERT_EQ(design::ODBC_execSQL(d, sql, r), 0) << sql << design::ODBC_getErrorText();
}

// The message texts of build block CMES1 in `language`, read as the design
// readers read them; the result code in `rc`.
std::vector<std::string> Messages(const std::string& language, int& rc) {
  design::StatementDescriptor d;
  design::ResultArray r;
  rc = design::ODBC_execSQLParams(
      d, "SELECT message_text FROM qvd_lang_message WHERE build_block = ? AND user_language = ? ORDER BY mess_nr",
      {"", "CMES1*|*SQL_CHAR%|%5", language + "*|*SQL_CHAR%|%3"}, r);
  design::TextArray texts = design::ResultColArr(r, "MESSAGE_TEXT");
  return rc == 0 && texts.size() > 1 ? std::vector<std::string>(texts.begin() + 1, texts.end())
                                     : std::vector<std::string>{};
}

TEST(DesignConnection, ThePaddedLanguageOfTheRequestFindsTheLanguageRows) {
  OdbcTestEnv odbc;
  TempDir dir;
  // The builder writes the language padded with blanks.
  const char* request =
      "#|#DATASOURCE=%s\r\n#|#DATABASE=\r\n#|#USERNAME=\r\n#|#USERLANGUAGE=ENG            \r\n#|#PROJECTTYPE=ClientOnly\r\n";
  std::string text(request);
  text.replace(text.find("%s"), 2, (dir.path() / "design.db").string());
  generator::GenRequestValues v = generator::ReadGenRequest(text);
  generator::GenerationSettings s = generator::DeriveGenerationSettings({}, v);

  ASSERT_EQ(design::CreateDesignDatabaseFile(dir.path() / "design.db"), "");
  generator::OdbcDesignDatabase db;
  std::string user = s.UserName, password;
  ASSERT_EQ(db.Connect(s, user, password), 0) << db.ConnectionErrorText();
  EXPECT_EQ(design::gVsProjectType, "ClientOnly");
  EXPECT_EQ(design::gVsAppTitle, "PRAVIK Generator");
  // The driver's version text, kept from the connect for the driver rules.
  EXPECT_FALSE(design::gVsDbmsVersion.empty());
  EXPECT_EQ(design::gVsDbmsVersion, design::ODBC_getInfo("SQL_DBMS_VER"));
  Exec("CREATE TABLE qvd_lang_message (build_block CHAR(5), mess_nr CHAR(2), user_language CHAR(3), "
       "message_text CHAR(40))");
  Exec("INSERT INTO qvd_lang_message VALUES ('CMES1', '01', 'ENG', 'Customer''s name')");
  Exec("INSERT INTO qvd_lang_message VALUES ('CMES1', '02', 'ENG', 'Street')");
  Exec("INSERT INTO qvd_lang_message VALUES ('CMES1', '01', 'DEU', 'Name des Kunden')");
  ASSERT_EQ(design::ODBC_commit(), 0);

  ASSERT_FALSE(design::gVbBindParams);  // this DBMS gets the values as literals
  int rc = -1;
  EXPECT_EQ(Messages(s.UserLanguage, rc), (std::vector<std::string>{"Customer's name", "Street"}));
  EXPECT_EQ(rc, 0);
  // The blanks that pad the value past its length of 3 are dropped, on the
  // literal path as in binding, and it finds the same rows.
  EXPECT_EQ(Messages(v.UserLanguage, rc), (std::vector<std::string>{"Customer's name", "Street"}));
  EXPECT_EQ(rc, 0);
  design::ODBC_rollback();  // every read ends its transaction
  EXPECT_EQ(db.Disconnect(), 0);
}

TEST(DesignConnection, ARefusedConnectReturnsItsCodeAndTheErrorText) {
  OdbcTestEnv odbc;
  generator::GenerationSettings s;
  s.DataSource = "NoSuchDataSource";
  std::string user = "designer", password = "Pw-4711";
  generator::OdbcDesignDatabase db;
  EXPECT_NE(db.Connect(s, user, password), 0);
  std::string text = db.ConnectionErrorText();
  EXPECT_NE(text.find("hdbc: "), std::string::npos) << text;
  EXPECT_EQ(text.find("Pw-4711"), std::string::npos) << text;
}

TEST(DesignConnection, SqlServer65WritesLiterals) {
  EXPECT_TRUE(generator::IsSqlServer65("Microsoft SQL Server", "06.50.0201"));
  EXPECT_TRUE(generator::IsSqlServer65("Microsoft SQL Server", "06.5"));
  EXPECT_FALSE(generator::IsSqlServer65("Microsoft SQL Server", "06."));  // three characters never count
  EXPECT_FALSE(generator::IsSqlServer65("Microsoft SQL Server", "07.00.0623"));
  EXPECT_FALSE(generator::IsSqlServer65("SQL Server", "06.50.0201"));
}

}  // namespace
