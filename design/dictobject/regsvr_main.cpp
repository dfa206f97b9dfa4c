// pravik-regsvr: registers a dictionary library in the registry (the hives
// of the Windows directory, WINDIR), as installing it registers it: the
// library is loaded and its own registration entry point writes its class,
// its path and its type library under HKEY_CLASSES_ROOT.
//
//   pravik-regsvr LIBRARY
//
// Exit status: 0 done, 1 the library could not be loaded or refused, 2 a
// wrong call.
#include <filesystem>
#include <iostream>
#include <string>

#include "design/dictobject/loader.h"

int main(int argc, char** argv) {
  if (argc != 2 || *argv[1] == '\0') {
    std::cerr << "usage: pravik-regsvr LIBRARY\n";
    return 2;
  }
  // The library is registered by the path it is found at; a bare name would
  // send the loader through its search path.
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(argv[1], ec);
  std::string why;
  if (ec || !dictobject::RegisterLibrary(path.string(), why)) {
    std::cerr << "pravik-regsvr: " << (ec ? ec.message() : why) << "\n";
    return 1;
  }
  return 0;
}
