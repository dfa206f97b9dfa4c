// The deletion tests and access rules of the dictionary are texts that a
// designer types: each line of the input is one column's deletion test (and
// its input order for the focus emitters); any text must give a statement
// without ending the process.
#include <cstddef>
#include <cstdint>
#include <string>

#include "design/generator/emitters/emitters.h"
#include "design/generator/engine/insert_dispatch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace generator::reader;
  const std::string text(reinterpret_cast<const char*>(data), size);
  DesignIndexes d;
  d.settings.TemplateVersion = "VB4";
  d.job.ModulePrefix = "ord";
  d.job.gVsMainTable = "orders";
  std::size_t start = 0;
  for (int n = 1; start <= text.size() && n <= 20; ++n) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    ColDefRow c{};
    c[coldef::TABLE_NAME] = "orders";
    c[coldef::COLUMN_NAME] = "c" + std::to_string(n);
    c[coldef::DATA_TYPE] = n % 3 == 0 ? "N" : n % 3 == 1 ? "A" : "D";
    c[coldef::DELETION_TEST] = line;
    c[coldef::CHAR_INPUT] = line;
    c[coldef::DECIMALS] = line.substr(0, 3);
    const int link = d.ColDefIndex.Append(c);
    d.DelTestIndex.Append({"orders", c[coldef::COLUMN_NAME], link});
    ScreenField f;
    f.table = "orders";
    f.column = c[coldef::COLUMN_NAME];
    f.field_type = n % 2 ? "I" : "K";
    f.visible = "Y";
    f.ext_form = "1";
    f.coldef_link = link;
    FldPanRow fp{};
    fp[fldpan::INPUT_ORDER] = line;
    f.screen_row_link = d.FldPanIndex.Append(fp);
    d.ScreenFieldIndex.Append(f);
    start = end + 1;
  }
  std::string trace;
  const generator::emitters::Emit e{d, trace};
  (void)generator::emitters::EditChkDelOk(e, "CHECK");
  for (int i = 1; i <= d.ColDefIndex.Count(); ++i)
    for (const char* mode : {"FIRST", "LAST"}) (void)generator::emitters::EditOBASGetRecordPar(e, 1, "c", i, mode);
  try {
    (void)generator::emitters::EditLoadNewForm(e, 1);
    (void)generator::emitters::EditKeyPos(e, "SETFOCUS");
  } catch (const generator::GenRuntimeError&) {
    // An input order that is no number: the generator's run-time error.
  }
  return 0;
}
