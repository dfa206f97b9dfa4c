// The procedures that the generator inserts into the control module, the
// database module and the database entity class of a master-table client,
// and the blocks inside them: the seven procedures of each new extended form
// with their field blocks, the read and save procedures of the related
// tables, the child checks, and the property pairs of the entity class.
#pragma once

#include <string>

#include "design/generator/engine/output_file.h"
#include "design/generator/forms/form_scope.h"

namespace generator::forms {

// --- Extended forms (control module) ---------------------------------------

std::string EditMTABExtDeclBuf(const FormScope& s, int form);
std::string EditMTABExtToForm(const FormScope& s, int form);
std::string EditMTABExtFromForm(const FormScope& s, int form);
std::string EditMTABExtCalc(const FormScope& s, int form);
void EditMTABCBASInsertProc(const FormScope& s, OutputFile& out, const std::string& path, std::string& error);

// --- Related and child tables (database module) ----------------------------

// Level 1 or 2: the read procedures of the new related tables of that level.
void EditMTABOBASInsertReadRel(const FormScope& s, int level, OutputFile& out, const std::string& path,
                               std::string& error);
void EditMTABOBASInsertSaveRel(const FormScope& s, OutputFile& out, const std::string& path, std::string& error);
void EditMTABOBASInsertChkChild(const FormScope& s, OutputFile& out, const std::string& path, std::string& error);
// Block "1" to "4" of the read procedure of related table `index`.
std::string EditMTABReadRel(const FormScope& s, int index, const std::string& block);
// Block "1" to "6" of its save procedure.
std::string EditMTABSaveRel(const FormScope& s, int index, const std::string& block);
// Block "1" or "2" of the child check of child table `index`.
std::string EditMTABChkChild(const FormScope& s, int index, const std::string& block);

// --- Entity class -----------------------------------------------------------

void EditMTABDCLSInsertProc(const FormScope& s, OutputFile& out, const std::string& path, std::string& error);

}  // namespace generator::forms
