// The validation rules and enabled conditions of the dictionary are texts
// that a designer types, and the lengths and positions of the form are
// design values: each line of the input is one field's rule (and its length
// and positions). Any text must give a line, or the generator's run-time
// error for a value that is no number, without ending the process.
#include <cstddef>
#include <cstdint>
#include <string>

#include "design/generator/engine/insert_dispatch.h"
#include "design/generator/forms/field_blocks.h"
#include "design/generator/forms/property_editors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace generator::reader;
  const std::string text(reinterpret_cast<const char*>(data), size);
  DesignIndexes d;
  d.job.ModulePrefix = "ord";
  d.job.gVsMainTable = "orders";
  d.job.JobKind = "M_TAB";
  std::size_t start = 0;
  for (int n = 1; start <= text.size() && n <= 20; ++n) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    ColDefRow c{};
    c[coldef::TABLE_NAME] = "orders";
    c[coldef::COLUMN_NAME] = "c" + std::to_string(n);
    c[coldef::DATA_TYPE] = n % 3 == 0 ? "N" : n % 3 == 1 ? "A" : "D";
    c[coldef::VALIDATION] = line;
    c[coldef::ACCESS_TEST] = line;
    c[coldef::SCREEN_LABEL] = line;
    ScreenField f;
    f.table = "orders";
    f.column = c[coldef::COLUMN_NAME];
    f.control_name = "bas__" + f.column;
    f.field_type = n % 2 ? "I" : "K";
    f.control_type = n % 4 == 0 ? "COMB" : n % 5 == 0 ? "CBOX" : "TBOX";
    f.check_kind = "IF";
    f.protected_flag = "Y";
    f.input_length = line.substr(0, 6);
    f.coldef_link = d.ColDefIndex.Append(c);
    FldPanRow fp{};
    fp[fldpan::INPUT_ORDER] = line.substr(0, 5);
    fp[fldpan::PC_ROW_POS] = line.substr(0, 11);
    fp[fldpan::PC_COL_POS] = line;
    f.screen_row_link = d.FldPanIndex.Append(fp);
    d.ScreenFieldIndex.Append(f);
    start = end + 1;
  }
  std::string trace;
  generator::TemplateSections pieces;
  generator::forms::FormRunState run;
  for (const char* version : {"VB4", "VB432"}) {
    d.settings.TemplateVersion = version;
    const generator::forms::FormScope s{d, trace, pieces, run, {}};
    for (int i = 1; i <= d.ScreenFieldIndex.Count(); ++i) {
      (void)generator::forms::EditMTABPostFldValid(s, i);
      (void)generator::forms::EditMTABPostFldProtWhen(s, i);
      (void)generator::forms::EditFldLabel(s, "Caption = x", i);
      try {
        (void)generator::forms::EditFldLeft(s, "FLD", "FLD", "Left = 0", i);
        (void)generator::forms::EditFldTop(s, "FLD", "FLD", "Top = 0", i);
        (void)generator::forms::EditFldWidth(s, "FLD", "PAN", "Width = 0", i);
        (void)generator::forms::EditFldExtentx(s, "PAN", "_ExtentX = 0", i);
        (void)generator::forms::EditFldTabIndex(s, "FLD", "TabIndex = 0", i);
      } catch (const generator::GenRuntimeError&) {
        // A length, position or order that is no number.
      }
    }
  }
  return 0;
}
