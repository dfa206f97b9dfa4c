// Many texts sought in one line at once: the edit engine asks which of the
// first texts of its open edit events occur in a line, in time that grows
// with the line and not with the number of events.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace generator {

// A set of texts, each with a number, found in a line without regard to the
// case of ASCII letters (as design::FindNoCase compares).
class TextIndex {
 public:
  TextIndex();
  // Adds `text` (not empty) under `number`; a text may be added under
  // several numbers.
  void Add(std::string_view text, std::size_t number);
  // Prepares the search; Add after Build is not allowed.
  void Build();
  // The numbers of the texts that occur in `line`, in ascending order, each
  // once.
  std::vector<std::size_t> Find(std::string_view line) const;
  bool empty() const { return nodes_.size() == 1; }

 private:
  struct Node {
    std::vector<std::pair<unsigned char, int>> next;  // sorted by the byte
    int fail = 0;
    int output = -1;  // the nearest node on the fail chain (itself included) that ends texts
    std::vector<std::size_t> numbers;
  };
  int Child(int node, unsigned char c) const;

  std::vector<Node> nodes_;
  bool built_ = false;
};

}  // namespace generator
