// The master-table step sequence as the list tests run it on a design read
// from a test database: the design reader's steps and this directory's, the
// template scans passing, and the file edits handed to a function of the
// test.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "design/generator/engine/step_sequences.h"
#include "design/generator/mtab/steps.h"
#include "design/generator/reader/job_steps.h"

namespace generator::mtab::testing {

using EditFn = std::function<std::string(const std::string& mode, const std::string& kind)>;

// Sets the job of `ctx` from the design read into `d` (file modes all
// `mode`) and returns the steps.
inline SequenceSteps ListSequenceSteps(GeneratorContext& ctx, reader::DesignIndexes& d, MasterTableState& state,
                                       std::unique_ptr<reader::DesignIndexAccess>& access, const std::string& mode,
                                       EditFn edit) {
  ctx.job.CurrentModule = d.job.CurrentModule;
  ctx.job.ModulePrefix = d.job.ModulePrefix;
  ctx.job.JobMode = mode;
  ctx.job.FileModes.fill(mode);
  access = std::make_unique<reader::DesignIndexAccess>(d);
  ctx.design = access.get();

  SequenceSteps s;
  reader::AddDesignReaderSequenceSteps(s, d);
  auto ok = [](const std::string&) { return std::string(); };
  for (auto* scan :
       {&s.ScanTemplateBFRM, &s.ScanTemplateExtFRM, &s.ScanTemplateCBAS, &s.ScanTemplateOBAS, &s.ScanTemplateDCLS})
    *scan = ok;
  s.Edit = std::move(edit);
  AddMasterTableSteps(s, ctx, d, state);
  return s;
}

}  // namespace generator::mtab::testing
