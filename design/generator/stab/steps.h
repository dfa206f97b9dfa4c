// The steps of a select-table job that this directory gives the step
// sequence: the retrieval of the earlier design and its comparison with the
// design of this run.
#pragma once

#include "design/generator/engine/context.h"
#include "design/generator/engine/step_sequences.h"
#include "design/generator/mtab/old_info.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::stab {

// Sets GetOldInfoSTAB, the InitEvents steps of the five client files, AnalyzeOldFieldsSTAB and AnalyzeOldPropsSTAB to work
// on `ctx`, `d` and `old`. `old` is the table that GetOldInfoProps of the
// master-table steps fills, so that the property comparison sees it.
void AddSelectTableSteps(SequenceSteps& steps, GeneratorContext& ctx, reader::DesignIndexes& d,
                         mtab::OldInfoTables& old);

}  // namespace generator::stab
