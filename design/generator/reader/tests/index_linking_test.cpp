#include "design/generator/reader/index_linking.h"

#include <gtest/gtest.h>

#include "design/generator/reader/tests/index_builders.h"

namespace generator::reader {
namespace {

using testing::ColDef;
using testing::Field;
using testing::Row;

// Domains with their formats: a check-box domain, a date pattern without a
// named code, and the long date.
void AddDictionaryFormats(DesignIndexes& d) {
  d.DomainIndex.Append(testing::Domain("flag", "###"));
  d.FormatIndex.Append(testing::Format("###", "#"));
  d.DomainIndex.Append(testing::Domain("isodate", "ISO"));
  d.FormatIndex.Append(testing::Format("ISO", "yyyy-nn-dd gg:ii:ss"));
  d.DomainIndex.Append(testing::Domain("longdate", "LND"));
  d.FormatIndex.Append(testing::Format("LND", "DD.NN.YYYY"));
  d.DomainIndex.Append(testing::Domain("money", " crn "));
  for (const char* code : {"A", "B", "C"})
    d.LovIndex.Append(Row<lov::kCount>({{lov::LOV_TABLE_NAME, "colour"}, {lov::LOV_CODE, code}, {lov::VALUE_COUNT, "3"}}));
}

struct ScreenFieldCase {
  const char* name;
  const char* version;
  const char* job_kind;
  // The column.
  const char* data_type;
  const char* storage;
  const char* stored;
  const char* char_input;
  const char* domain;
  const char* lov_code;
  const char* lov_table = "";
  const char* validation = "";
  const char* existing = "N";
  const char* access_test = "";
  // The field's own input length.
  const char* field_length = "0";
  // Expected.
  const char* control;
  const char* check;
  const char* length;
  const char* format;
  const char* mask;
  const char* named = "";
  const char* list_size = "0";
  const char* protect = "N";
};

std::ostream& operator<<(std::ostream& os, const ScreenFieldCase& c) { return os << c.name; }

class ReaderLinkScreenFieldTest : public ::testing::TestWithParam<ScreenFieldCase> {};

TEST_P(ReaderLinkScreenFieldTest, DerivesTheFieldFromItsColumn) {
  const ScreenFieldCase& c = GetParam();
  DesignIndexes d;
  d.settings.TemplateVersion = c.version;
  d.job.JobKind = c.job_kind;
  d.job.gVsMainTable = "t";
  AddDictionaryFormats(d);
  d.ColDefIndex.Append(ColDef("other", "x"));
  d.ColDefIndex.Append(ColDef("T", "COL",
                              {{coldef::DATA_TYPE, c.data_type},
                               {coldef::STORAGE_TYPE, c.storage},
                               {coldef::CHAR_STORED, c.stored},
                               {coldef::CHAR_INPUT, c.char_input},
                               {coldef::DECIMALS, "0"},
                               {coldef::DOMAIN_NAME, c.domain},
                               {coldef::LOV_CODE, c.lov_code},
                               {coldef::LOV_TABLE_NAME, c.lov_table},
                               {coldef::VALIDATION, c.validation},
                               {coldef::EXISTING_RECORD, c.existing},
                               {coldef::ACCESS_TEST, c.access_test}}));
  ScreenField field = Field("t", "col", "I", c.field_length);
  field.range_side = "FROM";
  d.ScreenFieldIndex.Append(field);

  LinkScreenFields(d);

  const ScreenField& f = d.ScreenFieldIndex[1];
  EXPECT_EQ(f.coldef_link, 2);
  EXPECT_EQ(f.data_type, c.data_type);
  EXPECT_EQ(f.control_type, c.control);
  EXPECT_EQ(f.check_kind, c.check);
  EXPECT_EQ(f.input_length, c.length);
  EXPECT_EQ(f.format, c.format);
  EXPECT_EQ(f.input_mask, c.mask);
  EXPECT_EQ(f.named_format, c.named);
  EXPECT_EQ(f.list_size, c.list_size);
  EXPECT_EQ(f.protected_flag, c.protect);
  EXPECT_EQ(f.table, std::string(c.job_kind) == "S_TAB" ? "tsel" : "t");
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ReaderLinkScreenFieldTest,
    ::testing::Values(
        ScreenFieldCase{.name = "OneByteFlagIsACheckBox", .version = "VB4", .job_kind = "M_TAB", .data_type = "A",
                        .storage = "A", .stored = "1", .char_input = "1", .domain = "FLAG", .lov_code = "N",
                        .control = "CBOX", .check = "NONE", .length = "1", .format = "#", .mask = "#"},
        ScreenFieldCase{.name = "TimestampWithPatternIsAMaskedEdit", .version = "VB4", .job_kind = "M_TAB",
                        .data_type = "D", .storage = "T", .stored = "8", .char_input = "19", .domain = "isodate",
                        .lov_code = "N", .control = "MASK", .check = "NONE", .length = "19",
                        .format = "YYYY-MM-DD HH:NN:SS", .mask = "####-##-## ##:##:##"},
        ScreenFieldCase{.name = "WebTimestampStaysATextBox", .version = "VBS20", .job_kind = "M_TAB",
                        .data_type = "D", .storage = "T", .stored = "8", .char_input = "19", .domain = "isodate",
                        .lov_code = "N", .control = "TBOX", .check = "NONE", .length = "19",
                        .format = "YYYY-MM-DD HH:NN:SS", .mask = "####-##-## ##:##:##"},
        ScreenFieldCase{.name = "NamedDateFormatReplacesThePattern", .version = "VB432", .job_kind = "M_TAB",
                        .data_type = "D", .storage = "T", .stored = "8", .char_input = "10", .domain = "longdate",
                        .lov_code = "N", .control = "MASK", .check = "NONE", .length = "10", .format = "Long Date",
                        .mask = "", .named = "Long Date"},
        ScreenFieldCase{.name = "NamedCodeIgnoredForOlderTargets", .version = "VB4", .job_kind = "M_TAB",
                        .data_type = "D", .storage = "T", .stored = "8", .char_input = "10", .domain = "longdate",
                        .lov_code = "N", .control = "MASK", .check = "NONE", .length = "10", .format = "DD.MM.YYYY",
                        .mask = "##.##.####"},
        ScreenFieldCase{.name = "NamedNumberFormatKeepsThePattern", .version = "VB432", .job_kind = "M_TAB",
                        .data_type = "N", .storage = "I", .stored = "4", .char_input = "5", .domain = "money",
                        .lov_code = "N", .control = "TBOX", .check = "NONE", .length = "5", .format = "####0",
                        .mask = "", .named = "Currency"},
        ScreenFieldCase{.name = "OptionListIsOptionButtonsForNewTargets", .version = "VB432", .job_kind = "M_TAB",
                        .data_type = "A", .storage = "A", .stored = "1", .char_input = "1", .domain = "",
                        .lov_code = "O", .lov_table = "COLOUR", .control = "OPTB", .check = "NONE", .length = "1",
                        .format = "", .mask = "", .list_size = "3"},
        ScreenFieldCase{.name = "OptionListIsAComboForOlderTargets", .version = "VB4", .job_kind = "M_TAB",
                        .data_type = "A", .storage = "A", .stored = "1", .char_input = "1", .domain = "",
                        .lov_code = "O", .lov_table = "colour", .control = "COMB", .check = "LOV", .length = "1",
                        .format = "", .mask = "", .list_size = "3"},
        ScreenFieldCase{.name = "ListWhoseValuesWereNotRead", .version = "VBS20", .job_kind = "M_TAB",
                        .data_type = "A", .storage = "A", .stored = "2", .char_input = "2", .domain = "",
                        .lov_code = "Y", .lov_table = "size", .control = "COMB", .check = "LOV", .length = "2",
                        .format = "", .mask = "", .list_size = "0"},
        ScreenFieldCase{.name = "ValidationRuleAndStoredLengthOfText", .version = "VB4", .job_kind = "M_TAB",
                        .data_type = "A", .storage = "V", .stored = "25", .char_input = "30", .domain = "",
                        .lov_code = "N", .validation = "@t.col<>' '", .field_length = "12", .control = "TBOX",
                        .check = "IF", .length = "25", .format = "", .mask = ""},
        ScreenFieldCase{.name = "ExistenceCheck", .version = "VB4", .job_kind = "M_TAB", .data_type = "N",
                        .storage = "I", .stored = "2", .char_input = "4", .domain = "", .lov_code = "N",
                        .existing = "Y", .field_length = "3", .control = "TBOX", .check = "CHK", .length = "3",
                        .format = "###0", .mask = "###0"},
        ScreenFieldCase{.name = "EightByteFloatOverridesTheFieldLength", .version = "VB4", .job_kind = "M_TAB",
                        .data_type = "N", .storage = "F", .stored = "8", .char_input = "9", .domain = "",
                        .lov_code = "N", .field_length = "6", .control = "TBOX", .check = "NONE", .length = "22",
                        .format = "########0", .mask = "########0"},
        ScreenFieldCase{.name = "FourByteFloat", .version = "VB4", .job_kind = "M_TAB", .data_type = "N",
                        .storage = "F", .stored = "4", .char_input = "9", .domain = "", .lov_code = "N",
                        .control = "TBOX", .check = "NONE", .length = "13", .format = "########0",
                        .mask = "########0"},
        ScreenFieldCase{.name = "ProtectionRule", .version = "VB4", .job_kind = "M_TAB", .data_type = "N",
                        .storage = "I", .stored = "2", .char_input = "2", .domain = "", .lov_code = "N",
                        .access_test = "@t.x=1", .control = "TBOX", .check = "NONE", .length = "2", .format = "#0",
                        .mask = "#0", .protect = "Y"},
        ScreenFieldCase{.name = "SelectModuleIgnoresProtectionAndUsesTheRangeTable", .version = "VB4",
                        .job_kind = "S_TAB", .data_type = "N", .storage = "I", .stored = "2", .char_input = "2",
                        .domain = "", .lov_code = "N", .access_test = "@t.x=1", .control = "TBOX", .check = "NONE",
                        .length = "2", .format = "#0", .mask = "#0", .protect = "N"}),
    [](const ::testing::TestParamInfo<ScreenFieldCase>& info) { return std::string(info.param.name); });

TEST(ReaderLinkScreenFields, UnknownColumnKeepsWhatTheReaderGaveIt) {
  DesignIndexes d;
  d.job.JobKind = "S_TAB";
  d.job.gVsMainTable = "t";
  ScreenField f = Field("ghost", "col");
  f.range_side = "TO";
  d.ScreenFieldIndex.Append(f);
  d.RelTabIndex.Append(RelTabRow{"ghost"});
  LinkScreenFields(d);
  const ScreenField& g = d.ScreenFieldIndex[1];
  EXPECT_EQ(g.table, "ghost");
  EXPECT_EQ(g.coldef_link, 0);
  EXPECT_EQ(g.control_type, "");
  EXPECT_EQ(g.check_kind, "");
  EXPECT_EQ(g.format, "");
  EXPECT_EQ(g.list_size, "");
  EXPECT_EQ(d.RelTabIndex[1].save_flag, "Y");
}

TEST(ReaderLinkScreenFields, SaveFlagOfRelatedTables) {
  struct Case {
    std::vector<const char*> field_types;
    const char* save_flag;
  };
  for (const Case& c : {Case{{"V", "I"}, "Y"}, Case{{"I", "V"}, "Y"}, Case{{"V", "V"}, "N"}, Case{{}, ""}}) {
    DesignIndexes d;
    d.job.gVsMainTable = "orders";
    d.RelTabIndex.Append(RelTabRow{"customer"});
    for (const char* type : c.field_types) d.ScreenFieldIndex.Append(Field("customer", "name", type));
    d.ScreenFieldIndex.Append(Field("orders", "id", "I"));  // the main table saves itself
    LinkScreenFields(d);
    EXPECT_EQ(d.RelTabIndex[1].save_flag, c.save_flag) << ::testing::PrintToString(c.field_types);
  }
}

TEST(ReaderLinkKeyTabs, MainKeyPartsIsTheHighestPartFound) {
  DesignIndexes d;
  d.job.gVsMainTable = "orders";
  for (const char* c : {"a", "b", "d"}) d.ColDefIndex.Append(ColDef("orders", c));
  d.AddKeyColumn("orders", "a", "1");
  d.AddKeyColumn("orders", "b", "2");
  d.AddKeyColumn("orders", "d", "4");
  d.AddKeyColumn("orders", "ghost", "5");
  d.AddKeyColumn("site", "a", "1");  // not the main table
  SetDesignIndexes(d);
  EXPECT_EQ(d.job.gViMainKeyParts, 4);
  EXPECT_EQ(d.KeyTabIndex[1].coldef_links, (std::array<int, 9>{1, 2, 0, 3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(d.KeyTabIndex[2].coldef_links[0], 0);
}

TEST(ReaderSetDesignIndexes, LinksEveryIndexToTheRowsItNames) {
  DesignIndexes d;
  d.job.gVsMainTable = "orders";
  d.ModuleDefIndex.Append(Row<moddef::kCount>({{moddef::MODULE_NAME, "ordmod"}}));
  d.ModuleDefIndex.Append(Row<moddef::kCount>({{moddef::MODULE_NAME, "custsel"}}));
  d.TabDefIndex.Append(TabDefRow{Row<tabdef::kCount>({{tabdef::TABLE_NAME, "orders"}})});
  d.TabDefIndex.Append(TabDefRow{Row<tabdef::kCount>({{tabdef::TABLE_NAME, "customer"}})});
  d.TabDefIndex.Append(TabDefRow{Row<tabdef::kCount>({{tabdef::TABLE_NAME, "country"}})});
  d.ColDefIndex.Append(ColDef("orders", "cust_id", {{coldef::DATA_TYPE, "N"}, {coldef::CHAR_INPUT, "6"}, {coldef::DECIMALS, "0"}}));
  d.ColDefIndex.Append(ColDef("customer", "name", {{coldef::DATA_TYPE, "A"}, {coldef::CHAR_INPUT, "30"}}));
  d.UnityKeyIndex.Append(Row<unitykey::kCount>({{unitykey::SOURCE_TABLE, "orders"}, {unitykey::TARGET_TABLE, "customer"}}));
  d.UnityKeyIndex.Append(Row<unitykey::kCount>({{unitykey::SOURCE_TABLE, "customer"}, {unitykey::TARGET_TABLE, "country"}}));
  d.AddRelTab("customer", "");
  d.AddRelTab("country", "customer");
  d.AddRelTab("ghost", "");
  d.ChildTabIndex.Append(ChildTabRow{"customer"});
  d.MainColIndex.Append(MainColRow{"orders", "cust_id"});
  d.DefvalIndex.Append(DefvalRow{"orders", "cust_id"});
  d.DelTestIndex.Append(DelTestRow{"orders", "cust_id"});
  d.AddPropColumn("customer", "name");
  d.AddPropColumn("ghost", "x");
  d.CmdFuncIndex.Append(CmdFuncRow{Row<cmdfunc::kCount>({{cmdfunc::MODULE_OR_PANEL, "custsel"}})});
  d.CalledModuleIndex.Append(CalledModuleRow{Row<extsub::kCount>({{extsub::MODULE_TO_CALL, "custsel"}})});
  d.CallingModuleIndex.Append(CallingModuleRow{"ordmod"});
  d.DeliDataIndex.Append(DeliDataRow{Row<deli::kCount>({{deli::CALLED_MODULE, "custsel"},
                                                        {deli::SENDING_TABLE, "orders"},
                                                        {deli::SENDING_COLUMN, "cust_id"}})});
  d.RetuDataIndex.Append(RetuDataRow{Row<retu::kCount>({{retu::CALLED_MODULE, "custsel"},
                                                        {retu::RECEIVING_TABLE, "customer"},
                                                        {retu::RECEIVING_COL, "name"}})});
  d.SelectIndex.Append(SelectRow{Row<selcrit::kCount>({{selcrit::TABLE_NAME, "customer"}, {selcrit::COLUMN_NAME, "name"}})});
  d.GridColIndex.Append(GridColRow{"customer", "name", "1", " 4", "Name"});
  d.GridColIndex.Append(GridColRow{"orders", "cust_id", "2", " 11", "Customer no."});
  d.GridColIndex.Append(GridColRow{"ghost", "x", "3", " 2", "Gh"});

  SetDesignIndexes(d);

  EXPECT_EQ(d.RelTabIndex[1].tabdef_link, 2);
  EXPECT_EQ(d.RelTabIndex[1].unitykey_link, 1);  // from the main table
  EXPECT_EQ(d.RelTabIndex[2].tabdef_link, 3);
  EXPECT_EQ(d.RelTabIndex[2].unitykey_link, 2);  // from the intermediate table
  EXPECT_EQ(d.RelTabIndex[3].tabdef_link, 0);
  EXPECT_EQ(d.ChildTabIndex[1].tabdef_link, 2);
  EXPECT_EQ(d.MainColIndex[1].coldef_link, 1);
  EXPECT_EQ(d.MainColIndex[1].format, "#####0");
  EXPECT_EQ(d.DefvalIndex[1].coldef_link, 1);
  EXPECT_EQ(d.DelTestIndex[1].coldef_link, 1);
  EXPECT_EQ(d.PropColIndex[1].coldef_link, 2);
  EXPECT_EQ(d.PropColIndex[1].tabdef_link, 2);
  EXPECT_EQ(d.PropColIndex[2].coldef_link, 0);
  EXPECT_EQ(d.CmdFuncIndex[1].moddef_link, 2);
  EXPECT_EQ(d.CalledModuleIndex[1].moddef_link, 2);
  EXPECT_EQ(d.CallingModuleIndex[1].moddef_link, 1);
  EXPECT_EQ(d.DeliDataIndex[1].moddef_link, 2);
  EXPECT_EQ(d.DeliDataIndex[1].coldef_link, 1);
  EXPECT_EQ(d.RetuDataIndex[1].coldef_link, 2);
  EXPECT_EQ(d.SelectIndex[1].coldef_link, 2);
  // Grid columns: the heading length grows to the input length, never shrinks.
  EXPECT_EQ(d.GridColIndex[1].heading_len, "30");
  EXPECT_EQ(d.GridColIndex[1].data_type, "A");
  EXPECT_EQ(d.GridColIndex[2].heading_len, " 11");
  EXPECT_EQ(d.GridColIndex[2].format, "#####0");
  EXPECT_EQ(d.GridColIndex[3].coldef_link, 0);
  EXPECT_EQ(d.GridColIndex[3].heading_len, " 2");
}

}  // namespace
}  // namespace generator::reader
