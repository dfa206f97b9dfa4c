// The internal-error box.
#include <gtest/gtest.h>

#include "design/dbaccess/msgbox.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/tests/db_fixture.h"
#include "design/dbaccess/text_services.h"

namespace design {
namespace {

TEST(InternalError, ShowsFourAlignedLines) {
  testing::BoxAnswerer user;
  gVsNewLine = "\n";
  gVsAppTitle = "PRAVIK, Builder";
  glo_internalError("pODBC_getResultFromCursor", 7, "Out of memory");
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].prompt,
            "Internal Error detected\nError In:   pODBC_getResultFromCursor\nError Code: 7\nError Msg:  Out of memory");
  EXPECT_EQ(user.boxes[0].buttons, vbExclamation);
  EXPECT_EQ(user.boxes[0].title, "PRAVIK, Builder");
}

}  // namespace
}  // namespace design
