#include "design/generator/stab/steps.h"

#include "design/generator/stab/change_analysis.h"

namespace generator::stab {

void AddSelectTableSteps(SequenceSteps& steps, GeneratorContext& ctx, reader::DesignIndexes& d,
                         mtab::OldInfoTables& old) {
  GeneratorContext* c = &ctx;
  reader::DesignIndexes* design = &d;
  mtab::OldInfoTables* tables = &old;
  steps.GetOldInfoSTAB = [c, design, tables](const std::string& mode) {
    return mtab::GetOldInfoSTAB(mode, c->settings.ClientSourceDir, *design, *tables);
  };
  auto scope = [c, design] {
    return mtab::ComparisonScope{c->lists, *design, c->settings.TemplateVersion, c->settings.ServerEnv};
  };
  steps.AnalyzeOldFieldsSTAB = [scope, tables] { AnalyzeOldFieldsSTAB(scope(), *tables); };
  steps.AnalyzeOldPropsSTAB = [scope, tables] { AnalyzeOldPropsSTAB(scope(), *tables); };
}

}  // namespace generator::stab
