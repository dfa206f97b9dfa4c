#include "platform/appframe/script.h"

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/tree.h"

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

std::string ControlLabel(const ScriptStep::Place& p) {
  return p.form + "." + p.control + (p.index >= 0 ? "(" + std::to_string(p.index) + ")" : "");
}

forms::Control& ControlOf(const ScriptStep::Place& p) {
  forms::Form& f = Window(p.form);
  if (forms::Control* c = f.Find(p.control, p.index)) return *c;
  throw forms::ScriptFailure("window " + p.form + " has no control " + ControlLabel(p).substr(p.form.size() + 1));
}

template <class Kind>
Kind& ControlAs(const ScriptStep::Place& p, const std::string& what) {
  auto* c = dynamic_cast<Kind*>(&ControlOf(p));
  if (c == nullptr) throw forms::ScriptFailure(ControlLabel(p) + " is not " + what);
  return *c;
}

// The node named by its key, else by the path of its texts from a root
// ("Dictionary OLE Server/Tables").
forms::Node& NodeOf(forms::TreeView& tree, const ScriptStep::Place& p) {
  if (forms::Node* n = tree.Find(p.node)) return *n;
  const std::vector<forms::Node*>* level = &tree.Roots();
  forms::Node* found = nullptr;
  std::string rest = p.node;
  while (level != nullptr) {
    const auto slash = rest.find('/');
    const std::string text = platform::Trim(rest.substr(0, slash));
    found = nullptr;
    for (forms::Node* n : *level)
      if (n->Text == text) {
        found = n;
        break;
      }
    if (found == nullptr || slash == std::string::npos) break;
    rest = rest.substr(slash + 1);
    level = &found->Children();
  }
  if (found == nullptr) throw forms::ScriptFailure(ControlLabel(p) + " has no node " + p.node);
  return *found;
}

// The point in the middle of a shown node's row.
std::pair<forms::Twips, forms::Twips> NodePoint(forms::TreeView& tree, forms::Node& node, const ScriptStep::Place& p) {
  const std::vector<forms::Node*> shown = tree.VisibleNodes();
  const auto row = std::find(shown.begin(), shown.end(), &node);
  if (row == shown.end())
    throw forms::ScriptFailure("node " + p.node + " of " + ControlLabel(p) + " is not shown (a parent is collapsed)");
  int depth = 0;
  for (forms::Node* up = node.Parent(); up; up = up->Parent()) ++depth;
  return {depth * tree.Indentation + tree.Indentation / 2,
          static_cast<forms::Twips>(row - shown.begin()) * tree.RowHeight + tree.RowHeight / 2};
}

// The point a step names within its control: a node's row, the point
// given, or the control's corner.
std::pair<forms::Twips, forms::Twips> PointIn(forms::Control& c, const ScriptStep::Place& p) {
  if (p.point) return {p.x, p.y};
  if (p.node.empty()) return {0, 0};
  auto* tree = dynamic_cast<forms::TreeView*>(&c);
  if (tree == nullptr) throw forms::ScriptFailure(ControlLabel(p) + " is not a tree");
  return NodePoint(*tree, NodeOf(*tree, p), p);
}

void CheckReachable(forms::Control& c, const ScriptStep::Place& p) {
  if (!c.Reachable()) throw forms::ScriptFailure(ControlLabel(p) + " is hidden or disabled");
}

const std::map<std::string, int>& Answers() {
  static const std::map<std::string, int> kAnswers = {
      {"OK", forms::vbOK},         {"CANCEL", forms::vbCancel}, {"ABORT", forms::vbAbort}, {"RETRY", forms::vbRetry},
      {"IGNORE", forms::vbIgnore}, {"YES", forms::vbYes},       {"NO", forms::vbNo}};
  return kAnswers;
}

std::optional<int> KeyCode(const std::string& word) {
  static const std::map<std::string, int> kKeys = {
      {"ENTER", forms::vbKeyReturn},  {"TAB", forms::vbKeyTab},       {"ESC", forms::vbKeyEscape},
      {"SPACE", forms::vbKeySpace},   {"BACKSPACE", forms::vbKeyBack}, {"DELETE", forms::vbKeyDelete},
      {"INSERT", forms::vbKeyInsert}, {"HOME", forms::vbKeyHome},     {"END", forms::vbKeyEnd},
      {"PGUP", forms::vbKeyPageUp},   {"PGDN", forms::vbKeyPageDown}, {"UP", forms::vbKeyUp},
      {"DOWN", forms::vbKeyDown},     {"LEFT", forms::vbKeyLeft},     {"RIGHT", forms::vbKeyRight}};
  const std::string w = platform::ToUpperAscii(word);
  if (auto it = kKeys.find(w); it != kKeys.end()) return it->second;
  if (w.size() == 1 && ((w[0] >= 'A' && w[0] <= 'Z') || (w[0] >= '0' && w[0] <= '9'))) return w[0];
  if (w.size() >= 2 && w.size() <= 3 && w[0] == 'F' && std::isdigit(static_cast<unsigned char>(w[1])) &&
      (w.size() == 2 || std::isdigit(static_cast<unsigned char>(w[2])))) {
    const int n = std::stoi(w.substr(1));
    if (n >= 1 && n <= 12) return forms::vbKeyF1 + n - 1;
  }
  return std::nullopt;
}

// "CTRL+SHIFT+S": the key and its shift bits.
bool KeyChord(const std::string& chord, int& code, int& shift) {
  shift = 0;
  std::string rest = chord;
  for (auto plus = rest.find('+'); plus != std::string::npos && plus + 1 < rest.size(); plus = rest.find('+')) {
    const std::string mod = platform::ToUpperAscii(rest.substr(0, plus));
    if (mod == "CTRL") shift |= forms::vbCtrlMask;
    else if (mod == "SHIFT") shift |= forms::vbShiftMask;
    else if (mod == "ALT") shift |= forms::vbAltMask;
    else return false;
    rest = rest.substr(plus + 1);
  }
  auto key = KeyCode(rest);
  if (!key) return false;
  code = *key;
  return true;
}

// The words of a line, and what follows the first `n` of them (trimmed,
// inner spaces kept).
struct Words {
  std::vector<std::string> list;
  std::string line;
  explicit Words(const std::string& text) : line(text) {
    std::istringstream in(text);
    for (std::string w; in >> w;) list.push_back(w);
  }
  std::string After(std::size_t n) const {
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
      at = line.find_first_not_of(" \t", at);
      if (at == std::string::npos) return {};
      at = line.find_first_of(" \t", at);
      if (at == std::string::npos) return {};
    }
    return platform::Trim(line.substr(at));
  }
  const std::string& operator[](std::size_t i) const {
    static const std::string kNone;
    return i < list.size() ? list[i] : kNone;
  }
};

// "name" or "name(3)".
std::function<void()>& Pump() {
  static std::function<void()> pump;
  return pump;
}

// A journal note that begins with `prefix`, or a message box whose text
// does, shown after the first `boxes_before` boxes (so during the wait; the
// steps after the wait answer it).
bool HasNote(const std::string& prefix, std::size_t boxes_before) {
  for (const forms::JournalEntry& e : forms::GetJournal().entries())
    if (e.kind == forms::JournalKind::Note && e.text.rfind(prefix, 0) == 0) return true;
  const auto& boxes = forms::GetJournal().boxes();
  for (std::size_t i = boxes_before; i < boxes.size(); ++i)
    if (boxes[i].prompt.rfind(prefix, 0) == 0) return true;
  return false;
}

bool ControlName(const std::string& text, std::string& name, int& index) {
  index = -1;
  const auto open = text.find('(');
  if (open == std::string::npos) {
    name = text;
    return !name.empty();
  }
  if (text.back() != ')' || open == 0) return false;
  name = text.substr(0, open);
  const std::string digits = text.substr(open + 1, text.size() - open - 2);
  if (digits.empty() || digits.size() > 6) return false;
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  index = std::stoi(digits);
  return true;
}

bool Number(const std::string& word, int& value) {
  if (word.empty() || word.size() > 9) return false;
  std::size_t i = word[0] == '-' ? 1 : 0;
  if (i == word.size()) return false;
  for (; i < word.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
  value = std::stoi(word);
  return true;
}

// FORM CONTROL [NODE | X Y] from `words`; the node is the rest of `text`.
bool ReadPlace(const std::vector<std::string>& words, ScriptStep::Place& p, bool window_alone = false) {
  if (words.empty()) return false;
  p.form = words[0];
  if (words.size() < 2) return false;
  if (window_alone && words[1] == "-") {
    p.control = "-";
  } else if (!ControlName(words[1], p.control, p.index)) {
    return false;
  }
  if (words.size() == 4 && Number(words[2], p.x) && Number(words[3], p.y)) {
    p.point = true;
    return true;
  }
  for (std::size_t i = 2; i < words.size(); ++i) p.node += (i > 2 ? " " : "") + words[i];
  return p.control != "-" || p.node.empty();
}

}  // namespace

bool ParseScript(std::istream& script, std::vector<ScriptStep>& steps, std::string& error) {
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = platform::Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const Words w(trimmed);
    ScriptStep s;
    s.line = number;
    s.text = trimmed;
    s.verb = platform::ToLowerAscii(w[0]);
    // The faulty line's words are shown escaped: a script may hold any byte.
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + EscapeLine(why);
      return false;
    };
    const std::string& verb = s.verb;
    auto control = [&](std::size_t at) { return ControlName(w[at], s.at.control, s.at.index); };
    if (verb == "wait") {
      if (!Number(w[1], s.number) || s.number < 0) return fail("wait needs a number of milliseconds");
    } else if (verb == "await") {
      s.text_arg = w.After(2);
      if (!Number(w[1], s.number) || s.number < 0 || s.text_arg.empty())
        return fail("await needs a number of milliseconds and a text");
    } else if (verb == "click" || verb == "rightclick" || verb == "dblclick") {
      s.at.form = w[1];
      if (s.at.form.empty() || !control(2)) return fail(verb + " needs a window and a control");
      s.at.node = w.After(3);
    } else if (verb == "select" || verb == "expand" || verb == "collapse") {
      s.at.form = w[1];
      s.at.node = w.After(3);
      if (s.at.form.empty() || !control(2) || s.at.node.empty())
        return fail(verb + " needs a window, a tree and a node");
    } else if (verb == "choose" || verb == "dblchoose" || verb == "tab") {
      s.at.form = w[1];
      s.text_arg = w.After(3);
      if (s.at.form.empty() || !control(2) || s.text_arg.empty())
        return fail(verb == "tab" ? "tab needs a window, a tab strip and a caption"
                                  : verb + " needs a window, a list and an item");
    } else if (verb == "print") {
      s.at.form = w[1];
      if (s.at.form.empty() || !control(2) || w.list.size() > 3)
        return fail("print needs a window and a list, grid or tree");
    } else if (verb == "fill" || verb == "clear") {
      s.at.form = w[1];
      if (s.at.form.empty() || !control(2)) return fail(verb + " needs a window and a text box");
      s.text_arg = verb == "fill" ? w.After(3) : std::string();
      if (verb == "clear" && !w.After(3).empty()) return fail("clear takes a window and a text box only");
    } else if (verb == "drag") {
      // drag FORM CONTROL [NODE | X Y] to FORM CONTROL|- [NODE | X Y], or
      // drag FORM CONTROL TARGETFORM TARGETCONTROL|- [PRESS_Y [DROP_Y]]
      const auto to = std::find(w.list.begin() + 1, w.list.end(), "to");
      if (to != w.list.end()) {
        if (!ReadPlace({w.list.begin() + 1, to}, s.at) || !ReadPlace({to + 1, w.list.end()}, s.to, true))
          return fail("drag needs a window and a control, \"to\", and a target window and control (or -)");
      } else {
        s.at.form = w[1];
        s.to.form = w[3];
        int press_y = 0, drop_y = 0;
        if (s.at.form.empty() || !control(2) || s.to.form.empty() ||
            (w[4] != "-" && !ControlName(w[4], s.to.control, s.to.index)) ||
            (!w[5].empty() && !Number(w[5], press_y)) || (!w[6].empty() && !Number(w[6], drop_y)) || w.list.size() > 7)
          return fail("drag needs a window, a control, a target window and a target control (or -)");
        if (w[4] == "-") s.to.control = "-";
        s.at.point = s.to.point = true;
        s.at.y = press_y;
        s.to.y = drop_y;
      }
    } else if (verb == "type") {
      s.text_arg = w.After(1);
    } else if (verb == "key") {
      if (w.list.size() != 2 || !KeyChord(w[1], s.number, s.shift)) return fail("unknown key " + w.After(1));
    } else if (verb == "menu") {
      s.text_arg = w[1];
      if (s.text_arg.empty() || w.list.size() > 2) return fail("menu needs a menu item");
    } else if (verb == "popup") {
      s.text_arg = w.After(1);
      if (s.text_arg.empty()) return fail("popup needs an item of the popup menu (or -)");
    } else if (verb == "input") {
      s.text_arg = w.After(1);
    } else if (verb == "file") {
      s.text_arg = w.After(1);
      if (s.text_arg.empty()) return fail("file needs a file name (or -)");
    } else if (verb == "answer") {
      auto it = Answers().find(platform::ToUpperAscii(w[1]));
      if (it == Answers().end()) return fail("unknown answer " + w[1]);
      s.number = it->second;
      s.text_arg = w.After(2);
    } else if (verb == "cell" || verb == "dblcell") {
      s.at.form = w[1];
      if (s.at.form.empty() || !control(2) || !Number(w[3], s.row) || !Number(w[4], s.col) || w.list.size() > 5)
        return fail(verb + " needs a window, a grid, a row and a column");
    } else if (verb == "color") {
      int r = 0, g = 0, b = 0;
      if (!(w[1] == "-" && w.list.size() == 2) &&
          !(w.list.size() == 4 && Number(w[1], r) && Number(w[2], g) && Number(w[3], b) && r >= 0 && r < 256 &&
            g >= 0 && g < 256 && b >= 0 && b < 256))
        return fail("color needs red, green and blue from 0 to 255 (or -)");
      s.text_arg = w[1];
      s.number = static_cast<int>(forms::RGB(r, g, b));
    } else if (verb == "close" || verb == "activate" || verb == "minimize" || verb == "maximize" ||
               verb == "restore") {
      s.at.form = w[1];
      if (s.at.form.empty() || w.list.size() > 2) return fail(verb + " needs a window");
      s.number = verb == "minimize" ? forms::vbMinimized : verb == "maximize" ? forms::vbMaximized : forms::vbNormal;
    } else {
      return fail("unknown step " + verb);
    }
    steps.push_back(std::move(s));
  }
  return true;
}

bool ReadScript(std::istream& script, forms::MdiForm& frame, forms::ScriptedUser& user, std::string& error,
                const StepHook& after_step) {
  return ReadScript(script, frame, [&frame] { return &frame; }, user, error, after_step);
}

namespace {

// The item of a popup menu by its name or its caption (without "&").
forms::MenuItem* PopupItem(forms::MenuItem& menu, const std::string& wanted) {
  for (forms::MenuItem* item : menu.Items()) {
    std::string caption;
    for (char c : item->Caption)
      if (c != '&') caption += c;
    if (platform::ToUpperAscii(item->name()) == platform::ToUpperAscii(wanted) || caption == wanted) return item;
    if (forms::MenuItem* deeper = PopupItem(*item, wanted)) return deeper;
  }
  return nullptr;
}

void Act(const ScriptStep& s, const std::function<forms::MdiForm*()>& frame) {
  const std::string& verb = s.verb;
  if (verb == "click" || verb == "rightclick") {
    forms::Control& c = ControlOf(s.at);
    const auto [x, y] = PointIn(c, s.at);
    c.UserClick(verb == "click" ? forms::vbLeftButton : forms::vbRightButton, 0, x, y);
  } else if (verb == "dblclick") {
    forms::Control& c = ControlOf(s.at);
    if (s.at.node.empty()) return c.UserDblClick();
    auto& tree = ControlAs<forms::TreeView>(s.at, "a tree");
    forms::Node& node = NodeOf(tree, s.at);
    NodePoint(tree, node, s.at);
    if (node.Key().empty()) throw forms::ScriptFailure("node " + s.at.node + " of " + ControlLabel(s.at) + " has no key");
    tree.UserDblClickNode(node.Key());
  } else if (verb == "select") {
    auto& tree = ControlAs<forms::TreeView>(s.at, "a tree");
    forms::Node& node = NodeOf(tree, s.at);
    NodePoint(tree, node, s.at);
    if (node.Key().empty()) throw forms::ScriptFailure("node " + s.at.node + " of " + ControlLabel(s.at) + " has no key");
    tree.UserClickNode(node.Key());
  } else if (verb == "expand" || verb == "collapse") {
    auto& tree = ControlAs<forms::TreeView>(s.at, "a tree");
    CheckReachable(tree, s.at);
    forms::Node& node = NodeOf(tree, s.at);
    NodePoint(tree, node, s.at);
    if (node.ChildrenCount() == 0)
      throw forms::ScriptFailure("node " + s.at.node + " of " + ControlLabel(s.at) + " has nothing to " + verb);
    if (node.Expanded() != (verb == "expand")) node.SetExpanded(verb == "expand");
  } else if (verb == "choose" || verb == "dblchoose") {
    // A list entry, or the grid row that holds a cell of that text (the
    // first such row below the fixed rows, clicked on that cell).
    const bool twice = verb == "dblchoose";
    if (auto* grid = dynamic_cast<forms::Grid*>(&ControlOf(s.at))) {
      for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
        for (int c = 0; c < grid->Cols(); ++c) {
          if (grid->TextMatrix(r, c) != s.text_arg) continue;
          CheckReachable(*grid, s.at);
          grid->UserClickCell(r, c);
          if (twice && grid->Reachable()) grid->Raise(grid->DblClick, "DblClick");
          return;
        }
      throw forms::ScriptFailure(ControlLabel(s.at) + " has no row with " + s.text_arg);
    }
    auto& list = ControlAs<forms::ListControl>(s.at, "a list or grid");
    for (int i = 0; i < list.ListCount(); ++i) {
      if (list.List(i) != s.text_arg) continue;
      CheckReachable(list, s.at);
      if (auto* combo = dynamic_cast<forms::ComboBox*>(&list)) {
        combo->UserChoose(i);
        if (twice && list.Reachable()) list.Raise(list.DblClick, "DblClick");
        return;
      }
      auto& box = static_cast<forms::ListBox&>(list);
      box.UserClickItem(i);
      if (twice && box.Reachable() && i < box.ListCount()) box.UserSecondClickItem(i);
      return;
    }
    throw forms::ScriptFailure(ControlLabel(s.at) + " has no item " + s.text_arg);
  } else if (verb == "print") {
    // What the control shows, into the journal: a line a list entry, grid
    // row (cells parted by tabs) or shown tree node (indented by level).
    forms::Control& c = ControlOf(s.at);
    std::vector<std::string> lines;
    if (auto* grid = dynamic_cast<forms::Grid*>(&c)) {
      for (int r = 0; r < grid->Rows(); ++r) {
        std::string line;
        for (int col = 0; col < grid->Cols(); ++col) line += (col ? "\t" : "") + grid->TextMatrix(r, col);
        lines.push_back(line);
      }
    } else if (auto* tree = dynamic_cast<forms::TreeView*>(&c)) {
      for (forms::Node* n : tree->VisibleNodes()) {
        std::string indent;
        for (forms::Node* up = n->Parent(); up; up = up->Parent()) indent += "  ";
        lines.push_back(indent + n->Text);
      }
    } else if (auto* list = dynamic_cast<forms::ListControl*>(&c)) {
      for (int i = 0; i < list->ListCount(); ++i) lines.push_back(list->List(i));
    } else {
      throw forms::ScriptFailure(ControlLabel(s.at) + " is not a list, grid or tree");
    }
    std::string text = "print " + ControlLabel(s.at) + ": " + std::to_string(lines.size()) + " line(s)";
    for (const std::string& line : lines) text += "\n  " + line;
    forms::GetJournal().Add(forms::JournalKind::Note, text);
  } else if (verb == "tab") {
    forms::Control& c = ControlOf(s.at);
    CheckReachable(c, s.at);
    auto plain = [](const std::string& caption) {
      std::string out;
      for (char ch : caption)
        if (ch != '&') out += ch;
      return out;
    };
    if (auto* strip = dynamic_cast<forms::TabStrip*>(&c)) {
      for (int i = 1; i <= strip->Count(); ++i)
        if (plain(strip->Tab(i).caption) == s.text_arg || strip->Tab(i).key == s.text_arg) return strip->UserSelect(i);
    } else if (auto* dialog = dynamic_cast<forms::TabDialog*>(&c)) {
      for (int i = 0; i < dialog->Tabs(); ++i) {
        if (plain(dialog->TabCaption(i)) != s.text_arg) continue;
        if (!dialog->TabEnabled(i))
          throw forms::ScriptFailure("tab " + s.text_arg + " of " + ControlLabel(s.at) + " is disabled");
        return dialog->UserSelect(i);
      }
    } else {
      throw forms::ScriptFailure(ControlLabel(s.at) + " is not a tab strip");
    }
    throw forms::ScriptFailure(ControlLabel(s.at) + " has no tab " + s.text_arg);
  } else if (verb == "fill" || verb == "clear") {
    // A text box or the edit field of a combo box: its whole text selected,
    // to be typed over.
    auto select_all = [&](auto& edit) {
      CheckReachable(edit, s.at);
      edit.UserClick();
      edit.SetSelStart(0);
      edit.SetSelLength(static_cast<int>(edit.Text().size()));
      if (s.text_arg.empty()) edit.SetSelText("");
    };
    forms::Control& c = ControlOf(s.at);
    if (auto* text = dynamic_cast<forms::TextBox*>(&c)) select_all(*text);
    else if (auto* combo = dynamic_cast<forms::ComboBox*>(&c)) select_all(*combo);
    else throw forms::ScriptFailure(ControlLabel(s.at) + " is not a text box");
  } else if (verb == "drag") {
    forms::Control& source = ControlOf(s.at);
    const auto [press_x, press_y] = PointIn(source, s.at);
    // The press, and the first move with the button held, in which the
    // program may begin the drag.
    source.UserPress(forms::vbLeftButton, 0, press_x, press_y);
    if (forms::DragSource() != &source && source.Reachable())
      forms::internal::FirstHeldMove(source, press_x, press_y);
    if (forms::DragSource() != &source) {
      source.UserRelease(forms::vbLeftButton, 0, press_x, press_y);
      throw forms::ScriptFailure("dragging " + ControlLabel(s.at) + " began no drag");
    }
    source.Drag(forms::vbEndDrag);
    forms::Form& to = Window(s.to.form);
    if (s.to.control == "-") {
      if (!to.Visible()) throw forms::ScriptFailure("cannot drop on " + s.to.form + ": not shown");
      to.RaiseWith(to.DragOver, "DragOver", "0", source, s.to.x, s.to.y, forms::vbEnter);
      to.Raise(to.DragDrop, "DragDrop", source, s.to.x, s.to.y);
      return;
    }
    forms::Control& c = ControlOf(s.to);
    CheckReachable(c, s.to);
    const auto [x, y] = PointIn(c, s.to);
    c.RaiseWith(c.DragOver, "DragOver", "0", source, x, y, forms::vbEnter);
    c.Raise(c.DragDrop, "DragDrop", source, x, y);
  } else if (verb == "menu") {
    forms::MdiForm* f = frame();
    auto* item = f ? dynamic_cast<forms::MenuItem*>(f->Find(s.text_arg)) : nullptr;
    if (!item) throw forms::ScriptFailure("no main window with the menu item " + s.text_arg);
    item->UserChoose();
  } else if (verb == "cell" || verb == "dblcell") {
    auto& grid = ControlAs<forms::Grid>(s.at, "a grid");
    CheckReachable(grid, s.at);
    grid.UserClickCell(s.row, s.col);
    if (verb == "dblcell" && grid.Reachable()) grid.Raise(grid.DblClick, "DblClick");
  } else if (verb == "close") {
    forms::Form& f = Window(s.at.form);
    if (!f.Visible()) throw forms::ScriptFailure("cannot close " + s.at.form + ": not shown");
    f.Close();
  } else if (verb == "activate") {
    forms::Form& f = Window(s.at.form);
    if (!f.Visible() || !f.Enabled()) throw forms::ScriptFailure("cannot activate " + s.at.form + ": not shown or disabled");
    forms::ActivateForm(f);
  } else if (verb == "minimize" || verb == "maximize" || verb == "restore") {
    forms::Form& f = Window(s.at.form);
    if (!f.Visible()) throw forms::ScriptFailure("cannot " + verb + " " + s.at.form + ": not shown");
    if ((verb == "minimize" && !f.MinButton) || (verb == "maximize" && !f.MaxButton))
      throw forms::ScriptFailure(s.at.form + " has no " + verb + " button");
    f.SetWindowState(s.number);
  }
}

}  // namespace

bool ReadScript(std::istream& script, const forms::MdiForm& names, const std::function<forms::MdiForm*()>& frame,
                forms::ScriptedUser& user, std::string& error, const StepHook& after_step) {
  std::vector<ScriptStep> steps;
  if (!ParseScript(script, steps, error)) return false;
  for (const ScriptStep& s : steps)
    if (s.verb == "menu" && !dynamic_cast<forms::MenuItem*>(names.Find(s.text_arg))) {
      error = "line " + std::to_string(s.line) + ": the main window has no menu item " + EscapeLine(s.text_arg);
      return false;
    }
  if (after_step) user.AfterEachStep(after_step);
  for (const ScriptStep& s : steps) {
    if (s.verb == "wait") {
      user.Wait(s.number);
    } else if (s.verb == "await") {
      user.DoAwaiting(s.text, s.text_arg, [ms = s.number, note = s.text_arg] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        const std::size_t boxes_before = forms::GetJournal().boxes().size();
        for (;;) {
          if (Pump()) Pump()();
          if (HasNote(note, boxes_before)) return;
          if (std::chrono::steady_clock::now() >= limit) throw forms::ScriptFailure("no note " + note);
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      });
    } else if (s.verb == "type") {
      user.Type(s.text_arg);
    } else if (s.verb == "key") {
      user.Key(s.number, s.shift);
    } else if (s.verb == "answer") {
      user.AnswerStartingWith(s.number, s.text_arg);
    } else if (s.verb == "popup") {
      if (s.text_arg == "-") {
        user.DismissPopup();
      } else {
        user.ChoosePopup(s.text, [wanted = s.text_arg](forms::MenuItem& menu) {
          forms::MenuItem* item = PopupItem(menu, wanted);
          if (!item) throw forms::ScriptFailure("the popup menu " + menu.name() + " has no item " + wanted);
          return item;
        });
      }
    } else if (s.verb == "file") {
      if (s.text_arg == "-") user.CancelFileDialog();
      else user.ChooseFile(s.text_arg);
    } else if (s.verb == "input") {
      user.AnswerInput(s.text_arg == "-" ? std::nullopt : std::optional<std::string>(s.text_arg));
    } else if (s.verb == "color") {
      if (s.text_arg == "-") user.CancelColorDialog();
      else user.ChooseColor(static_cast<forms::Color>(s.number));
    } else {
      user.Do(s.text, [s, frame] {
        try {
          Act(s, frame);
        } catch (const forms::RuntimeError& e) {
          // A refusal of the run time (error 5, 730 ...) ends the script,
          // not the program.
          throw forms::ScriptFailure(s.text + ": " + e.what());
        }
      });
      if (s.verb == "fill" && !s.text_arg.empty()) user.Type(s.text_arg);
    }
  }
  return true;
}

void SetScriptPump(std::function<void()> pump) { Pump() = std::move(pump); }

std::istream* OpenScript(const std::string& path, std::istringstream& file) {
  constexpr std::size_t kMaxScript = 16u << 20;
  if (path == "-") return &std::cin;
  std::string text;
  if (platform::ReadRegularFile(path, kMaxScript, &text) != platform::ReadFileStatus::kOk) return nullptr;
  file.str(std::move(text));
  return &file;
}

namespace {

// The script of the run, which its journal may never be: "-" is standard
// input, whatever file that is.
std::string& JournalScript() {
  static std::string script;
  return script;
}

// Why the journal may not be written at `path`, or empty when it may: only
// a regular file or a new one is a journal, and never the script.
std::string JournalRefusal(const std::string& path) {
  if (!platform::ReplaceableByFile(path, false)) {
    if (errno == EISDIR) return "it is a folder";
    if (errno == ELOOP) return "it is a link";
    if (errno == EINVAL) return "it is not a regular file";
    return std::strerror(errno);
  }
  const std::string& script = JournalScript();
  if (!script.empty() && platform::SameFile(path, script == "-" ? "/dev/stdin" : script)) return "it is the script";
  return "";
}

bool JournalRefused(const std::string& program, const std::string& path, const std::string& why) {
  std::cerr << program << ": cannot write " << path << ": " << why << "\n";
  return false;
}

}  // namespace

bool CheckJournal(const std::string& program, const std::string& path, const std::string& script) {
  JournalScript() = script;
  if (path.empty()) return true;
  if (const std::string why = JournalRefusal(path); !why.empty()) return JournalRefused(program, path, why);
  platform::StagedFile probe;
  if (!probe.CreateBeside(path, 0600)) return JournalRefused(program, path, std::strerror(errno));
  return true;
}

bool WriteJournal(const std::string& program, const std::string& path) {
  if (path.empty()) return true;
  // What is at the name may have changed while the program ran.
  if (const std::string why = JournalRefusal(path); !why.empty()) return JournalRefused(program, path, why);
  // The journal holds what peers and files sent: its control characters are
  // written escaped, as on the terminal.
  platform::StagedFile f;
  if (!f.CreateBeside(path) || !f.Write(EscapeControls(forms::GetJournal().Dump())) || !f.Sync() ||
      !f.Commit(path, platform::StagedFile::Links::kRefused))
    return JournalRefused(program, path, std::strerror(errno));
  return true;
}

std::string EscapeControls(std::string_view text) { return platform::EscapeControlCharacters(text, true); }

std::string EscapeLine(std::string_view text) { return platform::EscapeControlCharacters(text, false); }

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
        // What a script's print step showed, and the program's own notes.
        if (e.text.rfind("print ", 0) == 0 || (!note_prefix.empty() && e.text.rfind(note_prefix, 0) == 0))
          out += e.text + "\n";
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
