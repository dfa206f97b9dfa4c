// The dictionary-object job from the design read to the edit of the class:
// the old TABLES block, the comparison of old and new tables, the event list
// and the template scan.
#include <functional>
#include <optional>

#include "design/common/text_services.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/generator/reader/reader_db.h"
#include "design/generator/reader/readers.h"
#include "design/generator/web/dict_object.h"

namespace generator::web {

namespace {

using reader::Lower;
using reader::Upper;

bool Contains(const std::string& line, const std::string& text) {
  return design::FindNoCase(line, text) != std::string::npos;
}

std::string StepError(const std::string& text) { return text + ".\r\n" + design::ODBC_getErrorText(); }

const char kTablesBegin[] = "_ZDECLARATIONS_TABLES.._";
const char kTablesEnd[] = "_..ZDECLARATIONS_TABLES_";

// The class-level blocks: each is emptied, and all but user_lang_common get
// their text from the emitter that the end marker names.
struct ClassBlock {
  const char* name;
  bool filled;
};
constexpr ClassBlock kClassBlocks[] = {
    {"ZDECLARATIONS_TABLES", true}, {"Zdict_prop_TABLES", true},  {"Zvalidate_TABLES", true},
    {"Zlang_texts_TABLES", true},   {"Zinitialize_LOV", true},    {"Zchk_del_ok", true},
    {"Zuser_lang_common", false},   {"Zbasic_lang_common", true},
};

std::string Begin(const std::string& name) { return "(* _" + name + ".._ *)"; }
std::string End(const std::string& name) { return "(* _.." + name + "_ *)"; }

// The three per-table procedures: the head that the scan seeks, the marker
// texts of their block in the scan's form, and the name in messages.
struct ProcTemplate {
  const char* head;
  const char* block;  // "Zuser_lang_", "Zdict_prop_", "Zvalidate_"
  std::string DictObjectState::*text;
};
const ProcTemplate kProcTemplates[] = {
    {"Private Sub LangTexts_Z_TNAME_Z", "Zuser_lang_", &DictObjectState::LangTextsTemplate},
    {"Private Sub Prop_Z_TNAME_Z", "Zdict_prop_", &DictObjectState::PropTemplate},
    {"Private Sub Valid_Z_TNAME_Z", "Zvalidate_", &DictObjectState::ValidTemplate},
};

std::string ReadDictTableList(reader::DesignIndexes& d, const std::vector<std::string>& tables,
                              const std::function<void()>& pump) {
  // The user interface runs between the reads.
  auto yield = [&pump] {
    if (pump) pump();
  };
  if (reader::qvd_lang_mess_GetRec(d) != 0) return StepError("Error in procedure qvd_lang_mess_GetRec");
  yield();
  for (const std::string& table : tables) {
    // A table named twice is one table of the class: its procedures could
    // not stand twice in it.
    if (d.GetTabDefIndx(table) != 0) continue;
    const int before = d.TabDefIndex.Count();
    if (reader::qvd_libdef_relations_GetRec(d, table) != 0 || d.TabDefIndex.Count() == before)
      return StepError("Error in procedure qvd_libdef_relations_GetRec, table '" + table + "'");
    yield();
  }
  for (int t = 1; t <= d.TabDefIndex.Count(); ++t) {
    const std::string name = d.TabDefIndex[t].v[reader::tabdef::TABLE_NAME];
    // The column reader registers the deletion tests of the main table.
    d.job.gVsMainTable = name;
    const int before = d.ColDefIndex.Count();
    if (reader::qvd_libdef_fields_GetRec(d, name) != 0 || d.ColDefIndex.Count() == before)
      return StepError("Error in procedure qvd_libdef_fields_GetRec, table '" + Lower(name) + "'");
    yield();
  }
  return {};
}

}  // namespace

std::string ReadDictTables(reader::DesignIndexes& d, const std::vector<std::string>& tables,
                           const std::function<void()>& pump) {
  // A reader that finds its table missing may go on as if it were empty:
  // the read fails all the same.
  reader::ForgetReadFailure();
  std::string message = ReadDictTableList(d, tables, pump);
  return message.empty() ? reader::ReadFailureMessage() : message;
}

void ReadOldTable(const std::string& line, int n, DictObjectState& st) {
  if (n == 1) st.OldTableList.clear();
  if (n < 1) return;
  if (static_cast<int>(st.OldTableList.size()) < n) st.OldTableList.resize(static_cast<std::size_t>(n));
  const std::size_t bar = line.size() > 1 ? line.find('|', 1) : std::string::npos;
  if (bar == std::string::npos) return;
  st.OldTableList[static_cast<std::size_t>(n) - 1] = line.substr(1, bar - 1);
}

std::string GetOldInfoDictObj(const std::string& mode, const std::string& class_path, DictObjectState& st) {
  st.OldTableList.clear();
  if (mode != "OLD") return {};
  LineReader in;
  if (!in.Open(class_path)) return "Can not open " + class_path;
  std::string line;
  bool found = false;
  while (!found && in.Next(line)) found = Contains(line, kTablesBegin);
  if (in.BadLineEnd()) return in.BadLineEndMessage();
  if (!found) return {};
  for (int n = 1;; ++n) {
    if (!in.Next(line)) {
      if (in.BadLineEnd()) return in.BadLineEndMessage();
      st.OldTableList.clear();
      return std::string("Can not find end marker ") + kTablesEnd + " in file " + class_path;
    }
    if (Contains(line, kTablesEnd)) return {};
    ReadOldTable(line, n, st);
  }
}

void InitEventsDictObj(EditListStore& lists) {
  KindEditLists& k = lists.For("DictObj");
  k = KindEditLists{};
  for (const ClassBlock& b : kClassBlocks) {
    AddEvent(k.ProcEventList, "DELETE_BETWEEN", Begin(b.name), End(b.name));
    if (b.filled) AddEvent(k.ProcEventList, "INSERT_BEFORE", End(b.name), End(b.name));
  }
}

void AddDropTableEvents(EventRows& rows, const std::string& t) {
  // The head up to its parameter list: dropping orders leaves the
  // procedures of orders2 alone.
  for (const char* proc : {"Prop_", "Valid_", "LangTexts_"})
    AddEvent(rows, "DELETE_INCLUDE", std::string("Private Sub ") + proc + t + "(", "End Sub");
}

void AddKeptTableEvents(EventRows& rows, const std::string& t, int k) {
  for (const char* block : {"Zuser_lang_", "Zdict_prop_", "Zvalidate_"}) {
    const std::string name = block + t;
    AddEvent(rows, "DELETE_BETWEEN", Begin(name), End(name));
    AddEvent(rows, "INSERT_BEFORE", End(name), End(std::string(block) + "TABLE"), t, std::to_string(k));
  }
}

void AnalyzeOldTables(EditListStore& lists, reader::DesignIndexes& d, const DictObjectState& st) {
  EventRows& rows = lists.For("DictObj").ProcEventList;
  for (std::size_t n = 0; n < st.OldTableList.size(); ++n) {
    const std::string& name = st.OldTableList[n];
    // An old-info line without a table name names no procedure to remove.
    if (reader::TrimText(name).empty()) continue;
    const int k = d.GetTabDefIndx(name);
    if (k == 0)
      AddDropTableEvents(rows, Lower(name));
    else if (d.TabDefIndex[k].old_table_link == 0)
      d.TabDefIndex[k].old_table_link = static_cast<int>(n) + 1;
  }
  for (int k = 1; k <= d.TabDefIndex.Count(); ++k) {
    reader::TabDefRow& row = d.TabDefIndex[k];
    if (row.old_table_link != 0)
      AddKeptTableEvents(rows, row.v[reader::tabdef::TABLE_NAME], k);
    else
      row.new_flag = "Y";
  }
}

std::string ScanTemplateDictObj(const std::string& mode, const std::string& template_path,
                                const std::string& working_copy, DictObjectState& st) {
  LineReader in;
  if (!in.Open(template_path, platform::FinalLink::kFollow)) return "Can not open " + template_path;
  OutputFile out;
  // A working copy that can not be written would leave the copy of an
  // earlier run as the input of the edit.
  if (mode == "NEW" && !out.Create(NativePath(working_copy))) return "Error during write to file " + working_copy;
  for (const ProcTemplate& p : kProcTemplates) st.*p.text = std::string();

  bool taken[3] = {false, false, false};
  const ProcTemplate* capture = nullptr;
  bool dropping = false;
  std::string text, line;
  while (in.Next(line)) {
    if (capture == nullptr) {
      for (int i = 0; i < 3 && capture == nullptr; ++i) {
        if (taken[i] || !Contains(line, kProcTemplates[i].head)) continue;
        taken[i] = true;
        capture = &kProcTemplates[i];
        text = line;
      }
      if (capture != nullptr) continue;
      if (mode == "NEW" && !out.WriteLine(line)) return "Error during write to file " + working_copy;
      continue;
    }
    const std::string block = std::string("_") + capture->block + "Z_TNAME_Z_";
    if (dropping) {
      if (!Contains(line, "_.." + block.substr(1))) continue;
      text += "\r\n" + line;
      dropping = false;
      continue;
    }
    text += "\r\n" + line;
    if (Contains(line, block + "..")) {
      dropping = true;
      continue;
    }
    if (Contains(line, "End Sub")) {
      st.*capture->text = text;
      capture = nullptr;
    }
  }
  if (in.BadLineEnd()) return in.BadLineEndMessage();
  if (capture != nullptr) {
    if (dropping)
      return std::string("Can not find end marker _..") + capture->block + "Z_TNAME_Z_ in file " + template_path;
    return std::string("Can not find end marker for ") + capture->head + " in file " + template_path;
  }
  if (mode == "NEW" && !out.Close()) return "Error during write to file " + working_copy;
  return {};
}

void AddDictObjectSteps(GenerationSteps& job_steps, SequenceSteps& steps, GeneratorContext& ctx,
                        reader::DesignIndexes& d, DictObjectState& st) {
  GeneratorContext* c = &ctx;
  reader::DesignIndexes* design = &d;
  DictObjectState* state = &st;
  job_steps.ReadDictTables = [design](const GenerationSettings& settings, JobContext& job) {
    design->settings = {settings.TemplateVersion, settings.ProjectType, settings.UserLanguage};
    design->job.CurrentModule = job.CurrentModule;
    return ReadDictTables(*design, job.DictTables, job.pump_events);
  };
  steps.GetOldInfoDictObj = [c, state](const std::string& mode) {
    return GetOldInfoDictObj(mode, c->settings.ClientSourceDir + c->settings.Dataset + "Y.CLS", *state);
  };
  steps.InitEventsDictObj = [c] { InitEventsDictObj(c->lists); };
  steps.AnalyzeOldTables = [c, design, state] { AnalyzeOldTables(c->lists, *design, *state); };
  steps.ScanTemplateDictObj = [c, state](const std::string& mode) {
    return ScanTemplateDictObj(mode, c->settings.TemplateFolder + "DICT_FLD.CLS",
                               c->settings.ClientSourceDir + "DICTTEMP.CLS", *state);
  };
  AddDictObjectHandler(ctx, d, st);
}

}  // namespace generator::web
