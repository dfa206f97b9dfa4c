#include "design/generator/stab/change_analysis.h"

namespace generator::stab {

namespace {

const char kFormKey[] = "STABBFRM";

}  // namespace

void AnalyzeOldFieldsSTAB(const mtab::ComparisonScope& s, const mtab::OldInfoTables& old) {
  reader::DesignIndexes& d = s.d;
  for (int j = 1; j <= old.OldFieldTable.Count(); ++j) {
    const mtab::OldField& e = old.OldFieldTable[j];
    const int i = d.GetScreenFieldIndx(e.TABLE_NAME, e.COLUMN_NAME);
    if (i <= 0) {
      mtab::AddDelFieldEvents(s, kFormKey, e.ControlName);
      continue;
    }
    // A kept field keeps the control name of the earlier run.
    d.ScreenFieldIndex[i].old_field_link = j;
    d.ScreenFieldIndex[i].control_name = e.ControlName;
  }
  for (int i = 1; i <= d.ScreenFieldIndex.Count(); ++i) {
    reader::ScreenField& f = d.ScreenFieldIndex[i];
    if (f.old_field_link <= 0 || f.old_field_link > old.OldFieldTable.Count()) {
      f.changed = "Y";
      continue;
    }
    const mtab::OldField& e = old.OldFieldTable[f.old_field_link];
    const std::string name = f.control_name;
    if (reader::TrimText(f.ext_form) != reader::TrimText(e.PanelNumber) || f.control_type != e.ControlKind ||
        f.visible != e.VisibleFlag) {
      mtab::AddDelFieldEvents(s, kFormKey, name);
      f.changed = "Y";
      continue;
    }
    if (f.data_type != e.FieldDataType) {
      mtab::AddPostFieldEvents(s, "CHECK_DATATYPE", "DELETE", kFormKey, name, i);
      if (f.data_type != "A") mtab::AddPostFieldEvents(s, "CHECK_DATATYPE", "INSERT", kFormKey, name, i);
    }
    if (f.check_kind != e.ValidationKind) {
      mtab::AddPostFieldEvents(s, "VALIDATION", "DELETE", kFormKey, name, i);
      if (f.check_kind != "NONE") mtab::AddPostFieldEvents(s, "VALIDATION", "INSERT", kFormKey, name, i);
    }
    if (f.editable != e.EnabledFlag || f.input_length != e.InputLength || f.format != e.FieldFormat ||
        f.input_mask != e.InputMask || f.named_format != e.NamedFormat || f.control_type == "OPTB")
      mtab::AddEditFieldEvents(s, kFormKey, name, i);
    mtab::AddNewFieldEvents(s, kFormKey, name, i);
  }
}

void AnalyzeOldPropsSTAB(const mtab::ComparisonScope& s, const mtab::OldInfoTables& old) {
  reader::DesignIndexes& d = s.d;
  for (int i = 1; i <= old.OldPropTable.Count(); ++i) {
    const mtab::OldProp& p = old.OldPropTable[i];
    const int n = d.GetScreenFieldIndx(p.PropTableName, p.PropColumnName);
    if (n == 0)
      mtab::AddDelPropEvents(s.lists, p.PropTableName == "tse2" ? "STAB_TO" : "STAB_FROM", p.PropDefTable,
                             p.PropColumnName);
    else
      d.ScreenFieldIndex[n].old_prop_link = i;
  }
  for (reader::ScreenField& f : d.ScreenFieldIndex)
    if (f.old_prop_link == 0) f.prop_flag = "Y";
}

}  // namespace generator::stab
