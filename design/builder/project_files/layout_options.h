// The code-creation layout options: 26 numbers that the project template's
// main form file carries as comment lines ("' MainFormHeight=3195"), read
// once at start-up; each option the template lacks takes its default.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace project_files {

struct LayoutOption {
  const char* name;
  std::int16_t* value;
  std::int16_t default_value;
};

extern std::int16_t MainFormHeight, MainFormWidth, MainRowDist, MainNonKeyRow, MainKeyRow, MainFldHeight, MainFldDist,
    MainFldPosRow, MainTextFactor, MainLblFactor;
extern std::int16_t ExtFormHeight, ExtFormWidth, ExtRowDist, ExtNonKeyRow, ExtFldHeight, ExtFldDist, ExtFldPosRow,
    ExtTextFactor, ExtLblFactor;
extern std::int16_t StabFormWidth, StabNonKeyRow, StabFldHeight, StabFldDist, StabFldPosRow, StabTextFactor,
    StabLblFactor;

// The code-creation options: the 26 options in reading order.
const LayoutOption (&CodeCreationOptions())[26];

// The main window's status text and progress indicator while the options
// are read; any of them may be left out.
struct LayoutProgress {
  std::function<void(const std::string&)> status;
  std::function<void(int)> show;  // shows the indicator at a percentage
  std::function<void()> white;    // the indicator's text turns white
  std::function<void()> hide;
  std::function<void()> black;    // the indicator's text turns black
};

// The percentage shown when option `n` (1 to 26) is found.
int LayoutOptionProgress(int n);

// Reads the options from `project_template` + "\PROJT\VB432\WOLKPROJ.FRM"
// (the first line holding "' " + name + "="); a missing file or line, or a
// value that is no whole number from -32768 to 32767, gives the default.
void bldrReadLayoutOptions(const std::string& project_template, const LayoutProgress& progress = {});

}  // namespace project_files
