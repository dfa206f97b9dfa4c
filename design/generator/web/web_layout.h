// The web client's layout file: the design of the earlier layout read back
// and compared with the current one, the control objects and event
// procedures written per screen field, and the script blocks of the layout.
#pragma once

#include <string>
#include <vector>

#include "design/generator/engine/context.h"
#include "design/generator/engine/output_file.h"
#include "design/generator/mtab/old_info.h"
#include "design/generator/reader/design_indexes.h"
#include "design/generator/web/web_job.h"

namespace generator::web {

// What the web jobs of a run keep besides the design indexes.
struct WebJobState {
  LayoutTemplates templates;
  // The earlier layout's fields of the running job.
  mtab::OldInfoTables old;
  // Flipped by every top edit of a field placed at row 100000 or beyond;
  // kept for the whole run.
  bool TopAlternation = true;
};

// The emitters' view of the running job.
struct WebEmitScope {
  reader::DesignIndexes& d;
  WebJobState& st;
  std::string& trace;
  std::function<void()> pump;
};

// --- old information ------------------------------------------------------

// Resets the earlier design of the job; in mode "OLD" reads the FIELDS and
// EXTFORMS blocks of the layout `layout_path`. Empty text on success.
std::string GetOldInfoWEB(const std::string& mode, const std::string& layout_path, reader::DesignIndexes& d,
                          mtab::OldInfoTables& old);
// Matches the earlier fields with the screen fields: links, kept control
// names, new-or-changed flags, and removal events on the layout's list.
void AnalyzeOldFieldsWEB(EditListStore& lists, reader::DesignIndexes& d, const mtab::OldInfoTables& old);
// The rows that remove the objects and procedures of control `name`; for an
// option group only buttons `first` to `last` (and the group with its labels
// when `first` is 1).
void AddDelControlEventsWEB(EditListStore& lists, const std::string& name, const std::string& control_type, int last,
                            int first);
// The FIELDS or EXTFORMS block of this run; empty for any other mode.
std::string EditDeclareOldInfoWEB(const WebEmitScope& s, const std::string& mode);

// --- controls ------------------------------------------------------------

std::string EditFldTopWEB(const WebEmitScope& s, const std::string& mode, const std::string& line, int field,
                          int correction);
std::string EditFldLeftWEB(const WebEmitScope& s, const std::string& mode, const std::string& line, int field,
                           int correction);
std::string EditFldWidthWEB(const WebEmitScope& s, const std::string& mode, const std::string& line, int field);
std::string EditFldMaxLengthWEB(const WebEmitScope& s, const std::string& mode, const std::string& line, int field);
std::string EditFldTabIndexWEB(const WebEmitScope& s, const std::string& line, int field);
std::string EditFldZIndexWEB(const WebEmitScope& s, const std::string& line, int field);
std::string EditFldCaptionWEB(const WebEmitScope& s, const std::string& line, int field);

// The objects and the event procedures of the new and changed fields,
// printed to `out`; `message` is set when a print fails.
void EditMTABALXInsertObj(const WebEmitScope& s, OutputFile& out, const std::string& path, std::string& message);
void EditMTABALXInsertProc(const WebEmitScope& s, OutputFile& out, const std::string& path, std::string& message);

// --- script blocks -------------------------------------------------------

std::string EditDeclareMTABModeWEB(const WebEmitScope& s, const std::string& mode);
std::string EditComTextsWEB(const WebEmitScope& s);
std::string EditInitTextBasic2WEB(const WebEmitScope& s, const std::string& part);
std::string EditDefineRecordSet(const WebEmitScope& s);
std::string EditDefineFieldProp(const WebEmitScope& s);
std::string EditDataEntryWEB(const WebEmitScope& s, const std::string& mode);
std::string EditPrepareLOVWEB(const WebEmitScope& s);

// The insert handler of the layout kind.
void InsertLALX(const WebEmitScope& s, const std::string& command, const std::string& marker, OutputFile& out,
                const std::string& path, std::string& message);

}  // namespace generator::web
