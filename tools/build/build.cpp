// The build run, the generator command and the documents the client opens
// from the server (the application's side of them).
#include <filesystem>

#include "platform/forms/app.h"
#include "platform/forms/runtime.h"
#include "tools/build/app.h"
#include "tools/build/dialogs.h"
#include "tools/build/server_files.h"
#include "tools/build/mainframe.h"

namespace voltane {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using namespace appframe;  // NOLINT: the window layer's box styles
using buildnet::CClientStatus;

namespace {

int Ask(const std::string& text) { return MessageBox(text, "BVT Client", MB_YESNO | MB_ICONQUESTION); }

}  // namespace

// ---- the build run --------------------------------------------------------------

void CBuildClientApp::OnStartBuild() {
  BuildSettings& b = settings.build;
  CStartBuildDlg dlg(this);
  if (dlg.DoModal() != IDOK) return;
  dlg.Store();
  if ((settings.Confirmations & kConfirmStartBuild) && Ask("Do you really want to start build?") != IDYES) return;
  if (!SaveAllModified()) return;
  const bool noDescription = b.BuildFlags & 2, fetch = b.BuildFlags & 1;
  std::string description = b.BuildDescFile;
  if (noDescription) {
    CloseDescriptionFiles();
    description.clear();
  } else if (fetch) {
    if (description.empty() && !FindLibraryDescriptionFile(&description)) return;
    if (!OpenDescriptionFile(description, true, true)) return;
  } else {
    if (description.empty() && !FindDescriptionFile(&description, b.BuildDirectory)) return;
    if (!OpenDescriptionFile(description, false, true)) return;
  }
  CurrentDescriptionFile = b.BuildDescFile;
  const std::string argument = noDescription ? std::string() : fetch ? description + "~" : description;
  std::string qdx;
  if (b.OutputFlags & 32) {
    qdx = CurrentLibrary(this, 1).value_or("");
  }
  const BuildCommand command = AssembleBuildCommand(b, argument, qdx);
  if (Verbose) {
    ShowMessagesWindow();
    AppendMessage("---------Starting Build---------");
    AppendMessage(command.text.substr(0, command.cuts[0]));
    for (int i = 1; i < 4; ++i)
      if (command.cuts[i] > command.cuts[i - 1])
        AppendMessage(command.text.substr(command.cuts[i - 1], command.cuts[i] - command.cuts[i - 1]));
  }
  journal_budget_ = kJournalledOutput;
  CClientStatus st =
      server_.StartBuild(command.text.c_str(), argument.c_str(), b.BuildDirectory.c_str(), b.BuildInitFile.c_str(),
                         b.BuildLogFile.c_str(),
                         [this](const char* text, std::uint32_t length) { BuildOutputCallback(text, length); },
                         [this](int value) { BuildCompleteCallback(value); });
  if (st.IsError()) StatusErrorBox("Unable to start build.", st, MB_OK);
  else BuildStarted();
  frame_->UpdateCommands();
}

void CBuildClientApp::OnStopBuild() {
  if ((settings.Confirmations & kConfirmStopBuild) && Ask("Do you really want to stop this build?") != IDYES) return;
  StopBuildRun();
  frame_->UpdateCommands();
}

void CBuildClientApp::StopBuildRun() {
  CClientStatus st = server_.StopBuild();
  if (st.IsError()) {
    StatusErrorBox("Error trying to stop build.", st, MB_OK);
    // The build state follows the server: a build the stop did not reach
    // still runs, and its end notice still comes.
    BuildActive = server_.IsBuildActive() ? 1 : 0;
  }
  DrainNotices();
}

void CBuildClientApp::BuildOutputCallback(const char* text, std::uint32_t) { QueueOutput(text); }

void CBuildClientApp::BuildCompleteCallback(int value) {
  notices_.Post([this, value] { OnBuildComplete(value); });
}

void CBuildClientApp::GenerateOutputCallback(const char* text, std::uint32_t) {
  // Shown a tail at a time: each showing costs the window's tail once.
  if (QueueOutput(text) >= CMessageFrame::kTail) ShowOutput();
}

void CBuildClientApp::ExecuteCommand(const std::string& text) {
  if (!SaveAllModified()) return;
  if (Verbose) {
    ShowMessagesWindow();
    AppendMessage("---------Executing Command---------");
    AppendMessage(text);
  }
  journal_budget_ = kJournalledOutput;
  CClientStatus st = server_.StartBuild(
      text.c_str(), "", "", "", "",
      [this](const char* line, std::uint32_t length) { BuildOutputCallback(line, length); },
      [this](int value) { BuildCompleteCallback(value); });
  if (st.IsError()) StatusErrorBox("Unable to execute command.", st, MB_OK);
  else BuildStarted();
  frame_->UpdateCommands();
}

void CBuildClientApp::BuildStarted() {
  BuildActive = 1;
  if (frame_) frame_->notices.SetEnabled(true);
}

void CBuildClientApp::OnBuildOutput(const std::string& line) {
  QueueOutput(line);
  ShowOutput();
}

void CBuildClientApp::OnBuildComplete(int value) {
  // The build's last lines come before its end.
  ShowOutput();
  BuildActive = 0;
  AppendMessage(value == 1    ? "Build Completed."
                : value == -1 ? "Build Terminated."
                              : "Build Completed with unknown status");
  forms::Beep();
  if (frame_) frame_->UpdateCommands();
}

bool CBuildClientApp::FindDescriptionFile(std::string* name, const std::string& directory) {
  name->clear();
  for (const char* file : {"DESCRIP.BVT;", "MAKEFILE.;"}) {
    const std::string candidate = directory + file;
    std::vector<std::string> list;
    CClientStatus st = server_.ListFiles(candidate.c_str(), 0, &list);
    if (st.IsError()) {
      StatusErrorBox("Unable to find description file.", st, MB_OK);
      return false;
    }
    if (!list.empty()) {
      *name = candidate;
      return true;
    }
  }
  MessageBox("Unable to find file DESCRIP.BVT or MAKEFILE.", "BVT Client", MB_OK);
  return false;
}

bool CBuildClientApp::FindLibraryDescriptionFile(std::string* name) {
  name->clear();
  for (const char* pattern : {"DESCRIP.BVT", "MAKEFILE."}) {
    std::vector<std::string> list;
    CClientStatus st = server_.ListLibraryElements(pattern, &list, "");
    if (st.IsError()) {
      StatusErrorBox("Unable to find description file.", st, MB_OK);
      return false;
    }
    if (!list.empty()) {
      *name = pattern;
      return true;
    }
  }
  MessageBox("Unable to find a KRL element DESCRIP.BVT or MAKEFILE.", "BVT Client", MB_OK);
  return false;
}

// ---- the generator ----------------------------------------------------------------

void CBuildClientApp::OnGenerate() {
  GeneratorSettings& g = settings.generator;
  if (g.DescFile.empty()) g.DescFile = "DESCRIP.BVT";
  CDescriptionFileGeneratorDlg dlg(this);
  if (dlg.DoModal() != IDOK) return;
  WaitCursor wait;
  dlg.Store();
  AddDefaultType(g.DescFile, ".bvt");
  if ((settings.Confirmations & kConfirmGenerate) &&
      Ask("Do you really want to generate a new description file?") != IDYES)
    return;
  CloseDescriptionFiles();
  if (!SaveAllModified()) return;
  std::string sources = g.Sources;
  bool krl = false;
  for (char& c : sources)
    if (c == '~') {
      c = ' ';
      krl = true;
    }
  const std::string command = AssembleGenerateCommand(g, krl);
  if (Verbose) {
    ShowMessagesWindow();
    AppendMessage("Starting Generate");
    AppendMessage("   " + command);
    AppendMessage("       " + sources);
  }
  const std::string text = command + " " + sources;
  journal_budget_ = kJournalledOutput;
  CClientStatus st = server_.GenerateDescriptionFile(
      text.c_str(), "", [this](const char* line, std::uint32_t length) { GenerateOutputCallback(line, length); });
  ShowOutput();
  if (st.IsError()) StatusErrorBox("Unable to generate description file.", st, MB_OK);
  else OpenDescriptionFile(g.DescFile, false, true);
}

// ---- documents ----------------------------------------------------------------

int CBuildClientApp::OpenDescriptionFile(const std::string& name, bool fromLibrary, bool readOnly) {
  const auto open = frame_->Documents(true);
  if (!open.empty() && open.front()->remote == name) return 1;
  const std::string temporary = MakeTemporaryFileName();
  CClientStatus st = fromLibrary ? server_.FetchElement(name.c_str(), temporary.c_str(), "")
                                 : server_.FetchFile(name.c_str(), temporary.c_str());
  if (st.IsError()) {
    RemoveTemporaryFile(temporary);
    StatusErrorBox(fromLibrary ? "Unable to fetch description file." : "Unable to get description file.", st,
                   MB_OK);
    return 0;
  }
  OpenDescriptionDocument(temporary, name, readOnly);
  return 1;
}

CDocWnd* CBuildClientApp::OpenDescriptionDocument(const std::string& temporary, const std::string& remote,
                                                  bool readOnly) {
  pendingReadOnly = readOnly ? 1 : 0;
  CDocWnd* doc = frame_->NewDocument(true);
  if (!doc->OpenDocument(temporary)) {
    doc->CloseDocument();
    RemoveTemporaryFile(temporary);
    return nullptr;
  }
  doc->kind = 2;
  doc->remote = remote;
  doc->Caption = "Description File " + remote;
  CurrentDescriptionFile = remote;
  forms::GetJournal().Add(forms::JournalKind::Note, "bvt window: " + doc->Caption);
  AfterModal([this, doc] {
    for (CDocWnd* d : frame_->Documents(true))
      if (d == doc) d->Show();
  });
  return doc;
}

void CBuildClientApp::CloseDescriptionFiles() {
  for (CDocWnd* d : frame_->Documents(true)) d->CloseDocument();
}

void CBuildClientApp::CloseAllDocuments() {
  for (CDocWnd* d : frame_->Documents(false)) d->CloseDocument();
  CloseDescriptionFiles();
}

bool CBuildClientApp::SaveAllModified() {
  std::vector<CDocWnd*> all = frame_->Documents(false);
  for (CDocWnd* d : frame_->Documents(true)) all.push_back(d);
  for (CDocWnd* d : all)
    if (!d->SaveModified()) return false;
  return true;
}

void CBuildClientApp::ViewRemoteFile(const std::string& filter, bool offerReadOnly) {
  CSelectFileDlg dlg(this, "Select Remote File", filter);
  dlg.show_read_only = offerReadOnly;
  dlg.readOnly = offerReadOnly ? settings.ReadOnlyDefault != 0 : true;
  if (dlg.DoModal() != IDOK) return;
  const bool readOnly = offerReadOnly ? dlg.readOnly : true;
  WaitCursor wait;
  const std::string temporary = MakeTemporaryFileName();
  CClientStatus st = server_.FetchFile(dlg.result.c_str(), temporary.c_str());
  if (st.IsError()) {
    RemoveTemporaryFile(temporary);
    StatusErrorBox("Error accessing remote file.", st, MB_OK);
    return;
  }
  pendingReadOnly = readOnly ? 1 : 0;
  CDocWnd* doc = frame_->NewDocument(false);
  if (!doc->OpenDocument(temporary)) {
    doc->CloseDocument();
    RemoveTemporaryFile(temporary);
    return;
  }
  std::string remote = dlg.result;
  StripVersion(remote);
  doc->remote = remote;
  doc->kind = 2;
  doc->Caption = remote;
  forms::GetJournal().Add(forms::JournalKind::Note, "bvt window: " + doc->Caption);
  AfterModal([this, doc] {
    for (CDocWnd* d : frame_->Documents(false))
      if (d == doc) d->Show();
  });
}

void CBuildClientApp::OnOpenDescriptionFile() {
  CSelectFileDlg dlg(this, "Select BVT Description File", "*.BVT");
  dlg.show_read_only = true;
  dlg.readOnly = settings.ReadOnlyDefault != 0;
  if (dlg.DoModal() != IDOK) return;
  WaitCursor wait;
  if ((settings.Confirmations & kConfirmOpen) && Ask("Do you really want to open file " + dlg.result + "?") != IDYES)
    return;
  CloseDescriptionFiles();
  const std::string temporary = MakeTemporaryFileName();
  CClientStatus st = server_.FetchFile(dlg.result.c_str(), temporary.c_str());
  if (st.IsError()) {
    RemoveTemporaryFile(temporary);
    StatusErrorBox("Unable to get description file.", st, MB_OK);
    return;
  }
  OpenDescriptionDocument(temporary, dlg.result, dlg.readOnly);
}

}  // namespace voltane
