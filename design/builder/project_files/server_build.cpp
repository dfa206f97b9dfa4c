#include "design/builder/project_files/server_build.h"

#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/project_paths.h"
#include "platform/base/text.h"

namespace project_files {

namespace {

using platform::ToLowerAscii;
using platform::ToUpperAscii;

constexpr const char* kCrLf = "\r\n";

enum class Env { kQyx01, kNtx12, kTxx02 };

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string Tabs(int n) { return std::string(static_cast<std::size_t>(n), '\t'); }

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? kCrLf : "") + lines[i];
  return out;
}

std::string WorkFileOf(const std::string& file) {
  const auto dot = file.rfind('.');
  const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
  const bool lower = dot != std::string::npos && file.substr(dot) == ToLowerAscii(file.substr(dot));
  return stem + (lower ? ".tmp" : ".TMP");
}

std::string WithExtension(const std::string& file, const std::string& extension) {
  const auto dot = file.rfind('.');
  return (dot == std::string::npos ? file : file.substr(0, dot)) + extension;
}

// One call of the edit engine; the result letter.
std::string Edit(const std::string& replace, const std::string& infile, const std::string& workfile,
                 const std::string& newname, const std::string& scope, const std::string& command,
                 const std::string& search, const std::string& endsearch = "", std::string value = "") {
  std::string result;
  WOLK_EditTextFile(replace, infile, workfile, newname, scope, command, search, endsearch, value, result);
  return result;
}
std::string InPlace(const std::string& file, const std::string& command, const std::string& search,
                    const std::string& endsearch = "", const std::string& value = "") {
  return Edit("Y", file, WorkFileOf(file), file, "ONE", command, search, endsearch, value);
}
std::string Search(const std::string& file, const std::string& text) {
  return Edit("N", file, file, file, "ONE", "SEARCH_INFO", text);
}

std::string NotFound(const std::string& file, const std::string& marker) {
  return "Error while editing file " + file + "." + kCrLf + "String '" + marker + "' not found.";
}

void StartFile(const std::string& file) {
  AdvanceProgress();
  appservices::SetStatusText("Editing file " + file + "...");
  RemoveFileQuietly(WorkFileOf(file));
}

// A short name names files on both sides; one that could not stand in a
// file name, or that would break a line of a build file, is refused.
bool ValidShortName(const std::string& s, std::string& result, std::string& message) {
  if (SafeFileNamePart(s) && s.find(' ') == std::string::npos) return true;
  result = "N";
  message = "Invalid short name '" + s + "' for the server build files.";
  return false;
}

// The names of one PELXxp project's server files.
struct Names {
  Env env;
  std::string S, s;    // short name as received, lower case
  std::string N;       // short name in the STDL lines
  std::string P;       // project as stored
  std::string build;   // build script
  std::string t0grp, t0def, tgrp, pgrp;
  std::string tgs, pgs;  // task group and procedure group suffixes as named in the makefile
  std::string declarations;
  std::string task0_template;
  bool composable = true;
};

Names NamesOf(Env env, const std::string& short_name) {
  const BuilderDirectories dirs = Directories();
  const bool lng = dirs.tp_long_names == "Y";
  Names n;
  n.env = env;
  n.S = short_name;
  n.s = ToLowerAscii(short_name);
  n.N = env == Env::kQyx01 ? n.S : n.s;
  n.P = appservices::gVsProject;
  n.composable = gVsTpEnvironment.find("(NC)") == std::string::npos;
  const std::string bs = lng ? "_BUILD_SERVERS" : "B";
  const std::string t0g = lng ? "_TASK0_GRP" : "0";
  const std::string t0 = lng ? "_TASK0" : "1";
  const std::string tg = lng ? "_TASK_GRP" : "T";
  const std::string pg = lng ? "_PROC_GRP" : "P";
  const std::string PROJECT = ToUpperAscii(n.P);
  const std::string project = ToLowerAscii(n.P);
  const std::string code = env == Env::kQyx01 ? "QYX01" : env == Env::kNtx12 ? "NTX12" : "TXX02";
  n.task0_template = dirs.project_template + "\\BBLOCK\\" + code + (n.composable ? "_0T.STD" : "_0N.STD");
  if (env == Env::kTxx02) {
    const std::string sd = ToLowerAscii(dirs.server);
    n.build = sd + "\\" + project + ToLowerAscii(bs) + ".mak";
    n.t0grp = sd + "\\" + project + ToLowerAscii(t0g) + ".std";
    n.t0def = sd + "\\" + project + ToLowerAscii(t0) + ".std";
    n.tgrp = sd + "\\" + project + ToLowerAscii(tg) + ".std";
    n.pgrp = sd + "\\" + project + ToLowerAscii(pg) + ".std";
    n.tgs = ToLowerAscii(tg);
    n.pgs = ToLowerAscii(pg);
    n.declarations = ToLowerAscii(dirs.project) + "\\" + project + "d.bas";
  } else {
    n.build = (env == Env::kQyx01 ? dirs.project + "\\" + PROJECT + bs + ".COM"
                                  : dirs.server + "\\" + PROJECT + bs + ".MAK");
    n.t0grp = dirs.server + "\\" + PROJECT + t0g + ".STD";
    n.t0def = dirs.server + "\\" + PROJECT + t0 + ".STD";
    n.tgrp = dirs.server + "\\" + PROJECT + tg + ".STD";
    n.pgrp = dirs.server + "\\" + PROJECT + pg + ".STD";
    n.tgs = tg;
    n.pgs = pg;
    n.declarations = dirs.project + "\\" + n.P + "D.BAS";
  }
  return n;
}

// ---- build scripts of the PELXxp environments ------------------------------

struct Section {
  const char* word;
  const char* marker;
};
constexpr Section kTcomp{"tcomp", "(* _..ZCOMPILE_TASK_ *)"};
constexpr Section kWcomp{"wcomp", "(* _..ZCOMPILE_WKSP_ *)"};
constexpr Section kWt0grp{"wt0grp", "(* _..ZTASK0_GRP_WKSP_ *)"};
constexpr Section kWt0{"wt0", "(* _..ZTASK0_WKSP_ *)"};
constexpr Section kWtgrp{"wtgrp", "(* _..ZTASK_GRP_WKSP_ *)"};
constexpr Section kWpgrp{"wpgrp", "(* _..ZPROC_GRP_WKSP_ *)"};
constexpr Section kWmake{"wmake", "(* _..ZMAKE_WKSP_ *)"};
constexpr Section k3glcomp{"3glcomp", "(* _..ZCOMPILE_3GL_ *)"};
constexpr Section kTlink{"tlink", "(* _..ZLINK_TASK_ *)"};
constexpr Section kRlink{"rlink", "(* _..ZLINK_READ_ *)"};
constexpr Section kWlink{"wlink", "(* _..ZLINK_WRITE_ *)"};

std::string MarkPrefix(Env env) { return env == Env::kQyx01 ? "$!" + Blanks(23) + "! " : "#" + Blanks(23) + "# "; }

// The mark texts of a module's block; a blank stands before the short name
// on every mark line, so the searches keep AB apart from XAB.
std::string StartMark(const std::string& S, const std::string& word) { return S + "_" + word + "start*"; }
std::string EndMark(const std::string& S, const std::string& word) { return S + "_" + word + "end%"; }

std::vector<std::string> Qyx01Body(const std::string& word, const std::string& S, bool mtab) {
  const std::string q = "\"";
  const std::string w = "$ write sys$command " + q;
  const std::string word_s = word;
  if (word_s == "tcomp")
    return {w + "Compiling STDL Task SRC:" + S + "t.std..." + q, "$ STDL SRC:" + S + "t.std -",
            Blanks(7) + "/task_only -", Blanks(7) + "/output_dir=WRK: -", Blanks(7) + "/include_dir=WRK:"};
  if (word_s == "wcomp")
    return {w + "Compiling STDL Workspace SRC:" + S + "w.std..." + q,
            "$ STDL SRC:" + S + "w.std -",
            Blanks(7) + "/output_dir=WRK: -",
            Blanks(7) + "/include_dir=WRK: -",
            Blanks(7) + "/c_header=WRK:" + S + "w_noepv.h -",
            Blanks(7) + "/contents=records/debug/noopt"};
  if (word_s == "3glcomp") {
    std::vector<std::string> lines{w + "Compiling Cobol SQL Files for " + S + "..." + q, "$ SQLCOB SRC:" + S + "r.sco",
                                   "$ SQLCOB SRC:" + S + "c.sco"};
    if (mtab) lines.push_back("$ SQLCOB SRC:" + S + "w.sco");
    return lines;
  }
  if (word_s == "tlink") return {Blanks(6) + "WRK:" + S + "t, -"};
  if (word_s == "rlink") return {Blanks(6) + "WRK:" + S + "r, -", Blanks(6) + "WRK:" + S + "c, -"};
  return {Blanks(6) + "WRK:" + S + "w, -", Blanks(6) + "WRK:" + S + "c, -"};  // wlink
}

std::vector<std::string> MakefileBody(const std::string& word, const Names& n, bool mtab) {
  const bool nt = n.env == Env::kNtx12;
  const std::string& s = n.s;
  const std::string list = nt ? Blanks(20) : Tabs(3);
  const std::string command = nt ? Blanks(4) : Tabs(1);
  if (word == "wcomp")
    return {s + "w.h : " + s + "w.std", command + (nt ? "stdl -c " : "stdl $(SFLAGS) -c ") + s + "w.std"};
  if (word == "wt0grp" || word == "wt0" || word == "wtgrp" || word == "wpgrp") return {list + s + "w.std \\"};
  if (word == "tcomp") {
    const std::string p = nt ? n.P : ToLowerAscii(n.P);
    return {s + (nt ? "t.obj : " : "t.o : ") + s + "t.std \\", list + s + "w.std \\", list + p + n.tgs + ".std \\",
            list + p + n.pgs + ".std",
            command + (nt ? "stdl -t $(stdl_debug) " : "stdl $(STDL_DEBUG) $(SFLAGS) -t ") + s + "t.std"};
  }
  if (word == "wmake") return {(nt ? Blanks(6) : Tabs(1)) + s + "w.h \\"};
  if (word == "3glcomp") {
    std::vector<std::string> lines;
    auto server = [&](const std::string& x) {
      if (nt) {
        lines.push_back(s + x + ".obj : " + s + x + ".c \\");
        lines.push_back(Blanks(8) + s + "w.h");
        lines.push_back(Blanks(4) + "$(do_cc) -DWIN32 " + s + x + ".c");
      } else {
        lines.push_back(s + x + ".o : " + s + x + ".sco \\");
        lines.push_back(Tabs(3) + s + "w.h");
        lines.push_back(Tabs(1) + "$(PROCOB)" + s + x + ".sco");
        lines.push_back(Tabs(1) + "$(DO_COBOL) " + s + x + ".cob");
      }
    };
    server("r");
    if (mtab) server("w");
    return lines;
  }
  const std::string x = word == "tlink" ? "t" : word == "rlink" ? "r" : "w";
  return {(nt ? Blanks(27) : Tabs(3)) + s + x + (nt ? ".obj \\" : ".o \\")};
}

std::string Block(const std::string& prefix, const std::string& S, const std::string& word,
                  std::vector<std::string> body) {
  body.insert(body.begin(), prefix + StartMark(S, word));
  body.push_back(prefix + EndMark(S, word));
  return Join(body);
}

// ---- STDL group files and client declarations --------------------------------

std::string Include(const Names& n) { return "#CINCLUDE \"" + n.N + "w.std\""; }

std::string Task0Entry(const Names& n) {
  const std::string t0 = (n.env == Env::kQyx01 ? "T0" : "t0") + Blanks(23) + "! ";
  return Join({"  TASK " + n.N + t0 + n.S + "T0_taskstart*", "       TASK ARGUMENT IS " + n.N + "a PASSED AS INOUT;",
               "  END TASK;" + Blanks(27) + "! " + n.S + "T0_taskend%"});
}

std::string TaskEntry(const Names& n) {
  const std::string t1 = (n.env == Env::kQyx01 ? "T" : "t") + Blanks(8) + "! ";
  return Join({"  " + std::string(n.composable ? "COMPOSABLE " : "") + "TASK " + n.N + t1 + n.S + "T_taskstart*",
               "       TASK ARGUMENT IS " + n.N + "a PASSED AS INOUT;",
               "  END TASK;" + Blanks(27) + "! " + n.S + "T_taskend%"});
}

std::string ProcedureEntry(const Names& n, const std::string& letter) {
  const std::string l = n.env == Env::kQyx01 ? letter : ToLowerAscii(letter);
  return "  PROCEDURE " + n.N + l + " ARGUMENT IS " + n.N + "a;";
}

std::string Declaration(const Names& n) {
  const std::string dll = "\"" + n.P + "D.dll\"";
  if (CurrVBversion == "VB432" || CurrVBversion == "VB5")
    return "Declare Sub " + n.s + "t0 Lib " + dll + " (aVuErrInfo As gTuPELXXPErrInfoType, aVuWksp As gTu" + n.s +
           "AscWkspType)";
  return "    Declare Sub " + n.s + "t0 Lib " + dll + " (einfo As PELXXP_EINFO, workspace As " + n.S + "_noio_def)";
}

// The task-0 template filled for the module: false, after setting the
// failure, when the template cannot be copied.
bool FilledTask0Template(const Names& n, std::string& text, std::string& result, std::string& message) {
  AdvanceProgress();
  appservices::SetStatusText("");
  const std::string tm1 = WithExtension(n.t0grp, n.env == Env::kTxx02 ? ".tm1" : ".TM1");
  const std::string tm2 = WithExtension(n.t0grp, n.env == Env::kTxx02 ? ".tm2" : ".TM2");
  RemoveFileQuietly(tm1);
  RemoveFileQuietly(tm2);
  const std::string project_value = n.env == Env::kTxx02 ? ToLowerAscii(n.P) : n.P;
  if (Edit("N", n.task0_template, tm2, tm1, "ALL", "REPL_STRING", "Z_PROJECT_NAME_Z", "", project_value) != "Y") {
    RemoveFileQuietly(tm2);
    result = "N";
    message = "Template file " + n.task0_template + " not found.";
    return false;
  }
  Edit("Y", tm1, tm2, tm1, "ALL", "REPL_STRING", "Z_MODULE_NAME_Z", "", n.N);
  RemoveFileQuietly(tm2);
  text.clear();
  if (auto bytes = platform::ReadFileBytes(NativeFile(tm1)))
    for (const std::string& line : platform::SplitLines(*bytes)) {
      if (text.empty()) {
        text = line;
      } else {
        text += kCrLf + line;
      }
    }
  RemoveFileQuietly(tm1);
  return true;
}

// Inserts the entries of one file, in order; false with the failure set.
bool InsertEntries(const std::string& file, const std::vector<std::pair<std::string, std::string>>& entries,
                   std::string& result, std::string& message) {
  StartFile(file);
  for (const auto& [marker, value] : entries)
    if (InPlace(file, "INSERT_BEFORE", marker, "", value) != "Y") {
      result = "N";
      message = NotFound(file, marker);
      return false;
    }
  return true;
}

void AddStdlAndDeclarations(const Names& n, bool mtab, std::string& result, std::string& message) {
  std::string task0;
  if (!FilledTask0Template(n, task0, result, message)) return;
  const std::string include = Include(n);
  if (!InsertEntries(n.t0grp, {{"(* _..ZINCLUDE_WKSP_ *)", include}, {"(* _..ZTASKS_ *)", Task0Entry(n)}}, result,
                     message))
    return;
  if (!InsertEntries(n.t0def, {{"(* _..ZINCLUDE_WKSP_ *)", include}, {"(* _..ZTASK_DEFINITIONS_ *)", task0}},
                     result, message))
    return;
  if (!InsertEntries(n.tgrp, {{"(* _..ZINCLUDE_WKSP_ *)", include}, {"(* _..ZTASKS_ *)", TaskEntry(n)}}, result,
                     message))
    return;
  std::vector<std::pair<std::string, std::string>> procedures{{"(* _..ZINCLUDE_WKSP_ *)", include},
                                                              {"(* _..ZRPROC_PROCEDURES_ *)", ProcedureEntry(n, "R")}};
  if (mtab) procedures.push_back({"(* _..ZWPROC_PROCEDURES_ *)", ProcedureEntry(n, "W")});
  if (!InsertEntries(n.pgrp, procedures, result, message)) return;
  if (!InsertEntries(n.declarations, {{"(* _..Zdeclare_dll_ *)", Declaration(n)}}, result, message)) return;
  result = "Y";
}

// Starts the removal edits of one file: false, with the failure set, when it
// does not exist.
bool StartRemoval(const std::string& file, std::string& result, std::string& message) {
  RemoveFileQuietly(WorkFileOf(file));
  if (!FileExists(file)) {
    result = "N";
    message = "Can not open file " + file + ".";
    return false;
  }
  AdvanceProgress();
  appservices::SetStatusText("Editing file " + file + "...");
  return true;
}

void DeleteRegion(const std::string& file, const std::string& start, const std::string& end) {
  InPlace(file, "DELETE_INCLUDE", " " + start, " " + end);
}

void RemoveStdlAndDeclarations(const Names& n, std::string& result, std::string& message) {
  const std::string include = Include(n);
  if (!StartRemoval(n.t0grp, result, message)) return;
  InPlace(n.t0grp, "DELETE_LINE", include);
  DeleteRegion(n.t0grp, n.S + "T0_taskstart*", n.S + "T0_taskend%");
  RemoveFileQuietly(WorkFileOf(n.t0grp));

  if (!StartRemoval(n.t0def, result, message)) return;
  InPlace(n.t0def, "DELETE_LINE", include);
  DeleteRegion(n.t0def, n.S + "T0_taskdefstart*", n.S + "T0_taskdefend%");
  if (n.env != Env::kQyx01) DeleteRegion(n.t0def, n.s + "T0_taskdefstart*", n.s + "T0_taskdefend%");
  RemoveFileQuietly(WorkFileOf(n.t0def));

  if (!StartRemoval(n.tgrp, result, message)) return;
  InPlace(n.tgrp, "DELETE_LINE", include);
  DeleteRegion(n.tgrp, n.S + "T_taskstart*", n.S + "T_taskend%");
  RemoveFileQuietly(WorkFileOf(n.tgrp));

  if (!StartRemoval(n.pgrp, result, message)) return;
  InPlace(n.pgrp, "DELETE_LINE", include);
  const bool qyx = n.env == Env::kQyx01;
  InPlace(n.pgrp, "DELETE_LINE", "PROCEDURE " + n.N + (qyx ? "R" : "r") + " ARGUMENT");
  InPlace(n.pgrp, "DELETE_LINE", "PROCEDURE " + n.N + (qyx ? "W" : "w") + " ARGUMENT");
  RemoveFileQuietly(WorkFileOf(n.pgrp));

  if (!StartRemoval(n.declarations, result, message)) return;
  InPlace(n.declarations, "DELETE_LINE", "Declare Sub " + n.s + "t0 Lib ");
  RemoveFileQuietly(WorkFileOf(n.declarations));
}

void AddPelxxp(Env env, std::string& result, std::string& message, const std::string& short_name,
               const std::string& building_block) {
  result = "Y";
  message.clear();
  if (!ValidShortName(short_name, result, message)) return;
  const Names n = NamesOf(env, short_name);
  const bool mtab = building_block == "M_TAB";
  const std::string presence = env == Env::kQyx01 ? "SRC:" + n.S + "t.std" : " " + n.s + "t.std \\";
  if (Search(n.build, presence) == "Y") return;
  StartFile(n.build);
  std::vector<Section> sections =
      env == Env::kQyx01 ? std::vector<Section>{kTcomp, kWcomp, k3glcomp, kTlink, kRlink}
                         : std::vector<Section>{kWcomp, kWt0grp, kWt0, kWtgrp, kWpgrp, kTcomp, kWmake, k3glcomp,
                                                kTlink, kRlink};
  if (mtab) sections.push_back(kWlink);
  const std::string prefix = MarkPrefix(env);
  for (const Section& section : sections) {
    const std::vector<std::string> body =
        env == Env::kQyx01 ? Qyx01Body(section.word, n.S, mtab) : MakefileBody(section.word, n, mtab);
    if (InPlace(n.build, "INSERT_BEFORE", section.marker, "", Block(prefix, n.S, section.word, body)) != "Y") {
      result = "N";
      message = NotFound(n.build, section.marker);
      return;
    }
  }
  AddStdlAndDeclarations(n, mtab, result, message);
}

void RemovePelxxp(Env env, std::string& result, std::string& message, const std::string& short_name) {
  result = "Y";
  message.clear();
  if (!ValidShortName(short_name, result, message)) return;
  const Names n = NamesOf(env, short_name);
  if (!StartRemoval(n.build, result, message)) return;
  const std::vector<Section> sections =
      env == Env::kQyx01 ? std::vector<Section>{kTcomp, kWcomp, k3glcomp, kTlink, kRlink, kWlink}
                         : std::vector<Section>{kWcomp, kWt0grp, kWt0, kWtgrp, kWpgrp, kTcomp, k3glcomp, kTlink,
                                                kRlink, kWlink, kWmake};
  for (const Section& section : sections)
    DeleteRegion(n.build, StartMark(n.S, section.word), EndMark(n.S, section.word));
  RemoveFileQuietly(WorkFileOf(n.build));
  RemoveStdlAndDeclarations(n, result, message);
}

// ---- QYP01 -------------------------------------------------------------------

struct Qyp01Names {
  std::string build, tdf;
};

Qyp01Names Qyp01Files() {
  const BuilderDirectories dirs = Directories();
  const bool lng = dirs.tp_long_names == "Y";
  const std::string PROJECT = ToUpperAscii(appservices::gVsProject);
  return {dirs.project + "\\" + PROJECT + (lng ? "_BUILD_SERVERS" : "B") + ".COM",
          dirs.server + "\\" + PROJECT + (lng ? "_TASK_GRP" : "T") + ".TDF"};
}

const std::string kQyp01BuildPrefix = "$!" + Blanks(23) + "! ";
const std::string kQyp01TdfPrefix = "!" + Blanks(23) + "! ";

std::vector<std::string> Qyp01Body(const std::string& word, const std::string& S, bool mtab) {
  const std::string w = "$ write sys$command \"";
  if (word == "tcomp") return {w + "Compiling PELX Task src:" + S + "t.TDF...\"", "$ ybk @src:" + S + "t.TDF"};
  if (word == "wcomp")
    return {w + "Compiling QZV Workspace src:" + S + "w.QZV...\"", "$ dictionary operator @src:" + S + "w.QZV"};
  if (word == "3glcomp") {
    std::vector<std::string> lines{w + "Compiling Cobol SQL Files for " + S + "...\"",
                                   "$ sqlcob't_cob_debug' src:" + S + "r.sco", "$ delete/noconfirm src:" + S + "r.cob;*",
                                   "$ sqlcob't_cob_debug' src:" + S + "c.sco", "$ delete/noconfirm src:" + S + "c.cob;*"};
    if (mtab) {
      lines.push_back("$ sqlcob't_cob_debug' src:" + S + "w.sco");
      lines.push_back("$ delete/noconfirm src:" + S + "w.cob;*");
    }
    return lines;
  }
  if (word == "rlink") return {Blanks(8) + "src:" + S + "R, -", Blanks(8) + "src:" + S + "C, -"};
  return {Blanks(8) + "src:" + S + "W, -", Blanks(8) + "src:" + S + "C, -"};  // wlink
}

}  // namespace

void bldrAddModuleQYX01(std::string& result, std::string& message, const std::string& short_name,
                        const std::string& building_block) {
  AddPelxxp(Env::kQyx01, result, message, short_name, building_block);
}
void bldrAddModuleNTX12(std::string& result, std::string& message, const std::string& short_name,
                        const std::string& building_block) {
  AddPelxxp(Env::kNtx12, result, message, short_name, building_block);
}
void bldrAddModuleTXX02(std::string& result, std::string& message, const std::string& short_name,
                        const std::string& building_block) {
  AddPelxxp(Env::kTxx02, result, message, short_name, building_block);
}
void bldrRemoveModuleQYX01(std::string& result, std::string& message, const std::string& short_name) {
  RemovePelxxp(Env::kQyx01, result, message, short_name);
}
void bldrRemoveModuleNTX12(std::string& result, std::string& message, const std::string& short_name) {
  RemovePelxxp(Env::kNtx12, result, message, short_name);
}
void bldrRemoveModuleTXX02(std::string& result, std::string& message, const std::string& short_name) {
  RemovePelxxp(Env::kTxx02, result, message, short_name);
}

void bldrAddModuleQYP01(std::string& result, std::string& message, const std::string& short_name,
                        const std::string& building_block) {
  result = "Y";
  message.clear();
  if (!ValidShortName(short_name, result, message)) return;
  const std::string& S = short_name;
  const bool mtab = building_block == "M_TAB";
  const Qyp01Names f = Qyp01Files();
  if (Search(f.build, "ybk @src:" + S + "t.TDF") == "Y") return;
  StartFile(f.build);
  std::vector<Section> sections{kTcomp, kWcomp, k3glcomp, kRlink};
  if (mtab) sections.push_back(kWlink);
  for (const Section& section : sections)
    if (InPlace(f.build, "INSERT_BEFORE", section.marker, "",
                Block(kQyp01BuildPrefix, S, section.word, Qyp01Body(section.word, S, mtab))) != "Y") {
      result = "N";
      message = NotFound(f.build, section.marker);
      return;
    }
  StartFile(f.tdf);
  if (InPlace(f.tdf, "INSERT_BEFORE", "(* _..ZTASKS_ *)", "", Blanks(6) + S + "T: TASK IS QVG_ZRN." + S + "T;") !=
      "Y") {
    result = "N";
    message = NotFound(f.tdf, "(* _..ZTASKS_ *)");
    return;
  }
  struct List {
    const char* letter;
    const char* marker;
  };
  std::vector<List> lists{{"R", "(* _ZRPROC.._ *)"}};
  if (mtab) lists.push_back({"W", "(* _ZWPROC.._ *)"});
  for (const List& list : lists) {
    const std::string l = list.letter;
    InPlace(f.tdf, "REPL_STRING", "!#" + l + ",INACTIVE#!", "", ", !#" + l + ",ACTIVE#!");
    const std::string word = ToLowerAscii(l) + "proc";
    const std::string block =
        Block(kQyp01TdfPrefix, S, word, {Blanks(8) + "!#" + l + ",INACTIVE#!", Blanks(8) + S + l});
    if (InPlace(f.tdf, "INSERT_AFTER", list.marker, "", block) != "Y") {
      result = "N";
      message = NotFound(f.tdf, list.marker);
      return;
    }
  }
}

void bldrRemoveModuleQYP01(std::string& result, std::string& message, const std::string& short_name) {
  result = "Y";
  message.clear();
  if (!ValidShortName(short_name, result, message)) return;
  const std::string& S = short_name;
  const Qyp01Names f = Qyp01Files();
  if (!StartRemoval(f.build, result, message)) return;
  for (const Section& section : {kWcomp, kTcomp, k3glcomp, kRlink, kWlink})
    DeleteRegion(f.build, StartMark(S, section.word), EndMark(S, section.word));
  RemoveFileQuietly(WorkFileOf(f.build));
  if (!StartRemoval(f.tdf, result, message)) return;
  InPlace(f.tdf, "DELETE_LINE", "TASK IS QVG_ZRN." + S + "T;");
  for (const std::string l : {"R", "W"}) {
    const std::string word = ToLowerAscii(l) + "proc";
    DeleteRegion(f.tdf, StartMark(S, word), EndMark(S, word));
    // The list's first entry carries the inactive token.
    if (Search(f.tdf, "!#" + l + ",INACTIVE#!") != "Y")
      InPlace(f.tdf, "REPL_STRING", ", !#" + l + ",ACTIVE#!", "", "!#" + l + ",INACTIVE#!");
  }
  RemoveFileQuietly(WorkFileOf(f.tdf));
}

void bldrAddServerModule(std::string& result, std::string& message, const std::string& short_name,
                         const std::string& building_block) {
  const std::string& e = gVsTpEnvironment;
  result = "Y";
  message.clear();
  if (e == "OpenYLZ/PELX/VNX Cobol/Rdb") return bldrAddModuleQYP01(result, message, short_name, building_block);
  if (e == "OpenYLZ/PELXxp/VNX Cobol/Rdb" || e == "OpenYLZ/PELXxp(NC)/VNX Cobol/Rdb")
    return bldrAddModuleQYX01(result, message, short_name, building_block);
  if (e == "WindowsNT/PELXxp/C/SQLServer" || e == "WindowsNT/PELXxp(NC)/C/SQLServer")
    return bldrAddModuleNTX12(result, message, short_name, building_block);
  if (e == "TarventUnix/PELXxp/VNX Cobol/Oracle" || e == "TarventUnix/PELXxp(NC)/VNX Cobol/Oracle")
    return bldrAddModuleTXX02(result, message, short_name, building_block);
}

void bldrRemoveServerModule(std::string& result, std::string& message, const std::string& short_name) {
  const std::string& e = gVsTpEnvironment;
  result = "Y";
  message.clear();
  if (e == "OpenYLZ/PELX/VNX Cobol/Rdb") return bldrRemoveModuleQYP01(result, message, short_name);
  if (e == "OpenYLZ/PELXxp/VNX Cobol/Rdb" || e == "OpenYLZ/PELXxp(NC)/VNX Cobol/Rdb")
    return bldrRemoveModuleQYX01(result, message, short_name);
  if (e == "WindowsNT/PELXxp/C/SQLServer" || e == "WindowsNT/PELXxp(NC)/C/SQLServer")
    return bldrRemoveModuleNTX12(result, message, short_name);
  if (e == "TarventUnix/PELXxp/VNX Cobol/Oracle" || e == "TarventUnix/PELXxp(NC)/VNX Cobol/Oracle")
    return bldrRemoveModuleTXX02(result, message, short_name);
}

}  // namespace project_files
