#include "design/generator/driver/job.h"

#include <system_error>
#include <vector>

#include "platform/base/nocase.h"
#include "platform/base/text.h"

namespace generator {

namespace {

bool Exists(const std::filesystem::path& p) { return platform::FindPathNoCase(p).has_value(); }

bool HasServer(const GenerationSettings& s) { return !platform::Trim(s.ServerEnv).empty(); }

// Whether the job tests the file at all (the conditions of the file mode
// table; C.BAS decided the job mode and is always OLD in mode OLD).
bool Tested(const GenerationSettings& s, const JobContext& job, JobFile f) {
  switch (f) {
    case JobFile::ControlModule: return true;
    case JobFile::Form: return s.ProjectType != "ServerOnly";
    case JobFile::DatabaseModule: return s.ProjectType != "ClientOnly";
    case JobFile::EntityClass: return s.TemplateVersion == "VB432" && s.ProjectType != "ClientOnly";
    case JobFile::TpClientModule:
    case JobFile::TaskFile:
    case JobFile::AsciiWorkspace:
    case JobFile::ConvertedWorkspace:
    case JobFile::ConversionFile:
    case JobFile::ReadServer: return HasServer(s);
    case JobFile::WriteServer: return HasServer(s) && job.JobKind == "M_TAB";
    case JobFile::WebLayout:
    case JobFile::WebPage: return s.TemplateVersion == "VBS20";
  }
  return false;
}

}  // namespace

void JobContext::AddStatusLine(std::string_view text) {
  LogStatusLines += "\r\n";
  LogStatusLines += text;
}

std::array<std::string, 4> ServerExtensionSet(std::string_view env) {
  if (env == "QYP01") return {"TDF", "QZV", "COP", "SCO"};
  if (env == "QYX01") return {"STD", "STD", "COP", "SCO"};
  if (env == "NTX12") return {"std", "std", "h", "c"};
  if (env == "TXX02") return {"std", "std", "cop", "sco"};
  return {};
}

std::string JobFileText(const GenerationSettings& s, const JobContext& job, JobFile f) {
  const std::string& p = job.ModulePrefix;
  const auto& ext = job.ServerExtensions;
  switch (f) {
    case JobFile::ControlModule: return s.ClientSourceDir + p + "C.BAS";
    case JobFile::Form: return s.ClientSourceDir + p + "B.FRM";
    case JobFile::DatabaseModule: return s.ClientSourceDir + p + "O.BAS";
    case JobFile::EntityClass: return s.ClientSourceDir + p + "D.CLS";
    case JobFile::TpClientModule: return s.ClientSourceDir + p + "T.BAS";
    case JobFile::TaskFile: return s.ServerSourceDir + p + "T." + ext[0];
    case JobFile::AsciiWorkspace: return s.ServerSourceDir + p + "W." + ext[1];
    case JobFile::ConvertedWorkspace: return s.ServerSourceDir + p + "W." + ext[2];
    case JobFile::ConversionFile: return s.ServerSourceDir + p + "C." + ext[3];
    case JobFile::ReadServer: return s.ServerSourceDir + p + "R." + ext[3];
    case JobFile::WriteServer: return s.ServerSourceDir + p + "W." + ext[3];
    case JobFile::WebLayout: return s.ClientSourceDir + p + "L.ALX";
    case JobFile::WebPage: return s.ClientSourceDir + p + "H.HTM";
  }
  return {};
}

std::filesystem::path JobFilePath(const GenerationSettings& s, const JobContext& job, JobFile f) {
  return NativeFile(JobFileText(s, job, f), "");
}

std::string JobMainFileText(const GenerationSettings& s, const JobContext& job) {
  if (job.IsDictionaryJob()) return s.ClientSourceDir + s.Dataset + "Y.CLS";
  if (s.TemplateVersion == "VBS20") return s.ClientSourceDir + job.ModulePrefix + "L.ALX";
  return s.ClientSourceDir + job.ModulePrefix + "C.BAS";
}

std::filesystem::path JobMainFile(const GenerationSettings& s, const JobContext& job) {
  return NativeFile(JobMainFileText(s, job), "");
}

bool IsFileNameText(std::string_view text) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7e) return false;
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::string ShownText(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u <= 0x7e) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

void DecideFileModes(const GenerationSettings& s, JobContext& job) {
  job.JobMode = s.GenMode;
  if (job.JobMode == "OLD" && !Exists(JobMainFile(s, job))) job.JobMode = "NEW";
  job.FileModes.fill("NEW");
  job.ServerExtensions = {};
  if (job.JobMode != "OLD" || job.IsDictionaryJob()) return;
  job.ServerExtensions = ServerExtensionSet(s.ServerEnv);
  for (size_t i = 0; i < kJobFileCount; ++i) {
    auto f = static_cast<JobFile>(i);
    if (!Tested(s, job, f)) continue;
    job.FileModes[i] = (f == JobFile::ControlModule || Exists(JobFilePath(s, job, f))) ? "OLD" : "NEW";
  }
}

std::string EarlierFileFault(const GenerationSettings& s, const JobContext& job) {
  if (job.JobMode != "OLD") return {};
  std::vector<std::string> earlier{JobMainFileText(s, job)};
  for (size_t i = 0; i < kJobFileCount; ++i)
    if (job.FileModes[i] == "OLD") earlier.push_back(JobFileText(s, job, static_cast<JobFile>(i)));
  // The extended forms of the older clients, read again when in use.
  if (job.JobKind == "M_TAB" && s.TemplateVersion != "VB432" && s.TemplateVersion != "VBS20")
    for (int n = 1; n <= 8; ++n) earlier.push_back(s.ClientSourceDir + job.ModulePrefix + std::to_string(n) + ".FRM");
  for (const std::string& text : earlier) {
    const auto found = platform::FindPathNoCase(NativeFile(text, ""));
    if (!found) continue;
    std::error_code ec;
    const auto type = std::filesystem::symlink_status(*found, ec).type();
    if (type == std::filesystem::file_type::regular) continue;
    const char* what = type == std::filesystem::file_type::symlink     ? "a link"
                       : type == std::filesystem::file_type::directory ? "a folder"
                                                                       : "a device or a pipe";
    return "The earlier file " + ShownText(text) + " is " + what +
           ", not a regular file: it is not read, and no file of the module is written.";
  }
  return {};
}

}  // namespace generator
