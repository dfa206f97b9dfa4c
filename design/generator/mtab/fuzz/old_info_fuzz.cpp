// The old-information blocks of an earlier generated file, which a developer
// may have edited by hand: any text must read without ending the process.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "design/generator/mtab/old_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\n') {
      line.push_back(c);
    }
  }
  lines.push_back(line);
  generator::reader::DesignIndexes d;
  generator::mtab::OldInfoTables old;
  (void)generator::mtab::ReadOldInfoMTAB(lines, "C:\\x.BAS", d, old);
  (void)generator::mtab::ReadOldInfoProps(lines, "C:\\x.CLS", old);
  // The blocks of a select-table control module.
  constexpr generator::mtab::OldInfoKind select_kinds[] = {generator::mtab::OldInfoKind::Fields,
                                                           generator::mtab::OldInfoKind::RelTab};
  generator::reader::DesignIndexes select_design;
  generator::mtab::OldInfoTables select_old;
  (void)generator::mtab::ReadOldInfoBlocks(lines, "C:\\x.BAS", select_design, select_old, select_kinds);
  return 0;
}
