// The old-information blocks: the lines written from a design, read back by
// the next run, and the faults of the reading.
#include "design/generator/mtab/old_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::mtab {
namespace {

using reader::DesignIndexes;
using reader::ScreenField;

ScreenField Field(std::string table, std::string column, std::string control, std::string panel, std::string type,
                  std::string length) {
  ScreenField f;
  f.table = std::move(table);
  f.column = std::move(column);
  f.control_name = std::move(control);
  f.ext_form = std::move(panel);
  f.field_type = std::move(type);
  f.visible = "Y";
  f.control_type = "TBOX";
  f.data_type = "A";
  f.check_kind = "NONE";
  f.protected_flag = "N";
  f.editable = "Y";
  f.input_length = std::move(length);
  return f;
}

// The made-up module of the writer's worked example: customer with cust_no
// and cust_name, the related table country in slot SR01 read directly and
// not saved, the child table order_head without a long name, extended form 1
// and command buttons 1 and 2 in use.
void WorkedExample(DesignIndexes& d) {
  d.job.CurrentModule = "CUSTOMER";
  d.ScreenFieldIndex.Append(Field("customer", "cust_no", "customer_cust_no", "0", "I", "6"));
  d.ScreenFieldIndex.Append(Field("customer", "cust_name", "customer_cust_name", "0", "I", "30"));
  reader::TabDefRow country, order_head;
  country.v[reader::tabdef::TABLE_NAME] = "COUNTRY";
  order_head.v[reader::tabdef::TABLE_NAME] = "ORDER_HEAD";
  order_head.v[reader::tabdef::TABLE_NAME_LONG] = "   ";
  reader::RelTabRow rel;
  rel.table = "country";
  rel.slot = "SR01";
  rel.level = "1";
  rel.save_flag = "N";
  rel.tabdef_link = d.TabDefIndex.Append(country);
  d.RelTabIndex.Append(rel);
  reader::ChildTabRow child;
  child.table = "order_head";
  child.tabdef_link = d.TabDefIndex.Append(order_head);
  d.ChildTabIndex.Append(child);
  d.ExtFormFlags(1) = "Y";
  d.CmdButtonFlags(1) = "Y";
  d.CmdButtonFlags(2) = "Y";
}

std::string Emit(const DesignIndexes& d, const std::string& version, const std::string& mode) {
  std::string trace;
  return EditDeclareOldInfo(d, version, mode, trace);
}

TEST(OldInfoWriter, TheWorkedExampleOfEveryBlock) {
  DesignIndexes d;
  WorkedExample(d);
  EXPECT_EQ(Emit(d, "VB432", "FIELDS"),
            "'customer|cust_no|customer_cust_no|0|I|Y|TBOX|A|NONE|N|Y|6|NONE|NONE|NONE|\r\n"
            "'customer|cust_name|customer_cust_name|0|I|Y|TBOX|A|NONE|N|Y|30|NONE|NONE|NONE|");
  EXPECT_EQ(Emit(d, "VB432", "RELTAB"), "'SR01|country|1|N|country|");
  EXPECT_EQ(Emit(d, "VB432", "SUBRELTAB"), "'order_head|order_head|");
  EXPECT_EQ(Emit(d, "VB432", "EXTFORMS"), "'Y|N|N|N|N|N|N|N|");
  EXPECT_EQ(Emit(d, "VB432", "CMDBUTTNS"), "'Y|Y|N|N|N|N|N|N|");
}

TEST(OldInfoWriter, VersionsValuesAndModes) {
  DesignIndexes d;
  WorkedExample(d);
  ScreenField& f = d.ScreenFieldIndex[1];
  f.format = "dd-mm-yyyy";
  f.input_mask = "##-##-####";
  f.named_format = "Short Date";
  f.check_kind = "";  // written like "NONE"
  // VB4 and older versions: 14 values, no named format.
  EXPECT_EQ(platform::SplitLines(Emit(d, "VB4", "FIELDS"))[0],
            "'customer|cust_no|customer_cust_no|0|I|Y|TBOX|A|NONE|N|Y|6|\"dd-mm-yyyy\"|\"##-##-####\"|");
  EXPECT_EQ(SplitOldInfoLine(platform::SplitLines(Emit(d, "VB3", "FIELDS"))[0]).size(), 14u);
  EXPECT_EQ(platform::SplitLines(Emit(d, "VB432", "FIELDS"))[0],
            "'customer|cust_no|customer_cust_no|0|I|Y|TBOX|A|NONE|N|Y|6|\"dd-mm-yyyy\"|\"##-##-####\"|"
            "\"Short Date\"|");
  // A long table name is written untrimmed.
  d.TabDefIndex[1].v[reader::tabdef::TABLE_NAME_LONG] = "COUNTRIES ";
  EXPECT_EQ(Emit(d, "VB4", "RELTAB"), "'SR01|country|1|N|COUNTRIES |");
  // "I" (being added in this run) and any value but "N" are written "Y".
  d.ExtFormFlags(3) = "I";
  d.CmdButtonFlags(8) = "?";
  EXPECT_EQ(Emit(d, "VB4", "EXTFORMS"), "'Y|N|Y|N|N|N|N|N|");
  EXPECT_EQ(Emit(d, "VB4", "CMDBUTTNS"), "'Y|Y|N|N|N|N|N|Y|");
  // Modes are compared exactly; every call leaves its trace line.
  std::string trace;
  EXPECT_EQ(EditDeclareOldInfo(d, "VB4", "fields", trace), "");
  EXPECT_EQ(EditDeclareOldInfo(d, "VB4", "RELTAB", trace), "'SR01|country|1|N|COUNTRIES |");
  EXPECT_EQ(trace, "\r\nEditDeclareOldInfo, Mode 'fields'\r\nEditDeclareOldInfo, Mode 'RELTAB'");
  // Empty indexes give empty texts.
  DesignIndexes empty;
  for (const char* mode : {"FIELDS", "RELTAB", "SUBRELTAB"}) EXPECT_EQ(Emit(empty, "VB432", mode), "") << mode;
  EXPECT_EQ(Emit(empty, "VB432", "EXTFORMS"), "'N|N|N|N|N|N|N|N|");
}

TEST(OldInfoLines, SplittingSkipsTheFirstCharacterAndTextAfterTheLastBar) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitOldInfoLine("'a|b||c|rest"), (V{"a", "b", "", "c"}));
  EXPECT_EQ(SplitOldInfoLine("xa|"), (V{"a"}));
  EXPECT_EQ(SplitOldInfoLine("'no bar"), V{});
  EXPECT_EQ(SplitOldInfoLine(""), V{});
  EXPECT_EQ(SplitOldInfoLine("|a|"), (V{"a"}));
}

TEST(OldInfoLines, EntryNumbersSizeTheTables) {
  OldInfoTables old;
  ASSERT_TRUE(ReadOldField(old, "'a|b|", 1));
  ASSERT_TRUE(ReadOldField(old, "'c|d|", 3));  // grows to 3, keeps 1
  ASSERT_EQ(old.OldFieldTable.Count(), 3);
  EXPECT_EQ(old.OldFieldTable[1].TABLE_NAME, "a");
  EXPECT_EQ(old.OldFieldTable[2], OldField{});
  EXPECT_EQ(old.OldFieldTable[3].COLUMN_NAME, "d");
  ASSERT_TRUE(ReadOldField(old, "'e|", 2));  // entry 2 made afresh, the table ends there
  ASSERT_EQ(old.OldFieldTable.Count(), 2);
  EXPECT_EQ(old.OldFieldTable[2].TABLE_NAME, "e");
  ASSERT_TRUE(ReadOldField(old, "'f|g|", 1));  // a new block
  ASSERT_EQ(old.OldFieldTable.Count(), 1);
  ReadOldChildTab(old, "'x|X LONG|", 2);
  ASSERT_EQ(old.OldChildTabList.Count(), 2);
  EXPECT_EQ(old.OldChildTabList[2], "x");
  ReadOldProp(old, "'t|c|d|e|", 1);
  EXPECT_EQ(old.OldPropTable[1], (OldProp{"t", "c", "d"}));
}

// A control module on disk, read back by GetOldInfoMTAB.
class OldInfoFileTest : public ::testing::Test {
 protected:
  platform::testing::TempDir dir;
  platform::testing::ScopedEnv drive{"PRAVIK_DRIVE_C", dir.path().string()};
  DesignIndexes d;
  OldInfoTables old;

  OldInfoFileTest() { d.job.ModulePrefix = "cust"; }

  void WriteFile(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream(dir.path() / name, std::ios::binary) << platform::JoinCrlf(lines);
  }
  std::string Get(const std::string& mode = "OLD") { return GetOldInfoMTAB(mode, "C:\\", d, old); }
  std::string Path() const { return "C:\\custC.BAS"; }
  static std::vector<std::string> Block(OldInfoKind kind, const std::string& text) {
    std::vector<std::string> lines{"'(* " + BeginMarker(kind) + " *)"};
    lines.push_back(text);  // as the insert handler writes it: the text and a line end
    lines.push_back("'(* " + EndMarker(kind) + " *)");
    return lines;
  }
  // A control module whose five blocks hold what the writer gives for `src`.
  void WriteControlModule(const DesignIndexes& src, const std::string& version) {
    std::vector<std::string> lines{"Attribute VB_Name = \"custc\"", "Option Explicit"};
    for (auto [kind, mode] :
         {std::pair{OldInfoKind::RelTab, "RELTAB"}, std::pair{OldInfoKind::Fields, "FIELDS"},
          std::pair{OldInfoKind::ExtForms, "EXTFORMS"}, std::pair{OldInfoKind::CmdButtons, "CMDBUTTNS"},
          std::pair{OldInfoKind::SubRelTab, "SUBRELTAB"}}) {
      for (const std::string& l : Block(kind, Emit(src, version, mode))) lines.push_back(l);
    }
    lines.push_back("Sub custc_Calculate()");
    lines.push_back("End Sub");
    WriteFile("custC.BAS", lines);
  }
  void ExpectReset() {
    for (int n = 1; n <= 8; ++n) {
      EXPECT_EQ(d.OldExtFormFlags(n), "N");
      EXPECT_EQ(d.OldCmdButtonFlags(n), "N");
    }
    for (const auto& slot : d.OldRelTabSlots) EXPECT_EQ(slot.slot_name, "FREESLOT");
    EXPECT_EQ(old.OldFieldTable.Count(), 0);
    EXPECT_EQ(old.OldChildTabList.Count(), 0);
  }
};

OldField AsOld(const ScreenField& f, bool named, bool count) {
  return {f.table,
          f.column,
          f.control_name,
          f.ext_form,
          f.field_type,
          f.visible,
          f.control_type,
          f.data_type,
          f.check_kind == "NONE" ? "" : f.check_kind,
          f.protected_flag,
          f.editable,
          f.input_length,
          f.format,
          f.input_mask,
          named ? f.named_format : "",
          count ? f.list_size : ""};
}

TEST_F(OldInfoFileTest, EveryBlockRoundTripsWithBothVersions) {
  for (const char* version : {"VB4", "VB432"}) {
    SCOPED_TRACE(version);
    DesignIndexes src;
    WorkedExample(src);
    ScreenField date = Field("customer", "birth", "customer_birth", "1", "I", "10");
    date.control_type = "MASK";
    date.data_type = "D";
    date.check_kind = "IF";
    date.protected_flag = "Y";
    date.format = "DD-MM-YYYY";
    date.input_mask = "##-##-####";
    date.named_format = "Short Date";
    src.ScreenFieldIndex.Append(date);
    ScreenField shown = Field("country", "co_name", "country_co_name", "0", "V", "20");
    shown.editable = "N";
    shown.visible = "N";
    src.ScreenFieldIndex.Append(shown);
    reader::RelTabRow level2;
    level2.table = "region";
    level2.slot = "SR12";
    level2.level = "2";
    level2.save_flag = "";
    src.RelTabIndex.Append(level2);
    reader::ChildTabRow second;
    second.table = "invoice";
    src.ChildTabIndex.Append(second);
    src.ExtFormFlags(8) = "I";
    src.CmdButtonFlags(5) = "Y";
    WriteControlModule(src, version);

    ASSERT_EQ(Get(), "");
    ASSERT_EQ(old.OldFieldTable.Count(), 4);
    const bool vb432 = std::string(version) == "VB432";
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(old.OldFieldTable[n], AsOld(src.ScreenFieldIndex[n], vb432, false)) << n;
    EXPECT_EQ(old.OldFieldTable[3].FieldFormat, "DD-MM-YYYY");
    EXPECT_EQ(old.OldFieldTable[3].ValidationKind, "IF");
    EXPECT_EQ(d.OldRelTabSlots[0].slot_name, "SR01");
    EXPECT_EQ(d.OldRelTabSlots[0].table, "country");
    EXPECT_EQ(d.OldRelTabSlots[0].level, "1");
    EXPECT_EQ(d.OldRelTabSlots[0].flag, "N");
    EXPECT_EQ(d.OldRelTabSlots[11].slot_name, "SR12");
    EXPECT_EQ(d.OldRelTabSlots[11].table, "region");
    EXPECT_EQ(d.OldRelTabSlots[11].level, "2");
    int used = 0;
    for (const auto& slot : d.OldRelTabSlots) used += slot.slot_name != "FREESLOT";
    EXPECT_EQ(used, 2);
    ASSERT_EQ(old.OldChildTabList.Count(), 2);
    EXPECT_EQ(old.OldChildTabList[1], "order_head");
    EXPECT_EQ(old.OldChildTabList[2], "invoice");
    std::string ext, cmd;
    for (int n = 1; n <= 8; ++n) {
      ext += d.OldExtFormFlags(n);
      cmd += d.OldCmdButtonFlags(n);
    }
    EXPECT_EQ(ext, "YNNNNNNY");  // "I" was written "Y"
    EXPECT_EQ(cmd, "YYNNYNNN");
  }
}

TEST_F(OldInfoFileTest, AWebLayoutLineOfSixteenValues) {
  ScreenField f = Field("customer", "cu_country", "FxCUSTOMERxCU_COUNTRY", "2", "I", "3");
  f.control_type = "COMB";
  f.check_kind = "LOV";
  f.list_size = "15";
  f.format = "!";
  const std::string line = OldInfoFieldLine(f, FieldValues::Sixteen);
  EXPECT_EQ(line, "'customer|cu_country|FxCUSTOMERxCU_COUNTRY|2|I|Y|COMB|A|LOV|N|Y|3|\"!\"|NONE|NONE|15|");
  WriteFile("custC.BAS", Block(OldInfoKind::Fields, line + "\r\n" + OldInfoFieldLine(f, FieldValues::Fifteen)));
  ASSERT_EQ(Get(), "");
  ASSERT_EQ(old.OldFieldTable.Count(), 2);
  EXPECT_EQ(old.OldFieldTable[1], AsOld(f, true, true));
  EXPECT_EQ(old.OldFieldTable[2].ListValueCount, "");
}

TEST_F(OldInfoFileTest, EveryLineOfABlockIsAnEntryTheEmptyLineOfAnEmptyIndexToo) {
  // What the writer leaves for a module without related tables, child tables,
  // fields, extended forms and buttons: one empty line per block.
  DesignIndexes src;
  WriteControlModule(src, "VB432");
  ASSERT_EQ(Get(), "");
  // The empty related-table line takes slot 99 with empty values.
  for (int n = 1; n <= 98; ++n) EXPECT_EQ(d.OldRelTabSlots[n - 1].slot_name, "FREESLOT") << n;
  EXPECT_EQ(d.OldRelTabSlots[98].slot_name, "");
  EXPECT_EQ(d.OldRelTabSlots[98].table, "");
  EXPECT_EQ(d.OldRelTabSlots[98].level, "");
  EXPECT_EQ(d.OldRelTabSlots[98].flag, "");
  // One child table and one field with empty values; the flags stay "N".
  ASSERT_EQ(old.OldChildTabList.Count(), 1);
  EXPECT_EQ(old.OldChildTabList[1], "");
  ASSERT_EQ(old.OldFieldTable.Count(), 1);
  EXPECT_EQ(old.OldFieldTable[1], OldField{});
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(d.OldExtFormFlags(n), "N");
    EXPECT_EQ(d.OldCmdButtonFlags(n), "N");
  }
  // Empty lines among entries are entries too, and count.
  WriteFile("custC.BAS",
            {"'(* _ZDECLARATIONS_FIELDS.._ *)", "", "'a|b|", "", "'c|d|", "'(* _..ZDECLARATIONS_FIELDS_ *)",
             "'(* _ZDECLARATIONS_SUBRELTAB.._ *)", "", "'(* _..ZDECLARATIONS_SUBRELTAB_ *)"});
  ASSERT_EQ(Get(), "");
  ASSERT_EQ(old.OldFieldTable.Count(), 4);
  EXPECT_EQ(old.OldFieldTable[1].TABLE_NAME, "");
  EXPECT_EQ(old.OldFieldTable[2].TABLE_NAME, "a");
  EXPECT_EQ(old.OldFieldTable[4].TABLE_NAME, "c");
  EXPECT_EQ(old.OldChildTabList.Count(), 1);
}

TEST_F(OldInfoFileTest, ModesOtherThanOldReadNothingAndReset) {
  WriteControlModule(
      [] {
        DesignIndexes src;
        WorkedExample(src);
        return src;
      }(),
      "VB4");
  ASSERT_EQ(Get(), "");
  ASSERT_EQ(old.OldFieldTable.Count(), 2);
  d.ExtFormCaptions[0].border_label = "kept?";
  for (const char* mode : {"NEW", "old", ""}) {
    ASSERT_EQ(Get(mode), "") << mode;
    ExpectReset();
    EXPECT_EQ(d.ExtFormCaptions[0].border_label, "");
  }
  // The earlier properties are not the control module's.
  old.OldPropTable.Append({"a", "b", ""});
  ASSERT_EQ(Get(), "");
  EXPECT_EQ(old.OldPropTable.Count(), 1);
}

TEST_F(OldInfoFileTest, WhereTheMarkersStand) {
  // Any case, other text around them, any order; the begin marker of a later
  // kind on an end-marker line is found, that of an earlier kind is not.
  WriteFile("custC.BAS", {"x '(* _zdeclarations_cmdbuttns.._ *) y", "'N|Y|",
                          "'(* _..ZDECLARATIONS_CMDBUTTNS_ *)"
                          " '(* _ZDECLARATIONS_RELTAB.._ *)",
                          "'SR03|site|1|Y|SITES|", "'(* _..ZDECLARATIONS_RELTAB_ *) '(* _ZDECLARATIONS_EXTFORMS.._ *)",
                          "'(* _ZDECLARATIONS_FIELDS.._ *)", "'t|c|", "'(* _..zdeclarations_fields_ *)",
                          "'(* _ZDECLARATIONS_EXTFORMS.._ *)", "'Y|I||", "'(* _..ZDECLARATIONS_EXTFORMS_ *)",
                          "'(* _ZDECLARATIONS_FIELDS.._ *)", "'second|block|", "'(* _..ZDECLARATIONS_FIELDS_ *)"});
  ASSERT_EQ(Get(), "");
  EXPECT_EQ(d.OldCmdButtonFlags(1), "N");
  EXPECT_EQ(d.OldCmdButtonFlags(2), "Y");
  EXPECT_EQ(d.OldRelTabSlots[2].table, "site");
  ASSERT_EQ(old.OldFieldTable.Count(), 1);  // the second FIELDS block is ignored
  EXPECT_EQ(old.OldFieldTable[1].TABLE_NAME, "t");
  // The EXTFORMS begin marker on the RELTAB end line is an earlier kind's:
  // the block read is the later one. 'Y|I|| sets a blank into cell 3.
  EXPECT_EQ(d.OldExtFormFlags(1), "Y");
  EXPECT_EQ(d.OldExtFormFlags(2), "I");
  EXPECT_EQ(d.OldExtFormFlags(3), " ");
  EXPECT_EQ(d.OldExtFormFlags(4), "N");
}

TEST_F(OldInfoFileTest, RelatedTableSlots) {
  WriteFile("custC.BAS", {"'(* _ZDECLARATIONS_FIELDS.._ *)", "'(* _..ZDECLARATIONS_FIELDS_ *)",
                          "'(* _ZDECLARATIONS_RELTAB.._ *)", "'??|first|1|N|", "'??|second|1|Y|", "'SR07|seven|2|",
                          "'SR07x|again|1|N|", "'(* _..ZDECLARATIONS_RELTAB_ *)"});
  ASSERT_EQ(Get(), "");
  EXPECT_EQ(d.OldRelTabSlots[98].table, "second");
  EXPECT_EQ(d.OldRelTabSlots[98].slot_name, "??");
  EXPECT_EQ(d.OldRelTabSlots[6].table, "again");  // characters 3 and 4 give the slot
  EXPECT_EQ(d.OldRelTabSlots[6].slot_name, "SR07x");
}

TEST_F(OldInfoFileTest, Faults) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  };
  const std::string p = Path();
  const std::string twelve = "'t|c" + std::string(11, '|');  // values 1 to 12
  const std::string fields_b = "'(* _ZDECLARATIONS_FIELDS.._ *)", fields_e = "'(* _..ZDECLARATIONS_FIELDS_ *)";
  const std::vector<Case> cases = {
      {{fields_b, "'a|b|"}, "Can not find end marker _..ZDECLARATIONS_FIELDS_ in file " + p},
      {{fields_b, fields_e, "'(* _ZDECLARATIONS_SUBRELTAB.._ *)"},
       "Can not find end marker _..ZDECLARATIONS_SUBRELTAB_ in file " + p},
      {{"'(* _ZDECLARATIONS_RELTAB.._ *)", "'SR01|t|1|N|", "'(* _..ZDECLARATIONS_RELTAB_ *)"},
       "Can not find marker _ZDECLARATIONS_FIELDS.._ in file " + p +
           ". Check the Design Module version (must be version 3.0 or later)."},
      {{fields_b, fields_e, "'(* _ZDECLARATIONS_RELTAB.._ *)", "'SR00|t|1|N|", "'(* _..ZDECLARATIONS_RELTAB_ *)"},
       "Can not find end marker _..ZDECLARATIONS_RELTAB_ in file " + p},
      // Value 13, 14 or 15 that is neither "NONE" nor at least two characters.
      {{fields_b, twelve + "x|", fields_e}, "Can not find end marker _..ZDECLARATIONS_FIELDS_ in file " + p},
      {{fields_b, twelve + "NONE|NONE||", fields_e}, "Can not find end marker _..ZDECLARATIONS_FIELDS_ in file " + p},
      {{fields_b, twelve + "NONE|\"\"|", fields_e}, ""},
  };
  for (const Case& c : cases) {
    WriteFile("custC.BAS", c.lines);
    EXPECT_EQ(Get(), c.message) << platform::JoinCrlf(c.lines);
  }
  std::filesystem::remove(dir.path() / "custC.BAS");
  EXPECT_EQ(Get(), "Can not open " + p);
  ExpectReset();
}

TEST_F(OldInfoFileTest, EntityClassProperties) {
  const std::string p = "C:\\custD.CLS";
  auto props = [&](const std::string& mode = "OLD") { return GetOldInfoProps(mode, "C:\\", "cust", old); };
  WriteFile("custD.CLS", {"Option Explicit", "'(* _zDECLARATIONS_PROPS.._ *)", "'customer|cust_name|", "",
                          "'tsel|cust_no|customer|extra|", "'(* _..ZDECLARATIONS_PROPS_ *)",
                          "'(* _ZDECLARATIONS_PROPS.._ *)", "'ignored|block|", "'(* _..ZDECLARATIONS_PROPS_ *)"});
  ASSERT_EQ(props(), "");
  // The empty line among them is an entry too.
  ASSERT_EQ(old.OldPropTable.Count(), 3);
  EXPECT_EQ(old.OldPropTable[1], (OldProp{"customer", "cust_name", ""}));
  EXPECT_EQ(old.OldPropTable[2], (OldProp{"", "", ""}));
  EXPECT_EQ(old.OldPropTable[3], (OldProp{"tsel", "cust_no", "customer"}));
  ASSERT_EQ(props("NEW"), "");
  EXPECT_EQ(old.OldPropTable.Count(), 0);
  // An empty block: one property with empty values.
  WriteFile("custD.CLS", {"'(* _ZDECLARATIONS_PROPS.._ *)", "", "'(* _..ZDECLARATIONS_PROPS_ *)"});
  ASSERT_EQ(props(), "");
  ASSERT_EQ(old.OldPropTable.Count(), 1);
  EXPECT_EQ(old.OldPropTable[1], (OldProp{"", "", ""}));
  WriteFile("custD.CLS", {"Option Explicit"});
  EXPECT_EQ(props(), "");
  WriteFile("custD.CLS", {"'(* _ZDECLARATIONS_PROPS.._ *)", "'a|b|"});
  EXPECT_EQ(props(), "Can not find end marker _..ZDECLARATIONS_PROPS_ in file " + p);
  std::filesystem::remove(dir.path() / "custD.CLS");
  EXPECT_EQ(props(), "Can not open " + p);
}

TEST(OldInfoValues, ABarOrLineBreakInAWrittenValueIsRefused) {
  DesignIndexes d;
  WorkedExample(d);
  EXPECT_EQ(CheckOldInfoValues(d, "VB432"), "");
  const std::string tail =
      " holds \"|\" or a line break, which the design information kept in the generated "
      "files can not hold.";
  struct Case {
    std::function<void(DesignIndexes&)> change;
    std::string version, message;
  };
  const std::vector<Case> cases = {
      {[](DesignIndexes& x) { x.ScreenFieldIndex[2].format = "#|#"; }, "VB4",
       "Module 'CUSTOMER', field customer.cust_name: the format" + tail},
      {[](DesignIndexes& x) { x.ScreenFieldIndex[1].input_mask = "##\r\n##"; }, "VB4",
       "Module 'CUSTOMER', field customer.cust_no: the input mask" + tail},
      {[](DesignIndexes& x) { x.ScreenFieldIndex[1].named_format = "a|b"; }, "VB432",
       "Module 'CUSTOMER', field customer.cust_no: the named format" + tail},
      // Without VB432 the named format is not written.
      {[](DesignIndexes& x) { x.ScreenFieldIndex[1].named_format = "a|b"; }, "VB4", ""},
      {[](DesignIndexes& x) { x.TabDefIndex[1].v[reader::tabdef::TABLE_NAME_LONG] = "A|B"; }, "VB4",
       "Module 'CUSTOMER', related table country: the long table name" + tail},
      {[](DesignIndexes& x) { x.ChildTabIndex[1].table = "x\ny"; }, "VB4",
       "Module 'CUSTOMER', child table x\ny: the table name" + tail},
  };
  for (const Case& c : cases) {
    DesignIndexes x;
    WorkedExample(x);
    c.change(x);
    EXPECT_EQ(CheckOldInfoValues(x, c.version), c.message);
  }
}

}  // namespace
}  // namespace generator::mtab
