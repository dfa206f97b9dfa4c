#include "setup/setup_toolkit.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <sstream>
#include <iostream>
#include <cstring>
#include <system_error>

#include "platform/base/files.h"
#include "platform/base/windir.h"
#include "platform/base/winpath.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/shell/cmdline.h"

namespace setup::qbx {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxLine = 4096;
// Bounds of the files the installer reads: its INF file and a response file.
constexpr std::size_t kMaxInf = 1 << 20;
constexpr std::size_t kMaxResponse = 1 << 20;

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool HasControl(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Text of a file or answer as a message shows it: at most kShownMax
// characters, then "...", control characters as "?".
constexpr std::size_t kShownMax = 80;
std::string Shown(std::string_view text) {
  std::string out(text.substr(0, kShownMax));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  if (text.size() > kShownMax) out += "...";
  return out;
}

// The longest name of a file.
constexpr std::size_t kMaxFileName = 255;

std::string WithSeparator(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// One line of `in` without its line end; a line longer than kMaxLine is
// cut after kMaxLine + 1 characters, so that no input grows it without end.
bool ReadLine(std::istream& in, std::string* line) {
  line->clear();
  int c;
  while ((c = in.get()) != std::char_traits<char>::eof()) {
    if (c == '\n') return true;
    if (line->size() > kMaxLine) return true;
    line->push_back(static_cast<char>(c));
  }
  return !line->empty();
}

// Copies the regular file `from` to `to` by a temporary file created
// exclusively beside it and renamed into place: a link planted in the
// destination is replaced, never written through, and a program of an
// earlier installation that is running keeps its file.
bool CopyRegularFile(const fs::path& from, const fs::path& to, std::string* error) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st {};
  if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = in < 0 ? std::strerror(errno) : "not a regular file";
    if (in >= 0) ::close(in);
    return false;
  }
  platform::StagedFile out;
  bool ok = out.CreateBeside(to.string(), st.st_mode & 0777);
  char buf[1 << 16];
  while (ok) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = out.Write(buf, static_cast<std::size_t>(n));
  }
  // The mode of the source, whatever the umask took away.
  ok = ok && ::fchmod(out.fd(), st.st_mode & 0777) == 0 && out.Commit(to.string());
  if (!ok) *error = std::strerror(errno);
  ::close(in);
  return ok;
}

std::atomic<bool> g_quit{false};

void OnQuit(int) { g_quit = true; }

}  // namespace

std::optional<InfSections> ParseInf(std::string_view text, std::string* error) {
  InfSections sections;
  std::string* current = nullptr;
  std::string current_name;
  std::size_t line_no = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(line_no) + ": " + why;
    return std::nullopt;
  };
  while (!text.empty()) {
    ++line_no;
    std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']' || line.size() < 3) return fail("a section name is not closed");
      current_name = Upper(Trim(line.substr(1, line.size() - 2)));
      if (current_name.empty() || HasControl(current_name)) return fail("bad section name");
      sections[current_name];
      current = &current_name;
      continue;
    }
    if (!current) return fail("a file outside a section");
    std::string_view name = line.substr(0, line.find(';'));
    name = Trim(name);
    // A plain name of the source directory: nothing that reaches another
    // folder.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string_view::npos ||
        HasControl(name) || name.size() > kMaxFileName)
      return fail("bad file name " + Shown(name));
    sections[current_name].emplace_back(name);
  }
  return sections;
}

std::optional<Answer> ParseAnswer(std::string_view line, std::string* error) {
  line = Trim(line);
  if (line.empty() || line.front() == '#') return std::nullopt;
  auto word = [&line]() {
    std::size_t end = line.find_first_of(" \t");
    std::string_view w = line.substr(0, end);
    line = end == std::string_view::npos ? std::string_view{} : line.substr(end + 1);
    return w;
  };
  Answer answer;
  std::string_view first = word();
  if (!first.empty() && std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    if (first.size() > 6) {
      if (error) *error = "bad dialog number";
      return std::nullopt;
    }
    answer.dialog = std::stoi(std::string(first));
    line = Trim(line);
    first = word();
  }
  if (first.empty()) {
    if (error) *error = "no event";
    return std::nullopt;
  }
  answer.event = std::string(first);
  std::string_view rest = Trim(line);
  if (!rest.empty()) answer.text = std::string(rest);
  return answer;
}

fs::path NativePath(const std::string& path) {
  if (platform::IsWindowsStylePath(path)) return platform::FromWindowsPath(path);
  return fs::path(path);
}

ConsoleSetupHost::ConsoleSetupHost(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

ConsoleSetupHost::~ConsoleSetupHost() = default;

bool ConsoleSetupHost::IsAdministrator() { return geteuid() == 0; }

void ConsoleSetupHost::MessageBox(const std::string& text, const std::string& caption) {
  std::fprintf(err_, "%s: %s\n", caption.c_str(), text.c_str());
}

std::string ConsoleSetupHost::CurrentDirectory() {
  // The folder the setup runs from, where its qbx.inf is: the package that
  // --source names, else the current directory.
  if (!source_.empty()) return source_;
  std::error_code ec;
  return WithSeparator(fs::current_path(ec).string());
}

std::string ConsoleSetupHost::WindowsDirectory() { return WithSeparator(platform::WindowsDirectory().string()); }

std::string ConsoleSetupHost::SystemDirectory() { return WithSeparator((platform::WindowsDirectory() / "SYSTEM32").string()); }

bool ConsoleSetupHost::RegSetDefaultValue(const std::string& key, const std::string& value) {
  namespace reg = platform::registry;
  if (reg::RegSetValue(reg::HKEY_LOCAL_MACHINE, key.c_str(), reg::REG_SZ, value.c_str(), 0) == reg::ERROR_SUCCESS)
    return true;
  std::fprintf(err_, "QBX-SETUP: the key %s cannot be written: %s\n", key.c_str(), reg::LastErrorDetail().c_str());
  return false;
}

std::string ConsoleSetupHost::RegGetDefaultValue(const std::string& key) {
  namespace reg = platform::registry;
  return reg::ReadString(reg::HKEY_LOCAL_MACHINE, key, "").value_or("");
}

int ConsoleSetupHost::InitializeFrame(const std::string& command_line) {
  std::vector<std::string> args = platform::shell::SplitArguments(command_line);
  std::string response;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--response" || args[i] == "--source") && i + 1 < args.size()) {
      (args[i] == "--response" ? response : source_) = args[i + 1];
      ++i;
    } else {
      std::fprintf(err_, "QBX-SETUP: usage: qbx-setup [--response FILE] [--source DIR]\n");
      return 0;
    }
  }
  if (!response.empty()) {
    std::string text;
    if (platform::ReadRegularFile(NativePath(response), kMaxResponse, &text) != platform::ReadFileStatus::kOk) {
      std::fprintf(err_, "QBX-SETUP: cannot read %s\n", response.c_str());
      return 0;
    }
    own_input_ = std::make_unique<std::istringstream>(std::move(text));
    input_ = own_input_.get();
  } else {
    input_ = &std::cin;
  }
  if (source_.empty()) source_ = CurrentDirectory();
  std::error_code ec;
  fs::path absolute = fs::absolute(NativePath(source_), ec);
  if (!ec) source_ = WithSeparator(absolute.string());
  symbols_["STF_SRCDIR"] = source_;
  struct sigaction action {};
  action.sa_handler = OnQuit;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  return 1;
}

void ConsoleSetupHost::SetFrameTitle(const std::string& title) {
  std::fprintf(out_, "%s\n", title.c_str());
  std::fflush(out_);
}

bool ConsoleSetupHost::FOpenInf(const std::string& path) {
  // A folder, a device or a file past the bound is no INF file.
  std::string text;
  if (platform::ReadRegularFile(NativePath(path), kMaxInf, &text) != platform::ReadFileStatus::kOk) {
    std::fprintf(err_, "QBX-SETUP: cannot read %s\n", path.c_str());
    return false;
  }
  std::string error;
  auto sections = ParseInf(text, &error);
  if (!sections) {
    std::fprintf(err_, "QBX-SETUP: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  inf_ = std::move(*sections);
  return true;
}

std::optional<Answer> ConsoleSetupHost::NextAnswer() {
  std::string line;
  while (input_ && ReadLine(*input_, &line)) {
    if (line.size() > kMaxLine) {
      std::fprintf(err_, "QBX-SETUP: an answer longer than %zu characters\n", kMaxLine);
      return std::nullopt;
    }
    std::string error;
    if (auto answer = ParseAnswer(line, &error)) return answer;
    if (!error.empty()) {
      std::fprintf(err_, "QBX-SETUP: %s: %s\n", error.c_str(), Shown(line).c_str());
      return std::nullopt;
    }
  }
  return std::nullopt;
}

bool ConsoleSetupHost::FDoDialogExt(const std::string&, int dialog, const std::string&, int, const std::string&) {
  const char* role = "";
  switch (dialog) {
    case 100: role = "Welcome to QBX-SETUP"; break;
    case 200: role = "Leave the installation?"; break;
    case 300: role = "Destination directory"; break;
    case 400: role = "The installation failed"; break;
    case 700: role = "The installation is complete"; break;
    case 2500: role = "Components: the router run time, the ODBC driver over the router"; break;
    case 6400: role = "The destination directory cannot be used"; break;
  }
  std::fprintf(out_, "[%d] %s", dialog, role);
  if (dialog == 300) std::fprintf(out_, " (%s)", symbols_["EditTextIn"].c_str());
  if (dialog == 2500) {
    for (const auto& item : lists_["CheckItemsIn"]) std::fprintf(out_, " %s", item.c_str());
  }
  std::fprintf(out_, "\n");
  std::fflush(out_);
  auto answer = NextAnswer();
  if (!answer) return false;
  if (answer->dialog >= 0 && answer->dialog != dialog) {
    std::fprintf(err_, "QBX-SETUP: the answer is for dialog %d, dialog %d is shown\n", answer->dialog, dialog);
    return false;
  }
  ++dialogs_open_;
  symbols_["DLGEVENT"] = answer->event;
  if (dialog == 2500) {
    std::vector<std::string> states = lists_["CheckItemsIn"];
    if (answer->text) {
      states.clear();
      for (std::string_view rest = *answer->text; !rest.empty();) {
        std::size_t end = rest.find_first_of(" \t");
        std::string_view word = rest.substr(0, end);
        if (!word.empty()) states.emplace_back(Upper(word));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
      }
    }
    lists_["CheckItemsOut"] = states;
    // The transcript shows the states chosen, not only those offered.
    std::fprintf(out_, "  chosen:");
    for (const auto& state : states) std::fprintf(out_, " %s", Shown(state).c_str());
    std::fprintf(out_, "\n");
  }
  if (dialog == 300) {
    symbols_["EditTextOut"] = answer->text ? *answer->text : symbols_["EditTextIn"];
    std::fprintf(out_, "  chosen: %s\n", Shown(symbols_["EditTextOut"]).c_str());
  }
  std::fflush(out_);
  return true;
}

bool ConsoleSetupHost::FKillNDialogs(int count) {
  dialogs_open_ = count < 0 ? 0 : std::max(0, dialogs_open_ - count);
  return true;
}

std::size_t ConsoleSetupHost::CbGetSymbolValue(const std::string& name, char* out, std::size_t size) {
  auto it = symbols_.find(name);
  std::string value = it == symbols_.end() ? std::string() : it->second;
  if (value.size() < size) std::memcpy(out, value.c_str(), value.size() + 1);
  return value.size();
}

bool ConsoleSetupHost::FSetSymbolValue(const std::string& name, const std::string& value) {
  symbols_[name] = value;
  lists_[name].clear();
  return true;
}

bool ConsoleSetupHost::FAddListItem(const std::string& name, const std::string& item) {
  lists_[name].push_back(item);
  return true;
}

unsigned ConsoleSetupHost::UsGetListLength(const std::string& name) {
  return static_cast<unsigned>(lists_[name].size());
}

std::string ConsoleSetupHost::CbGetListItem(const std::string& name, unsigned item) {
  const auto& list = lists_[name];
  return item >= 1 && item <= list.size() ? list[item - 1].substr(0, 254) : std::string();
}

bool ConsoleSetupHost::FValidDir(const std::string& path) {
  if (path.empty() || path.size() > 255 || HasControl(path)) return false;
  if (path.find_first_of("*?\"<>|") != std::string::npos) return false;
  if (platform::IsWindowsStylePath(path)) return path.size() >= 3 && path[1] == ':' && path[2] == '\\';
  return path.front() == '/';
}

bool ConsoleSetupHost::FCreateDir(const std::string& path) {
  std::error_code ec;
  const fs::path dir = NativePath(path);
  fs::create_directories(dir, ec);
  if (fs::is_directory(fs::symlink_status(dir, ec))) return true;
  std::fprintf(err_, "QBX-SETUP: the folder %s cannot be made: %s\n", dir.c_str(), ec.message().c_str());
  return false;
}

bool ConsoleSetupHost::FRestoreCursor(int previous) {
  if (previous != cursor_) return false;
  --cursor_;
  return true;
}

bool ConsoleSetupHost::FAddSectionFilesToCopyList(const std::string& section, const std::string& source,
                                                  const std::string& destination) {
  auto it = inf_.find(Upper(section));
  if (it == inf_.end()) {
    std::fprintf(err_, "QBX-SETUP: %s has no section [%s]\n", kInfFile, section.c_str());
    return false;
  }
  fs::path from = NativePath(source), to = NativePath(destination);
  for (const auto& name : it->second) copies_.push_back({from / name, to});
  return true;
}

int ConsoleSetupHost::GrcCopyFilesInCopyList() {
  for (const auto& copy : copies_) {
    std::error_code ec;
    fs::create_directories(copy.to_dir, ec);
    fs::path target = copy.to_dir / copy.from.filename();
    std::string error = ec ? ec.message() : std::string();
    if (ec || !CopyRegularFile(copy.from, target, &error)) {
      std::fprintf(err_, "QBX-SETUP: %s cannot be copied to %s: %s\n", copy.from.c_str(), copy.to_dir.c_str(),
                   error.c_str());
      return 1;
    }
    std::fprintf(out_, "  %s\n", target.c_str());
  }
  copies_.clear();
  return 0;
}

namespace {
// A program group that cannot be written says why.
bool ToldProgManFailure(std::FILE* err, bool ok, const std::string& group) {
  if (!ok)
    std::fprintf(err, "QBX-SETUP: the program group %s cannot be written to PROGMAN.INI in %s: %s\n", group.c_str(),
                 platform::WindowsDirectory().c_str(), std::strerror(errno));
  return ok;
}
}  // namespace

bool ConsoleSetupHost::FCreateProgManGroup(const std::string& group, const std::string&, int) {
  // A group of an earlier installation is made afresh.
  group_ = group;
  return ToldProgManFailure(err_, platform::profile::DeleteProfileSection("PROGMAN.INI", group), group);
}

bool ConsoleSetupHost::FCreateProgManItem(const std::string& group, const std::string& item,
                                          const std::string& command_line, int) {
  return ToldProgManFailure(err_, platform::profile::WriteProfileValue("PROGMAN.INI", group, item, command_line),
                            group);
}

bool ConsoleSetupHost::ProcessMessages() { return !g_quit.load(); }

}  // namespace setup::qbx
