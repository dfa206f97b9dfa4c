#include "platform/appframe/layout.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/forms/app.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/menu.h"

namespace appframe {

namespace forms = platform::forms;

namespace {

// Pixels of the model's screen; the widths of texts are reckoned at 7
// pixels a character, as wide as the view's font draws them.
constexpr int kChar = 7, kGap = 8, kRow = 24, kField = 240, kButton = 88, kList = 120;

int TextWidth(const std::string& text) {
  int n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '&' || (c & 0xC0) == 0x80) continue;
    ++n;
  }
  return n * kChar;
}

bool IsField(const forms::Control* c) {
  return dynamic_cast<const forms::TextBox*>(c) || dynamic_cast<const forms::ComboBox*>(c);
}

bool Placed(const forms::Control* c) { return c->Width != 0 || c->Height != 0 || c->Left != 0 || c->Top != 0; }

// Controls a person sees: not a timer, menu, image list or common dialog.
bool Visual(const forms::Control* c) {
  return !dynamic_cast<const forms::Timer*>(c) && !dynamic_cast<const forms::MenuItem*>(c) &&
         !dynamic_cast<const forms::ImageList*>(c) && !dynamic_cast<const forms::CommonDialog*>(c);
}

// A field of several lines: a list box or a text box of many lines, which
// shows some of its lines at once.
bool ShowsLines(const forms::Control* c) {
  if (dynamic_cast<const forms::ListBox*>(c)) return true;
  const auto* text = dynamic_cast<const forms::TextBox*>(c);
  return text && text->MultiLine;
}

// A list, grid, tree or any other control that shows many lines.
bool IsBlock(const forms::Control* c) {
  return !dynamic_cast<const forms::Label*>(c) && !IsField(c) && !dynamic_cast<const forms::CommandButton*>(c) &&
         !dynamic_cast<const forms::CheckBox*>(c) && !dynamic_cast<const forms::OptionButton*>(c) &&
         !dynamic_cast<const forms::Frame*>(c);
}

}  // namespace

std::string LabelFromName(const std::string& name) {
  std::string out;
  for (char c : name) out += c == '_' ? ' ' : c;
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out + ":";
}

void LayOutDialog(forms::Form& dialog, const std::map<const forms::Control*, forms::Label*>& labels,
                  const std::vector<forms::CommandButton*>& right) {
  const int px = forms::Screen().TwipsPerPixelX;
  std::set<const forms::Control*> skip(right.begin(), right.end());
  std::set<const forms::Label*> named;
  for (const auto& [field, label] : labels) named.insert(label);
  // The controls to place, in the dialog's order; a Frame's own controls
  // are lined up inside it.
  std::vector<forms::Control*> order;
  for (forms::Control* c : dialog.Controls()) {
    if (skip.count(c) || !Visual(c) || Placed(c) || !c->Visible() || c->container() != nullptr) continue;
    if (auto* l = dynamic_cast<forms::Label*>(c); l && named.count(l)) continue;
    order.push_back(c);
  }
  // The label column: as wide as the widest label.
  int label_width = 0;
  std::map<const forms::Control*, forms::Control*> label_of;
  for (std::size_t i = 0; i < order.size(); ++i) {
    forms::Control* c = order[i];
    if (!IsField(c) && !dynamic_cast<forms::ListBox*>(c)) continue;
    if (auto it = labels.find(c); it != labels.end()) {
      label_of[c] = it->second;
    } else if (i > 0 && dynamic_cast<forms::Label*>(order[i - 1]) &&
               !label_of.count(order[i - 1]) && IsField(c)) {
      label_of[c] = order[i - 1];
    }
  }
  std::set<const forms::Control*> is_label;
  for (const auto& [field, label] : label_of) {
    is_label.insert(label);
    std::string text;
    if (auto* l = dynamic_cast<forms::Label*>(label)) text = l->Caption;
    label_width = std::max(label_width, TextWidth(text) + kGap);
  }
  label_width = std::min(label_width, 220);
  const int field_x = kGap + label_width;
  int y = kGap, widest = field_x + kField;
  forms::Control* last_field = nullptr;
  for (forms::Control* c : order) {
    if (is_label.count(c)) continue;
    if (auto it = label_of.find(c); it != label_of.end()) {
      const int height = ShowsLines(c) ? kList : kRow - 2;
      it->second->Move(kGap * px, (y + 3) * px, (label_width - 4) * px, (kRow - 6) * px);
      c->Move(field_x * px, y * px, kField * px, height * px);
      last_field = c;
      y += height + 6;
      continue;
    }
    if (auto* b = dynamic_cast<forms::CommandButton*>(c)) {
      const int width = std::max(kButton, TextWidth(b->Caption) + 20);
      if (last_field != nullptr && last_field->Top == (y - kRow - 4) * px) {
        const int x = field_x + kField + 6;
        b->Move(x * px, last_field->Top, width * px, (kRow - 2) * px);
        widest = std::max(widest, x + width);
        last_field = nullptr;
        continue;
      }
      b->Move(field_x * px, y * px, width * px, (kRow - 2) * px);
      widest = std::max(widest, field_x + width);
      y += kRow + 4;
      last_field = nullptr;
      continue;
    }
    last_field = nullptr;
    if (auto* l = dynamic_cast<forms::Label*>(c)) {
      // A text of its own: as wide as the fields' rows, on as many lines as
      // it needs.
      const int width = field_x + kField - kGap;
      int lines = 1 + static_cast<int>(std::count(l->Caption.begin(), l->Caption.end(), '\n'));
      lines = std::max(lines, (TextWidth(l->Caption) + width - 1) / std::max(1, width));
      l->WordWrap = true;
      l->Move(kGap * px, y * px, width * px, (lines * 17 + 4) * px);
      y += lines * 17 + 8;
      continue;
    }
    if (IsBlock(c)) {
      c->Move(kGap * px, y * px, (field_x + kField - kGap) * px, kList * px);
      y += kList + 6;
      continue;
    }
    if (auto* f = dynamic_cast<forms::Frame*>(c)) {
      // A group: its own controls one below the other inside it.
      int inner_y = 20, inner_w = TextWidth(f->Caption) + 24;
      for (forms::Control* k : dialog.Controls()) {
        if (k->container() != f || !k->Visible() || Placed(k) || !Visual(k)) continue;
        std::string text;
        if (auto* b = dynamic_cast<forms::OptionButton*>(k)) text = b->Caption;
        if (auto* b = dynamic_cast<forms::CheckBox*>(k)) text = b->Caption;
        const int width = std::max(TextWidth(text) + 32, 120);
        k->Move(kGap * px, inner_y * px, width * px, (kRow - 2) * px);
        inner_y += kRow;
        inner_w = std::max(inner_w, width + 2 * kGap);
      }
      f->Move(kGap * px, y * px, inner_w * px, (inner_y + 6) * px);
      widest = std::max(widest, kGap + inner_w);
      y += inner_y + 12;
      continue;
    }
    std::string caption;
    if (auto* b = dynamic_cast<forms::CheckBox*>(c)) caption = b->Caption;
    if (auto* b = dynamic_cast<forms::OptionButton*>(c)) caption = b->Caption;
    const int width = std::max(TextWidth(caption) + 32, 120);
    c->Move(kGap * px, y * px, width * px, (kRow - 2) * px);
    widest = std::max(widest, kGap + width);
    y += kRow;
  }
  // OK, Cancel and Help down the right.
  const int buttons_x = widest + 2 * kGap;
  int by = kGap;
  for (forms::CommandButton* b : right) {
    if (!b->Visible()) continue;
    if (!Placed(b)) b->Move(buttons_x * px, by * px, kButton * px, (kRow - 2) * px);
    by += kRow + 4;
  }
  const int client_w = buttons_x + kButton + kGap, client_h = std::max(y, by) + kGap;
  // The form's size holds its borders and title bar.
  const int w = (client_w + 8) * px, h = (client_h + 30) * px;
  dialog.Move(0, 0, w, h);
  CentreOnScreen(dialog);
}

void CentreOnScreen(forms::Form& form) {
  form.Move(std::max<forms::Twips>(0, (forms::Screen().Width - form.Width) / 2),
            std::max<forms::Twips>(0, (forms::Screen().Height - form.Height) / 2));
}

}  // namespace appframe
