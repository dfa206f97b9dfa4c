// A design database for the reader's tests: an SQLite file loaded from
// NEW_DSET.IMP by the system's loader and connected through the generator's
// connect, with helpers that add design rows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "design/dbaccess/odbc_lib.h"
#include "platform/forms/runtime.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::reader::testing {

using Values = std::vector<std::pair<std::string, std::string>>;

// The reader shows no box: any box fails the test.
class NoBoxes : public platform::forms::UserAgent {
 public:
  int AnswerBox(const platform::forms::BoxRecord& box) override;
  std::optional<std::string> AnswerInput(std::string_view prompt, std::string_view title,
                                         std::string_view default_text) override;
  bool AnswerFileDialog(platform::forms::FileDialogRequest&) override { return false; }
  bool AnswerColorDialog(platform::forms::ColorDialogRequest&) override { return false; }
  platform::forms::MenuItem* AnswerPopup(platform::forms::MenuItem&) override { return nullptr; }
  void Idle(std::string_view what) override;
};

class ReaderDbTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // The TableStructure File (without ".IMP") in the dataset information
  // folder that the database is loaded from.
  virtual std::string StructureFile() const { return "NEW_DSET"; }
  void TearDown() override;

  // Runs one statement and commits it.
  void Exec(const std::string& sql);
  // Inserts a row with the named columns; the others stay NULL.
  void Insert(const std::string& table, const Values& values);

  // Dictionary rows.
  void AddTable(const std::string& table, const Values& more = {});
  void AddColumn(const std::string& table, const std::string& column, const Values& more = {});
  void AddModule(const std::string& module, const std::string& table, const std::string& kind,
                 const Values& more = {});
  void AddField(const std::string& module, const std::string& panel, const std::string& table,
                const std::string& column, const std::string& field_type, const Values& more = {});

  NoBoxes no_boxes_;
  platform::forms::UserAgent* previous_agent_ = nullptr;
  design::ConnectionRecord connection_;
  DesignIndexes d;
};

}  // namespace generator::reader::testing
