#include "design/builder/project_files/layout_options.h"

#include <cstdlib>

#include "design/builder/project_files/edit_text_file.h"

namespace project_files {

std::int16_t MainFormHeight, MainFormWidth, MainRowDist, MainNonKeyRow, MainKeyRow, MainFldHeight, MainFldDist,
    MainFldPosRow, MainTextFactor, MainLblFactor;
std::int16_t ExtFormHeight, ExtFormWidth, ExtRowDist, ExtNonKeyRow, ExtFldHeight, ExtFldDist, ExtFldPosRow,
    ExtTextFactor, ExtLblFactor;
std::int16_t StabFormWidth, StabNonKeyRow, StabFldHeight, StabFldDist, StabFldPosRow, StabTextFactor, StabLblFactor;

const LayoutOption (&CodeCreationOptions())[26] {
  static const LayoutOption options[26] = {
      {"MainFormHeight", &MainFormHeight, 3195}, {"MainFormWidth", &MainFormWidth, 7890},
      {"MainRowDist", &MainRowDist, 390},         {"MainNonKeyRow", &MainNonKeyRow, 350},
      {"MainKeyRow", &MainKeyRow, 270},           {"MainFldHeight", &MainFldHeight, 300},
      {"MainFldDist", &MainFldDist, 200},         {"MainFldPosRow", &MainFldPosRow, 136},
      {"MainTextFactor", &MainTextFactor, 160},   {"MainLblFactor", &MainLblFactor, 100},
      {"ExtFormHeight", &ExtFormHeight, 3555},    {"ExtFormWidth", &ExtFormWidth, 7215},
      {"ExtRowDist", &ExtRowDist, 390},           {"ExtNonKeyRow", &ExtNonKeyRow, 350},
      {"ExtFldHeight", &ExtFldHeight, 300},       {"ExtFldDist", &ExtFldDist, 200},
      {"ExtFldPosRow", &ExtFldPosRow, 136},       {"ExtTextFactor", &ExtTextFactor, 160},
      {"ExtLblFactor", &ExtLblFactor, 100},       {"StabFormWidth", &StabFormWidth, 8925},
      {"StabNonKeyRow", &StabNonKeyRow, 350},     {"StabFldHeight", &StabFldHeight, 300},
      {"StabFldDist", &StabFldDist, 200},         {"StabFldPosRow", &StabFldPosRow, 136},
      {"StabTextFactor", &StabTextFactor, 160},   {"StabLblFactor", &StabLblFactor, 120},
  };
  return options;
}

namespace {

bool WholeNumber(const std::string& text, std::int16_t& out) {
  std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  if (b == std::string::npos) return false;
  std::string t = text.substr(b, e - b + 1);
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 10);
  if (end == t.c_str() || *end != '\0' || v < -32768 || v > 32767) return false;
  out = static_cast<std::int16_t>(v);
  return true;
}

}  // namespace

int LayoutOptionProgress(int n) { return n <= 24 ? 4 * n : n == 25 ? 98 : 100; }

void bldrReadLayoutOptions(const std::string& project_template, const LayoutProgress& progress) {
  if (progress.status) progress.status("Getting Code Creation Options from Project Template...");
  if (progress.black) progress.black();
  if (progress.show) progress.show(0);
  const std::string file = project_template + "\\PROJT\\VB432\\WOLKPROJ.FRM";
  int n = 0;
  for (const LayoutOption& o : CodeCreationOptions()) {
    ++n;
    std::string value, result;
    WOLK_EditTextFile("N", file, file, file, "ONE", "GET_INFO_EOL", std::string("' ") + o.name + "=", "", value,
                      result);
    if (result == "Y") {
      if (n == 12 && progress.white) progress.white();
      if (progress.show) progress.show(LayoutOptionProgress(n));
    }
    if (result != "Y" || !WholeNumber(value, *o.value)) *o.value = o.default_value;
  }
  if (progress.status) progress.status("");
  if (progress.hide) progress.hide();
}

}  // namespace project_files
