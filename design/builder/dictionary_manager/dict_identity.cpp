// How the keys of the window's trees decode into the kind of node, the
// object and its identity. Every key is a path of words joined by "#".
#include "design/builder/dictionary_manager/dict_tviews.h"

namespace dictionary_manager {

DictManIdentity TreeDictManIdentity(const platform::forms::Node& node) {
  DictManIdentity id;
  const std::string& key = node.Key();
  if (key == "Dictionary Objects") {
    id.type = "DICTMAN_ROOT";
    return id;
  }
  const auto hash = key.find('#');
  if (hash == std::string::npos) return id;
  id.object_type = key.substr(0, hash);
  const std::string rest = key.substr(hash + 1);
  if (rest.empty()) {
    id.type = "ROOT";
  } else if (rest == "New#") {
    id.type = "NEW";
  } else {
    id.type = "OBJECT";
    id.object = rest;
  }
  return id;
}

TwDetailsIdentity TWDetailsIdentity(const platform::forms::Node& node) {
  TwDetailsIdentity id;
  const std::string& key = node.Key();
  if (key == "Table#" || key == "View#") {
    id.object_type = key.substr(0, key.size() - 1);
    id.type = "ROOT";
    return id;
  }
  const auto first = key.find('#');
  if (first == std::string::npos) return id;
  id.object_type = key.substr(0, first);
  const auto second = key.find('#', first + 1);
  if (second == std::string::npos) {
    id.type = "OBJECT";
    id.table = key.substr(first + 1);
    return id;
  }
  id.table = key.substr(first + 1, second - first - 1);
  const auto third = key.find('#', second + 1);
  const std::string part =
      key.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
  static const std::pair<const char*, const char*> kKinds[] = {
      {"FKeyDef", "FKEY"}, {"Properties", "PROP"}, {"PrimKey", "PKEY"}, {"Columns", "COLUMN"}, {"ForeignKeys", "CONN"}};
  for (auto [word, kind] : kKinds)
    if (part == word) id.type = kind;
  if (part == "FKeyDef") {
    const auto a = node.Text.find('\'');
    const auto b = a == std::string::npos ? a : node.Text.find('\'', a + 1);
    if (b != std::string::npos) id.identity = node.Text.substr(a + 1, b - a - 1);
  }
  if (id.type.empty()) return id;
  if (third == std::string::npos) {
    if (!(part == "Columns" && id.object_type == "View")) id.type += "_ROOT";
  } else if (key.substr(third + 1) == "New") {
    id.type += "_NEW";
  } else {
    id.identity = key.substr(third + 1);
  }
  return id;
}

RelShipsIdentity TreeRelShipsIdentity(const platform::forms::Node& node) {
  RelShipsIdentity id;
  const std::string& key = node.Key();
  if (key == "#") {
    id.type = "RSHIP_ROOT";
    return id;
  }
  const auto second = key.find('#', 1);
  if (second == std::string::npos) return id;
  id.table = key.substr(1, second - 1);
  id.type = key.find('#', second + 1) != std::string::npos ? "CONN_TABLE" : "TABLE_ROOT";
  return id;
}

}  // namespace dictionary_manager
