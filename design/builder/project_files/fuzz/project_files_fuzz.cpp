// A project file or main form file of arbitrary bytes: the module lines and
// dictionary references are scanned, the settings read and one line edited through the edit engine;
// the engine's answers must agree with the file as read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/project_lines.h"
#include "platform/testing/fuzz_folder.h"

namespace {

std::filesystem::path Folder() {
  static std::filesystem::path dir = platform::fuzz::Folder("pravik-project-files-fuzz-");
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using project_files::WOLK_EditTextFile;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + from, end - from);
    for (bool server_only : {false, true}) {
      auto name = project_files::ModuleShortNameOfLine(line, server_only);
      if (name && name->size() > line.size()) std::abort();
    }
    if (auto name = project_files::SplitModuleFileName(line); name && name->size() >= line.size()) std::abort();
    if (project_files::IsDictReferenceLine(line, "#KIVRODY")) {
      auto id = project_files::DictReferenceIdentifier(line);
      auto changed = project_files::WithDictReferenceIdentifier(line, "{X}");
      if (id.has_value() != changed.has_value()) std::abort();
      if (id && (id->front() != '{' || id->back() != '}' || changed->find("{X}") == std::string::npos)) std::abort();
    }
    from = end + 1;
  }
  const std::string file = (Folder() / "DEMOM.FRM").string();
  const std::string work = (Folder() / "DEMOM.TMP").string();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }
  for (const char* label : {"Const CurrMware = ", "Const TbarMode = ", "ProjDescr = "}) {
    std::string value, result;
    WOLK_EditTextFile("N", file, file, file, "ONE", "GET_INFO_EOL", label, "", value, result);
    if (result == "Y" && text.find(label) == std::string::npos) std::abort();
  }
  std::string value = "\"Y\"", result;
  WOLK_EditTextFile("Y", file, work, file, "ONE", "REPL_ENDOF_LINE", "Const ToolTips = ", "", value, result);
  if (result == "Y" && text.find("Const ToolTips = ") == std::string::npos) std::abort();
  value.clear();
  WOLK_EditTextFile("Y", file, work, file, "ALL", "DELETE_BETWEEN", "Begin", "End", value, result);
  return 0;
}
