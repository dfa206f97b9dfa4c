// The Create Database Objects window "create_db": the tables, keys, unique
// indexes and views of the design dictionary created in a target database
// that the user picks in the connect prompt, through the ODBC execution
// file ODBCEXEC.SQL written with the target's own type table.
#pragma once

#include <istream>
#include <memory>
#include <vector>
#include <string>

#include "design/dbaccess/odbc_lib.h"
#include "design/utility/dbobjects/dialog_support.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace dbobjects {

// One statement of an execution file: its first line as read and its text.
struct FileStatement {
  std::string first_line;
  std::string text;
};
// The statements of an execution file: a statement begins in column 1 with
// CREATE or EXECUTE (a CREATE line holding VIEW only when `views`), its
// further lines are joined with one blank each, leading blanks dropped, and
// a "GO" in column 1 ends it. A statement without its GO at the end of the
// file is not taken; every other line is ignored.
std::vector<FileStatement> ReadStatementFile(std::istream& in, bool views);

// Runs the statements of an execution file on the open connection, each
// followed by a commit; failures are reported one by one and never stop
// the file. Returns the number of statements that failed.
int ExecStatementFile(const std::string& path, design::StatementDescriptor& d);

class CreateDb : public platform::forms::Form {
 public:
  platform::forms::TextBox t_descr{this, "t_descr"};
  platform::forms::Label Label1{this, "Label1"};
  platform::forms::Panel3D pan_from_db{this, "pan_from_db"};
  platform::forms::Label Label2{this, "Label2"};
  platform::forms::Panel3D pan_to_database{this, "pan_to_database"};
  platform::forms::CommandButton com_to_db{this, "com_to_db"};
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  platform::forms::CommandButton com_helpF1{this, "com_helpF1"};
  platform::forms::Panel3D com_guide{this, "com_guide"};
  platform::forms::LineControl guide_line{this, "guide_line"};

  CreateDb();

  // The execution file of a run.
  static std::string ExecutionFile(const std::string& dataset);

 private:
  void OnLoad();
  void OnUnload();
  void Run();
  bool LoginDataset(const std::string& failure);

  KeptLogin dataset_;
  std::string target_source_, target_user_, target_password_;
  design::StatementDescriptor stmt_;
  std::unique_ptr<DialogFormScope> dialog_;
};

}  // namespace dbobjects
