#include "platform/shell/help.h"

#include <cstdlib>
#include <mutex>

#include "platform/base/nocase.h"
#include "platform/base/winpath.h"
#include "platform/shell/cmdline.h"
#include "platform/shell/launcher.h"
#include "platform/shell/locator.h"

namespace platform::shell {

namespace {

std::mutex g_mutex;
std::vector<HelpRequest> g_requests;

std::string ViewerCommand() {
  if (const char* v = std::getenv("PRAVIK_HELP_VIEWER"); v != nullptr && *v != '\0') return v;
  return ShellSetting("Help", "Viewer").value_or("");
}

}  // namespace

std::string_view HelpCommandWord(HelpCommand command) {
  switch (command) {
    case HelpCommand::kContext: return "context";
    case HelpCommand::kKey: return "key";
    case HelpCommand::kPartialKey: return "partialkey";
    case HelpCommand::kContents: return "contents";
    case HelpCommand::kQuit: return "quit";
  }
  return "context";
}

bool ShowHelp(const HelpRequest& request) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_requests.push_back(request);
  }
  std::vector<std::string> viewer = SplitArguments(ViewerCommand());
  if (viewer.empty()) return true;
  std::string topic;
  if (request.command == HelpCommand::kContext) topic = std::to_string(request.context);
  if (request.command == HelpCommand::kKey || request.command == HelpCommand::kPartialKey) topic = request.key;
  std::vector<std::string> args(viewer.begin() + 1, viewer.end());
  std::filesystem::path file = FromWindowsPath(request.file);
  args.push_back(FindPathNoCase(file).value_or(file).string());
  args.emplace_back(HelpCommandWord(request.command));
  args.push_back(topic);
  return StartProgram(viewer.front(), args).started;
}

std::vector<HelpRequest> HelpRecord() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_requests;
}

void ClearHelpRecord() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_requests.clear();
}

}  // namespace platform::shell
