// "Copy and Split Project into Client/Server" (proj_split): the open
// project's Visual Basic project file <project>M.VBP copied into a client
// project <project>C.VBP and a server project <project>S.VBP, its lines
// distributed between them, and Visual Basic started in batch mode to make
// the server (an OLE server EXE, or a DLL for Microsoft Transaction Server)
// and, with Microsoft Transaction Server, the client EXE. The project file
// itself is never changed; only the two new files of the project
// directory are written.
#pragma once

#include <optional>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace project_files {

class ProjSplit : public platform::forms::Form {
 public:
  platform::forms::Frame Frame1{this, "Frame1"};
  platform::forms::Label ClientProj{this, "ClientProj"}, ClientStartF{this, "ClientStartF"},
      ClientStartM{this, "ClientStartM"}, ClientExe{this, "ClientExe"};
  platform::forms::CheckBox ClientDictDLL{this, "ClientDictDLL"}, ClientSrvRef{this, "ClientSrvRef"},
      chk_make_cliexe{this, "chk_make_cliexe"};
  platform::forms::Frame Frame2{this, "Frame2"};
  platform::forms::Label ServerProj{this, "ServerProj"}, ServerStartF{this, "ServerStartF"},
      ServerStartM{this, "ServerStartM"}, ServerExe{this, "ServerExe"}, t_serverexe{this, "t_serverexe"};
  // The captions the values stand beside.
  platform::forms::Label t_client_name{this, "t_client_name"}, t_client_startf{this, "t_client_startf"},
      t_client_startm{this, "t_client_startm"}, t_client_exe{this, "t_client_exe"},
      t_server_name{this, "t_server_name"}, t_server_startf{this, "t_server_startf"},
      t_server_startm{this, "t_server_startm"};
  platform::forms::CheckBox ServerDictDLL{this, "ServerDictDLL"}, chk_make_srvexe{this, "chk_make_srvexe"},
      chk_useMTS{this, "chk_useMTS"};
  platform::forms::CommandButton com_mts{this, "com_mts"}, com_ok{this, "com_ok"}, com_cancel{this, "com_cancel"},
      com_hint{this, "com_hint"};
  platform::forms::Panel3D com_guide{this, "com_guide"};
  ProjSplit();

  // The copy and split: "" when both files were written, "S" or "C" when a
  // write to the server or the client file failed, "M" when the project
  // file could not be read (nothing is written then).
  void SplitProjectFile(std::string& result);

 private:
  void UseMtsChanged();
  void Ok();
  // Has Visual Basic make `target` in the program directory from the
  // project file `project_file` of the project directory.
  void StartMake(const std::string& project_file, const std::string& target, bool dll, const std::string& failure);
};

}  // namespace project_files
