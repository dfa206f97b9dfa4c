// The blocks of the extended forms in the control module and the seven
// procedures that each new extended form gets there.
#include <vector>

#include "design/generator/engine/text_utils.h"
#include "design/generator/forms/module_procedures.h"

namespace generator::forms {

using namespace reader;

namespace {

template <typename Line>
std::string FormLines(const FormScope& s, const char* name, int form, bool (*takes)(const ScreenField&), Line line) {
  s.Trace(std::string(name) + ", Form '" + Str(form) + "'");
  std::vector<std::string> lines;
  const std::string panel = std::to_string(form);
  for (const ScreenField& f : s.d.ScreenFieldIndex)
    if (TrimText(f.ext_form) == panel && takes(f)) lines.push_back(line(f));
  return emit::JoinLines(lines);
}

bool InputField(const ScreenField& f) { return f.field_type == "I"; }
bool VisibleField(const ScreenField& f) { return f.visible != "N"; }

}  // namespace

std::string EditMTABExtDeclBuf(const FormScope& s, int form) {
  const std::string save = s.Short() + std::to_string(form) + "_save(p_indx)";
  return FormLines(s, "EditMTABExtDeclBuf", form, InputField, [&](const ScreenField& f) {
    return "    " + save + " = " + save + " & \"%|%" + f.table + f.column + "*|*\" & t_crlf";
  });
}

std::string EditMTABExtToForm(const FormScope& s, int form) {
  return FormLines(s, "EditMTABExtToForm", form, VisibleField, [&](const ScreenField& f) {
    return "    " + s.Short() + std::to_string(form) + "_form(p_curr_indx)!" + f.control_name + " = " + s.Short() +
           "c_GetVal(\"DATA\", \"" + f.table + "\", \"" + f.column + "\", p_calling_indx)";
  });
}

std::string EditMTABExtFromForm(const FormScope& s, int form) {
  return FormLines(s, "EditMTABExtFromForm", form, VisibleField, [&](const ScreenField& f) {
    return "    t_ok = " + s.Short() + "c_PutVal(\"DATA\", \"" + f.table + "\", \"" + f.column +
           "\", p_calling_indx, CStr(" + s.Short() + std::to_string(form) + "_form(p_curr_indx)!" + f.control_name +
           "))";
  });
}

std::string EditMTABExtCalc(const FormScope& s, int form) {
  s.Trace("EditMTABExtCalc, Form '" + Str(form) + "'");
  return "";
}

void EditMTABCBASInsertProc(const FormScope& s, OutputFile& out, const std::string& path, std::string& error) {
  const std::string trace = "EditMTABCBASInsertProc, File '" + path + "'";
  s.Trace(trace);
  const TemplateSections& p = s.pieces;
  struct Proc {
    const std::string* text;
    std::vector<std::pair<const char*, const char*>> words;  // "...E1" -> "...E"
    const char* region;                                      // for form 1, or null
    std::string (*block)(const FormScope&, int);
  };
  const std::vector<Proc> procs{
      {&p.CBASActProc, {{"c_LoadNewE1", "c_LoadNewE"}, {"Extended Form 1", "Extended Form "}, {"c_ActE1", "c_ActE"}},
       nullptr, nullptr},
      {&p.CBASCalculateProc,
       {{"c_FromFormE1", "c_FromFormE"}, {"Extended Form 1", "Extended Form "}, {"c_CalculateE1", "c_CalculateE"}},
       "calculate_e1_CALC", &EditMTABExtCalc},
      {&p.CBASFromFormProc, {{"Extended Form 1", "Extended Form "}, {"c_FromFormE1", "c_FromFormE"}},
       "move_from_form_e1_MOVE", &EditMTABExtFromForm},
      {&p.CBASGetValFunc, {{"c_GetValE1", "c_GetValE"}}, nullptr, nullptr},
      {&p.CBASLoadNewProc, {{"Extended Form 1", "Extended Form "}, {"c_LoadNewE1", "c_LoadNewE"}},
       "DECLARATIONS_COMBUF_EXT1_1", &EditMTABExtDeclBuf},
      {&p.CBASPutValFunc, {{"c_PutValE1", "c_PutValE"}}, nullptr, nullptr},
      {&p.CBASToFormProc, {{"Extended Form 1", "Extended Form "}, {"c_ToFormE1", "c_ToFormE"}},
       "move_to_form_e1_MOVE", &EditMTABExtToForm}};
  for (int n = 1; n <= 8; ++n) {
    if (s.d.ExtFormFlags(n) != "I") continue;
    s.Restart(trace);
    s.Pump();
    const std::string number = std::to_string(n);
    for (const Proc& proc : procs) {
      std::string text = Replace(*proc.text, "Z_MTAB_A80_Z1", s.Short() + number);
      text = Replace(text, "Z_MTAB_A80_Z", s.Short());
      for (const auto& [from, to] : proc.words) text = Replace(text, from, to + number);
      if (proc.region != nullptr) {
        const std::string region = proc.region;
        DeleteTextBetween(text, text, "(* _Z" + region + ".._ *)", "(* _..Z" + region + "_ *)");
        std::string region_n = region;
        region_n.replace(region_n.find('1'), 1, number);
        text = Replace(text, region, region_n);
        text = FillBlocks(text, {{"(* _..Z" + region_n + "_ *)", proc.block(s, n)}});
      }
      if (!out.WriteLine(text)) {
        error = "Error during write to file " + path;
        return;
      }
    }
  }
}

}  // namespace generator::forms
