#include "design/generator/reader/design_indexes.h"

#include <gtest/gtest.h>

#include "design/generator/reader/tests/index_builders.h"

namespace generator::reader {
namespace {

using testing::ColDef;
using testing::Field;
using testing::Row;

std::vector<std::string> Names(const Index<std::string>& list) { return {list.begin(), list.end()}; }

std::vector<std::string> Pairs(const Index<TableColumn>& list) {
  std::vector<std::string> out;
  for (const TableColumn& r : list) out.push_back(r.table + "." + r.column);
  return out;
}

TEST(ReaderDesignIndexLookups, EmptyIndexesFindNothingAndDuplicateKeysFindTheFirstRow) {
  DesignIndexes d;
  EXPECT_EQ(d.GetColDefIndx("emp", "salary"), 0);
  EXPECT_EQ(d.GetModuleDefIndx("m"), 0);
  EXPECT_EQ(d.GetUnityKeyIndx("a", "b"), 0);
  d.ColDefIndex.Append(ColDef("dept", "deptno"));
  d.ColDefIndex.Append(ColDef("emp", "salary"));
  d.ColDefIndex.Append(ColDef("emp", "salary", {{coldef::DATA_TYPE, "N"}}));
  EXPECT_EQ(d.GetColDefIndx("emp", "salary"), 2);
}

TEST(ReaderDesignIndexLookups, CaseAndBlankRulesOfEachKey) {
  DesignIndexes d;
  d.ColDefIndex.Append(ColDef("emp", "salary"));
  d.ScreenFieldIndex.Append(Field("emp", "salary"));
  d.TabDefIndex.Append(TabDefRow{Row<tabdef::kCount>({{tabdef::TABLE_NAME, "emp"}})});
  d.ModuleDefIndex.Append(Row<moddef::kCount>({{moddef::MODULE_NAME, "empmod"}}));
  d.DomainIndex.Append(testing::Domain("amount", "FXN"));
  d.FormatIndex.Append(testing::Format("Fxn", "0.00"));
  d.LovIndex.Append(Row<lov::kCount>({{lov::LOV_TABLE_NAME, "country"}}));
  d.UnityKeyIndex.Append(Row<unitykey::kCount>({{unitykey::SOURCE_TABLE, "emp"}, {unitykey::TARGET_TABLE, "dept"}}));
  d.CmdFuncIndex.Append(CmdFuncRow{Row<cmdfunc::kCount>({{cmdfunc::PROG_FUNC_NR, "3  "}})});
  d.ModMessIndex.Append({"05 ", "text", "W"});
  d.RelTabIndex.Append(RelTabRow{"dept"});
  d.KeyTabIndex.Append(KeyTabRow{"emp"});
  d.ChildTabIndex.Append(ChildTabRow{"proj"});
  d.DefvalIndex.Append(DefvalRow{"emp", "salary"});
  d.PropColIndex.Append(PropColRow{"emp", "salary"});

  // Upper-cased comparisons.
  EXPECT_EQ(d.GetColDefIndx("EMP", "Salary"), 1);
  EXPECT_EQ(d.GetTabDefIndx("Emp"), 1);
  EXPECT_EQ(d.GetModuleDefIndx("EMPMOD"), 1);
  EXPECT_EQ(d.GetDomainIndx("AMOUNT"), 1);
  EXPECT_EQ(d.GetFormatIndx("fxn"), 1);
  EXPECT_EQ(d.GetLovIndx("COUNTRY"), 1);
  EXPECT_EQ(d.GetUnityKeyIndx("EMP", "Dept"), 1);
  EXPECT_EQ(d.GetColDefIndx("emp ", "salary"), 0);  // no trimming
  // Trimmed comparisons.
  EXPECT_EQ(d.GetCmdFuncIndx(" 3"), 1);
  EXPECT_EQ(d.GetModMessIndx("05"), 1);
  EXPECT_EQ(d.GetModMessIndx("5"), 0);
  // Exact comparisons.
  EXPECT_EQ(d.GetScreenFieldIndx("EMP", "salary"), 0);
  EXPECT_EQ(d.GetScreenFieldIndx("emp", "salary"), 1);
  EXPECT_EQ(d.GetRelTabIndx("DEPT"), 0);
  EXPECT_EQ(d.GetRelTabIndx("dept"), 1);
  EXPECT_EQ(d.GetKeyTabIndx("emp"), 1);
  EXPECT_EQ(d.GetChildTabIndx("Proj"), 0);
  EXPECT_EQ(d.GetDefvalIndx("emp", "salary"), 1);
  EXPECT_EQ(d.GetPropColIndx("emp", "SALARY"), 0);
}

TEST(ReaderDesignIndexAdders, TableListsSkipTheMainTableScreenTablesAndRepeats) {
  DesignIndexes d;
  d.job.gVsMainTable = "orders";
  d.AddScreenTable("ORDERS");
  d.AddScreenTable("Customer");
  d.AddScreenTable("customer");
  d.AddRefTable("Orders");
  d.AddRefTable("CUSTOMER");
  d.AddRefTable("Site");
  d.AddRefTable("site");
  d.AddRefTable("vehicle");
  EXPECT_EQ(Names(d.ScreenTableList), (std::vector<std::string>{"customer"}));
  EXPECT_EQ(Names(d.RefTableList), (std::vector<std::string>{"site", "vehicle"}));

  // A table that came in as referenced before it became a screen table.
  d.ScreenTableList.Append("vehicle");
  d.PurgeRefTables();
  EXPECT_EQ(Names(d.RefTableList), (std::vector<std::string>{"site"}));
  d.ScreenTableList.Append("site");
  d.PurgeRefTables();
  EXPECT_TRUE(d.RefTableList.Empty());
}

TEST(ReaderDesignIndexAdders, ColumnsKeysPropertiesAndRelatedTables) {
  DesignIndexes d;
  d.job.gVsMainTable = "orders";
  d.ScreenFieldIndex.Append(Field("orders", "ord_id"));
  d.AddRefColumn("ORDERS", "ORD_ID");  // a screen field
  d.AddRefColumn("Customer", "Name");
  d.AddRefColumn("customer", "name");
  EXPECT_EQ(Pairs(d.RefColIndex), (std::vector<std::string>{"customer.name"}));

  d.AddKeyColumn("ORDERS", "ORD_ID", "1");
  d.AddKeyColumn("orders", "LINE", "2");
  d.AddKeyColumn("orders", "other", "10");
  d.AddKeyColumn("site", "x", "0");
  ASSERT_EQ(d.KeyTabIndex.Count(), 2);
  EXPECT_EQ(d.KeyTabIndex[1].columns[0], "ord_id");
  EXPECT_EQ(d.KeyTabIndex[1].columns[1], "line");
  EXPECT_EQ(d.KeyTabIndex[1].columns[2], "");
  EXPECT_EQ(d.KeyTabIndex[2].table, "site");  // the row exists without a key column
  EXPECT_EQ(d.KeyTabIndex[2].columns[0], "");

  d.AddPropColumn("  wolk_constant ", "x");
  d.AddPropColumn("Orders", "Total");
  d.AddPropColumn("orders", "total");
  ASSERT_EQ(d.PropColIndex.Count(), 1);
  EXPECT_EQ(d.PropColIndex[1].table, "orders");
  EXPECT_EQ(d.PropColIndex[1].column, "total");
  EXPECT_EQ(d.PropColIndex[1].new_flag, "N");

  d.AddRelTab("CUSTOMER", "   ");
  d.AddRelTab("Country", "Customer");
  d.AddRelTab("country", "");
  ASSERT_EQ(d.RelTabIndex.Count(), 2);
  EXPECT_EQ(d.RelTabIndex[1].level, "1");
  EXPECT_EQ(d.RelTabIndex[1].interm_table, "");
  EXPECT_EQ(d.RelTabIndex[2].table, "country");
  EXPECT_EQ(d.RelTabIndex[2].level, "2");
  EXPECT_EQ(d.RelTabIndex[2].interm_table, "customer");
  // Only the intermediate table of the level-2 row is referenced.
  EXPECT_EQ(Names(d.RefTableList), (std::vector<std::string>{"customer"}));
  d.AddRelTab("site", "Orders");  // an intermediate main table is not referenced
  EXPECT_EQ(Names(d.RefTableList), (std::vector<std::string>{"customer"}));
}

struct ColumnRefCase {
  const char* rule;
  std::vector<std::string> columns;  // registered table.column pairs
  std::vector<std::string> tables;   // registered referenced tables
};

class ReaderParseColumnRefsTest : public ::testing::TestWithParam<ColumnRefCase> {};

TEST_P(ReaderParseColumnRefsTest, RegistersEachReference) {
  DesignIndexes d;
  d.job.gVsMainTable = "main";
  d.ParseColumnRefs("dept", GetParam().rule, "", 0);
  EXPECT_EQ(Pairs(d.RefColIndex), GetParam().columns);
  EXPECT_EQ(Names(d.RefTableList), GetParam().tables);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ReaderParseColumnRefsTest,
    ::testing::Values(ColumnRefCase{"salary > 0", {}, {}},
                      ColumnRefCase{"@emp.salary=100", {"emp.salary"}, {"emp"}},
                      ColumnRefCase{"@salary=100", {"dept.salary"}, {"dept"}},
                      ColumnRefCase{"@EMP.Salary>0&@bonus<5", {"emp.salary", "dept.bonus"}, {"emp", "dept"}},
                      // A blank before the operator belongs to the column.
                      ColumnRefCase{"@emp.salary =1", {"emp.salary "}, {"emp"}},
                      // At the end of the text the column is the rest of it.
                      ColumnRefCase{"x=@site.site_id", {"site.site_id"}, {"site"}},
                      // A second dot makes the table part hold the first.
                      ColumnRefCase{"@a.b.c/2", {"a.b.c"}, {"a.b"}},
                      // The main table is no referenced table, its column is.
                      ColumnRefCase{"@main.total!0", {"main.total"}, {}}));

TEST(ReaderDesignIndexAdders, DefaultValueReferenceIsStoredInItsRow) {
  DesignIndexes d;
  d.DefvalIndex.Append(DefvalRow{"orders", "site_id"});
  d.ParseColumnRefs("orders", "@Site.Site_Id", "DEFVAL", 1);
  EXPECT_EQ(d.DefvalIndex[1].source_table, "site");
  EXPECT_EQ(d.DefvalIndex[1].source_column, "site_id");
  d.ParseColumnRefs("orders", "TODAY", "DEFVAL", 1);  // no reference: unchanged
  EXPECT_EQ(d.DefvalIndex[1].source_table, "site");
}

TEST(ReaderRelatedTableSlots, FreeSlotsAreNamedInOrderUntilNoneIsLeft) {
  DesignIndexes d;
  EXPECT_EQ(d.GetFreeRelTabSlot(), "SR01");
  for (int i = 1; i < 98; ++i) d.OldRelTabSlots[static_cast<size_t>(i)].slot_name = "SR";
  EXPECT_EQ(d.GetFreeRelTabSlot(), "SR99");
  EXPECT_EQ(d.OldRelTabSlots[98].table, "");
  EXPECT_EQ(d.GetFreeRelTabSlot(), "??");
}

TEST(ReaderResetDesignIndexes, EmptiesEverythingAJobSetsAndKeepsTheRunSettings) {
  DesignIndexes d;
  d.settings.TemplateVersion = "VB432";
  d.job = {"ORDERS", "ord", "M_TAB", "orders", "ORDERS_LONG", "Y", "FORWARD", 3, "ORD", "PF", "orders"};
  d.ColDefIndex.Append(ColDef("orders", "id"));
  d.CommonTextList.Append({"k", "t"});
  d.ScreenTableList.Append("x");
  d.ExtFormFlags(3) = "Y";
  d.OldCmdButtonFlags(8) = "I";
  d.ExtFormCaptions[1] = {"Address", "Delivery address"};
  d.GetFreeRelTabSlot();
  int hook_calls = 0;
  RegisterJobReset([&] { ++hook_calls; });

  ResetDesignIndexes(d);
  ClearJobResets();

  EXPECT_EQ(hook_calls, 1);
  EXPECT_EQ(d.settings.TemplateVersion, "VB432");
  EXPECT_EQ(d.job.ModulePrefix, "");
  EXPECT_EQ(d.job.gVsMainTable, "");
  EXPECT_EQ(d.job.JobKind, "");
  EXPECT_EQ(d.job.gViMainKeyParts, 0);
  EXPECT_TRUE(d.ColDefIndex.Empty());
  EXPECT_TRUE(d.CommonTextList.Empty());
  EXPECT_TRUE(d.ScreenTableList.Empty());
  EXPECT_EQ(d.ExtFormFlags(3), "N");
  EXPECT_EQ(d.OldCmdButtonFlags(8), "N");
  EXPECT_EQ(d.ExtFormCaptions[1].border_label, "");
  EXPECT_EQ(d.OldRelTabSlots[0].slot_name, "FREESLOT");
}

TEST(ReaderDesignIndexText, NumbersAsTheDesignToolsReadThem) {
  EXPECT_EQ(TextToInt(" 12"), 12);
  EXPECT_EQ(TextToInt("-3x"), -3);
  EXPECT_EQ(TextToInt("abc"), 0);
  EXPECT_EQ(TextToInt(""), 0);
  EXPECT_EQ(TextToInt("99999999999"), 32767);
  EXPECT_EQ(NumberText(8), " 8");
  EXPECT_EQ(NumberText(-1), "-1");
}

}  // namespace
}  // namespace generator::reader
