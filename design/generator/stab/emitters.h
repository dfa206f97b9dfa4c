// The emitters of a select-table client: the paged read of the database
// module, the grid of the form (layout, page fill, updatable cells), the
// selection fields, the properties of the entity class and the activation
// of the connected and the update module. Each returns the text of one
// generated section (lines joined by CR LF, no line end after the last) and
// first appends its trace line to the scope's trace.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "design/generator/emitters/emit_scope.h"

namespace generator::stab {

using emit::EmitScope;

// Database module: modes "INIT", "SELECT", "FROM_REL", "WHERE", "ORDERBY",
// "CONV", "NO_OF_ROWS", "CONV2".
std::string EditOBASGetPage(const EmitScope& s, const std::string& mode);
// The heading line of the page function (the older targets).
std::string EditOBASd_GetPage(const EmitScope& s);
// The same line, without a trace; the TP client module's page function has
// the same heading.
std::string GetPageHeading(const EmitScope& s);
// The sort order of a page read, (table, database column) in order: the
// selection columns, then the key columns of the main table that are not
// among them (table and column compared), or without a key of the main
// table the other columns of the list. Rows that tie on all of them show
// the same values, so a page found by skipping rows is the same from
// request to request.
std::vector<std::pair<std::string, std::string>> PageSortColumns(const EmitScope& s);
// The comparison of a selection field's condition, blanks around it: by the
// criterion's select type and the column's storage type (" LIKE " for "="
// on text, the upper bound of a range " <= " or " < ").
std::string SelectComparison(const EmitScope& s, const reader::ScreenField& f);

// Form grid and page size.
std::string EditDeclarePsize(const EmitScope& s);
// Modes "COL_ARR", "DB", "CHK_FOUND", "FPAGE", "NPAGE" (the older targets).
std::string EditGetPage(const EmitScope& s, const std::string& mode);
// Modes "COLUMN_1", "COLUMN_2", "ADD_GRID".
std::string EditSTABLoadNewForm(const EmitScope& s, const std::string& mode);
std::string EditDeclareGridCol(const EmitScope& s);
std::string EditInitTextGrid(const EmitScope& s);

// Updatable grid.
std::string EditUpdatableSTAB(const EmitScope& s);
std::string EditSTABUpdateOptions(const EmitScope& s);
std::string EditReadGridData(const EmitScope& s);
// Modes "SET_DEFVAL", "SET_LOCKED", "VALIDATE", "CHECK_DISPLAY",
// "DELETE_SHIFT", "DELETE_CLEAR".
std::string EditUpdateGridCell(const EmitScope& s, const std::string& mode);

// Selection fields. Modes "CHK_SELECT", "SETFOCUS", "CLR_SELECT".
std::string EditSTABDataEntry(const EmitScope& s, const std::string& mode);
std::string EditSTABClearField(const EmitScope& s);
std::string EditSTABSetDefval(const EmitScope& s);
std::string EditClearComm(const EmitScope& s);
// Modes "1" (selection values) and "2" (the current grid row).
std::string EditSTABMoveFromForm(const EmitScope& s, const std::string& mode);
std::string EditSTABDeclBuf(const EmitScope& s);

// Entity class. Modes "OLD_INFO", "DEFINE", "SET_PROP", "INIT_COLL".
std::string EditSTABDBSelProp(const EmitScope& s, const std::string& mode);
// Modes "DEFINE", "GET_PROP", "CLEAR_PROP", "GET_MAX", "GET_MOVE", "SET_MAX",
// "SET_MOVE", "REDIM".
std::string EditSTABDBListProp(const EmitScope& s, const std::string& mode);

// Activation of the first connected module and of the update module.
std::string EditNewRecActivate(const EmitScope& s);
std::string EditAttrActivate(const EmitScope& s);
// Modes "ACTIVATE", "DEACTIVATE", "REMOVE_FIELDS".
std::string EditMTABFieldColInstance(const EmitScope& s, const std::string& mode);

}  // namespace generator::stab
