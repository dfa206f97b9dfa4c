// The grid of the select form: page size, page arrays and page fill (the
// older targets), column widths and headings, and the updatable grid's
// cells (VB432).
#include "design/generator/stab/emitter_support.h"
#include "design/generator/stab/emitters.h"

namespace generator::stab {

namespace {

using namespace detail;

std::string Pos(const GridColRow& g) { return GridPosition(g); }

// The display width of a grid column: the larger of its heading's length
// and its input length (the reader keeps the larger in heading_len).
std::string Width(const GridColRow& g) { return GridWidth(g); }

template <typename Fn>
std::string PerColumn(const EmitScope& s, Fn fn) {
  Text t;
  for (const GridColRow& g : s.d.GridColIndex) fn(t, g);
  return t.Take();
}

const std::string& DataType(const EmitScope& s, const GridColRow& g) {
  return Col(s, g.coldef_link, reader::coldef::DATA_TYPE);
}

// The cases that show an item's value of row `row` for display in `target`.
void DisplayValue(Text& t, const EmitScope& s, const GridColRow& g, int indent, const std::string& row,
                  const std::string& target) {
  const std::string item = ".Item(" + Literal(Item(g)) + ")";
  const std::string& type = DataType(s, g);
  if (type == "N") {
    t.Add(Ind(indent, "pVsUseFormat = " + item + ".Format"));
    t.Add(Ind(indent, "If Trim$(" + item + ".NamedCPFormat) <> \"\" Then pVsUseFormat = " + item + ".NamedCPFormat"));
    t.Add(Ind(indent, "Call WOLK_ConvertNum(gVsDecimalSep, \"DB_IN\", " + item + ".RowValue(" + row +
                          "), pVsTmpData, pVsUseFormat)"));
    t.Add(Ind(indent, target + " = pVsTmpData"));
  } else if (type == "D") {
    t.Add(Ind(indent, "Call WOLK_ConvertDate(" + item + ".RowValue(" + row + "), gCsInternalDateFormat, pVsTmpData, " +
                          item + ".Format, pVsDateOk)"));
    t.Add(Ind(indent, target + " = pVsTmpData"));
  } else {
    t.Add(Ind(indent, target + " = " + item + ".RowValue(" + row + ")"));
  }
}

}  // namespace

std::string EditDeclarePsize(const EmitScope& s) {
  s.Trace("EditDeclarePsize");
  // The page size is a number of the dictionary: only its value, as a whole
  // number, reaches the code.
  const std::string size = std::to_string(reader::TextToInt(ModuleValue(s, reader::moddef::PC_BUFF_SIZE)));
  if (s.Vb432()) return "Private Const mViDBPageSize As Integer = " + size;
  return Ind(4, "Const " + s.Prefix() + "_PSIZE = " + size);
}

std::string EditGetPage(const EmitScope& s, const std::string& mode) {
  s.Trace("EditGetPage, Mode '" + mode + "'");
  const std::string& p = s.Prefix();
  if (mode == "COL_ARR")
    return PerColumn(s, [](Text& t, const GridColRow& g) { t.Add(Ind(4, "Dim t_c_" + Item(g) + "() As String")); });
  if (mode == "DB") {
    std::string line = "rc = " + p + "d_GetPage(p_curr_indx, p_method, " + p + "_PSIZE";
    for (const ScreenField& f : s.d.ScreenFieldIndex) line += ", CStr(p_curr_form!" + f.control_name + ")";
    for (const GridColRow& g : s.d.GridColIndex) line += ", t_c_" + Item(g) + "()";
    return Ind(4, line + ")");
  }
  if (mode == "CHK_FOUND") {
    if (s.d.GridColIndex.Empty()) return "";
    return Ind(10, "t_ubound = Ubound(t_c_" + Item(s.d.GridColIndex[1]) + ")");
  }
  if (mode == "FPAGE")
    return PerColumn(s, [](Text& t, const GridColRow& g) {
      t.Add(Ind(13, "Call glo_arr2gridCol (t_c_" + Item(g) + "(), p_curr_form!grd_stab, " + Pos(g) + ")"));
    });
  if (mode == "NPAGE")
    return PerColumn(s, [&](Text& t, const GridColRow& g) {
      t.Add(Ind(13, "Call glo_addArr2gridCol (t_c_" + Item(g) + "(), p_curr_form!grd_stab, " + Pos(g) +
                        ", startRow, " + p + "_PSIZE)"));
    });
  return "";
}

std::string EditSTABLoadNewForm(const EmitScope& s, const std::string& mode) {
  s.Trace("EditSTABLoadNewForm, Mode '" + mode + "'");
  const std::string grid = s.Prefix() + "b_form(glob_curr_indx)!grd_stab";
  if (mode == "COLUMN_1")
    return PerColumn(s, [&](Text& t, const GridColRow& g) {
      if (s.Vb432())
        t.Add(Ind(4, "Me!dbgrd_stab.Columns(" + Pos(g) + ").Width = " + Width(g) + " * pViWidth1Char"));
      else
        t.Add(Ind(7, grid + ".ColWidth(" + Pos(g) + ") = " + Width(g) + " * WIDTH1CHAR"));
    });
  if (mode == "COLUMN_2") {
    Text t;
    for (const GridColRow& g : s.d.GridColIndex) {
      if (s.Vb432()) {
        t.Add(Ind(4, "Me!dbgrd_stab.Columns(" + Pos(g) + ").Caption = mVs" + s.Prefix() + "_GridCol" + Pos(g)));
        t.Add(Ind(4, "Me!dbgrd_stab.Columns(" + Pos(g) + ").Visible = True"));
      } else {
        t.Add(Ind(7, grid + ".Col = " + Pos(g) + ": " + grid + ".Text = " + Literal(g.heading_text)));
      }
    }
    if (s.Vb432() && s.d.job.gVsModalFlag != "Y")
      t.AddAfterBreak(Ind(4, s.d.CalledModuleIndex.Empty() ? "mVbConnModule = False" : "mVbConnModule = True"));
    return t.Take();
  }
  if (mode == "ADD_GRID")
    return PerColumn(s, [](Text& t, const GridColRow&) {
      t.Add(Ind(4, "Me!dbgrd_stab.Columns.Add (Me!dbgrd_stab.Columns.Count)"));
    });
  return "";
}

std::string EditDeclareGridCol(const EmitScope& s) {
  s.Trace("EditDeclareGridCol");
  return PerColumn(s, [&](Text& t, const GridColRow& g) {
    t.Add(Ind(5, "Private mVs" + s.Prefix() + "_GridCol" + Pos(g) + " As String"));
  });
}

std::string EditInitTextGrid(const EmitScope& s) {
  s.Trace("EditInitTextGrid");
  return PerColumn(s, [&](Text& t, const GridColRow& g) {
    t.Add(Ind(6, "mVs" + s.Prefix() + "_GridCol" + Pos(g) + " = " + Literal(g.heading_text)));
  });
}

std::string EditUpdatableSTAB(const EmitScope& s) {
  s.Trace("EditUpdatableSTAB");
  const bool updatable = !Trimmed(ModuleValue(s, reader::moddef::SELECT_COLUMN)).empty();
  return Ind(4, updatable ? "mVbUpdatableSTAB = True" : "mVbUpdatableSTAB = False");
}

std::string EditSTABUpdateOptions(const EmitScope& s) {
  s.Trace("EditSTABUpdateOptions");
  auto flag = [&](int column) { return ModuleValue(s, column) == "Y" ? "True" : "False"; };
  Text t;
  t.Add(Ind(7, std::string("Me!dbgrd_stab.AllowAddNew = ") + flag(reader::moddef::STORAGE_CODE)));
  t.Add(Ind(7, std::string("Me!dbgrd_stab.AllowUpdate = ") + flag(reader::moddef::MODIFY_CODE)));
  t.Add(Ind(7, std::string("Me!dbgrd_stab.AllowDelete = ") + flag(reader::moddef::DELETE_CODE)));
  return t.Take();
}

std::string EditReadGridData(const EmitScope& s) {
  s.Trace("EditReadGridData");
  return PerColumn(s, [&](Text& t, const GridColRow& g) {
    t.Add(Ind(17, "Case " + Pos(g)));
    DisplayValue(t, s, g, 19, "pViCurrRow", "RowBuf.Value(pViIndx, pViIndx2)");
  });
}

std::string EditUpdateGridCell(const EmitScope& s, const std::string& mode) {
  s.Trace("EditUpdateGridCell, Mode '" + mode + "'");
  if (mode == "SET_DEFVAL")
    return PerColumn(s, [&](Text& t, const GridColRow& g) {
      t.Add(Ind(9, "Case " + Pos(g)));
      DisplayValue(t, s, g, 11, "mViCurrentRow", "pVsValue");
    });
  if (mode == "SET_LOCKED")
    return PerColumn(s, [](Text& t, const GridColRow& g) {
      t.Add(Ind(4, "Me!dbgrd_stab.Columns(" + Pos(g) + ").Locked = " + (g.field_type == "I" ? "False" : "True")));
    });
  if (mode == "VALIDATE")
    return PerColumn(s, [](Text& t, const GridColRow& g) {
      t.Add(Ind(7, "Case " + Pos(g)));
      t.Add(Ind(9, "Call ValidateCell(mViCurrentRow, CStr(Me!dbgrd_stab.Columns(ColIndex).Value), _"));
      t.Add(Ind(27, Literal(Item(g)) + ", pVbCheckOk, pVsErrorMess)"));
    });
  if (mode == "CHECK_DISPLAY")
    return PerColumn(s, [](Text& t, const GridColRow& g) {
      t.Add(Ind(7, "Case " + Pos(g)));
      t.Add(Ind(9, "If pVoDMGridFields.Item(" + Literal(Item(g)) + ").FieldType = \"Display\" Then mVbDisplayOnly = True"));
    });
  if (mode == "DELETE_SHIFT")
    return PerColumn(s, [](Text& t, const GridColRow& g) {
      const std::string item = ".Item(" + Literal(Item(g)) + ")";
      t.Add(Ind(16, item + ".RowValue(pViIndx - 1) = " + item + ".RowValue(pViIndx)"));
    });
  if (mode == "DELETE_CLEAR")
    return PerColumn(s, [](Text& t, const GridColRow& g) {
      t.Add(Ind(12, ".Item(" + Literal(Item(g)) + ").RowValue(mViCurrNrRows) = \"\""));
    });
  return "";
}

}  // namespace generator::stab
