// The guided tour's look at what an earlier run left behind (first
// activation) and the reset of the demo environment.
//
// The reset deletes files only inside the demo dataset's own folder (the
// folder that holds its project directory and its database directory
// DBASE), only of the kinds that the tour and the generator create there,
// and refuses to run on any other dataset or on directories that lie
// elsewhere.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/start_aid.h"
#include "design/builder/guide/tour_window.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/project_paths.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/utility/shell/demo_dataset.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/tree.h"

namespace guide {

namespace fs = std::filesystem;
namespace forms = platform::forms;

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kQuote[] = "\"";

fs::path Native(const std::string& windows_path) {
  return platform::ResolvePathNoCase(platform::FromWindowsPath(windows_path));
}
bool Exists(const std::string& windows_path) {
  std::error_code ec;
  return fs::is_regular_file(Native(windows_path), ec);
}
bool Search(const std::string& file, const std::string& text) {
  std::string value, result;
  project_files::WOLK_EditTextFile("N", file, file, file, "ONE", "SEARCH_INFO", text, "", value, result);
  return result == "Y";
}
void Warn(const std::string& text) {
  forms::Beep();
  forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle);
}
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}
// The regular files of a directory, by name order.
std::vector<fs::path> FilesOf(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) out.push_back(it->path());
  std::sort(out.begin(), out.end());
  return out;
}
// Files of the modules directory that the generator and the tour write:
// generated Visual Basic, web and server sources, requests, logs and the
// tour's work files.
bool GeneratedKind(const fs::path& p) {
  static const char* const kKinds[] = {".FRM", ".FRX", ".BAS", ".CLS", ".ALX", ".HTM", ".HTML", ".GEN",
                                       ".LOG", ".TMP", ".C",   ".H",   ".COB", ".CBL", ".SQL", ".TXT"};
  const std::string ext = Upper(p.extension().string());
  for (const char* k : kKinds)
    if (ext == k) return true;
  return false;
}
// The path `inner` lies inside `outer` (both existing or not, compared as
// written after normalising).
bool Inside(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(inner, ec);
  if (ec) return false;
  const fs::path b = fs::weakly_canonical(outer, ec);
  if (ec) return false;
  const fs::path rel = a.lexically_relative(b);
  return !rel.empty() && rel != "." && *rel.begin() != "..";
}

}  // namespace

std::string GuidedTour::FindDemoProject(const std::string& kind) {
  auto& tree = project_manager::design_tviews().tree_avail_proj;
  const std::string branch = kind == "ClientOnly" ? "Av Projects#ClientOnly" : "Av Projects#ServerOnly";
  forms::Node* node = tree.Find(branch);
  if (!node || !node->Child()) return {};
  return node->Child()->FirstSibling()->Tag;
}

void GuidedTour::CountDesignModules(const std::string& kind, int& count) {
  std::string sql = "SELECT module_name FROM  qvd_screen_general WHERE ";
  if (kind == "ClientOnly")
    sql += "first_panel = 'CO'";
  else if (kind == "ServerOnly")
    sql += "first_panel = 'SO'";
  design::ODBC_stmtSetMaxRows(count_stmt_, 35);
  design::ResultArray rows;
  const int rc = design::ODBC_execSQL(count_stmt_, sql, rows);
  if (rc == 0 || rc == 100) {
    design::ODBC_rollback();
    count = std::max(0, rows.UpperRow());
    return;
  }
  design::ODBC_describeError(count_stmt_);
  design::ODBC_rollback();
  forms::MsgBox(std::string("Error while trying to find Design Modules in the Design Database.") + kCrLf +
                    appservices::WOLK_SrvErrorText(),
                forms::vbExclamation, design::gVsAppTitle);
}

void GuidedTour::FirstActivation() {
  if (!first_activation_) return;
  first_activation_ = false;
  const std::string& proj = mainwindow::gVsProjectDirectory;
  const std::string& modules = mainwindow::gVsModulesDirectory;
  const std::string& exe = mainwindow::gVsProjectExeDirectory;
  // Defaults.
  state.UseMTS = false;
  state.VBVersion.clear();
  state.ClientType = "VB";
  opt_vb_client.SetValue(true);
  chk_use_mts.SetValue(forms::vbUnchecked);
  chk_use_adc.SetValue(forms::vbUnchecked);
  chk_use_adc.SetEnabled(false);
  http_path.SetEnabled(false);
  t_http_path.SetEnabled(false);

  const std::string dict_dll = exe + "\\" + Upper(design::gVsDataset) + "Y.DLL";
  if (!Exists(dict_dll)) {
    Paint({"w_depl_clidictdll", "w_depl_srvdictdll"}, kTourGrey);
    SetActivity("Red", client_status_, com_test_run.Enabled());
    state.ServerProject.clear();
    state.ClientProject.clear();
    state.ProjectType.clear();
    Warn("Required DLL file " + dict_dll + kCrLf + "for the Dictionary object not found.");
    ShowWelcome();
    return;
  }
  Paint({"w_depl_clidictdll", "w_depl_srvdictdll"}, kTourGreen);

  // Server project.
  state.ServerProject = FindDemoProject("ServerOnly");
  if (!state.ServerProject.empty()) {
    const std::string& p = state.ServerProject;
    state.ProjectType = "ServerOnly";
    if (Search(proj + "\\" + p + "M.VBP", std::string("CondComp=") + kQuote + "gCCvUseMTS = 1" + kQuote)) {
      state.UseMTS = true;
      Paint({"w_depl_mts", "w_depl_mts2"}, kTourGreen);
    }
    const std::string frm = proj + "\\" + p + "M.FRM";
    if (Search(frm, std::string("Const CurrVBversion = ") + kQuote + "VB432" + kQuote))
      state.VBVersion = "VB432";
    else if (Search(frm, std::string("Const CurrVBversion = ") + kQuote + "VB5" + kQuote))
      state.VBVersion = "VB5";
    std::string output = exe + "\\" + p + "M.DLL";
    if (!Exists(output) && !state.UseMTS) output = exe + "\\" + p + "M.EXE";
    if (Exists(output)) {
      DiagramShape("w_depl_srvdll").FillColor = kTourGreen;
      SetActivity("Green", "Yellow", com_test_run.Enabled());
    }
  }

  // Client project.
  state.ClientProject = FindDemoProject("ClientOnly");
  if (!state.ClientProject.empty()) {
    const std::string& p = state.ClientProject;
    state.ProjectType = "ClientOnly";
    if (Search(proj + "\\" + p + "M.FRM", std::string("Const CurrVBversion = ") + kQuote + "VBS20" + kQuote))
      state.ClientType = "WEB";
    bool built = false;
    if (state.ClientType != "VB") {
      for (const fs::path& f : FilesOf(Native(modules)))
        if (Upper(f.extension().string()) == ".HTM") built = true;
    } else {
      built = Exists(exe + "\\" + p + "M.EXE");
    }
    if (built) {
      DiagramShape("w_depl_cliexe").FillColor = kTourGreen;
      SetActivity(server_status_, "Green", true);
    }
  }

  // Web options.
  {
    std::error_code ec;
    const fs::path dir = Native(modules);
    for (const fs::path& f : FilesOf(dir))
      if (Upper(f.filename().string()) == "MTABMAIN.ALX") fs::remove(f, ec);
    for (const fs::path& f : FilesOf(dir)) {
      if (Upper(f.extension().string()) != ".ALX") continue;
      const std::string file = f.string();
      if (Search(file, "Const gCbUseADC = True")) {
        chk_use_adc.SetValue(forms::vbChecked);
        chk_use_adc.SetEnabled(true);
        http_path.SetEnabled(true);
        t_http_path.SetEnabled(true);
        std::string value, result;
        project_files::WOLK_EditTextFile("N", file, file, file, "ONE", "GET_INFO_EOL",
                                         std::string("Const gCsHttpPath = ") + kQuote, "", value, result);
        if (result == "Y") http_path.SetText(value.substr(0, value.find('"')));
      }
      break;
    }
  }

  // An existing application with particular options.
  if (!state.VBVersion.empty() || state.UseMTS || state.ClientType != "VB" ||
      chk_use_adc.Value() == forms::vbChecked) {
    const bool adc = chk_use_adc.Value() == forms::vbChecked;
    const bool mts = state.UseMTS;
    std::string q = std::string("An existing Demo application has been found, set up with the options:") + kCrLf +
                    kCrLf;
    if (state.ClientType != "VB") {
      opt_vb_web.SetValue(true);
      q += std::string("- Web Client") + kCrLf;
    } else {
      q += std::string("- VB Client") + kCrLf;
    }
    if (mts) {
      chk_use_mts.SetValue(forms::vbChecked);
      q += std::string("- MTS is used") + kCrLf;
    } else {
      q += std::string("- MTS is not used") + kCrLf;
    }
    if (adc) {
      // The option clicks above follow the options; the ADC box found
      // checked stays so.
      chk_use_adc.SetValue(forms::vbChecked);
      q += std::string("- ADC is used") + kCrLf;
    } else if (state.ClientType != "VB") {
      q += std::string("- ADC is not used") + kCrLf;
    }
    q += std::string(kCrLf) + "These options can not be altered unless you initialize (reset) the Demo environment." +
         kCrLf + kCrLf + "Do you want the Demo environment to be initialized now?";
    if (forms::MsgBox(q, forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) == forms::vbYes) {
      InitializeDemo();
      return;
    }
    opt_vb_client.SetEnabled(false);
    opt_vb_web.SetEnabled(false);
    chk_use_mts.SetEnabled(false);
    chk_use_adc.SetEnabled(false);
    http_path.SetEnabled(false);
    t_http_path.SetEnabled(false);
  }
  ShowWelcome();
}

// ---- the reset -------------------------------------------------------------

void GuidedTour::InitializeDemo() {
  const std::string& proj = mainwindow::gVsProjectDirectory;
  const std::string& modules = mainwindow::gVsModulesDirectory;
  const std::string& exe = mainwindow::gVsProjectExeDirectory;
  // The database directory: the project directory up to its "\PROJ",
  // then "DBASE".
  const std::string db = utility::DatabaseDirectory(proj);
  // The demo's own folder: the one that holds the database directory.
  const fs::path demo_root = db == "DBASE" ? fs::path() : Native(db).parent_path();

  // Only the demo dataset, only its own folder.
  {
    std::string why;
    std::error_code ec;
    if (Upper(design::gVsDataset) != appservices::kDemoDataset)
      why = "the signed-in dataset is not the demo dataset " + std::string(appservices::kDemoDataset);
    else if (demo_root.empty() || !fs::is_directory(demo_root, ec))
      why = "the project directory " + proj + " does not lie in a demo folder";
    else if (!Exists(db + "\\NEWORIG.MDB"))
      why = "the original design database " + db + "\\NEWORIG.MDB is missing";
    else if (!Inside(Native(modules), demo_root) || !Inside(Native(exe), demo_root))
      why = "the modules or EXE directory does not lie in the demo folder " + demo_root.string();
    if (!why.empty()) {
      Warn("The Demo environment can not be initialized: " + why + ".");
      return;
    }
  }

  std::vector<fs::path> generated;
  for (const fs::path& f : FilesOf(Native(modules)))
    if (GeneratedKind(f)) generated.push_back(f);

  const bool server_exe = ServerIsExe();
  std::string q = std::string("The following actions will be performed:") + kCrLf;
  if (!state.ServerProject.empty())
    q += std::string(kCrLf) +
         (server_exe ? "- Delete the project files and EXE file for Server project "
                     : "- Delete the project files and DLL file for Server project ") +
         state.ServerProject + ".";
  if (!state.ClientProject.empty())
    q += std::string(kCrLf) +
         (state.ClientType != "VB" ? "- Delete the project files for Client project "
                                   : "- Delete the project files and EXE file for Client project ") +
         state.ClientProject + ".";
  if (!generated.empty())
    q += std::string(kCrLf) + "- Delete all generated source code files for created Design Modules.";
  q += std::string(kCrLf) + "- Reset the Design Database to its original state (removal of the Design Modules)." +
       kCrLf + kCrLf + "Continue?";
  if (forms::MsgBox(q, forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) != forms::vbYes) return;

  bool ok = true;
  auto fail = [&](const std::string& text) {
    Warn(text);
    ok = false;
  };
  auto error_number = [](const std::error_code& ec) { return std::to_string(ec.value()); };

  // Generated sources.
  for (const fs::path& f : generated) {
    std::error_code ec;
    if (!fs::remove(f, ec) && ec) {
      fail("Error " + error_number(ec) + " during delete of generated source code files in directory " + kCrLf +
           modules + ".");
      break;
    }
  }

  auto delete_project = [&](const std::string& branch, const std::string& name) {
    auto& manager = project_manager::design_tviews();
    if (forms::Node* node = manager.tree_avail_proj.Find(branch + "#" + name))
      manager.tree_avail_proj.SetSelectedItem(node);
    forms::DoEvents();
    manager.PopupAction("DEL_PROJECT");
  };

  // Server project.
  if (ok && !state.ServerProject.empty()) {
    const std::string& p = state.ServerProject;
    const std::string output = exe + "\\" + p + (server_exe ? "M.EXE" : "M.DLL");
    if (Exists(output)) {
      std::error_code ec;
      if (!fs::remove(Native(output), ec) && ec)
        fail("Error " + error_number(ec) +
             (server_exe ? " during delete of Server EXE file " : " during delete of Server DLL file ") + kCrLf +
             output);
      for (const std::string& f : {exe + "\\" + p + "M.EXP", exe + "\\" + p + "M.LIB", proj + "\\" + p + "N.VBP"})
        if (Exists(f)) fs::remove(Native(f), ec);
    }
    if (ok) {
      delete_project("Av Projects#ServerOnly", p);
      if (!FindDemoProject("ServerOnly").empty()) {
        fail("Error during delete of Server project " + p + ".");
      } else {
        state.ServerProject.clear();
        state.ProjectType.clear();
      }
    }
  }

  // Client project.
  if (ok && !state.ClientProject.empty()) {
    const std::string& p = state.ClientProject;
    const std::string output = exe + "\\" + p + "M.EXE";
    if (state.ClientType == "VB" && Exists(output)) {
      std::error_code ec;
      if (!fs::remove(Native(output), ec) && ec)
        fail("Error " + error_number(ec) + " during delete of Client EXE file " + kCrLf + output);
    }
    if (ok) {
      delete_project("Av Projects#ClientOnly", p);
      if (!FindDemoProject("ClientOnly").empty()) {
        fail("Error during delete of Client project " + p + ".");
      } else {
        state.ClientProject.clear();
        state.ProjectType.clear();
      }
    }
  }

  // Logout, swap the design database, login again.
  if (ok && appservices::WOLK_SrvLogout() != 0)
    fail(std::string("Call to WOLK_SrvLogout Failed") + kCrLf + appservices::WOLK_SrvErrorText());
  const std::string mdb = db + "\\KIVROD.MDB", tmp = db + "\\KIVROD.TMP", orig = db + "\\NEWORIG.MDB",
                    ldb = db + "\\KIVROD.LDB";
  auto copy = [&](const std::string& from, const std::string& to) {
    std::error_code ec;
    errno = 0;
    if (!project_files::CopyFileOver(from, to)) ec.assign(errno ? errno : EIO, std::generic_category());
    if (ec) fail("Error " + error_number(ec) + " when copying " + from + " to " + to + ".");
  };
  auto remove = [&](const std::string& file) {
    std::error_code ec;
    if (!fs::remove(Native(file), ec) && ec) fail("Error " + error_number(ec) + " during delete of " + file + ".");
  };
  if (ok) copy(mdb, tmp);
  if (ok) remove(mdb);
  if (ok) {
    copy(orig, mdb);
    // The design database that the original could not replace comes back
    // from its copy: a failed reset never leaves the dataset without it.
    std::error_code ec;
    if (!ok) fs::rename(Native(tmp), Native(mdb), ec);
  }
  if (ok) remove(tmp);
  if (ok && Exists(ldb)) remove(ldb);
  if (ok) {
    std::string user = appservices::DemoUserName(), password = appservices::DemoPassword();
    if (appservices::WOLK_SrvLogin("", user, password) != 0)
      fail(std::string("Call to WOLK_SrvLogin Failed") + kCrLf + appservices::WOLK_SrvErrorText());
  }

  if (!ok) {
    forms::MsgBox(std::string("Initialization of created Demo application has failed.") + kCrLf + kCrLf +
                      "The PRAVIK Demo Tour will be terminated.",
                  forms::vbInformation, design::gVsAppTitle);
    frame_first.SetVisible(false);
    frame_welcome.SetVisible(false);
    frame_exit.SetVisible(true);
    frame_exit.ZOrder();
    return;
  }
  forms::MsgBox("Initialization done.", forms::vbInformation, design::gVsAppTitle);
  SetActivity("Yellow", "Red", false);
  ResetDevelopment();
  ResetDeployment();
  SetOptionsEnabled(true);
  ShowWelcome();
}

}  // namespace guide
