// Registry look-ups of the builder: where installed programs are (the
// installation directory of a program below HKEY_LOCAL_MACHINE, the start
// command of a COM server and of the browser below HKEY_CLASSES_ROOT) and
// the type library of a registered class. Only REG_SZ values are read, cut
// at their first NUL; every key opened is closed before the call returns.
// Found flags are -1 (found) or 0.
#pragma once

#include <string>

#include "platform/registry/registry.h"

namespace project_files {

using RegKey = platform::registry::HKEY;

// -1 when the key was opened, else 0.
int bldrRegOpenKey(RegKey root, const std::string& sub_key, RegKey& key);
// -1 when the key was closed, else 0.
int bldrRegCloseKey(RegKey key);
// -1 with the value (cut at its first NUL) when `name` ("" the default
// value) is a string value of `key`; 0 and `value` left as it was otherwise.
int bldrRegQueryString(RegKey key, const std::string& name, std::string& value);
// The text before its first NUL character.
std::string bldrTrimAtNul(const std::string& text);

// Reads the value "InstallDir" of `key` below HKEY_LOCAL_MACHINE: found -1
// and the value, or found 0 and an empty value.
void bldrGetInstallDir(const std::string& key, int& found, std::string& value);
// The "LocalServer32" command of the class that `prog_id` names.
void bldrGetComServerPath(const std::string& prog_id, int& found, std::string& command);
// The "LocalServer32" command of InternetExplorer.Application.
void bldrGetBrowserPath(int& found, std::string& command);
// The "TypeLib" identifier of the class that `prog_id` names.
void bldrGetTypeLibId(const std::string& prog_id, int& found, std::string& type_lib);

}  // namespace project_files
