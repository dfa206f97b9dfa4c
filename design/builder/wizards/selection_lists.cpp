#include "design/builder/wizards/selection_lists.h"

#include <initializer_list>
#include <utility>

#include "design/builder/appservices/session.h"
#include "design/builder/module_parts/selection_criteria.h"
#include "design/builder/wizards/column_lists.h"
#include "design/builder/wizards/wizard_data.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace wizards {

namespace forms = platform::forms;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

int Find(const forms::ListBox& list, const std::string& text) {
  for (int i = 0; i < list.ListCount(); ++i)
    if (list.List(i) == text) return i;
  return -1;
}

void Inform(const std::string& text) {
  forms::MsgBox(text, forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
}

}  // namespace

SelectionLists::SelectionLists(forms::ListBox& available, forms::ListBox& included, forms::CommandButton& right_one,
                               forms::CommandButton& right_all, forms::CommandButton& left_one,
                               forms::CommandButton& left_all, forms::CommandButton& up, forms::CommandButton& down)
    : available_(available),
      included_(included),
      right_one_(right_one),
      right_all_(right_all),
      left_one_(left_one),
      left_all_(left_all),
      up_(up),
      down_(down) {
  right_one_.Caption = ">";
  right_all_.Caption = ">>";
  left_one_.Caption = "<";
  left_all_.Caption = "<<";
  up_.Caption = "Up";
  down_.Caption = "Down";
  right_one_.Click += [this] { MoveOneIn(); };
  right_all_.Click += [this] { MoveAllIn(); };
  left_one_.Click += [this] { MoveOneOut(); };
  left_all_.Click += [this] { MoveAllOut(); };
  up_.Click += [this] { MoveUp(); };
  down_.Click += [this] { MoveDown(); };
  auto clicked = [this](forms::ListBox& list, const char* kind) {
    list.Click += [this, &list, kind] {
      if (list.ListIndex() < 0 || !EntryClicked) return;
      std::string table, column;
      SplitColumnEntry(list.List(list.ListIndex()), table, column);
      EntryClicked(table, column, kind);
    };
  };
  clicked(available_, "AVAIL");
  clicked(included_, "INCL");
}

void SelectionLists::Move(bool in, bool all) {
  forms::ListBox& from = in ? available_ : included_;
  forms::ListBox& to = in ? included_ : available_;
  if (from.ListCount() == 0) return;
  if (all) {
    for (int i = 0; i < from.ListCount(); ++i) {
      if (Find(to, from.List(i)) >= 0) continue;
      to.AddItem(from.List(i));
      to.SetListIndex(0);
    }
    from.Clear();
  } else {
    const int at = from.ListIndex();
    if (at < 0) return;
    if (Find(to, from.List(at)) < 0) {
      to.AddItem(from.List(at));
      to.SetListIndex(0);
    }
    // An entry never stands in both lists.
    from.RemoveItem(at);
    if (from.ListCount() > 0) from.SetListIndex(at < from.ListCount() ? at : from.ListCount() - 1);
  }
  EnableMoves();
}

void SelectionLists::MoveOneIn() { Move(true, false); }
void SelectionLists::MoveAllIn() { Move(true, true); }
void SelectionLists::MoveOneOut() { Move(false, false); }
void SelectionLists::MoveAllOut() { Move(false, true); }
void SelectionLists::MoveUp() { Shift(-1); }
void SelectionLists::MoveDown() { Shift(1); }

void SelectionLists::Shift(int by) {
  const int at = included_.ListIndex();
  const int to = at + by;
  if (at < 0 || to < 0 || to >= included_.ListCount()) return;
  const std::string entry = included_.List(at);
  included_.RemoveItem(at);
  included_.AddItem(entry, to);
  included_.SetListIndex(to);
}

void SelectionLists::EnableMoves() {
  right_one_.SetEnabled(available_.ListCount() > 0);
  right_all_.SetEnabled(available_.ListCount() > 0);
  for (auto* b : {&left_one_, &left_all_, &up_, &down_}) b->SetEnabled(included_.ListCount() > 0);
}

bool SelectionLists::CountAccepted(const forms::ListBox& included) {
  if (included.ListCount() == 0) {
    Inform("No selection columns included. Please select one or more columns from the available list.");
    return false;
  }
  if (included.ListCount() >= 10) {
    Inform("Max 9 selection columns can be included. Please remove one or more columns from the included list.");
    return false;
  }
  return true;
}

SelectionColumnInfo::SelectionColumnInfo(forms::Frame& frame, forms::Label& descr, forms::Label& third,
                                         forms::Label& dtype, forms::Label& cntrl, forms::CommandButton& toggle,
                                         const std::vector<ColumnInfoRow>& rows)
    : frame_(frame), descr_(descr), third_(third), dtype_(dtype), cntrl_(cntrl), toggle_(toggle), rows_(rows) {
  frame_.Caption = " Column Information ";
  frame_.SetVisible(false);
  toggle_.Caption = "Show Column &Info";
  toggle_.Click += [this] {
    if (frame_.Visible()) {
      frame_.SetVisible(false);
      toggle_.Caption = "Show Column &Info";
      return;
    }
    toggle_.Caption = "Hide Column &Info";
    frame_.SetVisible(true);
    Show(table_, column_, kind_);
  };
}

void SelectionColumnInfo::Show(const std::string& table, const std::string& column, const std::string& kind) {
  if (!frame_.Visible()) return;
  frame_.Caption = " Column Info ";
  for (auto* l : {&descr_, &third_, &dtype_, &cntrl_}) l->Caption.clear();
  const ColumnInfoRow* row = FindColumnInfo(rows_, table, column, kind, frame_.Caption);
  if (!row) return;
  descr_.Caption = (*row)[2];
  third_.Caption = Third ? Third((*row)[0], (*row)[1], *row) : (*row)[3];
  dtype_.Caption = (*row)[4];
  cntrl_.Caption = (*row)[5];
}

void SelectionColumnInfo::Remember(const std::string& table, const std::string& column, const std::string& kind) {
  if (!Trim(table).empty()) table_ = table;
  if (!Trim(column).empty()) column_ = column;
  kind_ = kind;
}

bool GetServerSelection(const std::string& server, const std::string& table, const std::string& column,
                        ServerCriterion& out) {
  out = {};
  design::ResultArray r;
  const int rc = ReadOneRow("SERVER_CRITERION",
                            "SELECT range_selection, select_type, heading_text FROM qvd_common_select WHERE "
                            "module_name = ? AND table_name = ? AND column_name = ?",
                            {ToUpperAscii(Trim(server)), ToUpperAscii(Trim(table)), ToUpperAscii(Trim(column))}, r);
  if ((rc == 0 || rc == 100) && design::ODBC_commit() == 0) {
    if (rc == 0) out = {Trim(r.Str(2, 1)), Trim(r.Str(1, 1)), Trim(r.Str(3, 1))};
    return true;
  }
  design::ODBC_describeError(WizardStmt("SERVER_CRITERION"));
  design::ODBC_rollback();
  forms::Screen().SetMousePointer(forms::vbDefault);
  forms::MsgBox("Error while retrieving selection type for a Server selection criteria\r\n" +
                    appservices::WOLK_SrvErrorText(),
                forms::vbOKOnly | forms::vbExclamation, design::gVsAppTitle);
  return false;
}

std::string SelectTypeWord(const std::string& select_type, const std::string& range_selection) {
  static const std::pair<const char*, const char*> kWords[] = {{"==", "'='"}, {"=", "'LIKE'"}, {"!<", "'>='"},
                                                               {"!>", "'<='"}, {"<", "'<'"},   {">", "'>'"},
                                                               {"!=", "'<>'"}};
  std::string word;
  for (auto [type, shown] : kWords)
    if (select_type == type) word = shown;
  if (range_selection == "Y") word += ", Range";
  return word;
}

std::string SaveSelectionCriterion(int slot, int position, const std::string& entry, const std::string& module,
                                   const std::string& server, const StoredCriterion* old) {
  const auto dot = entry.find('.');
  const std::string table = ToUpperAscii(Trim(dot == std::string::npos ? entry : entry.substr(0, dot)));
  const std::string column = ToUpperAscii(Trim(dot == std::string::npos ? std::string() : entry.substr(dot + 1)));
  auto set = [slot](const char* t, const char* c, const std::string& v) {
    module_parts::selma_ms_SetBufferValue("DATA", t, c, slot, v);
  };
  // The slot serves every criterion of a save: a column the dictionary
  // lacks takes nothing over from the criterion before it.
  for (const auto& [t, c] : std::initializer_list<std::pair<const char*, const char*>>{
           {"qvd_libdef_fields", "data_type"}, {"qvd_common_select", "select_type"},
           {"qvd_common_select", "heading_text"}, {"tmp", "char_stored"}})
    set(t, c, "");
  design::ResultArray r;
  const int rc = ReadOneRow(
      "CRITERION_FIELD",
      "SELECT data_type, screen_label, char_stored FROM qvd_libdef_fields WHERE table_name = ? AND column_name = ?",
      {table, column}, r);
  if (rc != 0 && rc != 100) {
    design::ODBC_describeError(WizardStmt("CRITERION_FIELD"));
    design::ODBC_rollback();
    return "N";
  }
  if (rc == 0) {
    const std::string data_type = Trim(r.Str(1, 1));
    set("qvd_libdef_fields", "data_type", data_type);
    set("qvd_common_select", "select_type", old ? old->select_type : data_type == "A" ? "=" : "!<");
    set("qvd_common_select", "heading_text", old ? old->heading_text : Trim(r.Str(2, 1)));
    set("tmp", "char_stored", Trim(r.Str(3, 1)));
  }
  set("tmp", "module_name", ToUpperAscii(Trim(module)));
  set("qvd_common_select", "table_name", table);
  set("qvd_common_select", "column_name", column);
  const int nr = position + 1;
  set("qvd_common_select", "select_nr", (nr < 10 ? "0" : "") + std::to_string(nr));
  set("qvd_common_select", "select_value", old ? old->select_value : " ");
  std::string range = old ? old->range_selection : "0";
  if (!Trim(server).empty()) {
    ServerCriterion s;
    // A type that cannot be read is not guessed: the criterion is not stored.
    if (!GetServerSelection(server, table, column, s)) return "N";
    if (!s.select_type.empty()) set("qvd_common_select", "select_type", s.select_type);
    if (!s.range_selection.empty()) range = s.range_selection;
    if (!old && !s.heading_text.empty()) set("qvd_common_select", "heading_text", s.heading_text);
  }
  set("qvd_common_select", "range_selection", range == "Y" || range == "-1" ? "-1" : "0");
  if (module_parts::selma_mc_SaveRecord("INSERT", slot) != 0) return "N";
  const std::string& status = design::gVsIoStatus;
  if (status == "UNEXP_ERROR" || status == "ODBC_UNEXPERROR") return "N";
  return design::ODBC_commit() == 0 ? "Y" : "N";
}

}  // namespace wizards
