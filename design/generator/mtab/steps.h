// The steps of a master-table job that this directory gives the step
// sequence: the retrieval of the earlier design, the edit lists of the
// client files, and the checks that keep the earlier design readable.
#pragma once

#include "design/generator/engine/context.h"
#include "design/generator/engine/step_sequences.h"
#include "design/generator/mtab/old_info.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::mtab {

// The state of a master-table job besides the design indexes.
struct MasterTableState {
  OldInfoTables old;
};

// Sets GetOldInfoMTAB, GetOldInfoProps, the InitEvents steps of the client
// files and the comparisons with the earlier run to work on `ctx`, `d` and
// `state`; wraps the control-module scan (a
// template without the FIELDS marker pair fails it) and the edits of the main
// form and the control module (a design value that the old-information blocks
// can not hold fails them). Call after the engine's steps are set.
void AddMasterTableSteps(SequenceSteps& steps, GeneratorContext& ctx, reader::DesignIndexes& d,
                         MasterTableState& state);

// The control-module template must hold the FIELDS marker pair, each on a
// line of its own, the begin marker first. Returns an empty text or the
// message that names the missing marker and the template.
std::string CheckFieldsMarkers(const std::string& template_path);

}  // namespace generator::mtab
