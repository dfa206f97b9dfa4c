// The frame of the web client job: the layout template scan and the lists
// of the layout and the page.
#include <gtest/gtest.h>

#include <fstream>

#include "design/generator/web/web_job.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::web {
namespace {

class WebLayoutScan : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_.path() / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    return platform::ReadFileBytes(dir_.path() / name).value_or("<missing>");
  }
  platform::testing::TempDir dir_;
  LayoutTemplates t_;
};

TEST_F(WebLayoutScan, CutsTheBlocksAndWritesTheRest) {
  Write("MTABWEB.ALX",
        "<DIV ID=\"MTABWEB\">\r\n"
        "<OBJECT ID=\"ZxFNAMExOPTxFORMxZ1\" CLASSID=\"x\">\r\n<PARAM NAME=\"a\" VALUE=\"1\">\r\n</OBJECT>\r\n"
        "<OBJECT ID=\"ZxFNAMExOPTxFORMxZ\" CLASSID=\"y\">\r\n</OBJECT>\r\n"
        "</DIV>\r\n"
        "<!-- SubBegin ZxKNAMExFORMxZ_Enter -->\r\nSub ZxKNAMExFORMxZ_Enter()\r\nEnd Sub\r\n"
        "<!-- SubEnd ZxKNAMExFORMxZ_Enter -->\r\n"
        "<!-- subbegin ZxKNAMExFORMxZ_Enter -->\r\nkept\r\n<!-- SubEnd ZxKNAMExFORMxZ_Enter -->\r\n"
        "<!-- End PRAVIK Control Event Procedures -->\r\n");
  // The user interface runs once per template line, inside blocks too.
  int pumps = 0;
  ASSERT_EQ(ScanTemplateLALX("NEW", Path("MTABWEB.ALX"), Path("MTABMAIN.ALX"), t_, [&] { ++pumps; }), "");
  EXPECT_EQ(pumps, 15);
  EXPECT_EQ(t_.procs[0],
            "<!-- SubBegin ZxKNAMExFORMxZ_Enter -->\r\nSub ZxKNAMExFORMxZ_Enter()\r\nEnd Sub\r\n"
            "<!-- SubEnd ZxKNAMExFORMxZ_Enter -->");
  EXPECT_EQ(t_.procs[1], "");
  // Ids that share a prefix are told apart by the closing quote.
  EXPECT_EQ(t_.objects[18], (std::vector<std::string>{"<OBJECT ID=\"ZxFNAMExOPTxFORMxZ\" CLASSID=\"y\">", "</OBJECT>"}));
  EXPECT_EQ(t_.objects[19].size(), 3u);
  EXPECT_EQ(Read("MTABMAIN.ALX"),
            "<DIV ID=\"MTABWEB\">\r\n</DIV>\r\n"
            "<!-- subbegin ZxKNAMExFORMxZ_Enter -->\r\nkept\r\n<!-- SubEnd ZxKNAMExFORMxZ_Enter -->\r\n"
            "<!-- End PRAVIK Control Event Procedures -->\r\n");

  // Mode OLD fills the templates and writes no working copy.
  LayoutTemplates old;
  ASSERT_EQ(ScanTemplateLALX("OLD", Path("MTABWEB.ALX"), Path("OTHER.ALX"), old), "");
  EXPECT_EQ(old.procs[0], t_.procs[0]);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "OTHER.ALX"));
}

TEST_F(WebLayoutScan, Failures) {
  Write("A.ALX", "<OBJECT ID=\"LblZxKNAMExFORMxZ\">\r\nno end\r\n");
  EXPECT_EQ(ScanTemplateLALX("NEW", Path("A.ALX"), Path("W.ALX"), t_),
            "Can not find end marker for LblZxKNAMExFORMxZ in file " + Path("A.ALX"));
  Write("B.ALX", "<!-- SubBegin ZxKNAMExFORMxZ_Enter -->\r\n");
  EXPECT_EQ(ScanTemplateLALX("OLD", Path("B.ALX"), Path("W.ALX"), t_),
            "Can not find end marker for ZxKNAMExFORMxZ_Enter in file " + Path("B.ALX"));
  EXPECT_EQ(ScanTemplateLALX("OLD", Path("NONE.ALX"), Path("W.ALX"), t_), "Can not open " + Path("NONE.ALX"));
  EXPECT_EQ(ScanTemplateLALX("NEW", Path("B.ALX"), Path("no/W.ALX"), t_),
            "Error during write to file " + Path("no/W.ALX"));
}

TEST(WebLists, LayoutAndPageLists) {
  reader::DesignIndexes d;
  reader::ModuleDefRow row{};
  row[reader::moddef::SCREEN_HEADING] = "Customers";
  d.ModuleDefIndex.Append(row);
  d.job.ModulePrefix = "cust_ma";
  d.job.gVsShortNameX = "CUSTxMA";
  d.job.gVsPrintFormX = "";
  EditListStore lists;
  InitEventsLALX(lists, d);
  InitEventsHHTM(lists, d);
  const KindEditLists& l = lists.For("LALX");
  ASSERT_EQ(l.ProcEventList.size(), 22u);
  EXPECT_EQ(l.ProcEventList[0].command, "DELETE_BETWEEN");
  EXPECT_EQ(l.ProcEventList[0].first, "(* _ZDECLARATIONS_INS_OK.._ *)");
  EXPECT_EQ(l.ProcEventList[1].command, "INSERT_BEFORE");
  EXPECT_EQ(l.ProcEventList[1].second, "(* _..ZDECLARATIONS_INS_OK_ *)");
  EXPECT_EQ(l.ProcEventList[21].first, "(* _..ZDECLARATIONS_EXTFORMS_ *)");
  ASSERT_EQ(l.PlaceholderList.size(), 3u);
  EXPECT_EQ(l.PlaceholderList[0].value, "CUSTxMA");
  EXPECT_EQ(l.PlaceholderList[1].word, "ZxMTABxA90xZ");
  EXPECT_EQ(l.PlaceholderList[1].value, "");
  EXPECT_EQ(l.PlaceholderList[2].value, "Customers");
  EXPECT_TRUE(l.OldPlaceholderList.empty());
  const KindEditLists& h = lists.For("HHTM");
  ASSERT_EQ(h.ProcEventList.size(), 2u);
  EXPECT_EQ(h.ProcEventList[0].first, "(* _ZDUMMY.._ *)");
  EXPECT_EQ(h.PlaceholderList[1].word, "Z_MTAB_A80_Z");
  EXPECT_EQ(h.PlaceholderList[1].value, "cust_ma");
}

}  // namespace
}  // namespace generator::web
