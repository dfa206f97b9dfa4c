#include "design/generator/driver/windows_ui.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "design/generator/driver/settings.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace generator {

namespace forms = platform::forms;

namespace {

const std::string kTitle(kGeneratorWindowTitle);
// The generator's application icon, on both of its windows: the gear that
// stands for generating in the builder.
constexpr const char* kGeneratorIcon = "img_generate";

// The strip along the bottom of `form` (300 twips, grey, bold 8.25-point
// MS Sans Serif) with its panel across it.
void LayOutStatusStrip(forms::Form& form, forms::PictureBox& strip, forms::Panel3D& panel) {
  strip.Align = 2;
  strip.Height = 300;
  strip.BackColor = 0xC0C0C0;
  panel.SetContainer(&strip);
  panel.Font.name = "MS Sans Serif";
  panel.Font.size = 8.25;
  panel.Font.bold = true;
  const forms::Twips w = form.ScaleWidth(), h = strip.Height;
  strip.Move(0, std::max<forms::Twips>(0, form.ScaleHeight() - h), w, h);
  panel.Move(0, 0, w, h);
}

// The one-line input dialog whose characters are not shown (the password).
class MaskedInput : public forms::Form {
 public:
  explicit MaskedInput(std::string_view prompt) : Form("gen_input") {
    Caption = kTitle;
    BorderStyle = 3;
    MinButton = MaxButton = false;
    SetClientSize(5400, 1500);
    Left = (forms::Screen().Width - Width) / 2;
    Top = (forms::Screen().Height - Height) / 2;
    label.Caption = std::string(prompt);
    label.Move(120, 120, 3900, 800);
    text.PasswordChar = "*";
    text.Move(120, 1020, 5160, 330);
    text.TabIndex = 0;
    ok.Caption = "OK";
    ok.Default = true;
    ok.Move(4200, 120, 1080, 345);
    ok.TabIndex = 1;
    cancel.Caption = "Cancel";
    cancel.Cancel = true;
    cancel.Move(4200, 540, 1080, 345);
    cancel.TabIndex = 2;
    ok.Click += [this] {
      answer = text.Text();
      Unload();
    };
    cancel.Click += [this] { Unload(); };
  }
  forms::Label label{this, "prompt"};
  forms::TextBox text{this, "text"};
  forms::CommandButton ok{this, "ok"};
  forms::CommandButton cancel{this, "cancel"};
  std::optional<std::string> answer;
};

}  // namespace

GeneratorMainWindow::GeneratorMainWindow() : MdiForm("PRAVIKGEN") {
  Caption = kTitle;
  Icon = forms::LoadPicture(kGeneratorIcon);
  Move(300, 1455, 6375, 3105);
  LayOutStatusStrip(*this, status_bar, status_bar_info);
}

GenStatusWindow::GenStatusWindow() : Form("gen_status") {
  Caption = kTitle;
  Icon = forms::LoadPicture(kGeneratorIcon);
  ControlBox = MinButton = MaxButton = false;
  BorderStyle = 3;
  // 4965 by 300 with the strip as its whole client area: the frame adds its
  // caption and borders.
  Move(4125, 4980, 4965, 300 + BorderHeight);
  LayOutStatusStrip(*this, status_bar, status_bar_info);
}

WindowsUi::WindowsUi(GeneratorMainWindow& main, GenStatusWindow& status, Desktop desktop)
    : main_(main), status_(status), desktop_(std::move(desktop)) {}

void WindowsUi::ClearClipboard() {
  forms::Clipboard().Clear();
  if (desktop_.clear_clipboard) desktop_.clear_clipboard();
}

void WindowsUi::ShowProgressWindow() {
  status_.Show();
  PumpEvents();
}

void WindowsUi::CloseProgressWindow() {
  if (status_.Loaded()) status_.Unload();
}

void WindowsUi::MainStatus(std::string_view text) { main_.status_bar_info.Caption = std::string(text); }

void WindowsUi::ProgressStatus(std::string_view text) {
  status_.status_bar_info.Caption = std::string(text);
  PumpEvents();
}

void WindowsUi::MessageBox(std::string_view text) {
  // The generator brings its own window to the front before it speaks.
  forms::AppActivate(kTitle);
  forms::MsgBox(text, forms::vbOKOnly, kTitle);
}

void WindowsUi::ActivateWindow() { forms::AppActivate(kTitle); }

std::optional<std::string> WindowsUi::InputBox(std::string_view prompt, bool masked) {
  if (!masked) {
    // The run time's input box answers "" for Cancel as well.
    std::string answer = forms::InputBox(prompt, kTitle);
    if (answer.empty()) return std::nullopt;
    return answer;
  }
  MaskedInput dialog(prompt);
  dialog.Show(forms::vbModal);
  return dialog.answer;
}

void WindowsUi::BusyPointer(bool busy) { forms::Screen().SetMousePointer(busy ? forms::vbHourglass : forms::vbDefault); }

void WindowsUi::PumpEvents() {
  if (desktop_.pump) desktop_.pump();
}

void WindowsUi::RunSummary(std::string_view text) {
  std::fprintf(stderr, "%s: %.*s\n", kTitle.c_str(), static_cast<int>(text.size()), text.data());
}

}  // namespace generator
