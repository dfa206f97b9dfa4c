// The help viewer of the form run time: what F1 and a Help menu open.
//
// A help file here is text (UTF-8, LF or CR LF): lines before the first
// topic are ignored, and each topic begins with a line "[n] Title", where n
// is the topic's context number (decimal, at most ten digits); the lines up
// to the next topic are its text. The first topic is the file's contents.
//
//   [10] Contents
//   The builder's help ...
//
// The help file is looked for where the program names it (a Windows path as
// a rule), else under its own name (case ignored) in the folder of the
// running program, where the build and an installation put the shipped help
// files. Only a regular file of at most kMaxHelpFileBytes is read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::forms {

constexpr std::size_t kMaxHelpFileBytes = 1 << 20;

struct HelpTopicText {
  long context = 0;
  std::string title;
  std::string text;  // lines joined by "\n"
};

// The topics of a help file's text, in file order.
std::vector<HelpTopicText> ParseHelpTopics(std::string_view bytes);

// What the help window shows for one request.
struct HelpPage {
  std::string file;   // the help file's name without its folder, as asked
  std::string title;  // the window's caption
  std::string text;
  bool found = false;  // false: the text says what was asked and why there is none
};

// Where the help file `file` is read from (see above); nullopt when it is
// not found.
std::optional<std::filesystem::path> FindHelpFile(std::string_view file);

// The path of the help file `name` in the running program's folder (the
// name alone when that folder is not known).
std::string HelpFileBesideProgram(std::string_view name);

// The page of topic `context` of `file`; context 0 is the contents.
HelpPage HelpPageOf(std::string_view file, long context);
// The page of a keyword search of `file`: the first topic whose title
// begins with `keyword` (case ignored), or for an empty keyword the index
// of the topics' titles.
HelpPage HelpPageOfKeyword(std::string_view file, std::string_view keyword);

}  // namespace platform::forms
