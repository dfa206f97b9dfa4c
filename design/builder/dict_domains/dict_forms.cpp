#include "design/builder/dict_domains/dict_forms.h"

#include "design/builder/appservices/record_buffer.h"
#include "platform/base/text.h"
#include "platform/forms/runtime.h"

namespace dict_domains {

std::string NavigatorKey(const std::string& caller_name) {
  const std::string prefix = "NAVIGATOR/";
  if (caller_name.rfind(prefix, 0) != 0) return "";
  std::string key = caller_name.substr(prefix.size());
  const auto end = key.find('/');
  if (end != std::string::npos) key.resize(end);
  return platform::ToUpperAscii(platform::Trim(key));
}

int AddDataSlot(appservices::MaintenanceSupport& support, const std::vector<appservices::BufferKey>& keys) {
  support.mVtBuffers.emplace_back();
  support.mVtBuffers.back().data = appservices::BuildRecordBuffer(keys);
  return static_cast<int>(support.mVtBuffers.size()) - 1;
}

bool WholeNumber(const std::string& text, std::string& number) {
  const std::string t = platform::Trim(text);
  if (t.empty()) {
    number = "0";
    return true;
  }
  std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size() || t.size() - i > 9) return false;
  for (std::size_t j = i; j < t.size(); ++j)
    if (t[j] < '0' || t[j] > '9') return false;
  number = t[0] == '+' ? t.substr(1) : t;
  return true;
}

void FocusOn(platform::forms::Control& control) {
  try {
    control.SetFocus();
  } catch (const platform::forms::RuntimeError&) {
  }
}

void KeepUpperCase(platform::forms::TextBox& box) {
  box.Change += [&box] {
    const int caret = box.SelStart();
    const std::string upper = platform::ToUpperAscii(box.Text());
    if (upper != box.Text()) {
      box.SetText(upper);
      box.SetSelStart(caret);
    }
  };
}

}  // namespace dict_domains
