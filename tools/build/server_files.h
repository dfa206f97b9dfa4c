// Small services every window of the build client shares: the two error
// boxes, temporary local file names, and the operations that take apart
// and adjust the server's file specifications (DISK:[DIR.SUB]NAME.TYPE;3).
#pragma once

#include <string>

#include "platform/forms/app.h"
#include "tools/build/net/status.h"

namespace voltane {

// The wait cursor over every window while it lives.
struct WaitCursor {
  WaitCursor() { platform::forms::Screen().SetMousePointer(platform::forms::vbHourglass); }
  ~WaitCursor() { platform::forms::Screen().SetMousePointer(platform::forms::vbDefault); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// "text ... Reason: (facility) text" with the box style; a help context
// of 0 means no Help button. Answers the button pressed.
int StatusErrorBox(const std::string& text, const buildnet::CClientStatus& status, unsigned style,
                   unsigned helpContext = 0);
// "text ... Reason: <system text of the error number>".
int SystemErrorBox(const std::string& text, int error, unsigned style, unsigned helpContext = 0);

// The message text of each box (what the boxes show).
std::string StatusErrorText(const std::string& text, const buildnet::CClientStatus& status);
std::string SystemErrorText(const std::string& text, int error);

// A new file "bvt_..." in $TMP (when it is a directory), else $TMPDIR (the
// same), else c:\tmp (as mapped), else the system's temporary directory.
// The file is made empty, exclusively and readable by the user only, so that
// no other program can plant one there first; on failure the box "Can't
// create temp file name" and the program ends. The program keeps the names
// it made until they are removed.
std::string MakeTemporaryFileName();
// Removes a file that MakeTemporaryFileName made.
void RemoveTemporaryFile(const std::string& path);
// Removes every such file still there: the program's last step, however it
// ends.
void RemoveTemporaryFiles();

// Directory part (up to and including the last "]", else the last ":")
// and name part.
void SplitFileSpec(const std::string& spec, std::string* directory, std::string* name);
// Cuts ";" followed by digits only (or by nothing).
void StripVersion(std::string& spec);
// The next item of a comma-separated list: a text starts the list, null
// continues it. Blanks and tabs around an item are not part of it. The
// position is kept between calls (not re-entrant); null when none is left.
const char* NextListItem(char* text);
// Appends `type` when the name part has no "." and the file name is
// not in double quotes; 1 when appended.
int AddDefaultType(std::string& spec, const std::string& type);

}  // namespace voltane
