#include "platform/appframe/script.h"

#include <chrono>
#include <iostream>
#include <thread>
#include <map>
#include <sstream>

#include "platform/base/text.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace appframe {

namespace forms = platform::forms;

namespace {

forms::Form* LoadedForm(const std::string& name) {
  for (forms::Form* f : forms::Forms())
    if (platform::ToUpperAscii(f->name()) == platform::ToUpperAscii(name)) return f;
  return nullptr;
}

forms::Form& Window(const std::string& name) {
  if (forms::Form* f = LoadedForm(name)) return *f;
  throw forms::ScriptFailure("no loaded window " + name);
}

// "name" or "name(3)".
bool ControlName(const std::string& text, std::string& name, int& index) {
  index = -1;
  const auto open = text.find('(');
  if (open == std::string::npos) {
    name = text;
    return !name.empty();
  }
  if (text.back() != ')') return false;
  name = text.substr(0, open);
  try {
    index = std::stoi(text.substr(open + 1, text.size() - open - 2));
  } catch (const std::exception&) {
    return false;
  }
  return !name.empty() && index >= 0;
}

std::function<void()>& Pump() {
  static std::function<void()> pump;
  return pump;
}

bool HasNote(const std::string& prefix) {
  for (const forms::JournalEntry& e : forms::GetJournal().entries())
    if (e.kind == forms::JournalKind::Note && e.text.rfind(prefix, 0) == 0) return true;
  return false;
}

const std::map<std::string, int>& Answers() {
  static const std::map<std::string, int> kAnswers = {
      {"OK", forms::vbOK},         {"CANCEL", forms::vbCancel}, {"ABORT", forms::vbAbort}, {"RETRY", forms::vbRetry},
      {"IGNORE", forms::vbIgnore}, {"YES", forms::vbYes},       {"NO", forms::vbNo}};
  return kAnswers;
}

std::optional<int> KeyCode(const std::string& word) {
  static const std::map<std::string, int> kKeys = {{"ENTER", forms::vbKeyReturn},
                                                   {"TAB", forms::vbKeyTab},
                                                   {"ESC", forms::vbKeyEscape},
                                                   {"SPACE", forms::vbKeySpace}};
  const std::string w = platform::ToUpperAscii(word);
  if (auto it = kKeys.find(w); it != kKeys.end()) return it->second;
  if (w.size() >= 2 && w[0] == 'F') {
    try {
      const int n = std::stoi(w.substr(1));
      if (n >= 1 && n <= 12) return forms::vbKeyF1 + n - 1;
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

}  // namespace

bool ReadScript(std::istream& script, forms::MdiForm& frame, forms::ScriptedUser& user, std::string& error) {
  return ReadScript(script, frame, [&frame] { return &frame; }, user, error);
}

bool ReadScript(std::istream& script, const forms::MdiForm& names, const std::function<forms::MdiForm*()>& frame,
                forms::ScriptedUser& user, std::string& error) {
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = platform::Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    std::istringstream words(trimmed);
    std::string verb, first, second;
    words >> verb;
    verb = platform::ToLowerAscii(verb);
    const auto space = trimmed.find(' ');
    const std::string rest = space == std::string::npos ? std::string() : platform::Trim(trimmed.substr(space + 1));
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (verb == "wait") {
      int ms = -1;
      words >> ms;
      if (ms < 0) return fail("wait needs a number of milliseconds");
      user.Wait(ms);
    } else if (verb == "await") {
      int ms = -1;
      words >> ms;
      const auto at = rest.find(' ');
      const std::string note = at == std::string::npos ? std::string() : platform::Trim(rest.substr(at + 1));
      if (ms < 0 || note.empty()) return fail("await needs a number of milliseconds and a text");
      user.Do(trimmed, [ms, note] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
          if (Pump()) Pump()();
          if (HasNote(note)) return;
          if (std::chrono::steady_clock::now() >= limit) throw forms::ScriptFailure("no note " + note);
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      });
    } else if (verb == "click" || verb == "rightclick") {
      words >> first >> second;
      std::string name;
      int index = -1;
      if (first.empty() || !ControlName(second, name, index)) return fail(verb + " needs a window and a control");
      const int button = verb == "click" ? forms::vbLeftButton : forms::vbRightButton;
      user.Do(trimmed, [first, name, index, button] { Window(first).Ctl(name, index).UserClick(button); });
    } else if (verb == "drag") {
      // drag FORM CONTROL TARGETFORM TARGETCONTROL|- [PRESS_Y [DROP_Y]]
      std::string target_form, target;
      int press_y = 0, drop_y = 0;
      words >> first >> second >> target_form >> target;
      if (!(words >> press_y)) press_y = 0;
      if (!(words >> drop_y)) drop_y = 0;
      std::string name, target_name;
      int index = -1, target_index = -1;
      if (first.empty() || !ControlName(second, name, index) || target_form.empty() ||
          (target != "-" && !ControlName(target, target_name, target_index)))
        return fail("drag needs a window, a control, a target window and a target control (or -)");
      user.Do(trimmed, [=] {
        forms::Control& source = Window(first).Ctl(name, index);
        // The press, and the first move with the button held, in which the
        // program may begin the drag.
        source.UserPress(forms::vbLeftButton, 0, 0, press_y);
        if (forms::DragSource() != &source && source.Reachable())
          source.RaiseWith(source.MouseMove, "MouseMove", "1", forms::vbLeftButton, 0, 0, press_y);
        if (forms::DragSource() != &source) {
          source.UserRelease(forms::vbLeftButton, 0, 0, press_y);
          return;
        }
        source.Drag(forms::vbEndDrag);
        forms::Form& to = Window(target_form);
        if (target == "-") {
          to.RaiseWith(to.DragOver, "DragOver", "0", source, 0, drop_y, forms::vbEnter);
          to.Raise(to.DragDrop, "DragDrop", source, 0, drop_y);
          return;
        }
        forms::Control& c = to.Ctl(target_name, target_index);
        c.RaiseWith(c.DragOver, "DragOver", "0", source, 0, drop_y, forms::vbEnter);
        c.Raise(c.DragDrop, "DragDrop", source, 0, drop_y);
      });
    } else if (verb == "dblclick") {
      words >> first >> second;
      std::string name;
      int index = -1;
      if (first.empty() || !ControlName(second, name, index)) return fail("dblclick needs a window and a control");
      user.Do(trimmed, [first, name, index] { Window(first).Ctl(name, index).UserDblClick(); });
    } else if (verb == "choose") {
      words >> first >> second;
      std::string name;
      int index = -1;
      const auto at = rest.find(' ', rest.find(' ') + 1);
      const std::string item = at == std::string::npos ? std::string() : platform::Trim(rest.substr(at + 1));
      if (first.empty() || !ControlName(second, name, index) || item.empty())
        return fail("choose needs a window, a list and an item");
      user.Do(trimmed, [first, name, index, item] {
        auto* list = dynamic_cast<forms::ListControl*>(&Window(first).Ctl(name, index));
        if (list == nullptr) throw forms::ScriptFailure(name + " is not a list");
        for (int i = 0; i < list->ListCount(); ++i) {
          if (list->List(i) != item) continue;
          if (!list->Reachable()) throw forms::ScriptFailure("cannot choose in " + name + ": not reachable");
          if (auto* combo = dynamic_cast<forms::ComboBox*>(list)) combo->UserChoose(i);
          else static_cast<forms::ListBox*>(list)->UserClickItem(i);
          return;
        }
        throw forms::ScriptFailure(name + " has no item " + item);
      });
    } else if (verb == "fill") {
      words >> first >> second;
      std::string name;
      int index = -1;
      const auto at = rest.find(' ', rest.find(' ') + 1);
      const std::string text = at == std::string::npos ? std::string() : platform::Trim(rest.substr(at + 1));
      if (first.empty() || !ControlName(second, name, index)) return fail("fill needs a window and a text box");
      user.Do(trimmed, [first, name, index, erase = text.empty()] {
        auto* edit = dynamic_cast<forms::TextBox*>(&Window(first).Ctl(name, index));
        if (edit == nullptr) throw forms::ScriptFailure(name + " is not a text box");
        edit->UserClick();
        edit->SetSelStart(0);
        edit->SetSelLength(static_cast<int>(edit->Text().size()));
        if (erase) edit->SetSelText("");
      });
      if (!text.empty()) user.Type(text);
    } else if (verb == "type") {
      user.Type(rest);
    } else if (verb == "key") {
      words >> first;
      auto code = KeyCode(first);
      if (!code) return fail("unknown key " + first);
      user.Key(*code);
    } else if (verb == "menu") {
      words >> first;
      if (!dynamic_cast<forms::MenuItem*>(names.Find(first))) return fail("the main window has no menu item " + first);
      user.Do("menu " + first, [frame, first] {
        forms::MdiForm* f = frame();
        auto* item = f ? dynamic_cast<forms::MenuItem*>(f->Find(first)) : nullptr;
        if (!item) throw forms::ScriptFailure("no main window with the menu item " + first);
        item->UserChoose();
      });
    } else if (verb == "answer") {
      words >> first;
      auto it = Answers().find(platform::ToUpperAscii(first));
      if (it == Answers().end()) return fail("unknown answer " + first);
      const auto at = rest.find(' ');
      user.AnswerStartingWith(it->second,
                              at == std::string::npos ? std::string() : platform::Trim(rest.substr(at + 1)));
    } else if (verb == "close") {
      words >> first;
      if (first.empty()) return fail("close needs a window");
      user.Do(trimmed, [first] {
        forms::Form& f = Window(first);
        if (!f.Visible()) throw forms::ScriptFailure("cannot close " + first + ": not shown");
        f.Close();
      });
    } else {
      return fail("unknown step " + verb);
    }
  }
  return true;
}

void SetScriptPump(std::function<void()> pump) { Pump() = std::move(pump); }

std::istream* OpenScript(const std::string& path, std::ifstream& file) {
  if (path == "-") return &std::cin;
  file.open(path, std::ios::binary);
  return file ? &file : nullptr;
}

std::string JournalSummary(std::string_view note_prefix) {
  std::string out;
  for (const forms::JournalEntry& e : forms::GetJournal().entries()) {
    switch (e.kind) {
      case forms::JournalKind::Event: {
        const auto dot = e.text.find('.');
        const bool form_event = dot != std::string::npos && e.text.find('.', dot + 1) == std::string::npos;
        const std::string event = dot == std::string::npos ? "" : e.text.substr(dot + 1);
        if (form_event && (event == "Load" || event.rfind("Unload", 0) == 0)) out += "window: " + e.text + "\n";
        break;
      }
      case forms::JournalKind::Box:
        out += "box: " + e.text + "\n";
        break;
      case forms::JournalKind::Note:
        if (!note_prefix.empty() && e.text.rfind(note_prefix, 0) == 0) out += e.text + "\n";
        break;
      case forms::JournalKind::Beep:
        out += "beep\n";
        break;
      case forms::JournalKind::Help:
      case forms::JournalKind::Shell:
        out += "call: " + e.text + "\n";
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace appframe
