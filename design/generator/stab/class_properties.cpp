// The entity class of a select-table module (VB432): one text property per
// selection field and one row list per grid column.
#include "design/generator/stab/emitter_support.h"
#include "design/generator/stab/emitters.h"

namespace generator::stab {

namespace {

using namespace detail;

// {side}{table}_{column} of a selection field.
std::string Property(const EmitScope& s, const ScreenField& f) {
  return std::string(ToField(f) ? "T_" : "F_") + ColTable(s, f.coldef_link) + "_" + f.column;
}

}  // namespace

std::string EditSTABDBSelProp(const EmitScope& s, const std::string& mode) {
  s.Trace("EditSTABDBSelProp, Mode '" + mode + "'");
  Text t;
  if (mode == "INIT_COLL") {
    // Every pair ends with a line end; pairs after the first begin with one.
    std::string text;
    bool first = true;
    for (const ScreenField& f : s.d.ScreenFieldIndex) {
      if (ToField(f)) continue;
      if (!first) text += "\r\n";
      first = false;
      const std::string args = "\"" + ColTable(s, f.coldef_link) + "\", \"" + f.column + "\", pVvDictFieldPropArray()";
      text += Ind(9, "mVoDBDictField.GetDictionaryProp " + args) + "\r\n" + Ind(8, ".Add " + args) + "\r\n";
    }
    return text;
  }
  for (const ScreenField& f : s.d.ScreenFieldIndex) {
    const std::string name = Property(s, f);
    if (mode == "OLD_INFO") {
      t.Add("'" + f.table + "|" + f.column + "|" + ColTable(s, f.coldef_link) + "|");
    } else if (mode == "DEFINE") {
      t.Add("Private m_" + name + " As String");
    } else if (mode == "SET_PROP") {
      t.Add(Ind(8, "Case \"" + name + "\""));
      t.Add(Ind(10, "m_" + name + " = aVsPropertyArray(2, pViIndx)"));
    }
  }
  return t.Take();
}

std::string EditSTABDBListProp(const EmitScope& s, const std::string& mode) {
  s.Trace("EditSTABDBListProp, Mode '" + mode + "'");
  Text t;
  if (mode == "GET_MAX" || mode == "SET_MAX") {
    if (s.d.GridColIndex.Empty()) return "";
    return Ind(4, "pViMaxRows = UBound(m_" + Item(s.d.GridColIndex[1]) + ")");
  }
  for (const GridColRow& g : s.d.GridColIndex) {
    const std::string item = Item(g), member = "m_" + item;
    if (mode == "DEFINE") {
      t.Add("Private " + member + "() As String");
    } else if (mode == "GET_PROP") {
      t.Add(Ind(8, "Case \"" + item + "\""));
      t.Add(Ind(10, "For pViIndx2 = 1 To aViNrRows"));
      t.Add(Ind(14, "aVsRowValuesArray(pViIndx, pViIndx2) = " + member + "(pViIndx2)"));
      t.Add(Ind(10, "Next pViIndx2"));
    } else if (mode == "CLEAR_PROP") {
      t.Add(Ind(4, "ReDim " + member + "(0)"));
      t.Add(Ind(4, "Erase " + member));
    } else if (mode == "GET_MOVE") {
      t.Add(Ind(7, "Case LCase(\"" + item + "\")"));
      t.Add(Ind(12, "GetValueFromRow = " + member + "(RowIndex)"));
    } else if (mode == "SET_MOVE") {
      t.Add(Ind(7, "Case LCase(\"" + item + "\")"));
      t.Add(Ind(12, member + "(RowIndex) = RowValue"));
    } else if (mode == "REDIM") {
      t.Add(Ind(7, "ReDim " + member + "(NrFoundRows)"));
    }
  }
  return t.Take();
}

}  // namespace generator::stab
