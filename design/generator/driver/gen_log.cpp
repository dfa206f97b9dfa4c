#include "design/generator/driver/gen_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/base/files.h"
#include "platform/base/text.h"

namespace generator {

namespace {

using std::chrono::system_clock;

std::string ClientText(const GenerationSettings& s) {
  if (s.TemplateVersion == "VB4") return "VB4 (16 bits) and ";
  if (s.TemplateVersion == "VB432") return s.RequestedTemplateVersion == "VB5" ? "VB5 and " : "VB4 (32 bits) and ";
  if (s.TemplateVersion == "VBS20") return "HTML and VBScript 2.0.";
  return "VB3 and ";
}

std::string ServerText(const GenerationSettings& s) {
  if (platform::Trim(s.ServerEnv).empty()) return s.TemplateVersion == "VBS20" ? "" : "ODBC.";
  const bool plain = s.PlainServerEnv != "N";
  if (s.ServerEnv == "QYP01") return "OpenYLZ/PELX/VNX Cobol/Rdb.";
  if (s.ServerEnv == "QYX01") return plain ? "OpenYLZ/PELXxp/VNX Cobol/Rdb." : "OpenYLZ/PELXxp(NC)/VNX Cobol/Rdb.";
  if (s.ServerEnv == "NTX12") return plain ? "WindowsNT/PELXxp/C/SQLServer." : "WindowsNT/PELXxp(NC)/C/SQLServer.";
  if (s.ServerEnv == "TXX02")
    return plain ? "TarventUnix/PELXxp/VNX Cobol/Oracle." : "TarventUnix/PELXxp(NC)/VNX Cobol/Oracle.";
  return "UNKNOWN.";
}

// The files a job in mode OLD names when they start from their templates, in
// the log's order, each with the condition under which it is named.
std::string MissingInputLines(const GenerationSettings& s, const JobContext& job) {
  // A web job writes its layout and its page, no client module nor server
  // file.
  const bool web = s.TemplateVersion == "VBS20";
  const bool server = !web && !platform::Trim(s.ServerEnv).empty();
  const struct {
    JobFile file;
    bool named;
  } candidates[] = {
      {JobFile::Form, s.ProjectType != "ServerOnly" && !web},
      {JobFile::DatabaseModule, s.ProjectType != "ClientOnly" && !web},
      {JobFile::WebPage, web},
      {JobFile::EntityClass, s.TemplateVersion == "VB432" && s.ProjectType != "ClientOnly"},
      {JobFile::TpClientModule, server},
      {JobFile::TaskFile, server},
      {JobFile::AsciiWorkspace, server},
      {JobFile::ConvertedWorkspace, server && s.ServerEnv != "NTX12"},
      {JobFile::ConversionFile, server && s.ServerEnv != "NTX12" && s.ServerEnv != "TXX02"},
      {JobFile::ReadServer, server},
      {JobFile::WriteServer, server && job.JobKind == "M_TAB"},
  };
  std::string out;
  for (const auto& c : candidates) {
    if (!c.named || job.FileMode(c.file) != "NEW") continue;
    out += "\r\nInput file '" + JobFileText(s, job, c.file) +
           "' was not found. Code Templates are used as input for this file.";
  }
  return out;
}

std::string SourceText(const GenerationSettings& s, const JobContext& job) {
  const bool dictionary = job.IsDictionaryJob();
  if (s.GenMode == "NEW") return dictionary ? "code template." : "code templates.";
  std::string out = "existing source code.";
  const bool fell_back = s.GenMode == "OLD" && job.JobMode == "NEW";
  if (fell_back) {
    out += "\r\nInput file '" + JobMainFileText(s, job) + "' containing old design information, was not found.";
    out += dictionary ? " Code Template is therefore used as input for the generated file."
                      : " Code Templates are therefore used as input for all generated files.";
  } else if (!dictionary) {
    out += MissingInputLines(s, job);
  }
  return out;
}

}  // namespace

std::string LogTimeText(system_clock::time_point t) {
  std::time_t tt = system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string SecondsText(system_clock::time_point start, system_clock::time_point end) {
  // Whole seconds of the two times as the log shows them, from the full time
  // points, so that a job that runs past midnight counts right.
  using std::chrono::floor;
  using std::chrono::seconds;
  long long n = (floor<seconds>(end) - floor<seconds>(start)).count();
  return (n >= 0 ? " " : "") + std::to_string(n);
}

std::string EnvironmentLine(const GenerationSettings& s) {
  return "Code generated for environment: " + ClientText(s) + ServerText(s);
}

std::string SuccessLogText(const GenerationSettings& s, const JobContext& job, system_clock::time_point end) {
  std::string text(kLogOk);
  text += "\r\nStarted: " + LogTimeText(job.StartTime) + ". Ended: " + LogTimeText(end) + ".";
  text += "\r\nSeconds: " + SecondsText(job.StartTime, end);
  if (!job.IsDictionaryJob()) text += "\r\n" + EnvironmentLine(s);
  text += "\r\n\r\nInput requested to be taken from " + SourceText(s, job);
  return text;
}

std::string FailureLogText(std::string_view message) {
  std::string text(kLogErrors);
  text += "\r\n";
  text += message;
  return text;
}

std::string WriteGenLog(const GenerationSettings& s, std::string_view prefix, std::string_view log_text,
                        std::string_view status_lines) {
  const std::string name = std::string(prefix) + "C.LOG";
  // A prefix comes from the request or the design database; it names one
  // file in the client source folder and nothing else.
  if (!IsFileNameText(prefix)) return "Can not open " + s.ClientSourceDir + ShownText(name) + " for output";
  const std::string shown = s.ClientSourceDir + name;
  std::filesystem::path path = NativeFile(s.ClientSourceDir, name);
  std::string record(log_text);
  record += status_lines;
  record += "\r\n";

  // Written beside the log under a name of its own and put in place in one
  // rename, so that a reader never sees half a log.
  auto put = [&path](const std::string& bytes) {
    platform::StagedFile f;
    platform::StagedFile::RemoveLeftovers(path.string());
    return f.CreateBeside(path.string(), 0644) && f.Write(bytes) && f.Sync() && f.Commit(path.string());
  };
  if (put(record)) return "";
  const int error = errno;
  const bool write_failed = error == ENOSPC || error == EFBIG || error == EDQUOT || error == EIO;
  // The log itself cannot be made (a name too long, a folder of that name).
  if (!write_failed) return "Can not open " + shown + " for output";
  // The disk is full: the earlier log must not go on telling how an earlier
  // run ended. Taking it away frees its room; then the log is written again,
  // or what of it fits, its headline and message or its headline alone.
  ::unlink(path.c_str());
  if (put(record)) return "";
  const std::string_view text(log_text);
  if (!put(std::string(text) + "\r\n")) put(std::string(text.substr(0, text.find("\r\n"))) + "\r\n");
  return "Error during write to file " + shown;
}

}  // namespace generator
