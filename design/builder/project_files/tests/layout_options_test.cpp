#include "design/builder/project_files/layout_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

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

// The progress shown: only for options found; the text turns white when
// ExtFormWidth is found.
TEST(LayoutOptions, ProgressOfTheOptionsFound) {
  platform::testing::TempDir dir;
  std::vector<std::string> seen;
  LayoutProgress progress{[&](const std::string& s) { seen.push_back("status " + s); },
                          [&](int p) { seen.push_back(std::to_string(p)); }, [&] { seen.push_back("white"); },
                          [&] { seen.push_back("hide"); }, [&] { seen.push_back("black"); }};
  std::filesystem::create_directories(dir / "PROJT" / "VB432");
  std::ofstream(dir / "PROJT" / "VB432" / "WOLKPROJ.FRM") << "' StabLblFactor=150\r\n";
  bldrReadLayoutOptions(dir.path().string(), progress);
  EXPECT_EQ(seen, (std::vector<std::string>{"status Getting Code Creation Options from Project Template...", "black",
                                            "0", "100", "status ", "hide"}));
  seen.clear();
  std::ofstream(dir / "PROJT" / "VB432" / "WOLKPROJ.FRM") << "' ExtFormWidth=7000\r\n' StabTextFactor=150\r\n";
  bldrReadLayoutOptions(dir.path().string(), progress);
  EXPECT_EQ(seen, (std::vector<std::string>{"status Getting Code Creation Options from Project Template...", "black",
                                            "0", "white", "48", "98", "status ", "hide"}));
  EXPECT_EQ(ExtFormWidth, 7000);
}

}  // namespace
}  // namespace project_files
