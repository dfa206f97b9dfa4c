// What the database-object windows share: their work directories, the Help
// and Guide Me keys, and the dialog form that owns the connect prompt.
#pragma once

#include <initializer_list>
#include <string>

#include "design/dbaccess/odbc_lib.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace dbobjects {

// The dataset's ProjectDirectory value cut before its first "\PROJ"
// (any case, not at the very start); "" when there is none.
std::string ProjectBaseDirectory(const std::string& dataset);
// The value of an environment variable, "" when unset.
std::string EnvValue(const char* name);
// TEMP when not blank, else the project base, else the Windows directory:
// where Create Database Objects and the import keep their work files.
std::string WorkDirectory(const std::string& dataset);
// The Windows directory as the programs name it.
std::string WindowsDir();

// F1 opens `topic` when the Help button has the focus (else the search),
// the Help button sends F1 and moves on to Cancel, a press on Guide Me or
// Alt+G shows the Guide Me window for `guide_id`; with `skip_field_check`
// the field checks are off while it shows (the field that loses the focus
// to it is not checked).
void WireDialogKeys(platform::forms::Form& form, platform::forms::CommandButton& help,
                    platform::forms::CommandButton& cancel, platform::forms::Panel3D& guide,
                    const std::string& topic, const std::string& guide_id, bool skip_field_check = false);

// The frame of a modal dialog of these windows: its caption and border, no
// minimise or maximise button, its client size; the Cancel, Help and Guide
// Me buttons with their captions and keys (WireDialogKeys), and the OK
// button when there is one.
struct DialogParts {
  platform::forms::CommandButton& cancel;
  platform::forms::CommandButton& help;
  platform::forms::Panel3D& guide;
  platform::forms::CommandButton* ok = nullptr;
  bool skip_field_check_around_guide = false;
};
void SetUpDialog(platform::forms::Form& form, const std::string& caption, int border, platform::forms::Twips width,
                 platform::forms::Twips height, const DialogParts& parts, const std::string& topic,
                 const std::string& guide_id);

// A Guide Me panel with a line drawn across it below its caption.
void DrawGuideLine(platform::forms::Panel3D& guide, platform::forms::LineControl& line);

// Command buttons in a row from the window's left edge, at `top`, each 1140
// wide and 375 high, 120 apart.
void PlaceButtonRow(std::initializer_list<platform::forms::CommandButton*> buttons, platform::forms::Twips top,
                    platform::forms::Twips left = 120, platform::forms::Twips width = 1140);

// The dataset's design-database login as a window found it at load, while
// the window moves the one connection to other databases: `connected`
// holds the dataset name while the dataset's connection is open and is
// empty after the window logged it out.
struct KeptLogin {
  std::string connected, source, user, password;
  // Keeps the login values in force.
  void Keep();
  // Logs in to the dataset's design database with the kept login; the
  // dataset counts as connected again whatever the outcome. The login's
  // result.
  int LoginAgain();
  // At unload: the kept login back into the login values, and a login when
  // the window left the dataset's connection closed (its outcome is not
  // reported). The password is then forgotten.
  void PutBack();
};

// The utility's current dialog form: the database-object window loaded now,
// else none.
extern platform::forms::Form* gVoDialogForm;

// Makes `form` the window that owns the connect prompt and is repainted
// after the access layer's messages, for the life of the object. Its
// prompts ask for other databases than the dataset's: they offer none.
class DialogFormScope {
 public:
  explicit DialogFormScope(platform::forms::Form& form);
  ~DialogFormScope();
  DialogFormScope(const DialogFormScope&) = delete;
  DialogFormScope& operator=(const DialogFormScope&) = delete;

 private:
  design::PromptForScope prompt_{design::PromptFor::kOtherDatabase};
  platform::forms::Form* prompt_parent_before_ = nullptr;
};

// A file opened for writing and closed again (created or emptied); false
// when it cannot be opened.
bool CreateEmptyFile(const std::string& path);
// Whether a file can be opened for reading.
bool CanReadFile(const std::string& path);

}  // namespace dbobjects

namespace dbobjects {
// `dir` and `name` joined by a backslash when `dir` is in Windows form, by a
// slash otherwise.
std::string JoinDir(const std::string& dir, const std::string& name);
}  // namespace dbobjects
