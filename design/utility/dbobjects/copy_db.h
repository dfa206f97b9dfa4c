// The Copy Design DB window "copy_des_db": a design database read into a
// TableStructure File from a source, and stored from it into a target, each
// picked in the connect prompt. No dataset is open while it is.
#pragma once

#include <memory>
#include <string>

#include "design/utility/dbobjects/dialog_support.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace dbobjects {

class CopyDesDb : public platform::forms::Form {
 public:
  platform::forms::TextBox t_descr{this, "t_descr"};
  platform::forms::Label Label1{this, "Label1"};
  platform::forms::Panel3D pan_from_db{this, "pan_from_db"};
  platform::forms::Label Label2{this, "Label2"};
  platform::forms::Panel3D pan_to_database{this, "pan_to_database"};
  platform::forms::Label Label3{this, "Label3"};
  platform::forms::Panel3D pan_filename{this, "pan_filename"};
  platform::forms::TextBox filename{this, "filename"};
  platform::forms::CommandButton com_from_db{this, "com_from_db"};
  platform::forms::CommandButton com_to_db{this, "com_to_db"};
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  platform::forms::CommandButton com_helpF1{this, "com_helpF1"};
  platform::forms::Panel3D com_guide{this, "com_guide"};
  platform::forms::LineControl guide_line{this, "guide_line"};

  CopyDesDb();

  void ShowDescription();
  void RunCopyStep();
  std::string ReadIntoFile();
  std::string StoreFromFile();

 private:
  void Read();
  void Store();
  std::unique_ptr<DialogFormScope> dialog_;
};

}  // namespace dbobjects
