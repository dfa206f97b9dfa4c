// Rewrites a large control module (50 000 lines, 200 refreshed regions) from
// its working copy: the engine streams the file and tries the event rows only
// on marker and procedure lines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "design/generator/engine/edit_engine.h"
#include "platform/testing/testing.h"

namespace {

void BM_RewriteLargeControlModule(benchmark::State& state) {
  platform::testing::TempDir dir;
  platform::testing::ScopedEnv drive("PRAVIK_DRIVE_C", dir.path().string());
  generator::GeneratorContext ctx;
  ctx.settings.ClientSourceDir = "C:\\";
  ctx.settings.TemplateVersion = "VB4";
  ctx.job.ModulePrefix = "big";
  auto& lists = ctx.lists.For("CBAS");
  lists.PlaceholderList = {{"Z_MTAB_A80_Z", "big"}, {"MTABVB_", "BIG"}, {"ZxMTABxA90xZ", "BIG"}};
  std::ofstream f(dir.path() / "MTABCBAS.BAS", std::ios::binary);
  const int regions = static_cast<int>(state.range(0));
  for (int r = 0; r < regions; ++r) {
    std::string name = "region_" + std::to_string(r);
    generator::AddRefreshPair(lists.ProcEventList, "(* _Z" + name + ".._ *)", "(* _..Z" + name + "_ *)");
    f << "Sub Z_MTAB_A80_Zc_Proc" << r << "()\r\n'(* _Z" << name << ".._ *)\r\n";
    for (int i = 0; i < 120; ++i) f << "    x = x + " << i << " ' old text\r\n";
    f << "'(* _..Z" << name << "_ *)\r\n";
    for (int i = 0; i < 120; ++i) f << "    y = Z_MTAB_A80_Z_value(" << i << ")\r\n";
    f << "End Sub\r\n";
  }
  f.close();
  ctx.handlers["InsertCBAS"] = [](int, const std::string& cmd, const std::string&, const std::string&,
                                  const std::string&, generator::OutputFile& out, const std::string&, std::string&,
                                  const std::string&, std::string&) {
    if (cmd == "INSERT_BEFORE") out.WriteLine("    x = 1");
  };
  for (auto _ : state) {
    std::string message = generator::ApplyEditEventsForKind(ctx, "NEW", "CBAS");
    if (!message.empty()) state.SkipWithError(message.c_str());
  }
  state.SetItemsProcessed(state.iterations() * regions * 244);
}
BENCHMARK(BM_RewriteLargeControlModule)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
