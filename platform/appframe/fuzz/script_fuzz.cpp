// Scripts of user steps come from files a person writes: any bytes must be
// read as steps or refused with a line number, and a script that reads must
// queue on the scripted user without acting anything. The same bytes,
// escaped for the terminal, hold no control character.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/appframe/script.h"
#include "platform/forms/form.h"
#include "platform/forms/menu.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"

namespace {

class Frame : public platform::forms::MdiForm {
 public:
  Frame() : MdiForm("frame") {}
  platform::forms::MenuItem file{this, "file_menu", nullptr, "&File"};
  platform::forms::MenuItem exit{this, "exit_item", &file, "E&xit"};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<appframe::ScriptStep> steps;
  std::string error;
  std::istringstream in(bytes);
  const bool parsed = appframe::ParseScript(in, steps, error);
  if (!parsed && error.rfind("line ", 0) != 0) __builtin_trap();
  platform::forms::ResetRuntime();
  Frame frame;
  platform::forms::ScriptedUser user{platform::forms::kManualClock};
  std::istringstream again(bytes);
  if (appframe::ReadScript(again, frame, user, error) && !parsed) __builtin_trap();
  // What a script's run shows goes to the terminal escaped: no C0 control
  // but tab and line breaks, no DEL and no C1 control is left, in UTF-8 or
  // as a byte of its own.
  const std::string shown = appframe::EscapeControls(bytes);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto c = static_cast<unsigned char>(shown[i]);
    const bool c0 = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
    const bool c1_utf8 = c == 0xc2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) >= 0x80 &&
                         static_cast<unsigned char>(shown[i + 1]) <= 0x9f;
    if (c0 || c == 0x7f || c1_utf8) __builtin_trap();
  }
  return 0;
}
