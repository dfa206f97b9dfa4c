#include "platform/forms/help.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/base/files.h"
#include "platform/base/nocase.h"
#include "platform/base/winpath.h"

namespace platform::forms {

namespace {

namespace fs = std::filesystem;

// "[n] Title": the context number and the title, or false.
bool TopicHeader(std::string_view line, long& context, std::string& title) {
  if (line.size() < 3 || line[0] != '[') return false;
  std::size_t i = 1;
  long n = 0;
  while (i < line.size() && i <= 10 && std::isdigit(static_cast<unsigned char>(line[i]))) n = n * 10 + (line[i++] - '0');
  if (i == 1 || i >= line.size() || line[i] != ']') return false;
  std::string_view rest = line.substr(i + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  context = n;
  title = std::string(rest);
  return true;
}

// Control characters other than tab shown as blanks: a help file cannot
// steer what the window does with its text.
std::string Shown(std::string_view line) {
  std::string out(line);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = ' ';
  return out;
}

std::string BaseName(std::string_view file) {
  const std::size_t slash = file.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? file : file.substr(slash + 1));
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

fs::path ProgramFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

bool RegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The topics of `file`, or false when it is not found or cannot be read.
bool ReadTopics(std::string_view file, std::vector<HelpTopicText>& topics) {
  auto found = FindHelpFile(file);
  if (!found) return false;
  std::string bytes;
  if (ReadRegularFile(*found, kMaxHelpFileBytes, &bytes) != ReadFileStatus::kOk) return false;
  topics = ParseHelpTopics(bytes);
  return true;
}

HelpPage Missing(const std::string& name, const std::string& asked, bool file_found) {
  HelpPage page;
  page.file = name;
  page.title = name.empty() ? "Help" : name;
  page.text = "No help text is installed for " + asked + (name.empty() ? std::string() : " of " + name) + ".";
  if (!file_found)
    page.text += name.empty() ? "\nThe program names no help file."
                              : "\nThe help file " + name + " was not found.";
  return page;
}

HelpPage Found(const std::string& name, const HelpTopicText& topic) {
  HelpPage page;
  page.file = name;
  page.title = topic.title.empty() ? name : topic.title;
  page.text = topic.text;
  page.found = true;
  return page;
}

}  // namespace

std::vector<HelpTopicText> ParseHelpTopics(std::string_view bytes) {
  std::vector<HelpTopicText> topics;
  std::size_t pos = 0;
  bool last_indented = false;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    long context = 0;
    std::string title;
    if (TopicHeader(line, context, title)) {
      topics.push_back({context, Shown(title), {}});
      continue;
    }
    if (topics.empty()) continue;
    // The lines of a paragraph are one text that the window wraps; a blank
    // line ends a paragraph, and an indented line keeps a line of its own.
    std::string& text = topics.back().text;
    const bool indented = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    if (text.empty()) {
      if (!line.empty()) text = Shown(line);
    } else if (!line.empty() && !indented && text.back() != '\n' && !last_indented) {
      text += " " + Shown(line);
    } else {
      text += "\n" + Shown(line);
    }
    last_indented = indented;
  }
  for (auto& t : topics)
    while (!t.text.empty() && t.text.back() == '\n') t.text.pop_back();
  return topics;
}

std::optional<std::filesystem::path> FindHelpFile(std::string_view file) {
  if (file.empty()) return std::nullopt;
  const fs::path named = FromWindowsPath(file);
  if (auto p = FindPathNoCase(named); p && RegularFile(*p)) return p;
  const fs::path folder = ProgramFolder();
  if (folder.empty()) return std::nullopt;
  if (auto p = FindPathNoCase(folder / BaseName(file)); p && RegularFile(*p)) return p;
  return std::nullopt;
}

std::string HelpFileBesideProgram(std::string_view name) {
  const fs::path folder = ProgramFolder();
  return folder.empty() ? std::string(name) : (folder / name).string();
}

HelpPage HelpPageOf(std::string_view file, long context) {
  const std::string name = BaseName(file);
  std::vector<HelpTopicText> topics;
  const bool read = ReadTopics(file, topics);
  if (context == 0 && !topics.empty()) return Found(name, topics.front());
  for (const auto& t : topics)
    if (t.context == context) return Found(name, t);
  return Missing(name, context == 0 ? "the contents" : "topic " + std::to_string(context), read);
}

HelpPage HelpPageOfKeyword(std::string_view file, std::string_view keyword) {
  const std::string name = BaseName(file);
  std::vector<HelpTopicText> topics;
  const bool read = ReadTopics(file, topics);
  if (keyword.empty() && !topics.empty()) {
    HelpTopicText index{0, "Index", {}};
    for (const auto& t : topics) index.text += (index.text.empty() ? "" : "\n") + t.title;
    HelpPage page = Found(name, index);
    page.title = "Index - " + name;
    return page;
  }
  const std::string key = Lower(keyword);
  for (const auto& t : topics)
    if (!key.empty() && Lower(t.title).rfind(key, 0) == 0) return Found(name, t);
  return Missing(name, keyword.empty() ? "the index" : "the keyword \"" + Shown(keyword) + "\"", read);
}

}  // namespace platform::forms
