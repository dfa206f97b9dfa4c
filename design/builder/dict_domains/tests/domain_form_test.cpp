// The domain window in the running builder on KIVROD, opened from the
// Dictionary menu and driven by the scripted user.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dict_domains/domain_forms.h"
#include "design/builder/dict_domains/tests/form_fixture.h"
#include "design/builder/find/finders.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace dict_domains::testing {
namespace {

namespace forms = platform::forms;
using forms::vbOK;
using forms::vbNo;
using forms::vbYes;
using design::testing::Dbms;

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

using DomainFormDbmsTest = OnEachDbms<DomainFormTest>;

// A date domain on the demo's format LND: checked field by field, saved,
// found again, changed; its deletion refused while a column uses it.
TEST_P(DomainFormDbmsTest, CreatesADomainOnAFormatAndRefusesToDeleteItInUse) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([] { appservices::gVsProject = "RENTAL"; })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Check([&] {
        EXPECT_EQ(Form().Caption, "Maintain Domain[ 1]");
        // The format page labels its two codes only: each chosen format's
        // description and string stand beside its code without a label.
        std::vector<std::string> labels;
        for (forms::Control* c : Form().Controls())
          if (c->container() == &Form().ext1_frame && dynamic_cast<forms::Label*>(c))
            labels.push_back(static_cast<forms::Label*>(c)->Caption);
        EXPECT_EQ(labels, (std::vector<std::string>{"Input Format:", "Output Format:"}));
        ASSERT_TRUE(Form().Icon);
        EXPECT_EQ(Form().Icon->name, "img_min_dict");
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
      .Do("formats page", [&] { Form().tab_attributes.UserSelect(1); })
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().bas__format_code); })
      .Type("qqq")
      .Do("output format", Focus(&DomainForm::bas__format_code_out))
      .Answer(vbOK, "Format does not exist.")
      .Check([&] { EXPECT_EQ(Form().bas__format_code.Text(), ""); })
      .Type("lnd")
      .Do("output format", Focus(&DomainForm::bas__format_code_out))
      .Check([&] { EXPECT_EQ(Form().SR01_description.Text(), "Long Date"); })
      // A date domain needs both formats.
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Date requires global output format.")
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__data_type);
        EXPECT_EQ(Form().tab_attributes.Tab(), 0);
        EXPECT_EQ(State().FormMode, "INSERT");
      })
      .Do("formats page", [&] { Form().tab_attributes.UserSelect(1); })
      .Do("output format", Focus(&DomainForm::bas__format_code_out))
      .Type("crn")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "The predefined numeric ControlPanel formats are not allowed (GNN/CRN/FXN/STN/PCN/SCN).")
      .Check([&] {
        EXPECT_EQ(Form().bas__format_code_out.Text(), "");
        EXPECT_EQ(Form().tloc_description.Text(), "");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__format_code_out);
      })
      // The emptied format stays empty when the other format's check shows
      // the record again.
      .Do("input format", Focus(&DomainForm::bas__format_code))
      .Do("output format", Focus(&DomainForm::bas__format_code_out))
      .Check([&] {
        EXPECT_EQ(Form().bas__format_code_out.Text(), "");
        EXPECT_EQ(Form().tloc_description.Text(), "");
        EXPECT_EQ(Form().tloc_format_string.Text(), "");
        EXPECT_EQ(Form().SR01_description.Text(), "Long Date");
      })
      .Type("lnd")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(BranchRefreshes("DOMAINS"), 1);
        EXPECT_EQ(Query("SELECT format_code_out FROM qvd_libdef_gl_fields WHERE domain_name = 'MY_DATE'"),
                  std::vector<std::string>{"LND"});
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
      .Check([&] {
        EXPECT_EQ(Form().bas__domain_name.Text(), "DEFAULT_DATE");
        // A date domain: no decimals and no sign.
        EXPECT_FALSE(Form().bas__decimals.Enabled());
        EXPECT_FALSE(Form().bas__neg_pos.Enabled());
        EXPECT_FALSE(Form().tab_attributes.TabEnabled(1));
      })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__domain_name.Text(), "MY_DATE");
        EXPECT_EQ(Form().SR01_description.Text(), "Long Date");
      })
      .Enter()
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_TRUE(Form().tab_attributes.TabEnabled(1));
        EXPECT_FALSE(Form().bas__dom_name_long.Enabled());
      })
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
        EXPECT_EQ(BranchRefreshes("DOMAINS"), 3);
        EXPECT_EQ(Form().bas__domain_name.Text(), "MY_DATE");
        EXPECT_FALSE(Form().tab_attributes.TabEnabled(1));
        EXPECT_TRUE(Form().bas__dom_name_long.Enabled());
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}


// A numeric domain: the page of formats and the fields follow the data
// type; only the six predefined formats are taken; a reserved word as name
// is only a warning; a check-box domain is forced to its values and saved
// with the check-box format.
// A stored upper-case flag ticks or clears the box; a flag stored empty
// leaves the box as the record before left it.
TEST_P(DomainFormDbmsTest, AnEmptyUpperCaseFlagLeavesTheBoxAsItWas) {
  std::vector<std::string> names;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([&] {
        appservices::gVsProject = "RENTAL";
        names = Query("SELECT domain_name FROM qvd_libdef_gl_fields ORDER BY domain_name");
        ASSERT_GE(names.size(), 3u);
        OtherUser("UPDATE qvd_libdef_gl_fields SET upcase = 'Y' WHERE domain_name = '" + names[0] + "'");
        OtherUser("UPDATE qvd_libdef_gl_fields SET upcase = '' WHERE domain_name = '" + names[1] + "'");
        OtherUser("UPDATE qvd_libdef_gl_fields SET upcase = 'N' WHERE domain_name = '" + names[2] + "'");
      })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Do("first", [&] { Form().com_first.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__domain_name.Text(), names[0]);
        EXPECT_EQ(domma_ms_GetBufferValue("DATA", "qvd_libdef_gl_fields", "upcase", 0), "-1");
        EXPECT_EQ(Form().bas__upcase.Value(), 1);
      })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__domain_name.Text(), names[1]);
        EXPECT_EQ(platform::Trim(domma_ms_GetBufferValue("DATA", "qvd_libdef_gl_fields", "upcase", 0)), "");
        EXPECT_EQ(Form().bas__upcase.Value(), 1);
      })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__domain_name.Text(), names[2]);
        EXPECT_EQ(domma_ms_GetBufferValue("DATA", "qvd_libdef_gl_fields", "upcase", 0), "0");
        EXPECT_EQ(Form().bas__upcase.Value(), 0);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The window takes its size and place from its hidden markers; the browse
// buttons lie on top, the key below them and the pages below the key; the
// hidden extension buttons carry their captions.
TEST_F(DomainFormTest, TheMarkersSizeAndPlaceTheWindowAndTheBrowseButtonsLieOnTop) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([] { appservices::gVsProject = "RENTAL"; })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Check([&] {
        DomainForm& f = Form();
        const forms::Control* wh = f.Find("shape_size_wh");
        const forms::Control* tl = f.Find("shape_size_tl");
        EXPECT_EQ(f.Find("shape_size_wh_alt"), nullptr);
        for (const char* m : {"shape_size_wh", "shape_size_tl", "shape_size_tl_called"}) {
          EXPECT_NE(f.Find(m), nullptr) << m;
          if (f.Find(m)) EXPECT_FALSE(f.Find(m)->Visible()) << m;
        }
        if (wh && tl) {
          EXPECT_EQ(f.ScaleWidth(), wh->Width);
          EXPECT_EQ(f.ScaleHeight(), wh->Top);
          EXPECT_EQ(f.Left, tl->Left);
          EXPECT_EQ(f.Top, tl->Top - wh->Top);
        }
        const forms::Control& browse = *f.Find("pan_browse");
        const forms::Control& key = *f.Find("key_frame");
        EXPECT_LE(browse.Top + browse.Height, key.Top);
        EXPECT_LE(key.Top + key.Height, f.tab_attributes.Top);
        EXPECT_LE(f.tab_attributes.Top + f.tab_attributes.Height, f.pan_comm.Top);
        EXPECT_LE(f.pan_comm.Top + f.pan_comm.Height, f.ScaleHeight());
        for (int i = 2; i <= 8; ++i) {
          const auto* b = dynamic_cast<const forms::CommandButton*>(f.Find("com_ext_" + std::to_string(i)));
          ASSERT_NE(b, nullptr) << i;
          EXPECT_EQ(b->Caption, "EF" + std::to_string(i));
        }
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A record read is shown field by field in the window's own order.
TEST_F(DomainFormTest, ARecordIsShownFieldByFieldInOrder) {
  std::vector<std::string> shown;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([&] {
        appservices::gVsProject = "RENTAL";
        OtherUser("UPDATE qvd_libdef_gl_fields SET upcase = 'Y', dom_name_long = 'A_LONGER_NAME_OF_IT', neg_pos = 'P', "
                  "justification = 'R', char_input = '7', char_stored = '9', decimals = '2'");
      })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Check([&] {
        DomainForm& f = Form();
        const std::pair<forms::Control*, forms::Event<>*> watched[] = {
            {&f.bas__description, &f.bas__description.Change},
            {&f.bas__data_type, &f.bas__data_type.Change},
            {&f.bas__char_input, &f.bas__char_input.Change},
            {&f.bas__decimals, &f.bas__decimals.Change},
            {&f.bas__neg_pos, &f.bas__neg_pos.Change},
            {&f.bas__justification, &f.bas__justification.Change},
            {&f.bas__upcase, &f.bas__upcase.Click},
            {&f.bas__storage_type, &f.bas__storage_type.Change},
            {&f.bas__char_stored, &f.bas__char_stored.Change},
            {&f.bas__dom_name_long, &f.bas__dom_name_long.Change},
            {&f.bas__format_code, &f.bas__format_code.Change},
            {&f.bas__format_code_out, &f.bas__format_code_out.Change}};
        for (const auto& [control, event] : watched) {
          const std::string name = control->name();
          *event += [&shown, name] {
            if (shown.empty() || shown.back() != name) shown.push_back(name);
          };
        }
      })
      .Do("first", [&] { Form().com_first.UserClick(); })
      .Check([&] {
        const std::vector<std::string> order = {"bas__description", "bas__data_type",   "bas__char_input",
                                                "bas__decimals",    "bas__neg_pos",      "bas__justification",
                                                "bas__upcase",      "bas__storage_type", "bas__char_stored",
                                                "bas__dom_name_long", "bas__format_code",  "bas__format_code_out"};
        // The record differs from the empty window in these at least.
        for (const char* n : {"bas__description", "bas__upcase", "bas__char_stored", "bas__dom_name_long"})
          EXPECT_NE(std::find(shown.begin(), shown.end(), n), shown.end()) << n;
        std::vector<std::string> expected;
        for (const std::string& n : order)
          if (std::find(shown.begin(), shown.end(), n) != shown.end()) expected.push_back(n);
        EXPECT_EQ(shown, expected);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

TEST_P(DomainFormDbmsTest, TheFieldsFollowTheDataTypeAndTheCheckBox) {
  std::string reserved;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("a reserved word", [&] {
        const auto words = Query("SELECT reserved_word FROM qvd_system_res_words ORDER BY reserved_word");
        if (words.empty()) OtherUser("INSERT INTO qvd_system_res_words (reserved_word) VALUES ('ORDER')");
        reserved = words.empty() ? "ORDER" : words.front();
        appservices::gVsProject = "RENTAL";
      })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Do("name", [&] { Form().bas__domain_name.SetText(reserved); })
      .Tab()
      .Answer(vbOK, "Avoid Reserved Word as Domain Name.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(domma_ms_GetBufferValue("VALID", "qvd_libdef_gl_fields", "domain_name", 0), "Y");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__description);
        EXPECT_FALSE(Form().bas__decimals.Enabled());
        EXPECT_TRUE(Form().bas__upcase.Enabled());
        EXPECT_FALSE(Form().tab_attributes.TabEnabled(1));
        EXPECT_FALSE(Form().com_delete.Enabled());
      })
      .Do("key", [&] { Form().bas__domain_name.SetFocus(); })
      .Do("name", [&] { Form().bas__domain_name.SetText("AMOUNT2"); })
      .Tab()
      .Do("data type", Focus(&DomainForm::bas__data_type))
      .Do("N", [&] { Form().bas__data_type.SetText("n"); })
      .Check([&] { EXPECT_EQ(Form().bas__data_type.Text(), "N"); })
      .Do("store type", Focus(&DomainForm::bas__storage_type))
      .Check([&] {
        EXPECT_TRUE(Form().bas__decimals.Enabled());
        EXPECT_TRUE(Form().bas__neg_pos.Enabled());
        EXPECT_FALSE(Form().bas__upcase.Enabled());
        EXPECT_TRUE(Form().tab_attributes.TabEnabled(1));
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Datatype 'N' requires Store Type 'I' (Integer) or 'F' (Floating).")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().bas__storage_type); })
      .Do("I", [&] { Form().bas__storage_type.SetText("I"); })
      .Do("stored", Focus(&DomainForm::bas__char_stored))
      .Do("08", [&] { Form().bas__char_stored.SetText("08"); })
      .Do("decimals", Focus(&DomainForm::bas__decimals))
      .Answer(vbOK, "Store Type 'I' requires storage characters '2' (Word), '4' (Longword) or '8' (Quadword).")
      .Do("4", [&] { Form().bas__char_stored.SetText("4"); })
      .Do("formats page", [&] { Form().tab_attributes.UserSelect(1); })
      .Type("lnd")
      .Do("output format", Focus(&DomainForm::bas__format_code_out))
      .Answer(vbOK, "Only predefined numeric ControlPanel formats allowed (GNN/CRN/FXN/STN/PCN/SCN).")
      .Check([&] {
        EXPECT_EQ(Form().bas__format_code.Text(), "");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__format_code);
        EXPECT_EQ(domma_ms_GetBufferValue("VALID", "qvd_libdef_gl_fields", "format_code", 0), "N");
      })
      // A new record is checked as last taken in: the refused code is
      // refused once more, and leaves the record with it.
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Only predefined numeric ControlPanel formats allowed (GNN/CRN/FXN/STN/PCN/SCN).")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(Form().bas__format_code.Text(), "");
        EXPECT_EQ(domma_ms_GetBufferValue("DATA", "qvd_libdef_gl_fields", "format_code", 0), "");
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Query("SELECT storage_type FROM qvd_libdef_gl_fields WHERE domain_name = 'AMOUNT2'"),
                  std::vector<std::string>{"I"});
        EXPECT_EQ(Query("SELECT format_code FROM qvd_libdef_gl_fields WHERE domain_name = 'AMOUNT2'"),
                  std::vector<std::string>{""});
      })
      // A check box: the values forced and locked, the check-box format
      // given at the save.
      .Do("key", [&] { Form().bas__domain_name.SetText("YES_NO2"); })
      .Tab()
      .Do("check box", [&] { Form().tloc_chkbox_fld.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__data_type.Text(), "A");
        EXPECT_EQ(Form().bas__char_stored.Text(), "1");
        EXPECT_EQ(Form().bas__neg_pos.Text(), "P");
        EXPECT_FALSE(Form().bas__data_type.Enabled());
        EXPECT_FALSE(Form().bas__upcase.Enabled());
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT format_code_out FROM qvd_libdef_gl_fields WHERE domain_name = 'YES_NO2'"),
                  std::vector<std::string>{"###"});
        EXPECT_EQ(Query("SELECT format_code FROM qvd_libdef_gl_format WHERE format_code = '###'"),
                  std::vector<std::string>{"###"});
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A new domain's VALID entries are those its defaults give: the formats are
// not marked. A browse disables by the data type shown alone: a check-box
// domain of type "A" leaves Uppercase as it was.
TEST_F(DomainFormTest, ANewDomainAndABrowseSetOnlyWhatTheirRulesSay) {
  const char* kValid = "qvd_libdef_gl_fields";
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([] { appservices::gVsProject = "RENTAL"; })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Type("zzz_yes_no")
      .Tab()
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        for (const char* c : {"format_code", "format_code_out"})
          EXPECT_EQ(domma_ms_GetBufferValue("VALID", kValid, c, 0), "") << c;
        EXPECT_EQ(domma_ms_GetBufferValue("VALID", kValid, "char_input", 0), "Y");
      })
      .Do("check box", [&] { Form().tloc_chkbox_fld.UserClick(); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] { EXPECT_EQ(State().FormMode, "SHOW"); })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Check([&] { EXPECT_TRUE(Form().bas__upcase.Enabled()); })
      .Do("last", [&] { Form().com_last.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__domain_name.Text(), "ZZZ_YES_NO");
        EXPECT_EQ(Form().tloc_chkbox_fld.Value(), 1);
        EXPECT_FALSE(Form().bas__decimals.Enabled());
        EXPECT_FALSE(Form().bas__neg_pos.Enabled());
        EXPECT_TRUE(Form().bas__upcase.Enabled());
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A changed storage of a domain in use asks first: No saves nothing, Yes
// saves and carries the storage into the prototype columns.
TEST_F(DomainFormTest, AChangedStorageIsSavedOnlyAfterTheWarning) {
  std::string domain, stored, bigger;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("a domain in use", [&] {
        OtherUser(
            "INSERT INTO qvd_libdef_gl_fields (domain_name, description, format_code, data_type, char_input, "
            "decimals, neg_pos, storage_type, upcase, justification, char_stored, format_code_out, dom_name_long, "
            "unit_stored, char_set_info, char_set_decf, unit_stor_decf, byte_char, byte_char_decf, latest_update) "
            "SELECT 'CODE4', 'Code', '', 'A', 4, 0, 'P', 'A', 'N', 'L', 4, '', '', unit_stored, char_set_info, "
            "char_set_decf, unit_stor_decf, byte_char, byte_char_decf, latest_update FROM qvd_libdef_gl_fields "
            "WHERE domain_name = 'TOGGLE'");
        OtherUser("UPDATE qvd_libdef_fields SET domain_name = 'CODE4', storage_type = 'A', char_stored = 4 "
                  "WHERE table_name = 'COMPANY' AND column_name = 'CO_AGREE_DATE'");
        domain = "CODE4";
        stored = "4";
        bigger = "9";
        appservices::gVsProject = "RENTAL";
      })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Do("name", [&] { Form().bas__domain_name.SetText(domain); })
      .Enter()
      .Check([&] { EXPECT_EQ(State().FormMode, "UPDATE"); })
      .Do("stored", Focus(&DomainForm::bas__char_stored))
      .Do("longer", [&] { Form().bas__char_stored.SetText(bigger); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .AnswerStartingWith(forms::vbNo, "The Design Database currently in use is:\r\n\r\n")
      .Check([&] {
        const std::string& prompt = forms::GetJournal().boxes().back().prompt;
        EXPECT_NE(prompt.find("\r\n\r\nNote that this database does not support ALTER of a column.\r\n"
                              "Modifying a domain can have an impact on columns in many different tables.\r\n"
                              "If you proceed, you will loose prototyping data for all affected columns (DROP "
                              "COLUMN and ADD COLUMN will be performed).\r\n\r\nContinue?"),
                  std::string::npos)
            << prompt;
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Query("SELECT char_stored FROM qvd_libdef_gl_fields WHERE domain_name = '" + domain + "'"),
                  std::vector<std::string>{stored});
        EXPECT_EQ(BranchRefreshes("DOMAINS"), 0);
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .AnswerStartingWith(forms::vbYes, "The Design Database currently in use is:")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Query("SELECT char_stored FROM qvd_libdef_gl_fields WHERE domain_name = '" + domain + "'"),
                  std::vector<std::string>{bigger});
        EXPECT_EQ(Query("SELECT DISTINCT char_stored FROM qvd_libdef_fields WHERE domain_name = '" + domain + "'"),
                  std::vector<std::string>{bigger});
        EXPECT_EQ(BranchRefreshes("DOMAINS"), 1);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A new date domain checks its formats as they were last taken in, then
// takes the fields in: a format emptied on the screen since then is refused
// by the new record's own message, and nothing is written.
TEST_F(DomainFormTest, ANewDateDomainWhoseFormatWasEmptiedSinceIsRefusedAsANewRecord) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([] { appservices::gVsProject = "RENTAL"; })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Type("my_day")
      .Tab()
      .Type("Day")
      .Do("data type", Focus(&DomainForm::bas__data_type))
      .Do("D", [&] { Form().bas__data_type.SetText("D"); })
      .Do("store type", Focus(&DomainForm::bas__storage_type))
      .Do("T", [&] { Form().bas__storage_type.SetText("T"); })
      .Do("stored", Focus(&DomainForm::bas__char_stored))
      .Do("8", [&] { Form().bas__char_stored.SetText("8"); })
      .Do("formats page", [&] { Form().tab_attributes.UserSelect(1); })
      .Type("lnd")
      .Do("output format", Focus(&DomainForm::bas__format_code_out))
      .Type("lnd")
      .Do("input format", Focus(&DomainForm::bas__format_code))
      .Check([&] { EXPECT_EQ(domma_ms_GetBufferValue("DATA", "qvd_libdef_gl_fields", "format_code_out", 0), "LND"); })
      .Do("output format", Focus(&DomainForm::bas__format_code_out))
      .Do("emptied", [&] { Form().bas__format_code_out.SetText(""); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Check fields with database validations for valid input")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(domma_ms_GetBufferValue("DATA", "qvd_libdef_gl_fields", "format_code_out", 0), "");
        EXPECT_TRUE(Query("SELECT domain_name FROM qvd_libdef_gl_fields WHERE domain_name = 'MY_DAY'").empty());
        EXPECT_EQ(BranchRefreshes("DOMAINS"), 0);
      })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .AnswerStartingWith(vbYes, "");
  Start(user);
}

// The "..." of each format opens Find Format, whose OK hands the chosen code
// into that format alone; Reserved Words only shows the words; the popup
// menu offers the buttons of the focused field.
TEST_P(DomainFormDbmsTest, TheFindersHandTheChosenFormatBack) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([] { appservices::gVsProject = "RENTAL"; })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Type("default_date")
      .Enter()
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        // The command row is shown: only the twins in it are enabled.
        EXPECT_EQ(appservices::gVsCommandButtonsMtab, "Y");
        for (const char* c : {"com_helpF1", "com_delete", "com_save", "com_close", "com_func_4_alt", "com_ext_1_alt"})
          EXPECT_EQ(Form().Find(c)->container(), Form().Find("pan_comm_2")) << c;
        EXPECT_TRUE(Form().com_func_4_alt.Enabled());
        EXPECT_FALSE(Form().Func(4).Enabled());
        EXPECT_TRUE(Form().com_ext_1_alt.Enabled());
        EXPECT_FALSE(Form().com_ext_1().Enabled());
      })
      .Do("formats page", [&] { Form().tab_attributes.UserSelect(1); })
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__format_code);
        EXPECT_TRUE(Form().Func(1).Enabled());
        EXPECT_FALSE(Form().Func(3).Enabled());
      })
      .Do("right press", [&] { Form().ext1_frame.MouseDown.Invoke(forms::vbRightButton, 0, 0, 0); })
      .ChoosePopup("nothing",
                   [&](forms::MenuItem&) -> forms::MenuItem* {
                     EXPECT_TRUE(frame->M("mtab_popup_com_func_1").Visible());
                     EXPECT_EQ(frame->M("mtab_popup_com_func_1").Caption, "...               ");
                     EXPECT_FALSE(frame->M("mtab_popup_com_func_3").Visible());
                     EXPECT_TRUE(frame->M("mtab_popup_com_func_4").Visible());
                     EXPECT_EQ(frame->M("mtab_popup_com_func_4").Caption, "Reserved Words... ");
                     EXPECT_FALSE(frame->M("mtab_popup_com_ext_1").Visible());
                     return nullptr;
                   })
      .Do("input format", Focus(&DomainForm::bas__format_code))
      .Do("...", [&] { Form().Func(1).UserClick(); })
      .Check([&] { EXPECT_FALSE(Form().Enabled()); })
      .Do("choose LND", [&] {
        find::FindWindow& w = *find::Finder("fmtfi")->window;
        for (int row = 1; row < w.grd_stab.Rows(); ++row)
          if (w.grd_stab.TextMatrix(row, 1) == "LND") w.grd_stab.SetRow(row);
      })
      .Do("OK", [&] { find::Finder("fmtfi")->window->com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_TRUE(Form().Enabled());
        EXPECT_EQ(Form().bas__format_code.Text(), "LND");
        EXPECT_EQ(Form().SR01_description.Text(), "Long Date");
        EXPECT_EQ(Form().bas__format_code_out.Text(), "SHD");
        // The stored codes were made before the read, which turned them
        // back: DATA ends with the box's value.
        EXPECT_EQ(domma_ms_GetBufferValue("DATA", "qvd_libdef_gl_fields", "upcase", 0),
                  Form().bas__upcase.Value() == 1 ? "-1" : "0");
      })
      // Cancel takes nothing.
      .Do("output format", Focus(&DomainForm::bas__format_code_out))
      .Do("...", [&] { Form().Func(3).UserClick(); })
      .Escape()
      .Check([&] {
        EXPECT_TRUE(Form().Enabled());
        EXPECT_EQ(Form().bas__format_code_out.Text(), "SHD");
        EXPECT_EQ(Form().bas__format_code.Text(), "LND");
      })
      .Do("Reserved Words", [&] { Form().com_func_4_alt.UserClick(); })
      .Check([&] { EXPECT_FALSE(Form().Enabled()); })
      .Escape()
      .Check([&] {
        EXPECT_TRUE(Form().Enabled());
        EXPECT_EQ(Form().bas__format_code.Text(), "LND");
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT format_code FROM qvd_libdef_gl_fields WHERE domain_name = 'DEFAULT_DATE'"),
                  std::vector<std::string>{"LND"});
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// Opening another dictionary window skips the leaving check of the field
// that loses the focus to it: no refusal, and the field is not marked;
// whether the window comes from the Dictionary menu or from the explorer's
// call.
TEST_F(DomainFormTest, OpeningAnotherWindowSkipsTheCheckOfTheFieldLeft) {
  const std::vector<std::pair<const char*, std::function<void(forms::ScriptedUser&)>>> openers = {
      {"menu",
       [this](forms::ScriptedUser& u) { u.Menu(frame->M("dictionary_menu")).Menu(frame->M("fmtma_m_item")); }},
      {"explorer", [this](forms::ScriptedUser& u) {
         u.Do("explorer's new format", [this] {
           appservices::CallingContext context{"NAVIGATOR_NEW", 0, "WOLK_TOP_MENU", frame.get()};
           fmtma_ms_OpenForm(context);
         });
       }}};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([] { appservices::gVsProject = "RENTAL"; })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Type("my_dom")
      .Tab();
  for (const auto& [name, open] : openers) {
    user.Do("input", Focus(&DomainForm::bas__char_input)).Do("x", [&] { Form().bas__char_input.SetText("x"); });
    open(user);
    user.Check([&, name = name] {
          SCOPED_TRACE(name);
          ASSERT_FALSE(fmtma_ms().mVoForms.empty());
          EXPECT_EQ(forms::ActiveForm(), fmtma_ms().mVoForms.at(0).get());
          EXPECT_NE(domma_ms_GetBufferValue("VALID", "qvd_libdef_gl_fields", "char_input", 0), "N");
        })
        .Do("close format", [&] { fmtma_ms().mVoForms.at(0)->com_close.UserClick(); })
        .Check([&, name = name] {
          SCOPED_TRACE(name);
          EXPECT_EQ(forms::ActiveForm(), &Form());
          // The skipped check left the typed text.
          EXPECT_EQ(Form().bas__char_input.Text(), "x");
        });
  }
  // The main window's Undo skips the check of the text left.
  user.Menu(frame->M("edit_menu"))
      .Menu(frame->M("edit_com_undo"))
      .Check([&] { EXPECT_NE(Form().bas__char_input.Text(), "x"); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A checked field left by a way that skips its check keeps what was typed
// into it: a browse button reads on from the typed key, and a close by the
// button, the popup menu or the File menu asks before the edit is lost.
TEST_P(DomainFormDbmsTest, ALeaveThatSkipsTheCheckKeepsTheTypedText) {
  const std::string close_question = "Form: Maintain Domain[ 1].\n\nClose without saving your changes?";
  const std::vector<std::pair<const char*, std::function<void(forms::ScriptedUser&)>>> closers = {
      {"Close button", [&](forms::ScriptedUser& u) { u.Do("close", [&] { Form().com_close.UserClick(); }); }},
      {"popup menu",
       [&](forms::ScriptedUser& u) {
         u.Do("right press", [&] { Form().attr_frame.MouseDown.Invoke(forms::vbRightButton, 0, 0, 0); })
             .ChoosePopup("Close Window", [&](forms::MenuItem&) {
           return &frame->M("mtab_popup_com_close");
         });
       }},
      {"File menu", [&](forms::ScriptedUser& u) { u.Menu(frame->M("file_menu")).Menu(frame->M("file_com_close")); }}};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::string after;
  user.Check([] { appservices::gVsProject = "RENTAL"; })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Check([&] {
        const auto later = Query(
            "SELECT domain_name FROM qvd_libdef_gl_fields WHERE domain_name > 'DEFAULT_DATE' ORDER BY domain_name");
        ASSERT_FALSE(later.empty());
        after = later.front();
      })
      .Type("default_date")
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__domain_name.Text(), after);
        EXPECT_EQ(State().FormMode, "SHOW");
      })
      .Do("key", Focus(&DomainForm::bas__domain_name))
      .Do("default_date", [&] { Form().bas__domain_name.SetText("DEFAULT_DATE"); })
      .Tab()
      .Check([&] { ASSERT_EQ(State().FormMode, "UPDATE"); });
  for (const auto& [name, close] : closers) {
    user.Do("input", Focus(&DomainForm::bas__char_input))
        .Do("select", [&] {
          Form().bas__char_input.SetSelStart(0);
          Form().bas__char_input.SetSelLength(99);
        })
        .Type("12");
    close(user);
    user.Answer(vbNo, close_question).Check([&, name = name] {
      SCOPED_TRACE(name);
      EXPECT_EQ(Form().bas__char_input.Text(), "12");
      EXPECT_NE(domma_ms_GetBufferValue("VALID", "qvd_libdef_gl_fields", "char_input", 0), "N");
      EXPECT_TRUE(State().InUse);
    });
  }
  user.Do("undo", [&] { Form().com_undo.UserClick(); })
      .Check([&] { EXPECT_NE(Form().bas__char_input.Text(), "12"); })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .Check([&] { EXPECT_FALSE(State().InUse); });
  Start(user);
}

// The where-used check of a delete goes through the middleware switch: an
// unknown middleware fails it with its message, and a middleware that ran
// no check ("OTHER", the status still that of the record's read) answers
// that the domain is in use; nothing is deleted either way.
TEST_F(DomainFormTest, TheWhereUsedCheckFailsWithAnUnknownMiddleware) {
  struct Case {
    const char* middleware;
    const char* message;
    const char* status;
  };
  const Case cases[] = {
      {"OTHER", "Deletion of domain DEFAULT_DATE is not allowed.\n\nDomain found in table  on column .",
       appservices::kIoSuccess},
      {"BOGUS", "Call to ChkDel failed\r\nUNKNOWN MIDDLEWARE: BOGUS", "UNEXP_ERROR"},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([] { appservices::gVsProject = "RENTAL"; })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Type("default_date")
      .Enter()
      .Check([&] { EXPECT_EQ(State().FormMode, "UPDATE"); });
  for (const Case& c : cases)
    user.Do(std::string("middleware ") + c.middleware, [&c] { appservices::gVsMiddleware = c.middleware; })
        .Do("delete", [&] { Form().com_delete.UserClick(); })
        .Answer(vbYes, "Delete record?")
        .Answer(vbOK, c.message)
        .Check([&] {
          EXPECT_EQ(design::gVsIoStatus, c.status) << c.middleware;
          EXPECT_EQ(State().FormMode, "UPDATE");
          EXPECT_EQ(Query("SELECT domain_name FROM qvd_libdef_gl_fields WHERE domain_name = 'DEFAULT_DATE'"),
                    std::vector<std::string>{"DEFAULT_DATE"});
        });
  user.Do("close", [&] {
    appservices::gVsMiddleware = "ODBC";
    Form().com_close.UserClick();
  });
  Start(user);
  appservices::gVsMiddleware = "ODBC";
}

// A valid data type left sets up the format page, its buttons and the main
// window's popup command of the page.
TEST_F(DomainFormTest, TheDataTypeSetsUpTheFormatPageAndItsPopupCommand) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([] { appservices::gVsProject = "RENTAL"; })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Type("my_kind")
      .Tab();
  for (const char* type : {"N", "A", "D"}) {
    const bool formats = std::string(type) != "A";
    user.Do("data type", Focus(&DomainForm::bas__data_type))
        .Do(type, [&, type] { Form().bas__data_type.SetText(type); })
        .Do("input", Focus(&DomainForm::bas__char_input))
        .Check([&, type, formats] {
          SCOPED_TRACE(type);
          EXPECT_EQ(Form().tab_attributes.TabEnabled(1), formats);
          EXPECT_EQ(Form().com_ext_1_alt.Enabled(), formats);
          EXPECT_FALSE(Form().com_ext_1().Enabled());
          EXPECT_EQ(frame->M("mtab_popup_com_ext_1").Enabled(), formats);
        });
  }
  user.Do("undo", [&] { Form().com_undo.UserClick(); }).Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The number and format checks on leaving, case by case: a signed count is
// a number, and one of 0 or less asks for a count; a format code of blanks
// is looked up (an empty one is not). A refused text is put back.
// Every field check leaves the skip flag set unless a field took the focus
// meanwhile.
TEST_F(DomainFormTest, FieldChecksLeaveTheSkipFlagSet) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto skip = [](const std::string& expected) {
    return [expected] { EXPECT_EQ(appservices::gVsSkipFieldCheck, expected); };
  };
  user.Check([] { appservices::gVsProject = "RENTAL"; })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Type("my_dom")
      .Tab()
      .Do("input", Focus(&DomainForm::bas__char_input))
      .Check(skip("N"))
      .Do("left for the Close button", [&] { Form().com_close.SetFocus(); })
      .Check(skip("Y"))
      .Do("input", Focus(&DomainForm::bas__char_input))
      .Do("left for the next field", Focus(&DomainForm::bas__char_stored))
      .Check(skip("N"))
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

TEST_F(DomainFormTest, NumberAndFormatChecksTellEachRefusal) {
  struct Case {
    forms::TextBox DomainForm::*field;
    const char* column;
    const char* text;
    const char* message;  // empty: passes
  };
  const Case cases[] = {
      {&DomainForm::bas__char_input, "char_input", "-1", "Enter number of input characters."},
      {&DomainForm::bas__char_input, "char_input", "+0", "Enter number of input characters."},
      {&DomainForm::bas__char_input, "char_input", "0", "Enter number of input characters."},
      {&DomainForm::bas__char_input, "char_input", "x", "Invalid numeric data"},
      {&DomainForm::bas__char_input, "char_input", "", "Invalid numeric data"},
      {&DomainForm::bas__char_input, "char_input", "+7", ""},
      {&DomainForm::bas__char_input, "char_input", "12", ""},
      {&DomainForm::bas__char_stored, "char_stored", "-1", "Enter number of storage characters."},
      {&DomainForm::bas__char_stored, "char_stored", "+0", "Enter number of storage characters."},
      {&DomainForm::bas__char_stored, "char_stored", "4", ""},
      {&DomainForm::bas__format_code, "format_code", "   ", "Format does not exist."},
      {&DomainForm::bas__format_code, "format_code", "", ""},
      {&DomainForm::bas__format_code, "format_code", "GNN", ""},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([] { appservices::gVsProject = "RENTAL"; })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("domma_m_item"))
      .Type("my_count")
      .Tab()
      // A numeric domain, stored as an integer: its format page is open.
      .Do("data type", Focus(&DomainForm::bas__data_type))
      .Do("N", [&] { Form().bas__data_type.SetText("N"); })
      .Do("store type", Focus(&DomainForm::bas__storage_type))
      .Do("I", [&] { Form().bas__storage_type.SetText("I"); })
      .Do("stored", Focus(&DomainForm::bas__char_stored))
      .Do("2", [&] { Form().bas__char_stored.SetText("2"); })
      .Do("description", Focus(&DomainForm::bas__description));
  std::string before;
  for (const Case& c : cases) {
    const std::string trace = std::string(c.column) + " '" + c.text + "'";
    user.Do("page", [&, c] {
          Form().tab_attributes.UserSelect(c.field == &DomainForm::bas__format_code ? 1 : 0);
        })
        .Do("field", Focus(c.field))
        .Do(trace, [&, c] {
          before = (Form().*c.field).Text();
          (Form().*c.field).SetText(c.text);
        })
        .Do("leave", [&, c] {
          (c.field == &DomainForm::bas__format_code ? Form().bas__format_code_out : Form().bas__description)
              .SetFocus();
        });
    if (*c.message) user.Answer(vbOK, c.message);
    user.Check([&, c, trace] {
      SCOPED_TRACE(trace);
      const bool refused = *c.message != 0;
      EXPECT_EQ(domma_ms_GetBufferValue("VALID", "qvd_libdef_gl_fields", c.column, 0), refused ? "N" : "Y");
      EXPECT_EQ((Form().*c.field).Text(), refused ? before : std::string(c.text));
      if (refused) EXPECT_EQ(forms::ActiveControl(), &(Form().*c.field));
    });
  }
  user.Do("undo", [&] { Form().com_undo.UserClick(); }).Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

INSTANTIATE_TEST_SUITE_P(Dbms, DomainFormDbmsTest, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres), design::testing::DbmsName);

}  // namespace
}  // namespace dict_domains::testing
