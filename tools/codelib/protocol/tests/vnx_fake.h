// A stand-in for the VNXnet socket library, installed through the table of
// entry points: its sockets are TCP links to a fake server on 127.0.0.1, and
// it records the access-control data and object addresses it was given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nettest {

struct FakeVnxnet {
  // Installs the table; connections go to 127.0.0.1:port.
  static void Install(std::uint16_t port);
  // Forgets the table (the real library is looked for again).
  static void Uninstall();

  static bool install_check_fails;
  // When 0 or more, SktConnect fails with this error word.
  static int connect_error;
  static std::string access;  // the 126-byte access-control record
  static std::string object;  // the 26-byte object address
  static std::vector<std::string> lookups;  // "name:NODE" or "addr:xx yy"
};

}  // namespace nettest
