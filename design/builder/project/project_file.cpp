#include "design/builder/project/project_file.h"

#include <tuple>
#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/project/file_steps.h"
#include "design/builder/project_files/current_project.h"
#include "design/common/text_services.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"

namespace project {

namespace {

const std::string kQ = "\"";
std::string Quoted(const std::string& text) { return kQ + text + kQ; }

std::string EditError(const std::string& file, const std::string& key) {
  return "Error while editing file " + file + "." + kCrLf + "String '" + key + "' not found." + kCrLf +
         "Project not defined.";
}

// One run of the project file procedure: the running result, the key the
// failure message names, and the edit shapes on the new file.
class ProjectFileRun {
 public:
  ProjectFileRun(const ProjectSpec& spec, const project_files::BuilderDirectories& dirs)
      : s_(spec), t_(dirs.project_template), p_(dirs.project), e_(dirs.exe) {
    vb3_ = s_.version == "VB3";
    vb4_ = s_.version == "VB4";
    classes_ = s_.version == "VB432" || s_.version == "VB5";
    f_ = p_ + "\\" + s_.name + (vb3_ ? "M.MAK" : "M.VBP");
    w_ = p_ + "\\" + s_.name + "M.TMP";
  }

  std::string Run() {
    const std::string templ = t_ + ProjectTemplatePath(s_.version, s_.type);
    CreatingEdit(templ);
    if (r_ == "I") {
      Plain("File " + templ + " not found, project not defined");
      return r_;
    }
    if (r_ == "O") {
      Plain("File " + f_ + " could not be created");
      return r_;
    }
    HeaderSteps();
    LibrarySteps();
    MiddlewareSteps();
    MtsSteps();
    if (r_ == "Y") return r_;
    RemoveFile(f_);
    RemoveFile(w_);
    Plain(EditError(f_, key_));
    return r_;
  }

 private:
  bool Is(const char* type) const { return s_.type == type; }

  std::string Search(const std::string& text) { return Edit("N", f_, f_, f_, "ONE", "SEARCH_INFO", text); }
  void InPlace(const std::string& command, const std::string& search, const std::string& value = "") {
    r_ = Edit("Y", f_, w_, f_, "ONE", command, search, "", value);
  }
  void At(int percent) { Progress(percent); }

  // A library line of `folder`: the bare path for VB3; for VB4 in the
  // version folder only where `vb4_folder` says so.
  std::string Library(const std::string& prefix, const std::string& folder, const std::string& file,
                      bool vb4_folder) const {
    if (vb3_) return t_ + "\\" + folder + "\\" + file;
    if (vb4_) return prefix + t_ + "\\" + folder + "\\" + (vb4_folder ? "VB4\\" : "") + file;
    return prefix + t_ + "\\" + folder + "\\" + s_.version + "\\" + file;
  }

  void CreatingEdit(const std::string& templ) {
    std::string search, value;
    if (Is("ServerOnly") && s_.version == "VB5") {
      search = "WOLKPROJ.DLL";
      value = "ExeName32=" + Quoted(e_ + "\\" + s_.name + "M.DLL");
    } else if (Is("ServerOnly")) {
      search = "WOLKPROJ.EXE";
      value = "ExeName=" + Quoted(e_ + "\\" + s_.name + "M.EXE");
    } else {
      search = "WOLKPROJ.FRM";
      value = classes_ ? "Form=" + s_.name + "M.FRM" : p_ + "\\" + s_.name + "M.FRM";
    }
    key_ = search;
    r_ = Edit("N", templ, w_, f_, "ONE", "REPL_LINE", search, "", value);
  }

  void HeaderSteps() {
    if (r_ == "Y" && !(Is("ServerOnly") && s_.version == "VB5")) {
      At(2);
      InPlace("REPL_ENDOF_LINE", "IconForm=", Quoted(s_.name + "M_ICON"));
      key_ = "IconForm=";
      r_ = "Y";
    }
    if (r_ == "Y" && Is("ClientOnly") && s_.version == "VB5") {
      key_ = "Startup=";
      InPlace("REPL_ENDOF_LINE", "Startup=", Quoted(s_.name + "M"));
    }
    if (r_ == "Y") {
      At(4);
      key_ = "Title=";
      InPlace("REPL_ENDOF_LINE", "Title=", Quoted(s_.title));
    }
    std::string exe_key;
    if (s_.version != "VB5")
      exe_key = "ExeName=";
    else if (Is("ClientOnly"))
      exe_key = "ExeName32=";
    if (r_ == "Y" && !exe_key.empty()) {
      At(6);
      key_ = exe_key;
      InPlace("REPL_ENDOF_LINE", exe_key, Quoted(e_ + "\\" + s_.name + "M.EXE"));
    }
    if (r_ == "Y") {
      At(7);
      const std::string old_name = "Name=" + Quoted("WOLKPROJ");
      if (Search(old_name) == "Y")
        InPlace("REPL_STRING", old_name, "Name=" + Quoted(design::WOLK_ReplaceSymbolExact(s_.name, "_", "x")));
      r_ = "Y";
    }
  }

  void Removal(const std::string& line) {
    if (r_ != "Y") return;
    if (Search(line) != "Y") return;  // nothing to remove: r_ stays "Y"
    InPlace("DELETE_LINE", line);
  }

  void LibraryLine(const std::string& file, const std::string& line, bool optional) {
    if (r_ != "Y") return;
    key_ = file;
    InPlace("REPL_LINE", file, line);
    if (optional) r_ = "Y";
  }

  void LibrarySteps() {
    struct RemovalRow {
      int progress;
      std::vector<const char*> lines;
      bool classes_only;
    };
    const RemovalRow removals[] = {
        {8, {"MTABVB_C.BAS"}, false},
        {10, {"MTABVB_O.BAS"}, false},
        {12, {"MTABVB_T.BAS", "MTABVB_S.BAS"}, false},
        {14, {"MTABVB_B.FRM"}, false},
        {16, {"MTABVB_1.FRM"}, false},
        {18, {"STABVB_C.BAS"}, false},
        {20, {"STABVB_O.BAS"}, false},
        {22, {"STABVB_T.BAS", "STABVB_S.BAS"}, false},
        {24, {"STABVB_B.FRM"}, false},
        {26, {"STABFI_C.BAS"}, false},
        {28, {"STABFI_O.BAS"}, false},
        {30, {"STABFI_T.BAS", "STABFI_S.BAS"}, false},
        {32, {"STABFI_B.FRM"}, false},
        {33, {"STABFI_D.CLS", "STABVB_D.CLS", "MTABVB_D.CLS"}, true},
    };
    for (const RemovalRow& row : removals) {
      if (r_ != "Y") return;
      if (row.classes_only && !classes_) continue;
      At(row.progress);
      for (const char* line : row.lines) Removal(line);
    }
    // Runs for: 0 every version, 1 VB432 and VB5, 2 VB3 and VB4.
    // Skip for: "" none, else the project type that leaves the row out.
    // Optional: the project type whose template may lack the line ("*": any).
    struct LibraryRow {
      int progress;
      const char* file;
      int runs;
      const char* skip;
      const char* prefix;
      const char* folder;
      bool vb4_folder;
      const char* optional;
    };
    const LibraryRow rows[] = {
        {34, "WOLK_LIB.BAS", 0, "", "Module=WOLK_LIB; ", "COMMON", true, "ServerOnly"},
        {-1, "SERV_LIB.BAS", 1, "", "Module=SERV_LIB; ", "COMMON", false, ""},
        {-1, "DMFIELD.CLS", 1, "", "Class=DMField; ", "COMMON", false, ""},
        {35, "DMFIELDS.CLS", 1, "", "Class=DMFields; ", "COMMON", false, ""},
        {-1, "LGIOSERV.CLS", 1, "ClientOnly", "Class=ServerConnection; ", "COMMON", false, ""},
        {-1, "PROPSTAT.CLS", 1, "ClientOnly", "Class=PropertyStatus; ", "COMMON", false, ""},
        {-1, "COMMFLD.CLS", 1, "ServerOnly", "Class=DMCommField; ", "COMMON", false, ""},
        {-1, "COMMFLDS.CLS", 1, "ServerOnly", "Class=DMCommFields; ", "COMMON", false, ""},
        {-1, "SERVPROJ.CLS", 1, "ServerOnly", "Class=ServerProject; ", "COMMON", false, ""},
        {36, "SIGNIN.FRM", 0, "", "Form=", "COMMON", true, "ServerOnly"},
        {38, "USEDBMAP.FRM", 0, "", "Form=", "COMMON", true, "ServerOnly"},
        {40, "STATUS_L.FRM", 2, "", "Form=", "COMMON", true, ""},
        {42, "TBARBMAP.FRM", 0, "", "Form=", "COMMON", true, "ServerOnly"},
        {44, "WOLKGLOB.BAS", 2, "", "Module=WOLKGLOB; ", "GENERIC", false, ""},
        {46, "GLOBAL.BAS", 2, "", "Module=GLOBAL; ", "GENERIC", false, ""},
        {48, "GRAPH.FRM", 2, "", "Form=", "GENERIC", false, "*"},
    };
    for (const LibraryRow& row : rows) {
      if (r_ != "Y") return;
      if ((row.runs == 1 && !classes_) || (row.runs == 2 && classes_)) continue;
      if (*row.skip && Is(row.skip)) continue;
      if (row.progress == 48) ProgressWhite();
      if (row.progress >= 0) At(row.progress);
      const bool optional = std::string(row.optional) == "*" || (*row.optional && Is(row.optional));
      LibraryLine(row.file, Library(row.prefix, row.folder, row.file, row.vb4_folder), optional);
    }
  }

  // The middleware line `file`: replaced where the file has it, else put
  // before the line of the shared library module.
  void PutLine(const std::string& file, const std::string& line) {
    if (r_ != "Y") return;
    key_ = file;
    if (Search(file) == "Y")
      InPlace("REPL_LINE", file, line);
    else
      InPlace("INSERT_BEFORE", Is("ServerOnly") ? "SERV_LIB.BAS" : "WOLK_LIB.BAS", line);
  }

  void MiddlewareSteps() {
    if (Is("ClientOnly")) return;
    if (s_.odbc) {
      if (r_ == "Y" && !classes_) {
        At(50);
        key_ = "SQLQUERY.FRM";
        if (Search("SQLQUERY.FRM") == "Y") InPlace("REPL_LINE", "SQLQUERY.FRM", Library("Form=", "ODBC", "SQLQUERY.FRM", false));
        r_ = "Y";
      }
      if (r_ != "Y") return;
      if (classes_) ProgressWhite();
      At(52);
      if (classes_)
        PutLine("ODBC_LIB.CLS", "Class=DBMware; " + t_ + "\\ODBC\\" + s_.version + "\\ODBC_LIB.CLS");
      else
        PutLine("ODBC_LIB.BAS", Library("Module=ODBC_LIB; ", "ODBC", "ODBC_LIB.BAS", true));
      const std::tuple<int, const char*, const char*, bool> puts[] = {
          {54, "ODBCOR_G.BAS", "Module=ODBCOR_G; ", false}, {56, "ODBCOR_M.BAS", "Module=ODBCOR_M; ", true},
          {58, "ODBEXT_G.BAS", "Module=ODBEXT_G; ", false}, {60, "ODBEXT_M.BAS", "Module=ODBEXT_M; ", true},
          {62, "LGIOODBC.BAS", "Module=LGIOODBC; ", false}};
      for (auto [progress, file, prefix, with_v] : puts) {
        if (r_ != "Y") return;
        At(progress);
        PutLine(file, Library(prefix, "ODBC", file, with_v));
      }
      if (r_ == "Y" && classes_) {
        At(63);
        PutLine("DB_STMTS.CLS", Library("Class=DBStmtHandle; ", "ODBC", "DB_STMTS.CLS", false));
        if (r_ == "Y") At(64);
        Removal("PELX_LIB.CLS");
      }
      if (r_ == "Y") At(65);
      Removal("PELX_LIB.BAS");
      if (classes_) Removal("TPXP_LIB.CLS");
      Removal(s_.name + "D.BAS");
      if (r_ == "Y") At(66);
      Removal("LGIOPELX.BAS");
      Removal("LGIOTPXP.BAS");
      return;
    }
    if (r_ != "Y") return;
    ProgressWhite();
    const std::string& env = s_.tp_env;
    const bool qyp01 = env == "OpenYLZ/PELX/VNX Cobol/Rdb";
    const bool tpxp = !qyp01 && project_files::IsTpEnvironmentText(env);
    if (qyp01) {
      At(50);
      PutLine("LGIOPELX.BAS", Library("Module=LGIOPELX; ", "PELX", "LGIOPELX.BAS", false));
      if (r_ == "Y") At(52);
      PutLine("PELX_LIB.BAS", Library("Module=PELX_LIB; ", "PELX", "PELX_LIB.BAS", false));
      if (classes_) PutLine("PELX_LIB.CLS", Library("Class=DBMware; ", "PELX", "PELX_LIB.CLS", false));
      if (classes_) Removal("TPXP_LIB.CLS");
      Removal(s_.name + "D.BAS");
      Removal("LGIOTPXP.BAS");
    } else if (tpxp) {
      At(50);
      PutLine("LGIOTPXP.BAS", Library("Module=LGIOTPXP; ", "PELXXP", "LGIOTPXP.BAS", false));
      if (r_ == "Y") At(52);
      const std::string module = p_ + "\\" + s_.name + "D.BAS";
      PutLine(s_.name + "D.BAS", vb3_ ? module : "Module=TPXP_LIB; " + module);
      if (classes_) PutLine("TPXP_LIB.CLS", Library("Class=DBMware; ", "PELXXP", "TPXP_LIB.CLS", false));
      if (classes_) Removal("PELX_LIB.CLS");
      Removal("PELX_LIB.BAS");
      Removal("LGIOPELX.BAS");
    }
    // The ODBC lines go, whatever the environment text.
    if (classes_) {
      if (r_ == "Y") At(56);
      Removal("ODBC_LIB.CLS");
      Removal("DB_STMTS.CLS");
    } else {
      if (r_ == "Y") At(54);
      Removal("SQLQUERY.FRM");
      if (r_ == "Y") At(56);
      Removal("ODBC_LIB.BAS");
    }
    const std::pair<int, const char*> odbc_lines[] = {
        {58, "ODBCOR_G.BAS"}, {60, "ODBCOR_M.BAS"}, {62, "ODBEXT_G.BAS"}, {64, "ODBEXT_M.BAS"}, {66, "LGIOODBC.BAS"}};
    for (auto [progress, file] : odbc_lines) {
      if (r_ != "Y") return;
      At(progress);
      Removal(file);
    }
  }

  void MtsSteps() {
    if (r_ != "Y") return;
    if (Is("ClientOnly") || Is("ServerOnly")) {
      const std::string cond = "CondComp=" + kQ + "gCCvUseMTS";
      key_ = cond;
      r_ = Search(cond);
      if (r_ != "Y") return;
      InPlace("REPL_LINE", cond, "CondComp=" + Quoted(s_.mts ? "gCCvUseMTS = 1" : "gCCvUseMTS = 0"));
    }
    if (r_ == "Y" && Is("ServerOnly") && s_.mts) {
      // A failure names the line the reference goes before.
      key_ = s_.version == "VB5" ? "Startup=" : "ProjWinSize=";
      InPlace("INSERT_BEFORE", key_,
              "Reference=*\\G{74C08640-CEDB-11CF-8B49-00AA00B8A790}#1.0#0#MTXAS.DLL#Microsoft Transaction Server 1.0 "
              "Type Library");
    }
  }

  const ProjectSpec& s_;
  std::string t_, p_, e_, f_, w_;
  bool vb3_ = false, vb4_ = false, classes_ = false;
  std::string r_ = "Y", key_;
};

}  // namespace

std::string ProjectTemplatePath(const std::string& version, const std::string& type) {
  if (version == "VB3") return "\\PROJT\\WOLKPROJ.MAK";
  const char* file = type == "ClientOnly" ? "WOLKPRJC.VBP" : type == "ServerOnly" ? "WOLKPRJS.VBP" : "WOLKPROJ.VBP";
  return "\\PROJT\\" + version + "\\" + file;
}

std::string CreateVBProjectFile(const ProjectSpec& spec) {
  appservices::gVsProject = spec.name;
  ProjectFileRun run(spec, project_files::Directories());
  return run.Run();
}

std::string MakeDictObjectProject(const ProjectSpec& spec) {
  const project_files::BuilderDirectories dirs = project_files::Directories();
  const std::string dataset = platform::ToUpperAscii(platform::Trim(design::gVsDataset));
  const std::string templ = dirs.project_template + "\\PROJT\\" + spec.version + "\\WOLKPRJY.VBP";
  const std::string file = dirs.project + "\\" + dataset + "Y.VBP";
  const std::string work = dirs.project + "\\" + dataset + "Y.TMP";
  std::string r = Edit("N", templ, work, file, "ALL", "REPL_STRING", "WOLKPRJY", "", dataset + "Y");
  if (r == "I") {
    Plain("File " + templ + " not found, project not defined");
    return "N";
  }
  if (r == "O") {
    Plain("File " + file + " could not be created");
    return "N";
  }
  std::string key = "WOLKPRJY";
  if (r == "Y") {
    Progress(1);
    key = "DICT_FLD.CLS";
    r = Edit("Y", file, work, file, "ONE", "REPL_LINE", key, "",
             "Class=DictionaryField; " + dirs.project + "\\" + dataset + "Y.CLS");
  }
  if (r == "Y") {
    key = "SERV_LIB.BAS";
    r = Edit("Y", file, work, file, "ONE", "REPL_LINE", key, "",
             "Module=SERV_LIB; " + dirs.project_template + "\\COMMON\\" + spec.version + "\\SERV_LIB.BAS");
  }
  if (r != "Y") {
    RemoveFile(file);
    RemoveFile(work);
    Plain(EditError(file, key));
  }
  return r;
}

std::string MakeMainFormFile(const ProjectSpec& spec) {
  const project_files::BuilderDirectories dirs = project_files::Directories();
  appservices::gVsProject = spec.name;
  const std::string templ = dirs.project_template + "\\PROJT\\" + spec.version + "\\WOLKPROJ.FRM";
  const std::string base = dirs.project + "\\" + spec.name;
  const std::string frm = base + "M.FRM", work = base + "M.TMP", vbp = base + "M.VBP";
  // A main form file left by an earlier project of this name gives way.
  RemoveFile(frm);
  RemoveFile(work);
  std::string r = Edit("N", templ, work, frm, "ALL", "REPL_STRING", "Z_MENU_A80_Z", "", spec.name);
  if (r == "I") {
    RemoveFile(vbp);
    Plain("File " + templ + " not found, project not defined.");
    return "N";
  }
  if (r == "O") {
    RemoveFile(vbp);
    Plain("File " + frm + " could not be created, project not defined.");
    return "N";
  }
  struct Step {
    int progress;
    const char* command;
    const char* scope;
    std::string search, end, value;
  };
  const char* const type_word = spec.type.c_str();
  const std::string mware = spec.odbc ? std::string("ODBC") : spec.tp_env;
  const std::vector<Step> steps = {
      {-1, "REPL_STRING", "ALL", "WOLKPROJ", "", spec.name + "M"},
      {-1, "REPL_STRING", "ALL", "Z_PROJNAME_Z", "", design::WOLK_ReplaceSymbolExact(spec.name, "_", "x")},
      {68, "REPL_STRING", "ALL", "Z_MENU_V01_Z", "", spec.title},
      {72, "DELETE_INCLUDE", "ALL", "(* _ZTEST_TEMPLATE.._ *)", "(* _..ZTEST_TEMPLATE_ *)", ""},
      {73, "DELETE_BETWEEN", "ALL", "(* _ZInitText_UserLanguage.._ *)", "(* _..ZInitText_UserLanguage_ *)", ""},
      {74, "DELETE_BETWEEN", "ALL", "(* _ZApplExitEndDBRef.._ *)", "(* _..ZApplExitEndDBRef_ *)", ""},
      {76, "DELETE_BETWEEN", "ALL", "(* _ZCODE_OPTIONS.._ *)", "(* _..ZCODE_OPTIONS_ *)", ""},
      {80, "DELETE_INCLUDE", "ONE", "Begin VB.Menu Z_MTAB_A80_Z_item", "End", ""},
      {84, "DELETE_INCLUDE", "ONE", "Begin VB.Menu Z_STAB_A80_Z_item", "End", ""},
      {88, "DELETE_INCLUDE", "ONE", "Sub Z_MTAB_A80_Z_item_Click", "End Sub", ""},
      {92, "DELETE_INCLUDE", "ONE", "Sub Z_STAB_A80_Z_item_Click", "End Sub", ""},
      {96, "REPL_ENDOF_LINE", "ONE", "Const ProjDescr = ", "", Quoted(spec.description)},
      {97, "REPL_ENDOF_LINE", "ONE", "Const ProjectType = ", "", Quoted(type_word)},
      {-1, "DELETE_BETWEEN", "ONE", "(* _ZServerProject_SET.._ *)", "(* _..ZServerProject_SET_ *)", ""},
      {98, "REPL_ENDOF_LINE", "ONE", "Const CurrMware = ", "", Quoted(mware)},
  };
  std::string key = "Z_MENU_A80_Z";
  for (const Step& step : steps) {
    if (r != "Y") break;
    if (step.progress == 68) ProgressWhite();
    if (step.progress >= 0) Progress(step.progress);
    key = step.search;
    r = Edit("Y", frm, work, frm, step.scope, step.command, step.search, step.end, step.value);
  }
  if (r == "Y") {
    Progress(100);
    const std::string frx_templ = dirs.project_template + "\\PROJT\\" + spec.version + "\\WOLKPROJ.FRX";
    if (!CopyFile(frx_templ, base + "M.FRX")) {
      RemoveFile(frm);
      RemoveFile(work);
      RemoveFile(vbp);
      Plain("Error while copying file " + frx_templ + " to " + base + "M.FRX." + kCrLf + "Project not defined.");
      return "N";
    }
    return "Y";
  }
  RemoveFile(frm);
  RemoveFile(work);
  RemoveFile(vbp);
  Plain(EditError(frm, key));
  return r;
}

}  // namespace project
