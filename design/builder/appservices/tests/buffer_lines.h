// The lines of a record buffer's text, without their CR LF.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace appservices::testing {

inline std::vector<std::string> BufferLines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    out.push_back(text.substr(from, at - from));
  EXPECT_EQ(from, text.size()) << "text ends inside a line";
  return out;
}

}  // namespace appservices::testing
