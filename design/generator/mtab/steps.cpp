#include "design/generator/mtab/steps.h"

#include "design/common/text_services.h"
#include "design/generator/engine/output_file.h"
#include "design/generator/mtab/comparisons.h"
#include "design/generator/mtab/event_lists.h"

namespace generator::mtab {

namespace {

const char kFieldsBegin[] = "(* _ZDECLARATIONS_FIELDS.._ *)";
const char kFieldsEnd[] = "(* _..ZDECLARATIONS_FIELDS_ *)";

bool Contains(const std::string& line, const char* text) {
  return design::FindNoCase(line, text) != std::string::npos;
}

}  // namespace

std::string CheckFieldsMarkers(const std::string& template_path) {
  LineReader in;
  if (!in.Open(template_path, platform::FinalLink::kFollow)) return "Can not open " + template_path;
  std::string line;
  bool begin = false;
  while (in.Next(line)) {
    if (!begin) {
      begin = Contains(line, kFieldsBegin);
    } else if (Contains(line, kFieldsEnd)) {
      return {};
    }
  }
  const char* missing = begin ? kFieldsEnd : kFieldsBegin;
  return std::string("Can not find marker ") + missing + " in template " + template_path +
         ": the control module made from it could not be generated again.";
}

void AddMasterTableSteps(SequenceSteps& steps, GeneratorContext& ctx, reader::DesignIndexes& d,
                         MasterTableState& state) {
  GeneratorContext* c = &ctx;
  reader::DesignIndexes* design = &d;
  OldInfoTables* old = &state.old;
  auto values = [c, design] { return ValuesOf(*design, c->settings.TemplateVersion, c->settings.ProjectType); };

  steps.GetOldInfoMTAB = [c, design, old](const std::string& mode) {
    return GetOldInfoMTAB(mode, c->settings.ClientSourceDir, *design, *old);
  };
  steps.GetOldInfoProps = [c, design, old](const std::string& mode) {
    return GetOldInfoProps(mode, c->settings.ClientSourceDir, design->job.ModulePrefix, *old);
  };
  steps.InitEventsBFRM = [c, values] { InitEventsBFRM(c->lists, values()); };
  steps.InitEventsExtFRM = [c, values](int n) { InitEventsExtFRM(c->lists, values(), n); };
  steps.InitEventsCBAS = [c, values] { InitEventsCBAS(c->lists, values()); };
  steps.InitEventsOBAS = [c, values] { InitEventsOBAS(c->lists, values()); };
  steps.InitEventsDCLS = [c, values] { InitEventsDCLS(c->lists, values()); };
  steps.InitEventsTBAS = [c, values] { InitEventsTBAS(c->lists, values()); };

  // The comparisons with the earlier run, on the lists and marks of this job.
  auto scope = [c, design] {
    return ComparisonScope{c->lists, *design, c->settings.TemplateVersion, c->settings.ServerEnv};
  };
  steps.AnalyzeOldRelTabs = [scope] { AnalyzeOldRelTabs(scope()); };
  steps.AnalyzeOldChildTabs = [scope, old] { AnalyzeOldChildTabs(scope(), *old); };
  steps.AnalyzeOldFieldsMTAB = [scope, old] { AnalyzeOldFieldsMTAB(scope(), *old); };
  steps.AnalyzeOldExtForms = [scope] { AnalyzeOldExtForms(scope()); };
  steps.AnalyzeOldCmdButtons = [scope] { AnalyzeOldCmdButtons(scope()); };
  steps.AnalyzeOldProps = [scope, old] { AnalyzeOldProps(scope(), *old); };

  // A control module made from a template without the FIELDS block would be
  // refused by every later run: such a template fails the scan that makes
  // the working copy.
  // The design values go into the old-information blocks unescaped: a value
  // that holds "|", a line break or a marker's characters fails the job
  // before the first template scan of the module writes its working copy,
  // and again before the files are made (a later job of the run finds the
  // templates scanned).
  auto checked = [c, design](const SequenceSteps::MessageStep& scan) {
    return [c, design, scan](const std::string& mode) {
      std::string message = CheckOldInfoValues(*design, c->settings.TemplateVersion);
      if (message.empty() && scan) message = scan(mode);
      return message;
    };
  };
  steps.ScanTemplateBFRM = checked(steps.ScanTemplateBFRM);
  steps.ScanTemplateCBAS = [c, scan = checked(steps.ScanTemplateCBAS)](const std::string& mode) {
    std::string message = scan(mode);
    if (message.empty() && mode == "NEW") message = CheckFieldsMarkers(c->settings.TemplateFolder + "MTABVB_C.BAS");
    return message;
  };
  steps.Edit = [c, design, edit = steps.Edit](const std::string& mode, const std::string& kind) {
    if (kind == "BFRM" || kind == "CBAS" || kind == "LALX") {
      std::string message = CheckOldInfoValues(*design, c->settings.TemplateVersion);
      if (!message.empty()) return message;
    }
    return edit ? edit(mode, kind) : std::string();
  };
}

}  // namespace generator::mtab
