// The Guide Me panels of Create Database Objects and Copy Design DB: a
// panel with its caption and a line drawn across it below the caption.
#include <gtest/gtest.h>

#include "design/utility/dbobjects/copy_db.h"
#include "design/utility/dbobjects/create_db.h"
#include "platform/forms/runtime.h"

namespace {

namespace forms = platform::forms;

// The line controls drawn inside `panel`.
std::vector<const forms::LineControl*> LinesIn(const forms::Form& form, const forms::Control& panel) {
  std::vector<const forms::LineControl*> lines;
  for (const forms::Control* c : form.Controls())
    if (auto* line = dynamic_cast<const forms::LineControl*>(c); line && c->container() == &panel)
      lines.push_back(line);
  return lines;
}

TEST(GuidePanels, CreateAndCopyDrawALineBelowTheCaption) {
  forms::ResetRuntime();
  dbobjects::CreateDb create;
  dbobjects::CopyDesDb copy;
  struct Case {
    const forms::Form& form;
    const forms::Panel3D& guide;
  } cases[] = {{create, create.com_guide}, {copy, copy.com_guide}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.name());
    EXPECT_EQ(c.guide.Caption, "Guide Me");
    const auto lines = LinesIn(c.form, c.guide);
    ASSERT_EQ(lines.size(), 1u);
    const forms::LineControl& line = *lines.front();
    // Level, below the middle of the panel, inside its edges.
    EXPECT_EQ(line.Y1, line.Y2);
    EXPECT_GT(line.Y1, c.guide.Height / 2);
    EXPECT_LT(line.Y1, c.guide.Height);
    EXPECT_GT(line.X1, 0);
    EXPECT_LT(line.X2, c.guide.Width);
    EXPECT_GT(line.X2 - line.X1, c.guide.Width / 2);
  }
}

}  // namespace
