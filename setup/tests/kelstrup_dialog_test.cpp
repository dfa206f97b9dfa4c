// The data-source dialogs, reached as the ODBC administrator reaches them:
// SQLConfigDataSource with the administrator's window. This program carries
// the form run time and exports it, so the library's dialogs run on it.
#include <dlfcn.h>

#include <cstdint>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"
#include "setup/dsn_dialogs.h"
#include "setup/tests/kelstrup_fixture.h"

namespace setup::kelstrup {
namespace {

namespace forms = platform::forms;
using fixture::Attributes;
using fixture::FileText;

ConfigureDlg& Dlg() {
  ConfigureDlg* d = OpenConfigureDialog();
  if (!d) throw forms::ScriptFailure("dialog 100 is not open");
  return *d;
}
GlobalOptionsDlg& Options() {
  GlobalOptionsDlg* d = OpenGlobalOptionsDialog();
  if (!d) throw forms::ScriptFailure("dialog 150 is not open");
  return *d;
}

const char kOverwrite[] = "Data source Sales already exists.\nOverwrite?";
const char kGlobal[] =
    "This step will set new values for all data sources using \"ODBC Over QBX\". Do you wish to continue?";

class DialogTest : public fixture::KelstrupTest {
 protected:
  void SetUp() override {
    KelstrupTest::SetUp();
    forms::ResetRuntime();
    admin_ = std::make_unique<forms::Form>("Administrator");
    admin_->Show();
  }
  void TearDown() override {
    admin_.reset();
    forms::ResetRuntime();
  }
  void* Window() const { return reinterpret_cast<void*>(static_cast<std::intptr_t>(admin_->hWnd())); }
  // Runs the request with the dialog over the administrator's window,
  // acting the user's steps.
  bool Run(forms::ScriptedUser& user, int request, const std::string& attributes) {
    bool result = false;
    user.Run([&] { result = Config(Window(), request, attributes); });
    return result;
  }
  static forms::ScriptedUser& Set(forms::ScriptedUser& user, forms::TextBox& (*field)(), std::string text) {
    return user.Do("set field", [field, text] { field().SetText(text); });
  }
  static forms::ScriptedUser& Press(forms::ScriptedUser& user, forms::CommandButton& (*button)()) {
    return user.Do("click", [button] { button().UserClick(); });
  }
  std::unique_ptr<forms::Form> admin_;
};

forms::TextBox& NameField() { return Dlg().name_edit; }
forms::TextBox& FacilityField() { return Dlg().facility_edit; }
forms::TextBox& DescField() { return Dlg().desc_edit; }
forms::CommandButton& OkButton() { return Dlg().ok; }
forms::CommandButton& CancelButton() { return Dlg().cancel; }
forms::CommandButton& GlobalButton() { return Dlg().global_options; }
forms::CommandButton& OptionsOk() { return Options().ok; }

TEST_F(DialogTest, NewDataSourceShowsTheDefaultsAndStoresOnOk) {
  forms::ScriptedUser user{forms::kManualClock};
  user.Check([] {
    EXPECT_EQ(Dlg().Caption, "ODBC Over QBX Setup");
    EXPECT_EQ(Dlg().name_edit.Text(), "");
    EXPECT_EQ(Dlg().desc_edit.Text(), "ODBC Over QBX");
    EXPECT_EQ(Dlg().facility_edit.Text(), "QBX$DEFAULT_FACILITY");
    EXPECT_EQ(Dlg().server_edit.Text(), "0");
    EXPECT_EQ(Dlg().translator_label.Caption, "");
    EXPECT_FALSE(Dlg().ok.Enabled());  // no name yet
    EXPECT_FALSE(Dlg().password_edit.Enabled());
    EXPECT_EQ(Dlg().name_edit.MaxLength, 32);
  });
  Set(user, NameField, "Sales").Check([] { EXPECT_TRUE(Dlg().ok.Enabled()); });
  Set(user, FacilityField, "").Check([] { EXPECT_FALSE(Dlg().ok.Enabled()); });
  Set(user, FacilityField, "F").Check([] { EXPECT_TRUE(Dlg().ok.Enabled()); });
  Set(user, NameField, "").Check([] { EXPECT_FALSE(Dlg().ok.Enabled()); });
  Set(user, NameField, "Sales");
  Press(user, OkButton);
  ASSERT_TRUE(Run(user, ODBC_ADD_DSN, Attributes({})));
  EXPECT_EQ(Key("Sales", "Driver"), "ODBC Over QBX");
  EXPECT_EQ(Key("Sales", "Description"), "ODBC Over QBX");
  EXPECT_EQ(Key("Sales", "Facility"), "F");
  EXPECT_EQ(Key("Sales", "Server"), "0");
  // With a window every key is written, the empty ones too; the translator
  // keys of an empty translator are deleted.
  EXPECT_EQ(Key("Sales", "UserName"), "");
  EXPECT_EQ(Key("Sales", "Access"), "");
  EXPECT_EQ(Key("Sales", "TranslationName"), std::nullopt);
  EXPECT_EQ(Key("Sales", "Password"), std::nullopt);
}

// Dialog 100 is owned by the caller's window, dialog 150 by dialog 100; a
// window that is none of this run time's owns nothing.
TEST_F(DialogTest, TheCallersWindowOwnsTheDialogAndTheDialogItsOptions) {
  {
    forms::ScriptedUser user{forms::kManualClock};
    user.Check([this] { EXPECT_EQ(Dlg().OwnerForm(), admin_.get()); });
    Press(user, GlobalButton);
    user.Answer(forms::vbYes, kGlobal).Check([] { EXPECT_EQ(Options().OwnerForm(), &Dlg()); });
    Press(user, [] () -> forms::CommandButton& { return Options().cancel; });
    Press(user, CancelButton);
    EXPECT_FALSE(Run(user, ODBC_ADD_DSN, Attributes({"DSN=Sales"})));
  }
  {
    forms::ScriptedUser user{forms::kManualClock};
    user.Check([] { EXPECT_EQ(Dlg().OwnerForm(), nullptr); });
    Press(user, CancelButton);
    user.Run([] { EXPECT_FALSE(Config(reinterpret_cast<void*>(std::intptr_t{0x2a00001}), ODBC_ADD_DSN,
                                      Attributes({"DSN=Sales"}))); });
  }
}

// A person works the dialog by keys: the first focus is the name field, Tab
// walks the fields in their order past the disabled password, each label's
// access key reaches its field, a field takes no more than its limit, Enter
// is OK.
TEST_F(DialogTest, TheDialogIsWorkedByKeys) {
  struct Field {
    int key;
    forms::TextBox& (*field)();
    int limit;
  };
  const Field fields[] = {
      {'N', [] () -> forms::TextBox& { return Dlg().name_edit; }, 32},
      {'D', [] () -> forms::TextBox& { return Dlg().desc_edit; }, 80},
      {'U', [] () -> forms::TextBox& { return Dlg().user_edit; }, 32},
      {'F', [] () -> forms::TextBox& { return Dlg().facility_edit; }, 31},
      {'A', [] () -> forms::TextBox& { return Dlg().access_edit; }, 31},
      {'S', [] () -> forms::TextBox& { return Dlg().server_edit; }, 10},
  };
  forms::ScriptedUser user{forms::kManualClock};
  user.Check([] { EXPECT_EQ(Dlg().ActiveControl(), &Dlg().name_edit); });
  // Without a name OK is disabled, and Enter does not press it.
  user.Enter().Check([] { EXPECT_NE(OpenConfigureDialog(), nullptr); });
  std::vector<forms::Control*> walked;
  for (int i = 0; i < 6; ++i) user.Tab().Check([&walked] { walked.push_back(Dlg().ActiveControl()); });
  user.Check([&walked] {
    const std::vector<forms::Control*> expected = {&Dlg().desc_edit,   &Dlg().user_edit, &Dlg().facility_edit,
                                                   &Dlg().access_edit, &Dlg().server_edit, &Dlg().select};
    EXPECT_EQ(walked, expected);
  });
  for (const Field& f : fields) {
    user.Do("empty the field", [f] { f.field().SetText(""); });
    user.Key(f.key, forms::vbAltMask).Check([f] { EXPECT_EQ(Dlg().ActiveControl(), &f.field()); });
    user.Type(std::string(static_cast<size_t>(f.limit) + 5, 'q')).Check([f] {
      EXPECT_EQ(f.field().Text(), std::string(static_cast<size_t>(f.limit), 'q')) << f.field().DisplayName();
    });
  }
  user.Enter();
  ASSERT_TRUE(Run(user, ODBC_ADD_DSN, Attributes({})));
  const std::string name(32, 'q');
  EXPECT_EQ(Key(name, "Description"), std::string(80, 'q'));
  EXPECT_EQ(Key(name, "Server"), std::string(10, 'q'));

  // Opened for the data source Default, the first focus is the description.
  forms::ScriptedUser again{forms::kManualClock};
  again.Check([] { EXPECT_EQ(Dlg().ActiveControl(), &Dlg().desc_edit); });
  again.Escape();
  EXPECT_FALSE(Run(again, ODBC_ADD_DSN, Attributes({"DSN=Default"})));
}

// A supplied value longer than 255 characters is told before the dialog
// opens, and the dialog shows its first 255.
TEST_F(DialogTest, AValueCutTo255CharactersIsToldBeforeTheDialog) {
  forms::ScriptedUser user{forms::kManualClock};
  user.Answer(forms::vbOK,
              "The value of Description is longer than 255 characters: only its first 255 characters are kept.");
  user.Check([] { EXPECT_EQ(Dlg().desc_edit.Text(), std::string(255, 'd')); });
  Press(user, OkButton);
  ASSERT_TRUE(Run(user, ODBC_ADD_DSN, Attributes({"DSN=Sales", "Description=" + std::string(300, 'd')})));
  EXPECT_EQ(Key("Sales", "Description"), std::string(255, 'd'));
}

TEST_F(DialogTest, ChangeShowsTheStoredKeysAndSuppliedAttributesWin) {
  ASSERT_TRUE(Config(nullptr, ODBC_ADD_DSN,
                     Attributes({"DSN=Sales", "Description=Orders", "Facility=FAC", "Server=5", "UID=ann",
                                 "TranslationName=T", "TranslationDLL=t.so", "TranslationOption=3"})));
  forms::ScriptedUser user{forms::kManualClock};
  user.Check([] {
    EXPECT_EQ(Dlg().name_edit.Text(), "Sales");
    EXPECT_EQ(Dlg().desc_edit.Text(), "Orders");
    EXPECT_EQ(Dlg().facility_edit.Text(), "FAC");
    EXPECT_EQ(Dlg().server_edit.Text(), "9");  // supplied by the caller
    EXPECT_EQ(Dlg().user_edit.Text(), "ann");
    EXPECT_EQ(Dlg().translator_label.Caption, "T");
  });
  Set(user, DescField, "New");
  // The platform's installer offers no translator chooser (its
  // SQLGetTranslator answers false): Select leaves the translator as it was.
  user.Do("click select", [] { Dlg().select.UserClick(); }).Check([] {
    EXPECT_EQ(Dlg().translator_label.Caption, "T");
  });
  Press(user, OkButton);
  ASSERT_TRUE(Run(user, ODBC_CONFIG_DSN, Attributes({"DSN=Sales", "Server=9"})));
  EXPECT_EQ(Key("Sales", "TranslationName"), "T");
  EXPECT_EQ(Key("Sales", "Description"), "New");
  EXPECT_EQ(Key("Sales", "Server"), "9");
  EXPECT_EQ(Key("Sales", "TranslationDLL"), "t.so");
  EXPECT_EQ(Key("Sales", "TranslationOption"), "3");

  // Opened again at once, it shows what was just stored.
  forms::ScriptedUser again{forms::kManualClock};
  again.Check([] { EXPECT_EQ(Dlg().desc_edit.Text(), "New"); });
  Press(again, CancelButton);
  EXPECT_FALSE(Run(again, ODBC_CONFIG_DSN, Attributes({"DSN=Sales"})));
}

TEST_F(DialogTest, CancelLeavesOdbcIniAsItWas) {
  ASSERT_TRUE(Config(nullptr, ODBC_ADD_DSN, Attributes({"DSN=Sales", "Description=Orders"})));
  const std::string before = FileText(OdbcIni());
  forms::ScriptedUser user{forms::kManualClock};
  Set(user, DescField, "Changed");
  Press(user, CancelButton);
  EXPECT_FALSE(Run(user, ODBC_CONFIG_DSN, Attributes({"DSN=Sales"})));
  EXPECT_EQ(FileText(OdbcIni()), before);

  // The close box is Cancel too.
  forms::ScriptedUser closing{forms::kManualClock};
  closing.Do("close box", [] { Dlg().Close(); });
  EXPECT_FALSE(Run(closing, ODBC_CONFIG_DSN, Attributes({"DSN=Sales"})));
  EXPECT_EQ(FileText(OdbcIni()), before);
}

// OK closes the dialog whatever the store answered; the call then reports
// a store that failed.
TEST_F(DialogTest, AFailedStoreAnswersFalseAndWritesNothing) {
  ASSERT_TRUE(Config(nullptr, ODBC_ADD_DSN, Attributes({"DSN=Sales", "Description=Orders"})));
  const std::string before = FileText(OdbcIni());
  {
    forms::ScriptedUser user{forms::kManualClock};
    Set(user, NameField, "9Sales");
    Press(user, OkButton);
    user.AnswerStartingWith(forms::vbOK, "'9Sales' cannot be used as a data source name.");
    EXPECT_FALSE(Run(user, ODBC_ADD_DSN, Attributes({})));
    EXPECT_EQ(OpenConfigureDialog(), nullptr);
    EXPECT_EQ(forms::GetJournal().boxes().back().title, "ZYQ Driver (ODBC Over QBX) Setup");
  }
  {
    forms::ScriptedUser user{forms::kManualClock};
    Set(user, DescField, "Replaced");
    Press(user, OkButton);
    user.Answer(forms::vbNo, kOverwrite);
    EXPECT_FALSE(Run(user, ODBC_ADD_DSN, Attributes({"DSN=Sales"})));
  }
  EXPECT_EQ(FileText(OdbcIni()), before);
  {
    forms::ScriptedUser user{forms::kManualClock};
    Set(user, DescField, "Replaced");
    Press(user, OkButton);
    user.Answer(forms::vbYes, kOverwrite);
    EXPECT_TRUE(Run(user, ODBC_ADD_DSN, Attributes({"DSN=Sales"})));
  }
  EXPECT_EQ(Key("Sales", "Description"), "Replaced");
}

TEST_F(DialogTest, RenamesRemoveTheOldNameOnlyOnAChange) {
  ASSERT_TRUE(Config(nullptr, ODBC_ADD_DSN, Attributes({"DSN=Sales", "Description=s", "Facility=F"})));
  {
    // A change to another name moves the data source.
    forms::ScriptedUser user{forms::kManualClock};
    Set(user, NameField, "Orders");
    Press(user, OkButton);
    ASSERT_TRUE(Run(user, ODBC_CONFIG_DSN, Attributes({"DSN=Sales"})));
    EXPECT_EQ(Key("Orders", "Description"), "s");
    EXPECT_THAT(Keys("Sales"), ::testing::IsEmpty());
  }
  {
    // A change of case only removes nothing.
    forms::ScriptedUser user{forms::kManualClock};
    Set(user, NameField, "ORDERS");
    Press(user, OkButton);
    ASSERT_TRUE(Run(user, ODBC_CONFIG_DSN, Attributes({"DSN=Orders"})));
    EXPECT_EQ(Key("Orders", "Description"), "s");
  }
  {
    // An add proposed under an existing name and stored under another
    // leaves the existing data source alone.
    forms::ScriptedUser user{forms::kManualClock};
    Set(user, NameField, "Fresh");
    Press(user, OkButton);
    ASSERT_TRUE(Run(user, ODBC_ADD_DSN, Attributes({"DSN=Orders"})));
    EXPECT_EQ(Key("Fresh", "Driver"), "ODBC Over QBX");
    EXPECT_EQ(Key("Orders", "Description"), "s");
  }
}

TEST_F(DialogTest, TheDefaultDataSourceKeepsItsName) {
  forms::ScriptedUser user{forms::kManualClock};
  user.Check([] {
    EXPECT_FALSE(Dlg().name_edit.Enabled());
    EXPECT_EQ(Dlg().name_edit.Text(), "");
    EXPECT_TRUE(Dlg().ok.Enabled());
  });
  Press(user, OkButton);
  ASSERT_TRUE(Run(user, ODBC_ADD_DSN, Attributes({"DSN=deFAULT"})));
  EXPECT_EQ(Key("Default", "Facility"), "QBX$DEFAULT_FACILITY");
}

TEST_F(DialogTest, GlobalOptionsAskFirstAndWriteTheDriverSection) {
  const std::string before = FileText(OdbcInstIni());
  {
    forms::ScriptedUser user{forms::kManualClock};
    Press(user, GlobalButton);
    user.Answer(forms::vbNo, kGlobal).Check([] { EXPECT_EQ(OpenGlobalOptionsDialog(), nullptr); });
    Press(user, CancelButton);
    EXPECT_FALSE(Run(user, ODBC_ADD_DSN, Attributes({"DSN=Sales"})));
    EXPECT_EQ(FileText(OdbcInstIni()), before);
  }
  {
    // No router library with the channel interface: 2000, 2000 and 6.
    forms::ScriptedUser user{forms::kManualClock};
    Press(user, GlobalButton);
    user.Answer(forms::vbYes, kGlobal).Check([] {
      EXPECT_EQ(Options().Caption, "Global QBX Setup Options");
      EXPECT_EQ(Options().wbuf_edit.Text(), "2000");
      EXPECT_EQ(Options().rbuf_edit.Text(), "2000");
      EXPECT_EQ(Options().cache_edit.Text(), "6");
      EXPECT_EQ(Options().encode_edit.Text(), "");
      EXPECT_EQ(Options().authorize.Value(), forms::vbUnchecked);
      EXPECT_FALSE(Options().browse.Enabled());
    });
    user.Do("edit", [] {
      Options().rbuf_edit.SetText("4096");
      Options().authorize.UserClick();
    });
    Press(user, OptionsOk);
    user.Check([] { EXPECT_EQ(OpenGlobalOptionsDialog(), nullptr); });
    Press(user, CancelButton);  // dialog 150 wrote at once, Cancel here changes nothing
    EXPECT_FALSE(Run(user, ODBC_ADD_DSN, Attributes({"DSN=Sales"})));
  }
  EXPECT_EQ(DriverKey("WBufSize"), "2000");
  EXPECT_EQ(DriverKey("RBufSize"), "4096");
  EXPECT_EQ(DriverKey("UserBufferKB"), "6");
  EXPECT_EQ(DriverKey("Encode"), std::nullopt);
  EXPECT_EQ(DriverKey("Authorize"), "True");
  EXPECT_EQ(DriverKey("Asynchronous"), "True");
  EXPECT_TRUE(DriverKey("Setup").has_value());
}

// The question before the driver-wide options is a Yes/No box with the
// stop icon under its own caption; the options dialog is worked by keys:
// each field takes ten characters, Alt+A turns the check box, Enter is OK.
TEST_F(DialogTest, TheGlobalOptionsAreWorkedByKeys) {
  struct Field {
    int key;
    forms::TextBox& (*field)();
    const char* stored;
  };
  const Field fields[] = {
      {'S', [] () -> forms::TextBox& { return Options().wbuf_edit; }, "WBufSize"},
      {'R', [] () -> forms::TextBox& { return Options().rbuf_edit; }, "RBufSize"},
      {'C', [] () -> forms::TextBox& { return Options().cache_edit; }, "UserBufferKB"},
      {'E', [] () -> forms::TextBox& { return Options().encode_edit; }, "Encode"},
  };
  forms::ScriptedUser user{forms::kManualClock};
  Press(user, GlobalButton);
  user.Answer(forms::vbYes, kGlobal).Check([] {
    const forms::BoxRecord& box = forms::GetJournal().boxes().back();
    EXPECT_EQ(box.title, "Global Settings for QBX");
    EXPECT_EQ(box.buttons, forms::vbYesNo | forms::vbCritical);
    EXPECT_EQ(Options().ActiveControl(), &Options().wbuf_edit);
  });
  for (const Field& f : fields) {
    user.Do("empty the field", [f] { f.field().SetText(""); });
    user.Key(f.key, forms::vbAltMask).Check([f] { EXPECT_EQ(Options().ActiveControl(), &f.field()); });
    user.Type("12345678901234");
  }
  user.Key('A', forms::vbAltMask).Check([] { EXPECT_EQ(Options().authorize.Value(), forms::vbChecked); });
  user.Key('A', forms::vbAltMask).Key('A', forms::vbAltMask);
  user.Enter().Check([] { EXPECT_EQ(OpenGlobalOptionsDialog(), nullptr); });
  user.Escape();
  EXPECT_FALSE(Run(user, ODBC_ADD_DSN, Attributes({"DSN=Sales"})));
  for (const Field& f : fields) EXPECT_EQ(DriverKey(f.stored), "1234567890") << f.stored;
  EXPECT_EQ(DriverKey("Authorize"), "True");
}

TEST_F(DialogTest, AuthorizeReadsOnlyTheWholeWordsAsTrue) {
  struct Case {
    const char* stored;
    int shown;
  };
  for (Case c : {Case{"on", forms::vbChecked}, Case{"YES", forms::vbChecked}, Case{"1", forms::vbChecked},
                 Case{"True", forms::vbChecked}, Case{"2", forms::vbUnchecked}, Case{"false", forms::vbUnchecked},
                 Case{"Tru", forms::vbUnchecked}, Case{"yess", forms::vbUnchecked}}) {
    SetDriverKey("Authorize", c.stored);
    SetDriverKey("Asynchronous", "False");
    forms::ScriptedUser user{forms::kManualClock};
    Press(user, GlobalButton);
    user.Answer(forms::vbYes, kGlobal).Check([c] { EXPECT_EQ(Options().authorize.Value(), c.shown) << c.stored; });
    user.Do("empty WBufSize", [] { Options().wbuf_edit.SetText(""); });
    Press(user, OptionsOk);
    Press(user, CancelButton);
    Run(user, ODBC_ADD_DSN, Attributes({"DSN=Sales"}));
    EXPECT_EQ(DriverKey("Authorize"), c.shown == forms::vbChecked ? "True" : "False") << c.stored;
    EXPECT_EQ(DriverKey("Asynchronous"), "False");
    EXPECT_EQ(DriverKey("WBufSize"), std::nullopt);  // an empty field writes nothing
  }
}

TEST_F(DialogTest, RemoveShowsNothingEvenWithAWindow) {
  ASSERT_TRUE(Config(nullptr, ODBC_ADD_DSN, Attributes({"DSN=Sales", "Description=s"})));
  forms::ScriptedUser user{forms::kManualClock};  // no step: any dialog or box would fail the run
  EXPECT_TRUE(Run(user, ODBC_REMOVE_DSN, Attributes({"DSN=Sales"})));
  EXPECT_THAT(Keys("Sales"), ::testing::IsEmpty());
  EXPECT_TRUE(forms::GetJournal().boxes().empty());
}

TEST_F(DialogTest, HelpOpensTheDriversHelpFile) {
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("click help", [] { Dlg().help.UserClick(); });
  Press(user, CancelButton);
  Run(user, ODBC_ADD_DSN, Attributes({"DSN=Sales"}));
  EXPECT_THAT(forms::GetJournal().Texts(forms::JournalKind::Help), ::testing::ElementsAre("merodix.hlp 1000"));
}

// The router library is looked up by its name as a loaded library would be:
// one with the channel interface raises the buffer defaults.
TEST_F(DialogTest, BufferDefaultsFollowTheRouterLibrary) {
  struct Case {
    const char* library;
    const char* wbuf;
    const char* cache;
  };
  for (Case c : {Case{PROBE_V3_ZENTRIX, "3000", "9"}, Case{PROBE_V2_ZENTRIX, "2000", "6"}}) {
    void* loaded = dlopen(c.library, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(loaded, nullptr) << dlerror();
    forms::ScriptedUser user{forms::kManualClock};
    Press(user, GlobalButton);
    user.Answer(forms::vbYes, kGlobal).Check([c] {
      EXPECT_EQ(Options().wbuf_edit.Text(), c.wbuf) << c.library;
      EXPECT_EQ(Options().rbuf_edit.Text(), c.wbuf) << c.library;
      EXPECT_EQ(Options().cache_edit.Text(), c.cache) << c.library;
    });
    user.Do("cancel", [] { Options().cancel.UserClick(); });
    Press(user, CancelButton);
    Run(user, ODBC_ADD_DSN, Attributes({"DSN=Sales"}));
    dlclose(loaded);
  }
  EXPECT_EQ(DriverKey("WBufSize"), std::nullopt);  // Cancel wrote nothing
}

TEST(CenterDialog, StaysOnTheScreen) {
  forms::ResetRuntime();
  forms::Form owner("Owner"), dialog("Dialog");
  dialog.Width = 4000;
  dialog.Height = 3000;
  owner.Move(1000, 1000, 6000, 5000);
  _CenterDialog(dialog, &owner);
  EXPECT_EQ(dialog.Left, 1000 + (6000 - 4000) / 2);
  EXPECT_EQ(dialog.Top, 1000 + (5000 - 3000) / 2);
  // An owner at the right edge of the screen: flush with that edge.
  owner.Move(forms::Screen().Width - 1000, -2000, 2000, 1000);
  _CenterDialog(dialog, &owner);
  EXPECT_EQ(dialog.Left, forms::Screen().Width - 4000);
  EXPECT_EQ(dialog.Top, 0);
  forms::ResetRuntime();
}

}  // namespace
}  // namespace setup::kelstrup
