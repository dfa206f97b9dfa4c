#include "design/builder/appservices/pending_command.h"

#include "design/builder/appservices/app_state.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace appservices {

namespace forms = platform::forms;

namespace {

// Presses the button `name` of `form`; false when there is none.
bool Press(forms::Form* form, const std::string& name) {
  try {
    if (!form) return false;
    auto* button = dynamic_cast<forms::CommandButton*>(form->Find(name));
    if (!button) return false;
    button->Press();
    return true;
  } catch (const forms::RuntimeError&) {
    return false;
  }
}

}  // namespace

const std::vector<std::string>& PendingCommandSuffixes() {
  static const std::vector<std::string> suffixes = [] {
    std::vector<std::string> s = {"undo", "close", "delete", "first",      "prev",        "next",
                                  "last", "next_page", "ok", "help", "attributes", "save", "first_page", "new_record"};
    for (int i = 1; i <= 8; ++i) s.push_back("func_" + std::to_string(i));
    for (int i = 1; i <= 8; ++i) s.push_back("ext_" + std::to_string(i));
    return s;
  }();
  return suffixes;
}

const std::vector<std::string>& BrowsePopupButtons() {
  static const std::vector<std::string> buttons = {"ComRelTables", "ComAttr", "ComFindSendCols", "ComFindRecCols",
                                                   "ComGen"};
  return buttons;
}

void WOLK_ExecPendingCommand() {
  const std::string word = gVsPendingCommand;
  bool done = false;
  for (const std::string& button : BrowsePopupButtons()) {
    if (word != button + "_popup") continue;
    Press(gVoPopupForm, button);
    gVoPopupForm = nullptr;
    done = true;
    break;
  }
  for (const std::string& suffix : PendingCommandSuffixes()) {
    if (done) break;
    const std::string button = "com_" + suffix;
    if (word == button + "_menu") {
      forms::Form* target = gVoMdiFrame ? gVoMdiFrame->ActiveForm() : nullptr;
      // A modal window over the main window (the utility's forms) is no
      // child of it: the command goes to the active window.
      if (!target && forms::ActiveForm() != gVoMdiFrame) target = forms::ActiveForm();
      if (!Press(target, button) && suffix == "close") Press(target, "com_ok");
      break;
    }
    if (word == button + "_popup") {
      Press(gVoPopupForm, button);
      gVoPopupForm = nullptr;
      break;
    }
  }
  gVsPendingCommand.clear();
}

}  // namespace appservices
