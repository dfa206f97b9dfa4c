// The frame of the web client job: the layout template scan and the lists
// of the layout and the page.
#include "design/generator/web/web_job.h"

#include "design/common/text_services.h"
#include "design/generator/driver/code_text.h"
#include "design/generator/engine/output_file.h"
#include "design/generator/web/web_layout.h"

namespace generator::web {

namespace {

bool Contains(const std::string& line, const std::string& text) {
  return design::FindNoCase(line, text) != std::string::npos;
}

// One block of the scan: where it starts and ends, and where it goes.
struct Block {
  std::string name, begin, end;
  std::string* text = nullptr;
  std::vector<std::string>* lines = nullptr;
  bool found = false;
};

}  // namespace

std::string ScanTemplateLALX(const std::string& mode, const std::string& template_path,
                             const std::string& working_copy, LayoutTemplates& t,
                             const std::function<void()>& pump) {
  LineReader in;
  if (!in.Open(template_path, platform::FinalLink::kFollow)) return "Can not open " + template_path;
  OutputFile out;
  const bool write = mode == "NEW";
  if (write && !out.Create(NativePath(working_copy))) return "Error during write to file " + working_copy;

  std::vector<Block> blocks;
  for (std::size_t i = 0; i < kLayoutProcNames.size(); ++i) {
    const std::string n = kLayoutProcNames[i];
    blocks.push_back({n, "<!-- SubBegin " + n + " -->", "<!-- SubEnd " + n + " -->", &t.procs[i], nullptr});
  }
  for (std::size_t i = 0; i < kLayoutObjectIds.size(); ++i) {
    const std::string id = kLayoutObjectIds[i];
    blocks.push_back({id, "<OBJECT ID=\"" + id + "\"", "</OBJECT>", nullptr, &t.objects[i]});
  }

  std::string line;
  // Reads the next template line and lets the user interface run once.
  auto next = [&](std::string& l) {
    if (!in.Next(l)) return false;
    if (pump) pump();
    return true;
  };
  while (next(line)) {
    bool started = false;
    for (Block& b : blocks) {
      if (b.found || !Contains(line, b.begin)) continue;
      started = true;
      std::vector<std::string> taken{line};
      while (true) {
        if (!next(line)) {
          if (in.BadLineEnd()) return in.BadLineEndMessage();
          return "Can not find end marker for " + b.name + " in file " + template_path;
        }
        taken.push_back(line);
        if (Contains(line, b.end)) break;
      }
      b.found = true;
      if (b.lines != nullptr) {
        *b.lines = taken;
      } else {
        std::string text;
        for (std::size_t k = 0; k < taken.size(); ++k) text += (k == 0 ? "" : "\r\n") + taken[k];
        *b.text = text;
      }
      // The remaining tests of this pass look at the block's last line.
    }
    if (!started && write && !out.WriteLine(line)) return "Error during write to file " + working_copy;
  }
  if (in.BadLineEnd()) return in.BadLineEndMessage();
  if (write && !out.Close()) return "Error during write to file " + working_copy;
  return {};
}

void InitEventsLALX(EditListStore& lists, const reader::DesignIndexes& d) {
  KindEditLists& k = lists.For("LALX");
  k = KindEditLists{};
  const std::string heading = d.ModuleDefIndex.Empty() ? "" : d.ModuleDefIndex[1][reader::moddef::SCREEN_HEADING];
  // The title stands in the script's comment of the layout's first lines.
  k.PlaceholderList = {{"MTABWEB", d.job.gVsShortNameX}, {"ZxMTABxA90xZ", d.job.gVsPrintFormX},
                       {"Z_MTAB_V01_Z", BasicComment(heading)}};
  for (const char* block : {"DECLARATIONS_INS_OK", "DECLARATIONS_UPD_OK", "DECLARATIONS_DEL_OK", "basic_lang_common",
                            "InitText_BasicLanguage2", "define_RecordSet", "define_FieldProp", "prepare_TABS",
                            "prepare_lov_LOV", "DECLARATIONS_FIELDS", "DECLARATIONS_EXTFORMS"}) {
    const std::string name = std::string("Z") + block;
    AddRefreshPair(k.ProcEventList, "(* _" + name + ".._ *)", "(* _.." + name + "_ *)");
  }
}

void InitEventsHHTM(EditListStore& lists, const reader::DesignIndexes& d) {
  KindEditLists& k = lists.For("HHTM");
  k = KindEditLists{};
  const std::string heading = d.ModuleDefIndex.Empty() ? "" : d.ModuleDefIndex[1][reader::moddef::SCREEN_HEADING];
  // The title stands in the page's TITLE and H1.
  k.PlaceholderList = {{"MTABWEB", d.job.gVsShortNameX}, {"Z_MTAB_A80_Z", d.job.ModulePrefix},
                       {"Z_MTAB_V01_Z", HtmlText(heading)}};
  AddRefreshPair(k.ProcEventList, "(* _ZDUMMY.._ *)", "(* _..ZDUMMY_ *)");
}

void AddWebLayoutSteps(SequenceSteps& steps, GeneratorContext& ctx, reader::DesignIndexes& d, WebJobState& st) {
  GeneratorContext* c = &ctx;
  reader::DesignIndexes* design = &d;
  WebJobState* state = &st;
  steps.GetOldInfoWEB = [c, design, state](const std::string& mode) {
    return GetOldInfoWEB(mode, c->settings.ClientSourceDir + design->job.ModulePrefix + "L.ALX", *design, state->old);
  };
  steps.InitEventsLALX = [c, design] { InitEventsLALX(c->lists, *design); };
  steps.InitEventsHHTM = [c, design] { InitEventsHHTM(c->lists, *design); };
  steps.AnalyzeOldFieldsWEB = [c, design, state] { AnalyzeOldFieldsWEB(c->lists, *design, state->old); };
  // The layout keeps the old-information blocks: their values are checked
  // before the scan writes its working copy.
  steps.ScanTemplateLALX = [c, design, state](const std::string& mode) {
    std::string message = mtab::CheckOldInfoValues(*design, c->settings.TemplateVersion);
    if (!message.empty()) return message;
    return ScanTemplateLALX(mode, c->settings.TemplateFolder + "MTABWEB.ALX",
                            c->settings.ClientSourceDir + "MTABMAIN.ALX", state->templates,
                            [c] { c->PumpEvents(); });
  };
  ctx.handlers["InsertLALX"] = [c, design, state](int, const std::string& command, const std::string&,
                                                  const std::string&, const std::string& marker, OutputFile& out,
                                                  const std::string&, std::string&, const std::string& path,
                                                  std::string& message) {
    const WebEmitScope s{*design, *state, c->EmitTrace, [c] { c->PumpEvents(); }};
    InsertLALX(s, command, marker, out, path, message);
  };
}

}  // namespace generator::web
