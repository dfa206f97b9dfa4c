#include "design/builder/appservices/grid_print.h"

#include <gtest/gtest.h>

#include "design/builder/appservices/tests/fixture.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/printer.h"
#include "platform/forms/user.h"

namespace appservices {
namespace {

namespace forms = platform::forms;

class FindForm : public forms::Form {
 public:
  forms::Frame frame{this, "frame_sel"};
  forms::Label t_tsel_name{this, "t_tsel_table_name"};
  forms::Panel3D pan_tsel_name{this, "Pan_tsel_table_name"};
  forms::TextBox tsel_name{this, "tsel_table_name"};
  forms::Grid grd_stab{this, "grd_stab"};
  FindForm() : Form("tabfi_sB") {
    Caption = "Find Table (Tables) [ 0]";
    t_tsel_name.Caption = "Table:";
    pan_tsel_name.AutoSize = 3;
    pan_tsel_name.Move(1000, 200, 2000, 300);
    tsel_name.SetContainer(&pan_tsel_name);
    tsel_name.SetText("CUST%");
    grd_stab.SetCols(3);
    for (int c = 0; c < 3; ++c) grd_stab.SetColWidth(c, 1500);
  }
  void Rows(int n) {
    grd_stab.SetRows(n + 1);
    grd_stab.SetTextMatrix(0, 1, "Name");
    for (int r = 1; r <= n; ++r) {
      grd_stab.SetTextMatrix(r, 0, std::to_string(r));
      grd_stab.SetTextMatrix(r, 1, "T" + std::to_string(r));
    }
  }
};

std::vector<std::string> Printed() {
  std::vector<std::string> out;
  for (const auto& op : forms::Printer().ops())
    if (op.kind == forms::PrinterOp::Print) out.push_back(op.text);
  return out;
}
int Pages() {
  int pages = 1;
  for (const auto& op : forms::Printer().ops())
    if (op.kind == forms::PrinterOp::NewPage) ++pages;
  return pages;
}
bool Has(const std::string& text) {
  auto p = Printed();
  return std::find(p.begin(), p.end(), text) != p.end();
}

class GridPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::ResetRuntime();
    testing::ResetGlobals();
  }
};

TEST_F(GridPrintTest, OnePageWithoutPageNumber) {
  FindForm form;
  form.Rows(3);
  form.grd_stab.SetTextMatrix(2, 2, std::string(40, 'W'));  // wider than its column
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("print", [&] { bldrPrintGrid(form); }).Input("5", "Columns to print?");
  user.Run();
  EXPECT_TRUE(Has("Tables"));
  EXPECT_TRUE(Has("Table:"));
  EXPECT_TRUE(Has("CUST%"));
  EXPECT_TRUE(Has("T3"));
  EXPECT_FALSE(Has(std::string(40, 'W')));
  EXPECT_FALSE(Has("Page 1"));
  EXPECT_EQ(Pages(), 1);
  EXPECT_EQ(forms::Printer().ops().back().kind, forms::PrinterOp::EndDoc);
}

TEST_F(GridPrintTest, PagesDownTheGridWithNumbers) {
  FindForm form;
  form.Rows(120);
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("print", [&] { bldrPrintGrid(form); })
      .Input("x", "Columns to print?")
      .Answer(forms::vbOK, "Enter a numeric value.")
      .Input("2", "Columns to print?");
  user.Run();
  EXPECT_GE(Pages(), 2);
  EXPECT_TRUE(Has("Page 1"));
  EXPECT_TRUE(Has("Page 2"));
  EXPECT_TRUE(Has("T120"));
  // The fixed row is repeated on every page.
  const auto printed = Printed();
  EXPECT_EQ(std::count(printed.begin(), printed.end(), "Name"), Pages());
}

// What counts as a number of columns: digits with a sign, a decimal point
// and an exponent, blanks around them; rounded half to even.
TEST_F(GridPrintTest, TheColumnCountIsANumberAsTyped) {
  struct Case {
    const char* answer;
    bool refused;       // "Enter a numeric value." and the question again
    const char* box;    // the start of the message that ends the print, if any
    int columns;        // columns printed, 0 for none
  };
  const Case cases[] = {
      {"nan", true, "", 0},
      {"inf", true, "", 0},
      {"-inf", true, "", 0},
      {"0x10", true, "", 0},
      {"1.2.3", true, "", 0},
      {"1e", true, "", 0},
      {".", true, "", 0},
      {"2.5", false, "", 2},
      {" 3 ", false, "", 3},
      {"+2", false, "", 2},
      {"25e-1", false, "", 2},
      {".9", false, "", 1},
      {"", false, "", 0},
      {"0", false, "", 0},
      {"-1", false, "Enter a positive number of columns.", 0},
      {"40000", false, "Unexpected error # 6 occurred: ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer '") + c.answer + "'");
    forms::ResetRuntime();
    testing::ResetGlobals();
    FindForm form;
    form.Rows(2);
    form.grd_stab.SetTextMatrix(1, 2, "C2");
    forms::ScriptedUser user{forms::kManualClock};
    user.Do("print", [&] { bldrPrintGrid(form); }).Input(c.answer, "Columns to print?");
    if (c.refused) user.Answer(forms::vbOK, "Enter a numeric value.").Input("", "Columns to print?");
    if (*c.box) user.AnswerStartingWith(forms::vbOK, c.box);
    user.Run();
    EXPECT_EQ(Has("T1"), c.columns >= 2);
    EXPECT_EQ(Has("C2"), c.columns >= 3);
    EXPECT_EQ(Has("1"), c.columns >= 1);
  }
}

TEST_F(GridPrintTest, BandsAcrossRepeatTheFixedColumn) {
  FindForm form;
  form.grd_stab.SetCols(6);
  for (int c = 0; c < 6; ++c) form.grd_stab.SetColWidth(c, 3000);
  form.Rows(100);
  for (int r = 1; r <= 100; ++r) form.grd_stab.SetTextMatrix(r, 5, "E" + std::to_string(r));
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("print", [&] { bldrPrintGrid(form); })
      .Input("6", "Columns to print?")
      .AnswerStartingWith(forms::vbOK, "The selected number of columns does not fit on one page!");
  user.Run();
  const auto printed = Printed();
  // Down the first band of columns first, then the next band.
  auto at = [&](const std::string& t) { return std::find(printed.begin(), printed.end(), t) - printed.begin(); };
  EXPECT_LT(at("T100"), at("E1"));
  EXPECT_TRUE(Has("E100"));
  // The row numbers of the fixed column stand on every band.
  // Three bands: columns 0-2, 0 3 4, 0 5.
  EXPECT_EQ(std::count(printed.begin(), printed.end(), "1"), 3);
  EXPECT_GE(Pages(), 4);
}

TEST_F(GridPrintTest, NothingPrinted) {
  FindForm form;
  form.Rows(2);
  forms::Panel3D extra(&form, "Pan_tsel_other");
  extra.AutoSize = 3;
  extra.Height = 300;
  forms::TextBox extra_text(&form, "tsel_other");
  forms::Panel3D extra2(&form, "Pan_tsel_x");
  forms::ScriptedUser user{forms::kManualClock};
  // Three text boxes and two panels that qualify: nothing to print.
  forms::TextBox third(&form, "tsel_third");
  user.Do("print", [&] { bldrPrintGrid(form); })
      .Answer(forms::vbOK, "Can not print.\rFound 3 textboxes and 2 panels.");
  user.Run();
  EXPECT_TRUE(forms::Printer().ops().empty());

  FindForm plain;
  user.Do("print", [&] { bldrPrintGrid(plain); }).CancelInput("Columns to print?");
  user.Do("print", [&] { bldrPrintGrid(plain); }).Input("0", "Columns to print?");
  user.Run();
  EXPECT_TRUE(forms::Printer().ops().empty());
}

TEST_F(GridPrintTest, PrinterFailure) {
  FindForm form;
  form.Rows(2);
  forms::Printer().FailWith = forms::kErrNoDefaultPrinter;
  forms::ScriptedUser user{forms::kManualClock};
  user.Do("print", [&] { bldrPrintGrid(form); })
      .Input("3", "Columns to print?")
      .AnswerStartingWith(forms::vbOK, "Unexpected error # 482 occurred: ");
  user.Run();
  EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
}

}  // namespace
}  // namespace appservices
