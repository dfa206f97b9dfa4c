#include "design/builder/wizards/wizard_layout.h"

#include "design/builder/wizards/column_lists.h"

namespace wizards::layout {

namespace forms = platform::forms;

void Place(std::initializer_list<Spot> spots) {
  for (const Spot& s : spots) s.control->Move(s.left, s.top, s.width, s.height);
}

void PlaceField(forms::Control& caption, forms::Control& field, Twips left, Twips top, Twips caption_width,
                Twips width, Twips height) {
  // The caption's text on the field's middle line.
  const Twips caption_height = 240;
  caption.Move(left, top + (height - caption_height) / 2, caption_width, caption_height);
  field.Move(left + caption_width + kGap, top, width, height);
}

void PlaceText(forms::Control& text, Twips width) { text.Move(kMargin, kTextTop, width - 2 * kMargin, kTextHeight); }

void PlaceButtonRow(std::initializer_list<forms::Control*> from_left, Twips right, Twips top, Twips width) {
  const auto n = static_cast<Twips>(from_left.size());
  Twips left = right - n * width - (n - 1) * kGap;
  for (forms::Control* c : from_left) {
    c->Move(left, top, width, kButtonHeight);
    left += width + kGap;
  }
}

void PlaceColumnInfo(forms::Frame& frame, const ColumnInfoParts& p, Twips left, Twips top, Twips width) {
  frame.Move(left, top, width, kColumnInfoHeight);
  const Twips half = (width - 2 * kMargin) / 2, caption = 1200, row1 = 300, row2 = 300 + 360;
  const Twips value = half - caption - kGap - kMargin;
  auto pair = [&](forms::Label* t, forms::Label* v, Twips x, Twips y, Twips w) {
    if (t) t->Move(x, y, caption, 240);
    v->Move(x + caption + kGap, y, w, 240);
  };
  pair(p.t_descr, p.descr, kMargin, row1, value);
  pair(p.t_domain, p.domain, kMargin, row2, value);
  const Twips right = kMargin + half;
  pair(p.t_dtype, p.dtype, right, row1, value);
  pair(p.t_cntrl, p.cntrl, right, row2, p.marker ? value - 300 : value);
  if (p.marker) p.marker->Move(right + caption + kGap + value - 240, row2, 240, 240);
}

ChooserColumns PlaceChooser(const ChooserParts& p, Twips left, Twips top, Twips width, Twips height) {
  const Twips arrows = 600, space = 120;
  const Twips list_width = (width - 2 * (arrows + space) - space) / 2;
  const Twips move_left = left + list_width + space;
  const Twips included_left = move_left + arrows + space;
  const Twips order_left = included_left + list_width + space;
  p.available->Move(left, top, list_width, height);
  Twips included_top = top;
  if (p.tabs) {
    const Twips bar = 330;
    p.tabs->Move(included_left, top, list_width, bar);
    included_top += bar;
  }
  for (forms::ListBox* l : p.included) l->Move(included_left, included_top, list_width, top + height - included_top);
  // The four move buttons centred beside the lists, the two order buttons
  // beside the included list.
  Twips y = top + (height - 4 * kButtonHeight - 3 * space) / 2;
  for (forms::CommandButton* b : {p.right_one, p.right_all, p.left_one, p.left_all}) {
    b->Move(move_left, y, arrows, kButtonHeight);
    y += kButtonHeight + space;
  }
  y = included_top + (top + height - included_top - 2 * kButtonHeight - space) / 2;
  for (forms::CommandButton* b : {p.up, p.down}) {
    b->Move(order_left, y, arrows, kButtonHeight);
    y += kButtonHeight + space;
  }
  return {list_width, included_left};
}

void PlaceColumnLists(ColumnLists& lists, Twips left, Twips top, Twips width, Twips height) {
  ChooserParts parts{&lists.available_col, {},
                     &lists.com_right_one, &lists.com_right_all,
                     &lists.com_left_one,  &lists.com_left_all,
                     &lists.com_up,        &lists.com_down,
                     &lists.tab_define_form};
  for (int k = 0; k <= 8; ++k) parts.included.push_back(&lists.Included(k));
  // The caption row of an extra tab under its list.
  const Twips row = kFieldHeight + kGap;
  const ChooserColumns c = PlaceChooser(parts, left, top, width, height - row);
  const Twips caption_width = 1800, caption_top = top + height - kFieldHeight;
  for (forms::Panel3D* label : {&lists.txt_caption, &lists.main_caption})
    label->Move(c.included_left, caption_top + 30, caption_width, 255);
  for (int k = 1; k <= 8; ++k)
    lists.TabCaption(k).Move(c.included_left + caption_width + kGap, caption_top,
                             c.list_width - caption_width - kGap, kFieldHeight);
}

}  // namespace wizards::layout
