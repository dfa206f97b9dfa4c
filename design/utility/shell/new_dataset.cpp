#include "design/utility/shell/new_dataset.h"

#include <system_error>

#include "design/dbaccess/odbc_lib.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/registry/file_lock.h"

namespace utility {

namespace fs = std::filesystem;

namespace {

// The dataset's folders below its own folder, with the key of each.
const std::pair<const char*, const char*> kFolders[] = {{"ProjectTemplate=", "TEMPLATE"},
                                                        {"ProjectDirectory=", "PROJ"},
                                                        {"ModulesDirectory=", "MODULES"},
                                                        {"ProjectExeDirectory=", "EXE"},
                                                        {"ServerDirectory=", "SERVER"}};

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

bool ValidDatasetName(const std::string& name) {
  const std::string n = platform::ToUpperAscii(platform::Trim(name));
  if (n.empty() || n.size() > 8 || !IsLetter(n[0])) return false;
  for (char c : n)
    if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  return true;
}

std::vector<std::string> DatasetBlock(const std::string& name, const std::string& root) {
  std::vector<std::string> block = {"[" + name + "...]",
                                    name + "DataSourceName=" + root + "\\DBASE\\" + name + ".MDB"};
  for (const auto& [key, folder] : kFolders) block.push_back(name + key + root + "\\" + folder);
  block.push_back(name + "EnableTp=N");
  for (int i = 1; i <= 5; ++i) block.push_back(name + "PROJ" + std::to_string(i) + "=");
  block.push_back("[..." + name + "]");
  return block;
}

NewDatasetResult CreateDataset(const fs::path& settings_file, const std::string& name, const std::string& user,
                               const std::string& password, const StructureLoader& load) {
  NewDatasetResult result;
  result.name = platform::ToUpperAscii(platform::Trim(name));
  if (!ValidDatasetName(result.name)) {
    result.message = "A dataset name is 1 to 8 letters, digits or '_', beginning with a letter.";
    return result;
  }
  // The settings file is read, changed and written under its lock, as the
  // registry hives are: runs at once each add their block to what the run
  // before wrote.
  platform::ExclusiveFileLock lock(platform::LockFileFor(settings_file));
  if (!lock.locked()) {
    result.message = "Can not lock " + settings_file.string() + ": " + lock.error();
    return result;
  }
  const auto bytes = platform::ReadFileBytes(settings_file);
  if (!bytes) {
    result.message = "Can not open " + settings_file.string();
    return result;
  }
  std::vector<std::string> lines = platform::SplitLines(*bytes);
  const auto info = SettingValue(lines, "DefaultDatasetInfo=");
  if (!info || platform::Trim(*info).empty()) {
    result.message = "Can not find DefaultDatasetInfo= in " + settings_file.string();
    return result;
  }
  auto end = lines.end();
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (it->find("[...Datasets") != std::string::npos) {
      end = it;
      break;
    }
    // Any block of that name, in whatever case it was written.
    if (platform::ToUpperAscii(*it) == "[" + result.name + "...]") {
      result.message = "Dataset '" + result.name + "' already exists.";
      return result;
    }
  }
  if (end == lines.end()) {
    result.message = "Can not find [...Datasets in " + settings_file.string();
    return result;
  }
  std::string info_text = platform::Trim(*info);
  while (!info_text.empty() && info_text.back() == '\\') info_text.pop_back();
  const std::string root_text = info_text + "\\" + result.name;
  const fs::path root = platform::FromWindowsPath(root_text);
  std::error_code ec;
  if (fs::exists(root, ec) || ec) {
    result.message = "The folder " + root.string() + " already exists.";
    return result;
  }
  auto undo = [&](const std::string& message) {
    fs::remove_all(root, ec);
    result.message = message;
    return result;
  };
  for (const char* folder : {"DBASE", "TEMPLATE", "PROJ", "MODULES", "EXE", "SERVER"})
    if (!fs::create_directories(root / folder, ec) || ec)
      return undo("Can not create " + (root / folder).string() + ": " + ec.message());
  const fs::path database = root / "DBASE" / (result.name + ".MDB");
  if (std::string why = design::CreateDesignDatabaseFile(database); !why.empty()) return undo(why);
  const fs::path structure = platform::FromWindowsPath(info_text + "\\DSETINFO\\NEW_DSET");
  if (std::string why = load(structure, database, user, password); !why.empty()) return undo(why);

  result.block = DatasetBlock(result.name, root_text);
  lines.insert(end, result.block.begin(), result.block.end());
  if (!platform::WriteFileAtomically(settings_file, platform::JoinCrlf(lines)))
    return undo("Can not write " + settings_file.string());
  result.design_database = database;
  result.ok = true;
  return result;
}

}  // namespace utility
