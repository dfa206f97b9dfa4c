#include "design/generator/app/steps.h"

namespace generator::app {

namespace {

// The design reader and the step sequences are not part of this build yet:
// every job ends with a failure log that says so, under its own name.
constexpr const char* kNoDesignReader = "The design reader is not part of this build of the generator.";
constexpr const char* kNoSequences = "The generation steps are not part of this build of the generator.";

}  // namespace

GenerationSteps GenerationStepsOfThisBuild() {
  GenerationSteps steps;
  steps.ResetDesignIndexes = [] {};
  steps.ReadDesignModule = [](const GenerationSettings&, JobContext&) -> std::string { return kNoDesignReader; };
  steps.ReadDictTables = [](const GenerationSettings&, JobContext&) -> std::string { return kNoDesignReader; };
  steps.RunSequence = [](std::string_view, const GenerationSettings&, JobContext&) -> std::string {
    return kNoSequences;
  };
  return steps;
}

}  // namespace generator::app
