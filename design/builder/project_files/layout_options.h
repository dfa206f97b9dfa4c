// The code-creation layout options: 26 numbers that the project template's
// main form file carries as comment lines ("' MainFormHeight=3195"), read
// once at start-up; each option the template lacks takes its default.
#pragma once

#include <cstdint>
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

// The 26 options in reading order.
const LayoutOption (&LayoutOptions())[26];

// Reads the options from `project_template` + "\PROJT\VB432\WOLKPROJ.FRM"
// (the first line holding "' " + name + "="); a missing file or line, or a
// value that is no whole number from -32768 to 32767, gives the default.
void bldrReadLayoutOptions(const std::string& project_template);

}  // namespace project_files
