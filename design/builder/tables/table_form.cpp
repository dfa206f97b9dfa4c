#include "design/builder/tables/table_form.h"

#include <cstdio>
#include <stdexcept>
#include <tuple>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/grid_utils.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/find/finders.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace tables {

namespace forms = platform::forms;
using appservices::BufferKey;
using appservices::FieldRules;

namespace {

std::string Two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}

// The delete option columns of row i (1 .. 10).
std::string ChildColumn(int i) { return "child_table_" + Two(i); }
std::string CodeColumn(int i) { return "delete_code_" + Two(i); }

}  // namespace

const std::vector<std::string>& RelationColumns() {
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> c = {"table_name", "comment_text", "description", "version",      "cre_date",
                                  "cre_sign",   "mod_date",     "mod_sign",    "delete_module"};
    for (int i = 1; i <= 10; ++i) c.push_back(ChildColumn(i));
    for (int i = 1; i <= 10; ++i) c.push_back(CodeColumn(i));
    for (const char* last : {"table_name_long", "database_name", "table_type", "latest_update"}) c.push_back(last);
    return c;
  }();
  return columns;
}

namespace {

std::vector<appservices::BufferKeySpec> Keys() {
  std::vector<appservices::BufferKeySpec> keys = {{"tmp", "CurrTable", "D"}};
  for (const std::string& c : RelationColumns()) keys.push_back({kRelations, c, "DSCV"});
  return keys;
}

template <typename T>
void SafeFocus(T& c) {
  try {
    c.SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

// The message of a refused delete-option row.
std::string RowRefusal(const std::string& word) {
  if (word == "CHILD ITSELF") return "May not be the tables own name.";
  if (word == "NOT FOUND") return "Table not found.";
  if (word == "NO CONNECTION") return "Connection not found.";
  if (word == "ALREADY USED") return "Table already used.";
  return "";
}

}  // namespace

appservices::MaintenanceSupport& tabma_ms() {
  static appservices::MaintenanceSupport* support = [] {
    auto* s = new appservices::MaintenanceSupport("tabma_mB", Keys(), [] { return std::make_unique<TableForm>(); });
    // The Find Table window returns to "tabma_mB" (all tables) and to
    // "tabma_mT" (the tables with a foreign key to this one).
    for (const char* caller : {"tabma_mB", "tabma_mT"})
      appservices::RegisterFindCaller(caller, {tabma_ms_DisableForm, tabma_ms_ReturnFromFind});
    return s;
  }();
  return *support;
}

TableForm& tabma_mB(int n) {
  const auto& form = tabma_ms().mVoForms.at(static_cast<std::size_t>(n));
  // A slot without its window (one for the data module alone).
  if (!form) throw std::out_of_range("no table window " + std::to_string(n));
  return static_cast<TableForm&>(*form);
}

void tabma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  // The field that had the focus in the calling window is not checked when
  // the focus passes to the new window.
  appservices::gVsSkipFieldCheck = "Y";
  tabma_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

void tabma_ms_OpenForm(const appservices::CallingContext& context) {
  tabma_ms_OpenForm(context.caller_name, context.caller_instance, context.context_word, context.caller_form);
}

std::string tabma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return tabma_ms().GetBufferValue(buffer, table, column, n);
}

std::string tabma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  return tabma_ms().SetBufferValue(buffer, table, column, n, value);
}

void tabma_ms_DisableForm(const std::string& child, int /*child_n*/, const std::string& caller, int caller_n) {
  if (caller != "tabma_mB") return;
  try {
    const auto& forms = tabma_ms().mVoForms;
    if (caller_n < 0 || static_cast<std::size_t>(caller_n) >= forms.size() || !forms[static_cast<std::size_t>(caller_n)])
      throw std::out_of_range("no table window " + std::to_string(caller_n));
    forms[static_cast<std::size_t>(caller_n)]->SetEnabled(false);
  } catch (...) {
    const bool documentation = child.size() == 8 && child.starts_with("tabma_m") && child[7] >= '1' && child[7] <= '8';
    if (documentation) throw;
  }
}

void tabma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  if (caller != "tabma_mB" && caller != "tabma_mT") return;
  try {
    TableForm& form = tabma_mB(caller_n);
    if (appservices::gVsFindOk != "N" && child == "tabfi_sB") {
      appservices::gVsFindReturned = "Y";
      if (const int row = form.FocusRow(); row > 0) {
        const std::string chosen = find::tabfi_ss_GetBufferValue("CURR", kRelations, "table_name", child_n);
        if (chosen != appservices::kBufferAbsent)
          tabma_ms_SetBufferValue("DATA", kRelations, ChildColumn(row), caller_n, chosen);
        if (platform::Trim(tabma_ms_GetBufferValue("DATA", kRelations, CodeColumn(row), caller_n)).empty())
          tabma_ms_SetBufferValue("DATA", kRelations, CodeColumn(row), caller_n, "C");
      }
    }
    form.SetEnabled(true);
    SafeFocus(form);
    form.DataToScreen();
  } catch (...) {
  }
}

int tabma_ms_AddBufferSlot() {
  return tabma_ms().AddDataSlot({{kRelations, "table_name"}, {kRelations, "table_name_long"}});
}

std::string TableUseReason(const TableUse& use) {
  const std::string& t = use.table;
  if (t == "QVD_SCREEN_GENERAL") return "Used as basetable in module " + use.module + ".";
  if (t == "QVD_SCREEN_FIELDS") return "Used in module " + use.module + ".";
  if (t == "QVD_SCREEN_FLDPAN") return "Used in module " + use.module + " , panel " + use.panel + ".";
  if (t == "QVD_SCREEN_FORMNAMES") return "Used in formula, module " + use.module + ".";
  if (t == "QVD_COMMON_SELECT") return "Used as selection, module " + use.module + ".";
  const bool view = use.kind == "V";
  if (t == "QVD_LIBDEF_FIELDS")
    return std::string("Target table for check record exist in ") + (view ? "view " : "table ") + use.referrer + ".";
  if (t == "QVD_LIBDEF_UNITYKEYS")
    return std::string("Used as foreign key in ") + (view ? "view " : "table ") + use.referrer + ".";
  if (t == "QVD_LIBDEF_VIEWS") return "Basetable in view " + use.referrer + ".";
  if (t == "QVD_LIBDEF_VIEW_COLS") return "Table used in view " + use.referrer + ".";
  if (t == "QVD_LIBDEF_RELATIONS") return "Chained table in table " + use.referrer + ".";
  return "";
}

// ---- the window -------------------------------------------------------------

TableForm::TableForm() : TemplateForm("tabma_mB", "Table Maintenance", tabma_ms()) {
  // A single fixed border, a minimise button and no maximise button.
  BorderStyle = 1;
  MaxButton = false;
  for (int i = 1; i <= 10; ++i) {
    auto code = std::make_unique<forms::ComboBox>(this, "bas__delete_code_" + Two(i));
    auto child = std::make_unique<forms::TextBox>(this, "bas__child_table_" + Two(i));
    delete_code[static_cast<std::size_t>(i - 1)] = code.get();
    child_table[static_cast<std::size_t>(i - 1)] = child.get();
    option_controls_.push_back(std::move(code));
    option_controls_.push_back(std::move(child));
  }
  tab_attributes.Add("Attributes", "Attributes");
  tab_attributes.Add("DeleteOptions", "Delete Options");
  tab_attributes.TabStop = false;
  struct Placed {
    forms::Label* label;
    forms::TextBox* box;
    const char* caption;
    int max_length;
    int label_left, label_top, left, top, width;
  };
  const Placed placed[] = {{&t_bas__comment_text, &bas__comment_text, "Description:", 25, 120, 330, 1500, 285, 4095},
                           {&t_bas__table_name_long, &bas__table_name_long, "Table (DB):", 31, 120, 675, 1500, 630, 5055},
                           {&t_bas__version, &bas__version, "Version:", 5, 120, 1020, 1500, 975, 885},
                           {&t_bas__cre_date, &bas__cre_date, "Creation Date:", 6, 120, 1455, 1500, 1410, 885},
                           {&t_bas__cre_sign, &bas__cre_sign, "Signature:", 3, 2730, 1455, 3750, 1410, 570},
                           {&t_bas__mod_date, &bas__mod_date, "Modify Date:", 6, 120, 1800, 1500, 1770, 885},
                           {&t_bas__mod_sign, &bas__mod_sign, "Signature:", 3, 2715, 1800, 3750, 1770, 570},
                           {&t_bas__database_name, &bas__database_name, "Database:", 31, 120, 2490, 1500, 2460, 5055}};
  // The client area is 8760 x 4080; the markers below it give its size and
  // its place in the main window (90, 300) or from the calling window.
  shape_size_wh.Move(-30, 4080, 8760, 240);
  shape_size_tl.Move(90, 4380, 1455, 240);
  shape_size_tl_called.Move(90, 4380, 1005, 240);
  for (forms::Shape* s : {&shape_size_wh, &shape_size_tl, &shape_size_tl_called}) s->SetVisible(false);
  // The key area; its top edge lies above the window's, so that only the
  // frame's lower line is drawn.
  key_frame.Move(30, -45, 8625, 690);
  t_bas__table_name.SetContainer(&key_frame);
  t_bas__table_name.Caption = "Table Name:";
  t_bas__table_name.Move(120, 270, 1155, 240);
  InPanel(bas__table_name, key_frame, 1500, 210, 3285, 300);
  bas__table_name.MaxLength = 20;
  com_guide.Move(7695, 225, 825, 375);
  guide_line.SetContainer(&com_guide);
  guide_line.X1 = 60;
  guide_line.Y1 = 300;
  guide_line.X2 = 765;
  guide_line.Y2 = 300;
  // The browse buttons lie in the key area, left of the guide: at 5985, 135
  // in the window, which is 5955, 180 in the frame.
  pan_browse.SetContainer(&key_frame);
  pan_browse.Move(5955, 180, 1545, 465);
  {
    int left = 45;
    for (forms::CommandButton* b : {&com_first, &com_prev, &com_next, &com_last}) {
      b->Move(left, 45, 375, 375);
      left += 360;
    }
  }
  // The two pages in the tab control, each a frame without caption.
  tab_attributes.Move(30, 690, 8625, 2805);
  for (forms::Frame* f : {&attr_frame, &ext1_frame}) {
    f->SetContainer(&tab_attributes);
    f->Move(45, 315, 8535, 2445);
  }
  attr_frame.Caption.clear();
  ext1_frame.Caption.clear();
  for (const Placed& p : placed) {
    p.label->SetContainer(&attr_frame);
    p.label->Caption = p.caption;
    p.box->MaxLength = p.max_length;
    p.label->Move(p.label_left, p.label_top, p.left - p.label_left - 60, 240);
    InPanel(*p.box, attr_frame, p.left, p.top, p.width, 300);
  }
  // The database field carries its column but never shows and never takes
  // the focus.
  t_bas__database_name.SetVisible(false);
  bas__database_name.SetVisible(false);
  bas__database_name.container()->SetVisible(false);
  ext1_frame.SetVisible(false);
  for (auto [label, caption, left, width] : {std::tuple{&t_bas__delete_code_09, "Option:", 120, 735},
                                             std::tuple{&t_bas__child_table_01, "Child Table:", 915, 1155},
                                             std::tuple{&Label1, "Option:", 4365, 765},
                                             std::tuple{&Label2, "Child Table:", 5190, 1155}}) {
    label->SetContainer(&ext1_frame);
    label->Caption = caption;
    label->Move(left, 180, width, 240);
  }
  // Rows 1 to 5 on the left, 6 to 10 on the right; the child table of a
  // row stands a little lower than its option.
  for (int i = 0; i < 10; ++i) {
    const int column = i / 5, row = i % 5;
    InPanel(*delete_code[static_cast<std::size_t>(i)], ext1_frame, column == 0 ? 120 : 4365, 420 + 390 * row, 720,
            390, 315);
    InPanel(*child_table[static_cast<std::size_t>(i)], ext1_frame, column == 0 ? 885 : 5160, 450 + 390 * row, 3285,
            300);
    child_table[static_cast<std::size_t>(i)]->MaxLength = 20;
  }
  Func(2).Caption = "Tables...";
  com_func_2_alt.Caption = "T&ables...";
  com_ext_1().Caption = "Delete &Options...";
  com_ext_1_alt.Caption = "Delete &Options...";
  // The full row and the reduced one lie in one place; the options bring
  // one to the front.
  pan_comm.SetVisible(false);
  pan_comm_2.Move(0, 3510, 8610, 465);
  pan_comm_1.Move(45, 3510, 8565, 465);
  {
    int left = 90;
    for (forms::CommandButton* b : {&com_close, &com_save, &com_delete, &com_func_2_alt, &com_helpF1}) {
      b->SetContainer(&pan_comm_2);
      b->Move(left, 45, 1140, 375);
      left += 1215;
    }
    com_ext_1_alt.SetContainer(&pan_comm_2);
    com_ext_1_alt.Move(6570, 45, 1965, 375);
    Func(2).SetContainer(&pan_comm_1);
    Func(2).Move(45, 45, 1140, 375);
    com_ext_1().SetContainer(&pan_comm_1);
    com_ext_1().Move(1260, 45, 1965, 375);
  }
  // Right of the client area, over the buttons kept there for the keys
  // and the main window.
  picture_hide_buttons.Move(8775, 45, 960, 4110);
  // The tab order: the default button (without a tab stop), the key, the
  // attributes, the delete options row by row, then the command buttons
  // and the browse buttons.
  int tab = 0;
  std::vector<forms::Control*> order = {&com_default, &bas__table_name};
  for (const Placed& p : placed) order.push_back(p.box);
  for (int i = 0; i < 10; ++i) {
    order.push_back(delete_code[static_cast<std::size_t>(i)]);
    order.push_back(child_table[static_cast<std::size_t>(i)]);
  }
  for (forms::Control* c : {static_cast<forms::Control*>(&com_close), static_cast<forms::Control*>(&com_save),
                            static_cast<forms::Control*>(&com_delete), static_cast<forms::Control*>(&com_func_2_alt),
                            static_cast<forms::Control*>(&com_helpF1), static_cast<forms::Control*>(&Func(2)),
                            static_cast<forms::Control*>(&com_first), static_cast<forms::Control*>(&com_prev),
                            static_cast<forms::Control*>(&com_next), static_cast<forms::Control*>(&com_last),
                            static_cast<forms::Control*>(&com_ext_1_alt), static_cast<forms::Control*>(&com_ext_1())})
    order.push_back(c);
  for (forms::Control* c : order) c->TabIndex = tab++;

  FieldRules key;
  key.control = &bas__table_name;
  key.help_label = "Table Name";
  key.help[0] = "Table Name. Max 20 characters.";
  key.help[1] = "If table name is greater than 20 characters, use short name here and enter full name in 'Table (DB)'.";
  key.key_field = true;
  key.check = [this] { return CheckKey(); };
  key.valid = {kRelations, "table_name"};
  key.refocus_on_fail = true;
  AddField(key);

  auto plain = [this](forms::Control& c, const char* label, std::array<std::string, 7> help) {
    FieldRules f;
    f.control = &c;
    f.help_label = label;
    f.help = std::move(help);
    AddField(f);
  };
  plain(bas__comment_text, "Description", {"Brief description."});
  FieldRules longname;
  longname.control = &bas__table_name_long;
  longname.help_label = "Table (DB)";
  longname.help = {"Table name used in ZRN and the database.",
                   "Should be used only when the table name exceeds 20",
                   "characters, which is the upper limit for a table name in",
                   " the Builder.",
                   "If no table name is entered in this field, the 20 long",
                   "table name used in the Builder, is also used in ZRN and database updates."};
  longname.check = [this] { return CheckTableNameLong(); };
  longname.valid = {kRelations, "table_name_long"};
  longname.refocus_on_fail = true;
  longname.on_refuse = [this] { ShowPage(0); };
  AddField(longname);
  plain(bas__version, "Version", {"Current version of this table definition."});
  for (auto [box, label, line, column] :
       {std::tuple{&bas__cre_date, "Creation Date", "Creation date for the table definition.", "cre_date"},
        std::tuple{&bas__mod_date, "Modify Date", "Date when the table definition was last modified.", "mod_date"}}) {
    FieldRules date;
    date.control = box;
    date.help_label = label;
    date.help[0] = line;
    forms::TextBox* b = box;
    date.check = [this, b] { return CheckDate(*b); };
    date.valid = {kRelations, column};
    date.refocus_on_fail = true;
    // A refused date brings its page back to the front, also when the
    // tab control took the focus to the delete options.
    date.on_refuse = [this] { ShowPage(0); };
    AddField(date);
    // Only digits can be typed into a date.
    box->KeyPress += [](int& key) { design::dict_keyDigitsOnly(key); };
  }
  plain(bas__cre_sign, "Signature", {"Signature of the person who created the table."});
  plain(bas__mod_sign, "Signature", {"Signature of the person who modified the table definition."});
  plain(bas__database_name, "Database", {"Database name."});
  for (int i = 1; i <= 10; ++i) AddOptionRow(i);

  // The key, the child tables, the version and the database are kept in
  // capitals, typed or set by the program.
  for (forms::TextBox* b : {&bas__table_name, &bas__version, &bas__database_name}) appservices::KeepUpperCase(*b);
  for (forms::TextBox* c : child_table) appservices::KeepUpperCase(*c);
  for (forms::ComboBox* code : delete_code) {
    code->AddItem("C");
    code->AddItem("T");
    forms::ComboBox* box = code;
    appservices::KeepUpperCase(*box);
    code->KeyPress += [box](int& k) { appservices::bldrCodeComboKeyPress(k, "CT", 1, *box); };
    // A code chosen from the list sets "Tables..." at once; a typed one at
    // the box's next focus.
    code->Click += [this, box] {
      appservices::gVsFuncEnabled2 = platform::ToUpperAscii(box->Text()) == "T" ? "Y" : "N";
      EnableFuncButtons();
    };
  }
  tab_attributes.Click += [this] {
    const bool options = tab_attributes.SelectedIndex() == tab_attributes.IndexOf("DeleteOptions");
    ext1_frame.SetVisible(options);
    attr_frame.SetVisible(!options);
    if (showing_page_ || Tag.empty()) return;
    const std::string mode = State().FormMode;
    if (!platform::Trim(mode).empty() && mode != "SHOW") {
      if (options) SafeFocus(*delete_code[0]);
      else SafeFocus(bas__comment_text);
    }
  };
  ext1_frame.MouseDown += [this](int button, int, forms::Twips, forms::Twips) {
    if (button != 2) return;
    appservices::gVsSkipFieldCheck = "Y";
    ShowPopupMenu();
  };
  ext1_frame.MouseMove += [this](int, int, forms::Twips, forms::Twips) { RestoreStatusText("all"); };
  // "Tables...": the mouse press skips the check of the field it takes the
  // focus from; after a look-up the focus goes to the row's child table.
  Func(2).MouseDown += [](int, int, forms::Twips, forms::Twips) { appservices::gVsSkipFieldCheck = "Y"; };
  Func(2).Click += [this] { AfterLookup(); };
  com_func_2_alt.Click += [this] {
    FunctionButton(2);
    AfterLookup();
  };
  // "Delete Options...": turns to the page of the delete options.
  for (forms::CommandButton* b : {&com_ext_1(), &com_ext_1_alt}) {
    b->Click += [this, b] {
      if (forms::ActiveControl() != b || State().FocusArea != "FLD") return;
      ShowPage(1);
      SafeFocus(*delete_code[0]);
    };
  }
  // After the frame's close question: a close that goes ahead with the
  // session, the task list or the main window is the application's.
  KeepAppClosingFlag(mVsAppClosing, [this] { ReturnToCaller(N(), State().CallerName, State().CallerIndex); });
  LoadEvent += [this] {
    if (Tag.empty()) return;  // a window that opened another instance and goes
    Icon = forms::LoadPicture("img_min_dict");
    PlaceButtonRows();
    State().FuncMode[2] = "";
    for (int i = 1; i <= 8; ++i) Func(i).SetVisible(i == 2);
    State().FuncMode[1] = "UNDEF";
    if (appservices::gVsOpenerName == "NAVIGATOR") Set("DATA", kRelations, "table_name", appservices::gVsCurrTable);
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
  };
}

void TableForm::ScreenToData() {
  Set("DATA", kRelations, "table_name", bas__table_name.Text());
  Set("DATA", kRelations, "comment_text", bas__comment_text.Text());
  Set("DATA", kRelations, "table_name_long", bas__table_name_long.Text());
  Set("DATA", kRelations, "version", bas__version.Text());
  Set("DATA", kRelations, "cre_date", bas__cre_date.Text());
  Set("DATA", kRelations, "cre_sign", bas__cre_sign.Text());
  Set("DATA", kRelations, "mod_date", bas__mod_date.Text());
  Set("DATA", kRelations, "mod_sign", bas__mod_sign.Text());
  Set("DATA", kRelations, "database_name", bas__database_name.Text());
  for (int i = 1; i <= 10; ++i) {
    Set("DATA", kRelations, CodeColumn(i), delete_code[static_cast<std::size_t>(i - 1)]->Text());
    Set("DATA", kRelations, ChildColumn(i), child_table[static_cast<std::size_t>(i - 1)]->Text());
  }
}

void TableForm::DataToScreen() {
  auto put = [this](forms::Control& c, const std::string& column) {
    const std::string v = Get("DATA", kRelations, column);
    if (auto* t = dynamic_cast<forms::TextBox*>(&c)) t->SetText(v);
    if (auto* b = dynamic_cast<forms::ComboBox*>(&c)) b->SetText(v);
  };
  put(bas__table_name, "table_name");
  put(bas__comment_text, "comment_text");
  put(bas__table_name_long, "table_name_long");
  put(bas__version, "version");
  put(bas__cre_date, "cre_date");
  put(bas__cre_sign, "cre_sign");
  put(bas__mod_date, "mod_date");
  put(bas__mod_sign, "mod_sign");
  put(bas__database_name, "database_name");
  for (int i = 1; i <= 10; ++i) {
    put(*delete_code[static_cast<std::size_t>(i - 1)], CodeColumn(i));
    put(*child_table[static_cast<std::size_t>(i - 1)], ChildColumn(i));
  }
}

int TableForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  const int rc = tabma_mc_GetRecord(read_mode, N(), related);
  if (rc == 0 && design::gVsIoStatus == appservices::kIoSuccess && appservices::gVsReadIntoCurr != "Y" &&
      read_mode != "READ_MATCH" && read_mode != "READ_RELATED")
    SetCurrTable(Get("DATA", kRelations, "table_name"));
  return rc;
}

bool TableForm::ShowsReadRecord() {
  return Get("DATA", kRelations, "table_type") == "T" || State().FormMode == "INSERT";
}

std::vector<BufferKey> TableForm::MaintainedColumns() const {
  std::vector<BufferKey> out;
  for (const std::string& c : RelationColumns())
    if (c != "table_name" && c != "description" && c != "delete_module" && c != "table_type" && c != "latest_update")
      out.emplace_back(kRelations, c);
  return out;
}

std::vector<BufferKey> TableForm::SaveCopyColumns() const {
  std::vector<BufferKey> out;
  for (const std::string& c : RelationColumns()) out.emplace_back(kRelations, c);
  return out;
}

std::vector<BufferKey> TableForm::ChangedByOtherColumns() const { return SaveCopyColumns(); }

void TableForm::ClearData() {
  for (const std::string& c : RelationColumns()) Set("DATA", kRelations, c, c == "latest_update" ? "1858-11-17" : "");
  DataToScreen();
}

void TableForm::SetDefaults() {
  if (State().FormMode == "INSERT") {
    Set("DATA", kRelations, "table_name_long", platform::ToLowerAscii(Get("SAVE", kRelations, "table_name")));
    Set("VALID", kRelations, "table_name_long", "Y");
  }
  std::string today;
  appservices::TodayShortDate(today);
  for (const char* column : {"cre_date", "mod_date"}) {
    if (!today.empty()) Set("DATA", kRelations, column, today);
    Set("VALID", kRelations, column, "Y");
  }
  Set("DATA", kRelations, "database_name", "DBASE_NAME");
  Set("VALID", kRelations, "database_name", "Y");
  Set("DATA", kRelations, "latest_update", appservices::TodayYymmdd());
  Set("VALID", kRelations, "latest_update", "Y");
  Set("DATA", kRelations, "table_type", "T");
  Set("VALID", kRelations, "table_type", "Y");
  DataToScreen();
}

void TableForm::KeepKey() { Set("SAVE", kRelations, "table_name", bas__table_name.Text()); }

void TableForm::RestoreKey() {
  bas__table_name.SetText(Get("SAVE", kRelations, "table_name"));
  Set("DATA", kRelations, "table_name", bas__table_name.Text());
}

void TableForm::SetCurrTable(const std::string& name) {
  appservices::gVsCurrTable = name;
  Set("DATA", "tmp", "CurrTable", name);
  appservices::WOLK_ShowCurrTable();
}

bool TableForm::AcceptExisting() {
  const std::string type = Get("DATA", kRelations, "table_type");
  if (type == "T") {
    SetCurrTable(Get("DATA", kRelations, "table_name"));
    return true;
  }
  std::string message = "Table " + Get("DATA", kRelations, "table_name") + ".\n\n";
  if (type == "L") message += "The table is already defined as Local Workspace.";
  if (type == "V") message += "The table is already defined as View.";
  Refuse(message);
  appservices::gVsSkipFieldCheck = "Y";
  bas__table_name.SetText(Get("SAVE", kRelations, "table_name"));
  SafeFocus(bas__table_name);
  appservices::gVsEnterFromField = "N";
  return false;
}

void TableForm::MarkNewRecord() { SetCurrTable(""); }

bool TableForm::SaveChecks(const std::string& mode) {
  // Delete options: a row without a child table has no option; a child
  // table without an option is checked ("C").
  for (int i = 0; i < 10; ++i) {
    forms::ComboBox& code = *delete_code[static_cast<std::size_t>(i)];
    if (platform::Trim(child_table[static_cast<std::size_t>(i)]->Text()).empty()) {
      if (!code.Text().empty()) code.SetText("");
    } else if (platform::Trim(code.Text()).empty()) {
      code.SetText("C");
    }
  }
  ScreenToData();
  if (mode != "INSERT") return true;
  if (Get("VALID", kRelations, "table_name") != "Y" || Get("VALID", kRelations, "database_name") != "Y") {
    Refuse("Check all fields for valid input.");
    FocusBack();
    return false;
  }
  return true;
}

void TableForm::CodesBeforeWrite() {}

int TableForm::SaveRecordData(const std::string& mode) {
  // A delete that failed is over; this save refreshes only as a save does.
  deleting_ = false;
  const int rc = tabma_mc_SaveRecord(mode, N());
  if (rc == 0 && design::gVsIoStatus == appservices::kIoSuccess)
    SetCurrTable(Get("DATA", kRelations, "table_name"));
  return rc;
}

int TableForm::DeleteRecordData() { return tabma_mc_DeleteRecord(N()); }

void TableForm::RefreshManager() {
  // After a delete, and after a new table; a changed table leaves the
  // manager's trees as they are.
  if (deleting_) {
    deleting_ = false;
    dictionary_manager::dict_tviews().DictRefreshNavigator();
    SetCurrTable("");
  } else if (State().FormMode == "INSERT") {
    dictionary_manager::dict_tviews().DictRefreshNavigator();
  }
}

bool TableForm::DeleteAllowed() {
  TableUse use;
  use.allowed = "Y";
  const int rc = appservices::CallDataProcedure("ChkDel", [&] { return tabma_mc_ChkDel(N(), use); });
  if (rc == 0 && design::gVsIoStatus == "UNEXP_ERROR") Refuse("Unexpected error.: " + design::gVsIoStatus);
  // A check that ends with a successful read counts as a use found. A
  // check that failed has already answered "N"; a call that never reached
  // it keeps its "Y", and the delete's own call then tells its failure.
  if (design::gVsIoStatus == appservices::kIoSuccess) use.allowed = "N";
  if (use.allowed != "Y") {
    // The blank line stays when no reason is known (a check that failed).
    Refuse("Deletion of table " + Get("DATA", kRelations, "table_name") + " is not allowed.\n\n" +
           TableUseReason(use));
    return false;
  }
  deleting_ = true;
  return true;
}

void TableForm::RestoreCurrentObject() {
  if (appservices::gVsFirstActivate == "Y") return;
  appservices::gVsCurrTable = Get("DATA", "tmp", "CurrTable");
  appservices::WOLK_ShowCurrTable();
}

std::string TableForm::CheckKey() {
  const std::string t = bas__table_name.Text();
  const std::string trimmed = platform::Trim(t);
  if (trimmed.empty()) return "Table Name is mandatory.";
  if (t.rfind("TLOC_", 0) == 0) return "Table Name may not start with 'TLOC_'.";
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
  if (c != '_' && (c < 'A' || c > 'Z')) return "The first character in Table Name must be a letter.";
  return "";
}

std::string TableForm::CheckTableNameLong() {
  const std::string& t = bas__table_name_long.Text();
  // Only the first character is tested; a leading blank passes.
  if (t.empty() || t[0] == ' ') return "";
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
  if (c != '_' && (c < 'A' || c > 'Z')) return "The first character in Table(DB) must be a letter.";
  return "";
}

std::string TableForm::CheckDate(forms::TextBox& box) {
  return appservices::IsShortDate(box.Text()) ? "" : "Invalid date.";
}

void TableForm::AddOptionRow(int row) {
  const std::string n = std::to_string(row);
  forms::ComboBox* code = delete_code[static_cast<std::size_t>(row - 1)];
  forms::TextBox* child = child_table[static_cast<std::size_t>(row - 1)];
  // "Tables..." acts in a row whose code is "T".
  auto flags = [code] { return std::string(platform::ToUpperAscii(code->Text()) == "T" ? "NY" : "NN") + "NNNNNN"; };
  FieldRules c;
  c.control = code;
  c.help_label = "Option " + n;
  c.help = {"Rules to be followed at deletion of a record in the table:",
            "C (check) = Delete is not performed if matching records are",
            "found in child table " + n + ".",
            "T (Trigger) = Delete all matching records found in child",
            "table " + n + " (using a database trigger)."};
  c.check = [this, row] { return CheckCode(row); };
  c.valid = {kRelations, CodeColumn(row)};
  c.refocus_on_fail = true;
  c.func_flags_now = flags;
  // After the message the page of the options is in front again.
  c.on_refuse = [this] { ShowPage(1); };
  c.after_check = [this, row](bool) { CodeRowCheck(row); };
  AddField(c);
  FieldRules t;
  t.control = child;
  t.help_label = "Child Table " + n;
  t.help = {"Name of Child Table " + n + ".",
            "If delete option = T (trigger), child table " + n + " must have a",
            "foreign key connection to the table you currently are",
            "maintaining. This foreign key connection is established in",
            "table maintenance for child table " + n + ", and is used to define",
            "the cascading delete condition for the trigger."};
  t.check = [this, row] { return CheckChild(row); };
  t.valid = {kRelations, ChildColumn(row)};
  t.refocus_on_fail = true;
  t.func_flags_now = flags;
  t.on_refuse = [this] { ShowPage(1); };
  t.after_check = [this, row](bool skipped) { DefaultCode(row, skipped); };
  AddField(t);
}

void TableForm::ShowPage(int page) {
  showing_page_ = true;
  tab_attributes.Select(tab_attributes.IndexOf(page == 1 ? "DeleteOptions" : "Attributes"));
  showing_page_ = false;
  ext1_frame.SetVisible(page == 1);
  attr_frame.SetVisible(page != 1);
}

std::string TableForm::CheckCode(int row) {
  const std::string text = delete_code[static_cast<std::size_t>(row - 1)]->Text();
  if (platform::Trim(text).empty() || text == "C" || text == "T") return "";
  return "Valid options are Check (C) and Trigger (T).";
}

std::string TableForm::CheckChild(int row) {
  ScreenToData();
  const std::string child = child_table[static_cast<std::size_t>(row - 1)]->Text();
  if (platform::Trim(child).empty()) return "";
  std::string word;
  tabma_mc_ChkChildTable(N(), word, delete_code[static_cast<std::size_t>(row - 1)]->Text(), child, Two(row));
  return RowRefusal(word);
}

void TableForm::CodeRowCheck(int row) {
  forms::ComboBox& code = *delete_code[static_cast<std::size_t>(row - 1)];
  const std::string child = child_table[static_cast<std::size_t>(row - 1)]->Text();
  if (Get("VALID", kRelations, CodeColumn(row)) != "Y" || platform::Trim(child).empty()) return;
  std::string word;
  tabma_mc_ChkChildTable(N(), word, code.Text(), child, Two(row));
  const std::string refusal = RowRefusal(word);
  if (refusal.empty()) return;
  Refuse(refusal);
  Set("VALID", kRelations, CodeColumn(row), "N");
  code.SetText(appservices::gVsFieldOldText);
  ShowPage(1);
  SafeFocus(code);
}

void TableForm::DefaultCode(int row, bool skipped) {
  if (!skipped && Get("VALID", kRelations, ChildColumn(row)) != "Y") return;
  forms::ComboBox& code = *delete_code[static_cast<std::size_t>(row - 1)];
  if (!platform::Trim(code.Text()).empty() || platform::Trim(child_table[static_cast<std::size_t>(row - 1)]->Text()).empty())
    return;
  Set("DATA", kRelations, CodeColumn(row), "C");
  code.SetText(Get("DATA", kRelations, CodeColumn(row)));
}

int TableForm::FocusRow() {
  const auto& last = Support().mVoLastFocus;
  const std::size_t n = static_cast<std::size_t>(N());
  const forms::Control* focus = n < last.size() ? last[n] : nullptr;
  for (int i = 0; i < 10; ++i)
    if (focus != nullptr && (focus == delete_code[static_cast<std::size_t>(i)] ||
                             focus == child_table[static_cast<std::size_t>(i)]))
      return i + 1;
  return 0;
}

void TableForm::OpenFinder(int n) {
  if (n != 2) return;
  const int row = FocusRow();
  const std::string caller = row > 0 && Get("DATA", kRelations, CodeColumn(row)) == "T" ? "tabma_mT" : "tabma_mB";
  find::tabfi_ss_OpenForm(caller, N(), Caption, this);
  finder_closed_ = appservices::gVsFindClosed == "Y";
}

void TableForm::AfterLookup() {
  if (!finder_closed_) return;
  finder_closed_ = false;
  if (const int row = FocusRow(); row > 0) SafeFocus(*child_table[static_cast<std::size_t>(row - 1)]);
}

void TableForm::AreaButtons() {
  const appservices::FormInstanceState& state = State();
  if (state.FocusArea == "KEY") {
    bas__table_name_long.SetEnabled(true);
    for (forms::CommandButton* b : {&com_ext_1(), &com_ext_1_alt, &Func(2), &com_func_2_alt}) b->SetEnabled(false);
    return;
  }
  bas__table_name_long.SetEnabled(state.FormMode != "UPDATE");
  const bool full = appservices::gVsCmdButtonsMtab == "Y";
  com_ext_1_alt.SetEnabled(full);
  com_ext_1().SetEnabled(!full);
  // Entered from a field of a stored record, the page stays as it is.
  if (!(appservices::gVsEnterFromField == "Y" && state.FormMode == "UPDATE")) ShowPage(0);
}

void TableForm::InPanel(forms::Control& box, forms::Control& area, int left, int top, int width, int height,
                        int box_height) {
  panels_.push_back(std::make_unique<forms::Panel3D>(this, "Pan_" + box.name()));
  forms::Panel3D& panel = *panels_.back();
  panel.SetContainer(&area);
  panel.Move(left, top, width, height);
  panel.BevelOuter = 1;
  box.SetContainer(&panel);
  box.Move(45, 45, width - 90, box_height);
  // The panel's inset edge frames the field: a text box of its own border
  // would leave too little height for its text (an underscore is cut away).
  if (auto* text = dynamic_cast<forms::TextBox*>(&box)) text->BorderStyle = 0;
}

void TableForm::PlaceButtonRows() {
  const bool full = appservices::gVsCmdButtonsMtab == "Y";
  // Both rows lie in the client area, one in front of the other.
  (full ? pan_comm_2 : pan_comm_1).ZOrder(forms::vbBringToFront);
  for (forms::CommandButton* b : {&com_close, &com_save, &com_delete, &com_ext_1_alt, &com_func_2_alt})
    b->TabStop = full;
  com_ext_1_alt.SetEnabled(full);
  com_func_2_alt.SetEnabled(full);
  for (forms::CommandButton* b : {&com_ext_1(), &Func(2)}) {
    b->TabStop = !full;
    b->SetEnabled(!full);
  }
}

}  // namespace tables
