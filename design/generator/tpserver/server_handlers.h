// The steps and insert handlers of the TP part of a master-table job: the
// edit lists of the server files, the insert handlers of the TP client module
// and of the workspace, conversion, read and write server files, and the
// block inserters of the read and write servers.
#pragma once

#include "design/generator/engine/context.h"
#include "design/generator/engine/step_sequences.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::tpserver {

// Sets InitEventsTSRV, InitEventsASRV, InitEventsDSRV, InitEventsCSRV,
// InitEventsRSRV and InitEventsWSRV to build the lists of `ctx` from `d`.
void AddServerSteps(SequenceSteps& steps, GeneratorContext& ctx, const reader::DesignIndexes& d);

// Registers InsertTBAS, InsertASRV, InsertDSRV, InsertCSRV, InsertRSRV and
// InsertWSRV in ctx.handlers, working on `d`, ctx.pieces and ctx.EmitTrace.
void AddServerHandlers(GeneratorContext& ctx, const reader::DesignIndexes& d);

}  // namespace generator::tpserver
