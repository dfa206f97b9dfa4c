// The code blocks of one field's event procedures (Change, GotFocus and
// LostFocus) and the two rule translators whose If lines they hold. Each
// takes the field's row in ScreenFieldIndex and returns the block's lines
// joined by CR LF, empty when the block does not apply to the field.
#pragma once

#include <string>

#include "design/generator/forms/form_scope.h"

namespace generator::forms {

std::string EditMTABChgFldUpcase(const FormScope& s, int field);
std::string EditMTABPreFldSelected(const FormScope& s, int field);
std::string EditMTABPreFldValid(const FormScope& s, int field);
std::string EditMTABPreFldHelp(const FormScope& s, int field);
std::string EditMTABPreFldFunc(const FormScope& s, int field);
std::string EditMTABPostFldFormat(const FormScope& s, int field);
std::string EditMTABPostFldChkSyntax(const FormScope& s, int field);
std::string EditMTABPostFldChkExist(const FormScope& s, int field);
std::string EditMTABPostFldMessage(const FormScope& s, int field);
std::string EditMTABFieldCalc(const FormScope& s, int field);
// The region templates of the LostFocus procedure.
std::string EditMTABCheckDatatype(const FormScope& s, int field);
std::string EditMTABProtectedWhen(const FormScope& s, int field);
std::string EditMTABValidation(const FormScope& s, int field);

// The If line that rejects the field's value (its validation rule), and the
// If line under which the field is protected (its enabled condition): both
// the negation of the rule.
std::string EditMTABPostFldValid(const FormScope& s, int field);
std::string EditMTABPostFldProtWhen(const FormScope& s, int field);

}  // namespace generator::forms
