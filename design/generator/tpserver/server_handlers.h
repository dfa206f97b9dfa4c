// The steps and insert handlers of the TP part of a job: the edit lists of
// the server files of master-table and select-table modules, the insert
// handlers of the master-table TP client module and of the workspace,
// conversion, read and write server files, the block inserters of the
// master-table read and write servers, and the emitters of the select-table
// TP client module.
#pragma once

#include "design/generator/engine/context.h"
#include "design/generator/engine/step_sequences.h"
#include "design/generator/reader/design_indexes.h"
#include "design/generator/stab/insert_handlers.h"

namespace generator::tpserver {

// Sets InitEventsTSRV, InitEventsASRV, InitEventsDSRV, InitEventsCSRV,
// InitEventsRSRV, InitEventsWSRV and the same steps of the select-table
// server files (InitEventsSTSRV ... InitEventsSRSRV) to build the lists of
// `ctx` from `d`.
void AddServerSteps(SequenceSteps& steps, GeneratorContext& ctx, const reader::DesignIndexes& d);

// Registers InsertTBAS, InsertASRV, InsertDSRV, InsertCSRV, InsertRSRV,
// InsertWSRV, InsertSASRV, InsertSDSRV, InsertSCSRV and InsertSRSRV in
// ctx.handlers, working on `d`, ctx.pieces and ctx.EmitTrace.
void AddServerHandlers(GeneratorContext& ctx, const reader::DesignIndexes& d);

// The emitters of the TP client module of a select-table module, working on
// `d` and ctx.EmitTrace, for the select-table insert handlers.
stab::TpClientEmitters SelectTableTpClient(GeneratorContext& ctx, const reader::DesignIndexes& d);

}  // namespace generator::tpserver
