#include "design/generator/driver/gen_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <ctime>
#include <system_error>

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
  const bool server = !platform::Trim(s.ServerEnv).empty();
  const struct {
    JobFile file;
    bool named;
  } candidates[] = {
      {JobFile::Form, s.ProjectType != "ServerOnly" && s.TemplateVersion != "VBS20"},
      {JobFile::DatabaseModule, s.ProjectType != "ClientOnly"},
      {JobFile::WebPage, s.TemplateVersion == "VBS20"},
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

  // Written beside the log under a short name of its own and put in place in
  // one rename, so that a reader never sees half a log and a failure keeps
  // the earlier one.
  std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  std::filesystem::path temp = folder / (".telmir-" + std::to_string(::getpid()) + ".log");
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return "Can not open " + shown + " for output";
  bool written = true;
  for (std::size_t off = 0; written && off < record.size();) {
    ssize_t n = ::write(fd, record.data() + off, record.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) written = false;
    else off += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) written = false;
  if (::close(fd) != 0) written = false;
  if (!written) {
    ::unlink(temp.c_str());
    return "Error during write to file " + shown;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    // The log itself cannot be made (a name too long, a folder of that name).
    ::unlink(temp.c_str());
    return "Can not open " + shown + " for output";
  }
  return "";
}

}  // namespace generator
