// The fixed step sequence of each kind of generation job: old information,
// edit lists, index linking, comparisons, template scans and file edits.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "design/generator/engine/context.h"

namespace generator {

// The steps a sequence calls. The design reader and the client, server, web
// and dictionary generation register theirs; EngineSteps fills the scans and
// the edit of this engine. A step that a sequence reaches and that is not
// registered ends the job with MissingStepMessage.
struct SequenceSteps {
  using MessageStep = std::function<std::string(const std::string& mode)>;
  using ListStep = std::function<void()>;

  // Old information of the earlier output.
  MessageStep GetOldInfoMTAB, GetOldInfoProps, GetOldInfoSTAB, GetOldInfoWEB, GetOldInfoDictObj;
  // List builders.
  ListStep InitEventsBFRM, InitEventsCBAS, InitEventsOBAS, InitEventsDCLS, InitEventsTBAS;
  std::function<void(int form_number)> InitEventsExtFRM;
  ListStep InitEventsTSRV, InitEventsASRV, InitEventsDSRV, InitEventsCSRV, InitEventsRSRV, InitEventsWSRV;
  ListStep InitEventsSBFRM, InitEventsSCBAS, InitEventsSOBAS, InitEventsSDCLS, InitEventsSTBAS;
  ListStep InitEventsSTSRV, InitEventsSASRV, InitEventsSDSRV, InitEventsSCSRV, InitEventsSRSRV;
  ListStep InitEventsLALX, InitEventsHHTM, InitEventsDictObj;
  // Design reads and links.
  std::function<void(const std::string& module, const std::string& panel)> qvd_screen_panels_GetRec;
  ListStep SetDesignIndexes, LinkDelTestIndex;
  // Comparisons with the earlier output.
  ListStep AnalyzeOldRelTabs, AnalyzeOldChildTabs, AnalyzeOldFieldsMTAB, AnalyzeOldExtForms, AnalyzeOldCmdButtons,
      AnalyzeOldProps, AnalyzeOldFieldsSTAB, AnalyzeOldPropsSTAB, AnalyzeOldFieldsWEB, AnalyzeOldTables;
  // Template scans.
  MessageStep ScanTemplateBFRM, ScanTemplateExtFRM, ScanTemplateCBAS, ScanTemplateOBAS, ScanTemplateDCLS,
      ScanTemplateSBFRM, ScanTemplateSDCLS, ScanTemplateRSRV, ScanTemplateWSRV, ScanTemplateLALX, ScanTemplateDictObj;
  // The edit of one output file.
  std::function<std::string(const std::string& mode, const std::string& kind)> Edit;
};

// The message of a job that reached a step that is not registered.
std::string MissingStepMessage(const std::string& step);

// The engine's own steps: its template scans and the edit engine.
SequenceSteps EngineSteps(GeneratorContext& ctx);

// Runs the sequence of `dispatch_kind` ("M_TAB", "M_TABWEB", "S_TAB",
// "DICTIONARY_OBJECT"); any other kind runs no step. Returns an empty text
// when the sequence ran to its end, else the message of the failed step.
// Status lines go to ctx.job.LogStatusLines.
std::string RunStepSequence(GeneratorContext& ctx, const SequenceSteps& steps, const std::string& dispatch_kind);

// The same for the driver's job loop: the run's settings and the job are
// taken into `ctx`, and the job's status lines are given back to `job`.
std::string RunSequenceForJob(GeneratorContext& ctx, const SequenceSteps& steps, std::string_view dispatch_kind,
                              const GenerationSettings& settings, JobContext& job);

}  // namespace generator
