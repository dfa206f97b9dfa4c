#include "design/generator/engine/template_scan.h"

#include <optional>
#include <vector>

#include "design/common/text_services.h"
#include "design/generator/engine/output_file.h"

namespace generator {

namespace {

using design::FindNoCase;
constexpr std::size_t npos = std::string::npos;

bool Contains(const std::string& line, const std::string& text) { return FindNoCase(line, text) != npos; }

// The part of the line before its first "End", or nothing without one.
std::optional<std::string> BeforeEnd(const std::string& line) {
  std::size_t p = FindNoCase(line, "End");
  if (p == npos) return std::nullopt;
  return line.substr(0, p);
}

void AppendLine(std::string& text, const std::string& line) {
  text += "\r\n";
  text += line;
}

// Region texts keep no empty lines at their start.
void AppendRegionLine(std::string& text, const std::string& line) {
  if (!text.empty()) text += "\r\n";
  text += line;
}

enum class RegionKind { Emptied, Dropped, Collecting };

struct SubRegion {
  std::string begin, end;
  std::string* text;
};

struct InnerRegion {
  std::string begin, end;
  RegionKind kind = RegionKind::Emptied;
  std::string message_marker;      // the end marker named in messages
  std::vector<SubRegion> subs;     // collecting regions
  std::string* copy_to = nullptr;  // emptied region whose inner lines are kept
};

InnerRegion Region(const std::string& begin, const std::string& end, RegionKind kind = RegionKind::Emptied) {
  InnerRegion r;
  r.begin = begin;
  r.end = end;
  r.kind = kind;
  r.message_marker = end;
  return r;
}

enum class Shape { Control, OptionFrame, Procedure };

struct ScanTest {
  Shape shape = Shape::Procedure;
  std::string start;     // control name, or the start text of a procedure or region
  std::string end_text;  // procedures and regions
  bool active = true;
  bool once = true;
  LineList* block = nullptr;    // control block; null: dropped
  std::string* text = nullptr;  // procedure or region piece; null: dropped
  LineList* frame_head = nullptr;
  LineList* frame_button = nullptr;
  std::string* frame_end = nullptr;
  std::vector<InnerRegion> regions;
  std::vector<std::string*> clear_on_start;
  std::string eof_message;       // followed by the template path
  int inactive_once_taken = -1;  // index of a test whose first block switches this one off
  bool taken = false;
};

ScanTest Control(const std::string& name, LineList* block, bool active = true) {
  ScanTest t;
  t.shape = Shape::Control;
  t.start = name;
  t.block = block;
  t.active = active;
  t.eof_message = "Can not find end marker for " + name + " in file ";
  return t;
}

ScanTest Procedure(const std::string& start, const std::string& end_text, std::string* text, bool active = true,
                   std::vector<InnerRegion> regions = {}, const std::string& message_name = "") {
  ScanTest t;
  t.shape = Shape::Procedure;
  t.start = start;
  t.end_text = end_text;
  t.text = text;
  t.active = active;
  t.regions = std::move(regions);
  std::string name = message_name;
  if (name.empty()) name = start.rfind("Sub ", 0) == 0 ? start.substr(4) : start;
  t.eof_message = "Can not find end marker for " + name + " in file ";
  return t;
}

// A region from its begin marker line to its end marker line, taken as a
// piece or dropped.
ScanTest RegionBlock(const std::string& begin, const std::string& end, std::string* text, bool active = true,
                     std::vector<InnerRegion> regions = {}) {
  ScanTest t = Procedure(begin, end, text, active, std::move(regions));
  t.eof_message = "Can not find end marker " + end + " in file ";
  return t;
}

ScanTest OptionFrame(LineList* head, LineList* button, std::string* end, bool active) {
  ScanTest t;
  t.shape = Shape::OptionFrame;
  t.start = "frame_Z_FNAME_OPT_FORM_Z";
  t.frame_head = head;
  t.frame_button = button;
  t.frame_end = end;
  t.active = active;
  return t;
}

struct Stop {
  std::string message;
};

class Scanner {
 public:
  Scanner(GeneratorContext& ctx, std::string mode, std::string template_name, std::string copy_name)
      : ctx_(ctx),
        mode_(std::move(mode)),
        template_path_(ctx.settings.TemplateFolder + template_name),
        copy_path_(ctx.settings.ClientSourceDir + copy_name) {}
  // A server template in the template root and its working copy in the
  // server source folder.
  struct ServerFiles {};
  Scanner(GeneratorContext& ctx, std::string mode, std::string template_name, std::string copy_name, ServerFiles)
      : ctx_(ctx),
        mode_(std::move(mode)),
        template_path_(ctx.settings.TemplateRoot + template_name),
        copy_path_(ctx.settings.ServerSourceDir + copy_name) {}

  std::string Run(std::vector<ScanTest>& tests) {
    if (!in_.Open(template_path_, platform::FinalLink::kFollow)) return "Can not open " + template_path_;
    if (mode_ == "NEW" && !out_.Create(NativePath(copy_path_))) {
      in_.Close();
      return "Can not open " + copy_path_ + " for output";
    }
    try {
      std::string line;
      bool have = NextLine(line);
      while (true) {
        ctx_.PumpEvents();
        if (!have) break;
        bool marked = true;
        for (std::size_t i = 0; i < tests.size(); ++i) {
          ScanTest& t = tests[i];
          if (!t.active || (t.once && t.taken)) continue;
          if (t.inactive_once_taken >= 0 && tests[static_cast<std::size_t>(t.inactive_once_taken)].taken) continue;
          if (!Matches(t, line)) continue;
          Take(t, line);
          t.taken = true;
          marked = false;
        }
        if (mode_ == "NEW" && marked && !out_.WriteLine(line)) throw Stop{"Error during write to file " + copy_path_};
        have = NextLine(line);
      }
    } catch (const Stop& s) {
      in_.Close();
      out_.Discard();
      return s.message;
    }
    in_.Close();
    if (!out_.Close()) return "Error during write to file " + copy_path_;
    return {};
  }

 private:
  static bool Matches(const ScanTest& t, const std::string& line) {
    if (!Contains(line, t.start)) return false;
    return t.shape == Shape::Procedure || Contains(line, "Begin");
  }

  // The next template line; a template with bare line feeds stops the scan.
  bool NextLine(std::string& line) {
    if (in_.Next(line)) return true;
    if (in_.BadLineEnd()) throw Stop{in_.BadLineEndMessage()};
    return false;
  }

  std::string Read(const std::string& eof_message) {
    std::string l;
    if (!NextLine(l)) throw Stop{eof_message + template_path_};
    return l;
  }

  void Take(ScanTest& t, std::string& line) {
    if (t.shape == Shape::Control)
      TakeControl(t, line);
    else if (t.shape == Shape::OptionFrame)
      TakeOptionFrame(t, line);
    else
      TakeProcedure(t, line);
  }

  void TakeControl(ScanTest& t, std::string& line) {
    LineList scratch;
    LineList& block = t.block != nullptr ? *t.block : scratch;
    const std::string indent = line.substr(0, FindNoCase(line, "Begin"));
    block.assign(1, line);
    while (true) {
      line = Read(t.eof_message);
      block.push_back(line);
      auto before = BeforeEnd(line);
      if (before && *before == indent) return;
    }
  }

  void TakeOptionFrame(ScanTest& t, std::string& line) {
    const std::string indent = line.substr(0, FindNoCase(line, "Begin"));
    t.frame_head->assign(1, line);
    bool button_taken = false, button_open = false;
    std::string button_indent;
    while (true) {
      line = Read(button_open ? "Can not find end marker Z_FNAME_OPT_FORM_Z in file "
                              : "Can not find end marker for frame_Z_FNAME_OPT_FORM_Z in file ");
      auto before = BeforeEnd(line);
      if (button_open) {
        t.frame_button->push_back(line);
        if (before && *before == button_indent) button_open = false;
        continue;
      }
      if (before && *before == indent) {
        *t.frame_end = line;
        return;
      }
      if (!button_taken && !before && Contains(line, "Z_FNAME_OPT_FORM_Z") && Contains(line, "Begin")) {
        button_taken = button_open = true;
        button_indent = line.substr(0, FindNoCase(line, "Begin"));
        t.frame_button->assign(1, line);
        continue;
      }
      if (!button_taken) t.frame_head->push_back(line);
    }
  }

  void TakeProcedure(ScanTest& t, std::string& line) {
    for (std::string* s : t.clear_on_start) s->clear();
    std::string scratch;
    std::string& piece = t.text != nullptr ? *t.text : scratch;
    piece = line;
    int open = -1;
    std::vector<bool> sub_open;
    while (true) {
      std::string eof = open >= 0 ? "Can not find end marker " +
                                        t.regions[static_cast<std::size_t>(open)].message_marker + " in file "
                                  : t.eof_message;
      line = Read(eof);
      if (open < 0) {
        if (Contains(line, t.end_text)) {
          AppendLine(piece, line);
          return;
        }
        for (std::size_t r = 0; r < t.regions.size(); ++r) {
          if (!Contains(line, t.regions[r].begin)) continue;
          open = static_cast<int>(r);
          sub_open.assign(t.regions[r].subs.size(), false);
          break;
        }
        if (open < 0 || t.regions[static_cast<std::size_t>(open)].kind != RegionKind::Dropped) AppendLine(piece, line);
        continue;
      }
      InnerRegion& region = t.regions[static_cast<std::size_t>(open)];
      if (region.kind == RegionKind::Dropped) {
        if (Contains(line, region.end)) open = -1;
        continue;
      }
      if (region.kind == RegionKind::Emptied) {
        if (Contains(line, region.end)) {
          AppendLine(piece, line);
          open = -1;
        } else if (region.copy_to != nullptr) {
          AppendRegionLine(*region.copy_to, line);
        }
        continue;
      }
      // Collecting region.
      if (Contains(line, region.end)) {
        for (std::size_t s = 0; s < region.subs.size(); ++s)
          if (sub_open[s]) throw Stop{"Can not find end marker " + region.subs[s].end + " in file " + template_path_};
        AppendLine(piece, line);
        open = -1;
        continue;
      }
      for (std::size_t s = 0; s < region.subs.size(); ++s) {
        SubRegion& sub = region.subs[s];
        if (sub_open[s]) {
          if (Contains(line, sub.end))
            sub_open[s] = false;
          else
            AppendRegionLine(*sub.text, line);
        } else if (Contains(line, sub.begin)) {
          sub_open[s] = true;
        }
      }
    }
  }

  GeneratorContext& ctx_;
  std::string mode_;
  std::string template_path_, copy_path_;
  LineReader in_;
  OutputFile out_;
};

// --- region sets of the form procedures ----------------------------------------

std::vector<InnerRegion> Upcase(const std::string& x) {
  return {Region("_Zupcase_" + x + "_..", "_..Zupcase_" + x + "_")};
}

std::vector<InnerRegion> Pre(const std::string& x) {
  std::vector<InnerRegion> r;
  for (const char* part : {"SELECTED", "VALIDATE", "HELP", "FUNC"})
    r.push_back(Region("_Zpre_" + x + "_" + part + "..", "_..Zpre_" + x + "_" + part + "_"));
  return r;
}

struct PostTexts {
  std::string *date = nullptr, *num = nullptr, *iochk = nullptr, *lov = nullptr, *valid = nullptr,
              *protected_when = nullptr;
};

enum class PostSet { Key, Field, Extended };

std::vector<InnerRegion> Post(const std::string& x, PostSet set, const PostTexts& texts = {}) {
  const std::string p = "_Zpost_" + x + "_", e = "_..Zpost_" + x + "_";
  std::vector<InnerRegion> r;
  r.push_back(Region(p + "TEST_TEMPLATE..", e + "TEST_TEMPLATE_", RegionKind::Dropped));
  InnerRegion check = Region(p + "CHECK_DATATYPE*_", e + "CHECK_DATATYPE%_");
  InnerRegion valid = Region(p + "VALIDATION*_", e + "VALIDATION%_");
  if (set == PostSet::Field) {
    check.kind = valid.kind = RegionKind::Collecting;
    check.subs = {{"_ZTEMPLATE_POST_DATATYPE_DATE.._", "_..ZTEMPLATE_POST_DATATYPE_DATE_", texts.date},
                  {"_ZTEMPLATE_POST_DATATYPE_NUM.._", "_..ZTEMPLATE_POST_DATATYPE_NUM_", texts.num}};
    valid.subs = {{"_ZTEMPLATE_POST_IOCHK.._", "_..ZTEMPLATE_POST_IOCHK_", texts.iochk},
                  {"_ZTEMPLATE_POST_LOV.._", "_..ZTEMPLATE_POST_LOV_", texts.lov},
                  {"_ZTEMPLATE_POST_VALID.._", "_..ZTEMPLATE_POST_VALID_", texts.valid}};
  }
  r.push_back(check);
  r.push_back(valid);
  r.push_back(Region(p + "CALC.._", e + "CALC_"));
  if (set != PostSet::Key) {
    InnerRegion pw = Region(p + "PROTECTED_WHEN*_", e + "PROTECTED_WHEN%_");
    if (set == PostSet::Extended) pw.end = e + "PROTECTED_WHEN%";
    pw.copy_to = texts.protected_when;
    r.push_back(pw);
  }
  return r;
}

const char kKey[] = "Z_KNAME_FORM_Z";
const char kField[] = "Z_FNAME_FORM_Z";

ScanTest DroppedRegion(const std::string& name, bool active) {
  return RegionBlock("(* _Z" + name + ".._ *)", "(* _..Z" + name + "_ *)", nullptr, active);
}

}  // namespace

std::string ScanTemplateBFRM(GeneratorContext& ctx, const std::string& mode) {
  TemplateSections& p = ctx.pieces;
  const bool vb432 = ctx.settings.TemplateVersion == "VB432", fresh = mode == "NEW";
  const std::string k = kKey, f = kField;
  std::vector<ScanTest> tests;
  tests.push_back(OptionFrame(&p.BFRMOptionFrameHead, &p.BFRMOptionButtonBlock, &p.BFRMOptionFrameEnd, vb432));
  tests.push_back(Control("t_Z_KNAME_FORM_Z", &p.BFRMKeyLabelBlock));
  tests.push_back(Control("t_Z_FNAME_FORM_Z", &p.BFRMFieldLabelBlock));
  tests.push_back(Control("t_Z_FNAME_DATE_FORM_Z", nullptr));
  tests.push_back(Control("Z_KNAME_FORM_Z", &p.BFRMKeyTextBlock));
  tests.push_back(Control("Z_FNAME_FORM_Z", &p.BFRMFieldTextBlock));
  tests.push_back(Control("Z_FNAME_LOV_FORM_Z", &p.BFRMLovBlock));
  tests.push_back(Control("Z_FNAME_DATE_FORM_Z", &p.BFRMDateBlock));
  tests.push_back(Control("Z_FNAME_CHECK_FORM_Z", &p.BFRMCheckBlock));
  tests.push_back(Procedure("Sub " + k + "_MouseDown", "End Sub", &p.BFRMKeyMouseDownProc, vb432));
  tests.push_back(Procedure("Sub " + k + "_DragOver", "End Sub", &p.BFRMKeyDragOverProc, vb432));
  tests.push_back(Procedure("Sub " + k + "_DragDrop", "End Sub", &p.BFRMKeyDragDropProc, vb432));
  tests.push_back(Procedure("Sub " + f + "_MouseDown", "End Sub", &p.BFRMFieldMouseDownProc, vb432));
  tests.push_back(Procedure("Sub " + f + "_DragOver", "End Sub", &p.BFRMFieldDragOverProc, vb432));
  tests.push_back(Procedure("Sub " + f + "_DragDrop", "End Sub", &p.BFRMFieldDragDropProc, vb432));
  tests.push_back(Procedure("Sub Z_FNAME_OPT_FORM_Z_GotFocus", "End Sub", &p.BFRMOptionGotFocusProc, vb432));
  tests.push_back(Procedure("Sub Z_FNAME_OPT_FORM_Z_LostFocus", "End Sub", &p.BFRMOptionLostFocusProc, vb432));
  tests.push_back(Procedure("Sub com_func_1_Click", "End Sub", &p.BFRMFuncClickProc));
  tests.push_back(Procedure("Sub com_func_1_MouseDown", "End Sub", &p.BFRMFuncMouseDownProc));
  tests.push_back(Procedure("Sub com_func_2_Click", "End Sub", nullptr));
  tests.push_back(Procedure("Sub com_func_2_MouseDown", "End Sub", nullptr));
  tests.push_back(Procedure("Sub com_ext_1_Click", "End Sub", &p.BFRMExtClickProc));
  tests.push_back(DroppedRegion("chk_childs_TEST_TEMPLATE", fresh));
  tests.push_back(DroppedRegion("delete_record_TEST_TEMPLATE", fresh));
  tests.push_back(DroppedRegion("save_record_TEST_TEMPLATE", fresh));
  tests.push_back(Procedure("Sub " + k + "_Change", "End Sub", &p.BFRMKeyChangeProc, true, Upcase(k)));
  tests.push_back(Procedure("Sub " + k + "_GotFocus", "End Sub", &p.BFRMKeyGotFocusProc, true, Pre(k)));
  tests.push_back(
      Procedure("Sub " + k + "_LostFocus", "End Sub", &p.BFRMKeyLostFocusProc, true, Post(k, PostSet::Key)));
  tests.push_back(Procedure("Sub " + f + "_Change", "End Sub", &p.BFRMFieldChangeProc, true, Upcase(f)));
  tests.push_back(Procedure("Sub " + f + "_GotFocus", "End Sub", &p.BFRMFieldGotFocusProc, true, Pre(f)));
  PostTexts texts{&p.BFRMDateCheckText, &p.BFRMNumCheckText,   &p.BFRMIoCheckText,
                  &p.BFRMLovCheckText,  &p.BFRMValidCheckText, &p.BFRMProtectedWhenText};
  ScanTest lost =
      Procedure("Sub " + f + "_LostFocus", "End Sub", &p.BFRMFieldLostFocusProc, true, Post(f, PostSet::Field, texts));
  lost.clear_on_start = {texts.date, texts.num, texts.iochk, texts.lov, texts.valid, texts.protected_when};
  tests.push_back(lost);
  return Scanner(ctx, mode, "MTABVB_B.FRM", "MTABMAIN.FRM").Run(tests);
}

std::string ScanTemplateSBFRM(GeneratorContext& ctx, const std::string& mode) {
  TemplateSections& p = ctx.pieces;
  const bool vb432 = ctx.settings.TemplateVersion == "VB432", fresh = mode == "NEW";
  const bool modal = ctx.ModalJob();
  const std::string f = kField;
  std::vector<ScanTest> tests;
  tests.push_back(OptionFrame(&p.SBFRMOptionFrameHead, &p.SBFRMOptionButtonBlock, &p.SBFRMOptionFrameEnd, vb432));
  tests.push_back(Control("t_Z_FNAME_FORM_Z", &p.SBFRMFieldLabelBlock));
  tests.push_back(Control("t_Z_FNAME_DATE_FORM_Z", nullptr));
  tests.push_back(Control("Z_FNAME_FORM_Z", &p.SBFRMFieldTextBlock));
  tests.push_back(Control("Z_FNAME_LOV_FORM_Z", &p.SBFRMLovBlock));
  tests.push_back(Control("Z_FNAME_DATE_FORM_Z", &p.SBFRMDateBlock));
  tests.push_back(Control("Z_FNAME_CHECK_FORM_Z", &p.SBFRMCheckBlock));
  tests.push_back(Procedure("Sub " + f + "_MouseDown", "End Sub", &p.SBFRMFieldMouseDownProc, vb432 && !modal));
  tests.push_back(Procedure("Sub " + f + "_DragOver", "End Sub", &p.SBFRMFieldDragOverProc, vb432 && !modal));
  tests.push_back(Procedure("Sub " + f + "_DragDrop", "End Sub", &p.SBFRMFieldDragDropProc, vb432 && !modal));
  tests.push_back(Procedure("Sub Z_FNAME_OPT_FORM_Z_GotFocus", "End Sub", &p.SBFRMOptionGotFocusProc, vb432));
  tests.push_back(Procedure("Sub Z_FNAME_OPT_FORM_Z_LostFocus", "End Sub", &p.SBFRMOptionLostFocusProc, vb432));
  tests.push_back(DroppedRegion("get_record_TEST_TEMPLATE", fresh));
  tests.push_back(Procedure("Sub " + f + "_Change", "End Sub", &p.SBFRMFieldChangeProc, true, Upcase(f)));
  tests.push_back(Procedure("Sub " + f + "_GotFocus", "End Sub", &p.SBFRMFieldGotFocusProc, true, Pre(f)));
  PostTexts texts{&p.SBFRMDateCheckText, &p.SBFRMNumCheckText,   &p.SBFRMIoCheckText,
                  &p.SBFRMLovCheckText,  &p.SBFRMValidCheckText, nullptr};
  ScanTest lost =
      Procedure("Sub " + f + "_LostFocus", "End Sub", &p.SBFRMFieldLostFocusProc, true, Post(f, PostSet::Field, texts));
  lost.clear_on_start = {texts.date, texts.num, texts.iochk, texts.lov, texts.valid};
  tests.push_back(lost);
  return Scanner(ctx, mode, modal ? "STABFI_B.FRM" : "STABVB_B.FRM", modal ? "STABFIND.FRM" : "STABMAIN.FRM")
      .Run(tests);
}

std::string ScanTemplateExtFRM(GeneratorContext& ctx, const std::string& mode) {
  TemplateSections& p = ctx.pieces;
  const std::string f = kField;
  std::vector<ScanTest> tests;
  tests.push_back(Control("t_Z_FNAME_FORM_Z", nullptr));
  tests[0].inactive_once_taken = 1;
  tests.push_back(Control("Z_FNAME_FORM_Z", nullptr));
  tests[1].once = false;
  tests.push_back(Procedure("Sub com_func_1_Click", "End Sub", nullptr));
  tests.push_back(Procedure("Sub com_func_1_MouseDown", "End Sub", nullptr));
  tests.push_back(Procedure("Sub " + f + "_Change", "End Sub", &p.ExtFRMFieldChangeProc, true, Upcase(f)));
  tests.push_back(Procedure("Sub " + f + "_GotFocus", "End Sub", &p.ExtFRMFieldGotFocusProc, true, Pre(f)));
  tests.push_back(
      Procedure("Sub " + f + "_LostFocus", "End Sub", &p.ExtFRMFieldLostFocusProc, true, Post(f, PostSet::Extended)));
  return Scanner(ctx, mode, "MTABVB_1.FRM", "MTABEXT1.FRM").Run(tests);
}

std::string ScanTemplateCBAS(GeneratorContext& ctx, const std::string& mode) {
  TemplateSections& p = ctx.pieces;
  const std::string m = "Z_MTAB_A80_Zc_";
  auto with_region = [&](const std::string& proc, std::string* text, const std::string& begin, const std::string& end) {
    return Procedure("Sub " + m + proc, "End Sub", text, true, {Region(begin, end)}, "Sub " + m + proc);
  };
  std::vector<ScanTest> tests;
  tests.push_back(DroppedRegion("get_record_TEST_TEMPLATE", mode == "NEW"));
  tests.push_back(Procedure("Sub " + m + "ActE1", "End Sub", &p.CBASActProc));
  tests.push_back(with_region("CalculateE1", &p.CBASCalculateProc, "_Zcalculate_e1_CALC.._", "_..Zcalculate_e1_CALC_"));
  tests.push_back(
      with_region("FromFormE1", &p.CBASFromFormProc, "_Zmove_from_form_e1_MOVE.._", "_..Zmove_from_form_e1_MOVE_"));
  tests.push_back(Procedure("Function " + m + "GetValE1", "End Function", &p.CBASGetValFunc, true, {}, m + "GetValE1"));
  tests.push_back(with_region("LoadNewE1", &p.CBASLoadNewProc, "_ZDECLARATIONS_COMBUF_EXT1_1.._",
                              "_..ZDECLARATIONS_COMBUF_EXT1_1_"));
  tests.push_back(Procedure("Function " + m + "PutValE1", "End Function", &p.CBASPutValFunc, true, {}, m + "PutValE1"));
  tests.push_back(with_region("ToFormE1", &p.CBASToFormProc, "_Zmove_to_form_e1_MOVE.._", "_..Zmove_to_form_e1_MOVE_"));
  return Scanner(ctx, mode, "MTABVB_C.BAS", "MTABCBAS.BAS").Run(tests);
}

std::string ScanTemplateOBAS(GeneratorContext& ctx, const std::string& mode) {
  TemplateSections& p = ctx.pieces;
  const bool test_regions = mode == "NEW" && ctx.settings.TemplateVersion == "VB432";
  std::vector<ScanTest> tests;
  for (const char* name : {"chk_childs_TEST_TEMPLATE", "delete_record_TEST_TEMPLATE", "get_record_TEST_TEMPLATE1",
                           "get_record_TEST_TEMPLATE2", "get_record_TEST_TEMPLATE3", "save_record_TEST_TEMPLATE"})
    tests.push_back(DroppedRegion(name, test_regions));
  auto subs = [](const std::string& stem, int count, int underscore_from) {
    std::vector<InnerRegion> r;
    for (int i = 1; i <= count; ++i) {
      std::string n = std::to_string(i);
      std::string begin = stem + "_" + n + (i >= underscore_from ? ".._" : "..");
      r.push_back(Region(begin, "_.." + stem.substr(1) + "_" + n + "_"));
    }
    return r;
  };
  tests.push_back(RegionBlock("_Zchk_childs_CT__ZCHILDM_*_", "_..Zchk_childs_CT__ZCHILDM_%_", &p.OBASChkChildBlock,
                              true, subs("_Zchk_childs_CT__ZCHILDM_", 2, 99)));
  tests.push_back(RegionBlock("_Zget_record__ZSIDM_*_", "_..Zget_record__ZSIDM_%_", &p.OBASGetRecordBlock, true,
                              subs("_Zget_record__ZSIDM_", 4, 4)));
  tests.push_back(RegionBlock("_Zsave_record__ZSIDM_*_", "_..Zsave_record__ZSIDM_%_", &p.OBASSaveRecordBlock, true,
                              subs("_Zsave_record__ZSIDM_", 6, 4)));
  return Scanner(ctx, mode, "MTABVB_O.BAS", "MTABOBAS.BAS").Run(tests);
}

std::string ScanTemplateDCLS(GeneratorContext& ctx, const std::string& mode) {
  TemplateSections& p = ctx.pieces;
  const bool fresh = mode == "NEW";
  const std::string get = "Public Property Get Z_TNAME_Z_Z_", let = "Public Property Let Z_TNAME_Z_Z_";
  auto prop = [](const std::string& start, std::string* text, bool active) {
    return Procedure(start, "End Property", text, active, {}, start);
  };
  std::vector<ScanTest> tests;
  tests.push_back(prop(let + "CNAME_OPT_Z", nullptr, fresh));
  tests.push_back(prop(let + "CNAME_DATE_Z", nullptr, fresh));
  tests.push_back(prop(let + "CNAME_CHECK_Z", nullptr, fresh));
  tests.push_back(prop(get + "PNAME_Z", nullptr, fresh));
  tests.push_back(prop(let + "PNAME_Z", nullptr, fresh));
  tests.push_back(prop(get + "CNAME_Z", &p.DCLSGetProperty, true));
  tests.push_back(prop(let + "CNAME_Z", &p.DCLSLetProperty, true));
  return Scanner(ctx, mode, "MTABVB_D.CLS", "MTABDCLS.CLS").Run(tests);
}

std::string ScanTemplateSDCLS(GeneratorContext& ctx, const std::string& mode) {
  TemplateSections& p = ctx.pieces;
  const bool modal = ctx.ModalJob();
  std::vector<ScanTest> tests;
  for (auto [start, text] : {std::pair{std::string("Public Property Get F_Z_TNAME_Z_Z_CNAME_Z"), &p.SDCLSGetProperty},
                             std::pair{std::string("Public Property Let F_Z_TNAME_Z_Z_CNAME_Z"), &p.SDCLSLetProperty}})
    tests.push_back(Procedure(start, "End Property", text, true, {}, start));
  return Scanner(ctx, mode, modal ? "STABFI_D.CLS" : "STABVB_D.CLS", modal ? "STFIDCLS.CLS" : "STABDCLS.CLS")
      .Run(tests);
}

// --- server templates ------------------------------------------------------------

namespace {

// A repeated block of a server template whose sub-blocks are emptied: the
// block keeps its lines and the begin and end lines of each sub-block.
std::string ServerTemplateName(const GeneratorContext& ctx, const char* letter) {
  return "MT" + ctx.settings.ServerEnv + letter + (ctx.settings.ServerEnv == "NTX12" ? "C" : "COB");
}

// A sub-block: its code and what follows the code in its begin marker.
struct SubBlock {
  std::string code;
  std::string begin_tail = "..";
};

ScanTest ServerBlock(const std::string& stem, std::string* text, const std::vector<SubBlock>& subs) {
  std::vector<InnerRegion> regions;
  for (const SubBlock& sub : subs)
    regions.push_back(Region("_Z" + stem + "_" + sub.code + sub.begin_tail, "_..Z" + stem + "_" + sub.code + "_"));
  return RegionBlock("_Z" + stem + "*_", "_..Z" + stem + "%_", text, true, std::move(regions));
}

ScanTest ServerBlock(const std::string& stem, std::string* text, const std::vector<std::string>& codes) {
  std::vector<SubBlock> subs;
  for (const std::string& code : codes) subs.push_back({code});
  return ServerBlock(stem, text, subs);
}

// The save block of the write server, its sub-blocks in the order a line is
// tested for their begin markers.
std::string ScanWriteServer(GeneratorContext& ctx, const std::string& mode, const std::vector<SubBlock>& subs) {
  std::vector<ScanTest> tests;
  tests.push_back(ServerBlock("save_record__ZSIDM_", &ctx.pieces.WSRVSaveRelBlock, subs));
  return Scanner(ctx, mode, ServerTemplateName(ctx, "W."), "MTABWSRV.SRV", Scanner::ServerFiles{}).Run(tests);
}

// The child-check and related-read blocks of the read server, their
// sub-blocks in the order a line is tested for their begin markers.
std::string ScanReadServer(GeneratorContext& ctx, const std::string& mode, const std::vector<std::string>& child,
                           const std::vector<std::string>& read) {
  TemplateSections& p = ctx.pieces;
  std::vector<ScanTest> tests;
  tests.push_back(ServerBlock("chk_childs_CT__ZCHILDM_", &p.RSRVChkChildBlock, child));
  tests.push_back(ServerBlock("get_record__ZSIDM_", &p.RSRVReadRelBlock, read));
  return Scanner(ctx, mode, ServerTemplateName(ctx, "R."), "MTABRSRV.SRV", Scanner::ServerFiles{}).Run(tests);
}

}  // namespace

std::string ScanTemplateRSRV(GeneratorContext& ctx, const std::string& mode) {
  if (ctx.settings.ServerEnv == "NTX12") return ScanTemplateNTX12RSRV(ctx, mode);
  return ScanReadServer(ctx, mode, {"1", "2"}, {"0", "1", "2", "3"});
}

std::string ScanTemplateNTX12RSRV(GeneratorContext& ctx, const std::string& mode) {
  return ScanReadServer(ctx, mode, {"B1", "1", "2"}, {"0", "B1", "1", "3", "B2", "2"});
}

std::string ScanTemplateWSRV(GeneratorContext& ctx, const std::string& mode) {
  if (ctx.settings.ServerEnv == "NTX12") return ScanTemplateNTX12WSRV(ctx, mode);
  return ScanWriteServer(ctx, mode, {{"1"}, {"2"}, {"3"}, {"4", ".._"}});
}

std::string ScanTemplateNTX12WSRV(GeneratorContext& ctx, const std::string& mode) {
  return ScanWriteServer(ctx, mode, {{"B1"}, {"1"}, {"2"}, {"B2", ".._"}, {"3", ".._"}, {"4", ".._"}});
}

}  // namespace generator
