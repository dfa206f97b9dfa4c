// Shared fixture of the engine tests: a client folder behind drive C:, a
// context with recording stub insert handlers, and a small design.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "design/generator/engine/context.h"
#include "design/generator/engine/edit_engine.h"
#include "design/generator/engine/step_sequences.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::testing {

class StubDesign : public DesignAccess {
 public:
  std::map<int, std::string> control_names;
  std::map<int, std::vector<int>> lov_rows;
  std::string modal_flag;
  std::string ext_flags = "NNNNNNNN";
  struct RelTab {
    std::string saved, mode, backup;
  };
  std::vector<RelTab> rel_tabs;
  std::vector<std::string> child_flags;

  std::string FieldControlName(int row) const override {
    auto it = control_names.find(row);
    return it == control_names.end() ? "" : it->second;
  }
  std::vector<int> FieldLovRows(int row) const override {
    auto it = lov_rows.find(row);
    return it == lov_rows.end() ? std::vector<int>{} : it->second;
  }
  std::string ModalFlag() const override { return modal_flag; }
  std::string ExtFormFlag(int n) const override { return ext_flags.substr(static_cast<std::size_t>(n - 1), 1); }
  int RelTabCount() const override { return static_cast<int>(rel_tabs.size()); }
  std::string RelTabSavedFlag(int r) const override { return rel_tabs[r - 1].saved; }
  std::string RelTabSaveMode(int r) const override { return rel_tabs[r - 1].mode; }
  void SetRelTabSaveMode(int r, const std::string& m) override { rel_tabs[r - 1].mode = m; }
  std::string RelTabSaveModeBackup(int r) const override { return rel_tabs[r - 1].backup; }
  void SetRelTabSaveModeBackup(int r, const std::string& m) override { rel_tabs[r - 1].backup = m; }
  int ChildTabCount() const override { return static_cast<int>(child_flags.size()); }
  std::string ChildTabNewFlag(int r) const override { return child_flags[r - 1]; }
  void SetChildTabNewFlag(int r, const std::string& f) override { child_flags[r - 1] = f; }
};

inline const char* const kHandlerNames[] = {
    "InsertBFRM",  "InsertExtFRM", "InsertCBAS",    "InsertOBAS",  "InsertTBAS",  "InsertDCLS",
    "InsertASRV",  "InsertDSRV",   "InsertCSRV",    "InsertRSRV",  "InsertWSRV",  "InsertSBFRM",
    "InsertSCBAS", "InsertSOBAS",  "InsertSTBAS",   "InsertSDCLS", "InsertSASRV", "InsertSDSRV",
    "InsertSCSRV", "InsertSRSRV",  "InsertDictObj", "InsertLALX"};

// Every step that `steps` does not have yet becomes one that does nothing
// and reports success (the list builders and analyses of other parts of the
// generator, in tests of the engine's own steps).
inline void AddQuietSteps(SequenceSteps& s) {
  for (SequenceSteps::MessageStep* m :
       {&s.GetOldInfoMTAB, &s.GetOldInfoProps, &s.GetOldInfoSTAB, &s.GetOldInfoWEB, &s.GetOldInfoDictObj,
        &s.ScanTemplateBFRM, &s.ScanTemplateExtFRM, &s.ScanTemplateCBAS, &s.ScanTemplateOBAS, &s.ScanTemplateDCLS,
        &s.ScanTemplateSBFRM, &s.ScanTemplateSDCLS, &s.ScanTemplateRSRV, &s.ScanTemplateWSRV, &s.ScanTemplateLALX,
        &s.ScanTemplateDictObj})
    if (!*m) *m = [](const std::string&) { return std::string(); };
  for (SequenceSteps::ListStep* l :
       {&s.InitEventsBFRM,       &s.InitEventsCBAS,      &s.InitEventsOBAS,       &s.InitEventsDCLS,
        &s.InitEventsTBAS,       &s.InitEventsTSRV,      &s.InitEventsASRV,       &s.InitEventsDSRV,
        &s.InitEventsCSRV,       &s.InitEventsRSRV,      &s.InitEventsWSRV,       &s.InitEventsSBFRM,
        &s.InitEventsSCBAS,      &s.InitEventsSOBAS,     &s.InitEventsSDCLS,      &s.InitEventsSTBAS,
        &s.InitEventsSTSRV,      &s.InitEventsSASRV,     &s.InitEventsSDSRV,      &s.InitEventsSCSRV,
        &s.InitEventsSRSRV,      &s.InitEventsLALX,      &s.InitEventsHHTM,       &s.InitEventsDictObj,
        &s.SetDesignIndexes,     &s.LinkDelTestIndex,    &s.AnalyzeOldRelTabs,    &s.AnalyzeOldChildTabs,
        &s.AnalyzeOldFieldsMTAB, &s.AnalyzeOldExtForms,  &s.AnalyzeOldCmdButtons, &s.AnalyzeOldProps,
        &s.AnalyzeOldFieldsSTAB, &s.AnalyzeOldPropsSTAB, &s.AnalyzeOldFieldsWEB,  &s.AnalyzeOldTables})
    if (!*l) *l = [] {};
  if (!s.InitEventsExtFRM) s.InitEventsExtFRM = [](int) {};
  if (!s.qvd_screen_panels_GetRec) s.qvd_screen_panels_GetRec = [](const std::string&, const std::string&) {};
}

class EngineTest : public ::testing::Test {
 protected:
  platform::testing::TempDir dir;
  platform::testing::ScopedEnv drive{"PRAVIK_DRIVE_C", dir.path().string()};
  GeneratorContext ctx;
  StubDesign design;
  std::vector<std::string> calls;                // "Handler ext cmd|p1|p2|second"
  std::map<std::string, std::string> fail_with;  // command -> error text
  std::map<std::string, int> throw_on;           // command -> run-time error number
  std::set<std::string> silent;                  // insert commands that write nothing
  std::set<std::string> break_output;            // commands after which every write fails

  // A marker without its comment brackets, so that the stub's text never
  // holds the marker itself.
  static std::string Unmarked(std::string s) {
    for (const char* cut : {"(* ", " *)"}) {
      std::size_t p;
      while ((p = s.find(cut)) != std::string::npos) s.erase(p, 3);
    }
    return s;
  }

  EngineTest() {
    std::filesystem::create_directories(dir.path() / "PRJ");
    std::filesystem::create_directories(dir.path() / "TPL" / "VB4");
    ctx.settings.ClientSourceDir = "C:\\PRJ\\";
    ctx.settings.TemplateRoot = "C:\\TPL\\";
    ctx.settings.TemplateFolder = "C:\\TPL\\VB4\\";
    ctx.settings.TemplateVersion = "VB4";
    ctx.job.ModulePrefix = "cust";
    ctx.job.JobKind = "M_TAB";
    ctx.job.FileModes.fill("NEW");
    ctx.design = &design;
    for (const char* name : kHandlerNames) {
      std::string handler = name;
      ctx.handlers[handler] = [this, handler](int ext, const std::string& cmd, const std::string& p1,
                                              const std::string& p2, const std::string& second, OutputFile& out,
                                              const std::string& current, std::string& new_line,
                                              const std::string& temp, std::string& error) {
        error.clear();
        ctx.EmitTrace.clear();
        calls.push_back(handler + " " + std::to_string(ext) + " " + cmd + "|" + p1 + "|" + p2 + "|" + second);
        if (throw_on.count(cmd)) {
          ctx.EmitTrace += "\r\nEditStub, Mode '" + cmd + "'";
          throw GenRuntimeError(throw_on[cmd], "Type mismatch");
        }
        if (break_output.count(cmd)) {
          out.FailWritesForTest();  // the engine's next write fails
          return;
        }
        if (fail_with.count(cmd)) {
          error = fail_with[cmd] + temp;
          return;
        }
        if (cmd == "EDIT_FIELD_EnabledNew") {
          new_line = current + "Enabled = 0 'new";
        } else if (cmd.rfind("EDIT_FIELD_", 0) == 0 || cmd == "FORM_CAPTION" || cmd == "CMD_CAPTION" ||
                   cmd == "EXT_CAPTION" || cmd == "GRID_COLS") {
          new_line = current + " '" + cmd + (p1.empty() ? "" : " " + p1);
        } else if (silent.count(cmd)) {
          // Nothing new to insert.
        } else if (!out.WriteLine("<" + cmd + (second.empty() ? "" : " " + Unmarked(second)) + ">")) {
          error = "Error during write to file " + temp;
        }
      };
    }
    ctx.option_editors.EditOptCaption = [](const std::string& line, int row) {
      return line.substr(0, line.find('=') + 1) + " \"value " + std::to_string(row) + "\"";
    };
    ctx.option_editors.EditOptTag = [](const std::string& line, int row) {
      return line.substr(0, line.find('=') + 1) + " \"code " + std::to_string(row) + "\"";
    };
    ctx.option_editors.EditOptIndex = [](const std::string& line, int index) {
      return line.substr(0, line.find('=') + 1) + " " + std::to_string(index);
    };
  }

  std::filesystem::path Client(const std::string& name) const { return dir.path() / "PRJ" / name; }
  std::filesystem::path Templates(const std::string& name) const { return dir.path() / "TPL" / "VB4" / name; }

  static void Write(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary);
    f << bytes;
  }
  static std::string Read(const std::filesystem::path& p) {
    auto bytes = platform::ReadFileBytes(p);
    return bytes ? *bytes : std::string("<missing>");
  }
  // Lines joined with CR LF after each.
  static std::string Crlf(const std::vector<std::string>& lines) { return platform::JoinCrlf(lines); }

  // Compares with a golden file of testdata/golden byte for byte. With
  // PRAVIK_UPDATE_GOLDEN set a file that differs is written anew and the
  // test fails all the same: a rewritten golden file is read and checked
  // (testdata/golden/README.md) before it is committed, never taken as it
  // comes.
  static void ExpectGolden(const std::string& name, const std::string& actual) {
    std::filesystem::path p =
        std::filesystem::path(PRAVIK_SOURCE_DIR) / "design/generator/engine/testdata/golden" / name;
    const std::string expected = Read(p);
    if (expected == actual) return;
    if (std::getenv("PRAVIK_UPDATE_GOLDEN") != nullptr) {
      std::filesystem::create_directories(p.parent_path());
      Write(p, actual);
      ADD_FAILURE() << "golden file " << name << " was rewritten: review it before committing it";
      return;
    }
    EXPECT_EQ(expected, actual) << "golden file " << name;
  }

  // Points the template folder at the templates of the repository.
  void UseRepositoryTemplates(const std::string& version = "VB4") {
    template_drive_ = std::make_unique<platform::testing::ScopedEnv>(
        "PRAVIK_DRIVE_T", std::string(PRAVIK_SOURCE_DIR) + "/design/templates");
    ctx.settings.TemplateRoot = "T:\\BBLOCK\\";
    ctx.settings.TemplateFolder = "T:\\BBLOCK\\" + version + "\\";
    ctx.settings.TemplateVersion = version;
  }
  std::unique_ptr<platform::testing::ScopedEnv> template_drive_;

  KindEditLists& Lists(const std::string& kind) { return ctx.lists.For(kind); }
  std::string Edit(const std::string& mode, const std::string& kind) { return ApplyEditEventsForKind(ctx, mode, kind); }
};

}  // namespace generator::testing
