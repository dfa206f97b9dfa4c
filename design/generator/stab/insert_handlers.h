// The insert handlers of the select-table client files: for each command
// that the edit engine sends for the select form, control module, database
// module, entity class or TP client module, the emitter that gives its
// text, written into the output file.
#pragma once

#include <functional>
#include <string>

#include "design/generator/engine/context.h"
#include "design/generator/forms/insert_handlers.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::stab {

// The emitters of the TP client module of a select-table module; they come
// with the server generation of select tables. An emitter that is not set
// gives the empty text.
struct TpClientEmitters {
  std::function<std::string(const std::string& mode)> STQYP01TBASDeclare;
  std::function<std::string(const std::string& mode)> STQYP01TBASGetPage;
  std::function<std::string()> STQYP01TBASd_GetPage;
};

// Registers InsertSBFRM, InsertSCBAS, InsertSOBAS, InsertSDCLS and
// InsertSTBAS in ctx.handlers, to work on `d`, ctx.pieces, ctx.EmitTrace,
// the run state of the form emitters and `tp`.
void AddSelectTableHandlers(GeneratorContext& ctx, reader::DesignIndexes& d, forms::MasterTableHandlerState& state,
                            const TpClientEmitters& tp);

}  // namespace generator::stab
