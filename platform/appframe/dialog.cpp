#include "platform/appframe/dialog.h"

#include <vector>

namespace appframe {

namespace {
int modal_depth = 0;
std::vector<std::function<void()>>& Waiting() {
  static std::vector<std::function<void()>> waiting;
  return waiting;
}
}  // namespace

void AfterModal(std::function<void()> work) {
  if (modal_depth == 0) work();
  else Waiting().push_back(std::move(work));
}

bool InModalDialog() { return modal_depth > 0; }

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
  // The buttons come after the dialog's own fields in the tab order.
  ok_button.TabIndex = 1000;
  cancel_button.TabIndex = 1001;
  help_button.TabIndex = 1002;
  ok_button.Click += [this] { OnOK(); };
  cancel_button.Click += [this] { OnCancel(); };
  help_button.Click += [this] { OnHelp(); };
  LoadEvent += [this] { OnInitDialog(); };
  // The first field takes the focus with its text selected, so that typing
  // replaces what the dialog proposed.
  Activate += [this] {
    forms::Control* first = ActiveControl() != nullptr ? ActiveControl() : NextTabStop(nullptr);
    if (auto* edit = dynamic_cast<forms::TextBox*>(first)) {
      edit->SetSelStart(0);
      edit->SetSelLength(static_cast<int>(edit->Text().size()));
    }
  };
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
  ++modal_depth;
  try {
    Show(forms::vbModal);
  } catch (...) {
    --modal_depth;
    running_ = false;
    throw;
  }
  --modal_depth;
  running_ = false;
  if (Loaded() && !forms::Ended()) {
    ending_ = true;
    Unload(forms::vbFormCode);
  }
  if (modal_depth == 0 && !forms::Ended()) {
    auto waiting = std::move(Waiting());
    Waiting().clear();
    for (auto& w : waiting) w();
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
