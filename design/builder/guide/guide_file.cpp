#include "design/builder/guide/guide_file.h"

#include <cctype>
#include <string_view>

namespace guide {

namespace {

constexpr std::string_view kIdKey = "#|#GUIDE_ID=";

bool StartsNoCase(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(line[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// "#|#QUESTION<n>=" or "#|#ANSWER<n>=" with n 1..10: the number, else 0.
// The value starts right after the "=".
int NumberedKey(std::string_view line, std::string_view key, size_t& value_at) {
  if (!StartsNoCase(line, key)) return 0;
  const std::string_view rest = line.substr(key.size());
  if (rest.size() >= 3 && rest.substr(0, 3) == "10=") {
    value_at = key.size() + 3;
    return 10;
  }
  if (rest.size() >= 2 && rest[0] >= '1' && rest[0] <= '9' && rest[1] == '=') {
    value_at = key.size() + 2;
    return rest[0] - '0';
  }
  return 0;
}

void ApplyLine(std::string_view line, GuideRecord& record) {
  size_t at = 0;
  // A key without a value counts as no key at all.
  if (StartsNoCase(line, "#|#TITLE=")) {
    if (line.size() > 9) record.title = std::string(line.substr(9));
    return;
  }
  if (int n = NumberedKey(line, "#|#QUESTION", at)) {
    if (line.size() > at) record.questions[n - 1] = std::string(line.substr(at));
    return;
  }
  if (int n = NumberedKey(line, "#|#ANSWER", at)) {
    if (line.size() <= at) return;
    const std::string_view value = line.substr(at);
    std::string& answer = record.answers[n - 1];
    if (value == "VBCRLF")
      answer += "\r\n";
    else if (answer.empty())
      answer = std::string(value);
    else
      answer.append("\r\n").append(value);
  }
}

}  // namespace

GuideRecord ReadGuideRecordFrom(std::istream& in, const std::string& guide_id) {
  GuideRecord record;
  std::string wanted(kIdKey);
  wanted += guide_id;
  std::string line;
  auto next = [&]() -> bool {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  while (next())
    if (StartsNoCase(line, wanted)) {
      record.found = true;
      break;
    }
  if (!record.found) return record;
  while (next() && !StartsNoCase(line, kIdKey)) ApplyLine(line, record);
  return record;
}

}  // namespace guide
