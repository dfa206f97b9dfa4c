// The import's table selection at the user's hand: the field help each
// grid sets when it takes the focus.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/dbaccess/structure_file.h"
#include "design/utility/dbobjects/import_forms.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"

namespace {

namespace forms = platform::forms;

struct FieldHelp {
  std::string field, check, line1, line2, line3, line4, line5, line6, line7, label;
  const forms::Control* focus;
  bool operator==(const FieldHelp&) const = default;
};

FieldHelp Current() {
  using namespace appservices;
  return {gVsCurrField, gVsFieldCheck, gVsHelpText1, gVsHelpText2, gVsHelpText3, gVsHelpText4, gVsHelpText5,
          gVsHelpText6, gVsHelpText7, gVsHelpLabel, gVoFocusField};
}

TEST(ImportSelection, EachGridSetsItsFieldHelpWhenItTakesTheFocus) {
  forms::ResetRuntime();
  design::gVtImportTableCatalog.assign(1, design::CatalogRow{});
  for (const char* t : {"alpha", "beta"}) {
    design::CatalogRow row;
    row[1] = t;
    design::gVtImportTableCatalog.push_back(row);
  }
  appservices::gVsHelpText2 = appservices::gVsHelpText7 = "left over";
  dbobjects::ImpseBB select;
  const FieldHelp avail{"impse_bf_grd_avail",
                        "N",
                        "Available tables in database.",
                        "",
                        "Click a row to select a table.",
                        "",
                        "Doubleclick to move the table to the included list.",
                        "",
                        "",
                        "List of Available Tables",
                        &select.grd_avail};
  const FieldHelp incl{"impse_bf_grd_incl",
                       "N",
                       "Tables selected for import.",
                       "",
                       "Click a row to select a table.",
                       "",
                       "Doubleclick to move the table to the available tables list.",
                       "",
                       "",
                       "List of Included Tables",
                       &select.grd_incl};
  forms::ScriptedUser user{forms::kManualClock};
  user.Click(select.grd_incl)
      .Check([&] { EXPECT_EQ(Current(), incl); })
      .Click(select.grd_avail)
      .Check([&] { EXPECT_EQ(Current(), avail); })
      .Click(select.com_cancel);
  user.Run([&] { select.Show(forms::vbModal); });
  design::gVtImportTableCatalog.assign(1, design::CatalogRow{});
}

}  // namespace
