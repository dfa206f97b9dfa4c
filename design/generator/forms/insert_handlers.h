// The insert handlers of the master-table client files: for each command
// that the edit engine sends for a main form, extended form, control module,
// database module or entity class, the emitter that gives its text, written
// into the output file; and the option-button line editors of the engine.
#pragma once

#include <optional>
#include <string>

#include "design/generator/emitters/sql_statements.h"
#include "design/generator/engine/context.h"
#include "design/generator/forms/form_scope.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::forms {

// The state of the master-table handlers that lives for the whole run.
struct MasterTableHandlerState {
  FormRunState run;
  emit::SaveRecordState save;
};

// Registers InsertBFRM, InsertExtFRM, InsertCBAS, InsertOBAS and InsertDCLS
// in ctx.handlers, and the option-button line editors, to work on `d`,
// ctx.pieces, ctx.EmitTrace and `state`.
void AddMasterTableHandlers(GeneratorContext& ctx, reader::DesignIndexes& d, MasterTableHandlerState& state);

// What the handlers of the select-table form share with those of the
// master-table forms: the property commands of a field's control (false for
// any other command) and the text of a field's own block under `key` (none
// for a key that names no field block; `select_form` leaves out the blocks
// that a select form does not have).
bool FieldPropertyCommand(const FormScope& s, const std::string& command, const std::string& number,
                          const std::string& line, std::string& new_line);
std::optional<std::string> FieldBlockText(const FormScope& s, const std::string& number, const std::string& key,
                                          bool select_form);

}  // namespace generator::forms
