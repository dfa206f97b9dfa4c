#include "design/builder/project_files/generation_status.h"

#include <filesystem>
#include <cstdio>
#include <memory>

#include "design/builder/guide/tour_state.h"
#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/common/text_services.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/files.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/msgbox.h"
#include "platform/shell/windows.h"

namespace project_files {

namespace fs = std::filesystem;
namespace forms = platform::forms;

namespace {

// Kept to the end of the process: destroyed at exit it would reach into
// the run time's registries (its timer's among them) already gone.
std::unique_ptr<PrjProgress>& Window() {
  static auto* window = new std::unique_ptr<PrjProgress>;
  return *window;
}


constexpr char kNoJobs[] = "No Server Jobs or Background Processing in Progress";

// The short name of a module job, read from its general row; empty when
// the read fails.
std::string ShortNameOf(const std::string& module) {
  static design::StatementDescriptor d;
  design::ResultArray result;
  design::ODBC_stmtSetMaxRows(d, 1);
  std::string sql = "SELECT pc_shortname FROM qvd_screen_general WHERE module_name = '" +
                    design::WOLK_ReplaceSymbolExact(platform::ToUpperAscii(module), "'", "''") + "'";
  const int rc = design::ODBC_execSQL(d, sql, result);
  std::string short_name;
  if (rc == 0) short_name = design::ResultColStr(result, "pc_shortname");
  design::ODBC_rollback();
  return platform::Trim(short_name);
}

// The log as the generator wrote it: its name is found without regard to
// case (the generator names it after the short name as the design holds it).
std::optional<fs::path> OpenableLog(const std::string& windows_path) {
  const fs::path p = platform::ResolvePathNoCase(platform::FromWindowsPath(windows_path));
  // Only its first line is read, however long the log is.
  std::FILE* f = platform::OpenRegularForReading(p.c_str(), static_cast<std::size_t>(-1));
  if (!f) return std::nullopt;
  std::fclose(f);
  return p;
}

// The first line of a log; nullopt when no line can be read. It is compared
// with a heading, so a longer line is read no further than a bound.
std::optional<std::string> FirstLine(const fs::path& p) {
  std::FILE* f = platform::OpenRegularForReading(p.c_str(), static_cast<std::size_t>(-1));
  if (!f) return std::nullopt;
  std::string line;
  int c = std::fgetc(f);
  const bool any = c != EOF;
  for (; c != EOF && c != '\n' && line.size() < 4096; c = std::fgetc(f)) line.push_back(static_cast<char>(c));
  std::fclose(f);
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void SetImage(forms::TreeView& tree, const std::string& key, const char* image, const char* selected = nullptr) {
  if (forms::Node* n = tree.Find(key)) {
    n->Image = image;
    if (selected) n->SelectedImage = selected;
  }
}

}  // namespace

PrjProgress::PrjProgress() : Form("prj_progress") {
  // Set first: the timer set up below loads the window.
  LoadEvent += [this] { appservices::CentreOnScreen(*this); };
  Caption = "Code Generation Status";
  t_content.Caption = "Jobs currently processed by the Generator:";
  com_refresh.Caption = "&Refresh";
  com_close.Caption = "&Close";
  com_helpF1.Caption = "He&lp";
  included_dm.SetContainer(&pan_included_dm);
  dm_cand.SetContainer(&pan_dm_cand);
  // The candidates stand outside the window's visible area.
  Width = 6500;
  Height = 4000;
  pan_dm_cand.Left = 9000;
  // While the window is shown its job check runs every two seconds; hidden,
  // it waits for the next showing or Refresh, so that no message comes out
  // of nowhere.
  timer_check.SetInterval(2000);
  timer_check.SetEnabled(false);
  Activate += [this] {
    if (included_dm.ListCount() == 0) return appservices::SetStatusText(kNoJobs);
    timer_check.SetEnabled(true);
    CheckJobs();
  };
  com_refresh.Click += [this] {
    if (included_dm.ListCount() == 0) return appservices::SetStatusText(kNoJobs);
    CheckJobs();
  };
  com_close.Click += [this] {
    if (included_dm.ListCount() > 0 || dm_cand.ListCount() > 0)
      Hide();
    else
      Unload();
  };
  included_dm.Click += [this] { included_dm.SetListIndex(-1); };
  included_dm.DblClick += [this] { included_dm.SetListIndex(-1); };
  timer_check.TimerEvent += [this] {
    if (Visible()) CheckJobs();
  };
  appservices::WireHelpKeys(*this, com_helpF1, com_close, "cre_status");
}

void PrjProgress::RemoveCandidate(const std::string& module) {
  for (int i = 0; i < dm_cand.ListCount(); ++i)
    if (dm_cand.List(i) == module) return dm_cand.RemoveItem(i);
}

void PrjProgress::CheckJobs() {
  const BuilderDirectories dirs = Directories();
  const bool web = gVsClientKind == "VBS20";
  std::vector<std::string> finished_web;
  std::vector<std::string> jobs;
  for (int i = 0; i < included_dm.ListCount(); ++i) jobs.push_back(included_dm.List(i));
  const bool running = !jobs.empty() && GeneratorRunning();
  std::string overall;
  for (const std::string& entry : jobs) {
    const bool dictionary = entry.find(kDictionaryJob) != std::string::npos;
    const auto marker = entry.find(kModuleJobMarker);
    if (!dictionary && (marker == std::string::npos || marker == 0)) continue;
    std::string short_name, log, head;
    if (dictionary) {
      log = dirs.project + "\\" + appservices::gVsProject + "C.LOG";
      head = "Errors during Code Generation of Dictionary OLE Server.";
    } else {
      short_name = ShortNameOf(entry.substr(0, marker));
      log = dirs.modules + "\\" + short_name + "C.LOG";
      head = "Errors during Code Generation of Design Module " + short_name + ".";
    }
    bool good = true;
    const auto file = OpenableLog(log);
    if (!file) {
      if (running) continue;
      forms::MsgBox(head + "\r\nUnable to open log file " + log, forms::vbOKOnly, design::gVsAppTitle);
      good = false;
    } else {
      const auto first = FirstLine(*file);
      if (!first) {
        forms::MsgBox(head + "\r\nError when trying to read log file " + log, forms::vbOKOnly, design::gVsAppTitle);
        good = false;
      } else if (*first == "Errors during Code Generation.") {
        forms::MsgBox(head + "\r\nCheck log file " + log, forms::vbOKOnly, design::gVsAppTitle);
        good = false;
      }
    }
    if (!good) overall = "N";
    else if (overall.empty()) overall = "Y";
    for (int i = included_dm.ListCount() - 1; i >= 0; --i)
      if (included_dm.List(i) == entry) {
        included_dm.RemoveItem(i);
        appservices::SetStatusText("Background Processing finished for " + entry);
      }
    if (!dictionary) {
      auto& design_win = project_manager::design_tviews();
      auto& tree = design_win.tree_generate;
      forms::Node* node = nullptr;
      for (int i = 1; i <= tree.Count(); ++i)
        if (platform::ToUpperAscii(tree.Item(i).Text) == platform::ToUpperAscii(short_name)) {
          node = &tree.Item(i);
          break;
        }
      if (!good) {
        if (node) {
          node->Image = "MODULE";
          node->SelectedImage = "MOD_SELECTED";
        }
      } else {
        if (web) finished_web.push_back(platform::ToUpperAscii(short_name));
        if (node) tree.Remove(node->Key());
        SetImage(design_win.tree_design, "DM Modules#MakeDLL", "MAKE_DLL_ALERT");
      }
    } else {
      auto& dict = dictionary_manager::dict_tviews();
      if (!good) {
        SetImage(dict.tree_dictdll, "OLETables#", "TABLE_ALTERED");
      } else {
        forms::MsgBox(
            "You have now code generated the Dictionary OLE Server object.\r\n\r\nDon't forget to make the "
            "Dictionary DLL file before you open Visual Basic.",
            forms::vbInformation, design::gVsAppTitle);
        SetImage(dict.tree_dictdll, "OLETables#", "TABLE");
        dict.WriteDictGen("DictionaryObjectGenerated");
      }
    }
  }
  if (included_dm.ListCount() == 0) {
    appservices::SetStatusText(kNoJobs);
    timer_check.SetEnabled(false);
  }
  if (overall == "Y") forms::MsgBox("Code Generation finished successfully.", forms::vbOKOnly, design::gVsAppTitle);
  if (web && !finished_web.empty()) project_manager::design_tviews().UpdateALXFile(finished_web, "ALL");
  // The guided tour waits in this window for its one generation.
  guide::TourState* tour = guide::RunningTour();
  if (tour && tour->CodeGeneration == guide::kCodeGenRequested && !overall.empty()) {
    tour->CodeGeneration = overall == "Y" ? "Success" : "Failure";
    timer_check.SetEnabled(false);
    if (Visible()) Hide();
  }
}

PrjProgress& prj_progress() {
  std::unique_ptr<PrjProgress>& window = Window();
  if (!window) window = std::make_unique<PrjProgress>();
  // Reaching the lists loads the window, as it does for a form's controls.
  if (!window->Loaded()) window->Load();
  return *window;
}

void ResetPrjProgress() { Window().reset(); }

}  // namespace project_files
