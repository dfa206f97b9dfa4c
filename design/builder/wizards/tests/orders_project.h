// The project ORDERS of the wizard tests on the demo dataset KIVROD: a
// client and server project on the design database's driver whose project
// file and main MDI form file hold no design module yet.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "design/builder/appservices/app_state.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/project_files/current_project.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/winpath.h"
#include "platform/forms/runtime.h"

namespace wizards::testing {

inline constexpr const char* kMainForm =
    "Begin VB.MDIForm ORDERSM\r\n   Begin VB.Menu file_menu\r\n      Begin VB.Menu WOLK_End_Application\r\n"
    "         Caption = \"E&xit\"\r\n      End\r\n   End\r\nEnd\r\nConst CurrMware = \"ODBC\"\r\n"
    "Private Sub about_item_Click ()\r\nEnd Sub\r\n";
inline constexpr const char* kProjectFile =
    "Form=P\\ORDERSM.FRM\r\nModule=WOLK_LIB; W\\WOLK_LIB.BAS\r\nModule=SERV_LIB; S\\SERV_LIB.BAS\r\n";

class OrdersProjectTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  std::filesystem::path ProjectDir() const {
    return platform::ResolvePathNoCase(platform::FromWindowsPath(mainwindow::gVsProjectDirectory));
  }
  std::string ProjectFile(const char* name = "ORDERSM.VBP") const {
    std::ifstream in(ProjectDir() / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The project ORDERS is the open one, with its project file.
  platform::forms::ScriptedUser& OpenProject(platform::forms::ScriptedUser& user) {
    return user.Do("project ORDERS", [this] {
      appservices::gVsProject = "ORDERS";
      design::gVsProjectType = "ClientAndServer";
      project_files::gVsProjectFileKind = "VBP";
      project_files::CurrMware = "ODBC";
      project_files::CurrVBversion = "VB4";
      std::filesystem::create_directories(ProjectDir());
      std::ofstream(ProjectDir() / "ORDERSM.VBP", std::ios::binary) << kProjectFile;
      std::ofstream(ProjectDir() / "ORDERSM.FRM", std::ios::binary) << kMainForm;
    });
  }
};

}  // namespace wizards::testing
