// The BVT command lines the client sends: the build command assembled from
// the build settings and the Start Build answers, the generator command,
// and the colouring of a description file's directives and keywords.
#pragma once

#include <string>
#include <vector>

namespace voltane {

// The build settings record (registry section "BuildSettings").
struct BuildSettings {
  unsigned BuildFlags = 0;  // 1 fetch description, 2 no description, 4 log informational messages
  std::string BuildDescFile, BuildTarget, BuildInitFile, BuildDirectory, BuildLogFile;
  unsigned InputFlags = 6;  // 1 regard as changed, 2 macro definitions, 4 rules, 8 use KRL
  std::string ChangedSource, MacroFile, RulesFile, KRLClass;
  unsigned OutputFlags = 2;  // 1 list, 2 display action lines, 4 debug, 8 listings, 16 diag, 32 QDX library
  std::string ListFile;
  unsigned ControlFlags = 2;  // 1 check status, 2 action, 4 override, 8 revise date, 16 skip
                              // intermediate, 32 force, 64 ignore severity, 128 from sources
  int SeverityLevel = 0;
};

// The generator settings record (registry section "GeneratorSettings").
struct GeneratorSettings {
  unsigned GeneratorFlags = 0;  // 1 scan include files
  std::string DescFile, Sources, CompilerSwitches, LinkerSwitches, Target, ObjectLibrary, LinkLibraries,
      OptionsFiles, QDXLibrary;
};

void AppendFlagQualifier(std::string& command, bool value, bool defaultOn, const std::string& name);
void AppendValueQualifier(std::string& command, bool value, bool defaultOn, const std::string& name,
                          const std::string& text);
void AppendListQualifier(std::string& command, const std::string& name, const std::string& value);

// The assembled build command and the four cut lengths of its echo.
struct BuildCommand {
  std::string text;
  std::size_t cuts[4] = {0, 0, 0, 0};
};
// `description` is the description argument (with "~" for a library
// element); `qdxLibrary` the session's current QDX library (empty when
// not fetched). KRLClass is trimmed in place.
BuildCommand AssembleBuildCommand(BuildSettings& s, const std::string& description, const std::string& qdxLibrary);

// "BVT /GENERATE ..." from the generator settings and the sources copy
// with "~" turned into blanks (`krl`: one was turned).
std::string AssembleGenerateCommand(const GeneratorSettings& g, bool krl);

// A coloured stretch of a description file's text (character offsets).
struct ColourRun {
  std::size_t start = 0, length = 0;
  unsigned rgb = 0;  // 0x0000FF blue, 0x008000 dark green (red, green, blue from the high byte)
};
inline constexpr unsigned kBlue = 0x0000FF, kDarkGreen = 0x008000;
// The runs of the colouring of `text` (lines end in "\r\n" or "\n").
std::vector<ColourRun> ColourKeywords(const std::string& text);

}  // namespace voltane
