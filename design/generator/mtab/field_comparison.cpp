// Screen fields compared with the earlier run: which fields were dropped,
// re-created, kept or are new, and the rows that bring a kept field's
// control and blocks up to date or remove a dropped field from its form.
#include "design/generator/mtab/comparisons.h"

namespace generator::mtab {

namespace {

bool Vb432(const ComparisonScope& s) { return s.TemplateVersion == "VB432"; }

std::string FormKey(const std::string& panel) { return "MTAB" + reader::TrimText(panel) + "FRM"; }

// Extended form n of a key "MTAB<n>FRM", 0 for any other key.
int ExtFormOfKey(const std::string& key) {
  if (key.size() == 8 && key.compare(0, 4, "MTAB") == 0 && key.compare(5, 3, "FRM") == 0 && key[4] >= '1' &&
      key[4] <= '8')
    return key[4] - '0';
  return 0;
}

// With template "VB432" every panel lies on the main form.
std::string KeyForVersion(const std::string& key, const std::string& template_version) {
  return template_version == "VB432" && ExtFormOfKey(key) != 0 ? "MTAB0FRM" : key;
}

const reader::ScreenField& FieldAt(const ComparisonScope& s, int position) {
  static const reader::ScreenField kNone;
  return position >= 1 && position <= s.d.ScreenFieldIndex.Count() ? s.d.ScreenFieldIndex[position] : kNone;
}

// The markers of a field's refreshed block: begin "(* _Z<tag>.._ *)", end
// "(* _..Z<tag>_ *)", and the key by which the insert handler chooses its
// emitter.
struct FieldBlock {
  std::string begin, end, key;
};

FieldBlock Upcase(const std::string& name) {
  return {"(* _Zupcase_" + name + "_.._ *)", "(* _..Zupcase_" + name + "__ *)", "(* _..Zupcase_FIELD_ *)"};
}
FieldBlock Pre(const std::string& name, const std::string& part) {
  return {"(* _Zpre_" + name + "_" + part + ".._ *)", "(* _..Zpre_" + name + "_" + part + "_ *)",
          "(* _..Zpre_" + part + "_FIELD_ *)"};
}
FieldBlock Post(const std::string& name, const std::string& part) {
  return {"(* _Zpost_" + name + "_" + part + ".._ *)", "(* _..Zpost_" + name + "_" + part + "_ *)",
          "(* _..Zpost_" + part + "_FIELD_ *)"};
}

}  // namespace

std::string ProcedureHeader(const std::string& header_text) { return header_text + "("; }

std::string FormKindOfKey(const std::string& form_key, const std::string& template_version) {
  const std::string key = KeyForVersion(form_key, template_version);
  if (key == "MTAB0FRM") return "BFRM";
  if (key == "STABBFRM") return "SBFRM";
  if (int n = ExtFormOfKey(key); n != 0) return std::to_string(n) + "FRM";
  return {};
}

void AnalyzeOldFieldsMTAB(const ComparisonScope& s, const OldInfoTables& old) {
  reader::DesignIndexes& d = s.d;
  // First pass: the earlier fields, matched by table and column.
  for (int j = 1; j <= old.OldFieldTable.Count(); ++j) {
    const OldField& e = old.OldFieldTable[j];
    const int i = d.GetScreenFieldIndx(e.TABLE_NAME, e.COLUMN_NAME);
    if (i <= 0) {
      AddDelFieldEvents(s, FormKey(e.PanelNumber), e.ControlName);
      continue;
    }
    d.ScreenFieldIndex[i].old_field_link = j;
    d.ScreenFieldIndex[i].control_name = e.ControlName;
  }
  // Second pass: the current fields in their order.
  for (int i = 1; i <= d.ScreenFieldIndex.Count(); ++i) {
    reader::ScreenField& f = d.ScreenFieldIndex[i];
    std::string& insert_flag = f.changed;  // InsertFlag
    if (f.old_field_link <= 0 || f.old_field_link > old.OldFieldTable.Count()) {
      insert_flag = "Y";
      continue;
    }
    const OldField& e = old.OldFieldTable[f.old_field_link];
    if (reader::TrimText(f.ext_form) != reader::TrimText(e.PanelNumber) || f.control_type != e.ControlKind ||
        f.visible != e.VisibleFlag || f.field_type != e.FIELD_TYPE) {
      AddDelFieldEvents(s, FormKey(e.PanelNumber), e.ControlName);
      insert_flag = "Y";
      continue;
    }
    const std::string key = FormKey(f.ext_form);
    const std::string name = f.control_name;
    if (f.data_type != e.FieldDataType) {
      AddPostFieldEvents(s, "CHECK_DATATYPE", "DELETE", key, name, i);
      if (f.data_type != "A") AddPostFieldEvents(s, "CHECK_DATATYPE", "INSERT", key, name, i);
    }
    if (f.check_kind != e.ValidationKind) {
      AddPostFieldEvents(s, "VALIDATION", "DELETE", key, name, i);
      if (f.check_kind != "NONE") AddPostFieldEvents(s, "VALIDATION", "INSERT", key, name, i);
    }
    if (!Vb432(s) && f.protected_flag != e.ProtectedWhenFlag) {
      AddPostFieldEvents(s, "PROTECTED_WHEN", "DELETE", key, name, i);
      if (f.protected_flag != "N") AddPostFieldEvents(s, "PROTECTED_WHEN", "INSERT", key, name, i);
    }
    if (f.editable != e.EnabledFlag || f.input_length != e.InputLength || f.format != e.FieldFormat ||
        f.input_mask != e.InputMask || f.named_format != e.NamedFormat || f.control_type == "OPTB")
      AddEditFieldEvents(s, key, name, i);
    AddNewFieldEvents(s, key, name, i);
  }
}

void AddEditFieldEvents(const ComparisonScope& s, const std::string& form_key, const std::string& name, int position) {
  const std::string key = KeyForVersion(form_key, s.TemplateVersion);
  const std::string kind = FormKindOfKey(key, s.TemplateVersion);
  if (kind.empty()) return;
  const bool option_group = ExtFormOfKey(key) == 0 && FieldAt(s, position).control_type == "OPTB";
  AddEvent(s.lists.For(kind).FormEventList, option_group ? "EDIT_OPTBUTTON" : "EDIT_FIELD", "Begin", "End",
           option_group ? "frame_" + name : name, std::to_string(position));
}

void AddNewFieldEvents(const ComparisonScope& s, const std::string& form_key, const std::string& name, int position) {
  const reader::ScreenField& f = FieldAt(s, position);
  const bool vb432 = Vb432(s);
  const bool select_form = form_key == "STABBFRM";
  const std::string pos = std::to_string(position);
  EventRows rows;
  // A block is emptied only where the version and the form have code for
  // it, and written anew when `fill` holds too. The other blocks (the
  // upper-case, pre-, protected-when, existence-check, message, validation
  // and calculation blocks of the VB432 forms; the function-key,
  // protected-when, existence-check and calculation blocks of the
  // select-table forms) are left as they stand, lines written in them by hand
  // included.
  auto block = [&](const FieldBlock& b, bool empty, bool fill) {
    if (!empty) return;
    AddEvent(rows, "DELETE_BETWEEN", b.begin, b.end);
    if (fill) AddEvent(rows, "INSERT_BEFORE", b.end, b.key, name, pos);
  };
  const bool not_a = f.data_type != "A";
  const bool master_form = !vb432 && !select_form;
  block(Upcase(name), !vb432, true);
  for (const char* part : {"SELECTED", "VALIDATE", "HELP"}) block(Pre(name, part), !vb432, true);
  block(Pre(name, "FUNC"), master_form, true);
  block(Post(name, "FORMAT"), true, not_a);
  block(Post(name, "CHK_SYNTAX"), true, not_a);
  block(Post(name, "PROT_WHEN"), master_form, f.protected_flag == "Y");
  block(Post(name, "CHK_EXIST"), master_form, f.check_kind == "CHK");
  block(Post(name, "MESSAGE"), !vb432, f.check_kind != "NONE");
  block(Post(name, "VALID"), !vb432, f.check_kind == "IF");
  block(Post(name, "CALC"), master_form, true);

  const std::string kind = FormKindOfKey(form_key, s.TemplateVersion);
  if (kind.empty()) return;
  EventRows& list = s.lists.For(kind).ProcEventList;
  list.insert(list.end(), rows.begin(), rows.end());
}

void AddPostFieldEvents(const ComparisonScope& s, const std::string& block, const std::string& action,
                        const std::string& form_key, const std::string& name, int position) {
  const std::string kind = FormKindOfKey(form_key, s.TemplateVersion);
  if (kind.empty() || (action != "DELETE" && action != "INSERT")) return;
  EventRows& list = s.lists.For(kind).ProcEventList;
  const std::string begin = "(* _Zpost_" + name + "_" + block + "*_ *)";
  const std::string end = "(* _..Zpost_" + name + "_" + block + "%_ *)";
  if (action == "DELETE")
    AddEvent(list, "DELETE_BETWEEN", begin, end, name);
  else
    AddEvent(list, "INSERT_BEFORE", end, "(* _..Zpost_" + block + "_FIELD_ *)", name, std::to_string(position));
}

void AddDelFieldEvents(const ComparisonScope& s, const std::string& form_key, const std::string& name) {
  const std::string key = KeyForVersion(form_key, s.TemplateVersion);
  const int ext = ExtFormOfKey(key);
  if (ext != 0 && s.d.ExtFormFlags(ext) == "N") return;
  const std::string kind = FormKindOfKey(key, s.TemplateVersion);
  if (kind.empty()) return;
  // The option-button frame and the drag and mouse procedures exist on the
  // main and select-table forms of template "VB432" only.
  const bool vb432_main = ext == 0 && Vb432(s);
  KindEditLists& l = s.lists.For(kind);
  for (const std::string& control : {"Pan_" + name, name, "t_" + name})
    AddEvent(l.FormEventList, "DELETE_FIELD", "Begin", "End", control);
  if (vb432_main) AddEvent(l.FormEventList, "DELETE_FIELD", "Begin", "End", "frame_" + name);
  for (const char* event : {"Change", "GotFocus", "LostFocus"})
    AddEvent(l.ProcEventList, "DELETE_INCLUDE", ProcedureHeader("Sub " + name + "_" + event), "End Sub");
  if (vb432_main)
    for (const char* event : {"DragDrop", "DragOver", "MouseDown"})
      AddEvent(l.ProcEventList, "DELETE_INCLUDE", ProcedureHeader("Sub " + name + "_" + event), "End Sub");
}

}  // namespace generator::mtab
