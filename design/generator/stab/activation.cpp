// The activation of the module that a select list is connected to, and the
// field collection of its update module.
#include "design/generator/stab/emitter_support.h"
#include "design/generator/stab/emitters.h"

namespace generator::stab {

namespace {

using namespace detail;

// The short name of the first connected module in lower case; empty when
// the module has no connection.
std::string Called(const EmitScope& s) {
  if (s.d.CalledModuleIndex.Empty()) return "";
  const int link = s.d.CalledModuleIndex[1].moddef_link;
  if (link < 1 || link > s.d.ModuleDefIndex.Count()) return "";
  return reader::Lower(reader::TrimText(s.d.ModuleDefIndex[link][reader::moddef::PC_SHORTNAME]));
}

std::string Activate(const std::string& called) {
  return Ind(4, "Call " + called + "B.Activate(pVsCurrModule, pViCurrIndx, pVsCurrCaption, pViCurrLeft, pViCurrTop)");
}

// The older targets: the delivered data sent, then the called module
// activated with this form as its caller.
std::string SendAndAct(const EmitScope& s, const std::string& called, const std::string& index) {
  const std::string& p = s.Prefix();
  return Ind(4, "Call " + p + "c_SendData(\"" + called + "B\", " + index + ", \"" + p + "B\", " + index + ")") +
         "\r\n" +
         Ind(4, "Call " + called + "c_Act(\"" + p + "B\", " + index + ", t_curr_caption, " + p + "b_form(" + index +
                    "))");
}

}  // namespace

std::string EditNewRecActivate(const EmitScope& s) {
  s.Trace("EditNewRecActivate");
  if (s.d.CalledModuleIndex.Empty()) return "";
  const std::string called = Called(s);
  return s.Vb432() ? Activate(called) : SendAndAct(s, called, "t_curr_indx");
}

std::string EditAttrActivate(const EmitScope& s) {
  s.Trace("EditAttrActivate");
  if (s.d.CalledModuleIndex.Empty()) return "";
  const std::string called = Called(s);
  if (!s.Vb432()) return SendAndAct(s, called, "p_curr_indx");
  return Ind(4, "Call " + s.Prefix() + "c_SendData(pViCurrIndx, mViCurrentRow, \"" + called + "B\")") + "\r\n" +
         Activate(called);
}

std::string EditMTABFieldColInstance(const EmitScope& s, const std::string& mode) {
  s.Trace("EditMTABFieldColInstance, Mode '" + mode + "'");
  const std::string update = reader::Lower(Trimmed(ModuleValue(s, reader::moddef::SELECT_COLUMN)));
  if (update.empty()) return "";
  const std::string collection = "gVc" + update + "C_DMFieldsCol";
  Text t;
  if (mode == "ACTIVATE") {
    t.Add(Ind(4, "Call " + update + "c_Activate(\"" + s.Prefix() +
                     "\", mViNrInstances, \"\", 0, 0, pViMTABFieldColIndex)"));
    t.Add(Ind(4, "mVcMTABFieldColIndex.Add Item:=pViMTABFieldColIndex, Key:=CStr(mViNrInstances)"));
    t.Add(Ind(4, "Call " + s.Prefix() + "c_RemoveMTABFields(pViMTABFieldColIndex, mViNrInstances)"));
  } else if (mode == "DEACTIVATE") {
    t.Add(Ind(4, collection + ".Remove CStr(mVcMTABFieldColIndex.Item(CStr(aViCurrIndx)))"));
    t.Add("");
    t.Add(Ind(4, "If " + collection + ".Count < 1 Then"));
    t.Add("' Collection empty, delete the Field collection instances collection");
    t.Add(Ind(7, "Set " + collection + " = Nothing"));
    t.Add(Ind(4, "End If"));
  } else if (mode == "REMOVE_FIELDS") {
    t.Add(Ind(4, "Set pVoDMFields = " + collection + ".Item(CStr(aViMTABFieldColIndex))"));
  }
  return t.Take();
}

}  // namespace generator::stab
