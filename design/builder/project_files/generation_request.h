// Handing a design module to the generator TELMIR: the design checks before
// generation, the request file <modules directory>\<project>C.GEN and the
// start of the generator with the design-database password on its standard
// input (never on its command line, in the request or in a log).
#pragma once

#include <string>

#include "design/builder/project_files/generator_start.h"

namespace platform::forms {
class Form;
}

namespace project_files {

// Whether `module` may be generated: `ok` false after a message box has
// told the user why not (no selection criteria for an "S_TAB" module, no
// module row, no short name). 0 when the check ran to its end, -1 on a
// database failure (the error text is left with the access library).
int bldrCheckDesign(bool& ok, const std::string& module, const std::string& building_block);

// The general row of the current design module; the out texts keep the
// caller's values when there is no row. 0, or -1 on a database failure.
int bldrReadGeneral(std::string& table_name, std::string& design_version, std::string& short_name,
                    std::string& modal);

// The generation request of the current module (gVsCurrModule of building
// block gVsCurrBuildBlock) as the Define Form window's Generate and the
// new-module wizard's finish make it. `caller` is repainted once the
// question is answered. Every outcome is shown to the user.
void bldrRequestGeneration(platform::forms::Form* caller);

}  // namespace project_files
