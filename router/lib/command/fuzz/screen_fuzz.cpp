// Text on its way to the terminal (command output, reply text of the
// servers, counter values of a monitor picture) as the virtual screen
// follows it: escape sequences, line ends and characters of several bytes
// in any order, then the picture's field writes and the dumps. No input may
// end the process or cost more than linear time. The input is also taken as
// the terminal's mouse reports, one per line, over that screen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "router/lib/command/tio_mouse.h"
#include "router/lib/command/tio_screen.h"

namespace {
void Discard(const char*) {}
}  // namespace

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
  for (size_t at = 0; at < size;) {
    size_t end = at;
    while (end < size && text[end] != '\n') ++end;
    tio_mouse_report_t report;
    if (tio_mouse_parse(text + at, end - at, &report)) tio_mouse_handle(&report, 24, 80, Discard);
    at = end + 1;
  }
  return 0;
}
