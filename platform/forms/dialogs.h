// The common dialog: file open and save, colour. The scripted user answers
// it; with no user it is cancelled.
#pragma once

#include <string>

#include "platform/forms/form.h"

namespace platform::forms {

// The flags of a file dialog's read-only box: checked (in and out), and not
// shown at all.
constexpr int kFileReadOnly = 0x1, kFileHideReadOnly = 0x4;

struct FileDialogRequest {
  bool save = false;
  std::string title;
  std::string filter;
  std::string init_dir;
  std::string default_ext;
  int flags = 0;           // out: kFileReadOnly as the read-only box was left
  std::string file_name;  // in: the preset name; out: the chosen file
};

struct ColorDialogRequest {
  Color color = 0;  // in: the preset colour; out: the chosen one
  int flags = 0;
};

class CommonDialog : public Control {
 public:
  using Control::Control;
  std::string_view Kind() const override { return "CommonDialog"; }

 protected:
  void KeepDesign() override;

 public:
  // Cancel raises error 32755 when set; otherwise it returns with FileName
  // (or Color) unchanged.
  bool CancelError = false;
  std::string DialogTitle;
  std::string Filter;
  int FilterIndex = 1;
  std::string InitDir;
  std::string DefaultExt;
  std::string FileName;
  std::string FileTitle;  // the chosen file's name without its folder
  int Flags = 0;
  forms::Color Color = 0;

  void ShowOpen() { ShowFile(false); }
  void ShowSave() { ShowFile(true); }
  void ShowColor();

 private:
  void ShowFile(bool save);
};

}  // namespace platform::forms
