// A small master-table design built straight into the design indexes, with
// the scope that the form and field emitters work in.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "design/generator/forms/form_scope.h"
#include "design/generator/reader/tests/index_builders.h"

namespace generator::forms::testing {

class FormsTest : public ::testing::Test {
 protected:
  reader::DesignIndexes d;
  std::string trace;
  TemplateSections pieces;
  FormRunState run;

  FormScope S() { return FormScope{d, trace, pieces, run, {}}; }

  // Module "ord" on base table "orders".
  void SetUp() override {
    d.job.ModulePrefix = "ord";
    d.job.gVsMainTable = "orders";
    d.job.JobKind = "M_TAB";
    d.settings.TemplateVersion = "VB4";
  }
  int Column(const std::string& table, const std::string& column,
             std::initializer_list<std::pair<int, std::string>> values) {
    return d.ColDefIndex.Append(reader::testing::ColDef(table, column, values));
  }
  // A screen field on its column, with its screen row (row and column
  // position, input order).
  int Field(const std::string& table, const std::string& column, const std::string& type, const std::string& kind,
            const std::string& length, const std::string& row, const std::string& col, const std::string& order) {
    reader::ScreenField f = reader::testing::Field(table, column, type);
    f.visible = "Y";
    f.editable = type == "V" ? "N" : "Y";
    f.control_type = kind;
    f.input_length = length;
    f.coldef_link = d.GetColDefIndx(table, column);
    reader::FldPanRow r{};
    r[reader::fldpan::PC_ROW_POS] = row;
    r[reader::fldpan::PC_COL_POS] = col;
    r[reader::fldpan::INPUT_ORDER] = order;
    f.screen_row_link = d.FldPanIndex.Append(r);
    return d.ScreenFieldIndex.Append(f);
  }
};

}  // namespace generator::forms::testing
