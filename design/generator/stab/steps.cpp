#include "design/generator/stab/steps.h"

#include "design/generator/stab/change_analysis.h"
#include "design/generator/stab/event_lists.h"

namespace generator::stab {

void AddSelectTableSteps(SequenceSteps& steps, GeneratorContext& ctx, reader::DesignIndexes& d,
                         mtab::OldInfoTables& old) {
  GeneratorContext* c = &ctx;
  reader::DesignIndexes* design = &d;
  mtab::OldInfoTables* tables = &old;
  steps.GetOldInfoSTAB = [c, design, tables](const std::string& mode) {
    return mtab::GetOldInfoSTAB(mode, c->settings.ClientSourceDir, *design, *tables);
  };
  auto values = [c, design] { return SelectValuesOf(*design, c->settings.TemplateVersion, c->settings.ProjectType); };
  steps.InitEventsSBFRM = [c, values] { InitEventsSBFRM(c->lists, values()); };
  steps.InitEventsSCBAS = [c, values] { InitEventsSCBAS(c->lists, values()); };
  steps.InitEventsSOBAS = [c, values] { InitEventsSOBAS(c->lists, values()); };
  steps.InitEventsSDCLS = [c, values] { InitEventsSDCLS(c->lists, values()); };
  steps.InitEventsSTBAS = [c, values] { InitEventsSTBAS(c->lists, values()); };
  auto scope = [c, design] {
    return mtab::ComparisonScope{c->lists, *design, c->settings.TemplateVersion, c->settings.ServerEnv};
  };
  steps.AnalyzeOldFieldsSTAB = [scope, tables] { AnalyzeOldFieldsSTAB(scope(), *tables); };
  steps.AnalyzeOldPropsSTAB = [scope, tables] { AnalyzeOldPropsSTAB(scope(), *tables); };
}

}  // namespace generator::stab
