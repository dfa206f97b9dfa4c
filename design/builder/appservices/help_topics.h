// Help topics: a window's help keyword becomes a context number of the help
// file WOLKHELP.HLP (FENOLT.HLP for the tutorial) in the builder's program
// directory, and the topic that F1 opens next; a keyword without a number
// opens the help file's keyword search.
#pragma once

#include <optional>
#include <string>

namespace appservices {

// The context number of a keyword (exact comparison); nullopt when none.
std::optional<int> HelpContextOf(const std::string& keyword);

void glo_showHelpTopic(const std::string& keyword);

}  // namespace appservices
