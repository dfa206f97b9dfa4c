// The selection fields of a select-table module: the test that every one
// holds a value, the focus, clearing and defaults on the form, the current
// row buffer, and the moves into the record buffers of the control module.
#include "design/common/text_services.h"
#include "design/generator/emitters/emit_support.h"
#include "design/generator/stab/emitter_support.h"
#include "design/generator/stab/emitters.h"

namespace generator::stab {

namespace {

using namespace detail;
namespace cd = reader::coldef;

bool FindForm(const EmitScope& s) { return s.d.job.gVsModalFlag == "Y"; }
int IndA(const EmitScope& s) { return FindForm(s) ? 4 : 7; }
int IndB(const EmitScope& s) { return FindForm(s) ? 7 : 10; }
std::string Opt(const ScreenField& f) { return f.control_type == "OPTB" ? "(0)" : ""; }

// The date that stands for "no date" (17 November 1858) written in `format`.
std::string EmptyDate(const std::string& format) {
  std::string text = format;
  for (const auto& [word, by] : {std::pair{"YYYY", "1858"}, {"YY", "58"}, {"MMM", "Nov"}, {"MM", "11"},
                                 {"DD", "17"}, {"HH", "00"}, {"NN", "00"}, {"SS", "00"}})
    text = design::WOLK_ReplaceSymbol(text, word, by);
  return text;
}

std::string EmptyValue(const ScreenField& f) {
  if (f.data_type == "D") return "Format$(" + emitters::Quoted(EmptyDate(f.format)) + ", " + emitters::Quoted(f.format) + ")";
  return "\"\"";
}

std::string Form(const EmitScope& s, const std::string& index) { return s.Prefix() + "b_form(" + index + ")!"; }

bool OneMark(const EmitScope& s, const ScreenField& f) {
  return Trimmed(Col(s, f.coldef_link, cd::CHAR_STORED)) == "1" && f.format == "#";
}

}  // namespace

std::string EditSTABDataEntry(const EmitScope& s, const std::string& mode) {
  s.Trace("EditSTABDataEntry, Mode '" + mode + "'");
  const auto& fields = s.d.ScreenFieldIndex;
  if (mode == "CHK_SELECT") {
    if (fields.Empty()) return "";
    Text t;
    t.Add(Ind(IndA(s), "Set glob_curr_control = " + Form(s, "t_curr_indx") + fields[1].control_name + Opt(fields[1])));
    t.Add("");
    std::string condition;
    for (const ScreenField& f : fields) {
      if (!condition.empty()) condition += " And ";
      condition += Form(s, "t_curr_indx") + f.control_name + " <> " + EmptyValue(f);
    }
    t.Add(Ind(IndA(s), "If " + condition + " Then"));
    return t.Take();
  }
  if (mode == "SETFOCUS") {
    if (fields.Empty()) return "";
    const ScreenField& f = fields[1];
    if (s.Vb432()) return Ind(7, "Me!" + f.control_name + Opt(f) + ".SetFocus");
    return Ind(IndB(s), Form(s, "t_curr_indx") + f.control_name + Opt(f) + ".SetFocus");
  }
  if (mode == "CLR_SELECT") {
    Text t;
    for (const ScreenField& f : fields)
      t.Add(Ind(IndA(s), Form(s, "glob_curr_indx") + f.control_name + " = " + EmptyValue(f)));
    return t.Take();
  }
  return "";
}

std::string EditSTABClearField(const EmitScope& s) {
  s.Trace("EditSTABClearField");
  Text t;
  for (const ScreenField& f : s.d.ScreenFieldIndex) {
    const std::string& type = Col(s, f.coldef_link, cd::DATA_TYPE);
    const std::string& storage = Col(s, f.coldef_link, cd::STORAGE_TYPE);
    std::string clear;
    if (OneMark(s, f) && (type == "A" || storage == "I"))
      clear = "\"0\"";
    else if (type == "A")
      clear = "\"\"";
    else if (type == "N")
      clear = "\"0\"";
    else if (type == "D")
      clear = EmptyValue(f);
    t.Add(Ind(IndB(s), Form(s, "t_curr_indx") + f.control_name + " = " + clear));
  }
  return t.Take();
}

std::string EditSTABSetDefval(const EmitScope& s) {
  s.Trace("EditSTABSetDefval");
  Text t;
  for (const ScreenField& f : s.d.ScreenFieldIndex) {
    const int entry = s.d.GetDefvalIndx(s.MainTable(), f.column);
    if (entry == 0 || !Trimmed(s.d.DefvalIndex[entry].source_table).empty()) continue;
    const std::string& type = Col(s, f.coldef_link, cd::DATA_TYPE);
    const std::string& storage = Col(s, f.coldef_link, cd::STORAGE_TYPE);
    const std::string& value = Col(s, f.coldef_link, cd::DEF_VALUE);
    std::string def;
    if (OneMark(s, f) && (storage == "A" || storage == "V" || storage == "I")) {
      if (type == "A")
        def = Trimmed(value) == "N" ? "\"0\"" : "\"1\"";
      else
        def = Trimmed(value) == "0" ? "\"0\"" : "\"1\"";
    } else if (type == "A" || type == "N") {
      def = emitters::Quoted(value);
    } else if (value == "TODAY") {
      def = "Format$(Now, " + emitters::Quoted(f.format) + ")";
    } else {
      def = "Format$(" + value + ", " + emitters::Quoted(f.format) + ")";
    }
    t.Add(Ind(IndB(s), Form(s, "t_curr_indx") + f.control_name + " = " + def));
    t.Add(Ind(7, "t_ok = " + s.Prefix() + "c_PutVal(\"VALID\", \"" + f.table + "\", \"" + f.column +
                     "\", t_curr_indx, \"Y\")"));
  }
  return t.Take();
}

std::string EditClearComm(const EmitScope& s) {
  s.Trace("EditClearComm");
  Text t;
  for (const GridColRow& g : s.d.GridColIndex)
    t.Add(Ind(4, "t_ok = " + s.Prefix() + "c_PutVal(\"CURR\", \"" + Trimmed(g.table) + "\", \"" + Trimmed(g.column) +
                     "\", t_curr_indx, \"\")"));
  return t.Take();
}

std::string EditSTABMoveFromForm(const EmitScope& s, const std::string& mode) {
  s.Trace("EditSTABMoveFromForm, Mode '" + mode + "'");
  const std::string put = "t_ok = " + s.Prefix() + "c_PutVal(";
  Text t;
  if (mode == "1") {
    for (const ScreenField& f : s.d.ScreenFieldIndex)
      t.Add(Ind(4, put + "\"DATA\", \"" + Trimmed(f.table) + "\", \"" + Trimmed(f.column) + "\", p_curr_indx, Cstr(" +
                       Form(s, "p_curr_indx") + Trimmed(f.control_name) + "))"));
  } else if (mode == "2") {
    for (const GridColRow& g : s.d.GridColIndex) {
      t.Add(Ind(4, Form(s, "p_curr_indx") + "grd_stab.Col = " + GridPosition(g)));
      t.Add(Ind(4, put + "\"CURR\", \"" + Trimmed(g.table) + "\", \"" + Trimmed(g.column) + "\", p_curr_indx, Cstr(" +
                       Form(s, "p_curr_indx") + "grd_stab))"));
    }
  }
  return t.Take();
}

std::string EditSTABDeclBuf(const EmitScope& s) {
  s.Trace("EditSTABDeclBuf");
  const std::string& p = s.Prefix();
  Text t;
  for (const ScreenField& f : s.d.ScreenFieldIndex) {
    const std::string entry = " & \"%|%" + f.table + f.column + "*|*\" & t_crlf";
    t.Add(Ind(4, p + "b_data(p_indx) = " + p + "b_data(p_indx)" + entry));
    t.Add(Ind(4, p + "b_valid(p_indx) = " + p + "b_valid(p_indx)" + entry));
  }
  for (const GridColRow& g : s.d.GridColIndex)
    t.AddAfterBreak(Ind(4, p + "b_curr(p_indx) = " + p + "b_curr(p_indx) & \"%|%" + Trimmed(g.table) +
                               Trimmed(g.column) + "*|*\" & t_crlf"));
  return t.Take();
}

}  // namespace generator::stab
