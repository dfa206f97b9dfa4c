#include "design/builder/mainwindow/globals.h"

namespace mainwindow {

std::function<void()> gStartWithGuidedTour;

std::string gVsDatasetSourceName;
std::string gVsProjectTemplateDirectory;
std::string gVsProjectDirectory;
std::string gVsModulesDirectory;
std::string gVsProjectExeDirectory;
std::string gVsServerDirectory;
std::string gVsTpLongNames = "N";
std::string gVsGenType;
std::string gVsVbReloadAdvice;
std::string gVsGenFromWizard = "N";
std::string gVsToolbarCustomizing = "N";
std::string gVsVbVersion;
int gVfDragOffsetX = 0;
std::string gVsToolTipText;
int gViToolTipLeft = 0, gViToolTipTop = 0, gViToolTipWidth = 0;

std::string VbReloadAdvice() {
  const std::string crlf = "\r\n";
  return " file has been modified by the Builder, while the project was loaded in Visual Basic."
         "This can jeopardize the resulting content in Your project files if You continue working in Visual Basic." +
         crlf + crlf + "You should reload Your project in Visual Basic in one of these ways:" + crlf + crlf +
         "1. Exit from Visual Basic back to the Builder and reenter Visual Basic." + crlf +
         "The Builder will reset the project to status 'not modified since VB was launched'." + crlf + crlf +
         "2. Reopen Your project within Visual Basic." + crlf +
         "The project will keep it's status 'modified since VB was launched'." + crlf +
         "(a convenient way to reopen the project in Visual Basic, is to Choose 'New Project' and then select Your "
         "project from the recently opened project list in the File menu)";
}

void ResetMainWindowGlobals() {
  gStartWithGuidedTour = nullptr;
  gVsDatasetSourceName.clear();
  gVsProjectTemplateDirectory.clear();
  gVsProjectDirectory.clear();
  gVsModulesDirectory.clear();
  gVsProjectExeDirectory.clear();
  gVsServerDirectory.clear();
  gVsTpLongNames = "N";
  gVsGenType.clear();
  gVsVbReloadAdvice.clear();
  gVsGenFromWizard = "N";
  gVsToolbarCustomizing = "N";
  gVsVbVersion.clear();
  gVfDragOffsetX = 0;
  gVsToolTipText.clear();
  gViToolTipLeft = gViToolTipTop = gViToolTipWidth = 0;
}

}  // namespace mainwindow
