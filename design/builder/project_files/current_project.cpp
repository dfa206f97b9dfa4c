#include "design/builder/project_files/current_project.h"

namespace project_files {

std::string CurrMware, CurrVBversion, gVsClientKind = "VB", gVsTpEnvironment, gVsProjectFileKind = "VBP",
                                      gVsEditedFileWord;
std::string& gVsProjectFileExt = gVsProjectFileKind;
std::string ODBCType, TbarMode, SbarMode, ToolTips;
std::string gVsGenConfirmed = "N";
int gVvProgressPercent = 0;
int gVvProgressStep = 0;
std::function<BuilderDirectories()> gBuilderDirectories;

const char* const (&TpEnvironmentTexts())[7] {
  static const char* const texts[7] = {"OpenYLZ/PELX/VNX Cobol/Rdb",
                                       "OpenYLZ/PELXxp/VNX Cobol/Rdb",
                                       "OpenYLZ/PELXxp(NC)/VNX Cobol/Rdb",
                                       "WindowsNT/PELXxp/C/SQLServer",
                                       "WindowsNT/PELXxp(NC)/C/SQLServer",
                                       "TarventUnix/PELXxp/VNX Cobol/Oracle",
                                       "TarventUnix/PELXxp(NC)/VNX Cobol/Oracle"};
  return texts;
}

bool IsTpEnvironmentText(const std::string& text) {
  for (const char* t : TpEnvironmentTexts())
    if (text == t) return true;
  return false;
}

BuilderDirectories Directories() { return gBuilderDirectories ? gBuilderDirectories() : BuilderDirectories{}; }

void ResetCurrentProject() {
  CurrMware.clear();
  CurrVBversion.clear();
  gVsClientKind = "VB";
  gVsTpEnvironment.clear();
  gVsProjectFileKind = "VBP";
  gVsEditedFileWord.clear();
  ODBCType.clear();
  TbarMode.clear();
  SbarMode.clear();
  ToolTips.clear();
  gVsGenConfirmed = "N";
  gVvProgressPercent = gVvProgressStep = 0;
}

}  // namespace project_files
