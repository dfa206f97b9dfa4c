#include "design/generator/driver/job.h"

#include <system_error>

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

std::filesystem::path JobFilePath(const GenerationSettings& s, const JobContext& job, JobFile f) {
  const std::string& p = job.ModulePrefix;
  const auto& ext = job.ServerExtensions;
  switch (f) {
    case JobFile::ControlModule: return NativeFile(s.ClientSourceDir, p + "C.BAS");
    case JobFile::Form: return NativeFile(s.ClientSourceDir, p + "B.FRM");
    case JobFile::DatabaseModule: return NativeFile(s.ClientSourceDir, p + "O.BAS");
    case JobFile::EntityClass: return NativeFile(s.ClientSourceDir, p + "D.CLS");
    case JobFile::TpClientModule: return NativeFile(s.ClientSourceDir, p + "T.BAS");
    case JobFile::TaskFile: return NativeFile(s.ServerSourceDir, p + "T." + ext[0]);
    case JobFile::AsciiWorkspace: return NativeFile(s.ServerSourceDir, p + "W." + ext[1]);
    case JobFile::ConvertedWorkspace: return NativeFile(s.ServerSourceDir, p + "W." + ext[2]);
    case JobFile::ConversionFile: return NativeFile(s.ServerSourceDir, p + "C." + ext[3]);
    case JobFile::ReadServer: return NativeFile(s.ServerSourceDir, p + "R." + ext[3]);
    case JobFile::WriteServer: return NativeFile(s.ServerSourceDir, p + "W." + ext[3]);
    case JobFile::WebLayout: return NativeFile(s.ClientSourceDir, p + "L.ALX");
    case JobFile::WebPage: return NativeFile(s.ClientSourceDir, p + "H.HTM");
  }
  return {};
}

std::filesystem::path JobMainFile(const GenerationSettings& s, const JobContext& job) {
  if (job.IsDictionaryJob()) return NativeFile(s.ClientSourceDir, s.Dataset + "Y.CLS");
  if (s.TemplateVersion == "VBS20") return NativeFile(s.ClientSourceDir, job.ModulePrefix + "L.ALX");
  return NativeFile(s.ClientSourceDir, job.ModulePrefix + "C.BAS");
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

}  // namespace generator
