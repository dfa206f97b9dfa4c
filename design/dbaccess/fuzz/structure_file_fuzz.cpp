// The TableStructure File reader on any bytes: every line kind is parsed and
// checked as the loader does it, and the loader reads the whole file in the
// modes that need no database. No input may end the process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "design/common/number.h"
#include "design/dbaccess/msgbox.h"
#include "design/dbaccess/structure_file.h"
#include "platform/base/text.h"
#include "platform/testing/fuzz_folder.h"

using namespace design;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    SetMsgBoxAnswerer([](std::string_view, int, std::string_view) { return vbNo; });
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& line : platform::SplitLines(text)) {
    switch (ClassifyStructLine(line)) {
      case StructLineKind::kTable:
        (void)TableLineText(ParseTableLine(line));
        break;
      case StructLineKind::kColumn: {
        const StructColumnLine c = ParseColumnLine(line);
        StructColumnType type;
        std::string why;
        (void)CheckStructColumn(c, type, why);
        (void)WholeNumberOr(c.key_position);
        (void)ColumnLineText(c);
        break;
      }
      case StructLineKind::kForeignKey:
        (void)ForeignKeyLineText(ParseForeignKeyLine(line), true);
        break;
      case StructLineKind::kData:
        for (const auto& v : SplitDataLine(line)) {
          (void)NormaliseStructDate(v, true);
          (void)IsDecimalNumber(v);
          (void)IsWritableDataValue(v);
        }
        break;
      case StructLineKind::kNone:
        break;
    }
  }
  static const std::string base = platform::fuzz::Folder("pravik-structure-fuzz-") + "/FUZZ";
  for (const char* mode : {"QVD_ORIG_INFO", "MODIFY_INFO"}) {
    {
      std::ofstream out(base + ".IMP", std::ios::binary | std::ios::trunc);
      out << text;
    }
    gVsStructFilePath = base;
    (void)ODBC_loadTableStructureFile(mode);
  }
  return 0;
}
