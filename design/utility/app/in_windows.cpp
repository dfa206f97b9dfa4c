#include "design/utility/app/in_windows.h"

#include "design/utility/app/utility_window.h"
#include "platform/appframe/qt/windows.h"
#include "platform/forms/runtime.h"

namespace utility {

int RunInWindows(const std::string& journal_path) {
  UtilityWindow frame;
  const int rc = appframe::qt::RunInWindows(
      "saphen", journal_path,
      [&] {
        frame.Show();
        return true;
      },
      [&] { return frame.Loaded(); });
  if (frame.Loaded() && !platform::forms::Ended()) platform::forms::End();
  return rc;
}

}  // namespace utility
