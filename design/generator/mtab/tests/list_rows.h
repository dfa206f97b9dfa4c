// Comparing edit-list rows in the tests of the master-table lists: printing
// and equality of rows and placeholders, a row built from its texts, and a
// row-by-row comparison that names the first row that differs.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "design/generator/engine/edit_lists.h"

namespace generator {

inline std::ostream& operator<<(std::ostream& os, const EditEvent& e) {
  return os << "{" << e.state << " " << e.scope << " " << e.command << " [" << e.first << "] [" << e.second << "] ["
            << e.param1 << "] [" << e.param2 << "]}";
}
inline bool operator==(const EditEvent& a, const EditEvent& b) {
  return a.state == b.state && a.scope == b.scope && a.command == b.command && a.first == b.first &&
         a.second == b.second && a.param1 == b.param1 && a.param2 == b.param2;
}
inline std::ostream& operator<<(std::ostream& os, const Placeholder& p) {
  return os << "(" << p.word << ", " << p.value << ")";
}
inline bool operator==(const Placeholder& a, const Placeholder& b) { return a.word == b.word && a.value == b.value; }

namespace mtab::testing {

// An "OPEN", "ONE" row.
inline EditEvent Row(const std::string& command, const std::string& first, const std::string& second,
                     const std::string& param1 = "", const std::string& param2 = "") {
  return EditEvent{"OPEN", "ONE", command, first, second, param1, param2};
}

inline void ExpectRows(const EventRows& actual, const EventRows& expected, const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << what << " row " << i + 1;
}

}  // namespace mtab::testing
}  // namespace generator
