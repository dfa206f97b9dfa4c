// Visual Basic on the open project: the start arguments of a generated
// client (GeneratedAppArguments), opening Visual Basic on the project file
// (and bringing a Visual Basic that has it loaded to the front), the check
// of the dataset's Dictionary OLE Server before Visual Basic opens or
// makes a program, and the dialogs "Open Visual Basic, Code Creation in
// Progress" (open_vb), "Make VB EXE File" (makevbexe) and "Run VB EXE File"
// (runvbexe). Programs are started through platform/shell, never through a
// shell.
#pragma once

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"

namespace project_files {

// Which Visual Basic open_vb uses: "VB316", "VB416", "VB432" or "VB532"
// followed by the program's path; set just before the dialog is shown.
extern std::string VbOpenTarget;
// The advice after "The project MDIform" / "The project VBP" in the warning
// about project files changed behind a running Visual Basic (start-up).
extern std::string ProjectModifiedAdvice;

// Tool tips, driver kind, login kind, user, server name, data source,
// toolbar and status bar placement, joined by commas.
std::string GeneratedAppArguments();

// Starts a command line in a normal window with the focus, without
// waiting; true when the program started.
bool StartCommand(const std::string& command_line);

// The placeholder reference of a project made from the template.
inline constexpr char kTemplateDictReference[] = "M:\\VBEXE\\WOLKPRJY.dll#WOLKPRJY";

// "OPEN" or "NOT_OPEN" (the user has been told why).
void bldrCheckOpenVB(std::string& result);
// The type library identifier ("{...}") of the first dictionary reference
// line of the project file that holds `find`; "" when there is none.
void bldrReadDictReference(const std::string& find, std::string& identifier);
// Puts `identifier` into every dictionary reference line that holds `find`:
// "Y" done, "E" a line without its braces, "N" a write failed, "O" the
// files could not be opened or the new file not put in place.
void bldrReplaceDictReference(const std::string& find, const std::string& identifier, std::string& result);

// Opens Visual Basic `tag` ("VB316", "VB416", "VB432", "VB532") at
// `program` on the open project, or brings the Visual Basic that has the
// project loaded to the front.
void OpenVisualBasic(const std::string& tag, const std::string& program);

// "Open Visual Basic, Code Creation in Progress".
class OpenVb : public platform::forms::Form {
 public:
  platform::forms::CommandButton com_helpF1{this, "com_helpF1"};
  platform::forms::CommandButton com_code_status{this, "com_code_status"};
  platform::forms::Panel3D pan_info{this, "pan_info"};
  platform::forms::TextBox t_info{this, "t_info"};
  platform::forms::CommandButton com_open{this, "com_open"};
  platform::forms::CommandButton com_close{this, "com_close"};
  OpenVb();
};

// "Make VB EXE File" of a Visual Basic 4 project.
class MakeVbExe : public platform::forms::Form {
 public:
  platform::forms::CommandButton com_helpF1{this, "com_helpF1"};
  platform::forms::Frame frame_vb{this, "frame_vb"};
  platform::forms::OptionButton opt_vb432{this, "opt_vb432"};
  platform::forms::OptionButton opt_vb416{this, "opt_vb416"};
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  platform::forms::CommandButton com_ok{this, "com_ok"};
  MakeVbExe();

 private:
  void Make();
};

// "Run VB EXE File": the programs of the project's program directory.
class RunVbExe : public platform::forms::Form {
 public:
  platform::forms::CommandButton com_helpF1{this, "com_helpF1"};
  platform::forms::Panel3D pan_avail_exe_files{this, "pan_avail_exe_files"};
  platform::forms::ListBox avail_exe_files{this, "avail_exe_files"};
  platform::forms::Label t_available{this, "t_available"};
  platform::forms::Label t_choosen{this, "t_choosen"};
  platform::forms::Panel3D choosen_exe{this, "choosen_exe"};
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  platform::forms::CommandButton com_ok{this, "com_ok"};
  RunVbExe();
  // The list's directory (ProjectExeDirectory at loading).
  std::string Path;

 private:
  void PathChanged();
  void ShowChosen();
  void Run();
};

// The middleware letter of a client program: "O" for ODBC, "T" for a TP
// environment text, "" for anything else.
std::string MiddlewareLetter(const std::string& mware);

}  // namespace project_files
