// Builds the help library from its source text. A line "<level> <TITLE>"
// (level 1 to 9 in the first column) starts a topic; every other line is
// text of the topic above it, and the lines before the first topic are the
// main text. Usage: mkhlb SOURCE LIBRARY
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Topic {
  int level;
  std::string title;
  std::vector<std::string> lines;
};

std::string Record(const std::string& text) { return text + '\0'; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mkhlb SOURCE LIBRARY\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "mkhlb: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<std::string> main_text;
  std::vector<Topic> topics;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 2 && line[0] >= '1' && line[0] <= '9' && line[1] == ' ') {
      topics.push_back({line[0] - '0', line.substr(2), {}});
      if (topics.back().title.find(' ') != std::string::npos) {
        std::cerr << "mkhlb: a title is one word: " << line << "\n";
        return 1;
      }
    } else if (topics.empty()) {
      main_text.push_back(line);
    } else {
      topics.back().lines.push_back(line);
    }
  }
  // Trailing empty lines belong to no text.
  auto trim = [](std::vector<std::string>& v) {
    while (!v.empty() && v.back().empty()) v.pop_back();
  };
  trim(main_text);
  for (Topic& t : topics) trim(t.lines);

  std::string main_bytes, index, texts;
  for (const std::string& l : main_text) main_bytes += Record(l);
  const int n = static_cast<int>(topics.size());
  for (int i = 0; i < n; ++i) {
    int down = i + 1 < n && topics[i + 1].level > topics[i].level ? i + 1 : -1;
    int same = -1;
    for (int j = i + 1; j < n && topics[j].level >= topics[i].level; ++j)
      if (topics[j].level == topics[i].level) {
        same = j;
        break;
      }
    std::string text;
    for (const std::string& l : topics[i].lines) text += Record(l);
    char rec[256];
    std::snprintf(rec, sizeof rec, "%d %d %d %s %ld %d", topics[i].level, same, down, topics[i].title.c_str(),
                  static_cast<long>(texts.size()), static_cast<int>(text.size()));
    index += Record(rec);
    texts += text;
  }
  char header[128];
  std::snprintf(header, sizeof header, "1 0 0 QBX %d %d", n + 1, static_cast<int>(main_bytes.size()));
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << Record("CNV_HELP V1.01") << Record(header) << main_bytes << index << texts;
  if (!out) {
    std::cerr << "mkhlb: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
