// The control module's and main form's declarations: messages, their texts
// and the window's captions, the record buffers of the extended forms and of
// the module's columns, and the calculation block.
#include "design/generator/emitters/emitters.h"

namespace generator::emitters {

using namespace reader;

std::string EditDeclareMess(const Emit& e, const std::string& part) {
  e.Trace("EditDeclareMess", "Part", part);
  Lines l;
  for (const ModMessRow& m : e.d.ModMessIndex) {
    if (e.vb432())
      l.Add("     Private mVs" + e.prefix() + "_mess" + m.mess_nr + " As String");
    else
      l.Add("    Const " + e.prefix() + "_mess" + m.mess_nr + " = " + Quoted(m.message_text));
  }
  return l.Take();
}

std::string EditInitTextBasic2(const Emit& e, const std::string& mode) {
  e.Trace("EditInitTextBasic2", "Mode", mode);
  if (mode != "CBAS" && mode != "BFRM") return {};
  Lines l;
  for (const ModMessRow& m : e.d.ModMessIndex)
    l.Add("      mVs" + e.prefix() + "_mess" + m.mess_nr + " = " + Quoted(m.message_text));
  if (mode == "CBAS") return l.Take();
  if (e.building_block() == "M_TAB") {
    for (int n = 1; n <= 8; ++n) {
      if (e.d.ExtFormFlags(n) == "N") continue;
      const ExtFormCaption& c = e.d.ExtFormCaptions[static_cast<size_t>(n - 1)];
      l.Add("      mVsExt" + std::to_string(n) + "Caption = " + Quoted(c.description));
      l.Add("      mVsExt" + std::to_string(n) + "TooltipText = " + Quoted(c.border_label));
    }
  }
  l.Add("      mVsWindowId = " + Quoted(ModDef(e.d, 1, moddef::PROGRAM_NAME)));
  return l.Take();
}

std::string EditDeclareCombuf(const Emit& e, const std::string& mode) {
  e.Trace("EditDeclareCombuf", "Mode", mode);
  const int n = FormDigit(mode, "EXT");
  if (n == 0) return {};
  const std::string f = e.prefix() + std::to_string(n);
  Lines l;
  l.Add("     Global " + f + "_comm() As MTAB_EXT_comm_def");
  l.Add("     Dim " + f + "_save() As String");
  l.Add("     Global " + f + "_form() As New " + f);
  l.Add("     Global " + f + "_curr_cntrl() As control");
  return l.Take();
}

std::string EditMTABDeclBuf(const Emit& e, OutputFile& out, std::string& error) {
  e.Trace("EditMTABDeclBuf");
  error.clear();
  ChunkedLines c(out, error);
  for (const PropColRow& p : e.d.PropColIndex) {
    if (!c.NextEntry()) return {};
    const std::string field = " & \"%|%" + p.table + p.column + "*|*\" & t_crlf";
    for (const char* buffer : {"save", "data", "valid", "curr"}) {
      if (std::string(buffer) == "curr" && p.table != e.main_table()) continue;
      const std::string b = e.prefix() + "b_" + buffer + "(p_indx)";
      c.lines().Add("    " + b + " = " + b + field);
    }
  }
  return c.lines().Take();
}

std::string EditCalculate(const Emit& e) {
  e.Trace("EditCalculate");
  return {};
}

}  // namespace generator::emitters
