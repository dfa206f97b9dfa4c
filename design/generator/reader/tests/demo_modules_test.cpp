// The two design modules of the demo dataset KIVROD, read from a database
// loaded from its table-structure file, linked, and compared with what the
// design rules give for its dictionary.
#include <gtest/gtest.h>

#include "design/generator/reader/field_format.h"
#include "design/generator/reader/index_linking.h"
#include "design/generator/reader/reader_db.h"
#include "design/generator/reader/readers.h"
#include "design/generator/reader/tests/reader_fixture.h"
#include "design/generator/web/named_format.h"

namespace generator::reader {
namespace {

class ReaderDemoTest : public testing::ReaderDbTest {
 protected:
  std::string StructureFile() const override { return "KIVROD"; }

  void ReadAndLink(const std::string& module, const std::string& version) {
    ResetDesignIndexes(d);
    d.settings.TemplateVersion = version;
    d.job.CurrentModule = module;
    ASSERT_EQ(ReadDesignModule(d), "");
    SetDesignIndexes(d);
  }
};

// One screen field as the linking step leaves it.
struct FieldRow {
  std::string field, control_name, ext_form, field_type, control, check, length, format, mask, list_size;
  bool operator==(const FieldRow&) const = default;
};

std::ostream& operator<<(std::ostream& os, const FieldRow& f) {
  return os << "{" << f.field << " " << f.control_name << " ext " << f.ext_form << " " << f.field_type << " "
            << f.control << " " << f.check << " len " << f.length << " fmt '" << f.format << "' mask '" << f.mask
            << "' lov " << f.list_size << "}";
}

std::vector<FieldRow> Fields(const DesignIndexes& d) {
  std::vector<FieldRow> out;
  for (const ScreenField& f : d.ScreenFieldIndex)
    out.push_back({f.table + "." + f.column, f.control_name, f.ext_form, f.field_type, f.control_type, f.check_kind,
                   f.input_length, f.format, f.input_mask, f.list_size});
  return out;
}

TEST_F(ReaderDemoTest, CustomerMaintenanceModule) {
  ReadAndLink("CUSTMAS", "VB432");

  EXPECT_EQ(d.job.ModulePrefix, "custmas");
  EXPECT_EQ(d.job.JobKind, "M_TAB");
  EXPECT_EQ(d.job.gVsMainTable, "customer");
  EXPECT_EQ(d.job.gVsMainTableLong, "customer");  // no long name: the table name
  EXPECT_EQ(d.job.gVsModalFlag, "N");
  EXPECT_EQ(d.job.gViMainKeyParts, 1);
  ASSERT_EQ(d.ModuleDefIndex.Count(), 2);
  EXPECT_EQ(d.ModuleDefIndex[2][moddef::MODULE_NAME], "custlst");

  // Character fields with a rule ("!=$") are checked by it; the company is
  // checked for existence; the country is a list of 15 values; a text box of
  // characters takes the stored length; the turnover has ten places with two
  // decimals.
  const std::vector<FieldRow> expected{
      {"customer.customer_id", "customer_customer_id", "0", "K", "TBOX", "IF", "10", "", "", "0"},
      {"customer.cu_first_name", "customer_cu_first_name", "0", "I", "TBOX", "IF", "15", "", "", "0"},
      {"customer.cu_last_name", "customer_cu_last_name", "0", "I", "TBOX", "IF", "20", "", "", "0"},
      {"customer.comp_name_id", "customer_comp_name_id", "0", "I", "TBOX", "CHK", "25", "", "", "0"},
      {"company.co_phone_no", "company_co_phone_no", "0", "V", "TBOX", "NONE", "16", "", "", "0"},
      {"customer.cu_phone_no", "customer_cu_phone_no", "0", "I", "TBOX", "IF", "16", "", "", "0"},
      {"customer.cu_country", "customer_cu_country", "0", "I", "COMB", "LOV", "3", "", "", "15"},
      {"customer.cu_street", "customer_cu_street", "1", "I", "TBOX", "IF", "25", "", "", "0"},
      {"customer.cu_address", "customer_cu_address", "1", "I", "TBOX", "IF", "25", "", "", "0"},
      {"customer.cu_postal_code", "customer_cu_postal_code", "1", "I", "TBOX", "IF", "10", "", "", "0"},
      {"customer.cu_note", "customer_cu_note", "1", "I", "TBOX", "NONE", "20", "", "", "0"},
      {"customer.cu_total_amount", "customer_cu_total_amount", "1", "I", "TBOX", "NONE", "10", "#######0.00",
       "#######0.00", "0"},
  };
  EXPECT_EQ(Fields(d), expected);
  for (const ScreenField& f : d.ScreenFieldIndex) {
    EXPECT_EQ(f.coldef_link, d.GetColDefIndx(f.table, f.column)) << f.column;
    EXPECT_EQ(f.editable, f.field_type == "V" ? "N" : "Y") << f.column;
  }
  EXPECT_EQ(d.ExtFormFlags(1), "Y");
  EXPECT_EQ(d.ExtFormFlags(2), "N");

  // The company is joined directly through the customer's foreign key; the
  // reservations are a child table with delete code C.
  ASSERT_EQ(d.RelTabIndex.Count(), 1);
  const RelTabRow& company = d.RelTabIndex[1];
  EXPECT_EQ(company.table, "company");
  EXPECT_EQ(company.level, "1");
  EXPECT_EQ(company.save_flag, "N");  // shown, never entered
  EXPECT_EQ(d.TabDefIndex[company.tabdef_link].v[tabdef::TABLE_NAME], "company");
  EXPECT_EQ(d.UnityKeyIndex[company.unitykey_link][unitykey::KEY_COLUMN_1], "comp_name_id");
  ASSERT_EQ(d.ChildTabIndex.Count(), 1);
  EXPECT_EQ(d.ChildTabIndex[1].table, "reservation");
  EXPECT_EQ(d.TabDefIndex[d.ChildTabIndex[1].tabdef_link].v[tabdef::TABLE_NAME], "reservation");

  // Button 1 opens the customer list, which returns the customer's identity.
  EXPECT_EQ(d.CmdButtonFlags(1), "Y");
  EXPECT_EQ(d.CmdButtonFlags(2), "N");
  EXPECT_EQ(d.CmdFuncIndex[1].moddef_link, 2);
  EXPECT_EQ(d.CalledModuleIndex[1].moddef_link, 2);
  ASSERT_EQ(d.RetuDataIndex.Count(), 1);
  EXPECT_EQ(d.ColDefIndex[d.RetuDataIndex[1].coldef_link][coldef::COLUMN_NAME], "customer_id");
  // The module's own message 05 stands in place of the standard one.
  ASSERT_GT(d.GetModMessIndx("05"), 0);
  EXPECT_EQ(d.ModMessIndex[d.GetModMessIndx("05")].message_text, "No customer with this identity.");

  // The property columns: the main table's, the related company's and the
  // key of the child table.
  EXPECT_GT(d.GetPropColIndx("company", "comp_name_id"), 0);
  const int reservation_key = d.GetPropColIndx("reservation", "reservation_id");
  ASSERT_GT(reservation_key, 0);
  EXPECT_EQ(d.PropColIndex[reservation_key].format, "#####0");

  // The reservation dates use the short date: its pattern, or its name for
  // the newer targets.
  const int out_date = d.GetColDefIndx("reservation", "re_out_date");
  ASSERT_GT(out_date, 0);
  EXPECT_EQ(GetFieldFormat(d, out_date), "YYMMDD");
  EXPECT_EQ(web::GetNamedFormat(d, out_date), "Short Date");

  // The extended form's captions.
  EXPECT_EQ(qvd_screen_panels_GetRec(d, "CUSTMAS", "WOLK_PC_DBOX_E1"), 0);
  EXPECT_EQ(d.ExtFormCaptions[0].border_label, "Customer Address");
  EXPECT_EQ(d.ExtFormCaptions[0].description, "Address");
}

TEST_F(ReaderDemoTest, CustomerListModule) {
  ReadAndLink("CUSTLST", "VB432");

  EXPECT_EQ(d.job.ModulePrefix, "custlst");
  EXPECT_EQ(d.job.JobKind, "S_TAB");
  EXPECT_EQ(d.job.gVsModalFlag, "Y");
  ASSERT_EQ(d.ModuleDefIndex.Count(), 2);
  EXPECT_EQ(d.ModuleDefIndex[2][moddef::MODULE_NAME], "custmas");  // the module that calls it
  EXPECT_EQ(d.CallingModuleIndex[1].moddef_link, 2);
  ASSERT_EQ(d.CallerRetuDataIndex.Count(), 1);
  EXPECT_EQ(d.CallerRetuDataIndex[1][caller_retu::RECEIVING_COL], "customer_id");

  // One selection criterion, the last name, without a range.
  ASSERT_EQ(d.SelectIndex.Count(), 1);
  EXPECT_EQ(d.SelectIndex[1].coldef_link, d.GetColDefIndx("customer", "cu_last_name"));
  const std::vector<FieldRow> expected{
      {"tsel.cu_last_name", "F_customer_cu_last_name", "0", "I", "TBOX", "IF", "20", "", "", "0"},
  };
  EXPECT_EQ(Fields(d), expected);
  EXPECT_EQ(d.ScreenFieldIndex[1].range_side, "FROM");
  EXPECT_EQ(d.FldPanIndex[1][fldpan::PC_ROW_POS], "270");
  EXPECT_EQ(d.FldPanIndex[1][fldpan::PC_COL_POS], "90");

  // The grid: headings grow to the input length of their columns.
  std::vector<std::string> grid;
  for (const GridColRow& g : d.GridColIndex)
    grid.push_back(g.column + "@" + g.col_pos + "|" + g.heading_len + "|" + g.data_type);
  EXPECT_EQ(grid, (std::vector<std::string>{"customer_id@1| 11|A", "cu_address@4|25|A", "cu_first_name@3|15|A",
                                            "cu_last_name@2|20|A", "cu_phone_no@5|16|A"}));
  // No buttons, no related tables.
  EXPECT_TRUE(d.CmdFuncIndex.Empty());
  EXPECT_TRUE(d.RelTabIndex.Empty());
}

TEST_F(ReaderDemoTest, OlderTargetsGetNoControlNames) {
  ReadAndLink("CUSTMAS", "VB4");
  for (const ScreenField& f : d.ScreenFieldIndex) EXPECT_EQ(f.control_name, "") << f.column;
  ReadAndLink("CUSTLST", "VBS20");
  EXPECT_EQ(d.ScreenFieldIndex[1].control_name, "FxCUSTOMERxCUxLASTxNAME");
  // The web target reads the common texts as well.
  EXPECT_GT(d.CommonTextList.Count(), 0);
}

TEST_F(ReaderDemoTest, BoundParametersGiveTheSameDesign) {
  // The same reads with every statement prepared once and executed with new
  // values, as on drivers that take bound parameters.
  ReadAndLink("CUSTMAS", "VB432");
  const std::vector<FieldRow> literal = Fields(d);
  const int columns = d.ColDefIndex.Count();
  ResetReaderStmts();
  design::gVbBindParams = true;
  for (int run = 0; run < 2; ++run) {
    ReadAndLink("CUSTMAS", "VB432");
    EXPECT_EQ(Fields(d), literal) << "run " << run;
    EXPECT_EQ(d.ColDefIndex.Count(), columns) << "run " << run;
    ReadAndLink("CUSTLST", "VB432");
    EXPECT_EQ(d.GridColIndex.Count(), 5) << "run " << run;
  }
  design::gVbBindParams = false;
}

}  // namespace
}  // namespace generator::reader
