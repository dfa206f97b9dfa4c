// The text-file edit engine: one command applied to one text file in one
// pass. The input is read line by line; the editing commands write the
// surviving lines to a work file and, when the command changed something,
// put the work file in place of the input (or under a new name). The
// read-only commands answer whether the file opens, whether a line holds a
// text and what follows that text on its line.
//
// A line matches when it contains the search text anywhere, compared
// exactly; an empty line never matches. Every line written ends with CR LF.
//
// Result letters: "Y" done or found; "N" nothing matched, the work file
// could not be created, or the command is unknown (the input is unchanged);
// "I" the input cannot be opened; "P" the work file could not be written
// (the input is unchanged); "O" the edit was made but could not be put in
// place.
//
// The input is never lost: the work file is written and synced first and
// then renamed over the input in one step ("Y" with the new name equal to
// the input); with a different new name the edited copy is put in place
// before the input is deleted. After "O" the input still stands.
//
// Paths may be native or Windows-style ("C:\DIR\FILE.INI"); an existing
// file is found without regard to case.
#pragma once

#include <string>

namespace project_files {

// The arguments in order: replace flag ("Y": the input goes, the edited
// copy takes the new name), input file, work file, new name, scope ("ONE"
// or any other word for every match), command, search text, end text of a
// region, value (in: the text written; out: what "GET_INFO_EOL" found),
// result letter (out).
void WOLK_EditTextFile(const std::string& p_replace, const std::string& p_infile, const std::string& p_workfile,
                       const std::string& p_newname, const std::string& p_scope, const std::string& p_command,
                       const std::string& p_search, const std::string& p_endsearch, std::string& p_value,
                       std::string& p_result);

}  // namespace project_files
