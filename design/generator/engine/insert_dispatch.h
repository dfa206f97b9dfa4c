// The calling contract between the edit engine and the insert handlers of
// the client, server, web and dictionary generation, and the table that
// routes each output kind to its handler.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "design/generator/engine/output_file.h"

namespace generator {

// One handler call. `ext_form_number` is the extended-form number 1 to 8 for
// the handler of the kinds 1FRM to 8FRM and 0 for every other handler; the
// other arguments follow the contract: command, parameter 1, parameter 2,
// second text, the open output file, the current line, the new line (out),
// the temporary file name and the error text (out).
using InsertHandler = std::function<void(int ext_form_number, const std::string& command, const std::string& param1,
                                         const std::string& param2, const std::string& second_text, OutputFile& out,
                                         const std::string& current_line, std::string& new_line,
                                         const std::string& temp_name, std::string& error)>;

// The handlers by name ("InsertBFRM", "InsertExtFRM", "InsertCBAS", ...). The
// generation subsystems register theirs; a name without an entry is not
// called.
using InsertHandlerTable = std::map<std::string, InsertHandler>;

// The handler name of `kind` ("InsertExtFRM" for 1FRM to 8FRM); empty for the
// kinds without a handler (TSRV, STSRV, HHTM) and for unknown kinds.
std::string HandlerNameFor(const std::string& kind);

// True when the engine sends `command` to the handler of `kind`. The EDIT_FIELD
// commands stand for all five "EDIT_FIELD_..." line edits.
bool KindAnswers(const std::string& kind, const std::string& command);

// A failure that no step turned into a message (the generator's run-time
// error): the engine reports it as "Error <number>, <text>" with the trace.
class GenRuntimeError : public std::runtime_error {
 public:
  GenRuntimeError(int number, const std::string& text) : std::runtime_error(text), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

}  // namespace generator
