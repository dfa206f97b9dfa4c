#include "design/builder/project_files/layout_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/testing/testing.h"

namespace project_files {
namespace {

// A progress display that writes down what it is told.
LayoutProgress Recorder(std::vector<std::string>& seen) {
  return {[&seen](const std::string& s) { seen.push_back("status " + s); },
          [&seen](int p) { seen.push_back(std::to_string(p)); }, [&seen] { seen.push_back("white"); },
          [&seen] { seen.push_back("hide"); }, [&seen] { seen.push_back("black"); }};
}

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

// The 26 options in their reading order, with their defaults and the
// percentage shown when each is found; a template without any option line
// gives every default and a display that stays at 0 until it is hidden.
TEST(LayoutOptions, TheOptionsInTheirOrderWithDefaultsAndProgress) {
  struct Row {
    const char* name;
    std::int16_t default_value;
    int progress;
  };
  const Row rows[26] = {
      {"MainFormHeight", 3195, 4}, {"MainFormWidth", 7890, 8},   {"MainRowDist", 390, 12},
      {"MainNonKeyRow", 350, 16},  {"MainKeyRow", 270, 20},      {"MainFldHeight", 300, 24},
      {"MainFldDist", 200, 28},    {"MainFldPosRow", 136, 32},   {"MainTextFactor", 160, 36},
      {"MainLblFactor", 100, 40},  {"ExtFormHeight", 3555, 44},  {"ExtFormWidth", 7215, 48},
      {"ExtRowDist", 390, 52},     {"ExtNonKeyRow", 350, 56},    {"ExtFldHeight", 300, 60},
      {"ExtFldDist", 200, 64},     {"ExtFldPosRow", 136, 68},    {"ExtTextFactor", 160, 72},
      {"ExtLblFactor", 100, 76},   {"StabFormWidth", 8925, 80},  {"StabNonKeyRow", 350, 84},
      {"StabFldHeight", 300, 88},  {"StabFldDist", 200, 92},     {"StabFldPosRow", 136, 96},
      {"StabTextFactor", 160, 98}, {"StabLblFactor", 120, 100}};
  const LayoutOption(&options)[26] = CodeCreationOptions();
  platform::testing::TempDir dir;
  std::filesystem::create_directories(dir / "PROJT" / "VB432");
  std::ofstream(dir / "PROJT" / "VB432" / "WOLKPROJ.FRM") << "VERSION 4.00\r\n' MainFormHeight 3000\r\n";
  for (const LayoutOption& o : options) *o.value = 1;
  std::vector<std::string> seen;
  const LayoutProgress progress = Recorder(seen);
  bldrReadLayoutOptions(dir.path().string(), progress);
  for (int i = 0; i < 26; ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_STREQ(options[i].name, rows[i].name);
    EXPECT_EQ(options[i].default_value, rows[i].default_value);
    EXPECT_EQ(*options[i].value, rows[i].default_value);
    EXPECT_EQ(LayoutOptionProgress(i + 1), rows[i].progress);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"status Getting Code Creation Options from Project Template...", "black",
                                            "0", "status ", "hide"}));
}

// The progress shown: only for options found; the text turns white when
// ExtFormWidth is found.
TEST(LayoutOptions, ProgressOfTheOptionsFound) {
  platform::testing::TempDir dir;
  std::vector<std::string> seen;
  const LayoutProgress progress = Recorder(seen);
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
