// The page read of a select-table server run against a database: a page is
// found by skipping the rows of the pages before it, so the order must be
// the same from request to request. Each request here breaks the ties of
// the generated order another way (as a server may); the pages together
// must hold every row once.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "design/dbaccess/odbc_lib.h"
#include "design/generator/tpserver/stab_server.h"
#include "design/generator/tpserver/tests/server_fixture.h"
#include "platform/testing/testing.h"

namespace generator::tpserver {
namespace {

// The statement text of the C string pieces of an emitted region.
std::string Pieces(const std::string& region) {
  std::string text;
  std::istringstream in(region);
  for (std::string line; std::getline(in, line);) {
    const std::size_t open = line.find('"'), close = line.rfind('"');
    if (open != std::string::npos && close > open) text += line.substr(open + 1, close - open - 1);
  }
  return text;
}

class StabPaging : public testing::ServerTest {
 protected:
  platform::testing::OdbcTestEnv& odbc_ = platform::testing::OdbcTestEnv::ForThisProgram();
  platform::testing::TempDir dir_;
  design::ConnectionRecord record_;

  void SetUp() override {
    ServerTest::SetUp();
    d.job.ModulePrefix = "ol";
    d.job.gVsMainTable = "orders";
    d.job.JobKind = "S_TAB";
    // Orders listed with their customer, selected by the customer's id: the
    // criterion's column has the name of the main table's key column.
    Column("orders", "id", "A", "A", "4", "4");
    Column("orders", "cust_id", "A", "A", "4", "4");
    Column("orders", "item", "A", "A", "10", "10");
    Column("cust", "id", "A", "A", "4", "4");
    Key("orders", {"id"});
    Key("cust", {"id"});
    reader::UnityKeyRow u;
    u[reader::unitykey::SOURCE_TABLE] = "orders";
    u[reader::unitykey::KEY_COLUMN_1] = "cust_id";
    reader::RelTabRow r;
    r.table = "cust";
    r.unitykey_link = d.UnityKeyIndex.Append(u);
    d.RelTabIndex.Append(r);
    for (const auto& [t, c] : {std::pair{"cust", "id"}, {"orders", "id"}, {"orders", "item"}}) {
      reader::GridColRow g;
      g.table = t;
      g.column = c;
      g.coldef_link = d.GetColDefIndx(t, c);
      d.GridColIndex.Append(g);
    }
    reader::SelectRow crit;
    crit.v[reader::selcrit::SELECT_TYPE] = "!<";
    reader::ScreenField f = reader::testing::Field("tsel", "id", "I");
    f.coldef_link = d.GetColDefIndx("cust", "id");
    f.select_link = d.SelectIndex.Append(crit);
    d.ScreenFieldIndex.Append(f);

    const std::string file = (dir_.path() / "orders.db").string();
    { std::ofstream(file).flush(); }
    std::string user, password;
    ASSERT_EQ(design::ODBC_connect(record_, file, user, password), 0) << design::ODBC_getErrorText();
    Exec("CREATE TABLE cust (id CHAR(4))");
    Exec("CREATE TABLE orders (id CHAR(4), cust_id CHAR(4), item CHAR(10))");
    Exec("INSERT INTO cust VALUES ('C1')");
    Exec("INSERT INTO cust VALUES ('C2')");
    // Seven orders of two customers: most rows tie on the selection value.
    const char* orders[][2] = {{"O5", "C1"}, {"O1", "C1"}, {"O7", "C2"}, {"O3", "C1"},
                               {"O2", "C2"}, {"O6", "C1"}, {"O4", "C2"}};
    for (const auto& o : orders)
      Exec(std::string("INSERT INTO orders VALUES ('") + o[0] + "', '" + o[1] + "', 'item " + o[0] + "')");
  }
  void TearDown() override { design::ODBC_disconnect(record_); }

  void Exec(const std::string& sql, design::ResultArray* out = nullptr) {
    design::StatementDescriptor s;
    design::ResultArray result;
    std::string text = sql;
    EXPECT_GE(design::ODBC_execSQL(s, text, result), 0) << sql << ": " << design::ODBC_getErrorText();
    if (out != nullptr) *out = result;
  }

  // The items of the pages of `rows` rows, each page read by a request of
  // its own whose ties fall the other way than the one before.
  std::vector<std::string> PageThrough(const std::string& order_by, int rows) {
    std::string where = Pieces(STNTX12RSRVGetPage(S(), "WHERE"));
    where.replace(where.find('?'), 1, "'C0'");
    const std::string statement = "SELECT " + Pieces(STNTX12RSRVGetPage(S(), "SELECT")) + " FROM orders orders" +
                                  Pieces(STNTX12RSRVGetPage(S(), "FROM_REL")) + " WHERE " + where + " ORDER BY " +
                                  order_by;
    std::vector<std::string> items;
    for (int page = 1;; ++page) {
      design::ResultArray r;
      Exec(statement + (page % 2 == 0 ? ", orders.rowid DESC" : ", orders.rowid ASC"), &r);
      const int skip = (page - 1) * rows;
      if (skip >= r.UpperRow()) break;
      for (int n = skip + 1; n <= std::min(skip + rows, r.UpperRow()); ++n) items.emplace_back(r.Get(3, n));
    }
    std::sort(items.begin(), items.end());
    return items;
  }
};

TEST_F(StabPaging, PagesOfRowsWithEqualSelectionValuesHoldEveryRowOnce) {
  const std::vector<std::string> all = {"item O1", "item O2", "item O3", "item O4", "item O5", "item O6", "item O7"};
  const std::string order = Pieces(STNTX12RSRVGetPage(S(), "ORDERBY"));
  EXPECT_EQ(order, "cust.id, orders.id");
  for (int rows : {1, 2, 3, 5}) EXPECT_EQ(PageThrough(order, rows), all) << rows;
  // Sorted on the selection column alone, the pages lose and repeat rows.
  EXPECT_NE(PageThrough("cust.id", 3), all);
  // Without a key of the main table the read columns make the order.
  d.KeyTabIndex.Clear();
  Key("cust", {"id"});
  const std::string by_columns = Pieces(STNTX12RSRVGetPage(S(), "ORDERBY"));
  EXPECT_EQ(by_columns, "cust.id, orders.id, orders.item");
  for (int rows : {2, 3}) EXPECT_EQ(PageThrough(by_columns, rows), all) << rows;
}

}  // namespace
}  // namespace generator::tpserver
