// The event procedures of a generated master-table form: those of every
// field marked for insertion, of the command buttons and of the
// extended-form buttons that are new in this run.
#pragma once

#include <string>

#include "design/generator/engine/output_file.h"
#include "design/generator/forms/form_scope.h"

namespace generator::forms {

// Form 0 the main form, 1 to 8 an extended form (VB4).
void EditMTABFRMInsertProc(const FormScope& s, int form, OutputFile& out, const std::string& path,
                           std::string& error);

}  // namespace generator::forms
