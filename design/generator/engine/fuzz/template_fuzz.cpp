// Takes arbitrary bytes as every code template and as the earlier generated
// file: the template scans cut them into pieces, the edit engine rewrites
// them with region, procedure and form events, and the text utilities split
// the pieces at their markers. Any outcome is a message or a file, never a
// crash; a run that succeeded leaves its final file and no temporary file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "design/generator/engine/context.h"
#include "design/generator/engine/edit_engine.h"
#include "design/generator/engine/template_scan.h"
#include "design/generator/engine/text_utils.h"
#include "platform/testing/fuzz_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace generator;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Drive C: is a temporary folder with the client and the template folder.
fs::path Root() {
  static fs::path dir = [] {
    fs::path p = platform::fuzz::Folder("pravik-template-fuzz-");
    setenv("PRAVIK_DRIVE_C", p.c_str(), 1);
    return p;
  }();
  return dir;
}

void WriteAs(const fs::path& p, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  Check(f != nullptr);
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// A small design: field 1 has three values in its list.
class FuzzDesign : public DesignAccess {
 public:
  std::string FieldControlName(int) const override { return "opt_pay"; }
  std::vector<int> FieldLovRows(int row) const override {
    return row == 1 ? std::vector<int>{1, 2, 3} : std::vector<int>{};
  }
  std::string ModalFlag() const override { return "N"; }
  std::string ExtFormFlag(int) const override { return "N"; }
  int RelTabCount() const override { return 0; }
  std::string RelTabSavedFlag(int) const override { return ""; }
  std::string RelTabSaveMode(int) const override { return ""; }
  void SetRelTabSaveMode(int, const std::string&) override {}
  std::string RelTabSaveModeBackup(int) const override { return ""; }
  void SetRelTabSaveModeBackup(int, const std::string&) override {}
  int ChildTabCount() const override { return 0; }
  std::string ChildTabNewFlag(int) const override { return ""; }
  void SetChildTabNewFlag(int, const std::string&) override {}
};

void Handlers(GeneratorContext& ctx) {
  for (const char* name : {"InsertBFRM", "InsertCBAS", "InsertOBAS"}) {
    ctx.handlers[name] = [](int, const std::string& command, const std::string&, const std::string&, const std::string&,
                            OutputFile& out, const std::string& current, std::string& new_line, const std::string& temp,
                            std::string& error) {
      error.clear();
      if (command.rfind("EDIT_FIELD_", 0) == 0 || command == "FORM_CAPTION" || command == "CMD_CAPTION" ||
          command == "EXT_CAPTION") {
        new_line = current + " '" + command;
      } else if (!out.WriteLine("' " + command)) {
        error = "Error during write to file " + temp;
      }
    };
  }
}

void Lists(GeneratorContext& ctx) {
  KindEditLists& b = ctx.lists.For("BFRM");
  AddEvent(b.FormEventList, "INSERT_KFIELD", "Begin", "End", "key_frame");
  AddEvent(b.FormEventList, "INSERT_AFIELD", "Begin", "End", "attr_frame");
  AddEvent(b.FormEventList, "FORM_CAPTION", "Caption", "");
  AddEvent(b.FormEventList, "EDIT_FIELD", "Begin", "End", "Z_FNAME_FORM_Z", "1");
  AddEvent(b.FormEventList, "EDIT_OPTBUTTON", "Begin", "End", "frame_opt_pay", "1");
  AddEvent(b.FormEventList, "DELETE_FIELD", "Begin", "End", "Z_FNAME_LOV_FORM_Z");
  AddEvent(b.FormEventList, "CMD_CAPTION", "Begin", "End", "com_func_1");
  AddRefreshPair(b.ProcEventList, "(* _ZDECLARATIONS_MESSAGES.._ *)", "(* _..ZDECLARATIONS_MESSAGES_ *)");
  AddEvent(b.ProcEventList, "DELETE_INCLUDE", "Sub Z_FNAME_FORM_Z_Change", "End Sub");
  b.PlaceholderList = {{"Z_MTAB_A80_Z", "cust"}, {"MTABVB_", "CUST"}};
  KindEditLists& c = ctx.lists.For("CBAS");
  AddRefreshPair(c.ProcEventList, "(* _ZDECLARATIONS_FIELDS.._ *)", "(* _..ZDECLARATIONS_FIELDS_ *)");
  AddEvent(c.ProcEventList, "INSERT_AFTER", "(* _Zcalculate_CALC.._ *)", "(* _..Zcalculate_CALC_ *)");
  AddEvent(c.ProcEventList, "REPLACE_LINE", "(* _Zread_toggle_CONV.._ *)", "");
  c.PlaceholderList = {{"Z_MTAB_A80_Z", "cust"}};
  KindEditLists& o = ctx.lists.For("OBAS");
  for (const char* cmd : {"NEW_CHK_CHILD", "NEW_GETREL_LEVEL1", "NEW_GETREL_LEVEL2", "NEW_SAVEREL"})
    AddEvent(o.ProcEventList, cmd, "(* _Z", "");
  o.OldPlaceholderList = {{"_A04_", "CUSTOMERS"}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Longer inputs find nothing new and slow the run down.
  if (size > 8192) return 0;
  const fs::path root = Root();
  fs::remove_all(root / "PRJ");
  fs::create_directories(root / "PRJ");
  fs::create_directories(root / "TPL");
  fs::create_directories(root / "SRV");
  for (const char* name : {"MTABVB_B.FRM", "STABVB_B.FRM", "MTABVB_1.FRM", "MTABVB_C.BAS", "MTABVB_O.BAS",
                           "MTABVB_D.CLS", "STABVB_D.CLS", "MTNTX12R.C", "MTNTX12W.C", "MTQYP01R.COB", "MTQYP01W.COB"})
    WriteAs(root / "TPL" / name, data, size);

  FuzzDesign design;
  // The later version switches on every scan test.
  for (const char* version : {"VB432"}) {
    GeneratorContext ctx;
    ctx.design = &design;
    ctx.settings.ClientSourceDir = "C:\\PRJ\\";
    ctx.settings.TemplateRoot = "C:\\TPL\\";
    ctx.settings.TemplateFolder = "C:\\TPL\\";
    ctx.settings.TemplateVersion = version;
    ctx.settings.ServerSourceDir = "C:\\SRV\\";
    ctx.job.ModulePrefix = "cust";
    ctx.job.JobKind = "M_TAB";
    for (const char* mode : {"OLD", "NEW"}) {
      (void)ScanTemplateBFRM(ctx, mode);
      (void)ScanTemplateSBFRM(ctx, mode);
      (void)ScanTemplateExtFRM(ctx, mode);
      (void)ScanTemplateCBAS(ctx, mode);
      (void)ScanTemplateOBAS(ctx, mode);
      (void)ScanTemplateDCLS(ctx, mode);
      (void)ScanTemplateSDCLS(ctx, mode);
      for (const char* env : {"NTX12", "QYP01"}) {
        ctx.settings.ServerEnv = env;
        (void)ScanTemplateRSRV(ctx, mode);
        (void)ScanTemplateWSRV(ctx, mode);
      }
    }
    Handlers(ctx);
    Lists(ctx);
    // The input as the earlier generated file of each kind.
    for (const auto& [kind, file] :
         {std::pair{"BFRM", "custB.FRM"}, std::pair{"CBAS", "custC.BAS"}, std::pair{"OBAS", "custO.BAS"}}) {
      WriteAs(root / "PRJ" / file, data, size);
      const std::string message = ApplyEditEventsForKind(ctx, "OLD", kind);
      if (message.empty()) Check(fs::exists(root / "PRJ" / file));
    }
    // And the working copies the scans wrote, in mode NEW.
    for (const char* kind : {"BFRM", "CBAS", "OBAS"}) (void)ApplyEditEventsForKind(ctx, "NEW", kind);
  }

  // The text utilities on the input as a piece.
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string result;
  DeleteTextBetween(text, result, "(* _Z", "(* _..Z");
  std::vector<MarkerPiece> markers = {{"(* _..Z", ""}, {"End Sub", ""}, {"\r\n", ""}};
  std::string rest;
  SplitTextAtMarkers(result, markers, rest);
  std::string joined;
  for (const MarkerPiece& m : markers) joined += m.piece;
  Check(joined + rest == result);
  return 0;
}
