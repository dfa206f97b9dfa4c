#include "design/builder/project/server_package.h"

#include <filesystem>
#include <system_error>

#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/project/file_steps.h"
#include "design/builder/project_files/current_project.h"
#include "design/common/text_services.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace project {

namespace forms = platform::forms;
namespace fs = std::filesystem;

namespace {

constexpr const char* kNoSources = "<No Datasources Found>";
constexpr int kFetchFirst = 2, kFetchNext = 1;

bool IsFile(const std::string& path) {
  const fs::path p = platform::IsWindowsStylePath(path) ? platform::FromWindowsPath(path) : fs::path(path);
  const auto found = platform::FindPathNoCase(p);
  std::error_code ec;
  return found && fs::is_regular_file(*found, ec);
}

}  // namespace

SprojDsource::SprojDsource() : Form("sproj_dsource") {
  // The layout (twips): the package and its description, the data source
  // with its browse button, the web client's login, the buttons.
  SetClientSize(6480, 3180);
  t_server_package.Caption = "Server Package:";
  t_data_source.Caption = "Datasource:";
  t_server_package.Move(120, 150, 1560, 255);
  t_serv_proj.Move(1680, 150, 4680, 255);
  t_proj_descr.Move(1680, 450, 4680, 255);
  t_data_source.Move(120, 870, 1560, 255);
  data_source.Move(1680, 840, 4680, 315);
  com_browse.Move(5160, 1260, 1200, 375);
  t_username.Move(120, 1740, 1560, 255);
  username.Move(1680, 1710, 2400, 315);
  t_password.Move(120, 2160, 1560, 255);
  password.Move(1680, 2130, 2400, 315);
  int left = 2520;
  for (forms::CommandButton* b : {&com_ok, &com_cancel, &com_hint}) b->Move(left, 2640, 1200, 375), left += 1320;
  LoadEvent += [this] {
    Caption = "Server Package Datasource";
    t_username.Caption = "Username:";
    t_password.Caption = "Password:";
    password.PasswordChar = "*";
    com_browse.Caption = "&Browse...";
    com_ok.Caption = "&OK";
    com_ok.Default = true;
    com_cancel.Caption = "&Cancel";
    com_cancel.Cancel = true;
    com_hint.Caption = "&Hint";
    appservices::CentreOnScreen(*this);
    t_serv_proj.Caption = ServerProject;
    const std::string frm = project_files::Directories().project + "\\" +
                            design::WOLK_ReplaceSymbolExact(ServerProject, "x", "_") + "M.FRM";
    std::string descr;
    if (RestOfLine(frm, "ProjDescr = ", descr) && descr.size() >= 2)
      t_proj_descr.Caption = descr.substr(1, descr.size() - 2);
    forms::Screen().SetMousePointer(forms::vbHourglass);
    data_source.Clear();
    int remembered = -1;
    std::string name, description;
    for (design::ODBC_nextDataSource(kFetchFirst, name, description); !name.empty();
         design::ODBC_nextDataSource(kFetchNext, name, description)) {
      data_source.AddItem(name + ", " + description);
      if (platform::EqualsNoCase(name, DataSource)) remembered = data_source.NewIndex();
    }
    if (data_source.ListCount() == 0) {
      data_source.AddItem(kNoSources);
      data_source.SetText(DataSource);
    } else if (remembered >= 0) {
      data_source.SetListIndex(remembered);
    } else {
      data_source.SetText(DataSource);
    }
    if (project_files::gVsClientKind != "VBS20") {
      for (forms::Control* c : std::initializer_list<forms::Control*>{&username, &password, &t_username, &t_password})
        c->SetVisible(false);
      DSUserName.clear();
      DSPassword.clear();
    } else {
      username.SetText(DSUserName);
      password.SetText(DSPassword);
    }
    forms::Screen().SetMousePointer(forms::vbDefault);
  };
  com_browse.Click += [this] {
    get_mdb_file.CancelError = true;
    get_mdb_file.DefaultExt = "mdb";
    get_mdb_file.Filter = "*.mdb";
    get_mdb_file.FileName = "*.mdb";
    get_mdb_file.InitDir = project_files::Directories().project;
    try {
      get_mdb_file.ShowOpen();
      data_source.SetText(get_mdb_file.FileName);
    } catch (const forms::RuntimeError&) {
      // Cancelled: the text stays.
    }
  };
  com_ok.Click += [this] { Ok(); };
  com_cancel.Click += [this] { Unload(); };
  com_hint.Click += [] {
    Inform(std::string("Data Source options:") + kCrLf + kCrLf +
           "a. Enter the name of a mdb file. Full path is required." + kCrLf +
           "    Use this option if your database isn't defined as a datasource in the ODBC Administrator." + kCrLf +
           "    Only Access compatible mdb files are supported." + kCrLf +
           "b. Select a datasource defined in the ODBC Administrator from the dropdown list." + kCrLf +
           "    Use this option for accessing a ODBC compliant database such as Microsoft's" + kCrLf +
           "    SQL Server or Access." + kCrLf +
           "c. Enter an alternative datasource, which is accurate on the server target machine." + kCrLf +
           "    Use this option when no datasource defined locally in your ODBC Administrator" + kCrLf +
           "    correctly references the datasource to be used on the server target machine." + kCrLf + kCrLf +
           "NOTE, that in order to run your application with Microsoft Transaction Server," + kCrLf +
           "your datasource must be a SQL Server database.");
  };
}

void SprojDsource::Ok() {
  const std::string text = data_source.Text();
  auto back_to_list = [this] {
    try {
      data_source.SetFocus();
    } catch (const forms::RuntimeError&) {
    }
  };
  if (text == kNoSources) {
    Exclaim("Since no ODBC datasources are found, you must specify a legal mdb file path or an alternative "
            "Datasource.");
    return back_to_list();
  }
  bool listed = false;
  for (int i = 0; i < data_source.ListCount() && !listed; ++i) listed = data_source.List(i) == text;
  if (listed) {
    const std::size_t comma = design::FindNoCase(text, ", ");
    DataSource = comma == std::string::npos ? text : text.substr(0, comma);
  } else {
    const bool mdb = text.size() >= 5 && design::FindNoCase(text, ".mdb") != std::string::npos && IsFile(text);
    if (!mdb) {
      if (platform::Trim(text).empty()) {
        Exclaim("Datasource must be specified.");
        return back_to_list();
      }
      if (forms::MsgBox(std::string("Datasource is neither a legal mdb file path nor a ODBC datasource from the "
                                    "list.") +
                            kCrLf + "Do you want to use the entered value ?",
                        forms::vbYesNo, design::gVsAppTitle) != forms::vbYes)
        return back_to_list();
    }
    DataSource = platform::ToUpperAscii(text);
  }
  if (project_files::gVsClientKind == "VBS20") {
    DSUserName = username.Text();
    DSPassword = password.Text();
  }
  Unload();
}

}  // namespace project
