// The generation request file ClientSourceDir + ProjectName + "C.GEN" that
// the builder writes before it starts the generator: "#|#KEY=value" lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "design/generator/driver/command_line.h"
#include "design/generator/driver/settings.h"

namespace generator {

// The thirteen setting values of a request, each the rest of its line after
// the key as it stands; a key that no line carries leaves its value empty.
struct GenRequestValues {
  std::string Dataset;
  std::string DataSource;
  std::string Database;
  std::string UserName;
  std::string UserLanguage;
  std::string GenMode;
  std::string TemplateDirectory;
  std::string ServerSource;
  std::string ServerEnv;
  std::string TemplateVersion;
  std::string TaskGroupSuffix;
  std::string ProcGroupSuffix;
  std::string ProjectType;
};

// Reads the setting lines of the request text. A key counts only at the very
// start of a line and is compared without regard to case; a later line of the
// same key wins; other lines (MODULE lines among them) are ignored.
GenRequestValues ReadGenRequest(std::string_view request_text);

// The values of the MODULE lines in file order, as they stand; values that are
// blank are skipped.
std::vector<std::string> ReadJobModules(std::string_view request_text);

// The settings of a run from its command line and request.
GenerationSettings DeriveGenerationSettings(const GenCommandLineFields& command_line,
                                            const GenRequestValues& request);

// The request file's name in the client source folder.
std::string RequestFileName(const GenerationSettings& settings);

}  // namespace generator
