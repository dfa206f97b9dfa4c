// Plays arbitrary bytes as the build server's replies to the client's
// requests of a session: the default directory, the file, directory,
// library, element, logical-name and symbol listings, and the settings of
// directory and library, each read from the same stream until it breaks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/build/net/fuzz/memory_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  auto server = buildnet::fuzz::ConnectedServer(data, size);
  if (!server) return 0;
  std::string text;
  std::vector<std::string> list;
  server->GetDefaultDirectory(&text);
  server->ListFiles("*.*", 1, &list);
  server->ListDirectories("*.DIR", &list);
  server->ListLibraries(0, "*", &list);
  server->GetCurrentLibrary(0, &text);
  server->SetLibrary(0, "LIB1");
  server->ListLibraryElements("*.*", &list, "LIB1");
  server->ListLogicalNames("SYS$*", &list);
  server->ListSymbols("*", &list);
  server->SetDefaultDirectory("[.SUB]");
  if (server->IsConnected()) server->EndSession(1);
  return 0;
}
