// Plays arbitrary bytes as the build server's data of a file fetch and of an
// element fetch: chunks of any length and kind, ends, failures with status
// records, junk between messages. The fetched data goes to a file of a
// folder of the target's own.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <string>

#include "tools/build/net/fuzz/memory_session.h"
#include "platform/testing/fuzz_folder.h"

namespace {

const std::string& Folder() { return platform::fuzz::Folder("build_fetch_fuzz."); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  auto server = buildnet::fuzz::ConnectedServer(data, size);
  if (!server) return 0;
  const std::string file = Folder() + "/fetched.txt";
  server->FetchFile("DESCRIP.BVT", file.c_str());
  server->FetchElement("A.C", file.c_str(), "");
  server->transfer_mode = 1;
  server->FetchFile("B.OBJ", file.c_str());
  ::unlink(file.c_str());
  if (server->IsConnected()) server->EndSession(1);
  return 0;
}
