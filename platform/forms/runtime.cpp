#include "platform/forms/runtime.h"

#include "platform/forms/internal.h"

namespace platform::forms {

RuntimeError::RuntimeError(int number, const std::string& text) : std::runtime_error(text), number_(number) {}

std::string ErrorText(int number) {
  switch (number) {
    case 5: return "Invalid procedure call or argument";
    case 9: return "Subscript out of range";
    case 340: return "Control array element does not exist";
    case 360: return "Object already loaded";
    case 365: return "Unable to unload within this context";
    case 380: return "Invalid property value";
    case 381: return "Invalid property-array index";
    case 400: return "Form already displayed; can't show modally";
    case 401: return "Can't show non-modal form when modal form is displayed";
    case 424: return "Object required";
    case 438: return "Object doesn't support this property or method";
    case 482: return "Printer error";
    case 730: return "Control not found";
    case 32755: return "Cancel was selected.";
    case 35601: return "Element not found";
    case 35602: return "Key is not unique in collection";
    case 35603: return "Invalid key";
    default: return "Application-defined or object-defined error";
  }
}

void RaiseError(int number, std::string_view detail) {
  std::string text = ErrorText(number);
  if (!detail.empty()) {
    text += " (";
    text += detail;
    text += ")";
  }
  throw RuntimeError(number, text);
}

void Journal::Add(JournalKind kind, std::string text) {
  if (enabled_) entries_.push_back({kind, std::move(text)});
}

void Journal::AddBox(BoxRecord box) {
  if (!enabled_) return;
  std::string text = box.title + " | " + box.prompt + " | " + std::to_string(box.buttons) + " -> " +
                     std::to_string(box.result);
  entries_.push_back({JournalKind::Box, std::move(text)});
  boxes_.push_back(std::move(box));
}

void Journal::Clear() {
  entries_.clear();
  boxes_.clear();
}

std::vector<std::string> Journal::Texts(JournalKind kind) const {
  std::vector<std::string> out;
  for (const auto& e : entries_)
    if (e.kind == kind) out.push_back(e.text);
  return out;
}

std::vector<std::string> Journal::Events(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const auto& e : entries_)
    if (e.kind == JournalKind::Event && e.text.compare(0, prefix.size(), prefix) == 0) out.push_back(e.text);
  return out;
}

namespace {
const char* KindName(JournalKind k) {
  switch (k) {
    case JournalKind::Event: return "event";
    case JournalKind::Box: return "box";
    case JournalKind::Input: return "input";
    case JournalKind::Dialog: return "dialog";
    case JournalKind::Beep: return "beep";
    case JournalKind::Help: return "help";
    case JournalKind::Shell: return "shell";
    case JournalKind::SendKeys: return "sendkeys";
    case JournalKind::Clipboard: return "clipboard";
    case JournalKind::Print: return "print";
    case JournalKind::Timer: return "timer";
    case JournalKind::Note: return "note";
  }
  return "?";
}
UserAgent* g_agent = nullptr;
}  // namespace

std::string Journal::Dump() const {
  std::string out;
  for (const auto& e : entries_) {
    out += KindName(e.kind);
    out += ": ";
    out += e.text;
    out += "\n";
  }
  return out;
}

Journal& GetJournal() {
  static Journal journal;
  return journal;
}

UserAgent* CurrentUserAgent() { return g_agent; }
void SetUserAgent(UserAgent* agent) { g_agent = agent; }

void ResetRuntime() {
  GetJournal().Clear();
  GetJournal().SetEnabled(true);
  internal::ResetParts();
}

}  // namespace platform::forms
