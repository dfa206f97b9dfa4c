// The wildcard matcher takes patterns from applications, operators, peer
// engines and node templates. Its answers are checked against a table walk
// of pattern times candidate; a pattern of many stars must not take longer
// than that walk (the run's time limit per input catches it).
//
// Input: candidate, a NUL byte, pattern (a missing NUL: the whole input is
// the pattern and the candidate is empty).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/kernel/utl.h"

namespace {

// match[i][j]: the first i candidate characters match the first j pattern
// characters.
bool TableMatch(const std::string& c, const std::string& p) {
  std::vector<char> prev(p.size() + 1, 0), cur(p.size() + 1, 0);
  prev[0] = 1;
  for (size_t j = 1; j <= p.size(); ++j) prev[j] = prev[j - 1] && p[j - 1] == '*';
  for (size_t i = 1; i <= c.size(); ++i) {
    cur[0] = 0;
    for (size_t j = 1; j <= p.size(); ++j) {
      char pc = p[j - 1];
      if (pc == '*')
        cur[j] = cur[j - 1] || prev[j];
      else
        cur[j] = prev[j - 1] && (pc == '%' || pc == '?' || pc == c[i - 1]);
    }
    prev.swap(cur);
  }
  return prev[p.size()] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  const void* nul = std::memchr(data, 0, size);
  std::string candidate, pattern;
  if (nul) {
    size_t at = static_cast<const uint8_t*>(nul) - data;
    candidate.assign(text, at);
    pattern.assign(text + at + 1, size - at - 1);
    pattern.resize(std::strlen(pattern.c_str()));  // the pattern ends at a further NUL
  } else {
    pattern.assign(text, size);
  }
  bool got = utl_str_match_wild(candidate.c_str(), pattern.c_str()) != 0;
  if (got != TableMatch(candidate, pattern)) __builtin_trap();
  return 0;
}
