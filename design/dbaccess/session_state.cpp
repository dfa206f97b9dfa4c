#include "design/dbaccess/session_state.h"

#include "design/dbaccess/msgbox.h"

namespace design {

std::string gVsDataSource;
std::string gVsDataSourceText;
std::string gVsDbUser;
std::string gVsDbPassword;
std::string gVsDbName;
std::string gVsConnectResult;
std::string gVsDataset;

std::string gVsAppTitle;
std::string gVsNewLine = "\n";
std::string gVsDriverKind;
std::string gVsProjectType;

std::string gVsIoStatus;

int gViRowsPerPage = 0;
int gViPageNr = 0;

namespace {

std::string& StatusText() {
  static std::string text;
  return text;
}
std::function<std::string*()>& StatusPanel() {
  static std::function<std::string*()> panel;
  return panel;
}
std::string* PanelCaption() { return StatusPanel() ? StatusPanel()() : nullptr; }
std::function<void()>& Repaint() {
  static std::function<void()> repaint;
  return repaint;
}
}  // namespace

void SetStatusBarInfo(const std::string& text) {
  StatusText() = text;
  if (std::string* caption = PanelCaption()) *caption = text;
}
const std::string& StatusBarInfo() {
  if (const std::string* caption = PanelCaption()) return *caption;
  return StatusText();
}
void SetStatusBarInfoPanel(std::function<std::string*()> caption) { StatusPanel() = std::move(caption); }

platform::forms::Form* gVoPromptParent = nullptr;

void RepaintPromptParent() {
  if (Repaint()) Repaint()();
}
void SetPromptParentRepaint(std::function<void()> repaint) { Repaint() = std::move(repaint); }

namespace {
MsgBoxAnswerer& BoxAnswerer() {
  static MsgBoxAnswerer answerer;
  return answerer;
}
InputBoxAnswerer& InputAnswerer() {
  static InputBoxAnswerer answerer;
  return answerer;
}
}  // namespace

void SetMsgBoxAnswerer(MsgBoxAnswerer answerer) { BoxAnswerer() = std::move(answerer); }
void SetInputBoxAnswerer(InputBoxAnswerer answerer) { InputAnswerer() = std::move(answerer); }

int glo_MsgBox(std::string_view prompt, int buttons, std::string_view title) {
  if (BoxAnswerer()) return BoxAnswerer()(prompt, buttons, title);
  return platform::forms::MsgBox(prompt, buttons, title);
}

std::string glo_InputBox(std::string_view prompt, std::string_view title, std::string_view default_answer) {
  if (InputAnswerer()) return InputAnswerer()(prompt, title, default_answer).value_or(std::string());
  return platform::forms::InputBox(prompt, title, default_answer);
}

}  // namespace design
