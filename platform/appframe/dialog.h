// Dialogs as models: a form run modally that ends with a result (IDOK,
// IDCANCEL or a number of its own), with the OK, Cancel and Help buttons
// that the window layer's dialogs have. The close box and Esc act as Cancel.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/appframe/frame.h"

namespace appframe {

// Runs `work` (showing a modeless window) at once when no dialog runs
// modally, else when the outermost modal dialog has ended: the form run
// time shows no modeless window over a modal one.
void AfterModal(std::function<void()> work);
// Whether a dialog runs modally.
bool InModalDialog();

class Dialog : public forms::Form {
 public:
  Dialog(std::string name, std::string caption);
  ~Dialog() override;

  // Loads and shows the dialog modally; returns the result it ended with
  // (IDCANCEL when it was closed some other way).
  int DoModal();
  // Ends the modal run with `result`.
  void EndDialog(int result);
  bool running() const { return running_; }
  int result() const { return result_; }

  // The background and text colour of every dialog of the program from now
  // on: the dialog's surface, its frames, and the texts of its labels, check
  // boxes, option buttons and frames. Fields and buttons keep their own.
  static void SetDialogBkColor(forms::Color background, forms::Color text);

  // Greys (disable non-zero) or enables a control.
  static void DisableControl(forms::Control& control, int disable) { control.SetEnabled(disable == 0); }
  // Gives an edit the focus with all its text selected, when it can take it.
  static void FocusAndSelect(forms::TextBox& edit);

  // The label shown beside `field` (a text box, combo box or list); a field
  // without one is labelled by its name. Dialogs whose controls are given
  // no place are laid out when they first show (appframe/layout.h).
  void SetLabel(forms::Control& field, std::string caption);
  // The same with a label of the dialog's own.
  void SetLabel(forms::Control& field, forms::Label& label) { label_of_[&field] = &label; }

  forms::CommandButton ok_button{this, "IDOK"};
  forms::CommandButton cancel_button{this, "IDCANCEL"};
  forms::CommandButton help_button{this, "IDHELP"};

 protected:
  // Called when the dialog loads, before it shows.
  virtual void OnInitDialog() {}
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  virtual void OnHelp() {}

 private:
  void LayOut();
  // Gives the dialog and its texts the program's dialog colours, when it set them.
  void ApplyDialogColours();

  std::vector<std::unique_ptr<forms::Label>> labels_;
  std::map<const forms::Control*, forms::Label*> label_of_;
  bool laid_out_ = false;
  bool running_ = false;
  bool ending_ = false;
  int result_ = IDCANCEL;
};

}  // namespace appframe
