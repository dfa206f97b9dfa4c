#include "design/builder/project_files/layout_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/testing.h"

namespace project_files {
namespace {

TEST(LayoutOptions, DefaultsAndTemplateValues) {
  platform::testing::TempDir dir;
  bldrReadLayoutOptions((dir / "missing").string());
  EXPECT_EQ(MainFormHeight, 3195);
  EXPECT_EQ(StabLblFactor, 120);
  EXPECT_EQ(MainLblFactor, 100);

  std::filesystem::create_directories(dir / "PROJT" / "VB432");
  std::ofstream(dir / "PROJT" / "VB432" / "WOLKPROJ.FRM")
      << "VERSION 4.00\r\n' MainRowDist= 400 \r\nx ' MainKeyRow=280\r\n' StabLblFactor=150\r\n' ExtFldDist=abc\r\n"
         "' ExtRowDist=40000\r\n";
  bldrReadLayoutOptions(dir.path().string());
  EXPECT_EQ(MainRowDist, 400);
  EXPECT_EQ(MainKeyRow, 280);
  EXPECT_EQ(StabLblFactor, 150);
  EXPECT_EQ(ExtFldDist, 200);
  EXPECT_EQ(ExtRowDist, 390);
  EXPECT_EQ(MainFormWidth, 7890);
}

}  // namespace
}  // namespace project_files
