// The windows of a server COM object: its properties with the server
// package projects that declare its class (show_com_object), and the client
// design modules and ClientOnly projects that use it (srv_referenced_from).
// Both are shown modally; the caller sets the properties first.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "design/dbaccess/odbc_lib.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace project_manager {

class ShowComObject : public platform::forms::Form {
 public:
  platform::forms::Frame frame_comobject{this, "frame_comobject"};
  platform::forms::Label t_com_object{this, "t_com_object"};
  platform::forms::ComboBox com_object{this, "com_object"};
  platform::forms::Label t_serv_project{this, "t_serv_project"};
  platform::forms::ComboBox serv_project{this, "serv_project"};
  platform::forms::Label t_proj_descr{this, "t_proj_descr"};
  platform::forms::Label t_basetable{this, "t_basetable"};
  platform::forms::Label t_table_info{this, "t_table_info"};
  platform::forms::Label t_table_descr{this, "t_table_descr"};
  platform::forms::Label t_bblock_label{this, "t_bblock_label"};
  platform::forms::Label t_bblock{this, "t_bblock"};
  platform::forms::Label t_descr_label{this, "t_descr_label"};
  platform::forms::Label module_descr{this, "module_descr"};
  platform::forms::Label t_properties{this, "t_properties"};
  platform::forms::ListBox included_col{this, "included_col"};
  platform::forms::CommandButton com_ok{this, "com_ok"};
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  ShowComObject();

  // In: the object to show or preselect; out: the chosen object (empty
  // after Cancel, after OK in package mode and when there is none).
  std::string COMObject;
  // True: one object and the packages that declare its class.
  bool SingleObject = false;
  // In: the object's package; out after OK: the chosen one, encoded.
  std::string ServerProject;
  // Object mode: only objects of this base table / building block.
  std::string BTable;
  std::string BBlock;

 private:
  void FillComObjects();
  void FillServerProjects();
  void ShowObjectInfo();
  void FillIncludedColumns();
  void Ok();

  design::StatementDescriptor m_details, m_objects, m_fields;
};

class SrvReferencedFrom : public platform::forms::Form {
 public:
  platform::forms::Frame frame_comobject{this, "frame_comobject"};
  platform::forms::Label t_included_col{this, "t_included_col"};
  platform::forms::ListBox included_col{this, "included_col"};
  platform::forms::Label t_included_proj{this, "t_included_proj"};
  platform::forms::ListBox included_proj{this, "included_proj"};
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  SrvReferencedFrom();

  // The server COM object (a server design module).
  std::string COMObject;

 private:
  void FillClientModules();
  void FillClientProjects();

  std::string m_module;
  design::StatementDescriptor m_stmt;
};

// The Referenced From window of `object`, shown modally.
void ShowReferencedFrom(const std::string& object);
// How a read in pages of 50 rows ended: status 100 (committed when rows
// were read, else rolled back), a page without rows (rolled back), or a
// failure (described and rolled back; the caller shows its message).
enum class PagesEnd { Done, Stopped, Failed };
PagesEnd ReadPages(design::StatementDescriptor& d, const std::string& sql,
                   const std::function<void(const design::ResultArray&)>& page);
// The projects of the project directory, in the order of its listing, whose
// main form file gives `project_type` and whose main project file has a line
// holding `text`: their names in upper case.
std::vector<std::string> ProjectsDeclaring(const std::string& project_type, const std::string& text);
// The ProjDescr of a project's main form file less its quotes; false when
// the line is missing.
bool ProjectDescription(const std::string& project, std::string& description);

}  // namespace project_manager
