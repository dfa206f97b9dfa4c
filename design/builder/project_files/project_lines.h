// What the builder reads from a line of a client project file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace project_files {

// The short name (lower case) of the design module whose client form
// ("B.FRM") or, in a server-only project, whose class ("D.CLS") the line
// names: the text between the line's last backslash before the match and
// the match. nullopt for any other line; the dictionary field class
// ("DMFIELD.CLS") is never a design module.
std::optional<std::string> ModuleShortNameOfLine(std::string_view line, bool server_only);

}  // namespace project_files
