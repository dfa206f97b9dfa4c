// Text on its way to the terminal (command output, reply text of the
// servers, counter values of a monitor picture) as the virtual screen
// follows it: escape sequences, line ends and characters of several bytes
// in any order, then the picture's field writes and the dumps. No input may
// end the process or cost more than linear time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "router/lib/command/tio_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tio_screen_reset();
  const char* text = reinterpret_cast<const char*>(data);
  tio_vscreen_feed(text, size);
  std::string field(text, size);
  field = field.c_str();
  tio_set_mon_mode(0, 1);
  tio_move_win(size > 0 ? data[0] % 7 : 1, size > 1 ? data[1] % 9 : 1);
  tio_put_chars(field.c_str(), size > 2 ? data[2] % 101 : 1, size > 3 ? data[3] % 133 : 1, size > 4 ? data[4] : 0);
  for (int r = 0; r < TIO_VSCREEN_ROWS; ++r) tio_vscreen_row(r);
  tio_set_cmd_mode();
  return 0;
}
