#include "design/generator/driver/request.h"

#include <array>
#include <utility>

#include "platform/base/nocase.h"
#include "platform/base/text.h"

namespace generator {

namespace {

bool StartsWithNoCase(std::string_view line, std::string_view key) {
  return line.size() >= key.size() && platform::EqualsNoCase(line.substr(0, key.size()), key);
}

}  // namespace

GenRequestValues ReadGenRequest(std::string_view request_text) {
  GenRequestValues v;
  const std::array<std::pair<std::string_view, std::string*>, 13> keys{{
      {"#|#DATASET=", &v.Dataset},
      {"#|#DATASOURCE=", &v.DataSource},
      {"#|#DATABASE=", &v.Database},
      {"#|#USERNAME=", &v.UserName},
      {"#|#USERLANGUAGE=", &v.UserLanguage},
      {"#|#GENMODE=", &v.GenMode},
      {"#|#TEMPLATEDIRECTORY=", &v.TemplateDirectory},
      {"#|#SERVERSRC=", &v.ServerSource},
      {"#|#SERVERENV=", &v.ServerEnv},
      {"#|#TEMPLATEVERSION=", &v.TemplateVersion},
      {"#|#TGRPSUFFIX=", &v.TaskGroupSuffix},
      {"#|#PGRPSUFFIX=", &v.ProcGroupSuffix},
      {"#|#PROJECTTYPE=", &v.ProjectType},
  }};
  for (const std::string& line : platform::SplitLines(request_text)) {
    for (const auto& [key, field] : keys) {
      if (StartsWithNoCase(line, key)) {
        *field = line.substr(key.size());
        break;
      }
    }
  }
  return v;
}

std::vector<std::string> ReadJobModules(std::string_view request_text) {
  constexpr std::string_view kModuleKey = "#|#MODULE=";
  std::vector<std::string> modules;
  for (const std::string& line : platform::SplitLines(request_text)) {
    if (!StartsWithNoCase(line, kModuleKey)) continue;
    std::string value = line.substr(kModuleKey.size());
    if (platform::Trim(value).empty()) continue;
    modules.push_back(std::move(value));
  }
  return modules;
}

GenerationSettings DeriveGenerationSettings(const GenCommandLineFields& command_line,
                                            const GenRequestValues& r) {
  GenerationSettings s;
  s.ProjectName = command_line.ProjectName;
  s.ClientSourceDir = command_line.Directory + "\\";
  s.Dataset = r.Dataset;
  s.DataSource = r.DataSource;
  s.DatabaseName = r.Database;
  s.UserName = r.UserName;
  // A language code written padded with blanks (as earlier builders did)
  // still matches: the language rows hold the bare code.
  s.UserLanguage = platform::Trim(r.UserLanguage);
  s.GenMode = r.GenMode;
  s.TemplateRoot = r.TemplateDirectory + "\\";
  const std::string& version = r.TemplateVersion;
  if (version == "VB4" || version == "VB432" || version == "VB5" || version == "VBS20")
    s.TemplateFolder = r.TemplateDirectory + "\\" + version + "\\";
  else
    s.TemplateFolder = r.TemplateDirectory + "\\";
  s.RequestedTemplateVersion = version;
  s.TemplateVersion = version == "VB5" ? "VB432" : version;
  s.ServerSourceDir = r.ServerSource + "\\";
  if (r.ServerEnv == "QYX01B" || r.ServerEnv == "NTX12B" || r.ServerEnv == "TXX02B") {
    s.ServerEnv = r.ServerEnv.substr(0, 5);
    s.PlainServerEnv = "N";
  } else {
    s.ServerEnv = r.ServerEnv;
    s.PlainServerEnv = "Y";
  }
  s.TaskGroupSuffix = r.TaskGroupSuffix;
  s.ProcGroupSuffix = r.ProcGroupSuffix;
  s.ProjectType = r.ProjectType;
  return s;
}

std::string RequestFileName(const GenerationSettings& settings) { return settings.ProjectName + "C.GEN"; }

}  // namespace generator
