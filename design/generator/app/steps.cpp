#include "design/generator/app/steps.h"

#include "design/generator/reader/design_indexes.h"
#include "design/generator/reader/job_steps.h"

namespace generator::app {

namespace {

// The dictionary class generation and the generators of the client, server
// and web files are not part of this build yet: a job that needs them ends
// with a failure log that says so, under its own name.
constexpr const char* kNoDictionaryClass = "The dictionary class generation is not part of this build of the generator.";
constexpr const char* kNoSequences = "The generation steps are not part of this build of the generator.";

}  // namespace

GenerationSteps GenerationStepsOfThisBuild() {
  // The design indexes of the running job, for the whole run.
  static reader::DesignIndexes design;
  GenerationSteps steps;
  reader::AddDesignReaderSteps(steps, design);
  steps.ReadDictTables = [](const GenerationSettings&, JobContext&) -> std::string { return kNoDictionaryClass; };
  steps.RunSequence = [](std::string_view, const GenerationSettings&, JobContext&) -> std::string {
    return kNoSequences;
  };
  return steps;
}

}  // namespace generator::app
