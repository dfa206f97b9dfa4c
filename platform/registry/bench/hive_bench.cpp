// Reading a hive whose one key holds many values, against the floor of the
// same number of values spread one to a key (where no key's values need to
// be compared with each other). The two should stay within a small factor at
// every size; a reader that compares each value with the key's earlier ones
// grows apart with the count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/registry/hive.h"

namespace {

using platform::registry::ParseHive;
using platform::registry::RegKey;

std::string HiveText(int values, bool one_key) {
  std::string text = "PRAVIK REGISTRY HIVE 1\n";
  if (one_key) text += "[SOFTWARE\\Settings]\n";
  for (int i = 0; i < values; ++i) {
    // Keys in the order the writer puts them (by name).
    char key[32];
    std::snprintf(key, sizeof key, "k%08d", i);
    if (!one_key) text += "[SOFTWARE\\Settings\\" + std::string(key) + "]\n";
    text += "\tvalue number " + std::to_string(i) + "\tREG_SZ\ttext\tsome text of a setting%00\n";
  }
  text += "END\n";
  return text;
}

void Parse(benchmark::State& state, bool one_key) {
  std::string text = HiveText(static_cast<int>(state.range(0)), one_key);
  for (auto _ : state) {
    RegKey root;
    std::string why;
    if (!ParseHive(text, &root, &why)) state.SkipWithError(why.c_str());
    benchmark::DoNotOptimize(root);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ValuesOfOneKey(benchmark::State& state) { Parse(state, true); }
void BM_FloorOneValuePerKey(benchmark::State& state) { Parse(state, false); }

BENCHMARK(BM_ValuesOfOneKey)->Arg(500)->Arg(2000)->Arg(8000);
BENCHMARK(BM_FloorOneValuePerKey)->Arg(500)->Arg(2000)->Arg(8000);

}  // namespace
