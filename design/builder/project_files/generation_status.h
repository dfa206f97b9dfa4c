// The window "Code Generation Status" (prj_progress): the list of generation
// jobs handed to the generator whose outcome the builder has not yet seen
// (included_dm), the design modules marked for code generation (dm_cand,
// never shown), and the job check that reads each job's log, reports
// failures and takes finished jobs off the list. The window stays loaded,
// hidden, while either list holds an entry.
#pragma once

#include <string>

#include "design/builder/project_files/generator_start.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace project_files {

// The job entry of a design module: its name in upper case + this marker.
inline constexpr char kModuleJobMarker[] = ", Client; Generator: ";

class PrjProgress : public platform::forms::Form {
 public:
  platform::forms::Label t_content{this, "t_content"};
  platform::forms::Panel3D pan_included_dm{this, "pan_included_dm"};
  platform::forms::ListBox included_dm{this, "included_dm"};
  platform::forms::Panel3D pan_dm_cand{this, "pan_dm_cand"};
  platform::forms::ListBox dm_cand{this, "dm_cand"};
  platform::forms::CommandButton com_refresh{this, "com_refresh"};
  platform::forms::CommandButton com_close{this, "com_close"};
  platform::forms::CommandButton com_helpF1{this, "com_helpF1"};
  platform::forms::Timer timer_check{this, "timer_check"};
  PrjProgress();

  // The job check: run by the activation, by Refresh and by the timer.
  void CheckJobs();
  // Removes the first entry of dm_cand equal to `module` (if any).
  void RemoveCandidate(const std::string& module);
};

// The one window of the builder, loaded.
PrjProgress& prj_progress();
void ResetPrjProgress();

}  // namespace project_files
