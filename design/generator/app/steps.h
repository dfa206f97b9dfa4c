// The design reader and step sequences that this build of the generator
// runs its jobs through.
#pragma once

#include "design/generator/driver/job_loop.h"
#include "design/generator/engine/context.h"
#include "design/generator/mtab/steps.h"
#include "design/generator/web/dict_object.h"
#include "design/generator/web/web_layout.h"

namespace generator::app {

GenerationSteps GenerationStepsOfThisBuild();

// Has each reset of the design indexes before a job empty the prepared
// lists of every kind but the web kinds LALX and HHTM, which their builders
// replace whole, and the tables read from the earlier generation: the
// master-table and select-table ones, the web job's and the dictionary
// job's list of tables.
void RegisterJobStateReset(GeneratorContext& ctx, mtab::MasterTableState& master_table, web::WebJobState& web,
                           web::DictObjectState& dictionary);

}  // namespace generator::app
