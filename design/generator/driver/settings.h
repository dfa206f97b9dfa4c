// The settings of one generator run (GenerationSettings: what the command
// line and the generation request give, shared with the template engine) and
// the files they name. Folder texts keep the request's form (a folder followed
// by one backslash); NativeFile turns a folder text and a file name into the
// file on this machine.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "design/generator/engine/settings.h"
#include "platform/shell/windows.h"

namespace generator {

// Caption of the generator's windows and title of every message it shows; the
// builder looks for a running generator by it.
inline constexpr std::string_view kGeneratorWindowTitle = platform::shell::kGeneratorWindowTitle;

// The file that `folder_text` + `name` names, found without regard to case
// where it exists (a new file keeps the case given).
std::filesystem::path NativeFile(std::string_view folder_text, std::string_view name);

// The text by which messages name a file.
std::string PathText(const std::filesystem::path& p);

}  // namespace generator
