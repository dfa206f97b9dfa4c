// pravik-vb-standin: what the design tools rely on from Visual Basic, for
// machines that have none. See platform/shell/README.md.
//
//   pravik-vb-standin <project> [/CMD <arguments>]       open: checks the project, ends
//   pravik-vb-standin /MAKE <project> [<target>]          writes the program file
//   pravik-vb-standin /MAKEDLL <project> <target>         writes the library file
//
// Without a target, the target is the value of the project's "ExeName32="
// line, else of its "ExeName=" line (quotes removed), taken relative to the
// project's folder. Paths may be Windows paths. Exit status 0 on success,
// 1 when the project or the target cannot be used, 2 for a wrong call.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"

namespace {

namespace fs = std::filesystem;

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "pravik-vb-standin: %s\n", message.c_str());
  return status;
}

std::string Unquote(std::string v) {
  v = platform::Trim(v);
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

std::optional<std::string> TargetFromProject(const std::string& text) {
  std::optional<std::string> exe_name;
  for (const std::string& line : platform::SplitLines(text)) {
    auto starts = [&](const char* key) {
      std::string k = key;
      return line.size() >= k.size() && platform::EqualsNoCase(std::string_view(line).substr(0, k.size()), k);
    };
    if (starts("ExeName32=")) return Unquote(line.substr(10));
    if (!exe_name && starts("ExeName=")) exe_name = Unquote(line.substr(8));
  }
  return exe_name;
}

}  // namespace

int main(int argc, char** argv) {
  enum class Mode { kOpen, kMake, kMakeDll } mode = Mode::kOpen;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (platform::EqualsNoCase(a, "/CMD")) break;  // arguments of the program run inside
    if (platform::EqualsNoCase(a, "/MAKE")) {
      mode = Mode::kMake;
    } else if (platform::EqualsNoCase(a, "/MAKEDLL")) {
      mode = Mode::kMakeDll;
    } else {
      names.push_back(a);
    }
  }
  if (names.empty() || names.size() > 2) return Fail(2, "usage: [/MAKE | /MAKEDLL] <project> [<target>] [/CMD ...]");

  auto project = platform::FindPathNoCase(platform::FromWindowsPath(names[0]));
  if (!project) return Fail(1, "project not found: " + names[0]);
  auto text = platform::ReadFileBytes(*project);
  if (!text) return Fail(1, "cannot read the project " + project->string());
  if (mode == Mode::kOpen) return 0;

  fs::path target;
  if (names.size() == 2) {
    target = platform::FromWindowsPath(names[1]);
  } else {
    auto named = TargetFromProject(*text);
    if (!named || named->empty()) return Fail(1, "the project names no target: " + project->string());
    target = platform::FromWindowsPath(*named);
    if (target.is_relative()) target = project->parent_path() / target;
  }
  target = platform::ResolvePathNoCase(target);
  if (mode == Mode::kMakeDll) {
    const std::string content = "library made by pravik-vb-standin\r\nproject=" + project->string() + "\r\n";
    if (!platform::WriteFileAtomically(target, content)) return Fail(1, "cannot write " + target.string());
    return 0;
  }
  // A program runs: it says what it stands for and ends. The project's path
  // goes into a comment line, without its line breaks.
  std::string named = project->string();
  std::erase_if(named, [](char c) { return c == '\r' || c == '\n'; });
  const std::string content =
      "#!/bin/sh\n# program made by pravik-vb-standin\n# project=" + named +
      "\necho 'pravik-vb-standin: this program stands for one made by Visual Basic and does nothing more'\n";
  platform::StagedFile file;
  if (!file.CreateBeside(target.string(), 0777) || !file.Write(content) || !file.Commit(target.string()))
    return Fail(1, "cannot write " + target.string());
  return 0;
}
