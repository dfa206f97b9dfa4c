#include "design/builder/project_files/project_split.h"

#include <sstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/project_lines.h"
#include "design/builder/project_files/project_paths.h"
#include "design/builder/project_files/vb_launch.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/common/text_services.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace project_files {

namespace forms = platform::forms;
using appservices::gVsProject;
using platform::ToUpperAscii;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kMtsReference =
    "Reference=*\\G{74C08640-CEDB-11CF-8B49-00AA00B8A790}#1.0#0#MTXAS.DLL#Microsoft Transaction Server 1.0 Type "
    "Library";

void Exclaim(const std::string& text) { forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle); }
void Inform(const std::string& text) { forms::MsgBox(text, forms::vbInformation, design::gVsAppTitle); }

bool Holds(const std::string& line, const std::string& text) {
  return ToUpperAscii(line).find(ToUpperAscii(text)) != std::string::npos;
}
bool StartsWith(const std::string& line, const char* head) { return line.rfind(head, 0) == 0; }

}  // namespace

ProjSplit::ProjSplit() : Form("proj_split") {
  Caption = "Copy and Split Project into Client/Server";
  KeyPreview = true;
  Frame1.Caption = " Client Project ";
  Frame2.Caption = " Server Project ";
  for (forms::Control* c : std::initializer_list<forms::Control*>{&ClientProj, &ClientStartF, &ClientStartM, &ClientExe,
                                                                  &ClientDictDLL, &ClientSrvRef, &chk_make_cliexe})
    c->SetContainer(&Frame1);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&ServerProj, &ServerStartF, &ServerStartM, &ServerExe,
                                                                  &t_serverexe, &ServerDictDLL, &chk_make_srvexe})
    c->SetContainer(&Frame2);
  ClientDictDLL.Caption = "Reference to Dictionary DLL";
  ClientSrvRef.Caption = "Reference to Server Project";
  chk_make_cliexe.Caption = "Make Client EXE";
  ServerDictDLL.Caption = "Reference to Dictionary DLL";
  chk_make_srvexe.Caption = "Make Server EXE";
  t_serverexe.Caption = "EXEFile:";
  chk_useMTS.Caption = "Use MTS, Microsoft Transaction Server";
  com_mts.Caption = "&MTS Implementation Information...";
  com_ok.Caption = "OK";
  com_cancel.Caption = "&Cancel";
  com_cancel.Cancel = true;
  com_hint.Caption = "&Hint";
  com_guide.Caption = "Guide Me";
  // The layout (twips): the client and the server frame side by side, each
  // value beside its caption, their check boxes under them; the MTS switch
  // and the buttons.
  SetClientSize(8760, 4260);
  Frame1.Move(120, 120, 4200, 2600);
  Frame2.Move(4440, 120, 4200, 2600);
  struct Row {
    forms::Label* caption;
    const char* text;
    forms::Label* value;
  };
  const Row client[] = {{&t_client_name, "Name:", &ClientProj},
                        {&t_client_startf, "Startup Form:", &ClientStartF},
                        {&t_client_startm, "StartMode:", &ClientStartM},
                        {&t_client_exe, "EXEFile:", &ClientExe}};
  const Row server[] = {{&t_server_name, "Name:", &ServerProj},
                        {&t_server_startf, "Startup Form:", &ServerStartF},
                        {&t_server_startm, "StartMode:", &ServerStartM},
                        {&t_serverexe, nullptr, &ServerExe}};
  for (auto [rows, frame] : {std::pair{client, &Frame1}, std::pair{server, &Frame2}}) {
    forms::Twips top = 300;
    for (int i = 0; i < 4; ++i, top += 300) {
      const Row& r = rows[i];
      r.caption->SetContainer(frame);
      if (r.text) r.caption->Caption = r.text;
      r.caption->Move(120, top, 1440, 255);
      r.value->Move(1620, top, 2460, 255);
    }
  }
  ClientDictDLL.Move(120, 1560, 3960, 255);
  ClientSrvRef.Move(120, 1880, 3960, 255);
  chk_make_cliexe.Move(120, 2200, 3960, 255);
  ServerDictDLL.Move(120, 1560, 3960, 255);
  chk_make_srvexe.Move(120, 1880, 3960, 255);
  chk_useMTS.Move(120, 2880, 6000, 255);
  com_mts.Move(120, 3200, 3600, 345);
  int left = 120;
  for (forms::CommandButton* b : {&com_ok, &com_cancel, &com_hint}) b->Move(left, 3720, 1200, 375), left += 1320;
  com_guide.Move(7560, 3720, 1080, 375);
  LoadEvent += [this] {
    appservices::CentreOnScreen(*this);
    const std::string project_file = Directories().project + "\\" + gVsProject + "M.VBP";
    std::string value, result;
    WOLK_EditTextFile("N", project_file, project_file, project_file, "ONE", "SEARCH_INFO", kTemplateDictReference, "",
                      value, result);
    if (result == "Y") {
      forms::Beep();
      Exclaim(std::string("You have not yet entered Visual Basic with the current project.") + kCrLf + kCrLf +
              "Please confirm the functionality of your application in Visual Basic before splitting the project.");
      com_ok.SetEnabled(false);
      return;
    }
    const std::string& p = gVsProject;
    ClientProj.Caption = p + "C.VBP";
    ClientStartF.Caption = p + "M.FRM";
    ClientStartM.Caption = "Standalone";
    ClientExe.Caption = p + "C.EXE";
    ServerProj.Caption = p + "S.VBP";
    ServerStartF.Caption = "Sub Main";
    ServerStartM.Caption = "OLE Server";
    ServerExe.Caption = p + "S.EXE";
    for (forms::CheckBox* c : {&ClientDictDLL, &ClientSrvRef, &ServerDictDLL}) c->SetValue(forms::vbChecked);
    UseMtsChanged();
  };
  Activate += [this] {
    if (!com_ok.Enabled()) Unload();
  };
  chk_useMTS.Click += [this] { UseMtsChanged(); };
  com_ok.Click += [this] { Ok(); };
  com_cancel.Click += [this] { Unload(); };
  com_hint.Click += [this] {
    const std::string& p = gVsProject;
    std::string text = "PRAVIK maintains your current project '" + p + "' with the project file '" + p +
                       "M.VBP'. Always use this file if you alter your project outside PRAVIK." + kCrLf +
                       "If you want to run your application in a split Client/Server environment, you need a Client "
                       "and a Server project. Press OK and the content in '" +
                       p + "M.VBP' will be copied and split into two new projects. '" + p + "M.VBP' is not altered." +
                       kCrLf + "You can not access these new projects from PRAVIK. Use Visual Basic directly.";
    if (chk_useMTS.Value() != forms::vbChecked)
      text += std::string(kCrLf) + kCrLf +
              "Note that you must set up a correct reference to the Server project EXE file from the Client project. "
              "First make a Server EXE (check 'Make Server EXE') and proceed with setting the reference in the Client "
              "project, opened in Visual Basic outside PRAVIK. When you open the Client project, you will get a "
              "message about a missing reference to the Dictionary DLL file. Ignore that warning, proceed with "
              "loading the project and enter the References screen from the Tools menu. Include the reference to "
              "the Server project and save the Client project.";
    Inform(text);
  };
  com_mts.Click += [] {
    const std::string& p = gVsProject;
    const std::string lines[] = {
        "In order to implement MTS in your application, you need to create a Server DLL file (check 'Make Server "
        "DLL').",
        "When the Server DLL file is created, do the following:",
        "",
        "1. Enter the Transaction Server Explorer.",
        "2. Create a new Package by clicking on Packages Installed and select New from the File menu.",
        "    Create an empty package named '" + p + "', which is your project name.",
        "3. Create new components in your '" + p + "' package. Click on Components and select New from the File menu.",
        "    Choose Install new component(s) in the Component Wizard.",
        "    Click Add Files to retrieve your created Server DLL file. Press Finish.",
        "4. Enter the Properties window for each of the new components. Select the Transaction tab and set "
        "Transaction",
        "    support to 'Requires a transaction'.",
        "5. Start Microsoft Transaction Server.",
        "    Click the right mouse button from My Computer and select 'Start MSDTC' or use the MS DTC Admin Console.",
        "6. Run the client. Use the Client EXE file created by PRAVIK (check 'Make Client EXE')."};
    std::string text;
    for (const std::string& line : lines) text += (&line == &lines[0] ? std::string() : std::string(kCrLf)) + line;
    Inform(text);
  };
  auto guide = [] {
    if (appservices::gShowGuideModal) appservices::gShowGuideModal("PROJ_SPLIT");
  };
  com_guide.MouseDown += [guide](int, int, forms::Twips, forms::Twips) { guide(); };
  KeyDown += [guide](int& key, int shift) {
    if (key == forms::vbKeyF1) appservices::glo_showHelpTopic("proj_split");
    if (key == 'G' && (shift & 4)) guide();
  };
}

void ProjSplit::UseMtsChanged() {
  const bool m = chk_useMTS.Value() == forms::vbChecked;
  com_mts.SetEnabled(m);
  chk_make_srvexe.Caption = m ? "Make Server DLL" : "Make Server EXE";
  ClientSrvRef.SetVisible(!m);
  chk_make_cliexe.SetVisible(m);
  chk_make_cliexe.SetValue(m ? forms::vbChecked : forms::vbUnchecked);
  t_serverexe.Caption = m ? "DLLFile" : "EXEFile";
  ServerExe.Caption = gVsProject + (m ? "S.DLL" : "S.EXE");
}

void ProjSplit::SplitProjectFile(std::string& result) {
  result.clear();
  const bool m = chk_useMTS.Value() == forms::vbChecked;
  const std::string& p = gVsProject;
  const std::string pd = Directories().project;
  const std::string dataset = platform::Trim(design::gVsDataset);
  // The two new files lie in the project directory, named after the project.
  const bool safe = SafeFileNamePart(p);
  std::istringstream in;
  bool in_open = false;
  // Each is written to a new file beside it that takes its name at the end,
  // with what was written by then: a link at the name is replaced, never
  // written through.
  const std::string client_file = NativeFile(pd + "\\" + p + "C.VBP").string();
  const std::string server_file = NativeFile(pd + "\\" + p + "S.VBP").string();
  platform::StagedFile client, server;
  if (safe) {
    // A project file is a few hundred lines; none comes near the bound.
    std::string text;
    in_open = platform::ReadRegularFile(NativeFile(pd + "\\" + p + "M.VBP"), 64u << 20, &text) ==
              platform::ReadFileStatus::kOk;
    in.str(std::move(text));
    client.CreateBeside(client_file);
    server.CreateBeside(server_file);
  }
  auto put = [&](platform::StagedFile& out, const std::string& line, const char* which) {
    if (!out.is_open()) {
      result = which;
      return false;
    }
    if (!out.Write(line + kCrLf)) {
      result = which;
      return false;
    }
    return true;
  };
  const char* server_libraries[] = {"Module=LGIOODBC;", "Module=ODBCOR_G;", "Module=ODBCOR_M;", "Module=ODBEXT_G;",
                                    "Module=ODBEXT_M;", "Class=DBStmtHandle;", "Class=DBMware;",
                                    "Class=ServerConnection;", "Module=LGIOTPXP;", "Module=LGIOPELX;",
                                    "Module=PELX_LIB;", "Class=PropertyStatus;"};
  const std::string dict_reference = "#" + dataset + "Y";
  bool settings = false;
  std::string line;
  // A project file that cannot be read ends the split before anything is
  // written: the earlier client and server files stay as they are.
  if (safe && !in_open) {
    result = "M";
    return;
  }
  // Without both new files no line is copied; the compile constant lines
  // below then fail on the file that did not open.
  bool ok = in_open && client.is_open() && server.is_open();
  const bool copy = ok;
  while (copy && ok && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool server_library = Holds(line, "Module=" + p + "D" + "; ");
    for (const char* lib : server_libraries) server_library = server_library || Holds(line, lib);
    if (server_library && !(ok = put(server, line, "S"))) break;
    if (const auto name = SplitModuleFileName(line)) {
      std::string bblock, status, menu, descr, lmname, mcaption, modal, table, menu_key;
      int index = 0;
      if (!name->empty() && name->size() < 8)
        project_manager::design_tviews().GetArrayModuleInfo(*name, bblock, status, menu, descr, lmname, mcaption,
                                                            modal, table, menu_key, index);
      ok = index > 0 ? put(server, line, "S") : put(client, line, "C");
      continue;
    }
    if (StartsWith(line, "ProjWinSize=")) settings = true;
    const bool dictionary = Holds(line, dict_reference);
    if (dictionary || Holds(line, "Module=SERV_LIB;") || Holds(line, "Class=DMField;") || Holds(line, "Class=DMFields;")) {
      if (!(ok = put(server, line, "S"))) break;
      if (dictionary) {
        if (m) {
          if (!(ok = put(server, kMtsReference, "S"))) break;
        } else {
          std::string reference = design::WOLK_ReplaceSymbol(line, "\\" + dataset + "Y.dll", "\\" + p + "S.EXE");
          reference = design::WOLK_ReplaceSymbol(reference, dataset + "Y DictionaryField", p + "S Server");
          if (!(ok = put(client, reference, "C"))) break;
        }
      }
    }
    std::optional<std::string> server_variant, client_variant;
    if (StartsWith(line, "ExeName=")) {
      server_variant = design::WOLK_ReplaceSymbol(line, p + "M.EXE", p + "S.EXE");
      client_variant = design::WOLK_ReplaceSymbol(line, p + "M.EXE", p + "C.EXE");
    } else if (StartsWith(line, "Name=")) {
      const std::string n = design::WOLK_ReplaceSymbolExact(p, "_", "x");
      server_variant = design::WOLK_ReplaceSymbol(line, n, n + "S");
      client_variant = design::WOLK_ReplaceSymbol(line, n, n + "C");
    } else if (StartsWith(line, "StartMode=")) {
      server_variant = "StartMode=1";
    }
    if (settings) {
      if (!(ok = put(server, server_variant.value_or(line), "S"))) break;
      if (!(ok = put(client, client_variant.value_or(line), "C"))) break;
    } else if (!server_library) {
      if (!(ok = put(client, line, "C"))) break;
    }
  }
  // A write that failed during the copy ends it at once.
  if (ok || !copy) {
    const std::string cond = std::string("CondComp=\"gCCvUseMTS = ") + (m ? "1" : "0") + "\"";
    put(server, cond, "S");
    put(client, cond, "C");
  }
  if (server.is_open() && !server.Commit(server_file) && result.empty()) result = "S";
  if (client.is_open() && !client.Commit(client_file) && result.empty()) result = "C";
}

void ProjSplit::StartMake(const std::string& project_file, const std::string& target, bool dll,
                          const std::string& failure) {
  const BuilderDirectories dirs = Directories();
  std::string dir, program, which;
  if (CurrVBversion == "VB432") {
    dir = appservices::gVsVb432ExeDir;
    program = "\\VB32.EXE";
    which = "VB4 32 bits";
  } else if (CurrVBversion == "VB5") {
    dir = appservices::gVsVb5ExeDir;
    program = "\\VB5.EXE";
    which = "VB5";
  } else {
    return;
  }
  if (platform::Trim(dir).empty()) {
    Exclaim("The specified location for the " + which + " EXE file is empty." + kCrLf +
            "Please enter a correct location in the 'Options (Environment)' screen available from the View menu." +
            kCrLf + failure);
    return;
  }
  const std::string command = dir + program + (dll ? " /MAKEDLL " : " /MAKE ") + "\"" + dirs.project + "\\" +
                              project_file + "\" \"" + dirs.exe + "\\" + target + "\"";
  if (!StartCommand(command)) Exclaim("Unable to start Visual Basic, EXE file '" + dir + program + "'");
}

void ProjSplit::Ok() {
  const std::string& p = gVsProject;
  const bool m = chk_useMTS.Value() == forms::vbChecked;
  const bool make_server = chk_make_srvexe.Value() == forms::vbChecked;
  const bool make_client = m && chk_make_cliexe.Value() == forms::vbChecked;
  forms::Screen().SetMousePointer(forms::vbHourglass);
  appservices::SetStatusText("Splitting project into Client/Server...");
  std::string result;
  SplitProjectFile(result);
  forms::Screen().SetMousePointer(forms::vbDefault);
  const std::string split = "The project has been split into Client project '" + p + "C.VBP' and Server project '" + p +
                            "S.VBP'.";
  appservices::SetStatusText("");
  if (result == "M") {
    Exclaim("Unable to read the project file '" + p + "M.VBP'.");
  } else if (result == "S" || result == "C") {
    Exclaim("Error during write of the " + std::string(result == "S" ? "Server" : "Client") + " VBP file.");
  } else if (make_server) {
    if (m) {
      Inform(split + kCrLf + "Visual Basic will now be activated in batch mode to create the Server DLL file.");
    } else {
      Inform(split + kCrLf + "Visual Basic will now be activated in batch mode to create the Server EXE file." + kCrLf +
             kCrLf +
             "When the Server EXE is created and you open the Client project in Visual Basic, you will get a message "
             "about a missing reference to the Dictionary DLL file. Ignore that warning, proceed with loading the "
             "project and enter the References screen from the Tools menu. Include the reference to the Server EXE "
             "and save the Client project.");
    }
    StartMake(p + "S.VBP", p + (m ? "S.DLL" : "S.EXE"), m, "Creation of the Server EXE/DLL file is interrupted.");
    if (make_client) {
      Inform("Visual Basic will now be activated in batch mode to create the Client EXE file.");
      StartMake(p + "C.VBP", p + "C.EXE", false, "Creation of the Client EXE file is interrupted.");
    }
  } else {
    Inform(split + (make_client ? std::string(kCrLf) +
                                      "Visual Basic will now be activated in batch mode to create the Client EXE file."
                                : std::string()));
    if (make_client) StartMake(p + "C.VBP", p + "C.EXE", false, "Creation of the Client EXE file is interrupted.");
  }
  Unload();
}

}  // namespace project_files
