// Key save and restore, record comparison and undo; field clearing, default
// values, save checks and the enabling of fields by their protected-when rule.
#include "design/common/text_services.h"
#include "design/generator/emitters/emitters.h"
#include "design/generator/reader/field_format.h"

namespace generator::emitters {

using reader::coldef::ACCESS_TEST;
using reader::coldef::CHAR_STORED;
using reader::coldef::DATA_TYPE;
using reader::coldef::DEF_VALUE;
using reader::coldef::MODIFY_CODE;
using reader::coldef::STORAGE_TYPE;
using reader::TrimText;

namespace {

std::string Args(const std::string& buffer, const std::string& table, const std::string& column,
                 const std::string& index) {
  return "(\"" + buffer + "\", \"" + table + "\", \"" + column + "\", " + index;
}

// "    t_ok = " prefix + "c_PutVal(" buffer, table, column, index, value ")".
std::string PutValLine(const Emit& e, const std::string& buffer, const std::string& table, const std::string& column,
                       const std::string& index, const std::string& value) {
  return "    t_ok = " + e.prefix() + "c_PutVal" + Args(buffer, table, column, index) + ", " + value + ")";
}

bool OnForm(const reader::ScreenField& f, int form) { return TrimText(f.ext_form) == std::to_string(form); }

// The date that a cleared date field shows: the display format with its
// letters replaced by the seventeenth of November 1858.
std::string ClearedDate(const std::string& format) {
  static const std::pair<const char*, const char*> kLetters[] = {{"YYYY", "1858"}, {"YY", "58"}, {"MMM", "Nov"},
                                                                 {"MM", "11"},     {"DD", "17"}, {"HH", "00"},
                                                                 {"NN", "00"},     {"SS", "00"}};
  std::string date = format;
  for (const auto& [letters, value] : kLetters) date = design::WOLK_ReplaceSymbol(date, letters, value);
  return date;
}

// The value that clears one field. `in_main` tells the main table's columns
// (whose dates are formatted at run time) from the fields of other tables.
std::string ClearValue(const Emit& e, int link, const std::string& format, bool in_main) {
  const std::string& type = e.ColDef(link, DATA_TYPE);
  const bool check_box = (type == "A" || e.ColDef(link, STORAGE_TYPE) == "I") &&
                         TrimText(e.ColDef(link, CHAR_STORED)) == "1" && format == "#";
  if (check_box) return "\"0\"";
  if (type == "N") return "\"0\"";
  if (type == "D") {
    const std::string date = ClearedDate(format);
    return in_main ? "Format$(" + Quoted(date) + ", " + Quoted(format) + ")" : Quoted(date);
  }
  // Text, and a field without a column definition: the empty text, so that
  // the statement stays complete.
  return "\"\"";
}

}  // namespace

std::string EditSaveKey(const Emit& e) {
  e.Trace("EditSaveKey");
  Lines l;
  for (const reader::ScreenField& f : e.d.ScreenFieldIndex)
    if (f.field_type == "K")
      l.Add(PutValLine(e, "SAVE", f.table, f.column, "p_curr_indx",
                       "Cstr(" + e.prefix() + "b_form(p_curr_indx)!" + f.control_name + ")"));
  return l.Take();
}

std::string EditRestoreKey(const Emit& e) {
  e.Trace("EditRestoreKey");
  Lines l;
  for (const reader::ScreenField& f : e.d.ScreenFieldIndex)
    if (f.field_type == "K")
      l.Add("    " + e.prefix() + "b_form(p_curr_indx)!" + f.control_name + " = " +
            GetVal(e, "SAVE", f.table, f.column, "p_curr_indx"));
  return l.Take();
}

std::string EditCompareRecord(const Emit& e) {
  e.Trace("EditCompareRecord");
  Lines l;
  for (const reader::ScreenField& f : e.d.ScreenFieldIndex)
    if (f.field_type != "K")
      l.Add("    If " + GetVal(e, "SAVE", f.table, f.column, "p_curr_indx") + " <> " +
            GetVal(e, "DATA", f.table, f.column, "p_curr_indx") + " Then p_changed = \"Y\"");
  return l.Take();
}

std::string EditChkCurrRecord(const Emit& e, OutputFile& out, std::string& error) {
  e.Trace("EditChkCurrRecord");
  error.clear();
  ChunkedLines c(out, error);
  for (const reader::MainColRow& m : e.d.MainColIndex) {
    if (!c.NextEntry()) return {};
    c.lines().Add("                   If " + GetVal(e, "SAVE", m.table, m.column, "t_curr_indx") + " <> " +
                  GetVal(e, "CURR", m.table, m.column, "t_curr_indx") + " Then t_changed = \"Y\"");
  }
  return c.lines().Take();
}

std::string EditUndoRecord(const Emit& e, int form) {
  e.Trace("EditUndoRecord", "Form", TraceNumber(form));
  Lines l;
  const std::string n = std::to_string(form);
  for (const reader::ScreenField& f : e.d.ScreenFieldIndex) {
    if (form == 0) {
      if (f.field_type != "K")
        l.Add(PutValLine(e, "DATA", f.table, f.column, "p_curr_indx",
                         GetVal(e, "SAVE", f.table, f.column, "p_curr_indx")));
    } else if (f.visible != "N" && OnForm(f, form) && f.field_type == "I") {
      l.Add("    " + e.prefix() + n + "_form(t_curr_indx)!" + f.control_name + " = " + e.prefix() + "c_GetValE" + n +
            Args("SAVE", f.table, f.column, "t_curr_indx") + ")");
    }
  }
  return l.Take();
}

std::string EditSaveOldRecord(const Emit& e, int form, OutputFile& out, std::string& error) {
  e.Trace("EditSaveOldRecord", "Form", TraceNumber(form));
  if (form != 0) {
    Lines l;
    const std::string n = std::to_string(form);
    for (const reader::ScreenField& f : e.d.ScreenFieldIndex)
      if (OnForm(f, form) && f.field_type == "I")
        l.Add("    t_ok = " + e.prefix() + "c_PutValE" + n + Args("SAVE", f.table, f.column, "glob_curr_indx") + ", " +
              GetVal(e, "DATA", f.table, f.column, "glob_calling_indx") + ")");
    return l.Take();
  }
  error.clear();
  ChunkedLines c(out, error);
  for (const reader::PropColRow& p : e.d.PropColIndex) {
    if (!c.NextEntry()) return {};
    c.lines().Add(PutValLine(e, "SAVE", p.table, p.column, "p_curr_indx",
                             GetVal(e, "DATA", p.table, p.column, "p_curr_indx")));
  }
  return c.lines().Take();
}

std::string EditClearField(const Emit& e, OutputFile& out, std::string& error) {
  e.Trace("EditClearField");
  error.clear();
  ChunkedLines c(out, error);
  for (const reader::MainColRow& m : e.d.MainColIndex) {
    if (!c.NextEntry()) return {};
    c.lines().Add(PutValLine(e, "DATA", m.table, m.column, "p_curr_indx", ClearValue(e, m.coldef_link, m.format, true)));
  }
  for (const reader::ScreenField& f : e.d.ScreenFieldIndex)
    if (f.table != e.main_table())
      c.lines().AddAfterBreak(
          PutValLine(e, "DATA", f.table, f.column, "p_curr_indx", ClearValue(e, f.coldef_link, f.format, false)));
  return c.lines().Take();
}

std::string EditSetDefval(const Emit& e, OutputFile& out, std::string& error) {
  e.Trace("EditSetDefval");
  error.clear();
  ChunkedLines c(out, error);
  for (const reader::DefvalRow& r : e.d.DefvalIndex) {
    if (!TrimText(r.source_table).empty()) continue;
    const int link = r.coldef_link;
    const std::string format = reader::GetFieldFormat(e.d, link);
    const std::string& type = e.ColDef(link, DATA_TYPE);
    const std::string& storage = e.ColDef(link, STORAGE_TYPE);
    const std::string& def = e.ColDef(link, DEF_VALUE);
    std::string value;
    if ((storage == "A" || storage == "V" || storage == "I") && TrimText(e.ColDef(link, CHAR_STORED)) == "1" &&
        format == "#") {
      const bool off = type == "A" ? TrimText(def) == "N" : TrimText(def) == "0";
      value = off ? "\"0\"" : "\"1\"";
    } else if (type == "A" || type == "N") {
      value = Quoted(def);
    } else if (def == "TODAY") {
      value = "Format$(Now, " + Quoted(format) + ")";
    } else {
      value = "Format$(" + def + ", " + Quoted(format) + ")";
    }
    if (!c.NextEntry()) return {};
    c.lines().Add(PutValLine(e, "DATA", r.table, r.column, "p_curr_indx", value));
    c.lines().Add(PutValLine(e, "VALID", r.table, r.column, "p_curr_indx", "\"Y\""));
  }
  return c.lines().Take();
}

std::string EditChkSaveOk(const Emit& e, const std::string& mode) {
  e.Trace("EditChkSaveOk", "Mode", mode);
  Lines l;
  for (const reader::ScreenField& f : e.d.ScreenFieldIndex) {
    if (mode == "CHECK_1") {
      if ((f.field_type == "I" || f.field_type == "K") && (f.check_kind == "IF" || f.check_kind == "LOV") &&
          f.control_type != "CBOX")
        l.Add("       If " + GetVal(e, "VALID", f.table, f.column, "t_curr_indx") +
              " <> \"Y\" Then t_save_ok = \"N\"");
    } else if (mode == "CHECK_2") {
      if (f.field_type == "I" && f.check_kind == "CHK")
        l.Add("    If Trim$(" + GetVal(e, "DATA", f.table, f.column, "t_curr_indx") +
              ") = " + (f.data_type == "N" ? "\"0\"" : "\"\"") + " Then t_save_ok = \"C\"");
    }
  }
  return l.Take();
}

std::string EditEnabledWhen(const Emit& e, const ProtWhenLine& prot_when) {
  e.Trace("EditEnabledWhen");
  Lines l;
  bool first = true;
  for (int i = 1; i <= e.d.ScreenFieldIndex.Count(); ++i) {
    const reader::ScreenField& f = e.d.ScreenFieldIndex[i];
    if (f.visible == "N" || f.field_type != "I" || TrimText(e.ColDef(f.coldef_link, ACCESS_TEST)).empty()) continue;
    if (first) {
      l.Add("         Call MoveFromForm              ' Move FormData from the form");
      l.Add("");
      first = false;
    }
    const std::string control = "Me!" + std::string(f.control_type == "OPTB" ? "frame_" : "") + f.control_name;
    l.Add("         " + prot_when(i));
    l.Add("            " + control + ".Enabled = False");
    l.Add("         Else");
    if (e.ColDef(f.coldef_link, MODIFY_CODE) != "N") {
      l.Add("            " + control + ".Enabled = True");
    } else {
      l.Add("            If mViEditMode <> gCiUPDATE_MODE Then");
      l.Add("               " + control + ".Enabled = True");
      l.Add("            End If");
    }
    l.Add("         End If");
  }
  return l.Take();
}

}  // namespace generator::emitters
