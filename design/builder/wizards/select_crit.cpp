#include "design/builder/wizards/select_crit.h"

#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/module_parts/selection_criteria.h"
#include "design/builder/wizards/column_lists.h"
#include "design/builder/wizards/wizard_data.h"
#include "design/builder/wizards/wizard_layout.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace wizards {

namespace forms = platform::forms;
using platform::ToLowerAscii;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

void Exclaim(const std::string& text) {
  NormalPointer();
  forms::MsgBox(text, forms::vbOKOnly | forms::vbExclamation, design::gVsAppTitle);
}

}  // namespace

SelectCrit::SelectCrit() : Form("select_crit") {
  Caption = "Selection Criteria";
  t_available.Caption = "Available Selection Columns:";
  t_included.Caption = "Included Selection Columns:";
  t_base_server_lbl.Caption = "Base Server:";
  t_descr_sel.Caption = "Descr.:";
  t_domain_sel.Caption = "Select:";
  t_dtype_sel.Caption = "D.Type:";
  t_cntrl_sel.Caption = "Control Type:";
  com_save.Caption = "&Save";
  com_cancel.Caption = "&Cancel";
  com_cancel.Cancel = true;
  com_hint.Caption = "&Hint";
  com_guide_selcrit.Caption = "Guide Me";
  // The instruction is a text to read, not a field to fill in.
  text_sel_crit.Locked = true;
  text_sel_crit.MultiLine = true;
  text_sel_crit.SetText(
      " Which selection criteria do you want on your form? Select an available column and click the \">\" button.");
  KeyPreview = true;
  {
    // The instruction on top, the chooser with its captions, the column
    // information under it, the base server and the buttons at the bottom.
    using namespace layout;
    const Twips width = kPageWidth - 2 * kMargin, lists_top = 870, lists_height = 2940;
    const Twips info_button_top = lists_top + lists_height + kMargin, info_top = info_button_top + kRow;
    const Twips bottom = info_top + kColumnInfoHeight + kMargin;
    // One line of text with the box's frame and margins round it.
    text_sel_crit.Move(kMargin, kMargin, width, 450);
    const ChooserColumns c = PlaceChooser({&available_selcrit, {&included_selcrit}, &com_right_one_sel,
                                           &com_right_all_sel, &com_left_one_sel, &com_left_all_sel, &com_up_sel,
                                           &com_down_sel},
                                          kMargin, lists_top, width, lists_height);
    t_available.Move(kMargin, lists_top - 270, c.list_width, 240);
    t_included.Move(c.included_left, lists_top - 270, c.list_width, 240);
    com_colinfo.Move(kMargin, info_button_top, 1800, kButtonHeight);
    for (forms::Control* l : std::initializer_list<forms::Control*>{&t_descr_sel, &t_domain_sel, &t_dtype_sel,
                                                                    &t_cntrl_sel, &col_descr_sel, &col_domain_sel,
                                                                    &col_dtype_sel, &col_cntrl_sel})
      l->SetContainer(&colinfo_frame_sel);
    PlaceColumnInfo(colinfo_frame_sel,
                    {&t_descr_sel, &t_domain_sel, &t_dtype_sel, &t_cntrl_sel, &col_descr_sel, &col_domain_sel,
                     &col_dtype_sel, &col_cntrl_sel},
                    kMargin, info_top, width);
    PlaceField(t_base_server_lbl, t_base_server, kMargin, bottom, 1200, 2600, kButtonHeight);
    PlaceButtonRow({&com_guide_selcrit, &com_save, &com_cancel, &com_hint}, kMargin + width, bottom);
    SetClientSize(kPageWidth, bottom + kButtonHeight + kMargin);
  }

  lists_.EntryClicked = [this](const std::string& table, const std::string& column, const std::string& kind) {
    info_.Show(table, column, kind);
    info_.Remember(table, column, kind);
  };
  // The selection operator that the base server gives the column.
  info_.Third = [this](const std::string& table, const std::string& column, const ColumnInfoRow&) {
    ServerCriterion s;
    GetServerSelection(base_server_, table, column, s);
    return SelectTypeWord(s.select_type, s.range_selection);
  };
  LoadEvent += [this] {
    appservices::CentreOnScreen(*this);
    included_.clear();
    column_info_.clear();
    ReadModuleServers();
    if (!base_server_.empty()) t_base_server.Caption = ServerComObjectName(base_server_);
    included_selcrit.Clear();
    LoadIncludedCriteria();
    LoadColumnInfo(BaseTable);
    LoadAvailableCriteria(BaseTable);
    lists_.EnableMoves();
    // "<" and "<<" start enabled; the moves set them by the included list.
    com_left_one_sel.SetEnabled(true);
    com_left_all_sel.SetEnabled(true);
  };
  KeyDown += [this](int& key, int shift) {
    if (key == 112) appservices::glo_showHelpTopic("XXXX");
    else if (key == 71 && (shift & 4)) Guide();
  };
  com_guide_selcrit.MouseDown += [this](int, int, forms::Twips, forms::Twips) { Guide(); };
  com_hint.Click += [] {
    forms::MsgBox(
        "At least one selection column in the included list is mandatory. Max 9 can be included.\n\nThe included "
        "list defines the selection input fields in your form.\nThe order in the included list determines the tab "
        "order.\n\nThe content in the available list is determined by the selection columns defined in the Base "
        "Server COM Object.\n\nShow/Hide Column Info shows or hides detailed column information, retrieved from the "
        "Dictionary.",
        forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
  };
  com_cancel.Click += [this] { Unload(); };
  com_save.Click += [this] { Save(); };
}

void SelectCrit::Guide() {
  const std::string& kind = design::gVsProjectType;
  const std::string id = kind == "ServerOnly"   ? "NEWSTAB_SELCRIT_SERVERONLY"
                         : kind == "ClientOnly" ? "NEWSTAB_SELCRIT_CLIENTONLY"
                                                : "NEWSTAB_SELCRIT";
  if (appservices::gShowGuideModal) appservices::gShowGuideModal(id);
}

void SelectCrit::ReadModuleServers() { wizards::ReadModuleServers(ModuleName, base_server_, updating_server_); }

void SelectCrit::LoadIncludedCriteria() {
  BusyPointer();
  const int rc = ReadPages(
      "SELCRIT_INCLUDED",
      "SELECT table_name, column_name, heading_text, select_value, select_type, range_selection FROM "
      "qvd_common_select WHERE module_name = ? ORDER BY select_nr ASC",
      {ToUpperAscii(Trim(ModuleName))}, [&](const design::ResultArray& r) {
        for (int i = 1; i <= r.UpperRow(); ++i) {
          StoredCriterion c{Trim(r.Str(1, i)), Trim(r.Str(2, i)), Trim(r.Str(3, i)),
                            Trim(r.Str(4, i)), Trim(r.Str(5, i)), Trim(r.Str(6, i))};
          const std::string entry = ToLowerAscii(c.table) + "." + ToLowerAscii(c.column);
          ServerCriterion s;
          GetServerSelection(base_server_, c.table, c.column, s);
          if (s.select_type.empty()) {
            Exclaim("The column '" + entry + "' is defined as selection criteria in your form.\r\n\r\nIt is not "
                    "found in the referenced Base Server COM object " +
                    ServerComObjectName(base_server_) + " and will therefore be removed from the included list.");
            BusyPointer();
            continue;
          }
          included_.push_back(c);
          included_selcrit.AddItem(entry);
          included_selcrit.SetListIndex(0);
        }
      });
  if (rc < 0) return ShowDbFailure("Error while retrieving list of included selection criteria");
  if (included_selcrit.ListCount() > 0 && included_selcrit.ListIndex() >= 0) {
    std::string table, column;
    SplitColumnEntry(included_selcrit.List(included_selcrit.ListIndex()), table, column);
    info_.Remember(table, column, "INCL");
  }
  NormalPointer();
}

void SelectCrit::LoadColumnInfo(const std::string& table) {
  BusyPointer();
  const int rc = ReadPages(
      "SELCRIT_COLUMNS",
      "SELECT column_name, key_part_1, comment_text, domain_name, data_type, char_input, decimals, storage_type, "
      "char_stored, lov_code FROM qvd_libdef_fields WHERE table_name = ? ORDER BY table_name ASC, column_name ASC",
      {ToUpperAscii(Trim(table))}, [&](const design::ResultArray& r) {
        for (int i = 1; i <= r.UpperRow(); ++i) {
          column_info_.push_back(ColumnInfoOf(DictColumnAt(r, i, table)));
        }
      });
  if (rc < 0) return ShowDbFailure("Error while retrieving list of columns");
  NormalPointer();
}

void SelectCrit::LoadAvailableCriteria(const std::string& table) {
  BusyPointer();
  const std::string t = ToUpperAscii(Trim(table));
  const int rc = ReadPages(
      "SELCRIT_AVAILABLE",
      "SELECT column_name FROM qvd_common_select WHERE module_name = ? AND table_name = ? ORDER BY select_nr ASC",
      {ToUpperAscii(Trim(base_server_)), t}, [&](const design::ResultArray& r) {
        for (int i = 1; i <= r.UpperRow(); ++i) {
          const std::string column = Trim(r.Str(1, i));
          if (FindIncludedCriterion(t, column) == 0)
            available_selcrit.AddItem(ToLowerAscii(t) + "." + ToLowerAscii(column));
        }
        if (available_selcrit.ListCount() > 0) available_selcrit.SetListIndex(0);
        lists_.EnableMoves();
      });
  if (rc < 0) return ShowDbFailure("Error while retrieving list of selection columns");
  if (available_selcrit.ListCount() > 0 && available_selcrit.ListIndex() >= 0) {
    std::string tab, column;
    SplitColumnEntry(available_selcrit.List(available_selcrit.ListIndex()), tab, column);
    info_.Remember(tab, column, "AVAIL");
  }
  NormalPointer();
}

int SelectCrit::FindIncludedCriterion(const std::string& table, const std::string& column) const {
  const std::string t = ToUpperAscii(Trim(table)), c = ToUpperAscii(Trim(column));
  for (std::size_t i = 0; i < included_.size(); ++i)
    if (ToUpperAscii(included_[i].table) == t && ToUpperAscii(included_[i].column) == c)
      return static_cast<int>(i) + 1;
  return 0;
}

std::string SelectCrit::DeleteCriteria() {
  const std::string module = ToUpperAscii(Trim(ModuleName));
  design::ResultArray r;
  int rc = RunStatement("SELCRIT_DELETE", "DELETE FROM qvd_common_select WHERE module_name = ?", {module}, r);
  if (rc == 0 || rc == 1 || rc == 100)
    rc = RunStatement("SELCRIT_DELETE",
                      "DELETE FROM qvd_screen_subparam WHERE module_name = ? AND param_nr NOT IN ('01', '02', '03', "
                      "'04', '05', '06', '07', '08', '09', '10')",
                      {module}, r);
  if (rc == 0 || rc == 1 || rc == 100) return "Y";
  design::ODBC_describeError(WizardStmt("SELCRIT_DELETE"));
  design::ODBC_rollback();
  ShowDbFailure("Error while deleting Design Module selection criteria.");
  return "N";
}

std::string SelectCrit::InsertCriterion(int slot, int position, const std::string& entry) {
  std::string table, column;
  SplitColumnEntry(entry, table, column);
  const int row = FindIncludedCriterion(table, column);
  return SaveSelectionCriterion(slot, position, entry, ModuleName, base_server_,
                                row > 0 ? &included_[static_cast<std::size_t>(row - 1)] : nullptr);
}

void SelectCrit::Save() {
  if (!SelectionLists::CountAccepted(included_selcrit)) return;
  BusyPointer();
  if (DeleteCriteria() != "Y") return NormalPointer();
  const int slot = module_parts::selma_ms_AddBufferSlot();
  std::string ok = "Y";
  for (int i = 0; i < included_selcrit.ListCount() && ok == "Y"; ++i)
    ok = InsertCriterion(slot, i, included_selcrit.List(i));
  design::SetStatusBarInfo("");
  if (ok != "Y" || design::ODBC_commit() != 0) {
    design::ODBC_rollback();
    return ShowDbFailure("Update of Design Module selection criteria failed");
  }
  NormalPointer();
  appservices::bldrMarkForCodeGen(ToUpperAscii(Trim(ModuleName)));
  Unload();
}

void ShowSelectCrit(const std::string& module, const std::string& base_table) {
  SelectCrit window;
  window.ModuleName = module;
  window.BaseTable = base_table;
  window.Show(forms::vbModal);
}

}  // namespace wizards
