// The reader of the ODBC execution file.
#include <gtest/gtest.h>

#include <sstream>

#include "design/utility/dbobjects/create_db.h"

namespace {

using dbobjects::ReadStatementFile;

std::vector<std::string> Texts(const std::string& file, bool views) {
  std::istringstream in(file);
  std::vector<std::string> out;
  for (const auto& s : ReadStatementFile(in, views)) out.push_back(s.text);
  return out;
}

TEST(StatementFile, StatementsAreJoinedAndEndAtAGoInTheFirstColumn) {
  const std::string file =
      "/****/\r\n/* header */\r\n"
      "CREATE TABLE \"t\"(\r\n       \"a\"  CHAR(2),\r\n       \"b\"  INTEGER\r\n , PRIMARY KEY (\r\n"
      "       \"a\")\r\n )\r\nGO\r\n"
      "create view \"v\" (\r\n       \"a\"\r\n       ) AS SELECT \r\n       T001.\"a\"\r\n        FROM \r\n"
      "       \"t\" T001\r\ngo\r\n"
      "CREATE TABLE \"u\"(\r\n       \"go\"  CHAR(1)\r\n   GO\r\n )\r\nGO\r\n"
      "EXECUTE sp_primarykey t,\r\n       a\r\nGO\r\n"
      "CREATE TABLE \"last\"(\r\n       \"x\"  CHAR(1)\r\n )\r\n";
  EXPECT_EQ(Texts(file, true),
            (std::vector<std::string>{
                "CREATE TABLE \"t\"( \"a\"  CHAR(2), \"b\"  INTEGER , PRIMARY KEY ( \"a\") )",
                "create view \"v\" ( \"a\" ) AS SELECT  T001.\"a\" FROM  \"t\" T001",
                "CREATE TABLE \"u\"( \"go\"  CHAR(1) GO )",
                "EXECUTE sp_primarykey t, a",
            }));
  // Without view support every CREATE line that holds VIEW is passed over,
  // with its further lines, also where VIEW is part of a name.
  EXPECT_EQ(Texts("CREATE VIEW v (\r\n       a\r\nGO\r\nCREATE TABLE \"preview\"(\r\n       a  INT\r\n )\r\nGO\r\n"
                  "CREATE TABLE t(\r\n       a  INT\r\n )\r\nGO\r\n",
                  false),
            std::vector<std::string>{"CREATE TABLE t( a  INT )"});
  // A further line belongs to its statement also when it starts in the
  // first column; a blank line adds nothing.
  EXPECT_EQ(Texts("CREATE TABLE w(\r\na  INT,\r\n\r\n\tb  INT\r\n)\r\nGO\r\n", true),
            std::vector<std::string>{"CREATE TABLE w( a  INT, b  INT )"});
  EXPECT_TRUE(Texts("", true).empty());
  EXPECT_TRUE(Texts("GO\r\n       stray\r\nGO\r\n", true).empty());
}

}  // namespace
