#include "design/generator/driver/job_loop.h"

#include <exception>
#include <utility>
#include <vector>

#include "design/generator/driver/gen_log.h"
#include "design/generator/driver/request.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"

namespace generator {

namespace {

// The number-to-text conversion: one blank before a number that is not
// negative.
std::string NumberText(long long n) { return (n >= 0 ? " " : "") + std::to_string(n); }

void WriteLog(const GenerationSettings& settings, std::string_view prefix, std::string_view text,
              std::string_view status_lines, GeneratorUi& ui) {
  std::string message = WriteGenLog(settings, prefix, text, status_lines);
  if (!message.empty()) ui.MessageBox(message);
}

bool IsSequenceKind(std::string_view kind) {
  return kind == "M_TAB" || kind == "M_TABWEB" || kind == "S_TAB" || kind == kDictionaryJob;
}

// Design read, mode decision and step sequence of one job; the message of the
// step that failed, or empty.
std::string RunJob(const GenerationSettings& settings, const GenerationSteps& steps, GeneratorUi& ui, JobContext& job) {
  if (job.IsDictionaryJob() && !IsFileNameText(settings.Dataset)) {
    // The dataset names the class and its temporary file in the client
    // source folder, and nothing else.
    return "The dataset name " + ShownText(settings.Dataset) +
           " holds characters that a file name cannot hold: the dictionary class is not generated.";
  }
  if (job.IsDictionaryJob() && (settings.Dataset.find_first_not_of(' ') == std::string::npos ||
                                settings.Dataset.front() == '.' || settings.Dataset.front() == ' ')) {
    // A blank name, or one that begins with a blank or a point (".", ".."),
    // would give the class a name of blanks or hide it.
    return "The dataset name '" + ShownText(settings.Dataset) +
           "' cannot begin the name of the class file: the dictionary class is not generated.";
  }
  std::string message =
      job.IsDictionaryJob() ? steps.ReadDictTables(settings, job) : steps.ReadDesignModule(settings, job);
  if (!job.IsDictionaryJob() && !IsFileNameText(job.ModulePrefix)) {
    // The short name of the design database names every file of the job:
    // none is written, and the log goes under the module's name.
    std::string shown = ShownText(job.ModulePrefix);
    job.ModulePrefix.clear();
    return "The short name " + shown + " of design module " + job.CurrentModule +
           " holds characters that a file name cannot hold.";
  }
  if (!message.empty()) return message;
  if (!job.IsDictionaryJob() && platform::Trim(job.ModulePrefix).empty()) {
    // Every file of the job is named by the short name: without one they
    // would be named "B.FRM", "C.BAS" ... The log goes under the module's
    // name.
    job.ModulePrefix.clear();
    return "Design module " + ShownText(job.CurrentModule) + " has no short name (PC_SHORTNAME): its files are named by it.";
  }
  ui.PumpEvents();
  job.AddStatusLine("Log status: Design DB read and analyzed.");
  DecideFileModes(settings, job);
  if (std::string fault = EarlierFileFault(settings, job); !fault.empty()) return fault;
  std::string dispatch = job.JobKind;
  if (settings.TemplateVersion == "VBS20" && !job.IsDictionaryJob()) dispatch += "WEB";
  if (!IsSequenceKind(dispatch)) return "";
  return steps.RunSequence(dispatch, settings, job);
}

// The message for the first two modules of the request that have one short
// name, compared without regard to letter case; empty when every module has
// its own. A module named twice is one module.
std::string ShortNameClash(const GenerationSettings& settings, const GenerationSteps& steps,
                           const std::vector<std::string>& modules) {
  if (!steps.ReadShortName || modules.size() < 2) return "";
  std::vector<std::pair<std::string, std::string>> seen;  // module, short name
  for (const std::string& m : modules) {
    const std::string module = platform::Trim(m);
    if (!IsFileNameText(module)) continue;  // refused on its own
    const std::string short_name = platform::ToLowerAscii(platform::Trim(steps.ReadShortName(settings, module)));
    if (short_name.empty()) continue;
    for (const auto& [other, other_short] : seen) {
      if (other_short != short_name || platform::ToLowerAscii(other) == platform::ToLowerAscii(module)) continue;
      return "Design modules " + ShownText(other) + " and " + ShownText(module) + " have one short name, '" +
             ShownText(short_name) + "' (letter case aside): each would write the files of the other. No module "
             "of the request is generated.";
    }
    seen.emplace_back(module, short_name);
  }
  return "";
}

}  // namespace

std::string LogPrefix(const JobContext& job) {
  if (!job.ModulePrefix.empty()) return job.ModulePrefix;
  return platform::ToLowerAscii(platform::Trim(job.CurrentModule));
}

std::vector<std::string> GenerateModules(const GenerationSettings& settings, const GenerationSteps& steps,
                                         GeneratorUi& ui) {
  std::vector<std::string> failed;
  const std::string request_text = settings.ClientSourceDir + RequestFileName(settings);
  std::optional<std::string> request =
      platform::ReadFileBytes(NativeFile(settings.ClientSourceDir, RequestFileName(settings)));
  if (!request) {
    // No job is known; the log goes under the project's name.
    WriteLog(settings, settings.ProjectName, FailureLogText("Can not open " + request_text), "", ui);
    failed.push_back(ShownText(settings.ProjectName));
    return failed;
  }
  std::vector<std::string> modules = ReadJobModules(*request);
  if (modules.empty()) return failed;
  if (modules.front() != kDictionaryJob) {
    if (std::string clash = ShortNameClash(settings, steps, modules); !clash.empty()) {
      WriteLog(settings, settings.ProjectName, FailureLogText(clash), "", ui);
      failed.push_back(ShownText(settings.ProjectName));
      return failed;
    }
  }

  std::vector<JobContext> jobs;
  const bool dictionary_run = modules.front() == kDictionaryJob;
  if (dictionary_run) {
    JobContext job;
    job.CurrentModule = modules.front();
    job.DictTables.assign(modules.begin() + 1, modules.end());
    jobs.push_back(std::move(job));
  } else {
    for (const std::string& m : modules) {
      JobContext job;
      job.CurrentModule = m;
      jobs.push_back(std::move(job));
    }
  }

  const size_t total = jobs.size();
  for (size_t n = 0; n < total; ++n) {
    JobContext& job = jobs[n];
    if (!dictionary_run && !IsFileNameText(platform::Trim(job.CurrentModule))) {
      // The name would become the log's file name: the module is refused
      // before anything is read or written for it.
      ui.MessageBox("Design module " + ShownText(job.CurrentModule) +
                    " is not generated: its name holds characters that a design module name cannot hold.");
      failed.push_back(ShownText(job.CurrentModule));
      continue;
    }
    steps.ResetDesignIndexes();
    job.JobMode = settings.GenMode;
    job.StartTime = platform::Now();
    job.pump_events = [&ui] { ui.PumpEvents(); };
    if (dictionary_run) {
      job.JobKind = std::string(kDictionaryJob);
      job.ModulePrefix = settings.ProjectName;
      ui.MainStatus("Generating DictionaryField Object...");
      ui.ProgressStatus(" Generating DictionaryField Object...");
    } else {
      ui.MainStatus("Generating module " + job.CurrentModule + "...");
      ui.ProgressStatus(" Generating Module '" + job.CurrentModule + "' (" + NumberText(static_cast<long long>(n + 1)) +
                        " of " + NumberText(static_cast<long long>(total)) + ")");
    }

    std::string text;
    try {
      std::string message = RunJob(settings, steps, ui, job);
      if (message.empty()) {
        ui.MainStatus("Ready");
        text = SuccessLogText(settings, job, platform::Now());
      } else {
        text = FailureLogText(message);
        failed.push_back(ShownText(job.CurrentModule));
      }
    } catch (...) {
      // A fault that no step turned into a message ends the run.
      WriteLog(settings, LogPrefix(job), FailureLogText(""), job.LogStatusLines, ui);
      failed.push_back(ShownText(job.CurrentModule));
      return failed;
    }
    WriteLog(settings, LogPrefix(job), text, job.LogStatusLines, ui);
  }
  return failed;
}

}  // namespace generator
