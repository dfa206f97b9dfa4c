// Steps shared by the tests of the two design-module windows and their
// documentation windows.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/find/finders.h"
#include "design/builder/mtab/design_module_form.h"
#include "platform/forms/form.h"
#include "platform/forms/user.h"

namespace mtab::testing {

// A new module keyed in the window `form` gives, its documentation window
// opened and Find Table pressed there with row 2 chosen: the table comes
// back to the module's DATA (as `data_table_name` reads it), the
// documentation window is enabled and active again, and the module window
// shows the table once the documentation is left. The record is undone and
// the window closed at the end.
inline platform::forms::ScriptedUser& FindTableFromTheDocumentation(
    platform::forms::ScriptedUser& user, std::function<DesignModuleForm&()> form, std::function<DocWindow&()> doc,
    std::function<std::string()> mode, std::function<std::string()> data_table_name,
    std::function<void()> select_key) {
  auto finder = []() -> find::FindWindow* { return find::Finder("tabfi")->window.get(); };
  return user.Do("key", [form] { form().bas__module_name.SetFocus(); })
      .Do("select", select_key)
      .Type("NEWONE")
      .Tab()
      .Check([mode] { ASSERT_EQ(mode(), "INSERT"); })
      .Do("documentation", [form] { form().com_ext_1_alt.UserClick(); })
      .Do("a pressable button",
          [doc] {
            appservices::FuncEnabled(1) = "Y";
            doc().func[0]->SetEnabled(true);
            doc().func[0]->SetVisible(true);
          })
      .Do("find table", [doc] { doc().func[0]->UserClick(); })
      .Check([finder] { EXPECT_EQ(finder()->grd_stab.TextMatrix(2, 1), "CUSTOMER"); })
      .Do("choose row 2", [finder] { finder()->grd_stab.SetRow(2); })
      .Do("OK", [finder] { finder()->com_return_value.UserClick(); })
      .Check([doc, data_table_name] {
        EXPECT_EQ(data_table_name(), "CUSTOMER");
        EXPECT_TRUE(doc().Enabled());
        EXPECT_EQ(platform::forms::ActiveForm(), &doc());
      })
      .Do("leave the documentation", [doc] { doc().com_ok.UserClick(); })
      .Check([form] {
        EXPECT_EQ(platform::forms::ActiveForm(), &form());
        EXPECT_EQ(form().bas__table_name.Text(), "CUSTOMER");
      })
      .Do("undo", [form] { form().com_undo.UserClick(); })
      .Do("close", [form] { form().com_close.UserClick(); });
}

}  // namespace mtab::testing
