#include "design/builder/appservices/app_state.h"


namespace appservices {

std::string gVsMiddleware;
std::string gVsSessionState;
design::ConnectionRecord gVtConnection;

std::string gVsDatasetDataSource;
std::string gVsDateLiteral;
std::string gVsWolkExeDir;
std::string gVsBatchQueue;
std::string gVsPrintQueue;

platform::forms::MdiForm* gVoMdiFrame = nullptr;
platform::forms::Form* gVoPopupForm = nullptr;
platform::forms::Form* gVoToolbarBitmaps = nullptr;
platform::forms::Form* gVoStatusLabel = nullptr;
platform::forms::Form* gVoCurrDbView = nullptr;
platform::forms::Control* gVoFocusField = nullptr;

std::string gVsMdiMenus;
std::string gVsProject;
std::string gVsProjectClient;
std::string gVsCurrModule;
std::string gVsCurrBuildBlock;
std::string gVsCurrTable;
std::string gVsCurrView;
std::string gVsToolTipShown;
std::string gVsPendingCommand;
std::string gVsFieldCheck = "N";
std::string gVsSkipFieldCheck = "N";
std::string gVsHelpText1, gVsHelpText2, gVsHelpText3, gVsHelpText4, gVsHelpText5, gVsHelpText6, gVsHelpText7;
std::string gVsHelpLabel;

std::string gVsShowTooltips = "Y", gVsNewInDictMenu = "Y", gVsNewInDesMenu = "Y", gVsRecordBrowseMtab = "Y",
            gVsCommandButtonsMtab = "Y", gVsCommandButtonsStab = "Y";
std::string& gVsFormBrowseButtons = gVsRecordBrowseMtab;
std::string& gVsFormButtons = gVsCommandButtonsMtab;
std::string& gVsCmdButtonsMtab = gVsCommandButtonsMtab;
std::string& gVsBrowseMtab = gVsRecordBrowseMtab;
std::string& gVsButtonsMtab = gVsCommandButtonsMtab;
std::string gVsVbExeDir, gVsVb416ExeDir, gVsVb432ExeDir, gVsVb5ExeDir, gVsVb4DefaultExe = "16";
std::string gVsOptionsTab;

long CurrTableBackColor1 = 8454143, CurrTableForeColor1 = 0, CurrTableBackColor2 = 16777088, CurrTableForeColor2 = 0;
long CurrModBackColor1 = 8454143, CurrModForeColor1 = 0, CurrModBackColor2 = 16777088, CurrModForeColor2 = 0;

}  // namespace appservices
