#include "platform/appframe/dialog.h"

#include <vector>

#include "platform/appframe/layout.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/menu.h"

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

namespace {
struct DialogColours {
  bool set = false;
  forms::Color background = forms::vbButtonFace, text = forms::vbButtonText;
};
DialogColours& TheDialogColours() {
  static DialogColours colours;
  return colours;
}
}  // namespace

void Dialog::SetDialogBkColor(forms::Color background, forms::Color text) {
  TheDialogColours() = {true, background, text};
}

void Dialog::ApplyDialogColours() {
  const DialogColours& colours = TheDialogColours();
  if (!colours.set) return;
  BackColor = colours.background;
  ForeColor = colours.text;
  for (forms::Control* c : Controls()) {
    if (!(dynamic_cast<forms::Frame*>(c) || dynamic_cast<forms::Label*>(c) || dynamic_cast<forms::CheckBox*>(c) ||
          dynamic_cast<forms::OptionButton*>(c)))
      continue;
    // A control of a colour of its own keeps it.
    if (c->BackColor == forms::vbButtonFace) c->BackColor = colours.background;
    if (c->ForeColor == forms::vbButtonText || c->ForeColor == forms::vbWindowText) c->ForeColor = colours.text;
  }
}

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
  LoadEvent += [this] {
    ApplyDialogColours();
    OnInitDialog();
  };
  // Laid out once it is filled in, before it is first drawn.
  Activate += [this] {
    if (!laid_out_) LayOut();
  };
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

void Dialog::SetLabel(forms::Control& field, std::string caption) {
  labels_.push_back(std::make_unique<forms::Label>(this, "label_" + field.DisplayName()));
  labels_.back()->Caption = std::move(caption);
  label_of_[&field] = labels_.back().get();
}

void Dialog::LayOut() {
  laid_out_ = true;
  // Only a dialog of fields, lists, buttons and groups none of which has a
  // place is laid out; one with a grid or a tree is left as it is.
  bool unplaced = false;
  for (forms::Control* c : Controls()) {
    if (c == &ok_button || c == &cancel_button || c == &help_button || dynamic_cast<forms::MenuItem*>(c)) continue;
    const bool known = dynamic_cast<forms::Label*>(c) || dynamic_cast<forms::TextBox*>(c) ||
                       dynamic_cast<forms::ComboBox*>(c) || dynamic_cast<forms::CommandButton*>(c) ||
                       dynamic_cast<forms::CheckBox*>(c) || dynamic_cast<forms::OptionButton*>(c) ||
                       dynamic_cast<forms::ListBox*>(c) || dynamic_cast<forms::Frame*>(c) ||
                       dynamic_cast<forms::Timer*>(c) || dynamic_cast<forms::CommonDialog*>(c);
    if (!known && c->Visible()) return;
    if (c->Width != 0 || c->Height != 0) return;
    if (c->Visible()) unplaced = true;
  }
  if (!unplaced) return;
  // A field the dialog names no label for, with no label of its own just
  // before it, is labelled by its name.
  const std::vector<forms::Control*> controls = Controls();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    forms::Control* c = controls[i];
    if (!(dynamic_cast<forms::TextBox*>(c) || dynamic_cast<forms::ComboBox*>(c)) || label_of_.count(c) ||
        !c->Visible() || c->container() != nullptr)
      continue;
    bool before = false;
    for (std::size_t j = i; j-- > 0;) {
      forms::Control* p = controls[j];
      if (!p->Visible() || dynamic_cast<forms::MenuItem*>(p)) continue;
      before = dynamic_cast<forms::Label*>(p) != nullptr;
      if (before && label_of_.size() > 0)
        for (const auto& [f, l] : label_of_)
          if (l == p) before = false;
      break;
    }
    if (!before) SetLabel(*c, appframe::LabelFromName(c->name()));
  }
  appframe::LayOutDialog(*this, label_of_, {&ok_button, &cancel_button, &help_button});
  // The labels made here take the colours too.
  ApplyDialogColours();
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
