#include "design/generator/tpserver/tp_client.h"

#include <algorithm>

#include "design/generator/emitters/emit_support.h"
#include "design/generator/reader/field_format.h"

namespace generator::tpserver {

namespace {

using namespace reader::coldef;

struct Column {
  std::string table, column, format, width, data_type, storage;
  bool check_box = false;
  std::string kind;
};

Column ColumnOf(const ServerScope& s, int prop) {
  const reader::PropColRow& p = s.d.PropColIndex[prop];
  Column c;
  c.table = p.table;
  c.column = p.column;
  c.format = reader::GetFieldFormat(s.d, p.coldef_link);
  c.width = ColumnTextWidthOf(s, p.coldef_link);
  c.data_type = s.Col(p.coldef_link, DATA_TYPE);
  c.storage = s.Col(p.coldef_link, STORAGE_TYPE);
  const emit::EmitScope e = s.Emit();
  c.check_box = emit::IsCheckBoxColumn(e, p.coldef_link, c.format);
  c.kind = emit::CheckBoxKind(e, p.coldef_link);
  return c;
}


// The workspace field of a column in the older targets and in VB432.
std::string Noio(const ServerScope& s, const Column& c) {
  return s.Prefix() + "_noio(p_curr_indx)." + c.table + "_" + c.column;
}
std::string Wksp(const ServerScope& s, const Column& c) {
  return "mVu" + s.Prefix() + "AscWksp.tVs" + c.table + "_" + c.column;
}
std::string Entity(const Column& c) { return "aVoDBEntity." + c.table + "_" + c.column; }
std::string PutVal(const ServerScope& s, const std::string& buf, const std::string& table, const std::string& column,
                   const std::string& value) {
  return "t_ok = " + s.Prefix() + "c_PutVal(\"" + buf + "\", \"" + table + "\", \"" + column + "\", p_curr_indx, " +
         value + ")";
}
std::string GetVal(const ServerScope& s, const std::string& buf, const std::string& table, const std::string& column) {
  return s.Prefix() + "c_GetVal(\"" + buf + "\", \"" + table + "\", \"" + column + "\", p_curr_indx)";
}

// One group of lines per PropColIndex row, the groups joined by CR LF.
template <typename Fn>
std::string PerColumn(const ServerScope& s, Fn lines_of) {
  std::vector<std::string> groups;
  for (int n = 1; n <= s.d.PropColIndex.Count(); ++n) groups.push_back(Join(lines_of(ColumnOf(s, n))));
  return Join(groups);
}

}  // namespace

std::string MTQYP01TBASDeclNOIOWksp(const ServerScope& s) {
  s.Trace("MTQYP01TBASDeclNOIOWksp");
  std::vector<std::string> lines;
  for (int n : PropColsByTable(s.d)) {
    const Column c = ColumnOf(s, n);
    lines.push_back(s.Vb432() ? Ind(4, "tVs" + c.table + "_" + c.column + " As String * " + c.width)
                              : Ind(5, c.table + "_" + c.column + " As String * " + c.width));
  }
  return Join(lines);
}

std::string MTQYP01TBASMoveFrom(const ServerScope& s, const std::string& mode) {
  s.Trace("MTQYP01TBASMoveFrom, Mode '" + mode + "'");
  if (s.Vb432()) {
    return PerColumn(s, [&](const Column& c) {
      std::vector<std::string> l;
      if (c.data_type == "A" && !c.check_box) l.push_back(Ind(4, Entity(c) + " = RTrim$(" + Wksp(s, c) + ")"));
      if (c.data_type == "N" && !c.check_box) l.push_back(Ind(4, Entity(c) + " = LTrim$(" + Wksp(s, c) + ")"));
      if (c.storage == "T") {
        l.push_back(Ind(4, "Call WOLK_ConvertDate(" + Wksp(s, c) +
                               ", gCsTPIndateFormat, pVsTmpData, gCsInternalDateFormat,  pVsDateOk)"));
        l.push_back(Ind(4, Entity(c) + " = pVsTmpData"));
      }
      if (c.check_box) {
        l.push_back(Ind(4, "Call WOLK_ConvCheckBox(\"DB_IN\", " + Wksp(s, c) + ", pVsTmpData, " + c.kind + ")"));
        l.push_back(Ind(4, Entity(c) + " = pVsTmpData"));
      }
      return l;
    });
  }
  const std::string buf = mode == "MOVE1" ? "CURR" : "DATA";
  return PerColumn(s, [&](const Column& c) {
    std::vector<std::string> l;
    if (c.data_type == "A") l.push_back(Ind(7, PutVal(s, buf, c.table, c.column, "RTrim$(" + Noio(s, c) + ")")));
    if (c.storage == "T") {
      l.push_back(Ind(7, "Call WOLK_ConvertDate(" + Noio(s, c) + ", PELX_date_format, t_tmp_data, " + emitters::Quoted(c.format) +
                             ",  t_date_ok)"));
      l.push_back(Ind(7, PutVal(s, buf, c.table, c.column, "Format$(t_tmp_data, " + emitters::Quoted(c.format) + ")")));
    }
    if (c.data_type == "N") {
      l.push_back(Ind(7, "Call WOLK_ConvertNum(\"DB_IN\", LTrim$(" + Noio(s, c) + "), t_tmp_data, " + emitters::Quoted(c.format) +
                             ")"));
      l.push_back(Ind(7, PutVal(s, buf, c.table, c.column, "t_tmp_data")));
    }
    return l;
  });
}

std::string MTQYP01TBASMoveTo(const ServerScope& s) {
  s.Trace("MTQYP01TBASMoveTo");
  if (s.Vb432()) {
    return PerColumn(s, [&](const Column& c) {
      std::vector<std::string> l;
      if (c.data_type == "A" && !c.check_box) l.push_back(Ind(4, Wksp(s, c) + " = " + Entity(c)));
      if (c.data_type == "N" && !c.check_box) {
        l.push_back(Ind(4, "pVsTmpData = " + Entity(c)));
        l.push_back(Ind(4, "If Trim(pVsTmpData) = \"\" Then pVsTmpData = \"0\""));
        l.push_back(Ind(4, "RSet " + Wksp(s, c) + " = pVsTmpData"));
      }
      if (c.storage == "T") {
        l.push_back(Ind(4, "pVsTmpData = " + Entity(c)));
        l.push_back(Ind(4, "If Trim(pVsTmpData) = \"\" Then pVsTmpData = gCsEmptyInternalDate"));
        l.push_back(Ind(4, "Call WOLK_ConvertDate(pVsTmpData, gCsInternalDateFormat, " + Wksp(s, c) +
                               ", gCsTPOutDateFormat, pVsDateOk)"));
        l.push_back(Ind(4, Wksp(s, c) + " = UCase$(" + Wksp(s, c) + ")"));
      }
      if (c.check_box)
        l.push_back(Ind(4, "Call WOLK_ConvCheckBox(\"DB_OUT\", " + Entity(c) + ", " + Wksp(s, c) + ", " + c.kind + ")"));
      return l;
    });
  }
  return PerColumn(s, [&](const Column& c) {
    std::vector<std::string> l;
    const std::string get = GetVal(s, "DATA", c.table, c.column);
    if (c.data_type == "A") l.push_back(Ind(4, Noio(s, c) + " = " + get));
    if (c.storage == "T") {
      l.push_back(Ind(4, "Call WOLK_ConvertDate(" + get + ", " + emitters::Quoted(c.format) + ", " + Noio(s, c) +
                             ", TPOUT_date_format, t_date_ok)"));
      l.push_back(Ind(4, Noio(s, c) + " = UCase$(" + Noio(s, c) + ")"));
    }
    if (c.data_type == "N") {
      l.push_back(Ind(4, "Call WOLK_ConvertNum(\"DB_OUT\", " + get + ", t_tmp_data, " + emitters::Quoted(c.format) + ")"));
      l.push_back(Ind(4, "RSet " + Noio(s, c) + " = t_tmp_data"));
    }
    return l;
  });
}

std::string MTQYP01TBASDefvalRel(const ServerScope& s) {
  s.Trace("MTQYP01TBASDefvalRel");
  const reader::DesignIndexes& d = s.d;
  std::vector<std::string> related;
  auto add = [&](const std::string& t) {
    if (reader::TrimText(t).empty() || t == s.MainTable()) return;
    if (std::find(related.begin(), related.end(), t) == related.end()) related.push_back(t);
  };
  for (const reader::DefvalRow& r : d.DefvalIndex) add(r.source_table);
  for (const reader::ScreenField& f : d.ScreenFieldIndex)
    if (f.field_type == "I") add(f.table);
  std::vector<std::string> lines;
  for (const std::string& r : related) {
    std::vector<std::string> body;
    for (const reader::DefvalRow& v : d.DefvalIndex) {
      if (v.source_table != r) continue;
      if (s.Vb432()) {
        body.push_back(Ind(15, "aVoDBEntity." + v.table + "_" + v.column + " = aVoDBEntity." + r + "_" +
                                   v.source_column));
      } else {
        body.push_back(Ind(18, PutVal(s, "DATA", v.table, v.column, GetVal(s, "DATA", r, v.source_column))));
        body.push_back(Ind(18, PutVal(s, "VALID", v.table, v.column, "\"Y\"")));
      }
    }
    if (!s.Vb432())
      for (const reader::ScreenField& f : d.ScreenFieldIndex)
        if (f.field_type == "I" && f.table == r) body.push_back(Ind(18, PutVal(s, "VALID", r, f.column, "\"Y\"")));
    if (body.empty()) continue;
    lines.push_back(Ind(16, "Case \"" + r + "\""));
    lines.insert(lines.end(), body.begin(), body.end());
  }
  return Join(lines);
}

}  // namespace generator::tpserver
