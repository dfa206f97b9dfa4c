#include "tools/build/command.h"

#include "platform/base/text.h"

namespace voltane {

void AppendFlagQualifier(std::string& command, bool value, bool defaultOn, const std::string& name) {
  if (value == defaultOn) return;
  command += value ? " /" + name : " /No" + name;
}

void AppendValueQualifier(std::string& command, bool value, bool defaultOn, const std::string& name,
                          const std::string& text) {
  if (value) {
    if (defaultOn && text.empty()) return;
    command += " /" + name + "=" + text;
  } else if (defaultOn) {
    command += " /No" + name;
  }
}

void AppendListQualifier(std::string& command, const std::string& name, const std::string& value) {
  if (value.empty()) return;
  if (value.find(',') != std::string::npos) command += " /" + name + "=(" + value + ")";
  else command += " /" + name + "=" + value;
}

namespace {
const char* IgnoreQualifier(int severity) {
  switch (severity) {
    case 0: return " /Ignore=Warning";
    case 1: return " /Ignore=Error";
    case 2: return " /Ignore=Fatal";
    default: return " /Ignore";
  }
}
std::string TrimBlanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}
}  // namespace

BuildCommand AssembleBuildCommand(BuildSettings& s, const std::string& description, const std::string& qdxLibrary) {
  BuildCommand out;
  std::string& c = out.text;
  c.reserve(200);
  c = "BVT ";
  const unsigned cf = s.ControlFlags, in = s.InputFlags, of = s.OutputFlags;
  AppendFlagQualifier(c, s.BuildFlags & 4, false, "Log");
  AppendFlagQualifier(c, cf & 1, false, "Check_Status");
  AppendFlagQualifier(c, cf & 2, true, "Action");
  AppendFlagQualifier(c, cf & 32, false, "Force");
  AppendFlagQualifier(c, cf & 4, false, "Override");
  AppendFlagQualifier(c, cf & 8, false, "Revise_Date");
  AppendFlagQualifier(c, cf & 16, false, "Skip_Intermediate");
  AppendFlagQualifier(c, cf & 128, false, "From_Sources");
  if (cf & 64) c += IgnoreQualifier(s.SeverityLevel);
  out.cuts[0] = c.size();
  if (in & 1) c += " /CHANGED=(" + s.ChangedSource + ")";
  out.cuts[1] = c.size();
  AppendValueQualifier(c, in & 4, true, "Rules", s.RulesFile);
  AppendFlagQualifier(c, in & 8, false, "KRL");
  s.KRLClass = TrimBlanks(s.KRLClass);
  std::string separator = " /Macro=(";
  int items = 0;
  auto item = [&](const std::string& text) {
    c += separator + text;
    separator = ",";
    ++items;
  };
  if (of & 4) item("\"Debug=1\"");
  if (of & 8) item("\"List=1\"");
  if (of & 16) item("\"Diag=1\"");
  if ((in & 8) && !s.KRLClass.empty()) item("\"KRLFLAGS=/Generation=" + s.KRLClass + "\"");
  if ((in & 2) && !s.MacroFile.empty()) item(s.MacroFile);
  if (items > 0) c += ")";
  out.cuts[2] = c.size();
  AppendFlagQualifier(c, of & 2, true, "Verify");
  AppendValueQualifier(c, of & 32, false, "QDX_Library", qdxLibrary);
  AppendValueQualifier(c, of & 1, false, "List", s.ListFile);
  if (s.BuildFlags & 2) c += " /NoDescription";
  else c += " /Description=" + description;
  if (!s.BuildTarget.empty()) c += " " + s.BuildTarget;
  out.cuts[3] = c.size();
  return out;
}

std::string AssembleGenerateCommand(const GeneratorSettings& g, bool krl) {
  std::string c;
  c.reserve(200);
  c = "BVT /GENERATE ";
  AppendListQualifier(c, "Description", g.DescFile);
  AppendListQualifier(c, "Target", g.Target);
  AppendListQualifier(c, "Object_library", g.ObjectLibrary);
  AppendListQualifier(c, "Link_Library", g.LinkLibraries);
  AppendListQualifier(c, "Options_File", g.OptionsFiles);
  AppendFlagQualifier(c, g.GeneratorFlags & 1, false, "Includes");
  AppendFlagQualifier(c, krl, false, "KRL");
  return c;
}

std::vector<ColourRun> ColourKeywords(const std::string& text) {
  static const char* const kDirectives[] = {".ignore", ".silent", ".default", ".suffixes", ".include",
                                            ".first",  ".last",   ".ifdef",   ".else",     ".endif"};
  std::vector<ColourRun> runs;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    std::string line = text.substr(start, std::min<std::size_t>(end - start, 999));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string lower = platform::ToLowerAscii(line);
    if (!lower.empty() && lower[0] == '!') {
      runs.push_back({start, line.size(), kDarkGreen});
    } else if (!lower.empty() && lower[0] == '.') {
      for (const char* d : kDirectives) {
        const std::string dir = d;
        if (lower.compare(0, dir.size(), dir) == 0) {
          runs.push_back({start, dir.size(), kBlue});
          break;
        }
      }
    } else if (auto at = lower.find("depends_on"); at != std::string::npos) {
      runs.push_back({start + at, 10, kBlue});
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return runs;
}

}  // namespace voltane
