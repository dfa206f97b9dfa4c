// The properties window and the form field attribute window in the running
// builder on the demo dataset KIVROD, opened through the procedures that
// the builder gives the Project and Design Manager: the master-table
// module CUSTMAS and the select-table module CUSTLST on CUSTOMER.
#include <gtest/gtest.h>

#include <map>

#include <fstream>

#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/wizards/dm_prop.h"
#include "design/builder/wizards/form_fldmt.h"
#include "design/builder/wizards/tests/layout_check.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/windir.h"
#include "platform/shell/help.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace wizards::testing {
namespace {

namespace forms = platform::forms;
using forms::vbOK;
using Rows = std::vector<std::string>;

class ModuleFormsTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    std::ofstream(platform::WindowsDirectory() / "WIN.INI") << "[intl]\r\niDate=1\r\n";
    design::gVsProjectType = "ClientAndServer";
    appservices::GenerationCandidates().clear();
  }
  void TearDown() override {
    design::gVsProjectType.clear();
    KivrodBuilderTest::TearDown();
  }
  template <class W>
  static W& Active() {
    auto* w = dynamic_cast<W*>(forms::ActiveForm());
    if (!w) throw std::runtime_error("the window is not the active one");
    return *w;
  }
  static DmProp& P() { return Active<DmProp>(); }
  static std::size_t Beeps() { return forms::GetJournal().Texts(forms::JournalKind::Beep).size(); }
  static FormFldmt& F() { return Active<FormFldmt>(); }
  static std::function<void()> Properties(const std::string& module, const std::string& block) {
    return [module, block] {
      ASSERT_TRUE(project_manager::gExplorerProcedures.properties);
      project_manager::gExplorerProcedures.properties(module, block);
    };
  }
  static std::function<void()> Field(const std::string& module, const std::string& block, const std::string& table,
                                     const std::string& column, bool* saved = nullptr) {
    return [=] {
      ASSERT_TRUE(project_manager::gExplorerProcedures.form_field);
      const bool s = project_manager::gExplorerProcedures.form_field(module, block, table, column);
      if (saved) *saved = s;
    };
  }
  std::string General(const std::string& column, const std::string& module) {
    const Rows r = Query("SELECT " + column + " FROM qvd_screen_general WHERE module_name = '" + module + "'");
    return r.empty() ? "<none>" : r[0];
  }
  // A step that renames a table (a statement on it then fails).
  std::function<void()> Rename(const std::string& from, const std::string& to) {
    return [this, from, to] { Query("ALTER TABLE " + from + " RENAME TO " + to); };
  }
  std::string Fldpan(const std::string& column, const std::string& module, const std::string& field) {
    const Rows r = Query("SELECT " + column + " FROM qvd_screen_fldpan WHERE module_name = '" + module +
                         "' AND column_name = '" + field + "'");
    return r.empty() ? "<none>" : r[0];
  }
};

// A master-table module: the fields as read (the date in the day-first
// order of the workstation), an illegal date refused, the changes stored
// (quote intact, the date back in stored order, the buffer size untouched)
// and shown again when the window opens next.
TEST_F(ModuleFormsTest, MasterTablePropertiesSaved) {
  std::string buffer;
  std::size_t beeps = 0;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("buffer size", [&] { buffer = General("pc_buff_size", "CUSTMAS"); })
      .Do("properties", Properties("CUSTMAS", "MTAB"))
      .Check([] {
        DmProp& w = P();
        EXPECT_EQ(w.Caption, "MTAB Properties (CUSTMAS)");
        EXPECT_EQ(w.t_table_info.Caption, "CUSTOMER");
        EXPECT_EQ(w.module_descr.Text(), "Customer maintenance");
        EXPECT_EQ(w.module_date.Text(), "020697");
        EXPECT_EQ(w.chk_insert.Value(), forms::vbChecked);
        EXPECT_FALSE(w.chk_modal.Visible());
        EXPECT_FALSE(w.frame_buffsize.Visible());
        EXPECT_EQ(w.t_mtab_server.Caption, "CUSTMASDBEntity");
        EXPECT_FALSE(w.t_mtab_server_srv.Visible());
        EXPECT_EQ(w.DocText(1).Text(), "Maintains the customers of the car rental.");
      })
      .Do("date", [] { P().module_date.SetFocus(); })
      .Type("310298")
      .Do("save", [&beeps] {
        beeps = Beeps();
        P().com_save.UserClick();
      })
      .Answer(vbOK, "Illegal date value")
      .Check([&beeps] {
        EXPECT_EQ(forms::ActiveControl(), &P().module_date);
        EXPECT_EQ(Beeps(), beeps + 1);
      })
      .Type("010298")
      .Do("description", [] { P().module_descr.SetFocus(); })
      .Type("O'Brien's customers")
      .Do("no delete", [] { P().chk_delete.UserClick(); })
      .Do("documentation", [] { P().tab_dmprop.UserSelect(2); })
      .Check([] {
        EXPECT_TRUE(P().frame_doc.Visible());
        EXPECT_FALSE(P().frame_dmprop.Visible());
        EXPECT_EQ(forms::ActiveControl(), &P().DocText(1));
      })
      .Type("First line")
      .Do("save", [] { P().com_save.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "dm_prop"); })
      .Do("properties again", Properties("CUSTMAS", "MTAB"))
      .Check([] {
        DmProp& w = P();
        EXPECT_EQ(w.module_descr.Text(), "O'Brien's customers");
        EXPECT_EQ(w.module_date.Text(), "010298");
        EXPECT_EQ(w.chk_delete.Value(), forms::vbUnchecked);
        EXPECT_EQ(w.DocText(1).Text(), "First line");
      })
      .Do("cancel", [] { P().com_cancel.UserClick(); });
  Start(user);
  EXPECT_EQ(General("description", "CUSTMAS"), "O'Brien's customers");
  EXPECT_EQ(General("programmer_date", "CUSTMAS"), "980201");
  EXPECT_EQ(General("delete_code || modify_code", "CUSTMAS"), "NY");
  EXPECT_EQ(General("pc_buff_size", "CUSTMAS"), buffer);
  EXPECT_NE(buffer, "<none>");
  EXPECT_EQ(appservices::GenerationCandidates(), std::vector<std::string>{"CUSTMAS"});
}

// A select-table module without an updating server: no update operations
// (stored "N"), the modal flag shown; a buffer size that is no number is
// refused, a number stored.
TEST_F(ModuleFormsTest, SelectTablePropertiesSaved) {
  std::size_t beeps = 0;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("properties", Properties("CUSTLST", "STAB"))
      .Check([] {
        DmProp& w = P();
        EXPECT_EQ(w.Caption, "STAB Properties (CUSTLST)");
        EXPECT_TRUE(w.chk_modal.Visible());
        EXPECT_FALSE(w.chk_modal.Enabled());
        EXPECT_EQ(w.chk_modal.Value(), forms::vbChecked);
        EXPECT_EQ(w.module_bsize.Text(), "50");
        for (auto* c : {&w.chk_insert, &w.chk_update, &w.chk_delete}) {
          EXPECT_FALSE(c->Enabled());
          EXPECT_EQ(c->Value(), forms::vbUnchecked);
        }
        EXPECT_EQ(w.t_mtab_server.Caption, "");
      })
      .Do("size", [] { P().module_bsize.SetFocus(); })
      .Type("7x")
      .Do("save", [&beeps] {
        beeps = Beeps();
        P().com_save.UserClick();
      })
      .Answer(vbOK, "Illegal numeric value")
      .Check([&beeps] {
        EXPECT_EQ(forms::ActiveControl(), &P().module_bsize);
        EXPECT_EQ(Beeps(), beeps + 1);
      })
      .Type("75")
      .Do("save", [] { P().com_save.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "dm_prop"); });
  Start(user);
  EXPECT_EQ(General("pc_buff_size", "CUSTLST"), "75");
  EXPECT_EQ(General("storage_code || modify_code || delete_code || pc_modal", "CUSTLST"), "NNNY");
}

// A field of a master-table form: its tab, type and buttons as read (button
// 1 calls CUSTLST, the others are not defined); type, visibility, help title
// and button 1 stored; the manager's form-field branch refreshed.
TEST_F(ModuleFormsTest, MasterTableFieldSaved) {
  bool saved = false;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("field", Field("CUSTMAS", "MTAB", "customer", "cu_first_name", &saved))
      .Check([] {
        FormFldmt& w = F();
        EXPECT_EQ(w.Caption, "MTAB Form Field Attribute (CUSTMAS)");
        EXPECT_TRUE(w.frame_frmfldmt.Visible());
        EXPECT_FALSE(w.frame_frmfldst.Visible());
        EXPECT_EQ(w.t_tab_info.Caption, "Main");
        EXPECT_EQ(w.t_table_info.Caption, "CUSTOMER");
        EXPECT_TRUE(w.opt_inputfld.Value());
        EXPECT_TRUE(w.opt_dispfld.Enabled());
        EXPECT_EQ(w.chk_visible.Value(), forms::vbChecked);
        EXPECT_EQ(w.ButtonInfo(1).Caption, "'Find Customer', modal STAB 'CUSTLST'");
        EXPECT_EQ(w.ButtonBox(1).Value(), forms::vbChecked);
        EXPECT_TRUE(w.ButtonBox(1).Enabled());
        EXPECT_EQ(w.ButtonInfo(2).Caption, "Not defined");
        EXPECT_FALSE(w.ButtonBox(2).Enabled());
        EXPECT_FALSE(w.t_column_type.Visible());
      })
      .Do("display only", [] { F().opt_dispfld.UserClick(); })
      .Do("invisible", [] { F().chk_visible.UserClick(); })
      .Do("not button 1", [] { F().ButtonBox(1).UserClick(); })
      .Do("title", [] {
        F().handbook_head.SetFocus();
        F().handbook_head.SetSelStart(0);
        F().handbook_head.SetSelLength(static_cast<int>(F().handbook_head.Text().size()));
      })
      .Type("Cust's 1st name")
      .Do("save", [] { F().com_save.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "form_fldmt"); })
      // The window shows the stored field.
      .Do("field again", Field("CUSTMAS", "MTAB", "CUSTOMER", "CU_FIRST_NAME"))
      .Check([] {
        FormFldmt& w = F();
        EXPECT_TRUE(w.opt_dispfld.Value());
        EXPECT_EQ(w.chk_visible.Value(), forms::vbUnchecked);
        EXPECT_EQ(w.ButtonBox(1).Value(), forms::vbUnchecked);
        EXPECT_EQ(w.handbook_head.Text(), "Cust's 1st name");
      })
      .Do("cancel", [] { F().com_cancel.UserClick(); })
      // A key field: only the key option.
      .Do("key field", Field("CUSTMAS", "MTAB", "CUSTOMER", "CUSTOMER_ID"))
      .Check([] {
        EXPECT_TRUE(F().opt_keyfld.Value());
        EXPECT_FALSE(F().opt_inputfld.Enabled());
        EXPECT_FALSE(F().opt_dispfld.Enabled());
      })
      .Do("cancel", [] { F().com_cancel.UserClick(); });
  Start(user);
  EXPECT_TRUE(saved);
  EXPECT_EQ(Fldpan("field_type || pc_visible || prog_func_1 || prog_func_2", "CUSTMAS", "CU_FIRST_NAME"), "V0NN");
  EXPECT_EQ(Fldpan("handbook_head", "CUSTMAS", "CU_FIRST_NAME"), "Cust's 1st name");
  EXPECT_EQ(Fldpan("field_type", "CUSTMAS", "CUSTOMER_ID"), "K");
}

// A text holding the bound-value separator "*|*" is stored whole by the
// module's properties and by a field's attributes.
TEST_F(ModuleFormsTest, TextsHoldingTheValueSeparatorAreStoredWhole) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto replace = [](forms::TextBox& box) {
    box.SetFocus();
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
  };
  user.Do("properties", Properties("CUSTMAS", "MTAB"))
      .Do("description", [&] { replace(P().module_descr); })
      .Type("Stop *|* it's go")
      .Do("save", [] { P().com_save.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "dm_prop"); })
      .Do("field", Field("CUSTMAS", "MTAB", "CUSTOMER", "CU_FIRST_NAME"))
      .Do("title", [&] { replace(F().handbook_head); })
      .Type("A *|*'s name")
      .Do("save", [] { F().com_save.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "form_fldmt"); });
  Start(user);
  EXPECT_EQ(General("description", "CUSTMAS"), "Stop *|* it's go");
  EXPECT_EQ(Fldpan("handbook_head", "CUSTMAS", "CU_FIRST_NAME"), "A *|*'s name");
}

// How a field's button is described: with no label it starts with the
// comma, a panel has its label alone, a module its kind and short name.
TEST_F(ModuleFormsTest, FieldButtonsDescribed) {
  struct Case {
    int number;
    const char *label, *calls, *shown;
  };
  const Case cases[] = {
      {2, " ", "CUSTLST", ", modal STAB 'CUSTLST'"},
      {3, "Panel", "P_NOT_A_MODULE", "'Panel'"},
      {4, "Details", "CUSTMAS", "'Details', MTAB 'CUSTMAS'"},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("buttons", [&] {
        ASSERT_EQ(General("pc_modal", "CUSTMAS"), "N");
        for (const Case& c : cases)
          Query("INSERT INTO qvd_screen_functions (module_name, prog_func_nr, function_text, activate_code, "
                "validation_code, module_or_panel, description, function_type, latest_update) VALUES ('CUSTMAS', '" +
                std::to_string(c.number) + "', '" + c.label + "', ' ', 'N', '" + c.calls +
                "', ' ', ' ', '2026-01-01 00:00:00')");
      })
      .Do("field", Field("CUSTMAS", "MTAB", "CUSTOMER", "CU_FIRST_NAME"))
      .Check([&] {
        for (const Case& c : cases) {
          EXPECT_EQ(F().ButtonInfo(c.number).Caption, c.shown) << c.number;
          EXPECT_TRUE(F().ButtonBox(c.number).Enabled()) << c.number;
        }
      })
      .Do("cancel", [] { F().com_cancel.UserClick(); });
  Start(user);
}

// A command button the module does not define keeps the stored "Y" of its
// field: checked but disabled beside "Not defined", and written back so.
TEST_F(ModuleFormsTest, AnUndefinedButtonKeepsItsStoredMark) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("stored Y",
          [&] {
            Query("UPDATE qvd_screen_fldpan SET prog_func_2 = 'Y' WHERE module_name = 'CUSTMAS' AND column_name = "
                  "'CU_FIRST_NAME'");
          })
      .Do("field", Field("CUSTMAS", "MTAB", "CUSTOMER", "CU_FIRST_NAME"))
      .Check([] {
        EXPECT_EQ(F().ButtonInfo(2).Caption, "Not defined");
        EXPECT_FALSE(F().ButtonBox(2).Enabled());
        EXPECT_EQ(F().ButtonBox(2).Value(), forms::vbChecked);
      })
      .Do("save", [] { F().com_save.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "form_fldmt"); });
  Start(user);
  EXPECT_EQ(Fldpan("prog_func_2", "CUSTMAS", "CU_FIRST_NAME"), "Y");
}

// A command button that cannot be read ends the read of the field: its box
// carries the database's own words about the statement that failed, the
// field's facts read before stay shown, no later button is described.
TEST_F(ModuleFormsTest, AButtonThatCannotBeReadIsToldWithTheDatabaseError) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("buttons unreadable",
          [&] { Query("ALTER TABLE qvd_screen_functions RENAME COLUMN function_text TO function_gone"); })
      .Do("field", Field("CUSTMAS", "MTAB", "CUSTOMER", "CU_FIRST_NAME"))
      .AnswerStartingWith(vbOK, "Error while retrieving field information.\r\n")
      .Check([] {
        const std::string& prompt = forms::GetJournal().boxes().back().prompt;
        EXPECT_NE(prompt.find("function_text"), std::string::npos) << prompt;
        EXPECT_EQ(forms::GetJournal().boxes().back().buttons, forms::vbOKOnly | forms::vbExclamation);
        FormFldmt& w = F();
        EXPECT_EQ(w.t_column_info.Caption, "CU_FIRST_NAME");
        EXPECT_EQ(w.t_tab_info.Caption, "Main");
        for (int k = 1; k <= 8; ++k) EXPECT_EQ(w.ButtonInfo(k).Caption, "") << k;
      })
      .Do("cancel", [] { F().com_cancel.UserClick(); })
      .Do("buttons readable",
          [&] { Query("ALTER TABLE qvd_screen_functions RENAME COLUMN function_gone TO function_text"); });
  Start(user);
}

// In a client-only project the field's type in the updating server module
// SRVX (a copy of CUSTMAS's fields with other types): the master-table
// module's server is its print_form, the grid's its select_column. A field
// of the local work table is a "Local Field" without a look-up (SRVX holds
// it as a key); a grid without an updating server shows no type at all.
TEST_F(ModuleFormsTest, TheColumnTypeInTheUpdatingServerOfAClient) {
  struct Case {
    const char *module, *block, *table, *column;
    bool shown;
    const char* text;
  };
  const Case cases[] = {
      {"CUSTMAS", "MTAB", "CUSTOMER", "CUSTOMER_ID", true, "Primary Key"},
      {"CUSTMAS", "MTAB", "CUSTOMER", "CU_FIRST_NAME", true, "Read Only"},
      {"CUSTMAS", "MTAB", "CUSTOMER", "CU_LAST_NAME", true, "Update"},
      {"CUSTMAS", "MTAB", "CUSTOMER", "CU_COUNTRY", true, "Not included"},
      {"CUSTMAS", "MTAB", "CUSTOMER", "CU_PHONE_NO", true, ""},
      {"CUSTMAS", "MTAB", "TLOC_CUSTMAS", "TL_SUM", true, "Local Field"},
      {"CUSTLST", "STAB", "CUSTOMER", "CU_LAST_NAME", false, ""},
      {"CUSTLST", "STAB", "TLOC_CUSTLST", "TL_SUM", false, ""},
      {"CUSTLST", "SRVX", "CUSTOMER", "CU_LAST_NAME", true, "Update"},
      {"CUSTLST", "SRVX", "TLOC_CUSTLST", "TL_SUM", true, "Local Field"},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("server SRVX and local fields", [&] {
    design::gVsProjectType = "ClientOnly";
    for (const char* sql : {
             "CREATE TABLE srvx AS SELECT * FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS'",
             "DELETE FROM srvx WHERE column_name = 'CU_COUNTRY'",
             "UPDATE srvx SET module_name = 'SRVX', field_type = CASE column_name WHEN 'CU_FIRST_NAME' THEN 'V' WHEN "
             "'CU_LAST_NAME' THEN 'I' WHEN 'CU_PHONE_NO' THEN 'Z' ELSE field_type END",
             "INSERT INTO srvx SELECT * FROM qvd_screen_fldpan WHERE column_name = 'CU_LAST_NAME' AND module_name IN "
             "('CUSTMAS', 'CUSTLST')",
             "UPDATE srvx SET table_name = 'TLOC_' || module_name, column_name = 'TL_SUM' WHERE module_name <> 'SRVX'",
             "CREATE TABLE srvy AS SELECT * FROM srvx WHERE column_name = 'TL_SUM'",
             "UPDATE srvy SET module_name = 'SRVX', field_type = 'K'",
             "INSERT INTO srvx SELECT * FROM srvy",
             "DROP TABLE srvy",
             "INSERT INTO qvd_screen_fldpan SELECT * FROM srvx",
             "DROP TABLE srvx",
             "UPDATE qvd_screen_general SET print_form = 'SRVX' WHERE module_name = 'CUSTMAS'",
         })
      Query(sql);
  });
  for (const Case& c : cases) {
    const bool mtab = std::string(c.block) == "MTAB";
    const std::string server = mtab ? "" : std::string(c.block) == "SRVX" ? "SRVX" : " ";
    const std::string label = std::string(c.module) + " " + c.table + "." + c.column;
    if (!mtab)
      user.Do("grid server", [this, server] {
        Query("UPDATE qvd_screen_general SET select_column = '" + server + "' WHERE module_name = 'CUSTLST'");
      });
    user.Do(label, Field(c.module, mtab ? "MTAB" : "STAB", c.table, c.column))
        .Check([c, mtab, label] {
          FormFldmt& w = F();
          forms::Label& caption = mtab ? w.tlbl_column_type : w.tlbl_column_type_st;
          forms::Label& text = mtab ? w.t_column_type : w.t_column_type_st;
          EXPECT_EQ(caption.Visible(), c.shown) << label;
          EXPECT_EQ(text.Visible(), c.shown) << label;
          if (c.shown) {
            EXPECT_EQ(text.Caption, c.text) << label;
          }
          EXPECT_EQ(caption.Caption, "Column Type in updating Server COM Object:") << label;
        })
        .Do("cancel", [mtab] { (mtab ? F().com_cancel : F().com_cancel_st).UserClick(); });
  }
  Start(user);
}

// The Hint of a master-table field for each kind of project, line by line.
TEST_F(ModuleFormsTest, FieldHintByKindOfProject) {
  const std::string key = "A basetable primary key field is predefined with the field type 'Key Field', which is an "
                          "input field in the Key part of the form.";
  const std::string help = "Help Text Title is the title that will be used in the field level online help message box.";
  const std::string buttons = "Only command buttons defined for the module can be enabled for a field.";
  const std::string sending =
      "Field values for invisible fields can be set by manual coding or by sending data from a calling module.";
  const std::string client =
      key + "\n\nThe scope of database read and update operations is determined by the referenced Server COM object."
            "\nNOTE, that even if you specify a field to be an 'Input' field on your form, the corresponding column "
            "may be defined as ReadOnly in the Server COM object.\n\nAll fields defined in the Client Design Module "
            "will, independent of fieldtype, participate in data exchange requests with the Server COM object.\n"
            "Invisible fields are excluded from the form, but included in the Server object requests.\n";
  struct Case {
    const char *kind, *client;
    std::string hint;
  };
  const Case cases[] = {
      {"ServerOnly", "VB",
       "A basetable primary key column is predefined with column type 'Key Column' and involved in record browsing.\n"
       "Columns with column type 'Key Column' or 'Update' will be included in the database read and update "
       "operations.\nColumns with column type 'Read Only' will only be included in the database read operations.\n"
       "'Fixed value during record browsing' means that the record browsing WHERE clause is fixed to '=' for the "
       "selected key column."},
      {"ClientOnly", "VBS20", client + "Field values for invisible fields can be set by manual coding."},
      {"ClientOnly", "VB", client + sending + "\n\n" + help + "\n\n" + buttons},
      {"ClientAndServer", "VB",
       key + "\nFields with field type 'Key Field' or 'Input' will be included in the database read and update "
             "operations.\nFields with field type 'Display Only' will only be included in the database read "
             "operations.\nInvisible fields are excluded from the form, but included in the database operations.\n" +
           sending + "\n\n" + help + "\n\n" + buttons},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Case& c : cases)
    user.Do(std::string(c.kind) + "/" + c.client,
            [c] {
              design::gVsProjectType = c.kind;
              project_files::gVsClientKind = c.client;
            })
        .Do("field", Field("CUSTMAS", "MTAB", "CUSTOMER", "CU_FIRST_NAME"))
        .Do("hint", [] { F().com_hint.UserClick(); })
        .Answer(vbOK, c.hint)
        .Do("cancel", [] { F().com_cancel.UserClick(); });
  user.Do("back", [] { project_files::gVsClientKind = "VB"; });
  Start(user);
}

// The master-table frame as each kind of project shows it. A server
// object's column: no tab, no buttons and no help title, whose place the
// "Fixed value during record browsing" box takes, as wide as the three
// together; a column of the local work table is a disabled "Local Field"
// where the key option stands, the other options gone. A web client has no
// buttons and no help title, and its visibility box moves to the left.
TEST_F(ModuleFormsTest, TheFieldFrameOfEachKindOfProject) {
  struct Case {
    const char *kind, *client, *table, *column;
    bool server, web, local;
  };
  const Case cases[] = {
      {"ServerOnly", "VB", "CUSTOMER", "CUSTOMER_ID", true, false, false},
      {"ServerOnly", "VB", "TLOC_CUSTMAS", "TL_SUM", true, false, true},
      {"ClientAndServer", "VBS20", "CUSTOMER", "CU_FIRST_NAME", false, true, false},
      {"ClientAndServer", "VB", "CUSTOMER", "CU_FIRST_NAME", false, false, false},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("a local field", [this] {
    for (const char* sql : {
             "CREATE TABLE loc AS SELECT * FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND column_name = "
             "'CU_LAST_NAME'",
             "UPDATE loc SET table_name = 'TLOC_CUSTMAS', column_name = 'TL_SUM'",
             "INSERT INTO qvd_screen_fldpan SELECT * FROM loc",
             "DROP TABLE loc",
         })
      Query(sql);
  });
  for (const Case& c : cases) {
    const std::string where = std::string(c.kind) + "/" + c.client + " " + c.table;
    user.Do(where,
            [c] {
              design::gVsProjectType = c.kind;
              project_files::gVsClientKind = c.client;
            })
        .Do("field", Field("CUSTMAS", "MTAB", c.table, c.column))
        .Check([c, where] {
          FormFldmt& w = F();
          const FormFldmt fresh;  // the frame as laid out, before any project's changes
          EXPECT_EQ(w.frame_frmfldmt.Caption, c.server ? " Selected Column " : " Selected Field ") << where;
          EXPECT_EQ(w.frame_fieldtype.Caption, c.server ? " Column Type " : " Field Type") << where;
          EXPECT_EQ(w.t_tab_info.Visible(), !c.server) << where;
          EXPECT_EQ(w.tlbl_tab_info.Visible(), !c.server) << where;
          EXPECT_EQ(w.frame_combut.Visible(), !c.server && !c.web) << where;
          EXPECT_EQ(w.t_handbook_head.Visible(), !c.server && !c.web) << where;
          EXPECT_EQ(w.handbook_head.Visible(), !c.server && !c.web) << where;
          EXPECT_EQ(w.chk_visible.Left, c.server || c.web ? fresh.t_handbook_head.Left : fresh.chk_visible.Left)
              << where;
          EXPECT_EQ(w.chk_visible.Width,
                    fresh.chk_visible.Width +
                        (c.server ? fresh.t_handbook_head.Width + fresh.handbook_head.Width : 0))
              << where;
          EXPECT_EQ(w.chk_visible.Caption, c.server ? "Fixed value during record browsing" : "Field Visible") << where;
          EXPECT_EQ(w.opt_keyfld.Visible(), !c.local) << where;
          EXPECT_EQ(w.opt_inputfld.Visible(), !c.local) << where;
          EXPECT_EQ(w.opt_dispfld.Caption, c.local ? "Local Field" : c.server ? "Read Only" : "Display Only") << where;
          EXPECT_EQ(w.opt_dispfld.Left, c.local ? fresh.opt_keyfld.Left : fresh.opt_dispfld.Left) << where;
          if (c.local) EXPECT_FALSE(w.opt_dispfld.Enabled()) << where;
        })
        .Do("cancel", [] { F().com_cancel.UserClick(); });
  }
  user.Do("back", [] { project_files::gVsClientKind = "VB"; });
  Start(user);
}

// A field that cannot be stored is told with the database's words; the
// window stays open with what the designer typed, and nothing is stored.
TEST_F(ModuleFormsTest, AFieldThatCannotBeStoredIsToldAndTheWindowStays) {
  std::string before;
  bool saved = true;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("stored title", [&] { before = Fldpan("handbook_head", "CUSTMAS", "CU_FIRST_NAME"); })
      .Do("field", Field("CUSTMAS", "MTAB", "CUSTOMER", "CU_FIRST_NAME", &saved))
      .Do("title", [] {
        F().handbook_head.SetFocus();
        SelectAll(F().handbook_head)();
      })
      .Type("Not stored")
      .Do("no field table", Rename("qvd_screen_fldpan", "qvd_screen_fldpanx"))
      .Do("save", [] { F().com_save.UserClick(); })
      .AnswerStartingWith(vbOK, "Error while saving field information.\r\n")
      .Check([] {
        EXPECT_EQ(forms::ActiveForm()->name(), "form_fldmt");
        EXPECT_EQ(F().handbook_head.Text(), "Not stored");
        const auto boxes = forms::GetJournal().Texts(forms::JournalKind::Box);
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().find("qvd_screen_fldpan"), std::string::npos) << boxes.back();
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
      })
      .Do("field table back", Rename("qvd_screen_fldpanx", "qvd_screen_fldpan"))
      .Do("cancel", [] { F().com_cancel.UserClick(); });
  Start(user);
  EXPECT_FALSE(saved);
  EXPECT_NE(before, "<none>");
  EXPECT_EQ(Fldpan("handbook_head", "CUSTMAS", "CU_FIRST_NAME"), before);
  EXPECT_TRUE(appservices::GenerationCandidates().empty());
}

// A grid column of a select-table module without an updating server: the
// field type options disabled on "Display Only", only the title stored; a
// column without a field row is reported.
TEST_F(ModuleFormsTest, GridColumnSaved) {
  const std::string column = "CU_LAST_NAME";
  std::string type;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("type", [&] {
        type = Fldpan("field_type", "CUSTLST", column);
        ASSERT_NE(type, "<none>");
      })
      .Do("grid column", Field("CUSTLST", "STAB", "CUSTOMER", column))
      .Check([&] {
        FormFldmt& w = F();
        EXPECT_EQ(w.Caption, "STAB Form Field Attribute (CUSTLST)");
        EXPECT_TRUE(w.frame_frmfldst.Visible());
        EXPECT_EQ(w.t_column_info_st.Caption, column);
        EXPECT_FALSE(w.opt_inputfld_stab.Enabled());
        EXPECT_TRUE(w.opt_dispfld_stab.Value());
      })
      .Do("title", [] {
        F().grid_col_title.SetFocus();
        F().grid_col_title.SetSelStart(0);
        F().grid_col_title.SetSelLength(static_cast<int>(F().grid_col_title.Text().size()));
      })
      .Type("Grid title")
      .Do("save", [] { F().com_save_st.UserClick(); })
      .Do("missing", Field("CUSTLST", "STAB", "CUSTOMER", "NO_SUCH_COLUMN"))
      .AnswerStartingWith(vbOK, "Error while retrieving field information.\r\n")
      .Do("cancel", [] { F().com_cancel_st.UserClick(); });
  Start(user);
  EXPECT_EQ(Fldpan("handbook_head", "CUSTLST", column), "Grid title");
  EXPECT_EQ(Fldpan("field_type", "CUSTLST", column), type);
}

// A title longer than the 15 characters of its column, in either frame, is
// refused with a message and the window stays on it; the stored title is
// the one before, not the first 15 characters of the long one.
TEST_F(ModuleFormsTest, TitleLongerThanItsColumnIsRefused) {
  struct Case {
    const char *module, *block, *column, *name;
  };
  const Case cases[] = {{"CUSTMAS", "MTAB", "CU_FIRST_NAME", "Help Text Title"},
                        {"CUSTLST", "STAB", "CU_LAST_NAME", "Grid Column Title"}};
  std::map<std::string, std::string> before;
  for (const Case& c : cases) before[c.module] = Fldpan("handbook_head", c.module, c.column);
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Case& c : cases) {
    const bool mtab = std::string(c.block) == "MTAB";
    auto title = [mtab]() -> forms::TextBox& { return mtab ? F().handbook_head : F().grid_col_title; };
    user.Do("field", Field(c.module, c.block, "CUSTOMER", c.column))
        .Do("title", [title] {
          title().SetFocus();
          title().SetSelStart(0);
          title().SetSelLength(static_cast<int>(title().Text().size()));
        })
        .Type("Customer's first name")  // 21 characters
        .Do("save", [mtab] { (mtab ? F().com_save : F().com_save_st).UserClick(); })
        .Answer(vbOK, std::string("The field '") + c.name +
                          "' holds 21 characters, more than the 15 that it may hold.")
        .Check([title] {
          EXPECT_EQ(forms::ActiveForm()->name(), "form_fldmt");
          EXPECT_EQ(forms::ActiveControl(), &title());
          EXPECT_EQ(title().Text(), "Customer's first name");
        })
        // Trailing blanks do not count: fifteen letters and two blanks fit.
        .Do("shorter", [title] {
          title().SetSelStart(0);
          title().SetSelLength(static_cast<int>(title().Text().size()));
        })
        .Type("Cust first name  ")
        .Do("save", [mtab] { (mtab ? F().com_save : F().com_save_st).UserClick(); })
        .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "form_fldmt"); });
  }
  Start(user);
  for (const Case& c : cases) {
    EXPECT_NE(before[c.module], "Cust first name") << c.module;
    EXPECT_EQ(platform::Trim(Fldpan("handbook_head", c.module, c.column)), "Cust first name") << c.module;
  }
}

// A server-only project: the properties of a master-table module without
// window title, id, update operations and Hint, its own server object
// shown; a key column's "Fixed value during record browsing" is stored as
// an invisible field and shown checked again; other columns cannot have it.
TEST_F(ModuleFormsTest, ServerOnlyProject) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("server only", [] { design::gVsProjectType = "ServerOnly"; })
      .Do("properties", Properties("CUSTMAS", "MTAB"))
      .Check([] {
        DmProp& w = P();
        for (forms::Control* c : std::initializer_list<forms::Control*>{
                 &w.module_wind_title, &w.module_wind_id, &w.frame_table_oper, &w.com_hint, &w.chk_modal})
          EXPECT_FALSE(c->Visible()) << c->name();
        EXPECT_TRUE(w.t_mtab_server_srv.Visible());
        EXPECT_EQ(w.t_mtab_server_srv.Caption, "CUSTMASDBEntity");
      })
      .Do("cancel", [] { P().com_cancel.UserClick(); })
      .Do("key column", Field("CUSTMAS", "MTAB", "CUSTOMER", "CUSTOMER_ID"))
      .Check([] {
        FormFldmt& w = F();
        EXPECT_EQ(w.Caption, "MTAB Column Attribute (CUSTMAS)");
        EXPECT_EQ(w.chk_visible.Caption, "Fixed value during record browsing");
        EXPECT_TRUE(w.chk_visible.Enabled());
        EXPECT_EQ(w.chk_visible.Value(), forms::vbUnchecked);
        EXPECT_FALSE(w.frame_combut.Visible());
      })
      .Do("fixed", [] { F().chk_visible.UserClick(); })
      .Do("save", [] { F().com_save.UserClick(); })
      .Do("key column again", Field("CUSTMAS", "MTAB", "CUSTOMER", "CUSTOMER_ID"))
      .Check([] { EXPECT_EQ(F().chk_visible.Value(), forms::vbChecked); })
      .Do("cancel", [] { F().com_cancel.UserClick(); })
      .Do("other column", Field("CUSTMAS", "MTAB", "CUSTOMER", "CU_LAST_NAME"))
      .Check([] { EXPECT_FALSE(F().chk_visible.Enabled()); })
      .Do("cancel", [] { F().com_cancel.UserClick(); });
  Start(user);
  EXPECT_EQ(Fldpan("field_type || pc_visible", "CUSTMAS", "CUSTOMER_ID"), "K0");
}

// A client module in a client-only project: the base server's object and
// buffer size (in a disabled box, written back as shown), the updating
// server's object of a select-table module. A module whose base table the
// dictionary lacks is not read (and cannot be saved); a failed save is told
// and keeps the window open.
TEST_F(ModuleFormsTest, ClientModulePropertiesAndFailures) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("client-only", [this] {
        design::gVsProjectType = "ClientOnly";
        Query("INSERT INTO qvd_screen_general (module_name, table_name, build_block, description, pc_shortname, "
              "pc_modal, pc_buff_size, first_panel) VALUES ('CUST_SRV', 'CUSTOMER', 'S_TAB', 'Server', 'cust_srv', "
              "'N', 25, 'SO')");
        Query("INSERT INTO qvd_screen_general (module_name, table_name, build_block, description, pc_shortname, "
              "pc_modal, first_panel) VALUES ('NOREL', 'NO_SUCH_TABLE', 'M_TAB', 'No table', 'norel', 'N', 'CO')");
        Query("UPDATE qvd_screen_general SET print_form = 'CUST_SRV', select_column = 'CUSTMAS', pc_buff_size = 50 "
              "WHERE module_name = 'CUSTLST'");
      })
      .Do("properties", Properties("CUSTLST", "STAB"))
      .Check([] {
        DmProp& w = P();
        EXPECT_TRUE(w.t_base_com.Visible());
        EXPECT_EQ(w.tlbl_base_com.Caption, "Base Server COM Object:");
        EXPECT_EQ(w.t_base_com.Caption, "CUSTxSRVDBEntity");
        EXPECT_EQ(w.t_mtab_server.Caption, "CUSTMASDBEntity");
        EXPECT_EQ(w.module_bsize.Text(), "25");
        EXPECT_FALSE(w.module_bsize.Enabled());
        EXPECT_TRUE(w.chk_insert.Enabled());
      })
      .Do("save", [] { P().com_save.UserClick(); })
      .Check([this] {
        EXPECT_NE(forms::ActiveForm()->name(), "dm_prop");
        EXPECT_EQ(General("pc_buff_size", "CUSTLST"), "25");
      })
      .Do("no base table", Properties("NOREL", "MTAB"))
      .AnswerStartingWith(vbOK, "Error while retrieving module information.\r\n")
      .Check([] {
        EXPECT_EQ(P().Caption, "MTAB Properties (NOREL)");
        EXPECT_FALSE(P().com_save.Enabled());
      })
      .Do("cancel", [] { P().com_cancel.UserClick(); })
      .Do("properties", Properties("CUSTLST", "STAB"))
      .Do("description", [] {
        forms::TextBox& box = P().module_descr;
        box.SetFocus();
        SelectAll(box)();
      })
      .Type("Not stored")
      .Do("no module table", Rename("qvd_screen_general", "qvd_screen_generalx"))
      .Do("save", [] { P().com_save.UserClick(); })
      .AnswerStartingWith(vbOK, "Error while saving module information.\r\n")
      .Check([] {
        EXPECT_EQ(forms::ActiveForm()->name(), "dm_prop");
        EXPECT_EQ(P().module_descr.Text(), "Not stored");
      })
      .Do("module table back", Rename("qvd_screen_generalx", "qvd_screen_general"))
      .Do("cancel", [] { P().com_cancel.UserClick(); });
  Start(user);
  EXPECT_EQ(General("description", "CUSTLST"), "Customer list");
  EXPECT_EQ(General("description", "NOREL"), "No table");
}

// F1 asks the help for each window's keyword and Alt+G opens the Guide Me of the
// window's kind of module and project: a web client has its own field
// guide for a maintenance module only, and no properties guide of its own.
TEST_F(ModuleFormsTest, KeysOpenTheHelpAndTheGuideOfTheKindOfProject) {
  struct Case {
    const char *kind, *client, *module, *block, *properties, *field;
  };
  const Case cases[] = {
      {"ServerOnly", "VB", "CUSTMAS", "MTAB", "MTAB_PROP_SERVERONLY", "MTAB_FIELD_SERVERONLY"},
      {"ClientOnly", "VBS20", "CUSTMAS", "MTAB", "MTAB_PROP_CLIENTONLY", "MTAB_FIELD_CLIENTWEB"},
      {"ClientOnly", "VB", "CUSTMAS", "MTAB", "MTAB_PROP_CLIENTONLY", "MTAB_FIELD_CLIENTONLY"},
      {"ClientAndServer", "VBS20", "CUSTMAS", "MTAB", "MTAB_PROP", "MTAB_FIELD"},
      {"ServerOnly", "VB", "CUSTLST", "STAB", "STAB_PROP_SERVERONLY", "STAB_FIELD_SERVERONLY"},
      {"ClientOnly", "VBS20", "CUSTLST", "STAB", "STAB_PROP_CLIENTONLY", "STAB_FIELD_CLIENTONLY"},
      {"ClientAndServer", "VB", "CUSTLST", "STAB", "STAB_PROP", "STAB_FIELD"},
  };
  auto help = [](forms::ScriptedUser& user, const std::string& keyword) {
    user.Do("no help yet", [] { platform::shell::ClearHelpRecord(); })
        .Key(forms::vbKeyF1)
        .Check([keyword] {
          const auto record = platform::shell::HelpRecord();
          ASSERT_EQ(record.size(), 1u) << keyword;
          // Neither keyword has a topic number: the help opens its keyword search.
          EXPECT_FALSE(appservices::HelpContextOf(keyword).has_value()) << keyword;
          EXPECT_EQ(record[0].command, platform::shell::HelpCommand::kPartialKey) << keyword;
          EXPECT_EQ(record[0].file, appservices::gVsWolkExeDir + "\\WOLKHELP.HLP");
        });
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Case& c : cases) {
    user.Do(std::string(c.kind) + "/" + c.client + "/" + c.block, [c] {
      design::gVsProjectType = c.kind;
      project_files::gVsClientKind = c.client;
    });
    user.Do("properties", Properties(c.module, c.block));
    help(user, "dm_prop");
    mainwindow::testing::GuideKeySteps(user, "dm_prop", c.properties);
    user.Do("cancel", [] { P().com_cancel.UserClick(); })
        .Do("field", Field(c.module, c.block, "CUSTOMER", "CUSTOMER_ID"));
    help(user, "form_fields");
    mainwindow::testing::GuideKeySteps(user, "form_fldmt", c.field);
    user.Do("cancel", [] { (F().BBlock == "MTAB" ? F().com_cancel : F().com_cancel_st).UserClick(); });
  }
  user.Do("back", [] { project_files::gVsClientKind = "VB"; });
  Start(user);
}

// The Hint of the properties window for each kind of module and project,
// with what the kind hides or moves: a web client has no window id, a
// client-only selection module shows its base server's buffer size
// disabled, a server-only one has it where the update operations stand.
TEST_F(ModuleFormsTest, PropertiesHintByKindOfProject) {
  const std::string title = "Window Title is the form caption.";
  const std::string id = "The Window Id will be displayed in the form caption of a called Design Module.";
  const std::string size = "The Buffer Size determines the number of records to be retrieved in one single database "
                           "request";
  struct Case {
    const char *module, *block, *kind, *client;
    std::string hint;
    bool window_id, size_enabled, size_moved;
  };
  const Case cases[] = {
      {"CUSTLST", "STAB", "ServerOnly", "VB", size + ".", false, true, true},
      {"CUSTLST", "STAB", "ClientOnly", "VB",
       title + "\n" + id + "\n\n" + size + " and is defined in the Base Server COM Object.", true, false, false},
      {"CUSTLST", "STAB", "ClientAndServer", "VB", title + "\n" + id + "\n\n" + size + ".", true, true, false},
      {"CUSTMAS", "MTAB", "ClientAndServer", "VB", title + "\n" + id, true, true, false},
      {"CUSTMAS", "MTAB", "ClientOnly", "VB", title + "\n" + id, true, true, false},
      {"CUSTMAS", "MTAB", "ClientOnly", "VBS20", title, false, true, false},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Case& c : cases) {
    const std::string where = std::string(c.module) + " " + c.kind + "/" + c.client;
    user.Do(where, [c] {
          design::gVsProjectType = c.kind;
          project_files::gVsClientKind = c.client;
        })
        .Do("properties", Properties(c.module, c.block))
        .Check([c, where] {
          DmProp& w = P();
          EXPECT_EQ(w.module_wind_id.Visible(), c.window_id) << where;
          EXPECT_EQ(w.t_module_wind_id.Visible(), c.window_id) << where;
          if (std::string(c.block) == "STAB") {
            EXPECT_EQ(w.module_bsize.Enabled(), c.size_enabled) << where;
            EXPECT_EQ(w.frame_buffsize.Left == w.frame_table_oper.Left, c.size_moved) << where;
          }
        })
        .Do("hint", [] { P().com_hint.UserClick(); })
        .Answer(vbOK, c.hint)
        .Do("cancel", [] { P().com_cancel.UserClick(); });
  }
  user.Do("back", [] { project_files::gVsClientKind = "VB"; });
  Start(user);
}

// The properties (both tabs) and a field's attributes of a maintenance and
// a selection module as each kind of project presents them: nothing shown
// without a size, beyond its frame or over another control.
TEST_F(ModuleFormsTest, EveryKindOfProjectHasTheFieldsPlaced) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::vector<std::string> bad;
  auto look = [&bad](const std::string& where) {
    return [&bad, where] {
      for (const std::string& b : Misplaced(*forms::ActiveForm())) bad.push_back(where + ": " + b);
    };
  };
  struct Module {
    const char *name, *block;
  };
  for (const std::string kind : {"ClientAndServer", "ClientOnly", "ServerOnly"})
    for (const Module m : {Module{"CUSTMAS", "MTAB"}, Module{"CUSTLST", "STAB"}}) {
      const std::string where = kind + " " + m.name;
      const bool mtab = std::string(m.block) == "MTAB";
      user.Do(kind, [kind] { design::gVsProjectType = kind; })
          .Do("properties", Properties(m.name, m.block))
          .Check(look(where + " properties"))
          .Do("documentation", [] { P().tab_dmprop.UserSelect(2); })
          .Check([] { EXPECT_TRUE(P().frame_doc.Visible()); })
          .Check(look(where + " documentation"))
          .Do("cancel", [] { P().com_cancel.UserClick(); })
          .Do("field", Field(m.name, m.block, "CUSTOMER", "CUSTOMER_ID"))
          .Check(look(where + " field"))
          .Do("cancel", [mtab] { (mtab ? F().com_cancel : F().com_cancel_st).UserClick(); });
    }
  Start(user);
  EXPECT_EQ(bad, std::vector<std::string>{});
}

}  // namespace
}  // namespace wizards::testing
