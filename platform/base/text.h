// Text files of the system use CR LF line ends. These helpers read such files
// whatever their line ends are, and write them with CR LF.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Lines of `text`, split at CR LF, LF or a lone CR; the line ends are dropped.
// A final line end does not make an empty last line.
std::vector<std::string> SplitLines(std::string_view text);

// The lines joined with CR LF after each one.
std::string JoinCrlf(const std::vector<std::string>& lines);

// Every line end (LF, CR LF, lone CR) made CR LF.
std::string ToCrlf(std::string_view text);

// The whole file, byte for byte; nullopt when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& p);

// Writes the bytes to a temporary file beside `p` and renames it over `p`, so
// a reader sees the old or the new file, never a part. False on failure.
// The temporary file ("<p>.tmp.<pid>.<n>") is created anew, never through a
// file or link already at its name, with the mode of the file it replaces;
// temporaries of writers that died before their rename are removed; the
// folder is synced after the rename, so the new file survives a crash. It
// is written by a StagedFile (files.h): a folder, device or pipe at `p` is
// never replaced.
bool WriteFileAtomically(const std::filesystem::path& p, std::string_view bytes);

// Upper/lower case of ASCII letters; other bytes unchanged.
std::string ToUpperAscii(std::string_view s);
std::string ToLowerAscii(std::string_view s);

// Leading and trailing blanks and tabs removed.
std::string Trim(std::string_view s);

// `text` as it may go to a terminal: control characters (C0, DEL, C1 as
// UTF-8, and C1 as a byte outside a UTF-8 sequence) are shown as "\xHH" (C1
// in UTF-8: "\u00HH"), tab, line feed and carriage return among them unless
// `keep_line_ends`.
std::string EscapeControlCharacters(std::string_view text, bool keep_line_ends);

}  // namespace platform
