// The Dictionary menu's New items: each opens an empty maintenance form of
// its kind on its own, in the first free instance slot.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/maintenance_form.h"
#include "design/builder/dict_domains/domain_forms.h"
#include "design/builder/dict_lists/combo_box_form.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/views/view_form.h"
#include "platform/forms/runtime.h"

namespace mainwindow::testing {
namespace {

namespace forms = platform::forms;
using DictionaryNewItemsTest = MainWindowTest;

TEST_F(DictionaryNewItemsTest, EachItemOpensItsOwnFormOnItsOwn) {
  struct Case {
    const char* item;
    appservices::MaintenanceFamily& family;
    const char* form;
    const char* caption;
  };
  // The table, domain, format and combo box windows are full forms with
  // tests of their own.
  const Case cases[] = {{"vwtma_m_item", views::vwtma_mB(), "vwtma_mB", "Maintain View"}};
  forms::ScriptedUser user;
  StartSteps(user);
  user.Check([&] {
    appservices::gVsProject = "ORDERS";
    appservices::gVsCurrTable = "CUSTOMER  ";
  });
  for (const Case& c : cases) {
    user.Menu(frame->M("dictionary_menu"))
        .Check([&] {
          EXPECT_TRUE(frame->M(c.item).Enabled()) << c.item;
          appservices::gVsSkipFieldCheck = "N";
          appservices::gVsFieldCheck = "Y";
        })
        .Menu(frame->M(c.item))
        .Check([&] {
          auto shown = c.family.Instances();
          ASSERT_EQ(shown.size(), 1u) << c.item;
          appservices::MaintenanceForm& f = *shown[0];
          EXPECT_EQ(f.name(), c.form);
          EXPECT_EQ(f.mdi_parent(), frame.get());
          EXPECT_EQ(f.Caption, std::string(c.caption) + " (1) CUSTOMER");
          EXPECT_TRUE(f.Visible());
          EXPECT_EQ(frame->ActiveForm(), &f);
          EXPECT_TRUE(f.Cleared());
          EXPECT_EQ(appservices::gVsFieldCheck, "N");
          EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y");
        });
  }
  Start(user);
}

TEST_F(DictionaryNewItemsTest, AClosedInstanceFreesItsSlot) {
  auto& views = views::vwtma_mB();
  auto captions = [&] {
    std::vector<std::string> out;
    for (auto* f : views.Instances()) out.push_back(f->Caption);
    return out;
  };
  forms::ScriptedUser user;
  StartSteps(user);
  user.Check([&] { appservices::gVsProject = "ORDERS"; })
      .Menu(frame->M("vwtma_m_item"))
      .Menu(frame->M("vwtma_m_item"))
      .Check([&] {
        EXPECT_EQ(captions(), (std::vector<std::string>{"Maintain View (1)", "Maintain View (2)"}));
        views.Instances()[0]->com_close.UserClick();
        EXPECT_EQ(captions(), std::vector<std::string>{"Maintain View (2)"});
      })
      .Menu(frame->M("vwtma_m_item"))
      .Menu(frame->M("vwtma_m_item"))
      .Check([&] {
        EXPECT_EQ(captions(), (std::vector<std::string>{"Maintain View (1)", "Maintain View (2)",
                                                        "Maintain View (3)"}));
      });
  Start(user);
}

}  // namespace
}  // namespace mainwindow::testing
