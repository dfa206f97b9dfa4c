// An earlier web layout, which a developer edits by hand, or a layout
// template: any text must read without ending the process, and the
// comparison with a design and the writing of the layout's blocks must
// take whatever was read.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/testing/fuzz_folder.h"
#include "design/generator/web/web_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace generator;
  const std::string& folder = platform::fuzz::Folder("webfuzz");
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string file = folder + "/INL.ALX";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

  reader::DesignIndexes d;
  for (const char* column : {"a", "b"}) {
    reader::ScreenField f;
    f.table = "t";
    f.column = column;
    f.control_name = std::string("Tx") + column;
    f.field_type = "I";
    f.visible = "Y";
    f.control_type = column[0] == 'a' ? "OPTB" : "TBOX";
    f.data_type = "A";
    f.list_size = "2";
    d.ScreenFieldIndex.Append(f);
  }
  web::WebJobState st;
  EditListStore lists;
  if (web::GetOldInfoWEB("OLD", file, d, st.old).empty()) web::AnalyzeOldFieldsWEB(lists, d, st.old);
  (void)web::ScanTemplateLALX("OLD", file, folder + "/W.ALX", st.templates);
  std::string trace;
  const web::WebEmitScope s{d, st, trace, {}};
  OutputFile out;
  if (out.Create(folder + "/OUT.TMP")) {
    std::string message;
    for (const char* command : {"INSERT_OBJECTS", "INSERT_PROC"}) {
      try {
        web::InsertLALX(s, command, "", out, "OUT.TMP", message);
      } catch (const GenRuntimeError&) {
        // A template line the editors can not take: the edit engine reports it.
      }
    }
    (void)web::EditDeclareOldInfoWEB(s, "FIELDS");
  }
  return 0;
}
