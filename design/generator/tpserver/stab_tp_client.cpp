#include "design/generator/tpserver/stab_tp_client.h"

#include <algorithm>
#include <vector>

#include "design/generator/emitters/emit_support.h"
#include "design/generator/engine/insert_dispatch.h"
#include "design/generator/reader/field_format.h"
#include "design/generator/stab/emitter_support.h"
#include "design/generator/stab/emitters.h"

namespace generator::tpserver {

namespace {

using namespace reader::coldef;
using reader::GridColRow;
using reader::ScreenField;
using stab::detail::LocalWorkField;

// The grid columns grouped by table, tables in the order of their first
// column: the order of the fields in a page row.
std::vector<const GridColRow*> RowOrder(const ServerScope& s) {
  std::vector<std::string> tables;
  for (const GridColRow& g : s.d.GridColIndex)
    if (std::find(tables.begin(), tables.end(), g.table) == tables.end()) tables.push_back(g.table);
  std::vector<const GridColRow*> row;
  for (const std::string& t : tables)
    for (const GridColRow& g : s.d.GridColIndex)
      if (g.table == t) row.push_back(&g);
  return row;
}

// A sum of the 16-bit whole numbers of the generated module.
int Add16(long long a, long long b) {
  const long long sum = a + b;
  if (sum > 32767 || sum < -32768) throw GenRuntimeError(6, "Overflow");
  return static_cast<int>(sum);
}

// The text as a Basic string literal.
std::string Q(const std::string& text) { return emitters::Quoted(text); }

std::string SelectType(const ServerScope& s, const ScreenField& f) {
  if (f.select_link < 1 || f.select_link > s.d.SelectIndex.Count()) return {};
  return s.d.SelectIndex[f.select_link].v[reader::selcrit::SELECT_TYPE];
}

std::string CheckKind(const ServerScope& s, int link) {
  return Q(s.Col(link, DATA_TYPE) == "N" ? "Numeric" : "String");
}

std::string SelValuesArray(const ServerScope& s, const ScreenField& f) {
  const int c = f.coldef_link;
  const std::string v = s.Prefix() + "_noio(p_curr_indx)." + f.table + "_" + f.column;
  const std::string item = f.table + "_" + f.column;
  const std::string fmt = Q(reader::GetFieldFormat(s.d, c));
  const std::string& type = s.Col(c, DATA_TYPE);
  std::vector<std::string> l;
  if (type == "A" && SelectType(s, f) == "=") {
    l.push_back(Ind(4, v + " = String(Len(" + v + "), \"%\")"));
    l.push_back(Ind(4, "Mid$(" + v + ", 1, Len(" + item + ")) = " + item));
  } else if (type == "A") {
    l.push_back(Ind(4, v + " = " + item));
  }
  if (s.Col(c, STORAGE_TYPE) == "T") {
    l.push_back(Ind(4, "Call WOLK_ConvertDate(" + item + ", " + fmt + ", " + v + ", TPOUT_date_format, t_date_ok)"));
    l.push_back(Ind(4, v + " = UCase$(" + v + ")"));
  }
  if (type == "N") {
    l.push_back(Ind(4, "Call WOLK_ConvertNum(\"DB_OUT\", " + item + ", t_tmp_data, " + fmt + ")"));
    l.push_back(Ind(4, "RSet " + v + " = t_tmp_data"));
  }
  return Join(l);
}

std::string SelValuesEntity(const ServerScope& s, const ScreenField& f) {
  const int c = f.coldef_link;
  const std::string name = std::string(f.table == "tse2" ? "T_" : "F_") + stab::detail::ColTable(s.Emit(), c) + "_" +
                           f.column;
  const std::string a = "mVu" + s.Prefix() + "AscWksp." + name, e = "aVoDBEntity." + name;
  const std::string& type = s.Col(c, DATA_TYPE);
  const bool check = emit::IsCheckBoxColumn(s.Emit(), c, reader::GetFieldFormat(s.d, c));
  std::vector<std::string> l;
  if (type == "A" && !check && SelectType(s, f) == "=") {
    l.push_back(Ind(4, a + " = String(Len(" + a + "), \"%\")"));
    l.push_back(Ind(4, "Mid$(" + a + ", 1, Len(" + e + ")) = " + e));
  } else if (type == "A" && !check) {
    l.push_back(Ind(4, a + " = " + e));
  }
  if (type == "N" && !check) {
    l.push_back(Ind(4, "pVsTmpData = " + e));
    l.push_back(Ind(4, "RSet " + a + " = pVsTmpData"));
  }
  if (s.Col(c, STORAGE_TYPE) == "T") {
    l.push_back(Ind(4, "Call WOLK_ConvertDate(" + e + ", gCsInternalDateFormat, " + a +
                           ", gCsTPOutDateFormat, pVsDateOk)"));
    l.push_back(Ind(4, a + " = UCase$(" + a + ")"));
  }
  std::string text = Join(l);
  if (check) text += "\r\n" + Ind(4, "Call WOLK_ConvCheckBox(\"DB_OUT\", " + e + ", " + a + ", " + CheckKind(s, c) + ")");
  return text;
}

// The reading of one field of a received row, then the step to the next.
std::vector<std::string> ConvField(const ServerScope& s, const GridColRow& g) {
  const int c = g.coldef_link;
  const std::string& type = s.Col(c, DATA_TYPE);
  const bool date = s.Col(c, STORAGE_TYPE) == "T";
  const std::string t = stab::detail::Trimmed(g.table), col = stab::detail::Trimmed(g.column);
  const std::string fmt = Q(g.format);
  std::vector<std::string> l;
  if (!s.Vb432()) {
    const std::string len = "Len(" + s.Prefix() + "_page." + g.table + "_" + g.column + ")";
    const std::string r = "Mid(t_page_record, t_recpos, " + len + ")";
    const std::string x = "t_c_" + t + "_" + col + "(indx)";
    if (!LocalWorkField(g)) {
      if (type == "A") l.push_back(Ind(11, x + " = RTrim$(" + r + ")"));
      if (date) {
        l.push_back(Ind(11, "Call WOLK_ConvertDate(" + r + ", PELX_date_format, t_tmp_data, " + fmt + ",  t_date_ok)"));
        l.push_back(Ind(11, x + " = Format$(t_tmp_data, " + fmt + ")"));
      }
      if (type == "N") {
        l.push_back(Ind(11, "Call WOLK_ConvertNum(\"DB_IN\", LTrim$(" + r + "), t_tmp_data, " + fmt + ")"));
        l.push_back(Ind(11, x + " = t_tmp_data"));
      }
    }
    l.push_back(Ind(11, "t_recpos = t_recpos + " + len));
    return l;
  }
  const std::string len = "Len(mVu" + s.Prefix() + "Page.tVs" + g.table + "_" + g.column + ")";
  const std::string r = "Mid(pVsPageRecord, pViRecPos, " + len + ")";
  const std::string q = "aVoDBEntity.SetValueInRow " + Q(t) + ", " + Q(col) + ", pViRowIndx, ";
  if (!LocalWorkField(g)) {
    const bool check = emit::IsCheckBoxColumn(s.Emit(), c, g.format);
    if (type == "A" && !check) l.push_back(Ind(14, q + "RTrim$(" + r + ")"));
    if (type == "N" && !check) l.push_back(Ind(14, q + "LTrim$(" + r + ")"));
    if (date) {
      l.push_back(Ind(15, "Call WOLK_ConvertDate(" + r +
                              ", gCsTPIndateFormat, pVsTmpData, gCsInternalDateFormat, pVsDateOk)"));
      l.push_back(Ind(14, q + "pVsTmpData"));
    }
    if (check) {
      l.push_back(Ind(15, "Call WOLK_ConvCheckBox(\"DB_IN\", " + r + ", pVsTmpData, " + CheckKind(s, c) + ")"));
      l.push_back(Ind(14, q + "pVsTmpData"));
    }
  }
  l.push_back(Ind(14, "pViRecPos = pViRecPos + " + len));
  return l;
}

}  // namespace

std::string STQYP01TBASDeclare(const ServerScope& s, TpPageRow& row, const std::string& mode) {
  s.Trace("STQYP01TBASDeclare, Mode '" + mode + "'");
  std::vector<std::string> l;
  const std::string lead = s.Vb432() ? "    tVs" : "     ";
  if (mode == "COMBUF") {
    row.length = 0;
    for (const GridColRow* g : RowOrder(s)) {
      const std::string width = ColumnTextWidthOf(s, g->coldef_link);
      l.push_back(lead + g->table + "_" + g->column + " As String * " + width);
      row.length = Add16(row.length, reader::TextToInt(width));
    }
  } else if (mode == "SEL_VALUES") {
    for (const ScreenField& f : s.d.ScreenFieldIndex) {
      const std::string width = ColumnTextWidthOf(s, f.coldef_link);
      if (s.Vb432())
        l.push_back(Ind(4, std::string(f.table == "tse2" ? "T_" : "F_") +
                               stab::detail::ColTable(s.Emit(), f.coldef_link) + "_" + f.column + " As String * " +
                               width));
      else
        l.push_back(Ind(5, f.table + "_" + f.column + " As String * " + width));
    }
  } else if (mode == "PSIZE") {
    const std::string& size =
        s.d.ModuleDefIndex.Empty() ? std::string() : s.d.ModuleDefIndex[1][reader::moddef::PC_BUFF_SIZE];
    const int total = Add16(0, static_cast<long long>(row.length) * reader::TextToInt(size));
    l.push_back(lead + s.Prefix() + (s.Vb432() ? "PageInfo" : "_page_info") + " As String * " + std::to_string(total));
  }
  return Join(l);
}

std::string STQYP01TBASGetPage(const ServerScope& s, const std::string& mode) {
  s.Trace("STQYP01TBASGetPage, Mode '" + mode + "'");
  if (mode == "SEL_VALUES") {
    std::vector<std::string> rows;
    for (const ScreenField& f : s.d.ScreenFieldIndex)
      rows.push_back(s.Vb432() ? SelValuesEntity(s, f) : SelValuesArray(s, f));
    return Join(rows);
  }
  if (mode == "DIM_ARR") {
    std::string text;
    for (int i = 1; i <= s.d.GridColIndex.Count(); ++i) {
      const GridColRow& g = s.d.GridColIndex[i];
      if (LocalWorkField(g)) continue;
      if (i > 1) text += "\r\n";
      text += Ind(7, "ReDim t_c_" + stab::detail::Item(g) + "(1 To noOfRows)");
    }
    return text;
  }
  if (mode == "CONV") {
    std::vector<std::string> l;
    for (const GridColRow* g : RowOrder(s))
      for (const std::string& line : ConvField(s, *g)) l.push_back(line);
    return Join(l);
  }
  return {};
}

std::string STQYP01TBASd_GetPage(const ServerScope& s) {
  s.Trace("STQYP01TBASd_GetPage");
  return stab::GetPageHeading(s.Emit());
}

}  // namespace generator::tpserver
