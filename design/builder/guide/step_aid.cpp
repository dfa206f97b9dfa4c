#include "design/builder/guide/step_aid.h"

#include <algorithm>

#include "design/builder/guide/guide_windows.h"
#include "platform/forms/app.h"

namespace guide {

namespace forms = platform::forms;

namespace {
constexpr forms::Color kYellow = 0x00FFFF;  // RGB(255, 255, 0)
constexpr forms::Twips kPageWidth = 8820, kPageHeight = 4410;
// A list's lines lie one under the other on its box, within a margin.
constexpr forms::Twips kListLine = 225, kListMargin = 60;
// The line above a page's buttons, in the dark grey of a button's shadow.
constexpr forms::Twips kRuleTop = 3780;
constexpr forms::Color kRuleColor = 0x808080;
// The lines a text takes in a row of `style`: about 110 characters go on a
// line beside a heading, 130 across the page.
int LinesOf(const std::string& text, char style) {
  const size_t per_line = style == 'B' || style == 'Z' ? 110 : 130;
  return std::max(1, static_cast<int>((text.size() + per_line - 1) / per_line));
}

}  // namespace

StepAid::StepAid(const AidContent& content)
    : AidWindow(content.name, content.caption + " (Step 1 of " + content.total + ")", content.menu_item,
                content.button, content.picture, content.help, content.modal),
      content_(content) {
  SetClientSize(content.client_width, 4470);
  const bool workflow = content.steps.size() == 3;
  // Pages, their buttons and rows.
  for (size_t i = 0; i < content.steps.size(); ++i) {
    const AidStep& s = content.steps[i];
    const std::string n = std::to_string(s.page);
    auto page = std::make_unique<forms::Frame>(this, "frame_step" + n);
    page->Move(15, 15, kPageWidth, kPageHeight);
    page->SetVisible(i == 0);
    ResetStatusOnMove(*page);
    forms::Frame* frame = page.get();
    controls_.push_back(std::move(page));
    // The texts of every page are drawn in one size, and so are the bold
    // ones (titles, headings, the overview's labels): a page shows the
    // look of the one before it.
    const std::string texts = name() + ".texts", headings = name() + ".bold";
    auto make_button = [&](const std::string& name, const char* caption, forms::Twips left, forms::Twips width,
                           int tab) {
      auto b = std::make_unique<forms::CommandButton>(this, name);
      b->SetContainer(frame);
      b->Caption = caption;
      b->Move(left, 3870, width, 420);
      b->TabIndex = static_cast<int>(i) * 4 + tab;
      forms::CommandButton* raw = b.get();
      controls_.push_back(std::move(b));
      return raw;
    };
    forms::CommandButton* next = make_button("com_next" + n, "&Next >", 7875, 840, 0);
    forms::CommandButton* close = make_button("com_close" + n, "&Close", 90, 840, 1);
    forms::CommandButton* topics =
        make_button("com_workflow" + std::to_string(s.workflow_number), "&Workflow Topics...", 1035, 1605, 2);
    forms::CommandButton* back = make_button("com_back" + n, "< &Back", 6930, 840, 3);
    const int index = static_cast<int>(i);
    if (i + 1 < content.steps.size())
      next->Click += [this, index] { GoTo(index + 2); };
    else
      next->SetEnabled(false);
    if (i > 0)
      back->Click += [this, index] { GoTo(index); };
    else
      back->SetEnabled(false);
    close->Click += [this] { CloseAid(); };
    const std::string id = s.guide_id;
    topics->Click += [id] { ShowGuideModal(id); };
    // Title and rows.
    auto title = std::make_unique<forms::Label>(this, "t_step" + n + "_title");
    title->SetContainer(frame);
    title->Move(135, 225, 8610, 285);
    title->Caption = s.title;
    title->Font.bold = true;
    title->FontGroup = headings;
    controls_.push_back(std::move(title));
    forms::Twips top = 600;
    int row_number = 0;
    // The box of the page's list, while its lines are laid on it.
    forms::PictureBox* list = nullptr;
    forms::Twips list_top = 0;
    auto close_list = [&] {
      if (!list) return;
      list->Height = list_top + kListMargin;
      top = list->Top + list->Height + 30;
      list = nullptr;
    };
    for (const AidRow& r : s.rows) {
      ++row_number;
      if (r.style == 'A' || r.style == 'N') {
        if (!list) {
          auto box = std::make_unique<forms::PictureBox>(this, "t_step" + n + "_list");
          box->SetContainer(frame);
          box->Move(135, top, 8610, 0);
          box->BorderStyle = 0;
          box->BackColor = kLightYellow;
          list = box.get();
          list_top = kListMargin;
          controls_.push_back(std::move(box));
        }
        auto line = std::make_unique<forms::Label>(this, "t_step" + n + "_row" + std::to_string(row_number));
        line->SetContainer(list);
        const forms::Twips indent = r.style == 'A' ? 120 : 480;
        line->Move(indent, list_top, 8610 - indent - 120, kListLine);
        line->Caption = r.text;
        line->Font.bold = r.style == 'A';
        line->FontGroup = texts;
        line->BackColor = kLightYellow;
        controls_.push_back(std::move(line));
        list_top += kListLine;
        continue;
      }
      close_list();
      std::string text = r.text;
      std::string name = r.name.empty() ? "t_step" + n + "_row" + std::to_string(row_number) : r.name;
      int lines = 1;
      const bool filled = !text.empty() && text[0] == '@';
      if (filled) {
        name = text.substr(1);
        lines = 0;
        // Each of its lines, or two where it is too long for one.
        for (const auto& [label, label_lines] : content.labels)
          if (label == name)
            for (const std::string& line : label_lines) lines += LinesOf(line, r.style);
        if (lines == 0) lines = 1;
        text.clear();
      } else {
        lines = LinesOf(text, r.style);
      }
      // A heading takes about 18 characters a line of its narrow column.
      if (r.style == 'B' || r.style == 'Z') lines = std::max(lines, static_cast<int>((r.heading.size() + 17) / 18));
      const forms::Twips height = 195 * lines + 30;
      if (r.style == 'B' || r.style == 'Z') {
        auto heading = std::make_unique<forms::Label>(this, "t_step" + n + "_head" + std::to_string(row_number));
        heading->SetContainer(frame);
        heading->Move(135, top, 1350, height);
        heading->Caption = r.heading;
        heading->Font.bold = true;
        heading->WordWrap = true;
        heading->FontGroup = headings;
        heading->SetVisible(r.style != 'Z');
        controls_.push_back(std::move(heading));
      }
      auto label = std::make_unique<forms::Label>(this, name);
      label->SetContainer(frame);
      const bool beside = r.style == 'B' || r.style == 'Z';
      label->Move(beside ? 1530 : 135, top, beside ? 7215 : 8610, height);
      label->Caption = text;
      // A text filled at load is its own lines, each one line of the box.
      label->WordWrap = !filled;
      label->Font.bold = r.style == 'H';
      label->FontGroup = texts;
      if (r.style == 'B' || r.style == 'X' || r.style == 'Z') label->BackColor = kLightYellow;
      label->SetVisible(r.style != 'Z');
      controls_.push_back(std::move(label));
      top += height + 30;
    }
    close_list();
    if (s.rule) {
      auto rule = std::make_unique<forms::LineControl>(this, "line_step" + n);
      rule->SetContainer(frame);
      rule->X1 = 90, rule->X2 = kPageWidth - 90;
      rule->Y1 = rule->Y2 = kRuleTop;
      rule->BorderColor = kRuleColor;
      controls_.push_back(std::move(rule));
    }
  }
  // The step overview.
  const forms::Twips oview_left = workflow ? 5535 : 5625, oview_width = workflow ? 3300 : 3210;
  frame_oview.Caption = "Step Overview";
  frame_oview.Move(oview_left, 15, oview_width, 3795);
  frame_oview.SetVisible(false);
  const forms::Twips first = content.steps.size() == 7 ? 270 : 585;
  for (size_t i = 0; i < content.steps.size(); ++i) {
    const AidStep& s = content.steps[i];
    auto l = std::make_unique<forms::Label>(this, "oview_step" + std::to_string(s.page));
    l->SetContainer(&frame_oview);
    l->Move(90, first + static_cast<forms::Twips>(i) * 450, oview_width - 180, 285);
    l->Caption = s.overview;
    l->Font.bold = true;
    l->FontGroup = name() + ".bold";
    l->BackColor = i == 0 ? kYellow : forms::vbButtonFace;
    controls_.push_back(std::move(l));
  }
  com_move_oview.SetContainer(&frame_oview);
  com_move_oview.Caption = "Uncover Start Aid &Information";
  com_move_oview.Move(90, 3375, 3045, 330);
  com_oview.Caption = "Show &Step Overview";
  com_oview.Move(2745, 3880, 1785, 420);
  com_oview.TabIndex = 100;
  com_oview.ZOrder();
  com_oview.Click += [this] {
    overview_shown_ = !overview_shown_;
    com_oview.Caption = overview_shown_ ? "Hide &Step Overview" : "Show &Step Overview";
    frame_oview.SetVisible(overview_shown_);
    if (overview_shown_) frame_oview.ZOrder();
  };
  com_move_oview.Click += [this] {
    const forms::Twips w = frame_oview.Width;
    uncovered_ = !uncovered_;
    Width += uncovered_ ? w : -w;
    frame_oview.Left += uncovered_ ? w : -w;
    com_move_oview.Caption = uncovered_ ? "Cover Start Aid &Information" : "Uncover Start Aid &Information";
  };
  LoadEvent += [this] {
    // The texts built at load, line by line.
    for (const auto& [label, lines] : content_.labels) {
      std::string text;
      for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
      TextLabel(label).Caption = text;
    }
  };
}

StepAid::~StepAid() = default;

forms::Frame& StepAid::Page(int page) const {
  return dynamic_cast<forms::Frame&>(Ctl("frame_step" + std::to_string(page)));
}

forms::Label& StepAid::OverviewLabel(int page) const {
  return dynamic_cast<forms::Label&>(Ctl("oview_step" + std::to_string(page)));
}

forms::CommandButton& StepAid::Button(const std::string& kind, int number) const {
  return dynamic_cast<forms::CommandButton&>(Ctl("com_" + kind + std::to_string(number)));
}

forms::Label& StepAid::TextLabel(const std::string& name) const { return dynamic_cast<forms::Label&>(Ctl(name)); }

void StepAid::GoTo(int step) {
  const AidStep& to = content_.steps[step - 1];
  forms::Frame& target = Page(to.page);
  target.ZOrder();
  target.SetVisible(true);
  for (const AidStep& s : content_.steps)
    if (s.page != to.page) Page(s.page).SetVisible(false);
  step_ = step;
  Caption = content_.caption + " (Step " + to.step_text + " of " + content_.total + ")";
  for (const AidStep& s : content_.steps) OverviewLabel(s.page).BackColor = s.page == to.page ? kYellow : forms::vbButtonFace;
  com_oview.ZOrder();
  if (overview_shown_) frame_oview.ZOrder();
}

void StepAid::CloseAid() { HideAid(); }

void ShowWorkflowStartAid() {
  StepAid aid(*StartAidContent("wflow2_aid"));
  aid.Show(forms::vbModal);
}

}  // namespace guide
