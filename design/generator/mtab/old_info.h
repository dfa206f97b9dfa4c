// The design of the earlier run, kept in the generated files as blocks of
// comment lines ("old information"): the control module carries the blocks
// FIELDS, EXTFORMS, CMDBUTTNS, RELTAB and SUBRELTAB, the database-entity
// class the block PROPS. A block is a begin marker line, one line per entry
// ("'" and every value followed by "|") and an end marker line.
//
// The writers return the lines of one block from the design of this run; the
// readers fill the tables of the earlier design, which the comparisons with
// the current design read.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/generator/reader/design_indexes.h"

namespace generator::mtab {

// Block kinds, in the order in which the control module's reader looks for
// them.
enum class OldInfoKind { Fields, ExtForms, CmdButtons, RelTab, SubRelTab, Props };

// "FIELDS", "EXTFORMS", ...
std::string_view KindName(OldInfoKind kind);
// "_ZDECLARATIONS_FIELDS.._" and "_..ZDECLARATIONS_FIELDS_" (and so on).
std::string BeginMarker(OldInfoKind kind);
std::string EndMarker(OldInfoKind kind);

// One line of a FIELDS block, under the names of the screen field it was
// written from. Values the line does not have stay empty.
struct OldField {
  std::string TABLE_NAME, COLUMN_NAME, ControlName, PanelNumber, FIELD_TYPE, VisibleFlag, ControlKind, FieldDataType,
      ValidationKind, ProtectedWhenFlag, EnabledFlag, InputLength, FieldFormat, InputMask, NamedFormat, ListValueCount;
  bool operator==(const OldField&) const = default;
};

// One line of a PROPS block.
struct OldProp {
  std::string PropTableName, PropColumnName, PropDefTable;
  bool operator==(const OldProp&) const = default;
};

// The earlier design that is not held by the design indexes themselves
// (the indexes hold OldExtFormFlags, OldCmdButtonFlags and OldRelTabSlots).
// Entries are numbered from 1.
struct OldInfoTables {
  reader::Index<OldField> OldFieldTable;
  reader::Index<std::string> OldChildTabList;  // ChildTableName
  reader::Index<OldProp> OldPropTable;
};

// ---------------------------------------------------------------------------
// Reading.

// The values of an old-info line: the first character is skipped, then every
// text up to the next "|" is a value; text after the last "|" is ignored.
std::vector<std::string> SplitOldInfoLine(std::string_view line);

// The line parsers. n is the entry number, 1 for the first entry of a block
// (which drops the earlier entries). They return false for a line they can
// not take: a FIELDS line whose value 13, 14 or 15 is neither "NONE" nor at
// least two characters long, a RELTAB line whose slot number is a whole
// number outside 1 to 99.
bool ReadOldField(OldInfoTables& old, std::string_view line, int n);
void ReadOldChildTab(OldInfoTables& old, std::string_view line, int n);
void ReadOldProp(OldInfoTables& old, std::string_view line, int n);
void ReadOldExtForms(reader::DesignIndexes& d, std::string_view line);
void ReadOldCmdButtons(reader::DesignIndexes& d, std::string_view line);
bool ReadOldRelTab(reader::DesignIndexes& d, std::string_view line);

// Empties the earlier design of a master-table module: all flags "N", empty
// extended-form captions, all 99 related-table slots free, no earlier field
// and no earlier child table. The earlier properties stay.
void ResetOldInfoMTAB(reader::DesignIndexes& d, OldInfoTables& old);

// Reads the first block of each of `kinds` from a control module's lines, in
// whatever order they stand; the FIELDS block must be among them (a control
// module of a design before version 3.0 has none). `path` names the file in
// messages. Returns an empty text, or the message of the first fault.
std::string ReadOldInfoBlocks(const std::vector<std::string>& lines, const std::string& path,
                              reader::DesignIndexes& d, OldInfoTables& old, std::span<const OldInfoKind> kinds);
// Reads the five blocks of a control module's lines. `path` names the file
// in messages. Returns an empty text, or the message of the first fault.
std::string ReadOldInfoMTAB(const std::vector<std::string>& lines, const std::string& path, reader::DesignIndexes& d,
                            OldInfoTables& old);
// Reads the PROPS block of an entity class's lines.
std::string ReadOldInfoProps(const std::vector<std::string>& lines, const std::string& path, OldInfoTables& old);

// The retrieval steps of a master-table job. `client_dir` is the client
// source folder text (ending in "\"), the module prefix the job's. Mode
// "OLD" (exactly) reads the earlier control module (entity class); any other
// mode only resets. Returns an empty text or the message.
std::string GetOldInfoMTAB(const std::string& mode, const std::string& client_dir, reader::DesignIndexes& d,
                           OldInfoTables& old);
std::string GetOldInfoProps(const std::string& mode, const std::string& client_dir, const std::string& module_prefix,
                            OldInfoTables& old);
// The same for a select-table job: only the FIELDS and RELTAB blocks.
std::string GetOldInfoSTAB(const std::string& mode, const std::string& client_dir, reader::DesignIndexes& d,
                           OldInfoTables& old);

// ---------------------------------------------------------------------------
// Writing.

// How many values a FIELDS line carries: 14, 15 with the named format (client
// template "VB432"), 16 with the list's value count (web layout).
enum class FieldValues { Fourteen = 14, Fifteen = 15, Sixteen = 16 };

// The old-info line of one screen field.
std::string OldInfoFieldLine(const reader::ScreenField& f, FieldValues values);

// The lines of one block of the control module, mode "RELTAB", "FIELDS",
// "EXTFORMS", "CMDBUTTNS" or "SUBRELTAB" (exactly; any other mode gives an
// empty text), joined by CR LF without a line end after the last line. The
// trace line "EditDeclareOldInfo, Mode '<mode>'" is appended to `trace`.
std::string EditDeclareOldInfo(const reader::DesignIndexes& d, const std::string& template_version,
                               const std::string& mode, std::string& trace);

// The design values that the blocks of this run will hold must not hold "|",
// a line break or the characters of a marker ("(*", "_..", ".._"), or the
// next run would read them back wrong. Returns an
// empty text, or a message that names the module and the field or table.
std::string CheckOldInfoValues(const reader::DesignIndexes& d, const std::string& template_version);

}  // namespace generator::mtab
