// The domain window in the running builder on KIVROD, opened from the
// Dictionary menu and driven by the scripted user.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dict_domains/domain_forms.h"
#include "design/builder/dict_domains/tests/form_fixture.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace dict_domains::testing {
namespace {

namespace forms = platform::forms;
using forms::vbOK;
using forms::vbYes;

class DomainFormTest : public DictFormTest {
 protected:
  DomainForm& Form() { return static_cast<DomainForm&>(*domma_ms().mVoForms.at(0)); }
  const appservices::FormInstanceState& State() { return domma_ms().State(0); }
  // Gives a field of the window the focus, as a click into it does.
  template <typename Field>
  std::function<void()> Focus(Field DomainForm::*field) {
    return [this, field] { (Form().*field).SetFocus(); };
  }
};

// A date domain on the demo's format LND: checked field by field, saved,
// found again, changed; its deletion refused while a column uses it.
TEST_F(DomainFormTest, CreatesADomainOnAFormatAndRefusesToDeleteItInUse) {
  forms::ScriptedUser user;
  StartSteps(user);
  user.Check([] { appservices::gVsProject = "RENTAL"; })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Check([&] {
        EXPECT_EQ(Form().Caption, "Maintain Domain[ 1]");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__domain_name);
      })
      .Type("my_date")
      .Tab()
      .Check([&] {
        EXPECT_EQ(Form().bas__domain_name.Text(), "MY_DATE");
        EXPECT_EQ(State().FormMode, "INSERT");
      })
      .Type("Order's date")
      .Do("data type", Focus(&DomainForm::bas__data_type))
      .Do("D", [&] { Form().bas__data_type.SetText("D"); })
      .Do("input", Focus(&DomainForm::bas__char_input))
      .Do("x", [&] { Form().bas__char_input.SetText("x"); })
      .Do("store type", Focus(&DomainForm::bas__storage_type))
      .Answer(vbOK, "Invalid numeric data")
      .Do("10", [&] { Form().bas__char_input.SetText("10"); })
      .Do("store type", Focus(&DomainForm::bas__storage_type))
      .Do("A", [&] { Form().bas__storage_type.SetText("A"); })
      .Do("stored", Focus(&DomainForm::bas__char_stored))
      .Answer(vbOK, "Datatype 'D' requires Store Type 'T'.")
      .Do("T", [&] { Form().bas__storage_type.SetText("T"); })
      .Do("stored", Focus(&DomainForm::bas__char_stored))
      .Do("8", [&] { Form().bas__char_stored.SetText("8"); })
      .Do("format", Focus(&DomainForm::bas__format_code))
      .Type("qqq")
      .Do("output format", Focus(&DomainForm::bas__format_code_out))
      .Answer(vbOK, "Format does not exist.")
      .Check([&] { EXPECT_EQ(Form().bas__format_code.Text(), ""); })
      .Type("lnd")
      .Do("output format", Focus(&DomainForm::bas__format_code_out))
      .Check([&] { EXPECT_EQ(Form().SR01_description.Text(), "Long Date"); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Query("SELECT format_code FROM qvd_libdef_gl_fields WHERE domain_name = 'MY_DATE'"),
                  std::vector<std::string>{"LND"});
        EXPECT_EQ(Query("SELECT description FROM qvd_libdef_gl_fields WHERE domain_name = 'MY_DATE'"),
                  std::vector<std::string>{"Order's date"});
        EXPECT_EQ(Query("SELECT char_stored FROM qvd_libdef_gl_fields WHERE domain_name = 'MY_DATE'"),
                  std::vector<std::string>{"8"});
        EXPECT_EQ(Query("SELECT upcase FROM qvd_libdef_gl_fields WHERE domain_name = 'MY_DATE'"),
                  std::vector<std::string>{"N"});
      })
      .Do("first", [&] { Form().com_first.UserClick(); })
      .Check([&] { EXPECT_EQ(Form().bas__domain_name.Text(), "DEFAULT_DATE"); })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__domain_name.Text(), "MY_DATE");
        EXPECT_EQ(Form().SR01_description.Text(), "Long Date");
      })
      .Enter()
      .Check([&] { EXPECT_EQ(State().FormMode, "UPDATE"); })
      .Do("upper case", [&] { Form().bas__upcase.SetValue(1); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT upcase FROM qvd_libdef_gl_fields WHERE domain_name = 'MY_DATE'"),
                  std::vector<std::string>{"Y"});
      })
      .Do("a column uses it", [&] {
        OtherUser("UPDATE qvd_libdef_fields SET domain_name = 'MY_DATE' WHERE column_name = 'CO_AGREE_DATE'");
      })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Answer(vbOK,
              "Deletion of domain MY_DATE is not allowed.\n\nDomain found in table COMPANY on column CO_AGREE_DATE.")
      .Check([&] {
        EXPECT_EQ(Query("SELECT domain_name FROM qvd_libdef_gl_fields WHERE domain_name = 'MY_DATE'"),
                  std::vector<std::string>{"MY_DATE"});
      })
      .Do("no column uses it", [&] {
        OtherUser("UPDATE qvd_libdef_fields SET domain_name = 'SHORT_DATE' WHERE column_name = 'CO_AGREE_DATE'");
      })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Check([&] {
        EXPECT_TRUE(Query("SELECT domain_name FROM qvd_libdef_gl_fields WHERE domain_name = 'MY_DATE'").empty());
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

}  // namespace
}  // namespace dict_domains::testing
