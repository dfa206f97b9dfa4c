// The frame of the web client job: the per-control templates cut out of the
// layout template MTABWEB.ALX, its working copy MTABMAIN.ALX, and the
// placeholder and edit-event lists of the layout (LALX) and the page (HHTM).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "design/generator/engine/context.h"
#include "design/generator/engine/step_sequences.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::web {

inline constexpr std::array<const char*, 14> kLayoutProcNames{
    "ZxKNAMExFORMxZ_Enter",           "ZxKNAMExFORMxZ_BeforeUpdate",     "ZxKNAMExFORMxZ_AfterUpdate",
    "ZxFNAMExFORMxZ_Enter",           "ZxFNAMExFORMxZ_BeforeUpdate",     "ZxFNAMExLOVxFORMxZ_Enter",
    "ZxFNAMExLOVxFORMxZ_BeforeUpdate", "ZxFNAMExFORMxDATExZ_Enter",      "ZxFNAMExFORMxDATExZ_BeforeUpdate",
    "ZxFNAMExFORMxNUMxZ_Enter",       "ZxFNAMExFORMxNUMxZ_BeforeUpdate", "ZxFNAMExCHECKxFORMxZ_Enter",
    "ZxFNAMExOPTxFORMxZ1_Enter",      "ZxFNAMExOPTxFORMxZ1_Click"};

inline constexpr std::array<const char*, 21> kLayoutObjectIds{
    "LblZxKNAMExFORMxZ",       "ZxKNAMExFORMxZ",         "LblZxFNAMExFORMxZ",        "ZxFNAMExFORMxZ",
    "LblZxFNAMExLOVxFORMxZ",   "ZxFNAMExLOVxFORMxZ",     "LblZxFNAMExLOVDISPxFORMxZ", "ZxFNAMExLOVDISPxFORMxZ",
    "LblZxFNAMExFORMxDATExZ",  "ZxFNAMExFORMxDATExZ",    "LblZxFNAMExFORMxNUMxZ",    "ZxFNAMExFORMxNUMxZ",
    "LblZxFNAMExFORMxDISPxZ",  "ZxFNAMExFORMxDISPxZ",    "ZxFNAMExCHECKxFORMxZ",     "ZxFNAMExCHECKDISPxFORMxZ",
    "Lbl1ZxFNAMExOPTxFORMxZ",  "Lbl2ZxFNAMExOPTxFORMxZ", "ZxFNAMExOPTxFORMxZ",       "ZxFNAMExOPTxFORMxZ1",
    "ZxFNAMExOPTDISPxFORMxZ1"};

// The templates cut out of the layout template; they live for the run.
struct LayoutTemplates {
  // Procedure blocks in the order of kLayoutProcNames: lines joined by CR LF.
  std::array<std::string, 14> procs;
  // Object blocks in the order of kLayoutObjectIds, one entry per line.
  std::array<std::vector<std::string>, 21> objects;
};

// Cuts the templates out of `template_path`; in mode "NEW" writes the rest
// to `working_copy`. `pump` lets the user interface run once per template
// line. Empty text on success.
std::string ScanTemplateLALX(const std::string& mode, const std::string& template_path,
                             const std::string& working_copy, LayoutTemplates& t,
                             const std::function<void()>& pump = {});

// The lists of the layout and of the page, from the module's definition and
// prefix in `d`.
void InitEventsLALX(EditListStore& lists, const reader::DesignIndexes& d);
void InitEventsHHTM(EditListStore& lists, const reader::DesignIndexes& d);

struct WebJobState;

// Registers the steps of the web job (old information, lists, comparison,
// scan) and the insert handler of the layout.
void AddWebLayoutSteps(SequenceSteps& steps, GeneratorContext& ctx, reader::DesignIndexes& d, WebJobState& st);

}  // namespace generator::web
