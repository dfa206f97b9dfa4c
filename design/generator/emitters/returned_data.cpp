#include "design/generator/emitters/returned_data.h"

#include <algorithm>
#include <vector>

namespace generator::emit {

namespace {

// The digit n of "<family>n", n from 1 to 8; empty otherwise.
std::string FormDigit(const std::string& mode, const std::string& family) {
  if (mode.size() != family.size() + 1 || mode.compare(0, family.size(), family) != 0) return "";
  const char n = mode.back();
  return n >= '1' && n <= '8' ? std::string(1, n) : "";
}

std::string Receive(const EmitScope& s) {
  using namespace reader;
  const std::string& block = s.BuildingBlock();
  if (s.Vb432()) {
    std::vector<std::string> names;
    for (const RetuDataRow& r : s.d.RetuDataIndex) {
      const std::string name = r.v[retu::RECEIVING_TABLE] + "_" + r.v[retu::RECEIVING_COL];
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return FieldValueCases(s, names);
  }
  std::string out;
  std::string previous;
  bool first = true;
  for (const RetuDataRow& r : s.d.RetuDataIndex) {
    if (!first) out += "\r\n";
    const std::string& called = r.v[retu::CALLED_MODULE];
    if (first || called != previous) {
      const int m = r.moddef_link;
      auto def = [&](int column) -> std::string {
        return m >= 1 && m <= s.d.ModuleDefIndex.Count() ? s.d.ModuleDefIndex[m][static_cast<size_t>(column)] : "";
      };
      out += Indent(7, "Case \"" + Lower(def(moddef::PC_SHORTNAME)) + "B\" ' " + def(moddef::BUILD_BLOCK) + ", " +
                           BasicComment(def(moddef::DESCRIPTION))) +
             "\r\n";
    }
    const std::string& table = r.v[retu::RECEIVING_TABLE];
    const std::string& column = r.v[retu::RECEIVING_COL];
    const std::string value = ", WOLK_GetVal(\"" + table + "\", \"" + column + "\"))";
    if (block == "S_TAB") {
      out += Indent(9, "t_ok = " + s.Prefix() + "c_PutVal(\"DATA\", \"tsel\", \"" + column + "\", p_calling_indx" + value);
      out += "\r\n" + Indent(9, "t_ok = " + s.Prefix() + "c_PutVal(\"DATA\", \"tse2\", \"" + column + "\", p_calling_indx" + value);
    } else {
      out += Indent(9, "t_ok = " + s.Prefix() + "c_PutVal(\"DATA\", \"" + table + "\", \"" + column + "\", t_calling_indx" + value);
    }
    previous = called;
    first = false;
  }
  return out;
}

}  // namespace

std::string EditReceiveData(const EmitScope& s, const std::string& mode) {
  s.Trace("EditReceiveData, Mode '" + mode + "'");
  const std::string& p = s.Prefix();
  if (mode == "RECEIVE") return Receive(s);
  if (std::string n = FormDigit(mode, "INDX_EXT"); !n.empty())
    return Indent(9, "t_calling_indx = " + p + n + "_comm(p_calling_indx).calling_module_indx");
  if (std::string n = FormDigit(mode, "REC_EXT"); !n.empty())
    return Indent(9, "Call " + p + "c_FromFormE" + n + "(p_called_indx, p_calling_indx)");
  if (std::string n = FormDigit(mode, "ENABLE_EXT"); !n.empty())
    return JoinLines({Indent(9, p + n + "_form(p_calling_indx).Enabled = True"),
                      Indent(9, p + n + "_form(p_calling_indx).SetFocus"), "",
                      "' Move data from from the communication buffer to the extended form", Indent(9, "On Error GoTo 0"),
                      Indent(9, "t_mainform_indx = " + p + n + "_comm(p_calling_indx).calling_module_indx"),
                      Indent(9, "Call " + p + "c_ToFormE" + n + "(p_calling_indx, t_mainform_indx)")});
  return "";
}

}  // namespace generator::emit
