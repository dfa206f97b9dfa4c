// The controls of the fields of a generated master-table form: a copy of the
// template block of the field's control kind with its property lines
// rewritten for the field, and the field's label.
#pragma once

#include <functional>
#include <string>

#include "design/generator/engine/output_file.h"
#include "design/generator/forms/form_scope.h"

namespace generator::forms {

// The key-field controls of the main form ("key_frame").
void EditMTABFRMInsertKfld(const FormScope& s, OutputFile& out, const std::string& path, std::string& error);
// The attribute-field controls of form `form` (0 the main panel, 1 to 8 an
// extended form).
void EditMTABFRMInsertAfld(const FormScope& s, int form, OutputFile& out, const std::string& path,
                           std::string& error);

// Gives the field a control name when it has none (stored in the index):
// "bas__", the range table and "_", "tloc_", the related table's slot and
// "_", or "????_", followed by the column.
const std::string& EnsureControlName(const FormScope& s, int field);

// Walks ScreenFieldIndex in order and, for each field marked for insertion,
// makes `trace` the whole trace, lets pending window events run, gives the
// field its control name and calls `each`, which returns false to stop.
void ForEachFieldToInsert(const FormScope& s, const std::string& trace, const std::function<bool(int field)>& each);

// True when `word` occurs in `line`, compared without regard to case, with
// only blanks before its first occurrence.
bool IsPropertyLine(const std::string& line, const std::string& word);

}  // namespace generator::forms
