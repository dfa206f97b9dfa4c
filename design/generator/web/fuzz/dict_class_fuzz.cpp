// An earlier dictionary class or a class template, which a developer may
// have edited by hand, and the rule texts of the dictionary: any text must
// read without ending the process.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "design/generator/web/dict_object.h"
#include "platform/testing/fuzz_folder.h"

namespace {

const std::string& Folder() { return platform::fuzz::Folder("dictfuzz"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace generator;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string file = Folder() + "/IN.CLS";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

  web::DictObjectState st;
  (void)web::GetOldInfoDictObj("OLD", file, st);
  (void)web::ScanTemplateDictObj("OLD", file, Folder() + "/W.CLS", st);

  reader::DesignIndexes d;
  for (const char* t : {"a", "orders"}) {
    reader::TabDefRow row;
    row.v[reader::tabdef::TABLE_NAME] = t;
    d.TabDefIndex.Append(row);
    reader::ColDefRow col{};
    col[reader::coldef::TABLE_NAME] = t;
    col[reader::coldef::COLUMN_NAME] = "c";
    col[reader::coldef::DATA_TYPE] = "N";
    col[reader::coldef::VALIDATION] = text.substr(0, 200);
    col[reader::coldef::DELETION_TEST] = text.substr(0, 200);
    d.ColDefIndex.Append(col);
    d.DelTestIndex.Append({t, "c", d.ColDefIndex.Count()});
  }
  EditListStore lists;
  web::InitEventsDictObj(lists);
  web::AnalyzeOldTables(lists, d, st);
  std::string trace;
  const web::DictEmitScope s{d, st, trace};
  OutputFile out;
  if (out.Create(Folder() + "/OUT.TMP")) {
    std::string message;
    web::EditDictObjInsertProc(s, out, "OUT.TMP", message);
    (void)web::EditDictObjChkDel(s);
  }
  return 0;
}
