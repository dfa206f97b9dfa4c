// The Define Form window: loading the stored layout and the columns on
// offer, the tab pages, the hint, and Save (one transaction: the module's
// form fields deleted and written again, the captions of the extended forms
// used, then one commit).
#include "design/builder/wizards/def_form.h"

#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/connections/define_form.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/wizards/wizard_data.h"
#include "design/builder/wizards/wizard_layout.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"

namespace wizards {

namespace forms = platform::forms;
using platform::ToLowerAscii;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void Inform(const std::string& text) {
  forms::MsgBox(text, forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
}

// The list of a stored panel: 0 the main panel, 1 to 8 the extended forms,
// -1 any other panel.
int ListOfPanel(const std::string& panel) {
  for (int k = 0; k <= 8; ++k)
    if (Trim(panel) == PanelName(k)) return k;
  return -1;
}

}  // namespace

DefForm::DefForm() : Form("def_form") {
  Caption = "Define Form";
  frame_define_form.Caption = " Form Columns ";
  text_define_form.Locked = true;
  t_descr.Caption = "Descr.:";
  t_domain.Caption = "Domain:";
  t_dtype.Caption = "D.Type:";
  t_cntrl_type.Caption = "Control Type:";
  tlbl_base_server.Caption = "Base Server:";
  tlbl_mtab_server.Caption = "Updating Server:";
  lists.txt_caption.Caption = "Caption:";
  com_save.Caption = "&Save";
  com_cancel.Caption = "&Cancel";
  com_cancel.Cancel = true;
  com_hint.Caption = "&Hint";
  com_guide.Caption = "Guide Me";
  KeyPreview = true;
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &text_define_form, &lists.available_col, &lists.included_col, &lists.tab_define_form, &lists.com_right_one,
           &lists.com_right_all, &lists.com_left_one, &lists.com_left_all, &lists.com_up, &lists.com_down,
           &lists.txt_caption, &lists.main_caption, &colinfo_frame, &com_colinfo})
    c->SetContainer(&frame_define_form);
  for (int k = 1; k <= 8; ++k) {
    lists.Included(k).SetContainer(&frame_define_form);
    TabCaption(k).SetContainer(&frame_define_form);
  }
  for (forms::Control* c :
       std::initializer_list<forms::Control*>{&t_descr, &t_domain, &t_dtype, &t_cntrl_type, &s_cntrl_type, &col_descr,
                                              &col_domain, &col_dtype, &col_cntrl})
    c->SetContainer(&colinfo_frame);
  {
    // As the wizard's form-columns page: the lists in the frame, the column
    // information under them; under the frame the servers of a client
    // module and the buttons.
    using namespace layout;
    const Twips inner = kPageWidth - 2 * kMargin, lists_top = 720, lists_height = 2940;
    const Twips info_button_top = lists_top + lists_height + kMargin, info_top = info_button_top + kRow;
    const Twips frame_height = info_top + kColumnInfoHeight + kMargin, below = kPageTop + frame_height + kMargin;
    frame_define_form.Move(kPageLeft, kPageTop, kPageWidth, frame_height);
    PlaceText(text_define_form);
    PlaceColumnLists(lists, kMargin, lists_top, inner, lists_height);
    com_colinfo.Move(kMargin, info_button_top, 1800, kButtonHeight);
    PlaceColumnInfo(colinfo_frame,
                    {&t_descr, &t_domain, &t_dtype, &t_cntrl_type, &col_descr, &col_domain, &col_dtype, &col_cntrl,
                     &s_cntrl_type},
                    kMargin, info_top, inner);
    PlaceField(tlbl_base_server, t_base_server, kPageLeft + kMargin, below, 2460, 2300, 240);
    PlaceField(tlbl_mtab_server, t_mtab_server, kPageLeft + kMargin, below + 300, 2460, 2300, 240);
    PlaceButtonRow({&com_guide, &com_save, &com_cancel, &com_hint}, kPageLeft + kPageWidth, below);
    SetClientSize(kWindowWidth, below + 300 + 240 + kMargin);
  }

  lists.IsMtab = [this] { return IsMtab(); };
  lists.EntrySelected = [this](int list) {
    forms::ListBox& box = list < 0 ? lists.available_col : lists.Included(list);
    if (box.ListIndex() < 0) return;
    std::string table, column;
    SplitColumnEntry(box.List(box.ListIndex()), table, column);
    const std::string kind = list < 0 ? "AVAIL" : "INCL";
    info_.Show(table, column, kind);
    info_.Remember(table, column, kind);
  };
  lists.EmptyListShown = [this] {
    info_.Forget();
    info_.Show("", "", "");
  };
  // In a client-only project the column's access in the server objects;
  // elsewhere its domain.
  info_.Third = [this](const std::string& table, const std::string& column, const ColumnInfoRow& row) {
    if (!ClientOnlyProject()) return row[3];
    const std::string updating = updating_server_.empty() ? std::string() : ServerComObjectName(updating_server_);
    return ColumnAccessText(table, IsMtab(), updating, [&](bool upd) {
      bool ok = true;
      return ServerFieldTypeOf(upd ? updating_server_ : base_server_, table, column, ok, false);
    });
  };

  LoadEvent += [this] { Load(); };
  KeyDown += [this](int& key, int shift) {
    if (key == 112)
      appservices::glo_showHelpTopic("define_form");
    else if (key == 71 && (shift & 4))
      Guide();
  };
  com_guide.MouseDown += [this](int, int, forms::Twips, forms::Twips) { Guide(); };
  com_hint.Click += [this] { Hint(); };
  com_cancel.Click += [this] { Unload(); };
  com_save.Click += [this] { Save(); };
}

void DefForm::Load() {
  const std::string module = ToUpperAscii(Trim(ModuleName));
  appservices::CentreOnScreen(*this);
  Caption = (ServerOnlyProject() ? "Included Columns (" : "Define Form (") + module + ")";
  saved_columns_.clear();
  column_info_.clear();
  base_server_.clear();
  updating_server_.clear();
  if (ClientOnlyProject()) {
    ReadModuleServers();
    if (!updating_server_.empty()) t_mtab_server.Caption = ServerComObjectName(updating_server_);
    if (!base_server_.empty()) t_base_server.Caption = ServerComObjectName(base_server_);
  }
  if (!IsMtab()) {
    for (forms::Control* c : std::initializer_list<forms::Control*>{&t_cntrl_type, &col_cntrl, &s_cntrl_type})
      c->SetVisible(false);
    if (!ServerOnlyProject() && !ClientOnlyProject()) ReadModuleServers();
  } else {
    for (forms::Control* c : std::initializer_list<forms::Control*>{&t_cntrl_type, &col_cntrl, &s_cntrl_type})
      c->SetVisible(!ServerOnlyProject());
  }
  lists.available_col.Clear();
  for (int k = 0; k <= 8; ++k) lists.Included(k).Clear();
  LoadIncludedColumns();
  LoadDictionaryColumns(BaseTable, "Y");
  if (!ClientOnlyProject()) {
    // The module's own local work fields.
    LoadDictionaryColumns("TLOC_" + module, "N");
  } else {
    const std::string local = "TLOC_" + ToUpperAscii(base_server_);
    LoadDictionaryColumns(local, "N");
    LoadServerColumns(BaseTable, "Y");
    LoadServerColumns(local, "N");
  }
  for (const std::string& t : RelatedTables(BaseTable)) {
    LoadDictionaryColumns(t, "N");
    if (ClientOnlyProject() && !base_server_.empty()) LoadServerColumns(t, "N");
  }
  if (!IsMtab() || ServerOnlyProject()) {
    lists.SetTabs(false, ServerOnlyProject() ? "Server Object" : "Grid");
    for (int k = 1; k <= 8; ++k) TabCaption(k).SetText("");
  } else {
    std::string caption;
    if (ReadPanelCaption(PanelName(0), caption)) lists.txt_caption.Caption = caption;
    for (int k = 1; k <= 8; ++k)
      if (ReadPanelCaption(PanelName(k), caption)) TabCaption(k).SetText(caption);
    lists.SetTabs(true, "Main");
  }
  frame_define_form.SetVisible(true);
  lists.ShowMainList();
  lists.EnableMoves();
  if (ServerOnlyProject()) {
    frame_define_form.Caption = "Included Columns";
    text_define_form.SetText(
        " Which columns do you want in your module? Select an available column and then click the ' > ' button.");
  }
  if (!ClientOnlyProject()) {
    t_domain.Caption = "Domain:";
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&tlbl_base_server, &t_base_server, &tlbl_mtab_server, &t_mtab_server})
      c->SetVisible(false);
  } else {
    t_domain.Caption = "Type:";
    tlbl_base_server.SetVisible(true);
    t_base_server.SetVisible(true);
    tlbl_mtab_server.SetVisible(!updating_server_.empty());
    t_mtab_server.SetVisible(!updating_server_.empty());
  }
}

void DefForm::ReadModuleServers() { wizards::ReadModuleServers(ModuleName, base_server_, updating_server_); }

bool DefForm::ReadPanelCaption(const std::string& panel, std::string& caption) {
  design::ResultArray r;
  const int rc = ReadOneRow("DEF_PANEL_CAPTION",
                            "SELECT border_label FROM qvd_screen_panels WHERE module_name = ? AND panel_name = ?",
                            {ToUpperAscii(Trim(ModuleName)), panel}, r);
  if (rc == 0) {
    caption = TrimRight(r.Str(1, 1));
    if (design::ODBC_commit() == 0) return true;
    design::ODBC_rollback();
    return false;
  }
  design::ODBC_describeError(WizardStmt("DEF_PANEL_CAPTION"));
  design::ODBC_rollback();
  ShowDbFailure("Error while retrieving Tab caption");
  return false;
}

std::string DefForm::IsKeyColumn(const std::string& table, const std::string& column) {
  design::ResultArray r;
  const int rc =
      ReadOneRow("DEF_KEY", "SELECT key_part_1 FROM qvd_libdef_fields WHERE table_name = ? AND column_name = ?",
                 {ToUpperAscii(Trim(table)), ToUpperAscii(Trim(column))}, r);
  if (rc != 0 || design::ODBC_commit() != 0) {
    design::ODBC_rollback();
    return "0";
  }
  return IsKeyPart(r.Str(1, 1)) ? "1" : "0";
}

int DefForm::FindSavedColumn(const std::string& table, const std::string& column) const {
  const std::string t = ToUpperAscii(Trim(table)), c = ToUpperAscii(Trim(column));
  for (std::size_t i = 0; i < saved_columns_.size(); ++i)
    if (ToUpperAscii(Trim(saved_columns_[i][1])) == t && ToUpperAscii(Trim(saved_columns_[i][2])) == c)
      return static_cast<int>(i) + 1;
  return 0;
}

void DefForm::LoadIncludedColumns() {
  const std::string module = ToUpperAscii(Trim(ModuleName));
  const std::string base = ToUpperAscii(Trim(BaseTable));
  const std::string order =
      IsMtab() ? "panel_name ASC, screen_group ASC, input_order ASC" : "panel_name ASC, pc_col_pos ASC";
  ReadList(
      "DEF_INCLUDED",
      "SELECT panel_name, table_name, column_name, handbook_head, pc_visible, field_type, prog_func_1, prog_func_2, "
      "prog_func_3, prog_func_4, prog_func_5, prog_func_6, prog_func_7, prog_func_8 FROM qvd_screen_fldpan WHERE "
      "module_name = ? ORDER BY " +
          order,
      {module},
      [&](const design::ResultArray& r) {
        for (int i = 1; i <= r.UpperRow(); ++i) {
          StoredField field;
          for (int c = 1; c <= 14; ++c) field[static_cast<std::size_t>(c - 1)] = TrimRight(r.Str(c, i));
          const std::string table = Trim(field[1]), column = Trim(field[2]);
          if (ClientOnlyProject() && !base_server_.empty()) {
            bool ok = true;
            // A failed look-up keeps the field: Save would lose it otherwise.
            if (ServerFieldTypeOf(base_server_, table, column, ok, false).empty() && ok) {
              forms::MsgBox("The column '" + ToLowerAscii(table) + "." + ToLowerAscii(column) +
                                "' is defined as included in your form.\r\n\r\nIt is not found in the referenced "
                                "Base Server COM object " +
                                ServerComObjectName(base_server_) +
                                " and will therefore be removed from the included list.",
                            forms::vbOKOnly | forms::vbExclamation, design::gVsAppTitle);
              continue;
            }
          }
          saved_columns_.push_back(field);
          const int list = ListOfPanel(field[0]);
          if (list < 0) continue;
          const std::string name = ToLowerAscii(table) + "." + ToLowerAscii(column);
          std::string entry = name;
          if (ToUpperAscii(table) == base) {
            bool key = false;
            if (list == 0) {
              if (IsMtab())
                key = Trim(field[5]) == "K";
              else if (!updating_server_.empty())
                key = IsKeyColumn(table, column) == "1";
            }
            entry = (key ? "*_" : "_") + name;
          }
          forms::ListBox& box = lists.Included(list);
          box.AddItem(entry);
          box.SetListIndex(0);
        }
      },
      "Error while retrieving list of included columns");
  if (lists.included_col.ListIndex() >= 0) {
    std::string table, column;
    SplitColumnEntry(lists.included_col.List(lists.included_col.ListIndex()), table, column);
    info_.Remember(table, column, "INCL");
  }
}

void DefForm::AddAvailable(const std::string& table, const std::string& column, const std::string& key_part,
                           const std::string& mode) {
  if (FindSavedColumn(table, column) > 0) return;
  const std::string name = ToLowerAscii(Trim(table)) + "." + ToLowerAscii(Trim(column));
  if (mode != "Y") return lists.available_col.AddItem(name);
  const bool key = IsKeyPart(key_part) && (IsMtab() || !updating_server_.empty());
  lists.available_col.AddItem((key ? "*_" : "_") + name);
}

void DefForm::LoadDictionaryColumns(const std::string& table, const std::string& mode) {
  const bool client_only = ClientOnlyProject();
  auto page_done = [this] {
    const bool any = lists.available_col.ListCount() > 0;
    lists.com_right_one.SetEnabled(any);
    lists.com_right_all.SetEnabled(any);
    if (any) lists.available_col.SetListIndex(0);
  };
  ReadDictColumns(
      mode == "Y" ? "DEF_BASE_COLUMNS" : "DEF_COLUMNS", table, mode == "Y",
      [&](const DictColumn& c) {
        column_info_.push_back(ColumnInfoOf(c));
        if (!client_only) AddAvailable(table, c.column, c.key_part, mode);
      },
      [&] {
        if (!client_only) page_done();
      });
  if (!client_only && lists.available_col.ListIndex() >= 0) {
    std::string t, c;
    SplitColumnEntry(lists.available_col.List(lists.available_col.ListIndex()), t, c);
    info_.Remember(t, c, "AVAIL");
  }
}

void DefForm::LoadServerColumns(const std::string& table, const std::string& mode) {
  const std::string t = ToUpperAscii(Trim(table));
  const bool read = ReadList(
      "DEF_SERVER_COLUMNS",
      "SELECT column_name FROM qvd_screen_fldpan WHERE module_name = ? AND table_name = ? ORDER BY table_name ASC, "
      "column_name ASC",
      {ToUpperAscii(Trim(base_server_)), t},
      [&](const design::ResultArray& r) {
        for (int i = 1; i <= r.UpperRow(); ++i) {
          const std::string column = Trim(r.Str(1, i));
          std::string key = "0";
          for (const ColumnInfoRow& row : column_info_)
            if (row[0] == ToLowerAscii(t) && row[1] == ToLowerAscii(column)) {
              key = row[6];
              break;
            }
          AddAvailable(t, column, key, mode);
        }
        const bool any = lists.available_col.ListCount() > 0;
        lists.com_right_one.SetEnabled(any);
        lists.com_right_all.SetEnabled(any);
        if (any) lists.available_col.SetListIndex(0);
      },
      "Error while retrieving list of Server columns");
  if (read && lists.available_col.ListIndex() >= 0) {
    std::string tt, c;
    SplitColumnEntry(lists.available_col.List(lists.available_col.ListIndex()), tt, c);
    info_.Remember(tt, c, "AVAIL");
  }
}

void DefForm::Hint() {
  Inform(FormColumnsHint(IsMtab(), !updating_server_.empty(),
                         "Show/Hide Column Info show or hides detailed column information, retrieved from the "
                         "Dictionary."));
}

void DefForm::Guide() {
  if (appservices::gShowGuideModal) appservices::gShowGuideModal(GuideId(IsMtab() ? "MTAB_FORM" : "STAB_FORM"));
}

bool ShowDefForm(const std::string& module, const std::string& block, const std::string& base_table) {
  DefForm window;
  window.ModuleName = module;
  window.BBlock = block;
  window.BaseTable = base_table;
  window.Show(forms::vbModal);
  return window.Saved;
}

}  // namespace wizards
