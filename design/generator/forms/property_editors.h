// The editors of single property lines of a generated form file: each takes
// one line of a control, list value, button or form and returns the line
// that the field (or value, button, form) needs; each adds one trace line.
#pragma once

#include <string>

#include "design/generator/forms/form_scope.h"

namespace generator::forms {

// Modes "OLD" (rewrite the value of `line`) and "NEW" (`line` is an
// indentation; a whole line is made).
std::string EditFldEnabled(const FormScope& s, const std::string& mode, const std::string& line, int field);
std::string EditFldMaxLength(const FormScope& s, const std::string& mode, const std::string& line, int field);
std::string EditFldFormat(const FormScope& s, const std::string& line, int field);
std::string EditFldMask(const FormScope& s, const std::string& line, int field);
std::string EditFldLabel(const FormScope& s, const std::string& line, int field);
// Mode "FLD" (the control's line) or "LBL" (its label's); the field part is
// "", "FLD", "PAN" or "PANFLD".
std::string EditFldLeft(const FormScope& s, const std::string& mode, const std::string& part, const std::string& line,
                        int field);
std::string EditFldTop(const FormScope& s, const std::string& mode, const std::string& part, const std::string& line,
                       int field);
std::string EditFldWidth(const FormScope& s, const std::string& mode, const std::string& part,
                         const std::string& line, int field);
std::string EditFldExtentx(const FormScope& s, const std::string& part, const std::string& line, int field);
std::string EditFldTabIndex(const FormScope& s, const std::string& mode, const std::string& line, int field);
// The option buttons of a group: the LovIndex row of the value, or its
// index in the group from 0.
std::string EditOptCaption(const FormScope& s, const std::string& line, int lov_row);
std::string EditOptIndex(const FormScope& s, const std::string& line, int index);
std::string EditOptTag(const FormScope& s, const std::string& line, int lov_row);
std::string EditFldGridCols(const FormScope& s, const std::string& line);
// Form 0 the main form, 1 to 8 an extended form; item "FORM", "com_func_{n}"
// or "com_ext_{n}".
std::string EditControlCaption(const FormScope& s, int form, const std::string& item, const std::string& line);

// The highest key part of the module's base table that has a column
// definition; 0 when none.
int BaseKeyCount(const FormScope& s);

// The layout constants in twips.
inline constexpr int kLabelCharWidth = 120;
inline constexpr int kInputCharWidth = 160;
inline constexpr int kFieldRaise = 60;
inline constexpr int kOptionFrameRaise = 180;
inline constexpr int kComboButtonWidth = 375;
inline constexpr int kMargin = 90;
inline constexpr int kAlternateTop = 100;
inline constexpr int kAlternateLeft = 200;
inline constexpr int kTabOrderBase = 100;
inline constexpr double kExtentFactor = 1.76;

}  // namespace generator::forms
