#include "design/generator/driver/startup.h"

#include <filesystem>

#include "design/generator/driver/command_line.h"
#include "design/generator/driver/generation_constants.h"
#include "design/generator/driver/request.h"
#include "platform/base/text.h"

namespace generator {

namespace {

// Counts the messages shown, which decide the exit status.
class CountingUi : public GeneratorUi {
 public:
  explicit CountingUi(GeneratorUi& inner) : inner_(inner) {}
  void ClearClipboard() override { inner_.ClearClipboard(); }
  void ShowProgressWindow() override { inner_.ShowProgressWindow(); }
  void CloseProgressWindow() override { inner_.CloseProgressWindow(); }
  void MainStatus(std::string_view text) override { inner_.MainStatus(text); }
  void ProgressStatus(std::string_view text) override { inner_.ProgressStatus(text); }
  void MessageBox(std::string_view text) override {
    ++messages_;
    inner_.MessageBox(text);
  }
  void ActivateWindow() override { inner_.ActivateWindow(); }
  std::optional<std::string> InputBox(std::string_view prompt, bool masked) override {
    return inner_.InputBox(prompt, masked);
  }
  void BusyPointer(bool busy) override { inner_.BusyPointer(busy); }
  void PumpEvents() override { inner_.PumpEvents(); }
  void RunSummary(std::string_view text) override { inner_.RunSummary(text); }
  int messages() const { return messages_; }

 private:
  GeneratorUi& inner_;
  int messages_ = 0;
};

bool Blank(const std::string& s) { return platform::Trim(s).empty(); }

// The shut-down: disconnect when a dataset was named.
int ShutDown(DesignDatabase& db, GenSession& session, const GenerationSettings& settings, CountingUi& ui) {
  if (!Blank(settings.Dataset) && GenLogout(db, session, ui) != 0) {
    ui.MessageBox(session.ErrorText);
  }
  return ui.messages() > 0 ? kExitWithMessage : kExitDone;
}

}  // namespace

namespace {

// The hourglass for the life of a connect or disconnect.
struct Hourglass {
  explicit Hourglass(GeneratorUi& ui) : ui(ui) { ui.BusyPointer(true); }
  ~Hourglass() { ui.BusyPointer(false); }
  GeneratorUi& ui;
};

}  // namespace

int GenLogin(DesignDatabase& db, GenSession& session, const GenerationSettings& settings, std::string user,
             std::string& password, GeneratorUi& ui) {
  Hourglass hourglass(ui);
  session.SessionState = "ACTIVE";
  int rc = db.Connect(settings, user, password);
  if (rc == 0) return 0;
  session.SessionState = "INACTIVE";
  session.ErrorText = db.ConnectionErrorText();
  return -1;
}

int GenLogout(DesignDatabase& db, GenSession& session, GeneratorUi& ui) {
  Hourglass hourglass(ui);
  if (session.SessionState != "ACTIVE") return 0;
  if (db.Disconnect() == 0) {
    session.SessionState = "INACTIVE";
    return 0;
  }
  session.ErrorText = db.ConnectionErrorText();
  return -1;
}

int RunGenerator(const StartInput& input, GeneratorUi& outer_ui, DesignDatabase& db, const GenerationSteps& steps) {
  if (input.AcquireSingleInstance && !input.AcquireSingleInstance()) return kExitAlreadyRunning;
  ResetGenerationConstants();
  CountingUi ui(outer_ui);
  ui.ClearClipboard();
  ui.ShowProgressWindow();
  // The progress window closes at the end of the run, whichever way it ends.
  struct CloseProgress {
    CountingUi& ui;
    ~CloseProgress() { ui.CloseProgressWindow(); }
  } close_progress{ui};
  GenSession session;
  GenerationSettings settings;

  GenCommandLineFields fields = ReadGenCommandLine(input.CommandLine);
  std::string password = ReadPasswordLine(input.PasswordFd);
  if (Blank(fields.ProjectName) && Blank(fields.Directory) && Blank(password)) {
    ui.ActivateWindow();
    fields.ProjectName =
        ui.InputBox("No Project Name has been received. Please enter Project Name:", false).value_or("");
    fields.Directory =
        ui.InputBox("No VB source code directory has been received. Please enter path:", false).value_or("");
    password = ui.InputBox("No password has been received. Please enter password:", true).value_or("");
  }
  settings.ProjectName = fields.ProjectName;
  settings.ClientSourceDir = fields.Directory + "\\";

  std::filesystem::path request_path = NativeFile(settings.ClientSourceDir, RequestFileName(settings));
  std::optional<std::string> request = platform::ReadFileBytes(request_path);
  if (!request || std::filesystem::is_directory(request_path)) {
    WipeSecret(password);
    ui.MessageBox("Can not open " + settings.ClientSourceDir + RequestFileName(settings));
    return ShutDown(db, session, settings, ui);
  }
  settings = DeriveGenerationSettings(fields, ReadGenRequest(*request));

  int login = GenLogin(db, session, settings, settings.UserName, password, ui);
  WipeSecret(password);
  bool jobs_failed = false;
  if (login != 0) {
    ui.MessageBox(session.ErrorText);
  } else {
    std::vector<std::string> failed = GenerateModules(settings, steps, ui);
    if (!failed.empty()) {
      // The logs stay what the builder reads; this is for whoever started
      // the generator from a shell or a script.
      std::string names;
      for (const std::string& f : failed) names += (names.empty() ? "" : ", ") + f;
      ui.RunSummary("Code generation failed for " + names + "; the logs in " + settings.ClientSourceDir + " say why.");
      jobs_failed = true;
    }
  }
  // The progress window goes first, then the main window with its shut-down.
  ui.CloseProgressWindow();
  int status = ShutDown(db, session, settings, ui);
  return status == kExitDone && jobs_failed ? kExitWithMessage : status;
}

}  // namespace generator
