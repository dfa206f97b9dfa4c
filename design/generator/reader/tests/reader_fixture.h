// A design database for the reader's tests: an SQLite file loaded from
// NEW_DSET.IMP by the system's loader and connected through the generator's
// connect, with helpers that add design rows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "design/dbaccess/odbc_lib.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::reader::testing {

using Values = std::vector<std::pair<std::string, std::string>>;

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

  design::ConnectionRecord connection_;
  DesignIndexes d;
};

}  // namespace generator::reader::testing
