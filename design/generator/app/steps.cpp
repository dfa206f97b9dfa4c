#include "design/generator/app/steps.h"

#include "design/generator/engine/step_sequences.h"
#include "design/generator/forms/insert_handlers.h"
#include "design/generator/mtab/steps.h"
#include "design/generator/reader/design_indexes.h"
#include "design/generator/reader/job_steps.h"
#include "design/generator/stab/insert_handlers.h"
#include "design/generator/stab/steps.h"
#include "design/generator/tpserver/server_handlers.h"
#include "design/generator/web/dict_object.h"
#include "design/generator/web/web_layout.h"

namespace generator::app {

namespace {

// The sequences of the kinds of job end at their first step that no
// directory registers, under its name.

// Everything a run keeps from job to job: the design indexes, the engine's
// context (lists, template pieces, handlers), the master-table state and
// the steps of the sequences over them.
struct Run {
  reader::DesignIndexes design;
  GeneratorContext ctx;
  reader::DesignIndexAccess access{design};
  mtab::MasterTableState master_table;
  web::DictObjectState dictionary;
  web::WebJobState web;
  forms::MasterTableHandlerState handlers;
  SequenceSteps steps;

  Run() {
    ctx.design = &access;
    steps = EngineSteps(ctx);
    reader::AddDesignReaderSequenceSteps(steps, design);
    mtab::AddMasterTableSteps(steps, ctx, design, master_table);
    stab::AddSelectTableSteps(steps, ctx, design, master_table.old);
    forms::AddMasterTableHandlers(ctx, design, handlers);
    stab::AddSelectTableHandlers(ctx, design, handlers, tpserver::SelectTableTpClient(ctx, design));
    tpserver::AddServerSteps(steps, ctx, design);
    tpserver::AddServerHandlers(ctx, design);
    web::AddWebLayoutSteps(steps, ctx, design, web);
    RegisterJobStateReset(ctx, master_table, web, dictionary);
  }
};

}  // namespace

void RegisterJobStateReset(GeneratorContext& ctx, mtab::MasterTableState& master_table, web::WebJobState& web,
                           web::DictObjectState& dictionary) {
  // Nothing of a job reaches the next one: its lists and the tables read
  // from the earlier generation are emptied with the design indexes.
  reader::RegisterJobReset([&ctx, &master_table, &web, &dictionary] {
    ctx.lists.ClearForNextJob();
    master_table.old = {};
    web.old = {};
    dictionary.OldTableList.clear();
  });
}

GenerationSteps GenerationStepsOfThisBuild() {
  static Run run;
  GenerationSteps steps;
  reader::AddDesignReaderSteps(steps, run.design);
  web::AddDictObjectSteps(steps, run.steps, run.ctx, run.design, run.dictionary);
  steps.RunSequence = [](std::string_view kind, const GenerationSettings& settings, JobContext& job) {
    return RunSequenceForJob(run.ctx, run.steps, kind, settings, job);
  };
  return steps;
}

}  // namespace generator::app
