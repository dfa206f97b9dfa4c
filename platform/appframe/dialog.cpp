#include "platform/appframe/dialog.h"

namespace appframe {

Dialog::Dialog(std::string name, std::string caption) : forms::Form(std::move(name)) {
  Caption = std::move(caption);
  BorderStyle = 3;
  MinButton = false;
  MaxButton = false;
  ok_button.Caption = "OK";
  ok_button.Default = true;
  cancel_button.Caption = "Cancel";
  cancel_button.Cancel = true;
  help_button.Caption = "&Help";
  ok_button.Click += [this] { OnOK(); };
  cancel_button.Click += [this] { OnCancel(); };
  help_button.Click += [this] { OnHelp(); };
  LoadEvent += [this] { OnInitDialog(); };
  QueryUnload += [this](bool& cancel, int mode) {
    if (ending_ || mode == forms::vbFormCode) return;
    // The close box: the dialog decides, as for its Cancel button.
    cancel = true;
    OnCancel();
  };
}

Dialog::~Dialog() {
  if (Loaded() && !forms::Ended()) {
    ending_ = true;
    Unload(forms::vbFormCode);
  }
}

int Dialog::DoModal() {
  result_ = IDCANCEL;
  running_ = true;
  ending_ = false;
  Show(forms::vbModal);
  running_ = false;
  if (Loaded() && !forms::Ended()) {
    ending_ = true;
    Unload(forms::vbFormCode);
  }
  return result_;
}

void Dialog::EndDialog(int result) {
  result_ = result;
  if (!Loaded()) return;
  ending_ = true;
  Unload(forms::vbFormCode);
}

void Dialog::FocusAndSelect(forms::TextBox& edit) {
  if (!edit.Reachable()) return;
  edit.SetFocus();
  edit.SetSelStart(0);
  edit.SetSelLength(static_cast<int>(edit.Text().size()));
}

}  // namespace appframe
