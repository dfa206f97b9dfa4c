#include "design/builder/wizards/dm_prop.h"

#include <vector>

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
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace wizards {

namespace forms = platform::forms;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

void SelectAllOnFocus(forms::TextBox& box) {
  box.GotFocus += [&box] {
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
  };
}

bool Digits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

int Check(const std::string& flag) { return flag == "Y" ? forms::vbChecked : forms::vbUnchecked; }

}  // namespace

DmProp::DmProp() : Form("dm_prop") {
  Caption = "MTAB Properties";
  for (int k = 1; k <= 7; ++k) {
    auto& box = docs_[static_cast<std::size_t>(k - 1)];
    box = std::make_unique<forms::TextBox>(this, "doc_text" + std::to_string(k));
    box->MaxLength = 60;
    SelectAllOnFocus(*box);
  }
  tab_dmprop.Add("tab_prop", "Properties");
  tab_dmprop.Add("tab_doc", "Documentation");
  frame_buffsize.Caption = " Database Read Requests ";
  frame_table_oper.Caption = " Database Update Operations ";
  t_module_descr.Caption = "Description:";
  t_module_wind_title.Caption = "Window Title:";
  t_module_wind_id.Caption = "Window Id:";
  t_module_date.Caption = "Design Date:";
  t_module_sign.Caption = "Signature:";
  t_module_bsize.Caption = "Buffer Size:";
  t_version.Caption = "Design Version:";
  t_table.Caption = "BaseTable:";
  t_com_object.Caption = "COM Object:";
  t_com_object_srv.Caption = "COM Object:";
  tlbl_base_com.Caption = "Base Server COM Object:";
  chk_modal.Caption = "Modal Window";
  chk_insert.Caption = "Insert";
  chk_update.Caption = "Update";
  chk_delete.Caption = "Delete";
  module_descr.MaxLength = 60;
  module_wind_title.MaxLength = 60;
  module_wind_id.MaxLength = 30;
  module_date.MaxLength = 6;
  module_sign.MaxLength = 3;
  module_bsize.MaxLength = 3;
  // The modal flag is shown, never changed here.
  chk_modal.SetEnabled(false);
  for (auto* box : {&module_descr, &module_wind_title, &module_wind_id, &module_date, &module_sign, &module_bsize})
    SelectAllOnFocus(*box);
  com_save.Caption = "&Save";
  com_cancel.Caption = "&Cancel";
  com_cancel.Cancel = true;
  com_hint.Caption = "&Hint";
  com_guide.Caption = "Guide Me";
  KeyPreview = true;
  {
    // The tab strip over its two frames, each tab's fields in its frame;
    // the buttons under them.
    using namespace layout;
    const Twips frame_width = kPageWidth - 2 * kGap, frame_top = kGap + 330, frame_height = 4140;
    const Twips inner = frame_width - 2 * kMargin, caption = 1500, field = kMargin + caption + kGap;
    tab_dmprop.Move(kGap, kGap, frame_width, 330);
    for (forms::Frame* f : {&frame_dmprop, &frame_doc}) f->Move(kGap, frame_top, frame_width, frame_height);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &t_module_descr, &module_descr, &t_module_wind_title, &module_wind_title, &chk_modal,
             &t_module_wind_id, &module_wind_id, &t_module_date, &module_date, &t_module_sign, &module_sign,
             &t_version, &t_version_info, &t_table, &t_table_info, &t_table_descr, &tlbl_base_com, &t_base_com,
             &t_com_object_srv, &t_mtab_server_srv, &frame_table_oper, &frame_buffsize})
      c->SetContainer(&frame_dmprop);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&chk_insert, &chk_update, &chk_delete,
                                                                    &t_com_object, &t_mtab_server})
      c->SetContainer(&frame_table_oper);
    t_module_bsize.SetContainer(&frame_buffsize);
    module_bsize.SetContainer(&frame_buffsize);
    const Twips full = inner - caption - kGap, narrow = 3600;
    PlaceField(t_module_descr, module_descr, kMargin, 300, caption, full);
    // The window title leaves room for the modal flag of a selection module.
    PlaceField(t_module_wind_title, module_wind_title, kMargin, 300 + kRow, caption, narrow);
    chk_modal.Move(field + narrow + 240, 300 + kRow + 15, 2100, 285);
    PlaceField(t_module_wind_id, module_wind_id, kMargin, 300 + 2 * kRow, caption, narrow);
    PlaceField(t_module_date, module_date, kMargin, 300 + 3 * kRow, caption, 1000);
    PlaceField(t_module_sign, module_sign, field + 1240, 300 + 3 * kRow, 1140, 600);
    PlaceField(t_version, t_version_info, kMargin, 300 + 4 * kRow, caption, 1500, 240);
    PlaceField(t_table, t_table_info, kMargin, 300 + 5 * kRow, caption, 2200, 240);
    t_table_descr.Move(field + 2200 + kMargin, 300 + 5 * kRow, inner - caption - 2200 - kMargin - kGap, 240);
    // One of the two server rows shows: the base server of a client-only
    // project, the module's own object in a server-only one.
    PlaceField(tlbl_base_com, t_base_com, kMargin, 300 + 6 * kRow, 2400, 3000, 240);
    PlaceField(t_com_object_srv, t_mtab_server_srv, kMargin, 300 + 6 * kRow, caption, 3000, 240);
    // The update operations and, right of them, the read requests.
    const Twips frames_top = 300 + 7 * kRow + kGap, oper_width = 6600;
    frame_table_oper.Move(kMargin, frames_top, oper_width, 720);
    Place({{&chk_insert, kMargin, 300, 1020, 285},
           {&chk_update, kMargin + 1080, 300, 1020, 285},
           {&chk_delete, kMargin + 2160, 300, 1020, 285},
           {&t_com_object, 3420, 330, 1100, 240},
           {&t_mtab_server, 4560, 330, 1920, 240}});
    frame_buffsize.Move(kMargin + oper_width + 240, frames_top, inner - oper_width - 240, 720);
    PlaceField(t_module_bsize, module_bsize, kMargin, 300, 1200, 600);
    for (int k = 1; k <= 7; ++k) {
      DocText(k).SetContainer(&frame_doc);
      DocText(k).Move(kMargin, 300 + (k - 1) * kRow, inner, kFieldHeight);
    }
    const Twips buttons_top = frame_top + frame_height + kMargin;
    PlaceButtonRow({&com_guide, &com_save, &com_cancel, &com_hint}, kGap + frame_width, buttons_top);
    SetClientSize(kPageWidth, buttons_top + kButtonHeight + kMargin);
  }

  LoadEvent += [this] {
    appservices::CentreOnScreen(*this);
    Caption = std::string(Mtab() ? "MTAB Properties (" : "STAB Properties (") + ToUpperAscii(ModuleName) + ")";
    Arrange();
    frame_doc.SetVisible(false);
    LoadModuleProperties();
    NormalPointer();
  };
  tab_dmprop.Click += [this] {
    const bool props = tab_dmprop.SelectedIndex() != 2;
    frame_dmprop.SetVisible(props);
    frame_doc.SetVisible(!props);
    (props ? frame_dmprop : frame_doc).ZOrder();
    forms::TextBox& focus = props ? module_descr : DocText(1);
    if (Visible() && focus.Reachable()) focus.SetFocus();
  };
  KeyDown += [this](int& key, int shift) {
    if (key == 112) appservices::glo_showHelpTopic("dm_prop");
    else if (key == 71 && (shift & 4)) Guide();
  };
  com_guide.MouseDown += [this](int, int, forms::Twips, forms::Twips) { Guide(); };
  com_hint.Click += [this] { Hint(); };
  com_cancel.Click += [this] { Unload(); };
  com_save.Click += [this] { SaveProperties(); };
}

void DmProp::Arrange() {
  chk_modal.SetVisible(!Mtab());
  frame_buffsize.SetVisible(!Mtab());
  t_base_com.SetVisible(false);
  tlbl_base_com.SetVisible(false);
  if (!ServerOnlyProject()) {
    t_com_object_srv.SetVisible(false);
    t_mtab_server_srv.SetVisible(false);
    if (ClientOnlyProject()) {
      if (WebClientProject()) {
        module_wind_id.SetVisible(false);
        t_module_wind_id.SetVisible(false);
      }
      t_base_com.SetVisible(true);
      tlbl_base_com.SetVisible(true);
      // The buffer size belongs to the base server module.
      if (!Mtab()) module_bsize.SetEnabled(false);
      if (Mtab()) {
        module_wind_title.Width = module_descr.Width;
        t_com_object.SetVisible(false);
        t_mtab_server.SetVisible(false);
        frame_table_oper.Width -= t_com_object.Width + t_mtab_server.Width;
      }
    } else if (Mtab()) {
      module_wind_title.Width = module_descr.Width;
    }
    return;
  }
  for (forms::Control* c : std::initializer_list<forms::Control*>{&chk_modal, &module_wind_title, &t_module_wind_title,
                                                                  &module_wind_id, &t_module_wind_id,
                                                                  &frame_table_oper})
    c->SetVisible(false);
  t_com_object_srv.SetVisible(true);
  t_mtab_server_srv.SetVisible(true);
  if (!Mtab()) frame_buffsize.Left = frame_table_oper.Left;
  else com_hint.SetVisible(false);
}

void DmProp::LoadModuleProperties() {
  const std::string module = ToUpperAscii(Trim(ModuleName));
  design::ResultArray r;
  const int rc = ReadOneRow(
      "DMPROP_READ",
      "SELECT t1.table_name, t1.description, t1.screen_heading, t1.program_name, t1.storage_code, t1.modify_code, "
      "t1.delete_code, t1.programmer_sign, t1.programmer_date, t1.design_version, t1.handbook_text_1, "
      "t1.handbook_text_2, t1.handbook_text_3, t1.handbook_text_4, t1.handbook_text_5, t1.handbook_text_6, "
      "t1.handbook_text_7, t1.pc_buff_size, t1.pc_modal, t1.pc_shortname, t1.select_column, t2.comment_text, "
      "t1.print_form FROM qvd_screen_general t1, qvd_libdef_relations t2 WHERE t1.table_name = t2.table_name AND "
      "t1.module_name = ?",
      {module}, r);
  auto failed = [this] {
    design::ODBC_describeError(WizardStmt("DMPROP_READ"));
    design::ODBC_rollback();
    // Nothing may be written from fields that were never filled.
    com_save.SetEnabled(false);
    ShowDbFailure("Error while retrieving module information.");
  };
  if (rc != 0) return failed();
  auto col = [&r](int c) { return Trim(r.Str(c, 1)); };
  t_table_info.Caption = col(1);
  t_table_descr.Caption = col(22);
  t_version_info.Caption = col(10);
  const std::string shortname = col(20), updating = col(21), base = col(23);
  std::string buffer = col(18);
  if (ServerOnlyProject()) {
    t_mtab_server_srv.Caption = ServerComObjectName(shortname);
  } else if (!ClientOnlyProject()) {
    t_mtab_server.Caption = Mtab() ? ServerComObjectName(shortname)
                                   : updating.empty() ? std::string() : ServerComObjectName(updating);
  } else {
    if (design::ODBC_commit() != 0) return failed();
    design::ResultArray b;
    if (ReadOneRow("DMPROP_BASE", "SELECT pc_buff_size FROM qvd_screen_general WHERE module_name = ?",
                   {ToUpperAscii(base)}, b) == 0)
      buffer = Trim(b.Str(1, 1));
    design::ODBC_rollback();
    t_base_com.Caption = ServerComObjectName(base);
    if (!Mtab()) t_mtab_server.Caption = updating.empty() ? std::string() : ServerComObjectName(updating);
  }
  module_descr.SetText(col(2));
  module_sign.SetText(col(8));
  module_wind_title.SetText(col(3));
  module_wind_id.SetText(col(4));
  module_bsize.SetText(buffer);
  for (int k = 1; k <= 7; ++k) DocText(k).SetText(col(10 + k));
  chk_insert.SetValue(Check(col(5)));
  chk_update.SetValue(Check(col(6)));
  chk_delete.SetValue(Check(col(7)));
  chk_modal.SetValue(Check(col(19)));
  if (!Mtab() && updating.empty()) {
    for (auto* c : {&chk_insert, &chk_update, &chk_delete}) {
      c->SetValue(forms::vbUnchecked);
      c->SetEnabled(false);
    }
  }
  module_date.SetText(appservices::ShownShortDate(col(9)));
  if (design::ODBC_commit() != 0) return failed();
}

void DmProp::SaveProperties() {
  if (!appservices::CaptionTextsAccepted({{&module_wind_title, "Window Title", module_wind_title.Text()}})) return;
  const std::string date = module_date.Text();
  if (!appservices::IsShortDate(date)) {
    forms::Beep();
    forms::MsgBox("Illegal date value", forms::vbOKOnly | forms::vbExclamation, design::gVsAppTitle);
    if (module_date.Reachable()) module_date.SetFocus();
    return;
  }
  const std::string size = Trim(module_bsize.Text());
  if (!Mtab() && !Digits(size)) {
    forms::Beep();
    forms::MsgBox("Illegal numeric value", forms::vbOKOnly | forms::vbExclamation, design::gVsAppTitle);
    if (module_bsize.Reachable()) module_bsize.SetFocus();
    return;
  }
  auto flag = [](const forms::CheckBox& c) { return std::string(c.Value() == forms::vbChecked ? "Y" : "N"); };
  // Every text is bound whole, one holding "*|*" too (ExecWriteOn).
  auto text = [](const std::string& v, int len) { return appservices::CharValue(v, len); };
  std::vector<appservices::WriteValue> values;
  values.push_back(text(module_descr.Text(), 60));
  values.push_back(text(module_wind_title.Text(), 60));
  values.push_back(text(module_wind_id.Text(), 30));
  values.push_back(text(module_sign.Text(), 3));
  values.push_back(text(appservices::StoredShortDate(date), 6));
  for (int k = 1; k <= 7; ++k) values.push_back(text(DocText(k).Text(), 60));
  values.push_back(text(flag(chk_insert), 1));
  values.push_back(text(flag(chk_update), 1));
  values.push_back(text(flag(chk_delete), 1));
  std::string sql =
      "UPDATE qvd_screen_general SET description = ?, screen_heading = ?, program_name = ?, programmer_sign = ?, "
      "programmer_date = ?, handbook_text_1 = ?, handbook_text_2 = ?, handbook_text_3 = ?, handbook_text_4 = ?, "
      "handbook_text_5 = ?, handbook_text_6 = ?, handbook_text_7 = ?, storage_code = ?, modify_code = ?, "
      "delete_code = ?";
  if (!Mtab()) {
    sql += ", pc_buff_size = ?";
    values.push_back(appservices::TypedValue(design::IntegerParameter(std::stol(size))));
  }
  sql += " WHERE module_name = ?";
  values.push_back(text(ToUpperAscii(Trim(ModuleName)), 15));
  design::StatementDescriptor& d = WizardStmt("DMPROP_SAVE");
  design::ResultArray r;
  const int rc = appservices::ExecWriteOn(d, sql, values, r);
  if ((rc != 0 && rc != 1 && rc != 100) || design::ODBC_commit() != 0) {
    design::ODBC_describeError(d);
    design::ODBC_rollback();
    return ShowDbFailure("Error while saving module information.");
  }
  appservices::bldrMarkForCodeGen(ToUpperAscii(Trim(ModuleName)));
  Unload();
}

void DmProp::Guide() {
  const std::string stem = Mtab() ? "MTAB_PROP" : "STAB_PROP";
  const std::string id = ServerOnlyProject() ? stem + "_SERVERONLY" : ClientOnlyProject() ? stem + "_CLIENTONLY" : stem;
  if (appservices::gShowGuideModal) appservices::gShowGuideModal(id);
}

void DmProp::Hint() {
  const std::string title = "Window Title is the form caption.";
  const std::string id = "The Window Id will be displayed in the form caption of a called Design Module.";
  const std::string size = "The Buffer Size determines the number of records to be retrieved in one single database "
                           "request";
  std::string text;
  if (Mtab()) text = WebClientProject() ? title : title + "\n" + id;
  else if (ServerOnlyProject()) text = size + ".";
  else if (ClientOnlyProject()) text = title + "\n" + id + "\n\n" + size + " and is defined in the Base Server COM Object.";
  else text = title + "\n" + id + "\n\n" + size + ".";
  forms::MsgBox(text, forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
}

void ShowDmProp(const std::string& module, const std::string& block) {
  DmProp window;
  window.ModuleName = module;
  window.BBlock = block;
  window.Show(forms::vbModal);
}

}  // namespace wizards
