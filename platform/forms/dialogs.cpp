#include "platform/forms/dialogs.h"

namespace platform::forms {

void CommonDialog::KeepDesign() {
  Keep(CancelError, DialogTitle, Filter, FilterIndex, InitDir, DefaultExt, FileName, FileTitle, Flags, Color);
}

void CommonDialog::ShowFile(bool save) {
  FileDialogRequest request{save, DialogTitle, Filter, InitDir, DefaultExt, Flags, FileName};
  UserAgent* agent = CurrentUserAgent();
  bool ok = agent && agent->AnswerFileDialog(request);
  GetJournal().Add(JournalKind::Dialog, std::string(save ? "ShowSave " : "ShowOpen ") + DialogTitle + " -> " +
                                            (ok ? request.file_name : std::string("Cancel")));
  if (!ok) {
    if (CancelError) RaiseError(kErrCancel, "ShowOpen");
    return;
  }
  std::string file = request.file_name;
  std::size_t slash = file.find_last_of("\\/");
  std::string title = slash == std::string::npos ? file : file.substr(slash + 1);
  if (!DefaultExt.empty() && title.find('.') == std::string::npos) {
    file += "." + DefaultExt;
    title += "." + DefaultExt;
  }
  FileName = file;
  FileTitle = title;
  // An open dialog's read-only box, as the person left it.
  if (!save) Flags = (Flags & ~kFileReadOnly) | (request.flags & kFileReadOnly);
}

void CommonDialog::ShowColor() {
  ColorDialogRequest request{Color, Flags};
  UserAgent* agent = CurrentUserAgent();
  bool ok = agent && agent->AnswerColorDialog(request);
  GetJournal().Add(JournalKind::Dialog, "ShowColor -> " + (ok ? std::to_string(request.color) : std::string("Cancel")));
  if (!ok) {
    if (CancelError) RaiseError(kErrCancel, "ShowColor");
    return;
  }
  Color = request.color;
}

}  // namespace platform::forms
