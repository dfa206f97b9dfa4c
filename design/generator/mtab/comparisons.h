// The comparisons of a master-table module's design with the design of the
// earlier run, read back from the old-information blocks. Each compares one
// kind of item (fields, related tables, child tables, entity-class
// properties, extended forms, command buttons), marks the items of this run
// (control names and insert marks of fields, slots and save modes of related
// tables, new marks of child tables and properties, "I" flags of forms and
// buttons) and appends to the edit lists the rows that refresh what was kept,
// remove what was dropped and leave room for what is new. They only append
// rows; in mode "NEW" the earlier design is empty and everything is new.
#pragma once

#include <string>

#include "design/generator/engine/edit_lists.h"
#include "design/generator/mtab/old_info.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::mtab {

// What the comparisons work on: the lists they append to, the design they
// read and mark, and the run's values they test.
struct ComparisonScope {
  EditListStore& lists;
  reader::DesignIndexes& d;
  std::string TemplateVersion;        // "VB5" held as "VB432"
  std::string ServerEnvironmentCode;  // "QYP01", "NTX12", ... or empty
};

// The header text by which a row that removes a procedure finds it: the text
// followed by the opening parenthesis that follows every procedure name in a
// header, so that a procedure whose name merely begins with the removed one
// ("orders_status2" for "orders_status") is never taken for it.
std::string ProcedureHeader(const std::string& header_text);

// ---------------------------------------------------------------------------
// Screen fields. A form key names the form that holds a field: "MTAB0FRM" the
// main form, "MTAB1FRM" to "MTAB8FRM" extended form n (the main form with
// template "VB432"), "STABBFRM" the select-table form.

// The file kind of a form key ("BFRM", "1FRM" to "8FRM", "SBFRM"); empty for
// a key that names no form.
std::string FormKindOfKey(const std::string& form_key, const std::string& template_version);

// Decides for every field whether it was dropped, re-created, kept or is new:
// sets ControlName, OldEntryIndex and InsertFlag of the current fields and
// appends the rows of the four builders below.
void AnalyzeOldFieldsMTAB(const ComparisonScope& s, const OldInfoTables& old);
// The row that rewrites the property lines of a kept field's control, or
// rebuilds its option buttons. `position` is the field's row in
// ScreenFieldIndex.
void AddEditFieldEvents(const ComparisonScope& s, const std::string& form_key, const std::string& name, int position);
// The refresh rows of every generated block of a kept field.
void AddNewFieldEvents(const ComparisonScope& s, const std::string& form_key, const std::string& name, int position);
// One row on a block "CHECK_DATATYPE", "VALIDATION" or "PROTECTED_WHEN":
// action "DELETE" empties it, "INSERT" has it written anew.
void AddPostFieldEvents(const ComparisonScope& s, const std::string& block, const std::string& action,
                        const std::string& form_key, const std::string& name, int position);
// The rows that remove a field's controls and event procedures from a form.
void AddDelFieldEvents(const ComparisonScope& s, const std::string& form_key, const std::string& name);

// ---------------------------------------------------------------------------
// Related tables, child tables, entity-class properties.

// Gives kept related tables their earlier slot and new ones the first free
// slot, sets their SaveMode and appends the rows of the database module and
// of the read and write servers.
void AnalyzeOldRelTabs(const ComparisonScope& s);
// Mode "ALL" removes the read and the save group of a table, "SAVE" only the
// save group.
void AddDelRelTabEvents(const ComparisonScope& s, const std::string& mode, const std::string& table);
// Mode "READ" or "SAVE": empties and refills every part of the group.
void AddEditRelTabEvents(const ComparisonScope& s, const std::string& mode, const std::string& table, int position);

void AnalyzeOldChildTabs(const ComparisonScope& s, const OldInfoTables& old);
void AddDelChildTabEvents(const ComparisonScope& s, const std::string& table);
void AddEditChildTabEvents(const ComparisonScope& s, const std::string& table, int position);

void AnalyzeOldProps(const ComparisonScope& s, const OldInfoTables& old);
// Kind "MTAB" (the master-table entity class), "STAB_FROM" or "STAB_TO" (the
// select-table entity class): the rows that remove the Get and Let
// procedures of the property first + "_" + second. Any other kind adds none.
void AddDelPropEvents(EditListStore& lists, const std::string& kind, const std::string& first,
                      const std::string& second);

// ---------------------------------------------------------------------------
// Extended forms and command buttons (numbers handed as one-digit texts).

void AnalyzeOldExtForms(const ComparisonScope& s);
void AddExtCaptionEvent(const ComparisonScope& s, const std::string& form);
// Action "INSERT" empties and refills the form's blocks; any other action
// only empties them.
void AddExtCodeEvents(const ComparisonScope& s, const std::string& action, const std::string& form);
void AddDelExtProcEvents(const ComparisonScope& s, const std::string& form);

void AnalyzeOldCmdButtons(const ComparisonScope& s);
void AddCmdCaptionEvents(const ComparisonScope& s, const std::string& button);
void AddDelCmdProcEvents(const ComparisonScope& s, const std::string& button);
void AddCmdCodeEvents(const ComparisonScope& s, const std::string& action, const std::string& button);

}  // namespace generator::mtab
