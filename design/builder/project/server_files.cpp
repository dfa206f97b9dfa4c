#include "design/builder/project/server_files.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/project/file_steps.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/project_settings.h"
#include "design/common/text_services.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"

namespace project {

namespace forms = platform::forms;
using platform::ToLowerAscii;
using platform::ToUpperAscii;

namespace {

enum class Family { None, Qyp01, Qyx01, Ntx12, Txx02 };

Family FamilyOf(int index) {
  switch (index) {
    case 0: return Family::Qyp01;
    case 1: case 2: return Family::Qyx01;
    case 3: case 4: return Family::Ntx12;
    case 5: case 6: return Family::Txx02;
    default: return Family::None;
  }
}

std::string Region(const std::string& word, bool end) {
  return end ? "(* _.." + word + "_ *)" : "(* _" + word + ".._ *)";
}

// One edit of a server file after its header edit.
struct Step {
  std::string command;  // "REPL_STRING" (scope ALL), "REPL_ENDOF_LINE" (ONE), "DELETE_BETWEEN" (ALL)
  std::string search;
  std::string value;
  std::string end;
  int progress = -1;
  bool white = false;     // the indicator's text turns white before it
  bool advisory = false;  // its result does not stop the chain
};

Step Put(std::string search, std::string value, int progress = -1) {
  return Step{"REPL_STRING", std::move(search), std::move(value), "", progress};
}
Step Twice(std::string search, std::string value) {
  Step s = Put(std::move(search), std::move(value));
  s.advisory = true;
  return s;
}
Step TpLine(const std::string& env, int progress = -1) {
  return Step{"REPL_ENDOF_LINE", "TPEnvironment=", env, "", progress};
}
Step Empty(const std::string& word, int progress = -1) {
  return Step{"DELETE_BETWEEN", Region(word, false), "", Region(word, true), progress};
}

// One file of a set: the header edit from the template, the chained edits
// whose failure fails the file, and the edits after the check.
struct ServerFile {
  std::string target;
  std::string templ;
  std::string header_command;  // "REPL_LINE", "REPL_STRING" or "DELETE_BETWEEN"
  std::string header_search;
  std::string header_value;
  std::string header_end;
  int progress = -1;
  bool white = false;
  std::vector<Step> chained;
  std::vector<Step> after;
  bool declarations = false;  // only "I" and "O" of its header edit stop the run
};

std::string WorkFile(const std::string& target) {
  const auto dot = target.rfind('.');
  const std::string stem = dot == std::string::npos ? target : target.substr(0, dot);
  const bool lower = dot != std::string::npos && target.substr(dot) == ToLowerAscii(target.substr(dot));
  return stem + (lower ? ".tmp" : ".TMP");
}

std::string FileName(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

void Fail(const std::string& text) {
  forms::Screen().SetMousePointer(forms::vbDefault);
  Exclaim(text);
  appservices::HideProgress();
}

std::string RunStep(const ServerFile& f, const std::string& work, const Step& s) {
  if (s.white) ProgressWhite();
  if (s.progress >= 0) Progress(s.progress);
  const std::string scope = s.command == "REPL_ENDOF_LINE" ? "ONE" : "ALL";
  return Edit("Y", f.target, work, f.target, scope, s.command, s.search, s.end, s.value);
}

// Makes the file from its template with the header edit, after removing an
// old file and work file; false, after the message, when the template is
// missing or the file cannot be made (the run stops), else the edit's
// result in `r`.
bool HeaderEdit(const ServerFile& f, const std::string& work, std::string& r) {
  RemoveFile(f.target);
  RemoveFile(work);
  r = Edit("N", f.templ, work, f.target, "ONE", f.header_command, f.header_search, f.header_end, f.header_value);
  if (r == "I") {
    Fail("File " + f.templ + " not found, project not defined.");
    return false;
  }
  if (r == "O") {
    Fail("File " + f.target + " could not be created, project not defined.");
    return false;
  }
  return true;
}

// Writes one file; false when the run must stop (after its message).
bool WriteServerFile(const ServerFile& f) {
  const std::string work = WorkFile(f.target);
  appservices::SetStatusText("Creating file " + f.target + "...");
  if (f.white) ProgressWhite();
  if (f.progress >= 0) Progress(f.progress);
  std::string r;
  if (!HeaderEdit(f, work, r)) return false;
  if (f.declarations) return true;
  std::string failed = f.header_search;
  for (const Step& s : f.chained) {
    if (r != "Y") break;
    failed = s.search;
    r = RunStep(f, work, s);
    if (s.advisory) r = "Y";
  }
  if (r != "Y") {
    RemoveFile(f.target);
    RemoveFile(work);
    Fail("Error while editing file " + f.target + "." + kCrLf + "String '" + failed + "' not found." + kCrLf +
         "Project not defined.");
    return false;
  }
  for (const Step& s : f.after) RunStep(f, work, s);
  return true;
}

struct Names {
  bool long_names = false;
  std::string pd, sd, pt;
  std::string S(Role role) const { return ServerFileSuffix(role, long_names); }
};

Names CurrentNames() {
  const project_files::BuilderDirectories dirs = project_files::Directories();
  return Names{dirs.tp_long_names == "Y", dirs.project, dirs.server, dirs.project_template};
}

std::string Dataset() { return ToUpperAscii(platform::Trim(design::gVsDataset)); }

// The dataset's setup file of environment `index`, made when missing.
// False when the run must stop.
bool MakeDatasetSetupFile(int index, const std::string& tp_env, const Names& n) {
  const Family family = FamilyOf(index);
  const std::string d = Dataset();
  const std::string suffix = n.S(Role::Setup);
  ServerFile f;
  std::string extra;
  switch (family) {
    case Family::Qyp01:
    case Family::Qyx01:
      f.target = n.pd + "\\" + d + suffix + ".COM";
      f.templ = n.pt + (family == Family::Qyp01 ? "\\BBLOCK\\QYP01_DT.COM" : "\\BBLOCK\\QYX01_DT.COM");
      f.header_command = "REPL_LINE";
      f.header_search = "!_Z_DATASET_SETUP_Z_";
      f.header_value = "$!    " + d + suffix + ".COM     DATASET SETUP";
      extra = std::string(kCrLf) + "You need to edit this file to contain the correct settings for your environment "
                                   "variables.";
      break;
    case Family::Ntx12:
      f.target = n.pd + "\\" + d + suffix + ".BAT";
      f.templ = n.pt + "\\BBLOCK\\NTX12_DT.BAT";
      f.header_command = "REPL_LINE";
      f.header_search = "rem _Z_DATASET_SETUP_Z_";
      f.header_value = "rem   " + d + suffix + ".BAT     DATASET SETUP";
      break;
    case Family::Txx02:
      f.target = ToLowerAscii(n.pd + "\\" + d + suffix + ".csh");
      f.templ = n.pt + "\\BBLOCK\\TXX02_DT.CSH";
      f.header_command = "REPL_STRING";
      f.header_search = "_Z_DATASET_SETUP_Z_";
      f.header_value = FileName(f.target) + "     DATASET SETUP";
      break;
    case Family::None:
      return true;
  }
  if (CanOpen(f.target)) return true;
  Inform("This is the first project defined for Dataset '" + d + "'." + kCrLf + kCrLf + "A Dataset Setup file '" +
         f.target + "' will be created." + extra);
  const std::string work = WorkFile(f.target);
  std::string r;
  if (!HeaderEdit(f, work, r)) return false;
  if (r != "Y") return true;  // no marker: no setup file, the project's files come all the same
  if (RunStep(f, work, TpLine(tp_env)) == "Y" && family == Family::Ntx12) {
    const project_files::BuilderDirectories dirs = project_files::Directories();
    if (RunStep(f, work, Put("Z_SOURCE_DIR_Z", dirs.server)) == "Y") RunStep(f, work, Put("Z_VBEXE_DIR_Z", dirs.exe));
  }
  return true;
}

std::string Header(const std::string& prefix, const std::string& target, const std::string& title) {
  return prefix + FileName(target) + "     " + title;
}

std::string DeclarationsTemplate(const Names& n, const std::string& version) {
  if (version == "VB432" || version == "VB5") return n.pt + "\\PELXXP\\" + version + "\\TPXP_LIB.BAS";
  return n.pt + "\\PELXXP\\TPXP_LIB.BAS";
}

ServerFile Declarations(const std::string& target, const Names& n, const std::string& version, int progress) {
  ServerFile f;
  f.target = target;
  f.templ = DeclarationsTemplate(n, version);
  f.header_command = "DELETE_BETWEEN";
  f.header_search = Region("Zdeclare_dll", false);
  f.header_end = Region("Zdeclare_dll", true);
  f.progress = progress;
  f.declarations = true;
  return f;
}

// The .STD group and task definitions shared by the TP monitor for UNIX
// and NT: (role, template code, marker, title, regions).
struct StdFile {
  Role role;
  const char* code;
  const char* marker;
  const char* title;
  std::vector<std::string> regions;
};
const std::vector<StdFile>& StdFiles() {
  static const std::vector<StdFile> files = {
      {Role::Task0Group, "0G", "!_Z_TASK0_GROUP_Z_", "TASK0 GROUP", {"ZINCLUDE_WKSP", "ZTASKS"}},
      {Role::Task0Tasks, "0D", "!_Z_DEF_0TASKS_Z_", "DEFINITION OF TASKS IN THE TASK0 GROUP",
       {"ZINCLUDE_WKSP", "ZTASK_DEFINITIONS"}},
      {Role::TaskGroup, "TG", "!_Z_TASK_GROUP_Z_", "TASK GROUP", {"ZINCLUDE_WKSP", "ZTASKS"}},
      {Role::ProcGroup, "PG", "!_Z_PROCESSING_GROUP_Z_", "PROCESSING GROUP",
       {"ZINCLUDE_WKSP", "ZRPROC_PROCEDURES", "ZWPROC_PROCEDURES"}}};
  return files;
}

// The four .STD files of `env` ("QYX01", "TXX02", "NTX12") with the
// progress values of their chained and after steps.
std::vector<ServerFile> GroupDefinitions(const std::string& env, const std::string& name, const std::string& project,
                                         const Names& n, bool lower, const int (&chain_at)[4], const int (&after_at)[4]) {
  std::vector<ServerFile> out;
  auto case_of = [lower](const std::string& s) { return lower ? ToLowerAscii(s) : s; };
  int k = 0;
  for (const StdFile& s : StdFiles()) {
    ServerFile f;
    f.target = case_of(n.sd + "\\" + name + n.S(s.role) + ".STD");
    f.templ = n.pt + "\\BBLOCK\\" + env + "_" + s.code + ".STD";
    f.header_command = "REPL_LINE";
    f.header_search = s.marker;
    f.header_value = Header("!    ", f.target, s.title);
    f.chained.push_back(Put("Z_PROJECT_NAME_Z", case_of(project), chain_at[k]));
    if (s.role == Role::Task0Tasks) {
      f.chained.push_back(Put("Z_TASK0_GRP_SUFFIX_Z", case_of(n.S(Role::Task0Group))));
      f.chained.push_back(Put("Z_SUFFIX_Z", case_of(n.S(Role::TaskGroup))));
    }
    bool first = true;
    for (const std::string& region : s.regions) {
      f.after.push_back(Empty(region, first ? after_at[k] : -1));
      first = false;
    }
    out.push_back(std::move(f));
    ++k;
  }
  return out;
}

void ShowSummary(const std::vector<std::pair<std::string, std::string>>& plain,
                 const std::vector<std::pair<std::string, std::string>>& uuid) {
  std::string text = std::string("A set of Server Command files will be created.") + kCrLf + kCrLf +
                     "You normally don't need to edit the following files:";
  for (const auto& [label, path] : plain) text += kCrLf + label + path + "'.";
  text += std::string(kCrLf) + kCrLf + "You need to edit the following files to contain the correct UUID setting:";
  for (const auto& [label, path] : uuid) text += kCrLf + label + path + "'.";
  Inform(text);
}

// The QYX01 and TXX02 sets.
std::vector<ServerFile> TpxpSet(bool txx02, const std::string& project_in, const std::string& tp_env,
                                const std::string& version, const Names& n,
                                std::vector<std::pair<std::string, std::string>>& plain,
                                std::vector<std::pair<std::string, std::string>>& uuid) {
  const std::string env = txx02 ? "TXX02" : "QYX01";
  auto lc = [txx02](const std::string& s) { return txx02 ? ToLowerAscii(s) : s; };
  const std::string project = txx02 ? ToLowerAscii(project_in) : project_in;
  const std::string name = txx02 ? project : ToUpperAscii(project_in);
  const std::string dataset = lc(Dataset());
  const std::string ext = txx02 ? ".csh" : ".COM";
  auto target = [&](const std::string& dir, Role role, const std::string& e) {
    return lc(dir + "\\" + name + n.S(role) + e);
  };
  auto script = [&](Role role, const char* code, const char* marker, const char* title) {
    ServerFile f;
    f.target = target(n.pd, role, ext);
    f.templ = n.pt + "\\BBLOCK\\" + env + "_" + code + (txx02 ? ".CSH" : ".COM");
    if (txx02) {
      f.header_command = "REPL_STRING";
      f.header_search = std::string("_Z_") + marker + "_Z_";
      f.header_value = Header("", f.target, title);
    } else {
      f.header_command = "REPL_LINE";
      f.header_search = std::string("!_Z_") + marker + "_Z_";
      f.header_value = Header("$!    ", f.target, title);
    }
    return f;
  };
  std::vector<ServerFile> set;
  ServerFile setup = script(Role::Setup, "PS", "PROJECT_SETUP", "PROJECT SETUP");
  setup.chained = {TpLine(tp_env, 5)};
  setup.after = {Put("Z_PROJECT_NAME_Z", project, 10)};
  set.push_back(setup);
  const std::tuple<Role, const char*, const char*, const char*, int> commands[] = {
      {Role::Create, "CS", "CREATE_SERVERS", "CREATE SERVERS", 15},
      {Role::Delete, "DS", "DELETE_SERVERS", "DELETE SERVERS", 25},
      {Role::Start, "AS", "START_SERVERS", "START SERVERS", 35},
      {Role::Stop, "SS", "STOP_SERVERS", "STOP SERVERS", 45}};
  for (auto [role, code, marker, title, at] : commands) {
    ServerFile f = script(role, code, marker, title);
    if (!txx02) {
      f.chained = {Put("Z_DATASET_NAME_Z", dataset, at), Put("Z_SUFFIX_Z", n.S(Role::Setup))};
      f.after = {Put("Z_PROJECT_NAME_Z", project, at + 5)};
      if (role == Role::Stop) f.after.front().white = true;
    }
    set.push_back(f);
  }
  if (txx02) {
    const std::tuple<Role, const char*, const char*, const char*, int> builds[] = {
        {Role::BuildDebug, "DB", "BUILD_DEBUG", "BUILD WITH DEBUG", 15},
        {Role::BuildNoDebug, "ND", "BUILD_NODEBUG", "BUILD WITH NO DEBUG", 25}};
    for (auto [role, code, marker, title, at] : builds) {
      ServerFile f = script(role, code, marker, title);
      f.chained = {Put("Z_DATASET_NAME_Z", dataset, at), Put("Z_SUFFIX_Z", lc(n.S(Role::Setup))),
                   Put("Z_BUILDSUFFIX_Z", lc(n.S(Role::Build)))};
      f.after = {Put("Z_PROJECT_NAME_Z", project, at + 5)};
      set.push_back(f);
    }
    ServerFile make;
    make.target = target(n.sd, Role::Build, ".mak");
    make.templ = n.pt + "\\BBLOCK\\TXX02_BS.MAK";
    make.header_command = "REPL_STRING";
    make.header_search = "_Z_BUILD_SERVERS_Z_";
    make.header_value = Header("", make.target, "BUILD SERVERS");
    make.chained = {Put("Z_TASK0_SUFFIX_Z", lc(n.S(Role::Task0Group))),
                    Twice("Z_DEF_0TASKS_SUFFIX_Z", lc(n.S(Role::Task0Tasks))),
                    Put("Z_DEF_0TASKS_SUFFIX_Z", lc(n.S(Role::Task0Tasks))),
                    Put("Z_TASK_SUFFIX_Z", lc(n.S(Role::TaskGroup))),
                    Put("Z_PROC_SUFFIX_Z", lc(n.S(Role::ProcGroup))),
                    Twice("Z_PROJECT_NAME_Z", project),
                    Put("Z_PROJECT_NAME_Z", project)};
    make.chained[5].progress = 60;
    for (const char* r : {"ZMAKE_WKSP", "ZCOMPILE_WKSP", "ZTASK0_GRP_WKSP", "ZTASK0_WKSP", "ZTASK_GRP_WKSP",
                          "ZPROC_GRP_WKSP", "ZCOMPILE_TASK", "ZCOMPILE_3GL", "ZLINK_TASK", "ZLINK_READ", "ZLINK_WRITE"})
      make.after.push_back(Empty(r));
    set.push_back(make);
  } else {
    ServerFile build = script(Role::Build, "BS", "BUILD_SERVERS", "BUILD SERVERS");
    build.chained = {Put("Z_DATASET_NAME_Z", dataset, 55),
                     Put("Z_SUFFIX_Z", n.S(Role::Setup)),
                     Put("Z_TASK0_SUFFIX_Z", n.S(Role::Task0Group)),
                     Put("Z_DEF_0TASKS_SUFFIX_Z", n.S(Role::Task0Tasks)),
                     Put("Z_TASK_SUFFIX_Z", n.S(Role::TaskGroup)),
                     Put("Z_PROC_SUFFIX_Z", n.S(Role::ProcGroup)),
                     Put("Z_PROJECT_NAME_Z", project, 60)};
    for (const char* r : {"ZCOMPILE_TASK", "ZCOMPILE_WKSP", "ZCOMPILE_3GL", "ZLINK_TASK", "ZLINK_READ", "ZLINK_WRITE"})
      build.after.push_back(Empty(r));
    set.push_back(build);
  }
  const int chain_at[4] = {65, 68, 70, 80};
  const int after_at[4] = {-1, -1, 75, 85};
  for (ServerFile& f : GroupDefinitions(env, name, project, n, txx02, chain_at, after_at)) set.push_back(std::move(f));
  set.push_back(Declarations(lc(n.pd + "\\" + project + (txx02 ? "d.bas" : "D.BAS")), n, version, 90));
  ServerFile dll;
  dll.target = target(n.pd, Role::ClientDll, ".BAT");
  if (txx02) dll.target = ToLowerAscii(dll.target);
  dll.templ = n.pt + "\\BBLOCK\\" + env + "_DL.BAT";
  dll.header_command = "REPL_LINE";
  dll.header_search = "_Z_CLIENT_DLL_Z_";
  dll.header_value = Header("rem ", dll.target, "CREATE CLIENT DLL");
  if (txx02 && version != "VB432")
    dll.chained = {Put("Z_PROJECT_NAME_ZZ_TASK0_SUFFIX_Z",
                       "-D " + project + "d " + project + lc(n.S(Role::Task0Group)), 95)};
  else
    dll.chained = {Put("Z_TASK0_SUFFIX_Z", lc(n.S(Role::Task0Group)), 95)};
  dll.after = {Put("Z_PROJECT_NAME_Z", project, 100), Put("Z_PROJECT_NAME_Z", project)};
  set.push_back(dll);

  // The summary box: TXX02 shows each path under "...\proj" or "...\src".
  auto shown = [&](const std::string& path, bool server) {
    return txx02 ? std::string("...\\") + (server ? "src" : "proj") + "\\" + FileName(path) : path;
  };
  auto find = [&](Role role, const std::string& e, bool server) {
    return shown(target(server ? n.sd : n.pd, role, e), server);
  };
  plain = {{"  Project Setup file '", find(Role::Setup, ext, false)},
           {"  Create Servers, file '", find(Role::Create, ext, false)},
           {"  Delete Servers, file '", find(Role::Delete, ext, false)},
           {"  Start Servers, file '", find(Role::Start, ext, false)},
           {"  Stop Servers, file '", find(Role::Stop, ext, false)}};
  if (txx02) {
    plain.push_back({"  Build with debug, file '", find(Role::BuildDebug, ext, false)});
    plain.push_back({"  Build with no debug, file '", find(Role::BuildNoDebug, ext, false)});
    plain.push_back({"  Task0 Tasks Definition, file '", find(Role::Task0Tasks, ".STD", true)});
    plain.push_back({"  Build Servers make file '", find(Role::Build, ".mak", true)});
  } else {
    plain.push_back({"  Task0 Tasks Definition, file '", find(Role::Task0Tasks, ".STD", true)});
    plain.push_back({"  Build Servers, file '", find(Role::Build, ext, false)});
  }
  plain.push_back({"  Create Client DLL, file '", find(Role::ClientDll, ".BAT", false)});
  uuid = {{"  Task0 Group Definition, file '", find(Role::Task0Group, ".STD", true)},
          {"  Task Group Definition, file '", find(Role::TaskGroup, ".STD", true)},
          {"  Processing Group Definition, file '", find(Role::ProcGroup, ".STD", true)}};
  return set;
}

// The QYP01 set.
std::vector<ServerFile> Qyp01Set(const std::string& project, const Names& n, std::string& summary) {
  const std::string name = ToUpperAscii(project);
  auto target = [&](const std::string& dir, Role role, const char* e) { return dir + "\\" + name + n.S(role) + e; };
  auto file = [&](const std::string& dir, Role role, const char* e, const char* code, const char* marker,
                  const char* prefix, const char* title, int at) {
    ServerFile f;
    f.target = target(dir, role, e);
    f.templ = n.pt + "\\BBLOCK\\QYP01_" + code + e;
    f.header_command = "REPL_LINE";
    f.header_search = marker;
    f.header_value = Header(prefix, f.target, title);
    f.progress = at;
    return f;
  };
  std::vector<ServerFile> set;
  const std::string dataset = Dataset();
  for (auto [role, code, marker, title, at] :
       {std::tuple{Role::Start, "AS", "!_Z_START_SERVERS_Z_", "START SERVERS", 12},
        std::tuple{Role::Stop, "SS", "!_Z_STOP_SERVERS_Z_", "STOP SERVERS", 24}}) {
    ServerFile f = file(n.pd, role, ".COM", code, marker, "$!    ", title, at);
    f.chained = {Put("Z_DATASET_NAME_Z", dataset), Put("Z_SUFFIX_Z", n.S(Role::Setup))};
    f.after = {Put("Z_PROJECT_NAME_Z", project)};
    set.push_back(f);
  }
  ServerFile build = file(n.pd, Role::Build, ".COM", "BS", "!_Z_BUILD_SERVERS_Z_", "$!    ", "BUILD SERVERS", 35);
  build.chained = {Put("Z_DATASET_NAME_Z", dataset), Put("Z_SUFFIX_Z", n.S(Role::Setup)),
                   Put("Z_TASK_SUFFIX_Z", n.S(Role::TaskGroup)), Put("Z_APPL_SUFFIX_Z", n.S(Role::Application)),
                   Put("Z_PROJECT_NAME_Z", project, 48)};
  build.chained.back().white = true;
  for (const char* r : {"ZCOMPILE_WKSP", "ZCOMPILE_TASK", "ZCOMPILE_3GL", "ZLINK_READ", "ZLINK_WRITE"})
    build.after.push_back(Empty(r));
  set.push_back(build);
  ServerFile tdf = file(n.sd, Role::TaskGroup, ".TDF", "TG", "!_Z_TASK_GROUP_Z_", "!    ", "TASK GROUP", 60);
  tdf.chained = {Put("Z_PROJECT_NAME_Z", project, 72)};
  for (const char* r : {"ZTASKS", "ZRPROC", "ZWPROC"}) tdf.after.push_back(Empty(r));
  set.push_back(tdf);
  ServerFile adf = file(n.sd, Role::Application, ".ADF", "AP", "!_Z_APPLICATION_DEFINITION_Z_", "!    ",
                        "APPLICATION DEFINITION", 84);
  adf.chained = {Put("Z_PROJECT_NAME_Z", project, 96), Put("Z_USERNAME_Z", design::gVsDbUser, 100)};
  set.push_back(adf);
  summary = std::string("A set of Server Command files will be created.") + kCrLf + kCrLf +
            "You normally don't need to edit the following files:" + kCrLf + kCrLf + "Start Servers, file '" +
            set[0].target + "'." + kCrLf + "Stop Servers, file '" + set[1].target + "'." + kCrLf +
            "Build Servers, file '" + set[2].target + "'." + kCrLf + "Task Group Definition, file '" +
            set[3].target + "'." + kCrLf + "Application Definition, file '" + set[4].target + "'.";
  return set;
}

// The NTX12 set.
std::vector<ServerFile> Ntx12Set(const std::string& project, const std::string& tp_env, const std::string& version,
                                 const Names& n, std::string& summary) {
  const std::string name = ToUpperAscii(project);
  const std::string lp = ToLowerAscii(project);
  auto s = [&](Role role) { return ToLowerAscii(n.S(role)); };
  auto bat = [&](Role role, const char* code, const char* marker, const char* title, int at) {
    ServerFile f;
    f.target = n.pd + "\\" + name + n.S(role) + ".BAT";
    f.templ = n.pt + "\\BBLOCK\\NTX12_" + code + ".BAT";
    f.header_command = "REPL_LINE";
    f.header_search = marker;
    f.header_value = Header("rem    ", f.target, title);
    f.progress = at;
    return f;
  };
  std::vector<ServerFile> set;
  ServerFile setup = bat(Role::Setup, "PS", "rem _Z_PROJECT_SETUP_Z_", "PROJECT SETUP", 5);
  setup.chained = {TpLine(tp_env),
                   Put("Z_PROJECTSUFFIX_Z", s(Role::Setup)),
                   Put("Z_CREATESUFFIX_Z", s(Role::Create)),
                   Put("Z_CREATESUFFIX_Z", s(Role::Create)),
                   Put("Z_STARTSUFFIX_Z", s(Role::Start)),
                   Put("Z_STOPSUFFIX_Z", s(Role::Stop)),
                   Put("Z_DELETESUFFIX_Z", s(Role::Delete))};
  setup.after = {Put("Z_PROJECT_NAME_Z", lp), Put("Z_PROJECT_NAME_Z", lp)};
  set.push_back(setup);
  for (auto [role, code, marker, title, at] :
       {std::tuple{Role::BuildDebug, "DB", "rem _Z_BUILD_DEBUG_Z_", "BUILD WITH DEBUG", 10},
        std::tuple{Role::BuildNoDebug, "ND", "rem _Z_BUILD_NODEBUG_Z_", "BUILD WITH NO DEBUG", 15}}) {
    ServerFile f = bat(role, code, marker, title, at);
    f.chained = {Put("Z_DATASET_NAME_Z", ToLowerAscii(Dataset())), Put("Z_SUFFIX_Z", s(Role::Setup)),
                 Put("Z_BUILDSUFFIX_Z", s(Role::Build))};
    f.after = {Put("Z_PROJECT_NAME_Z", lp)};
    set.push_back(f);
  }
  ServerFile make;
  make.target = n.sd + "\\" + name + n.S(Role::Build) + ".MAK";
  make.templ = n.pt + "\\BBLOCK\\NTX12_BS.MAK";
  make.header_command = "REPL_LINE";
  make.header_search = "# _Z_BUILD_SERVERS_Z_";
  make.header_value = Header("#    ", make.target, "BUILD SERVERS");
  make.progress = 20;
  const std::string exe_dir = design::WOLK_ReplaceSymbol(ToLowerAscii(n.sd), "\\src", "\\exe");
  make.chained = {Put("Z_EXE_DIR_Z", exe_dir, 25),
                  Put("Z_TASK0_SUFFIX_Z", s(Role::Task0Group)),
                  Put("Z_DEF_0TASKS_SUFFIX_Z", s(Role::Task0Tasks), 30),
                  Put("Z_DEF_0TASKS_SUFFIX_Z", s(Role::Task0Tasks)),
                  Put("Z_TASK_SUFFIX_Z", s(Role::TaskGroup)),
                  Put("Z_PROC_SUFFIX_Z", s(Role::ProcGroup)),
                  Put("Z_PROJECT_NAME_Z", lp, 55),
                  Put("Z_PROJECT_NAME_Z", lp, 60)};
  make.chained[6].white = true;
  for (const char* r : {"ZMAKE_WKSP", "ZCOMPILE_WKSP", "ZTASK0_GRP_WKSP", "ZTASK0_WKSP", "ZTASK_GRP_WKSP",
                        "ZPROC_GRP_WKSP", "ZCOMPILE_TASK", "ZCOMPILE_3GL", "ZLINK_TASK", "ZLINK_READ", "ZLINK_WRITE"})
    make.after.push_back(Empty(r));
  set.push_back(make);
  // The group definitions as the other PELXxp sets have them.
  const int chain_at[4] = {65, 68, 70, 80};
  const int after_at[4] = {-1, -1, 75, 85};
  for (ServerFile& f : GroupDefinitions("NTX12", name, project, n, false, chain_at, after_at))
    set.push_back(std::move(f));
  set.push_back(Declarations(n.pd + "\\" + name + "D.BAS", n, version, 90));
  ServerFile dll;
  dll.target = n.pd + "\\" + name + n.S(Role::ClientDll) + ".BAT";
  dll.templ = n.pt + "\\BBLOCK\\NTX12_DL.BAT";
  dll.header_command = "REPL_LINE";
  dll.header_search = "_Z_CLIENT_DLL_Z_";
  dll.header_value = Header("rem ", dll.target, "CREATE CLIENT DLL");
  dll.progress = 95;
  dll.chained = {Put("Z_TASK0_SUFFIX_Z", n.S(Role::Task0Group))};
  dll.after = {Put("Z_PROJECT_NAME_Z", project, 100), Put("Z_PROJECT_NAME_Z", project)};
  set.push_back(dll);
  auto line = [&](const char* label, const ServerFile& f) { return std::string(kCrLf) + label + f.target + "'."; };
  summary = std::string("A set of Server Command files will be created.") + kCrLf + kCrLf +
            "You normally don't need to edit the following files:" + line("  Project Setup file '", set[0]) +
            line("  Build with debug, file '", set[1]) + line("  Build with no debug, file '", set[2]) +
            line("  Task0 Tasks Definition, file '", set[5]) + line("  Build Servers make file '", set[3]) +
            line("  Create Client DLL, file '", set[9]) + kCrLf + kCrLf +
            "You need to edit the following files to contain the correct UUID setting:" +
            line("  Task0 Group Definition, file '", set[4]) + line("  Task Group Definition, file '", set[6]) +
            line("  Processing Group Definition, file '", set[7]);
  return set;
}

}  // namespace

int TpEnvironmentIndex(const std::string& text) {
  int i = 0;
  for (const char* t : project_files::TpEnvironmentTexts()) {
    if (text == t) return i;
    ++i;
  }
  return -1;
}

std::string TpEnvironmentInfo(int index) {
  if (index < 0 || index > 6) return "";
  static const char* const env[] = {"OpenYLZ", "OpenYLZ", "OpenYLZ", "WindowsNT", "WindowsNT", "Tarvent Unix",
                                    "Tarvent Unix"};
  static const char* const monitor[] = {"PELX",
                                        "PELXxp, Composable Tasks",
                                        "PELXxp, NonComposable Tasks",
                                        "PELXxp, Composable Tasks",
                                        "PELXxp, NonComposable Tasks",
                                        "PELXxp, Composable Tasks",
                                        "PELXxp, NonComposable Tasks"};
  static const char* const language[] = {"VNX Cobol", "VNX Cobol", "VNX Cobol", "C", "C", "VNX Cobol", "VNX Cobol"};
  static const char* const database[] = {"Rdb", "Rdb", "Rdb", "SQLServer", "SQLServer", "Oracle", "Oracle"};
  return std::string("Environment:      ") + env[index] + kCrLf + "Monitor:              " + monitor[index] + kCrLf +
         "3GL Language:  " + language[index] + kCrLf + "Database:          " + database[index];
}

std::string ServerFileSuffix(Role role, bool long_names) {
  switch (role) {
    case Role::Setup: return long_names ? "_SETUP" : "S";
    case Role::Create: return long_names ? "_CREATE_SERVERS" : "C";
    case Role::Delete: return long_names ? "_DELETE_SERVERS" : "D";
    case Role::Start: return long_names ? "_START_SERVERS" : "A";
    case Role::Stop: return long_names ? "_STOP_SERVERS" : "Z";
    case Role::Build: return long_names ? "_BUILD_SERVERS" : "B";
    case Role::Task0Group: return long_names ? "_TASK0_GRP" : "0";
    case Role::TaskGroup: return long_names ? "_TASK_GRP" : "T";
    case Role::ProcGroup: return long_names ? "_PROC_GRP" : "P";
    case Role::ClientDll: return long_names ? "_CLIENT_DLL" : "L";
    case Role::Task0Tasks: return long_names ? "_TASK0" : "1";
    case Role::BuildDebug: return long_names ? "_BUILD_DEBUG" : "G";
    case Role::BuildNoDebug: return long_names ? "_BUILD_NODEBUG" : "N";
    case Role::Application: return long_names ? "_APPL" : "A";
  }
  return "";
}

std::string DatasetTpEnvironment(bool& found, std::string& file) {
  found = project_files::FindDatasetSetupFile(project_files::Directories().project, file);
  std::string value;
  if (found) RestOfLine(file, "TPEnvironment=", value);
  return value;
}

std::string MakeServerFiles(const std::string& project, const std::string& tp_env, const std::string& version,
                            forms::Form& window) {
  appservices::gVsProject = project;
  const int index = TpEnvironmentIndex(tp_env);
  const Family family = FamilyOf(index);
  if (family == Family::None) return "Y";
  const Names n = CurrentNames();
  if (!MakeDatasetSetupFile(index, tp_env, n)) return "N";
  std::vector<ServerFile> set;
  if (family == Family::Qyx01 || family == Family::Txx02) {
    std::vector<std::pair<std::string, std::string>> plain, uuid;
    set = TpxpSet(family == Family::Txx02, project, tp_env, version, n, plain, uuid);
    ShowSummary(plain, uuid);
  } else {
    std::string summary;
    set = family == Family::Qyp01 ? Qyp01Set(project, n, summary) : Ntx12Set(project, tp_env, version, n, summary);
    Inform(summary);
  }
  window.Refresh();
  ProgressBlack();
  Progress(0);
  for (const ServerFile& f : set)
    if (!WriteServerFile(f)) return "N";
  return "Y";
}

std::vector<std::string> ServerFilesOf(const std::string& project, const std::string& tp_env) {
  const Family family = FamilyOf(TpEnvironmentIndex(tp_env));
  const Names n = CurrentNames();
  const std::string p = project;
  auto pd = [&](Role role, const char* e) { return n.pd + "\\" + p + n.S(role) + e; };
  auto sd = [&](Role role, const char* e) { return n.sd + "\\" + p + n.S(role) + e; };
  switch (family) {
    case Family::Qyp01:
      return {pd(Role::Start, ".COM"), pd(Role::Stop, ".COM"), pd(Role::Build, ".COM"), sd(Role::TaskGroup, ".TDF"),
              sd(Role::Application, ".ADF")};
    case Family::Qyx01:
      return {pd(Role::Setup, ".COM"),     pd(Role::Create, ".COM"),    pd(Role::Delete, ".COM"),
              pd(Role::Start, ".COM"),     pd(Role::Stop, ".COM"),      pd(Role::Build, ".COM"),
              sd(Role::Task0Group, ".STD"), sd(Role::TaskGroup, ".STD"), sd(Role::ProcGroup, ".STD"),
              sd(Role::Task0Tasks, ".STD"), pd(Role::ClientDll, ".BAT"), n.pd + "\\" + p + "D.BAS"};
    case Family::Ntx12:
      return {pd(Role::Setup, ".BAT"),      pd(Role::Create, ".BAT"),    pd(Role::Create, ".DAT"),
              pd(Role::Delete, ".BAT"),     pd(Role::Start, ".BAT"),     pd(Role::Stop, ".BAT"),
              sd(Role::Build, ".MAK"),      sd(Role::Task0Group, ".STD"), sd(Role::TaskGroup, ".STD"),
              sd(Role::ProcGroup, ".STD"),  sd(Role::Task0Tasks, ".STD"), pd(Role::ClientDll, ".BAT"),
              n.pd + "\\" + p + "D.BAS",    pd(Role::BuildDebug, ".BAT"), pd(Role::BuildNoDebug, ".BAT")};
    case Family::Txx02: {
      std::vector<std::string> files = {
          pd(Role::Setup, ".csh"),      pd(Role::Create, ".csh"),     pd(Role::Delete, ".csh"),
          pd(Role::Start, ".csh"),      pd(Role::Stop, ".csh"),       sd(Role::Build, ".mak"),
          sd(Role::Task0Group, ".std"), sd(Role::TaskGroup, ".std"),  sd(Role::ProcGroup, ".std"),
          sd(Role::Task0Tasks, ".std"), pd(Role::ClientDll, ".bat"),  n.pd + "\\" + p + "d.bas",
          pd(Role::BuildDebug, ".csh"), pd(Role::BuildNoDebug, ".csh")};
      for (std::string& f : files) f = ToLowerAscii(f);
      return files;
    }
    case Family::None:
      break;
  }
  return {};
}

}  // namespace project
