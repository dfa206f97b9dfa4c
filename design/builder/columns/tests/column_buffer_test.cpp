// The record buffers of the column form and its slot without a window.
#include <gtest/gtest.h>

#include "design/builder/appservices/tests/buffer_lines.h"

#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/columns/column_form.h"

namespace columns::testing {
namespace {


std::string Key(const std::string& table, const std::string& column) { return "%|%" + table + column + "*|*"; }

class ColumnBuffers : public ::testing::Test {
 protected:
  void SetUp() override {
    colma_ms().Reset();
    colma_ms().PrepareSlot(1, 0, "NAVIGATOR_NEW", 0);
  }
  void TearDown() override { colma_ms().Reset(); }
};

// DATA holds 65 keys, SAVE and VALID the 56 after the current table, CURR
// the 52 of the stored column record.
TEST_F(ColumnBuffers, EachInstanceHoldsTheColumnRecordItsLookUpsAndItsCurrentTable) {
  const appservices::RecordBuffers& b = colma_ms().mVtBuffers.at(0);
  const std::vector<std::string> data = appservices::testing::BufferLines(b.data);
  ASSERT_EQ(data.size(), 65u);
  const std::pair<std::size_t, std::string> rows[] = {
      {0, Key("tmp", "CurrTable")},
      {1, Key(kFields, "table_name")},
      {2, Key(kFields, "column_name")},
      {4, Key(kFields, "mod_date")},
      {12, Key(kFields, "start_pos")},
      {13, Key(kFields, "key_part_1")},
      {21, Key(kFields, "key_part_9")},
      {22, Key(kFields, "outside_casckey")},
      {27, Key(kFields, "upcase")},
      {34, Key(kFields, "existing_record")},
      {37, Key(kFields, "handbook_text_1")},
      {43, Key(kFields, "handbook_text_7")},
      {44, Key(kFields, "status_codes")},
      {48, Key(kFields, "start_pos_asc")},
      {51, Key(kFields, "view_dbkey_ind")},
      {52, Key(kFields, "latest_update")},
      {53, Key(kDomains, "description")},
      {54, Key(kLists, "description")},
      {55, Key(kDomains, "domain_name")},
      {56, Key(kLists, "lov_table_name")},
      {57, Key(kDomains, "data_type")},
      {62, Key(kDomains, "upcase")},
      {64, Key(kDomains, "char_stored")}};
  for (const auto& [row, key] : rows) EXPECT_EQ(data.at(row), key) << row;
  const std::vector<std::string> save = appservices::testing::BufferLines(b.save), valid = appservices::testing::BufferLines(b.valid), curr = appservices::testing::BufferLines(b.curr);
  EXPECT_EQ(save, std::vector<std::string>(data.begin() + 1, data.begin() + 57));
  EXPECT_EQ(valid, save);
  EXPECT_EQ(curr, std::vector<std::string>(data.begin() + 1, data.begin() + 53));

  struct Case {
    const char *buffer, *table, *column;
    std::string read;
  };
  const Case reads[] = {{"CURR", kFields, "column_name", ""},   {"CURR", kDomains, "description", "#|#"},
                        {"SAVE", "tmp", "CurrTable", "#|#"},    {"SAVE", kDomains, "data_type", "#|#"},
                        {"DATA", kDomains, "data_type", ""},    {"DATA", "tmp", "currtable", "#|#"},
                        {"VALID", kLists, "lov_table_name", ""}, {"Data", kFields, "column_name", "#|#"}};
  for (const Case& c : reads)
    EXPECT_EQ(colma_ms_GetBufferValue(c.buffer, c.table, c.column, 0), c.read) << c.buffer << " " << c.column;
}

// Setting up a slot puts it in use for its caller, not minimised; a reused
// slot keeps the rest of its state from its last use (the window's load
// and first activation set it), a new slot starts with empty words.
TEST_F(ColumnBuffers, AReusedSlotKeepsItsStateButTheFlagsAndTheCaller) {
  auto words = [](const appservices::FormInstanceState& s) {
    return std::vector<std::string>{s.StatusText, s.FormMode, s.FocusArea, s.LookupTable, s.FuncMode[1], s.FuncMode[8]};
  };
  EXPECT_EQ(words(colma_ms().State(0)), std::vector<std::string>(6));
  appservices::FormInstanceState& last = colma_ms().State(0);
  last.InUse = false;
  last.Minimised = 1;
  last.CallerName = "colma_mB";
  last.CallerIndex = 4;
  last.StatusText = appservices::kStatusUpdate;
  last.FormMode = "UPDATE";
  last.FocusArea = "FLD";
  last.LookupTable = kDomains;
  last.FuncMode[8] = "UNDEF";
  const std::vector<std::string> kept = words(last);
  colma_ms_SetBufferValue("DATA", kFields, "column_name", 0, "CU_NOTE");

  colma_ms().PrepareSlot(0, 0, "NAVIGATOR/CU_NAME/", 0);
  const appservices::FormInstanceState& reused = colma_ms().State(0);
  EXPECT_TRUE(reused.InUse);
  EXPECT_EQ(reused.Minimised, 0);
  EXPECT_EQ(reused.CallerName, "NAVIGATOR/CU_NAME/");
  EXPECT_EQ(reused.CallerIndex, 0);
  EXPECT_EQ(words(reused), kept);
  // Its buffers are built anew.
  EXPECT_EQ(colma_ms_GetBufferValue("DATA", kFields, "column_name", 0), "");

  colma_ms().PrepareSlot(1, 1, "NAVIGATOR_NEW", 0);
  EXPECT_EQ(words(colma_ms().State(1)), std::vector<std::string>(6));
  EXPECT_TRUE(colma_ms().State(1).InUse);
  EXPECT_EQ(words(colma_ms().State(0)), kept);
}

TEST_F(ColumnBuffers, TheSlotWithoutAWindowComesAfterTheWindowsAndHoldsFourKeys) {
  colma_ms().Reset();
  EXPECT_EQ(colma_ms_AddBufferSlot(), 1);
  EXPECT_EQ(appservices::testing::BufferLines(colma_ms().mVtBuffers[1].data),
            (std::vector<std::string>{Key(kFields, "table_name"), Key(kFields, "column_name"),
                                      Key(kFields, "col_name_long"), Key("tmp", "CurrTable")}));
  EXPECT_EQ(colma_ms_GetBufferValue("SAVE", kFields, "table_name", 1), "#|#");

  for (int i = 0; i <= 2; ++i) colma_ms().PrepareSlot(1, i, "NAVIGATOR_NEW", 0);
  colma_ms_SetBufferValue("DATA", kFields, "column_name", 2, "CU_NOTE");
  for (int call = 0; call < 2; ++call) {
    const int slot = colma_ms_AddBufferSlot();
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(colma_ms_GetBufferValue("DATA", kFields, "column_name", slot), "");
    EXPECT_EQ(colma_ms_SetBufferValue("DATA", kFields, "column_name", slot, "CU_NAME"), "Y");
    EXPECT_EQ(colma_ms_SetBufferValue("DATA", kFields, "comment_text", slot, "x"), "N");
  }
  EXPECT_EQ(colma_ms_GetBufferValue("DATA", kFields, "column_name", 2), "CU_NOTE");
  EXPECT_EQ(colma_ms().mVtFormState.size(), 3u);
  EXPECT_EQ(colma_ms().mVtBuffers.size(), 4u);
}

TEST_F(ColumnBuffers, DisableFormActsOnlyForTheColumnForm) {
  // No window in the slot: the failure to disable it is not the caller's.
  EXPECT_NO_THROW(colma_ms_DisableForm("lotfi_sB", 0, "colma_mB", 0));
  EXPECT_NO_THROW(colma_ms_DisableForm("lotfi_sB", 0, "colma_mB", 7));
  EXPECT_NO_THROW(colma_ms_DisableForm("lotfi_sB", 0, "tlcma_mB", 0));
}

}  // namespace
}  // namespace columns::testing
