// The generation job loop: one job per MODULE line of the request (or one
// dictionary-class job), each ending in its log.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "design/generator/driver/job.h"
#include "design/generator/driver/settings.h"
#include "design/generator/driver/ui.h"

namespace generator {

// The work of a job that the design reader and the step sequences do. Every
// function that returns a text returns an empty text on success and the
// reason otherwise; the reason ends the job and goes into its log. A step may
// also throw: that is an unexpected fault, which ends the run.
struct GenerationSteps {
  // Empties every design index, list and flag of the previous job.
  std::function<void()> ResetDesignIndexes;
  // Reads the design of job.CurrentModule; sets job.ModulePrefix (the
  // module's short name in lower case) and job.JobKind (its building block)
  // once it has read the module definition.
  std::function<std::string(const GenerationSettings&, JobContext&)> ReadDesignModule;
  // Reads the dictionary tables job.DictTables of the dictionary job.
  std::function<std::string(const GenerationSettings&, JobContext&)> ReadDictTables;
  // The short name of design module `module` in lower case, as its design
  // read gives it; empty when the module's definition cannot be read.
  std::function<std::string(const GenerationSettings&, const std::string& module)> ReadShortName;
  // Runs the step sequence of `dispatch_kind` ("M_TAB", "M_TABWEB", "S_TAB"
  // or "DICTIONARY_OBJECT"), adding its status lines to the job.
  std::function<std::string(std::string_view dispatch_kind, const GenerationSettings&, JobContext&)> RunSequence;
};

// Runs every job of the request file of `settings`; the design database is
// connected. Returns when the jobs are done or an unexpected fault ended the
// run, with the names of the jobs that failed (their logs say why), in job
// order: a module refused for its name, a job whose log says "Errors during
// Code Generation.", the job that an unexpected fault ended; a missing
// request, and a request two of whose modules have one short name (letter
// case aside), whose files would overwrite each other's, give the project's
// name, and no job runs.
std::vector<std::string> GenerateModules(const GenerationSettings& settings, const GenerationSteps& steps,
                                         GeneratorUi& ui);

// The prefix under which a job's log is written: its module prefix, or, when
// the job failed before the design read found it, the job's own module name
// in lower case.
std::string LogPrefix(const JobContext& job);

}  // namespace generator
