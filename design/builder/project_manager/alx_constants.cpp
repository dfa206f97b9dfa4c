// The server connection constants of the web layout files <module>L.ALX:
// which server package a module's web client uses, whether the server runs
// under MTS, and the package's data source and user name. The password
// constant is always written empty: no password goes into a layout file.
#include <filesystem>
#include <system_error>

#include "design/builder/appservices/app_state.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/project_manager/explorer_files.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"

namespace project_manager {

namespace forms = platform::forms;

void DesignTviews::UpdateALXFile(const std::vector<std::string>& p_modules, const std::string& p_mode) {
  const std::string vbp = project_files::Directories().project + "\\" + appservices::gVsProject + "M.VBP";
  std::string value, result;
  project_files::WOLK_EditTextFile("N", vbp, vbp, vbp, "ONE", "SEARCH_INFO", "CondComp=\"gCCvUseMTS = 1\"", "",
                                   value, result);
  const std::string use_mts = result == "Y" ? "True" : "False";
  std::vector<std::string> modules;
  if (p_mode == "MTS_CHANGED") {
    for (const ModuleRow& row : m_module_array) modules.push_back(row.module);
  } else {
    modules = p_modules;
  }
  if (modules.empty()) return;
  forms::Screen().SetMousePointer(forms::vbHourglass);
  const bool all = p_mode == "ALL", object = p_mode == "COM_OBJECT", package = p_mode == "SRV_PROJECT";
  const std::string dir = project_files::Directories().modules;
  for (const std::string& module : modules) {
    std::string bblock, status, menu, descr, lmname, mcaption, modal, table, menu_key, base_server;
    int index = 0;
    GetArrayModuleInfo(module, bblock, status, menu, descr, lmname, mcaption, modal, table, menu_key, index,
                       &base_server);
    if (index == 0) continue;
    const std::string alx = dir + "\\" + module + "L.ALX", work = dir + "\\" + module + "L.TMP";
    if (!ProjectFileExists(alx)) continue;
    int i = 0;
    ComObjectArray("GET_OBJECT", platform::ToUpperAscii(base_server), i);
    if (i == 0) continue;
    const ComObjectRow& row = m_com_object_array[static_cast<std::size_t>(i - 1)];
    auto replace = [&](const char* search, const std::string& line) {
      std::string text = line, done;
      project_files::WOLK_EditTextFile("Y", alx, work, alx, "ONE", "REPL_LINE", search, "", text, done);
    };
    if (all || object)
      replace("Const gCsServerProject",
              "\tConst gCsServerProject = \"" + row.package + "\"\t' Project name for Server COM object");
    if (all || p_mode == "MTS_CHANGED")
      replace("Const gCbUseMTS", "\tConst gCbUseMTS = " + use_mts + "\t' Use MTS on the Server (True/False)");
    if (all || object || package) {
      replace("Const gCsDataSource", "\tConst gCsDataSource = \"" + row.datasource + "\"\t' Datasource");
      replace("Const gCsUsername", "\tConst gCsUsername = \"" + row.username + "\"\t' Username");
      replace("Const gCsPassword", "\tConst gCsPassword = \"\"\t' Password");
    }
  }
  forms::Screen().SetMousePointer(forms::vbDefault);
}

}  // namespace project_manager
