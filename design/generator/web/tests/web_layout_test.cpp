// The layout of the web client on indexes built in the test: the earlier
// design read back and compared, the objects and procedures of new and
// changed fields, the script blocks, and the checks of the generated files.
#include <gtest/gtest.h>

#include <fstream>

#include "design/generator/web/tests/web_checks.h"
#include "design/generator/web/web_layout.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::web {
namespace {

namespace coldef = reader::coldef;
namespace fldpan = reader::fldpan;
using platform::testing::TempDir;

// A module "cust" with its main table cust (two key columns) and the fields
// the test adds.
class WebLayout : public ::testing::Test {
 protected:
  WebLayout() {
    reader::ModuleDefRow m{};
    m[reader::moddef::STORAGE_CODE] = "Y";
    m[reader::moddef::MODIFY_CODE] = "N";
    m[reader::moddef::DELETE_CODE] = "y";
    d_.ModuleDefIndex.Append(m);
    d_.job.gVsMainTable = "cust";
    d_.job.gViMainKeyParts = 2;
    d_.job.gVsShortNameX = "CUST";
  }
  // Adds a screen field; returns its number.
  int Field(const std::string& table, const std::string& column, const std::string& type,
            const std::string& control, const std::string& data = "A", const std::string& panel = "0",
            const std::string& row = "120", const std::string& col = "600", const std::string& order = "1") {
    reader::ColDefRow c{};
    c[coldef::TABLE_NAME] = table;
    c[coldef::COLUMN_NAME] = column;
    c[coldef::SCREEN_LABEL] = "Label " + column;
    c[coldef::KEY_PART_1] = "0";
    c[coldef::DECIMALS] = "0";
    reader::FldPanRow p{};
    p[fldpan::PC_ROW_POS] = row;
    p[fldpan::PC_COL_POS] = col;
    p[fldpan::INPUT_ORDER] = order;
    reader::ScreenField f;
    f.table = table;
    f.column = column;
    f.control_name = reader::Upper(table) + "x" + reader::Upper(column);
    f.ext_form = panel;
    f.field_type = type;
    f.visible = "Y";
    f.control_type = control;
    f.data_type = data;
    f.input_length = "30";
    f.coldef_link = d_.ColDefIndex.Append(c);
    f.screen_row_link = d_.FldPanIndex.Append(p);
    f.list_size = "0";
    return d_.ScreenFieldIndex.Append(f);
  }
  void Lov(const std::string& list, const std::string& code, const std::string& descr) {
    reader::LovRow r{};
    r[reader::lov::LOV_TABLE_NAME] = list;
    r[reader::lov::LOV_CODE] = code;
    r[reader::lov::LOV_DESCR] = descr;
    d_.LovIndex.Append(r);
  }
  void List(int field, const std::string& list) {
    d_.ColDefIndex[d_.ScreenFieldIndex[field].coldef_link][coldef::LOV_TABLE_NAME] = list;
  }
  WebEmitScope Scope() { return WebEmitScope{d_, st_, trace_, {}}; }
  // What an emitter prints to a file.
  template <class Emit>
  std::string Printed(Emit emit) {
    OutputFile out;
    const std::filesystem::path path = dir_.path() / "out.ALX";
    EXPECT_TRUE(out.Create(path));
    std::string message;
    emit(out, path.string(), message);
    EXPECT_EQ(message, "");
    out.Close();
    return platform::ReadFileBytes(path).value_or("<missing>");
  }
  // What the two emitters of the controls print.
  std::string PrintedObjects() {
    return Printed([&](OutputFile& out, const std::string& path, std::string& m) {
      EditMTABALXInsertObj(Scope(), out, path, m);
    });
  }
  std::string PrintedProcs() {
    return Printed([&](OutputFile& out, const std::string& path, std::string& m) {
      EditMTABALXInsertProc(Scope(), out, path, m);
    });
  }
  std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_.path() / name, std::ios::binary) << text;
  }
  const EventRows& Rows() { return lists_.For("LALX").ProcEventList; }

  TempDir dir_;
  reader::DesignIndexes d_;
  WebJobState st_;
  std::string trace_;
  EditListStore lists_;
};

TEST_F(WebLayout, ModeConstantsCompareTheCodesExactly) {
  EXPECT_EQ(EditDeclareMTABModeWEB(Scope(), "INS"), "\tConst gCbInsertOk = True");
  EXPECT_EQ(EditDeclareMTABModeWEB(Scope(), "UPD"), "\tConst gCbUpdateOk = False");
  EXPECT_EQ(EditDeclareMTABModeWEB(Scope(), "DEL"), "\tConst gCbDeleteOk = False");
  EXPECT_EQ(EditDeclareMTABModeWEB(Scope(), "X"), "");
  EXPECT_EQ(trace_, "\r\nEditDeclareMTABModeWEB, Mode 'INS'\r\nEditDeclareMTABModeWEB, Mode 'UPD'"
                    "\r\nEditDeclareMTABModeWEB, Mode 'DEL'\r\nEditDeclareMTABModeWEB, Mode 'X'");
}

TEST_F(WebLayout, MessageTextsTakeTheKnownKeysInListOrderWithQuotesDoubled) {
  d_.CommonTextList.Append({"Other", "x"});
  EXPECT_EQ(EditComTextsWEB(Scope()), "");
  d_.CommonTextList.Append({"InvDateData", "Bad \"date\""});
  d_.CommonTextList.Append({"SrvConnFailed", "No server"});
  EXPECT_EQ(EditComTextsWEB(Scope()),
            "\tgVsInvalidDateValue = \"Bad \"\"date\"\"\"\r\n\tgVsFailedServerConnection = \"No server\"\r\n");
  d_.ModMessIndex.Append({"05", "first", "E"});
  d_.ModMessIndex.Append({"07", "other", "E"});
  d_.ModMessIndex.Append({"05", "second", "E"});
  d_.ModMessIndex.Append({"99", "oops", "E"});
  EXPECT_EQ(EditInitTextBasic2WEB(Scope(), "LALX"),
            "\tgVsFailedDeleteOperation = \"first\"\r\n\tgVsFailedDeleteOperation = \"second\"\r\n"
            "\tgVsUnexpectedError = \"oops\"\r\n");
}

TEST_F(WebLayout, RecordSetAndFieldPropertiesCoverEveryField) {
  const int key = Field("cust", "id", "K", "TBOX");
  d_.ColDefIndex[d_.ScreenFieldIndex[key].coldef_link][coldef::KEY_PART_1] = " 1";
  d_.ColDefIndex[d_.ScreenFieldIndex[key].coldef_link][coldef::UPCASE] = "y ";
  const int input = Field("cust", "amount", "I", "TBOX", "N", "3");
  reader::ColDefRow& c = d_.ColDefIndex[d_.ScreenFieldIndex[input].coldef_link];
  c[coldef::NEG_POS] = "N";
  c[coldef::EXISTING_RECORD] = "Y";
  c[coldef::TARGET_TABLE] = " Company ";
  c[coldef::ERROR_MESSAGE] = "  Say \"no\"  ";
  c[coldef::DECIMALS] = "2";
  d_.ScreenFieldIndex[input].named_format = "Currency";
  Field("comp", "phone", "V", "TBOX");
  d_.ScreenFieldIndex[3].visible = "N";
  EXPECT_EQ(EditDefineRecordSet(Scope()),
            "\tCall PrepareArrayIn(pVsPropArrayIn, \"cust_id\", \" \")\r\n"
            "\tCall PrepareArrayIn(pVsPropArrayIn, \"cust_amount\", \" \")\r\n"
            "\tCall PrepareArrayIn(pVsPropArrayIn, \"comp_phone\", \" \")");
  EXPECT_EQ(EditDefineFieldProp(Scope()),
            "\tCall SetFieldProperty(\"CUSTxID\", \"cust_id\", \"String\", \"\", \"True\", \"False\", \"\", \"\", "
            "\"Pkey\", \"\", \"\", \" 1\", \"TBOX\", \"0\")\r\n"
            "\tCall SetFieldProperty(\"CUSTxAMOUNT\", \"cust_amount\", \"Numeric\", \"Currency\", \"False\", "
            "\"True\", \" company \", \"Say \"\"no\"\"\", \"Input\", \"\", \"3\", \"0\", \"TBOX\", \"2\")\r\n"
            "\tCall SetFieldProperty(\"COMPxPHONE\", \"comp_phone\", \"String\", \"\", \"False\", \"False\", \"\", "
            "\"\", \"Display\", \"comp\", \"0\", \"0\", \"TBOX\", \"0\")");
}

TEST_F(WebLayout, TabsAndListsOfValues) {
  d_.ExtFormFlags(1) = "Y";
  d_.ExtFormFlags(4) = "I";
  d_.ExtFormCaptions[0].description = "Address";
  d_.ExtFormCaptions[3].description = "Notes";
  EXPECT_EQ(EditDataEntryWEB(Scope(), "TABS"),
            "\tTabAttributes.Tabs(\"Tab1\").Caption = \"Address\"\r\n"
            "\tTabAttributes.Tabs(\"Tab2\").Visible = False\r\n\tTabAttributes.Tabs(\"Tab3\").Visible = False\r\n"
            "\tTabAttributes.Tabs(\"Tab4\").Caption = \"Notes\"\r\n"
            "\tTabAttributes.Tabs(\"Tab5\").Visible = False\r\n\tTabAttributes.Tabs(\"Tab6\").Visible = False\r\n"
            "\tTabAttributes.Tabs(\"Tab7\").Visible = False\r\n\tTabAttributes.Tabs(\"Tab8\").Visible = False");
  EXPECT_EQ(EditDataEntryWEB(Scope(), "OTHER"), "");
  Lov("colours", "R", "Red");
  Lov("colours", "G", "Green");
  Lov("sizes", "S", "Small");
  Lov("sizes", "M", "Medium");
  Lov("sizes", "L", "Large");
  List(Field("cust", "colour", "I", "COMB"), "COLOURS");
  List(Field("cust", "size", "I", "OPTB"), "sizes");
  List(Field("cust", "shape", "I", "OPTB"), "shapes");
  EXPECT_EQ(EditPrepareLOVWEB(Scope()),
            "\tCUSTxCOLOUR.AddItem \"R\"\r\n\tCUSTxCOLOUR.AddItem \"G\"\r\n"
            "\tCUSTxSIZE.AddItem \"S\"\r\n\tCUSTxSIZE1.Caption = \"Small\"\r\n"
            "\tCUSTxSIZE.AddItem \"M\"\r\n\tCUSTxSIZE2.Caption = \"Medium\"\r\n"
            "\tCUSTxSIZE.AddItem \"L\"\r\n\tCUSTxSIZE3.Caption = \"Large\"");
}

// The style example: row 120, column 600, input order 1, two key columns.
TEST_F(WebLayout, LineEditorsSetTheirValueInPlace) {
  const int f = Field("cust", "name", "I", "TBOX");
  const std::string style = "<OBJECT ID=\"X\" STYLE=\"TOP:0pt;LEFT:0pt;WIDTH:10pt;HEIGHT:18pt;TABINDEX:0;ZINDEX:0;\">";
  std::string line = EditFldTopWEB(Scope(), "FLD", style, f, 0);
  line = EditFldLeftWEB(Scope(), "FLD", line, f, 0);
  line = EditFldWidthWEB(Scope(), "FLD", line, f);
  line = EditFldTabIndexWEB(Scope(), line, f);
  line = EditFldZIndexWEB(Scope(), line, f);
  EXPECT_EQ(line, "<OBJECT ID=\"X\" STYLE=\"TOP:65pt;LEFT:261pt;WIDTH:100pt;HEIGHT:18pt;TABINDEX:103;ZINDEX:103;\">");
  EXPECT_EQ(trace_.rfind("\r\nEditFldTopWEB, Mode 'FLD', Index ' 1', Content '" + style + "', Corr ' 0'\r\n"
                         "EditFldLeftWEB, Mode 'FLD', Index ' 1', Content '<OBJECT ID=\"X\" STYLE=\"TOP:65pt;",
                         0),
            0u)
      << trace_;
  // Rows: the six bands of fields and labels; key fields at 7 and 11.
  const struct {
    const char* row;
    const char* mode;
    const char* top;
  } rows[] = {{"350", "FLD", "65"},     {"351", "FLDLBL", "95"}, {"740", "FLD", "92"},   {"1130", "FLD", "119"},
              {"1520", "FLDLBL", "149"}, {"1910", "FLD", "173"}, {"1911", "FLDLBL", "205"}, {"99999", "KEY", "7"},
              {"400", "KEYLBL", "11"}};
  for (const auto& r : rows) {
    d_.FldPanIndex[1][fldpan::PC_ROW_POS] = r.row;
    EXPECT_EQ(EditFldTopWEB(Scope(), r.mode, "a TOP:1pt;", f, 0), std::string("a TOP:") + r.top + "pt;") << r.row;
  }
  EXPECT_EQ(EditFldTopWEB(Scope(), "FLDLBL", "TOP:1pt;", f, -12), "TOP:83pt;");
  // Beyond row 99999 the top alternates between 0 and 10 across calls.
  d_.FldPanIndex[1][fldpan::PC_ROW_POS] = "100000";
  EXPECT_EQ(EditFldTopWEB(Scope(), "FLD", "TOP:1pt;", f, 0), "TOP:0pt;");
  EXPECT_EQ(EditFldTopWEB(Scope(), "FLDLBL", "TOP:1pt;", f, 0), "TOP:10pt;");
  EXPECT_EQ(EditFldTopWEB(Scope(), "KEY", "TOP:1pt;", f, -7), "TOP:-7pt;");
  // Columns: 500 for fields, 100 for labels, boxes and groups.
  d_.FldPanIndex[1][fldpan::PC_COL_POS] = "300";
  EXPECT_EQ(EditFldLeftWEB(Scope(), "FLD", "LEFT:;", f, 0), "LEFT:83pt;");
  EXPECT_EQ(EditFldLeftWEB(Scope(), "FLDLBL", "LEFT:;", f, 0), "LEFT:198pt;");
  EXPECT_EQ(EditFldLeftWEB(Scope(), "KEYLBL", "LEFT:;", f, -4), "LEFT:5pt;");
  d_.ScreenFieldIndex[f].control_type = "CBOX";
  EXPECT_EQ(EditFldLeftWEB(Scope(), "KEY", "LEFT:;", f, 0), "LEFT:198pt;");
  // Key fields are not shifted by the key columns.
  d_.ScreenFieldIndex[f].field_type = "K";
  EXPECT_EQ(EditFldTabIndexWEB(Scope(), "tabindex:5;", f), "TABINDEX:101;");
  // Parameter values: the mask's length before the input length; the label
  // as an attribute value.
  EXPECT_EQ(EditFldMaxLengthWEB(Scope(), "OLD", "<PARAM NAME=\"MaxLength\" VALUE=\"1\"> rest", f),
            "<PARAM NAME=\"MaxLength\" VALUE=\"30\">");
  d_.ScreenFieldIndex[f].input_mask = "##/##/####";
  EXPECT_EQ(EditFldMaxLengthWEB(Scope(), "OLD", "<PARAM NAME=\"MaxLength\" VALUE=\"1\">", f),
            "<PARAM NAME=\"MaxLength\" VALUE=\"10\">");
  // A mask is counted in characters, a letter outside ASCII as one.
  d_.ScreenFieldIndex[f].input_mask = "##\u20ac";
  EXPECT_EQ(EditFldMaxLengthWEB(Scope(), "OLD", "<PARAM NAME=\"MaxLength\" VALUE=\"1\">", f),
            "<PARAM NAME=\"MaxLength\" VALUE=\"3\">");
  // A length the design holds as text cannot end the attribute or the tag.
  d_.ScreenFieldIndex[f].input_mask = " ";
  d_.ScreenFieldIndex[f].input_length = "5\" onfocus=\"x\">";
  EXPECT_EQ(EditFldMaxLengthWEB(Scope(), "OLD", "<PARAM NAME=\"MaxLength\" VALUE=\"1\">", f),
            "<PARAM NAME=\"MaxLength\" VALUE=\"5&quot; onfocus=&quot;x&quot;&gt;\">");
  d_.ColDefIndex[1][coldef::SCREEN_LABEL] = "Size \"L\" & up";
  EXPECT_EQ(EditFldCaptionWEB(Scope(), "<PARAM NAME=\"Caption\" VALUE=\"x\">", f),
            "<PARAM NAME=\"Caption\" VALUE=\"Size &quot;L&quot; &amp; up\">");
  // A style key without its ";" is the generator's run-time error.
  EXPECT_THROW(EditFldWidthWEB(Scope(), "FLD", "WIDTH:10pt", f), GenRuntimeError);
}

// Sets one object template, or one procedure template, of `t`.
void SetObject(LayoutTemplates& t, const char* id, std::vector<std::string> lines) {
  for (std::size_t i = 0; i < kLayoutObjectIds.size(); ++i)
    if (std::string(kLayoutObjectIds[i]) == id) t.objects[i] = std::move(lines);
}
void SetProc(LayoutTemplates& t, const char* name, const std::string& text) {
  for (std::size_t i = 0; i < kLayoutProcNames.size(); ++i)
    if (std::string(kLayoutProcNames[i]) == name) t.procs[i] = text;
}

// Templates of a text box with its label and of an option group.
void SetTemplates(LayoutTemplates& t) {
  auto object = [&](const char* id, std::vector<std::string> lines) { SetObject(t, id, std::move(lines)); };
  auto proc = [&](const char* name, const std::string& text) { SetProc(t, name, text); };
  object("ZxFNAMExFORMxZ", {"<OBJECT ID=\"ZxFNAMExFORMxZ\" STYLE=\"TOP:0pt;LEFT:0pt;WIDTH:1pt;TABINDEX:0;ZINDEX:0;\">",
                            "<PARAM NAME=\"MaxLength\" VALUE=\"1\">", "<PARAM NAME=\"MaxLength\" VALUE=\"1\">",
                            "</OBJECT>"});
  object("LblZxFNAMExFORMxZ", {"<OBJECT ID=\"LblZxFNAMExFORMxZ\" STYLE=\"TOP:0pt;LEFT:0pt;WIDTH:1pt;\">",
                               "<PARAM NAME=\"Caption\" VALUE=\"x\">", "</OBJECT>"});
  object("ZxFNAMExOPTxFORMxZ", {"<OBJECT ID=\"ZxFNAMExOPTxFORMxZ\" STYLE=\"TOP:0pt;\">", "</OBJECT>"});
  object("ZxFNAMExOPTxFORMxZ1", {"<OBJECT ID=\"ZxFNAMExOPTxFORMxZ1\" STYLE=\"TOP:0pt;LEFT:0pt;\">",
                                 "<PARAM NAME=\"GroupName\" VALUE=\"ZxFNAMExOPTxFORMxZ\">", "</OBJECT>"});
  object("Lbl2ZxFNAMExOPTxFORMxZ", {"<OBJECT ID=\"Lbl2ZxFNAMExOPTxFORMxZ\" STYLE=\"TOP:0pt;WIDTH:9pt;\">",
                                    "</OBJECT>"});
  object("Lbl1ZxFNAMExOPTxFORMxZ", {"<OBJECT ID=\"Lbl1ZxFNAMExOPTxFORMxZ\" STYLE=\"TOP:0pt;LEFT:0pt;\">",
                                    "</OBJECT>"});
  proc("ZxFNAMExFORMxZ_Enter", "Sub ZxFNAMExFORMxZ_Enter()\r\nEnd Sub");
  proc("ZxFNAMExOPTxFORMxZ1_Enter", "Sub ZxFNAMExOPTxFORMxZ1_Enter()\r\nEnd Sub");
  proc("ZxFNAMExOPTxFORMxZ1_Click",
       "Sub ZxFNAMExOPTxFORMxZ1_Click()\r\nConst pViOptionIndx = 1\r\nCall Opt(\"MTABWEB\", ZxFNAMExOPTxFORMxZ)\r\n"
       "End Sub");
}

TEST_F(WebLayout, ObjectsAndProceduresOfNewFields) {
  SetTemplates(st_.templates);
  Field("cust", "name", "I", "TBOX", "A", "0", "400", "300", "2");
  const int group = Field("cust", "size", "I", "OPTB", "A", "0", "120", "50", "3");
  Field("cust", "hidden", "I", "TBOX");
  d_.ScreenFieldIndex[3].visible = "N";
  Field("cust", "shown", "V", "TBOX");  // no display template: nothing
  List(group, "sizes");
  Lov("sizes", "S", "Small");
  Lov("sizes", "M", "Medium");
  Lov("sizes", "L", "Large");
  for (reader::ScreenField& f : d_.ScreenFieldIndex) f.changed = "Y";
  d_.ScreenFieldIndex[2].changed = "Y";
  EXPECT_EQ(Printed([&](OutputFile& out, const std::string& path, std::string& m) {
              EditMTABALXInsertObj(Scope(), out, path, m);
            }),
            "<OBJECT ID=\"CUSTxNAME\" STYLE=\"TOP:92pt;LEFT:83pt;WIDTH:100pt;TABINDEX:104;ZINDEX:104;\">\r\n"
            "<PARAM NAME=\"MaxLength\" VALUE=\"30\">\r\n<PARAM NAME=\"MaxLength\" VALUE=\"1\">\r\n</OBJECT>\r\n"
            "<OBJECT ID=\"LblCUSTxNAME\" STYLE=\"TOP:95pt;LEFT:198pt;WIDTH:60pt;\">\r\n"
            "<PARAM NAME=\"Caption\" VALUE=\"Label name\">\r\n</OBJECT>\r\n"
            "<OBJECT ID=\"CUSTxSIZE\" STYLE=\"TOP:65pt;\">\r\n</OBJECT>\r\n"
            "<OBJECT ID=\"CUSTxSIZE1\" STYLE=\"TOP:65pt;LEFT:20pt;\">\r\n"
            "<PARAM NAME=\"GroupName\" VALUE=\"CUSTxSIZE\">\r\n</OBJECT>\r\n"
            "<OBJECT ID=\"CUSTxSIZE2\" STYLE=\"TOP:65pt;LEFT:20pt;\">\r\n"
            "<PARAM NAME=\"GroupName\" VALUE=\"CUSTxSIZE\">\r\n</OBJECT>\r\n"
            "<OBJECT ID=\"CUSTxSIZE3\" STYLE=\"TOP:65pt;LEFT:20pt;\">\r\n"
            "<PARAM NAME=\"GroupName\" VALUE=\"CUSTxSIZE\">\r\n</OBJECT>\r\n"
            "<OBJECT ID=\"Lbl2CUSTxSIZE\" STYLE=\"TOP:58pt;WIDTH:9pt;\">\r\n</OBJECT>\r\n"
            "<OBJECT ID=\"Lbl1CUSTxSIZE\" STYLE=\"TOP:63pt;LEFT:16pt;\">\r\n</OBJECT>\r\n");
  EXPECT_EQ(Printed([&](OutputFile& out, const std::string& path, std::string& m) {
              EditMTABALXInsertProc(Scope(), out, path, m);
            }),
            "Sub CUSTxNAME_Enter()\r\nEnd Sub\r\n"
            "Sub CUSTxSIZE1_Enter()\r\nEnd Sub\r\nSub CUSTxSIZE2_Enter()\r\nEnd Sub\r\n"
            "Sub CUSTxSIZE3_Enter()\r\nEnd Sub\r\n"
            "Sub CUSTxSIZE1_Click()\r\nConst pViOptionIndx = 1\r\nCall Opt(\"CUST\", CUSTxSIZE)\r\nEnd Sub\r\n"
            "Sub CUSTxSIZE2_Click()\r\nConst pViOptionIndx = 2\r\nCall Opt(\"CUST\", CUSTxSIZE)\r\nEnd Sub\r\n"
            "Sub CUSTxSIZE3_Click()\r\nConst pViOptionIndx = 3\r\nCall Opt(\"CUST\", CUSTxSIZE)\r\nEnd Sub\r\n");

  // The group's list grew from 3 to 5 since the earlier run: only buttons
  // 4 and 5 and their procedures are written; fields not flagged get
  // nothing.
  Lov("sizes", "X", "Extra");
  Lov("sizes", "Y", "Huge");
  for (reader::ScreenField& f : d_.ScreenFieldIndex) f.changed = "N";
  mtab::OldField old;
  old.ListValueCount = "3";
  st_.old.OldFieldTable.Append(old);
  d_.ScreenFieldIndex[group].old_field_link = 1;
  d_.ScreenFieldIndex[group].changed = "Y";
  EXPECT_EQ(Printed([&](OutputFile& out, const std::string& path, std::string& m) {
              EditMTABALXInsertObj(Scope(), out, path, m);
            }),
            "<OBJECT ID=\"CUSTxSIZE4\" STYLE=\"TOP:65pt;LEFT:20pt;\">\r\n"
            "<PARAM NAME=\"GroupName\" VALUE=\"CUSTxSIZE\">\r\n</OBJECT>\r\n"
            "<OBJECT ID=\"CUSTxSIZE5\" STYLE=\"TOP:65pt;LEFT:20pt;\">\r\n"
            "<PARAM NAME=\"GroupName\" VALUE=\"CUSTxSIZE\">\r\n</OBJECT>\r\n");
  const std::string procs = Printed([&](OutputFile& out, const std::string& path, std::string& m) {
    EditMTABALXInsertProc(Scope(), out, path, m);
  });
  EXPECT_EQ(procs.find("CUSTxSIZE3"), std::string::npos) << procs;
  EXPECT_NE(procs.find("Sub CUSTxSIZE5_Click()\r\nConst pViOptionIndx = 5\r\n"), std::string::npos) << procs;
}

// A numeric key text box, two text boxes and a check box placed at row
// 100000 or beyond, a display field, and two fields that get nothing.
TEST_F(WebLayout, KeyFieldsCheckBoxesDisplayFieldsAndTheTopAlternation) {
  SetTemplates(st_.templates);
  auto object = [&](const char* id, std::vector<std::string> lines) { SetObject(st_.templates, id, std::move(lines)); };
  auto proc = [&](const char* name, const std::string& text) { SetProc(st_.templates, name, text); };
  const std::string style = " STYLE=\"TOP:0pt;LEFT:0pt;WIDTH:1pt;TABINDEX:0;ZINDEX:0;\">";
  const std::string label_style = " STYLE=\"TOP:0pt;LEFT:0pt;WIDTH:1pt;\">";
  object("ZxFNAMExFORMxNUMxZ",
         {"<OBJECT ID=\"ZxFNAMExFORMxNUMxZ\"" + style, "<PARAM NAME=\"MaxLength\" VALUE=\"1\">", "</OBJECT>"});
  object("LblZxFNAMExFORMxNUMxZ",
         {"<OBJECT ID=\"LblZxFNAMExFORMxNUMxZ\"" + label_style, "<PARAM NAME=\"Caption\" VALUE=\"x\">", "</OBJECT>"});
  object("ZxFNAMExCHECKxFORMxZ", {"<OBJECT ID=\"ZxFNAMExCHECKxFORMxZ\"" + style, "<PARAM NAME=\"Caption\" VALUE=\"x\">",
                                  "<PARAM NAME=\"MaxLength\" VALUE=\"1\">", "</OBJECT>"});
  object("ZxFNAMExFORMxDISPxZ",
         {"<OBJECT ID=\"ZxFNAMExFORMxDISPxZ\"" + style, "<PARAM NAME=\"MaxLength\" VALUE=\"1\">", "</OBJECT>"});
  object("LblZxFNAMExFORMxDISPxZ", {"<OBJECT ID=\"LblZxFNAMExFORMxDISPxZ\"" + label_style, "</OBJECT>"});
  proc("ZxKNAMExFORMxZ_Enter", "Sub ZxKNAMExFORMxZ_Enter()\r\nCall E(\"ZxKNAMExFORMxZ\")\r\nEnd Sub");
  proc("ZxFNAMExFORMxNUMxZ_BeforeUpdate",
       "Sub ZxFNAMExFORMxNUMxZ_BeforeUpdate(Cancel)\r\nCall N(ZxKNAMExFORMxZ)\r\nEnd Sub");
  proc("ZxKNAMExFORMxZ_AfterUpdate", "Sub ZxKNAMExFORMxZ_AfterUpdate()\r\nEnd Sub");
  proc("ZxFNAMExCHECKxFORMxZ_Enter", "Sub ZxFNAMExCHECKxFORMxZ_Enter()\r\nEnd Sub");
  Field("cust", "id", "K", "TBOX", "N", "0", "500", "600", "2");
  Field("cust", "a", "I", "TBOX", "A", "0", "100000", "600", "3");
  Field("cust", "b", "I", "TBOX", "A", "0", "250000", "600", "4");
  Field("cust", "c", "I", "CBOX", "A", "0", "100000", "50", "5");
  Field("cust", "d", "V", "TBOX", "A", "0", "120", "50", "6");
  Field("cust", "e", "K", "OPTB");
  Field("cust", "f", "X", "TBOX");
  for (reader::ScreenField& f : d_.ScreenFieldIndex) f.changed = "Y";
  // A text box of column `name` at column 600 with its label.
  auto text_box = [](const std::string& name, const std::string& order, const std::string& top,
                     const std::string& label_top) {
    return "<OBJECT ID=\"" + name + "\" STYLE=\"TOP:" + top + "pt;LEFT:261pt;WIDTH:100pt;TABINDEX:" + order +
           ";ZINDEX:" + order + ";\">\r\n<PARAM NAME=\"MaxLength\" VALUE=\"30\">\r\n"
           "<PARAM NAME=\"MaxLength\" VALUE=\"1\">\r\n</OBJECT>\r\n"
           "<OBJECT ID=\"Lbl" + name + "\" STYLE=\"TOP:" + label_top + "pt;LEFT:198pt;WIDTH:60pt;\">\r\n"
           "<PARAM NAME=\"Caption\" VALUE=\"Label " + reader::Lower(name.substr(5)) + "\">\r\n</OBJECT>\r\n";
  };
  EXPECT_EQ(PrintedObjects(),
            // The key: top 7 and 11, the key columns' left, its order unshifted.
            "<OBJECT ID=\"CUSTxID\" STYLE=\"TOP:7pt;LEFT:259pt;WIDTH:100pt;TABINDEX:102;ZINDEX:102;\">\r\n"
            "<PARAM NAME=\"MaxLength\" VALUE=\"30\">\r\n</OBJECT>\r\n"
            "<OBJECT ID=\"LblCUSTxID\" STYLE=\"TOP:11pt;LEFT:196pt;WIDTH:60pt;\">\r\n"
            "<PARAM NAME=\"Caption\" VALUE=\"Label id\">\r\n</OBJECT>\r\n" +
                // Beyond row 99999 every object's top alternates 0, 10, 0, ...
                text_box("CUSTxA", "105", "0", "10") + text_box("CUSTxB", "106", "0", "10") +
                // The check box: its caption the label, no length, no label.
                "<OBJECT ID=\"CUSTxC\" STYLE=\"TOP:0pt;LEFT:20pt;WIDTH:100pt;TABINDEX:107;ZINDEX:107;\">\r\n"
                "<PARAM NAME=\"Caption\" VALUE=\"Label c\">\r\n<PARAM NAME=\"MaxLength\" VALUE=\"1\">\r\n</OBJECT>\r\n"
                // The display field: placed, its length left as the template has it.
                "<OBJECT ID=\"CUSTxD\" STYLE=\"TOP:65pt;LEFT:83pt;WIDTH:100pt;TABINDEX:108;ZINDEX:108;\">\r\n"
                "<PARAM NAME=\"MaxLength\" VALUE=\"1\">\r\n</OBJECT>\r\n"
                "<OBJECT ID=\"LblCUSTxD\" STYLE=\"TOP:70pt;LEFT:20pt;WIDTH:60pt;\">\r\n</OBJECT>\r\n");
  // The check box's top turned the alternation once more.
  EXPECT_FALSE(st_.TopAlternation);
  EXPECT_EQ(PrintedProcs(),
            "Sub CUSTxID_Enter()\r\nCall E(\"CUSTxID\")\r\nEnd Sub\r\n"
            "Sub CUSTxID_BeforeUpdate(Cancel)\r\nCall N(CUSTxID)\r\nEnd Sub\r\n"
            "Sub CUSTxID_AfterUpdate()\r\nEnd Sub\r\n"
            "Sub CUSTxA_Enter()\r\nEnd Sub\r\nSub CUSTxB_Enter()\r\nEnd Sub\r\nSub CUSTxC_Enter()\r\nEnd Sub\r\n");
  // The trace holds the emitter's line alone once a field is flagged.
  EXPECT_EQ(trace_.rfind("EditMTABALXInsertProc, File '", 0), 0u) << trace_;
}

TEST_F(WebLayout, AWriteFailureNamesTheFile) {
  SetTemplates(st_.templates);
  Field("cust", "name", "I", "TBOX");
  d_.ScreenFieldIndex[1].changed = "Y";
  OutputFile out;
  ASSERT_TRUE(out.Create(dir_.path() / "x.ALX"));
  out.FailWritesForTest();
  std::string message;
  InsertLALX(Scope(), "INSERT_OBJECTS", "", out, "x.ALX", message);
  EXPECT_EQ(message, "Error during write to file x.ALX");
  message.clear();
  InsertLALX(Scope(), "INSERT_BEFORE", "(* _..Zdefine_RecordSet_ *)", out, "x.ALX", message);
  EXPECT_EQ(message, "Error during write to file x.ALX");
  EXPECT_EQ(trace_, "\r\nEditDefineRecordSet");
}

TEST_F(WebLayout, AnUnknownRegionMarkerGetsOneEmptyLine) {
  SetTemplates(st_.templates);
  for (const char* command : {"INSERT_BEFORE", "INSERT_AFTER"})
    EXPECT_EQ(Printed([&](OutputFile& out, const std::string& path, std::string& m) {
                InsertLALX(Scope(), command, "(* _..Zno_such_region_ *)", out, path, m);
              }),
              "\r\n")
        << command;
}

// --- old information ----------------------------------------------------

TEST_F(WebLayout, OldInformationIsReadBackAndMatched) {
  // Fields of the earlier run: one dropped, one moved to another panel,
  // one kept under its old control name, option groups that shrank, grew
  // and lost all values, one that became a combo box.
  const int moved = Field("cust", "moved", "I", "TBOX", "A", "2");
  const int kept = Field("cust", "kept", "I", "TBOX");
  const int shrunk = Field("cust", "shrunk", "I", "OPTB");
  d_.ScreenFieldIndex[shrunk].list_size = "3";
  const int grown = Field("cust", "grown", "I", "OPTB");
  d_.ScreenFieldIndex[grown].list_size = "5";
  const int emptied = Field("cust", "emptied", "I", "OPTB");
  const int combo = Field("cust", "combo", "I", "COMB");
  const int added = Field("cust", "added", "I", "TBOX");
  Write("custL.ALX",
        "'(* _ZDECLARATIONS_FIELDS.._ *)\r\n"
        "'cust|gone|OLDxGONE|0|I|Y|TBOX|A|NONE|N|Y|30|NONE|NONE|NONE|0|\r\n"
        "'cust|moved|OLDxMOVED|0|I|Y|TBOX|A|NONE|N|Y|30|NONE|NONE|NONE|0|\r\n"
        "'cust|kept|OLDxKEPT|0|I|Y|TBOX|A|NONE|N|Y|30|\"##\"|NONE|NONE|0|\r\n"
        "'cust|shrunk|OLDxSHRUNK|0|I|Y|OPTB|A|LOV|N|Y|1|NONE|NONE|NONE|5|\r\n"
        "'cust|grown|OLDxGROWN|0|I|Y|OPTB|A|LOV|N|Y|1|NONE|NONE|NONE|3|\r\n"
        "'cust|emptied|OLDxEMPTIED|0|I|Y|OPTB|A|LOV|N|Y|1|NONE|NONE|NONE|2|\r\n"
        "'cust|combo|OLDxCOMBO|0|I|Y|OPTB|A|LOV|N|Y|1|NONE|NONE|NONE|1|\r\n"
        "'(* _..ZDECLARATIONS_FIELDS_ *)\r\n"
        "'(* _ZDECLARATIONS_EXTFORMS.._ *)\r\n'Y|N|N|Y|N|N|N|N|\r\n'(* _..ZDECLARATIONS_EXTFORMS_ *)\r\n");
  ASSERT_EQ(GetOldInfoWEB("OLD", Path("custL.ALX"), d_, st_.old), "");
  ASSERT_EQ(st_.old.OldFieldTable.Count(), 7);
  EXPECT_EQ(st_.old.OldFieldTable[3].FieldFormat, "##");
  EXPECT_EQ(d_.OldExtFormFlags(4), "Y");
  AnalyzeOldFieldsWEB(lists_, d_, st_.old);

  auto flag = [&](int f) { return d_.ScreenFieldIndex[f].changed; };
  EXPECT_EQ(flag(moved), "Y");
  EXPECT_EQ(d_.ScreenFieldIndex[moved].control_name, "OLDxMOVED");
  EXPECT_EQ(flag(kept), "N");
  EXPECT_EQ(d_.ScreenFieldIndex[kept].control_name, "OLDxKEPT");
  EXPECT_EQ(flag(shrunk), "N");
  EXPECT_EQ(flag(grown), "Y");
  EXPECT_EQ(d_.ScreenFieldIndex[grown].old_field_link, 5);
  EXPECT_EQ(flag(emptied), "N");
  EXPECT_EQ(flag(combo), "Y");
  EXPECT_EQ(flag(added), "Y");

  std::vector<std::string> firsts;
  for (const EditEvent& e : Rows()) {
    EXPECT_EQ(e.command, "DELETE_INCLUDE");
    firsts.push_back(e.first + " ~ " + e.second);
  }
  auto obj = [](const std::string& id) { return "<OBJECT ID=\"" + id + "\" ~ </OBJECT>"; };
  auto sub = [](const std::string& s) { return "<!-- SubBegin " + s + " --> ~ <!-- SubEnd " + s + " -->"; };
  const std::vector<std::string> expected = {
      // the dropped field, then the changed ones in screen order
      obj("OLDxGONE"), obj("LblOLDxGONE"), sub("OLDxGONE_Enter"), sub("OLDxGONE_BeforeUpdate"),
      sub("OLDxGONE_AfterUpdate"),
      obj("OLDxMOVED"), obj("LblOLDxMOVED"), sub("OLDxMOVED_Enter"), sub("OLDxMOVED_BeforeUpdate"),
      sub("OLDxMOVED_AfterUpdate"),
      // shrunk from 5 to 3: buttons 4 and 5 only
      obj("OLDxSHRUNK4"), obj("OLDxSHRUNK5"), sub("OLDxSHRUNK4_Enter"), sub("OLDxSHRUNK4_Click"),
      sub("OLDxSHRUNK5_Enter"), sub("OLDxSHRUNK5_Click"),
      // no values left: the group and its labels go as well
      obj("OLDxEMPTIED"), obj("Lbl1OLDxEMPTIED"), obj("Lbl2OLDxEMPTIED"), obj("OLDxEMPTIED1"), obj("OLDxEMPTIED2"),
      sub("OLDxEMPTIED1_Enter"), sub("OLDxEMPTIED1_Click"), sub("OLDxEMPTIED2_Enter"), sub("OLDxEMPTIED2_Click"),
      // an option group become a combo box
      obj("OLDxCOMBO"), obj("Lbl1OLDxCOMBO"), obj("Lbl2OLDxCOMBO"), obj("OLDxCOMBO1"), sub("OLDxCOMBO1_Enter"),
      sub("OLDxCOMBO1_Click")};
  EXPECT_EQ(firsts, expected);

  // Both blocks are written from the current design.
  const std::string fields = EditDeclareOldInfoWEB(Scope(), "FIELDS");
  EXPECT_EQ(fields.substr(0, fields.find("\r\n")), "'cust|moved|OLDxMOVED|2|I|Y|TBOX|A|NONE|||30|NONE|NONE|NONE|0|");
  EXPECT_EQ(platform::SplitLines(fields).size(), 7u);
  d_.ExtFormFlags(2) = "I";
  EXPECT_EQ(EditDeclareOldInfoWEB(Scope(), "EXTFORMS"), "'N|Y|N|N|N|N|N|N|");
}

TEST_F(WebLayout, NewModeReadsNothingAndFlagsEveryField) {
  Field("cust", "a", "I", "TBOX");
  Field("cust", "b", "V", "TBOX");
  d_.OldExtFormFlags(1) = "Y";
  ASSERT_EQ(GetOldInfoWEB("NEW", Path("none.ALX"), d_, st_.old), "");
  EXPECT_EQ(d_.OldExtFormFlags(1), "N");
  AnalyzeOldFieldsWEB(lists_, d_, st_.old);
  EXPECT_EQ(d_.ScreenFieldIndex[1].changed, "Y");
  EXPECT_EQ(d_.ScreenFieldIndex[2].changed, "Y");
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(EditDeclareOldInfoWEB(Scope(), "OTHER"), "");
}

TEST_F(WebLayout, OldInformationFaults) {
  const struct {
    const char* text;
    std::string message;
  } cases[] = {
      {"no blocks\r\n", "Can not find marker _ZDECLARATIONS_FIELDS.._ in file " + Path("L.ALX") + "."},
      {"'(* _ZDECLARATIONS_FIELDS.._ *)\r\n'a|b|\r\n",
       "Can not find end marker _..ZDECLARATIONS_FIELDS_ in file " + Path("L.ALX")},
      {"'(* _ZDECLARATIONS_FIELDS.._ *)\r\n'(* _..ZDECLARATIONS_FIELDS_ *)\r\n'(* _ZDECLARATIONS_EXTFORMS.._ *)\r\n",
       "Can not find end marker _..ZDECLARATIONS_EXTFORMS_ in file " + Path("L.ALX")},
      // The layout is read through before a missing FIELDS block is told.
      {"'(* _ZDECLARATIONS_EXTFORMS.._ *)\r\n'Y|N|N|N|N|N|N|N|\r\n",
       "Can not find end marker _..ZDECLARATIONS_EXTFORMS_ in file " + Path("L.ALX")},
      {"'(* _ZDECLARATIONS_EXTFORMS.._ *)\r\n'(* _..ZDECLARATIONS_EXTFORMS_ *)\r\n",
       "Can not find marker _ZDECLARATIONS_FIELDS.._ in file " + Path("L.ALX") + "."},
      // A layout without the EXTFORMS block is no fault.
      {"'(* _ZDECLARATIONS_FIELDS.._ *)\r\n\r\n'(* _..ZDECLARATIONS_FIELDS_ *)\r\n", ""},
  };
  for (const auto& c : cases) {
    Write("L.ALX", c.text);
    EXPECT_EQ(GetOldInfoWEB("OLD", Path("L.ALX"), d_, st_.old), c.message) << c.text;
  }
  // The empty line of an empty FIELDS block is one field with empty values.
  ASSERT_EQ(st_.old.OldFieldTable.Count(), 1);
  EXPECT_EQ(st_.old.OldFieldTable[1], mtab::OldField{});
  EXPECT_EQ(GetOldInfoWEB("OLD", Path("none.ALX"), d_, st_.old), "Can not open " + Path("none.ALX"));
}

// --- the checks of the generated files ----------------------------------

TEST(WebChecks, HtmlNestingFaults) {
  const std::string head = "<HTML>\r\n<HEAD>\r\n<TITLE>t</TITLE>\r\n</HEAD>\r\n<BODY>\r\n";
  const std::string tail = "</BODY>\r\n</HTML>\r\n";
  const struct {
    std::string body;
    bool sound;
  } cases[] = {
      {"<OBJECT ID=\"a\">\r\n<PARAM NAME=\"x\" VALUE=\"1\">\r\n</OBJECT>\r\n<P>text<BR></P>\r\n", true},
      {"<DIV>\r\n", false},                             // left open
      {"<P>one\r\n<P>two</P>\r\n", false},              // closed by the parser
      {"<B><I>x</B></I>\r\n", false},                   // out of order
      {"</DIV>\r\n", false},                            // end without start
      {"<OBJECT ID=\"a\">\r\n<PARAM NAME=\"x\">\r\n", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(testing::HtmlNestingFault(head + c.body + tail).empty(), c.sound) << c.body;
  EXPECT_NE(testing::HtmlNestingFault("<HTML>\r\n<BODY>\r\n</BODY>\r\n"), "");
}

TEST(WebChecks, LayoutFaults) {
  const std::string script = "<SCRIPT LANGUAGE=\"VBScript\">\r\n<!--\r\nSub A_Click()\r\n    x = 1\r\nEnd Sub\r\n-->\r\n"
                             "</SCRIPT>\r\n";
  const std::string object =
      "    <OBJECT ID=\"A\" CLASSID=\"CLSID:7A1C4E10-3B52-11D0-A7E1-0040C1D20A01\" STYLE=\"TOP:1pt;\">\r\n"
      "        <PARAM NAME=\"Caption\" VALUE=\"x\">\r\n    </OBJECT>\r\n";
  const std::string div = "<DIV ID=\"L\" STYLE=\"LAYOUT:FIXED;\">\r\n";
  EXPECT_EQ(testing::LayoutFault(div + object + "</DIV>\r\n" + script), "");
  const struct {
    std::string text;
    const char* fault;
  } cases[] = {
      {div + object + object + "</DIV>\r\n", "used twice"},
      {div + object.substr(0, object.rfind("    </OBJECT>")) + "</DIV>\r\n", "out of order"},
      {div + object, "not closed"},
      {div + "    <OBJECT ID=\"A\" CLASSID=\"CLSID:x\">\r\n    </OBJECT>\r\n</DIV>\r\n", "malformed object"},
      {div + object + "    <PARAM NAME=\"a\" VALUE=\"1\">\r\n</DIV>\r\n", "malformed parameter"},
      {div + object + "</DIV>\r\n" + script + "<SCRIPT LANGUAGE=\"VBScript\">\r\nSub B_Click()\r\nEnd Sub\r\n</SCRIPT>\r\n",
       "names no object"},
      {div + object + "</DIV>\r\n<SCRIPT LANGUAGE=\"VBScript\">\r\nSub A_Click()\r\nIf x Then\r\nEnd Sub\r\n</SCRIPT>\r\n",
       "script"},
      {div + object + "</DIV>\r\n<SCRIPT LANGUAGE=\"VBScript\">\r\nx = \"open\r\n</SCRIPT>\r\n", "script"},
  };
  for (const auto& c : cases) {
    const std::string fault = testing::LayoutFault(c.text);
    EXPECT_NE(fault.find(c.fault), std::string::npos) << fault << "\n" << c.text;
  }
}

}  // namespace
}  // namespace generator::web
