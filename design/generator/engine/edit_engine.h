// The edit engine: writes one generated file from its template working copy
// (file mode "NEW") or from the file an earlier run generated (any other
// mode), applying the kind's edit events, placeholders and insert handlers.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "design/generator/engine/context.h"

namespace generator {

// Rewrites the file of `kind`. The counts are the row counts of the kind's
// prepared lists (0 for the form events of kinds without a form). Returns an
// empty text on success, else the reason.
std::string ApplyEditEvents(GeneratorContext& ctx, const std::string& file_mode, const std::string& kind,
                            int form_event_count, int proc_event_count, int placeholder_count,
                            int old_placeholder_count);

// The same, with the counts taken from the kind's prepared lists.
std::string ApplyEditEventsForKind(GeneratorContext& ctx, const std::string& file_mode, const std::string& kind);

// The message of an edit that needed an insert handler that is not
// registered.
std::string MissingHandlerMessage(const std::string& handler);

// "Error <number>, <text>" CR LF and the trace: the message of a failure that
// no step turned into a message of its own.
std::string UnexpectedErrorMessage(int number, const std::string& text, const std::string& trace);

}  // namespace generator
