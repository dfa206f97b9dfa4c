// What the windows that the guided tour steers read and set while the tour
// runs: its options, the projects and modules it asked for and the outcome
// of a generation. Outside a tour run RunningTour() is nullptr and those
// windows behave as usual.
#pragma once

#include <string>

namespace guide {

// Placeholders that a property holds while another window works for the
// tour; still present afterwards, nothing was created.
inline constexpr char kNewRequested[] = "<NewRequested>";
inline constexpr char kCodeGenRequested[] = "<CodeGenRequested>";

struct TourState {
  std::string ClientType = "VB";  // "VB" or "WEB"
  bool UseMTS = false;
  std::string VBVersion;    // "VB432", "VB5" or empty
  std::string ProjectType;  // "ServerOnly", "ClientOnly" or empty
  std::string ServerProject, ClientProject, ServerModule, ClientModule;
  std::string CodeGeneration;  // placeholder, "Success" or "Failure"
  int NrSrvModules = 0, NrCliModules = 0;
  // The counts as the windows read them: decimal text.
  std::string NrSrvModulesText() const { return std::to_string(NrSrvModules); }
  std::string NrCliModulesText() const { return std::to_string(NrCliModules); }
};

// The state of the tour window while it is loaded; nullptr otherwise.
TourState* RunningTour();
void SetRunningTour(TourState* state);

}  // namespace guide
