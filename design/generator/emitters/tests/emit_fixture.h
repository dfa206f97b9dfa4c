// Small designs for the emitters' tests: the indexes of one job built by
// hand, the trace, and an open output file for the chunked emitters.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "design/generator/emitters/emit_support.h"
#include "design/generator/reader/tests/index_builders.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::emitters::testing {

using reader::testing::ColDef;
using reader::testing::Row;
using Values = std::vector<std::pair<int, std::string>>;

class EmitTest : public ::testing::Test {
 public:
  EmitTest() {
    d.settings.TemplateVersion = "VB4";
    d.job.ModulePrefix = "ord";
    d.job.gVsMainTable = "orders";
    d.job.JobKind = "M_TAB";
    d.job.gVsModalFlag = "N";
    d.job.gVsDateDirection = "BACKWARD";
  }

  void Version(const std::string& v) { d.settings.TemplateVersion = v; }

  // A column definition; returns its position.
  int Column(const std::string& table, const std::string& column, Values values = {}) {
    reader::ColDefRow row = ColDef(table, column);
    for (const auto& [col, value] : values) row[static_cast<size_t>(col)] = value;
    return d.ColDefIndex.Append(row);
  }
  // A domain with a format whose string is `format_string`, for dates and
  // check boxes.
  void DomainFormat(const std::string& domain, const std::string& format_string) {
    d.DomainIndex.Append(reader::testing::Domain(domain, domain + "_F"));
    d.FormatIndex.Append(reader::testing::Format(domain + "_F", format_string));
  }
  // A screen field on `panel`, linked to its column definition when there is
  // one, with its field-panel row holding the input order.
  reader::ScreenField& Field(const std::string& table, const std::string& column, const std::string& type,
                             const std::string& control, const std::string& panel = "0",
                             const std::string& input_order = "10") {
    reader::ScreenField f = reader::testing::Field(table, column, type);
    f.control_name = control;
    f.ext_form = panel;
    f.control_type = "TBOX";
    f.check_kind = "NONE";
    f.coldef_link = d.GetColDefIndx(table, column);
    if (f.coldef_link > 0) f.data_type = d.ColDefIndex[f.coldef_link][reader::coldef::DATA_TYPE];
    reader::FldPanRow fp{};
    fp[reader::fldpan::INPUT_ORDER] = input_order;
    f.screen_row_link = d.FldPanIndex.Append(fp);
    return d.ScreenFieldIndex[d.ScreenFieldIndex.Append(f)];
  }
  // A module of ModuleDefIndex; returns its position.
  int Module(const std::string& name, const std::string& short_name, const std::string& block,
             const std::string& description, Values more = {}) {
    reader::ModuleDefRow r{};
    for (const auto& [col, value] : more) r[static_cast<size_t>(col)] = value;
    r[reader::moddef::MODULE_NAME] = name;
    r[reader::moddef::PC_SHORTNAME] = short_name;
    r[reader::moddef::BUILD_BLOCK] = block;
    r[reader::moddef::DESCRIPTION] = description;
    return d.ModuleDefIndex.Append(r);
  }
  void MainCol(const std::string& column, const std::string& format = "") {
    d.MainColIndex.Append({"orders", column, d.GetColDefIndx("orders", column), format});
  }

  // The lines of a text (split at CR LF).
  static std::vector<std::string> LinesOf(const std::string& text) { return platform::SplitLines(text); }

  // The output file's content after closing it.
  std::string Written() {
    out.Close();
    return platform::ReadFileBytes(dir / "out.txt").value_or("<unreadable>");
  }

  reader::DesignIndexes d;
  std::string trace;
  Emit e{d, trace};
  platform::testing::TempDir dir;
  OutputFile out;
  std::string error;

  void SetUp() override { ASSERT_TRUE(out.Create(dir / "out.txt")); }
};

// Lines joined by CR LF.
inline std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

}  // namespace generator::emitters::testing
