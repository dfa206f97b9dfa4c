// Reads a request file and a command line of arbitrary bytes, and runs the
// job loop over the request with a design reader that takes every module's
// name as its short name: values never hold a line end, and no job writes a
// file other than its log in the client source folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "design/generator/driver/command_line.h"
#include "design/generator/driver/job.h"
#include "design/generator/driver/job_loop.h"
#include "design/generator/driver/request.h"
#include "platform/base/text.h"
#include "platform/testing/fuzz_folder.h"

namespace {

namespace fs = std::filesystem;

class QuietUi : public generator::GeneratorUi {
 public:
  void MainStatus(std::string_view) override {}
  void ProgressStatus(std::string_view) override {}
  void MessageBox(std::string_view) override {}
  std::optional<std::string> InputBox(std::string_view, bool) override { return std::nullopt; }
  void RunSummary(std::string_view) override {}
};

fs::path Folder() {
  static fs::path dir = platform::fuzz::Folder("pravik-request-fuzz-");
  return dir;
}

bool HasLineEnd(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  generator::GenCommandLineFields fields = generator::ReadGenCommandLine(text);
  generator::GenRequestValues values = generator::ReadGenRequest(text);
  for (const std::string* v :
       {&values.Dataset, &values.DataSource, &values.Database, &values.UserName, &values.UserLanguage, &values.GenMode,
        &values.TemplateDirectory, &values.ServerSource, &values.ServerEnv, &values.TemplateVersion,
        &values.TaskGroupSuffix, &values.ProcGroupSuffix, &values.ProjectType})
    Check(!HasLineEnd(*v));
  std::vector<std::string> modules = generator::ReadJobModules(text);
  for (const std::string& m : modules) {
    Check(!HasLineEnd(m) && !platform::Trim(m).empty());
    for (char c : generator::ShownText(m)) Check(c >= 0x20 && c <= 0x7e);
  }
  (void)generator::DeriveGenerationSettings(fields, values);

  // The job loop on the same request, in a folder of its own (each job
  // writes its log through to the disk: a few dozen jobs are enough).
  if (modules.size() > 40) return 0;
  const fs::path folder = Folder();
  fs::remove_all(folder);
  fs::create_directories(folder);
  {
    std::FILE* f = std::fopen((folder / "PC.GEN").c_str(), "wb");
    Check(f != nullptr);
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  generator::GenerationSettings settings;
  settings.ProjectName = "P";
  settings.ClientSourceDir = folder.string() + "\\";
  settings.GenMode = values.GenMode;
  settings.TemplateVersion = values.TemplateVersion;
  generator::GenerationSteps steps;
  steps.ResetDesignIndexes = [] {};
  steps.ReadDesignModule = [](const generator::GenerationSettings&, generator::JobContext& job) -> std::string {
    job.ModulePrefix = platform::ToLowerAscii(job.CurrentModule);
    job.JobKind = "M_CHA";
    return "";
  };
  steps.ReadDictTables = [](const generator::GenerationSettings&, generator::JobContext&) -> std::string { return ""; };
  steps.RunSequence = [](std::string_view, const generator::GenerationSettings&,
                         generator::JobContext&) -> std::string { return ""; };
  QuietUi ui;
  (void)generator::GenerateModules(settings, steps, ui);
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    Check(e.path().parent_path() == folder && e.is_regular_file());
    Check(name == "PC.GEN" ||
          (name.size() > 5 && name.compare(name.size() - 5, 5, "C.LOG") == 0 && generator::IsFileNameText(name)));
  }
  return 0;
}
