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

// Whether the line is a dictionary reference: it begins with "Reference=",
// is longer than 10 characters and holds `find` (any case).
bool IsDictReferenceLine(std::string_view line, std::string_view find);
// The type library identifier of such a line: from its first "{" to the
// next "}", both included; nullopt when it has not both.
std::optional<std::string> DictReferenceIdentifier(std::string_view line);
// The line with that identifier replaced; nullopt when it has not both braces.
std::optional<std::string> WithDictReferenceIdentifier(std::string_view line, std::string_view identifier);

// The module name (lower case) of a module file line of a client/server
// project file: one naming an "O.BAS", "T.BAS" or "D.CLS" file (the first
// found in this order), the dictionary field class "DMFIELD.CLS" excepted;
// the name stands between the line's last backslash and the match (empty
// when that backslash stands after it). nullopt for any other line.
std::optional<std::string> SplitModuleFileName(std::string_view line);

}  // namespace project_files
