#include "design/generator/engine/text_index.h"

#include <algorithm>
#include <deque>

namespace generator {

namespace {

unsigned char Lower(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

TextIndex::TextIndex() : nodes_(1) {}

int TextIndex::Child(int node, unsigned char c) const {
  const auto& next = nodes_[static_cast<std::size_t>(node)].next;
  auto it = std::lower_bound(next.begin(), next.end(), std::make_pair(c, 0),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
  return it != next.end() && it->first == c ? it->second : -1;
}

void TextIndex::Add(std::string_view text, std::size_t number) {
  int node = 0;
  for (char ch : text) {
    const unsigned char c = Lower(ch);
    int child = Child(node, c);
    if (child < 0) {
      child = static_cast<int>(nodes_.size());
      nodes_.emplace_back();
      auto& next = nodes_[static_cast<std::size_t>(node)].next;
      next.insert(std::lower_bound(next.begin(), next.end(), std::make_pair(c, 0),
                                   [](const auto& a, const auto& b) { return a.first < b.first; }),
                  {c, child});
    }
    node = child;
  }
  nodes_[static_cast<std::size_t>(node)].numbers.push_back(number);
}

void TextIndex::Build() {
  std::deque<int> queue;
  for (const auto& [c, child] : nodes_[0].next) {
    nodes_[static_cast<std::size_t>(child)].fail = 0;
    queue.push_back(child);
  }
  nodes_[0].output = nodes_[0].numbers.empty() ? -1 : 0;
  while (!queue.empty()) {
    const int node = queue.front();
    queue.pop_front();
    Node& n = nodes_[static_cast<std::size_t>(node)];
    const Node& fail = nodes_[static_cast<std::size_t>(n.fail)];
    n.output = !n.numbers.empty() ? node : fail.output;
    for (const auto& [c, child] : n.next) {
      int f = n.fail;
      int target = -1;
      while (true) {
        target = Child(f, c);
        if (target >= 0 && target != child) break;
        if (f == 0) {
          target = 0;
          break;
        }
        f = nodes_[static_cast<std::size_t>(f)].fail;
      }
      nodes_[static_cast<std::size_t>(child)].fail = target;
      queue.push_back(child);
    }
  }
  built_ = true;
}

std::vector<std::size_t> TextIndex::Find(std::string_view line) const {
  std::vector<std::size_t> found;
  if (!built_) return found;
  int node = 0;
  for (char ch : line) {
    const unsigned char c = Lower(ch);
    while (true) {
      const int child = Child(node, c);
      if (child >= 0) {
        node = child;
        break;
      }
      if (node == 0) break;
      node = nodes_[static_cast<std::size_t>(node)].fail;
    }
    for (int out = nodes_[static_cast<std::size_t>(node)].output; out >= 0;) {
      const Node& o = nodes_[static_cast<std::size_t>(out)];
      found.insert(found.end(), o.numbers.begin(), o.numbers.end());
      out = out == 0 ? -1 : nodes_[static_cast<std::size_t>(o.fail)].output;
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace generator
