// The design reader and step sequences that this build of the generator
// runs its jobs through.
#pragma once

#include "design/generator/driver/job_loop.h"

namespace generator::app {

GenerationSteps GenerationStepsOfThisBuild();

}  // namespace generator::app
