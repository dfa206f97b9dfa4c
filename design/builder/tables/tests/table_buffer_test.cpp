// The record buffers of the table form and its slot without a window.
#include <gtest/gtest.h>

#include "design/builder/appservices/tests/buffer_lines.h"

#include "design/builder/tables/table_form.h"

namespace tables::testing {
namespace {

constexpr const char* kR = "qvd_libdef_relations";


class TableBuffers : public ::testing::Test {
 protected:
  void SetUp() override {
    tabma_ms().Reset();
    tabma_ms().PrepareSlot(1, 0, "MAINMENUM", 0);
  }
  void TearDown() override { tabma_ms().Reset(); }
};

TEST_F(TableBuffers, EachInstanceHoldsTheRowKeysAndDataItsCurrentTable) {
  const appservices::RecordBuffers& b = tabma_ms().mVtBuffers.at(0);
  const std::vector<std::string> data = appservices::testing::BufferLines(b.data);
  ASSERT_EQ(data.size(), 34u);
  EXPECT_EQ(data[0], "%|%tmpCurrTable*|*");
  EXPECT_EQ(data[1], "%|%qvd_libdef_relationstable_name*|*");
  EXPECT_EQ(data[10], "%|%qvd_libdef_relationschild_table_01*|*");
  EXPECT_EQ(data[29], "%|%qvd_libdef_relationsdelete_code_10*|*");
  EXPECT_EQ(data[33], "%|%qvd_libdef_relationslatest_update*|*");
  for (const std::string* other : {&b.save, &b.curr, &b.valid}) {
    const std::vector<std::string> lines = appservices::testing::BufferLines(*other);
    EXPECT_EQ(lines, std::vector<std::string>(data.begin() + 1, data.end()));
  }
}

TEST_F(TableBuffers, ReadsAndWritesOnlyExistingKeysOfTheFourBuffers) {
  struct Case {
    const char *buffer, *table, *column;
    std::string read;
  };
  const Case reads[] = {{"DATA", kR, "comment_text", ""},       {"DATA", kR, "no_such", "#|#"},
                        {"data", kR, "comment_text", "#|#"},    {"SAVE", "tmp", "CurrTable", "#|#"},
                        {"VALID", "tmp", "CurrTable", "#|#"},   {"CURR", "tmp", "CurrTable", "#|#"},
                        {"DATA", "tmp", "CurrTable", ""},       {"DATA", "QVD_LIBDEF_RELATIONS", "table_name", "#|#"}};
  for (const Case& c : reads) EXPECT_EQ(tabma_ms_GetBufferValue(c.buffer, c.table, c.column, 0), c.read) << c.column;

  const std::string before = tabma_ms().mVtBuffers[0].save;
  EXPECT_EQ(tabma_ms_SetBufferValue("SAVE", "tmp", "CurrTable", 0, "X"), "N");
  EXPECT_EQ(tabma_ms_SetBufferValue("SAVE", kR, "table_name", 0, "#|#"), "N");
  EXPECT_EQ(tabma_ms_SetBufferValue("Save", kR, "table_name", 0, "X"), "N");
  EXPECT_EQ(tabma_ms().mVtBuffers[0].save, before);

  // Values that look like markers or keys are stored and read back whole,
  // and a neighbouring key whose name starts the same is not disturbed.
  for (const std::string value : {"a#|#b", "x*|*y", "%|%qvd_libdef_relationstable_name_long*|*Z", "one\r\ntwo"}) {
    EXPECT_EQ(tabma_ms_SetBufferValue("DATA", kR, "table_name", 0, value), "Y");
    EXPECT_EQ(tabma_ms_SetBufferValue("DATA", kR, "table_name_long", 0, "long"), "Y");
    EXPECT_EQ(tabma_ms_GetBufferValue("DATA", kR, "table_name", 0), value);
    EXPECT_EQ(tabma_ms_GetBufferValue("DATA", kR, "table_name_long", 0), "long");
    EXPECT_EQ(appservices::testing::BufferLines(tabma_ms().mVtBuffers[0].data).size(), 34u);
  }
  EXPECT_EQ(tabma_ms_GetBufferValue("DATA", kR, "table_name", 5), "#|#");
}

TEST_F(TableBuffers, TheSlotWithoutAWindowComesAfterTheWindowsAndHoldsTwoKeys) {
  tabma_ms().Reset();
  EXPECT_EQ(tabma_ms_AddBufferSlot(), 1);
  EXPECT_EQ(tabma_ms().mVtBuffers[0].data, "");
  EXPECT_EQ(appservices::testing::BufferLines(tabma_ms().mVtBuffers[1].data),
            (std::vector<std::string>{"%|%qvd_libdef_relationstable_name*|*",
                                      "%|%qvd_libdef_relationstable_name_long*|*"}));
  EXPECT_EQ(tabma_ms_GetBufferValue("SAVE", kR, "table_name", 1), "#|#");

  for (int i = 0; i <= 2; ++i) tabma_ms().PrepareSlot(1, i, "MAINMENUM", 0);
  for (int call = 0; call < 2; ++call) {
    const int slot = tabma_ms_AddBufferSlot();
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(tabma_ms_SetBufferValue("DATA", kR, "table_name", slot, "CUSTOMER"), "Y");
    EXPECT_EQ(tabma_ms_SetBufferValue("DATA", kR, "comment_text", slot, "x"), "N");
  }
  EXPECT_EQ(tabma_ms().mVtFormState.size(), 3u);
  EXPECT_EQ(tabma_ms().mVoForms.size(), 3u);
  EXPECT_EQ(tabma_ms().mVtBuffers.size(), 4u);
}

// A finder's return to a slot that has no window does nothing.
TEST_F(TableBuffers, AReturnToASlotWithoutItsWindowDoesNothing) {
  const std::string before = tabma_ms().mVtBuffers[0].data;
  EXPECT_NO_THROW(tabma_ms_ReturnFromFind("tabfi_sB", 0, "tabma_mB", 0));
  EXPECT_NO_THROW(tabma_ms_ReturnFromFind("tabfi_sB", 0, "tabma_mT", 4));
  EXPECT_EQ(tabma_ms().mVtBuffers[0].data, before);
}

TEST(TableUseReasons, EachWhereUsedTableHasItsLine) {
  struct Case {
    TableUse use;
    std::string line;
  };
  const Case cases[] = {
      {{"QVD_SCREEN_GENERAL", "CUSTMAS"}, "Used as basetable in module CUSTMAS."},
      {{"QVD_SCREEN_FLDPAN", "CUSTMAS", "P1"}, "Used in module CUSTMAS , panel P1."},
      {{"QVD_LIBDEF_UNITYKEYS", " ", " ", "RENTAL", "T"}, "Used as foreign key in table RENTAL."},
      {{"QVD_LIBDEF_UNITYKEYS", " ", " ", "RENTAL", "V"}, "Used as foreign key in view RENTAL."},
      {{"QVD_LIBDEF_FIELDS", " ", " ", "CAR", " "}, "Target table for check record exist in table CAR."},
      {{"QVD_LIBDEF_VIEWS", " ", " ", "V1"}, "Basetable in view V1."},
      {{"QVD_LIBDEF_RELATIONS", " ", " ", "CAR"}, "Chained table in table CAR."},
      {{" "}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TableUseReason(c.use), c.line) << c.use.table;
}

}  // namespace
}  // namespace tables::testing
