#include "design/builder/wizards/form_fldmt.h"

#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/session.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/wizards/column_lists.h"
#include "design/builder/wizards/wizard_data.h"
#include "design/builder/wizards/wizard_layout.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace wizards {

namespace forms = platform::forms;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

bool Found(int rc) { return rc == 0; }
bool Error(int rc) { return rc != 0 && rc != 100; }

}  // namespace

FormFldmt::FormFldmt() : Form("form_fldmt") {
  Caption = "MTAB Form Field Attribute";
  for (int k = 1; k <= 8; ++k) {
    auto& box = buttons_[static_cast<std::size_t>(k - 1)];
    box = std::make_unique<forms::CheckBox>(this, "chk_but" + std::to_string(k));
    box->Caption = "Button " + std::to_string(k);
    infos_[static_cast<std::size_t>(k - 1)] = std::make_unique<forms::Label>(this, "but" + std::to_string(k) + "_info");
  }
  frame_frmfldmt.Caption = " Selected Field ";
  frame_frmfldst.Caption = " Selected Field ";
  frame_fieldtype.Caption = " Field Type";
  frame_fieldtype_st.Caption = " Field Type";
  frame_combut.Caption = " Enabled Command Buttons ";
  tlbl_table_info.Caption = "Table:";
  tlbl_column_info.Caption = "Column:";
  tlbl_tab_info.Caption = "Tab:";
  tlbl_table_info_st.Caption = "Table:";
  tlbl_column_info_st.Caption = "Column:";
  t_handbook_head.Caption = "Help Text Title:";
  tlbl_column_type.Caption = "Column Type in updating Server COM Object:";
  tlbl_column_type_st.Caption = "Column Type in updating Server COM Object:";
  t_grid_col_title.Caption = "Grid Column Title:";
  opt_keyfld.Caption = "Key Field";
  opt_inputfld.Caption = "Input";
  opt_dispfld.Caption = "Display Only";
  opt_inputfld_stab.Caption = "Input";
  opt_dispfld_stab.Caption = "Display Only";
  chk_visible.Caption = "Field Visible";
  for (auto* b : {&com_save, &com_save_st}) b->Caption = "&Save";
  for (auto* b : {&com_cancel, &com_cancel_st}) b->Caption = "&Cancel";
  com_hint.Caption = "&Hint";
  com_guide.Caption = "Guide Me";
  com_guide_st.Caption = "Guide Me";
  frame_frmfldmt.SetVisible(false);
  frame_frmfldst.SetVisible(false);
  KeyPreview = true;
  {
    // Each frame holds its field's facts on top, the field type on the
    // left, and its buttons in one row at the bottom right.
    using namespace layout;
    const Twips width = 8400, inner = width - 2 * kMargin, caption = 1140, value = 2400;
    const Twips second = kMargin + caption + kGap + value + 240;
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &tlbl_table_info, &t_table_info, &tlbl_column_info, &t_column_info, &tlbl_tab_info, &t_tab_info,
             &t_handbook_head, &handbook_head, &chk_visible, &frame_fieldtype, &frame_combut, &tlbl_column_type,
             &t_column_type, &com_save, &com_cancel, &com_hint, &com_guide})
      c->SetContainer(&frame_frmfldmt);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&opt_keyfld, &opt_inputfld, &opt_dispfld})
      c->SetContainer(&frame_fieldtype);
    for (int k = 1; k <= 8; ++k) {
      ButtonBox(k).SetContainer(&frame_combut);
      ButtonInfo(k).SetContainer(&frame_combut);
    }
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &tlbl_table_info_st, &t_table_info_st, &tlbl_column_info_st, &t_column_info_st, &t_grid_col_title,
             &grid_col_title, &frame_fieldtype_st, &tlbl_column_type_st, &t_column_type_st, &com_save_st,
             &com_cancel_st, &com_guide_st})
      c->SetContainer(&frame_frmfldst);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&opt_inputfld_stab, &opt_dispfld_stab})
      c->SetContainer(&frame_fieldtype_st);

    // The master-table field: table, column and tab; the help text title
    // with the visibility beside it (which takes the title's place where
    // the title is hidden); the field type beside the command buttons.
    PlaceField(tlbl_table_info, t_table_info, kMargin, 300, caption, value, 240);
    PlaceField(tlbl_column_info, t_column_info, second, 300, caption, value, 240);
    PlaceField(tlbl_tab_info, t_tab_info, kMargin, 600, caption, value, 240);
    PlaceField(t_handbook_head, handbook_head, kMargin, 960, 1500, 3600);
    chk_visible.Move(kMargin + 1500 + kGap + 3600 + 240, 975, inner - 1500 - kGap - 3600 - 240, 285);
    const Twips boxes_top = 1440, combut_height = 300 + 8 * 300 + 60;
    frame_fieldtype.Move(kMargin, boxes_top, 2760, 1260);
    Place({{&opt_keyfld, kMargin, 300, 2520, 285}, {&opt_inputfld, kMargin, 600, 2520, 285},
           {&opt_dispfld, kMargin, 900, 2520, 285}});
    frame_combut.Move(kMargin + 2760 + kMargin, boxes_top, inner - 2760 - kMargin, combut_height);
    for (int k = 1; k <= 8; ++k) {
      ButtonBox(k).Move(kMargin, 270 + (k - 1) * 300, 1200, 285);
      ButtonInfo(k).Move(kMargin + 1260, 300 + (k - 1) * 300, inner - 2760 - kMargin - 1500, 240);
    }
    const Twips type_top = boxes_top + combut_height + kMargin, buttons_top = type_top + kRow;
    PlaceField(tlbl_column_type, t_column_type, kMargin, type_top, 4200, 1500, 240);
    PlaceButtonRow({&com_guide, &com_save, &com_cancel, &com_hint}, width - kMargin, buttons_top);

    // The select-table column: table and column, the grid column title,
    // the field type.
    PlaceField(tlbl_table_info_st, t_table_info_st, kMargin, 300, caption, value, 240);
    PlaceField(tlbl_column_info_st, t_column_info_st, second, 300, caption, value, 240);
    PlaceField(t_grid_col_title, grid_col_title, kMargin, 660, 1500, 3600);
    const Twips boxes_top_st = 1140, type_top_st = boxes_top_st + 960 + kMargin, buttons_top_st = type_top_st + kRow;
    frame_fieldtype_st.Move(kMargin, boxes_top_st, 2760, 960);
    Place({{&opt_inputfld_stab, kMargin, 300, 2520, 285}, {&opt_dispfld_stab, kMargin, 600, 2520, 285}});
    PlaceField(tlbl_column_type_st, t_column_type_st, kMargin, type_top_st, 4200, 1500, 240);
    PlaceButtonRow({&com_guide_st, &com_save_st, &com_cancel_st}, width - kMargin, buttons_top_st);

    // The window fits the frame it shows (see the load).
    frame_frmfldmt.Move(kGap, kGap, width, buttons_top + kButtonHeight + kMargin);
    frame_frmfldst.Move(kGap, kGap, width, buttons_top_st + kButtonHeight + kMargin);
    SetClientSize(width + 2 * kGap, frame_frmfldmt.Height + 2 * kGap);
  }

  LoadEvent += [this] {
    const forms::Frame& shown = Mtab() ? frame_frmfldmt : frame_frmfldst;
    SetClientSize(shown.Width + 2 * layout::kGap, shown.Height + 2 * layout::kGap);
    appservices::CentreOnScreen(*this);
    if (ServerOnlyProject()) chk_visible.SetValue(forms::vbUnchecked);
    const std::string module = ToUpperAscii(ModuleName);
    if (!Mtab()) {
      Caption = std::string(ServerOnlyProject() ? "STAB Column Attribute (" : "STAB Form Field Attribute (") + module + ")";
      frame_frmfldst.SetVisible(true);
      frame_frmfldst.ZOrder();
      ReadGridColumn();
    } else {
      Caption = std::string(ServerOnlyProject() ? "MTAB Column Attribute (" : "MTAB Form Field Attribute (") + module + ")";
      frame_frmfldmt.SetVisible(true);
      frame_frmfldmt.ZOrder();
      ReadFormField();
    }
    if (ServerOnlyProject()) {
      frame_frmfldmt.Caption = " Selected Column ";
      frame_fieldtype.Caption = " Column Type ";
      opt_keyfld.Caption = "Key Column";
      opt_inputfld.Caption = "Update";
      opt_dispfld.Caption = "Read Only";
      for (forms::Control* c : std::initializer_list<forms::Control*>{&tlbl_tab_info, &t_tab_info, &frame_combut,
                                                                      &t_handbook_head, &handbook_head})
        c->SetVisible(false);
      chk_visible.Left = t_handbook_head.Left;
      chk_visible.Width += t_handbook_head.Width + handbook_head.Width;
      chk_visible.Caption = "Fixed value during record browsing";
      KeyRule();
      if (LocalTable()) {
        opt_keyfld.SetVisible(false);
        opt_inputfld.SetVisible(false);
        opt_dispfld.Caption = "Local Field";
        opt_dispfld.Left = opt_keyfld.Left;
        opt_dispfld.SetEnabled(false);
      }
    }
    ColumnType();
    if (WebClientProject()) {
      for (forms::Control* c : std::initializer_list<forms::Control*>{&frame_combut, &t_handbook_head, &handbook_head})
        c->SetVisible(false);
      chk_visible.Left = t_handbook_head.Left;
    }
    forms::Screen().SetMousePointer(forms::vbDefault);
  };
  for (auto* o : {&opt_keyfld, &opt_inputfld, &opt_dispfld}) o->Click += [this] { KeyRule(); };
  KeyDown += [this](int& key, int shift) {
    if (key == 112) appservices::glo_showHelpTopic("form_fields");
    else if (key == 71 && (shift & 4)) Guide();
  };
  for (auto* g : {&com_guide, &com_guide_st}) g->MouseDown += [this](int, int, forms::Twips, forms::Twips) { Guide(); };
  com_hint.Click += [this] { Hint(); };
  for (auto* b : {&com_cancel, &com_cancel_st}) b->Click += [this] { Unload(); };
  for (auto* b : {&com_save, &com_save_st}) b->Click += [this] { Save(); };
}

// A server object's fixed browsing value is a property of its key columns.
void FormFldmt::KeyRule() {
  if (ServerOnlyProject() && Mtab()) chk_visible.SetEnabled(opt_keyfld.Value());
}

bool FormFldmt::LocalTable() const {
  return TableName.size() > 4 && ToUpperAscii(TableName.substr(0, 5)) == "TLOC_";
}

void FormFldmt::ColumnType() {
  if (!ClientOnlyProject()) {
    for (auto* l : {&tlbl_column_type, &t_column_type, &tlbl_column_type_st, &t_column_type_st}) l->SetVisible(false);
    return;
  }
  // A grid without an updating server has no type to show, not even for
  // a field of the local work table.
  if (!Mtab() && server_.empty()) {
    tlbl_column_type_st.SetVisible(false);
    t_column_type_st.SetVisible(false);
    return;
  }
  std::string type = "L";
  if (!LocalTable()) {
    type = ReadServerFieldType(server_, TableName, ColumnName);
    if (type.empty()) type = "X";
  }
  const std::string text = type == "L"   ? "Local Field"
                           : type == "K" ? "Primary Key"
                           : type == "I" ? "Update"
                           : type == "V" ? "Read Only"
                           : type == "X" ? "Not included"
                                         : "";
  (Mtab() ? t_column_type : t_column_type_st).Caption = text;
}

std::string FormFldmt::ReadFormField() {
  server_.clear();
  const std::string module = ToUpperAscii(Trim(ModuleName));
  auto failed = [] {
    design::ODBC_describeError(WizardStmt("FLDMT_MTAB"));
    design::ODBC_rollback();
    ShowDbFailure("Error while retrieving field information.");
    return std::string("N");
  };
  design::ResultArray r;
  std::string print_form;
  if (ClientOnlyProject()) {
    const int rc =
        ReadOneRow("FLDMT_MTAB", "SELECT print_form FROM qvd_screen_general WHERE module_name = ?", {module}, r);
    if (Error(rc)) return failed();
    if (Found(rc)) print_form = Trim(r.Str(1, 1));
  }
  const int rc = ReadOneRow(
      "FLDMT_MTAB",
      "SELECT panel_name, handbook_head, pc_visible, field_type, prog_func_1, prog_func_2, prog_func_3, prog_func_4, "
      "prog_func_5, prog_func_6, prog_func_7, prog_func_8 FROM qvd_screen_fldpan WHERE module_name = ? AND "
      "table_name = ? AND column_name = ?",
      {module, ToUpperAscii(Trim(TableName)), ToUpperAscii(Trim(ColumnName))}, r);
  if (!Found(rc)) return failed();
  panel_ = Trim(r.Str(1, 1));
  t_table_info.Caption = ToUpperAscii(TableName);
  t_column_info.Caption = ToUpperAscii(ColumnName);
  std::string tab = "Unknown";
  if (panel_ == "WOLK_PC_DBOX_BP") tab = "Main";
  for (int k = 1; k <= 8; ++k)
    if (panel_ == PanelName(k)) tab = "Tab" + std::to_string(k);
  t_tab_info.Caption = tab;
  handbook_head.SetText(Trim(r.Str(2, 1)));
  server_ = print_form;
  const bool visible = Trim(r.Str(3, 1)) == "1";
  chk_visible.SetValue((ServerOnlyProject() ? !visible : visible) ? forms::vbChecked : forms::vbUnchecked);
  const std::string type = Trim(r.Str(4, 1));
  if (type == "K") {
    opt_keyfld.SetValue(true);
    opt_inputfld.SetEnabled(false);
    opt_dispfld.SetEnabled(false);
  } else {
    opt_keyfld.SetValue(false);
    opt_inputfld.SetEnabled(true);
    opt_dispfld.SetEnabled(true);
    (type == "I" ? opt_inputfld : opt_dispfld).SetValue(true);
  }
  for (int k = 1; k <= 8; ++k)
    ButtonBox(k).SetValue(Trim(r.Str(4 + k, 1)) == "Y" ? forms::vbChecked : forms::vbUnchecked);
  for (int k = 1; k <= 8; ++k) {
    std::string description;
    const std::string state = ReadButtonInfo(std::to_string(k), description);
    if (state == "E") return failed();
    ButtonInfo(k).Caption = state == "Y" ? description : "Not defined";
    ButtonBox(k).SetEnabled(state == "Y");
  }
  if (design::ODBC_commit() != 0) return failed();
  return "Y";
}

std::string FormFldmt::ReadGridColumn() {
  server_.clear();
  const std::string module = ToUpperAscii(Trim(ModuleName));
  design::ResultArray r;
  int rc = ReadOneRow("FLDMT_STAB", "SELECT select_column FROM qvd_screen_general WHERE module_name = ?", {module}, r);
  std::string updating;
  if (Found(rc)) updating = Trim(r.Str(1, 1));
  if (!Error(rc)) {
    rc = ReadOneRow("FLDMT_STAB",
                    "SELECT panel_name, handbook_head, field_type FROM qvd_screen_fldpan WHERE module_name = ? AND "
                    "table_name = ? AND column_name = ?",
                    {module, ToUpperAscii(Trim(TableName)), ToUpperAscii(Trim(ColumnName))}, r);
  }
  if (Found(rc)) {
    panel_ = Trim(r.Str(1, 1));
    t_table_info_st.Caption = ToUpperAscii(TableName);
    t_column_info_st.Caption = ToUpperAscii(ColumnName);
    grid_col_title.SetText(Trim(r.Str(2, 1)));
    server_ = updating;
    const bool with_server = !server_.empty();
    opt_inputfld_stab.SetEnabled(with_server);
    opt_dispfld_stab.SetEnabled(with_server);
    (with_server && Trim(r.Str(3, 1)) == "I" ? opt_inputfld_stab : opt_dispfld_stab).SetValue(true);
    if (design::ODBC_commit() == 0) return "Y";
  }
  design::ODBC_describeError(WizardStmt("FLDMT_STAB"));
  design::ODBC_rollback();
  ShowDbFailure("Error while retrieving field information.");
  return "N";
}

std::string FormFldmt::ReadServerFieldType(const std::string& module, const std::string& table,
                                           const std::string& column) {
  design::ResultArray r;
  const int rc = ReadOneRow(
      "FLDMT_SERVER",
      "SELECT field_type FROM qvd_screen_fldpan WHERE module_name = ? AND table_name = ? AND column_name = ?",
      {ToUpperAscii(Trim(module)), ToUpperAscii(Trim(table)), ToUpperAscii(Trim(column))}, r);
  const std::string type = Found(rc) ? Trim(r.Str(1, 1)) : std::string();
  if (!Error(rc) && design::ODBC_commit() == 0) return type;
  design::ODBC_describeError(WizardStmt("FLDMT_SERVER"));
  design::ODBC_rollback();
  ShowDbFailure("Error while retrieving fieldtype for a Server column");
  return "";
}

std::string FormFldmt::ReadButtonInfo(const std::string& number, std::string& description) {
  description.clear();
  design::ResultArray r;
  int rc = ReadOneRow("FLDMT_BUTTON",
                      "SELECT function_text, module_or_panel FROM qvd_screen_functions WHERE module_name = ? AND "
                      "prog_func_nr = ?",
                      {ToUpperAscii(Trim(ModuleName)), number}, r);
  if (Error(rc)) return "E";
  if (!Found(rc)) return "N";
  const std::string label = Trim(r.Str(1, 1)), target = Trim(r.Str(2, 1));
  if (!label.empty()) description = "'" + label + "'";
  if (target.empty()) return "Y";
  rc = ReadOneRow("FLDMT_BUTTON", "SELECT pc_shortname, build_block, pc_modal FROM qvd_screen_general WHERE "
                                  "module_name = ?",
                  {ToUpperAscii(target)}, r);
  if (Error(rc)) return "E";
  if (!Found(rc)) return "Y";
  if (design::ODBC_commit() != 0) return "E";
  const std::string block = Trim(r.Str(2, 1));
  description += ", ";
  if (Trim(r.Str(3, 1)) == "Y") description += "modal ";
  if (block == "M_TAB") description += "MTAB ";
  else if (block == "S_TAB") description += "STAB ";
  description += "'" + ToUpperAscii(Trim(r.Str(1, 1))) + "'";
  return "Y";
}

void FormFldmt::Save() {
  if (!Mtab() && !appservices::CaptionTextsAccepted({{&grid_col_title, "Grid Column Title", grid_col_title.Text()}}))
    return;
  // The title's column (handbook_head) holds 15 characters: a longer title
  // is refused, never stored cut.
  if (!TitleFits(Mtab() ? handbook_head : grid_col_title, Mtab() ? "Help Text Title" : "Grid Column Title")) return;
  // Every text is bound whole, a title holding "*|*" too (ExecWriteOn).
  auto text = [](const std::string& v, int len) { return appservices::CharValue(v, len); };
  std::vector<appservices::WriteValue> values;
  std::string sql = "UPDATE qvd_screen_fldpan SET handbook_head = ?";
  if (!Mtab()) {
    values.push_back(text(grid_col_title.Text(), kTitleLength));
    if (!server_.empty()) {
      sql += ", field_type = ?";
      values.push_back(text(opt_inputfld_stab.Value() ? "I" : "V", 1));
    }
  } else {
    values.push_back(text(handbook_head.Text(), kTitleLength));
    const bool checked = chk_visible.Value() == forms::vbChecked;
    sql += ", pc_visible = ?, field_type = ?";
    values.push_back(appservices::TypedValue(design::IntegerParameter((ServerOnlyProject() ? !checked : checked) ? 1 : 0)));
    values.push_back(text(opt_keyfld.Value() ? "K" : opt_inputfld.Value() ? "I" : "V", 1));
    for (int k = 1; k <= 8; ++k) {
      sql += ", prog_func_" + std::to_string(k) + " = ?";
      values.push_back(text(ButtonBox(k).Value() == forms::vbChecked ? "Y" : "N", 1));
    }
  }
  sql += " WHERE module_name = ? AND panel_name = ? AND table_name = ? AND column_name = ?";
  values.push_back(text(ToUpperAscii(Trim(ModuleName)), 15));
  values.push_back(text(panel_, 15));
  values.push_back(text(ToUpperAscii(Trim(TableName)), 20));
  values.push_back(text(ToUpperAscii(Trim(ColumnName)), 15));
  design::StatementDescriptor& d = WizardStmt("FLDMT_SAVE");
  design::ResultArray r;
  const int rc = appservices::ExecWriteOn(d, sql, values, r);
  if ((rc != 0 && rc != 1 && rc != 100) || design::ODBC_commit() != 0) {
    design::ODBC_describeError(d);
    design::ODBC_rollback();
    return ShowDbFailure("Error while saving field information.");
  }
  appservices::bldrMarkForCodeGen(ToUpperAscii(Trim(ModuleName)));
  Saved = true;
  Unload();
}

bool FormFldmt::TitleFits(forms::TextBox& field, const std::string& name) {
  std::string_view text = field.Text();
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const std::size_t held = platform::Utf8Length(text);
  if (held <= static_cast<std::size_t>(kTitleLength)) return true;
  forms::Beep();
  forms::MsgBox("The field '" + name + "' holds " + std::to_string(held) + " characters, more than the " +
                    std::to_string(kTitleLength) + " that it may hold.",
                forms::vbExclamation, design::gVsAppTitle);
  field.SetFocus();
  return false;
}

void FormFldmt::Guide() {
  std::string id;
  if (!Mtab()) id = ServerOnlyProject() ? "STAB_FIELD_SERVERONLY" : ClientOnlyProject() ? "STAB_FIELD_CLIENTONLY" : "STAB_FIELD";
  else if (ServerOnlyProject()) id = "MTAB_FIELD_SERVERONLY";
  else if (ClientOnlyProject()) id = WebClientProject() ? "MTAB_FIELD_CLIENTWEB" : "MTAB_FIELD_CLIENTONLY";
  else id = "MTAB_FIELD";
  if (appservices::gShowGuideModal) appservices::gShowGuideModal(id);
}

void FormFldmt::Hint() {
  std::string text;
  if (!Mtab()) {
    text = "The Grid Column Title is the title used in the grid for this specific field.";
  } else if (ServerOnlyProject()) {
    text = "A basetable primary key column is predefined with column type 'Key Column' and involved in record "
           "browsing.\nColumns with column type 'Key Column' or 'Update' will be included in the database read and "
           "update operations.\nColumns with column type 'Read Only' will only be included in the database read "
           "operations.\n'Fixed value during record browsing' means that the record browsing WHERE clause is fixed "
           "to '=' for the selected key column.";
  } else if (ClientOnlyProject()) {
    text = "A basetable primary key field is predefined with the field type 'Key Field', which is an input field in "
           "the Key part of the form.\n\nThe scope of database read and update operations is determined by the "
           "referenced Server COM object.\nNOTE, that even if you specify a field to be an 'Input' field on your "
           "form, the corresponding column may be defined as ReadOnly in the Server COM object.\n\nAll fields "
           "defined in the Client Design Module will, independent of fieldtype, participate in data exchange "
           "requests with the Server COM object.\nInvisible fields are excluded from the form, but included in the "
           "Server object requests.\n";
    text += WebClientProject() ? "Field values for invisible fields can be set by manual coding."
                        : "Field values for invisible fields can be set by manual coding or by sending data from a "
                          "calling module.\n\nHelp Text Title is the title that will be used in the field level "
                          "online help message box.\n\nOnly command buttons defined for the module can be enabled "
                          "for a field.";
  } else {
    text = "A basetable primary key field is predefined with the field type 'Key Field', which is an input field in "
           "the Key part of the form.\nFields with field type 'Key Field' or 'Input' will be included in the "
           "database read and update operations.\nFields with field type 'Display Only' will only be included in "
           "the database read operations.\nInvisible fields are excluded from the form, but included in the "
           "database operations.\nField values for invisible fields can be set by manual coding or by sending data "
           "from a calling module.\n\nHelp Text Title is the title that will be used in the field level online help "
           "message box.\n\nOnly command buttons defined for the module can be enabled for a field.";
  }
  forms::MsgBox(text, forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
}

bool ShowFormFldmt(const std::string& module, const std::string& block, const std::string& table,
                   const std::string& column) {
  FormFldmt window;
  window.ModuleName = module;
  window.BBlock = block;
  window.TableName = table;
  window.ColumnName = column;
  window.Show(forms::vbModal);
  return window.Saved;
}

}  // namespace wizards
