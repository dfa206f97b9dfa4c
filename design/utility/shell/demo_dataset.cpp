#include "design/utility/shell/demo_dataset.h"

#include "design/dbaccess/odbc_lib.h"

#include <cerrno>
#include <system_error>

#include "platform/base/text.h"
#include "platform/base/windir.h"
#include "platform/profile/profile.h"
#include "platform/base/winpath.h"

namespace utility {

namespace fs = std::filesystem;

namespace {

const char* const kDirectoryKeys[] = {"ProjectTemplate=", "ProjectDirectory=", "ModulesDirectory=",
                                      "ProjectExeDirectory=", "ServerDirectory="};
const char* const kGlobalDirectoryKeys[] = {"WOLKexeDirectory=", "VBexeDirectory="};

// True when `p` is `root` or lies below it.
bool Inside(const fs::path& root, const fs::path& p) {
  fs::path rel = p.lexically_normal().lexically_relative(root.lexically_normal());
  return !rel.empty() && *rel.begin() != "..";
}

// A copy of one file: read whole (a regular file only) and written to a new
// file renamed over the target, so a link at the target's name is replaced,
// never written through. False (errno set where the system gave a reason).
bool CopyOneFile(const fs::path& from, const fs::path& to) {
  errno = 0;
  const auto bytes = platform::ReadFileBytes(from);
  return bytes && platform::WriteFileAtomically(to, *bytes);
}

std::string CopyFailure(const fs::path& from, const fs::path& to, std::error_code ec) {
  if (!ec) ec.assign(errno ? errno : EIO, std::generic_category());
  return "Can not copy " + from.string() + " to " + to.string() + ": " + ec.message();
}

// Copies the folders and regular files under `from` into `to`.
bool CopyTree(const fs::path& from, const fs::path& to, std::string& message) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) {
    message = CopyFailure(from, to, ec);
    return false;
  }
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path target = to / fs::relative(it->path(), from);
    if (it->is_directory(ec)) fs::create_directories(target, ec);
    else if (it->is_regular_file(ec) && !CopyOneFile(it->path(), target)) {
      message = CopyFailure(it->path(), target, {});
      return false;
    }
  }
  if (ec) message = CopyFailure(from, to, ec);
  return !ec;
}

}  // namespace

std::optional<std::string> SettingValue(const std::vector<std::string>& lines,
                                        const std::string& label) {
  for (const auto& line : lines) {
    size_t p = line.find(label);
    if (p != std::string::npos) return line.substr(p + label.size());
  }
  return std::nullopt;
}

std::string DatabaseDirectory(const std::string& project_directory) {
  size_t p = project_directory.find("\\PROJ");
  if (p == std::string::npos) return "";
  return project_directory.substr(0, p + 1) + "DBASE";
}

DemoDatasetResult CreateDemoDataset(const fs::path& templates, const fs::path& root,
                                    const StructureLoader& load) {
  DemoDatasetResult result;
  std::error_code ec;
  const fs::path absolute_root = fs::absolute(root).lexically_normal();
  const fs::path template_ini = templates / "WINDOWS" / "PRAVIK_31F.INI";
  auto bytes = platform::ReadFileBytes(template_ini);
  if (!bytes) {
    result.message = "Can not open " + template_ini.string();
    return result;
  }
  std::string root_text = platform::ToWindowsPath(absolute_root);
  while (!root_text.empty() && root_text.back() == '\\') root_text.pop_back();
  std::vector<std::string> lines = platform::SplitLines(*bytes);
  for (auto& line : lines)
    for (size_t p = line.find("{ROOT}"); p != std::string::npos; p = line.find("{ROOT}", p))
      line.replace(p, 6, root_text);

  // Every folder and file the settings name, each of which must lie in the
  // demo folder: a reset removes them.
  auto path_of = [&](const std::string& label, fs::path& out) {
    auto value = SettingValue(lines, label);
    if (!value || value->empty()) {
      result.message = "Can not find " + label + " in " + template_ini.string();
      return false;
    }
    out = platform::FromWindowsPath(*value).lexically_normal();
    if (!Inside(absolute_root, out)) {
      result.message = label + " " + *value + " lies outside " + absolute_root.string();
      return false;
    }
    return true;
  };
  const std::string dataset = kDemoDataset;
  fs::path info, database;
  if (!path_of("DefaultDatasetInfo=", info) || !path_of(dataset + "DataSourceName=", database))
    return result;
  std::vector<fs::path> directories;
  for (const char* key : kDirectoryKeys) {
    fs::path dir;
    if (!path_of(dataset + key, dir)) return result;
    directories.push_back(dir);
  }
  for (const char* key : kGlobalDirectoryKeys) {
    fs::path dir;
    if (!path_of(key, dir)) return result;
    directories.push_back(dir);
  }
  std::string db_dir = DatabaseDirectory(*SettingValue(lines, dataset + "ProjectDirectory="));
  fs::path db_path = platform::FromWindowsPath(db_dir).lexically_normal();
  if (db_dir.empty() || !Inside(absolute_root, db_path)) {
    result.message = "No database directory beside " + dataset + "ProjectDirectory=";
    return result;
  }
  directories.push_back(db_path);

  // Reset, then the tree.
  fs::remove_all(info / "DSETINFO", ec);
  fs::remove(database, ec);
  for (const auto& dir : directories) {
    fs::remove_all(dir, ec);
    if (!fs::create_directories(dir, ec) && ec) {
      result.message = "Can not create " + dir.string() + ": " + ec.message();
      return result;
    }
  }
  fs::create_directories(database.parent_path(), ec);
  if (!CopyTree(templates / "DSETINFO", info / "DSETINFO", result.message)) return result;
  // The template directory: code templates, project templates and the
  // TP monitor's client library template.
  for (const char* folder : {"BBLOCK", "PROJT", "PELXXP"})
    if (fs::exists(templates / folder) &&
        !CopyTree(templates / folder, directories[0] / folder, result.message))
      return result;

  // The design database, and the pristine copy that the guided workflow's
  // reset puts back.
  if (std::string why = design::CreateDesignDatabaseFile(database); !why.empty()) {
    result.message = why;
    return result;
  }
  std::string failure = load(info / "DSETINFO" / dataset, database,
                             SettingValue(lines, "DemoUserName=").value_or(""),
                             SettingValue(lines, "DemoPassword=").value_or(""));
  if (!failure.empty()) {
    result.message = failure;
    return result;
  }
  if (!CopyOneFile(database, db_path / "NEWORIG.MDB")) {
    result.message = CopyFailure(database, db_path / "NEWORIG.MDB", {});
    return result;
  }

  result.settings_file = platform::WindowsDirectory() / "PRAVIK_31F.INI";
  if (!platform::WriteFileAtomically(result.settings_file, platform::JoinCrlf(lines))) {
    result.message = "Can not write " + result.settings_file.string();
    return result;
  }
  // The workstation's short-date order, as an installed system has it:
  // without one a new dictionary object gets no dates. Year, month, day
  // ("2"), the order the dictionary stores them in, so that a date shown
  // reads as it is stored; a setting that is there already is kept.
  if (!platform::profile::ReadProfileString("WIN.INI", "intl", "iDate") &&
      !platform::profile::WriteProfileValue("WIN.INI", "intl", "iDate", "2")) {
    result.message = "Can not write " + platform::profile::ProfilePath("WIN.INI").string();
    return result;
  }
  result.design_database = database;
  result.directories = directories;
  result.ok = true;
  return result;
}

}  // namespace utility
