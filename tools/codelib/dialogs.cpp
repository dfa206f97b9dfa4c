#include "tools/codelib/dialogs.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/appframe/layout.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/runtime.h"
#include "platform/shell/launcher.h"
#include "tools/codelib/app.h"
#include "tools/codelib/mainframe.h"
#include "tools/codelib/splash.h"
#include "tools/codelib/view.h"

namespace codelib {

using namespace appframe;  // NOLINT: the window layer's box styles and answers

namespace {

constexpr std::size_t kFieldMax = 255;

// A field's text as far as its buffer holds it: at most kFieldMax bytes,
// cut before a character that would not fit whole.
std::string KeepField(std::string text) {
  if (text.size() <= kFieldMax) return text;
  std::size_t end = 0;
  for (std::size_t n; (n = platform::Utf8CharLength(text, end)) != 0 && end + n <= kFieldMax;) end += n;
  text.resize(end);
  return text;
}

// A reservation number as typed: leading blanks, a decimal number, anything
// after it ignored; nullopt when the text does not start with a number.
std::optional<int> ReadNumber(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  const char* digits = (*p == '-' || *p == '+') ? p + 1 : p;
  if (*digits < '0' || *digits > '9') return std::nullopt;
  errno = 0;
  long v = std::strtol(p, nullptr, 10);
  if (errno == ERANGE) v = v < 0 ? -2147483647L - 1 : 2147483647L;
  return static_cast<int>(v);
}

void Wipe(forms::TextBox& edit) {
  std::string t = edit.Text();
  WipeMemory(t.data(), t.size());
  edit.SetText("");
}

}  // namespace

// ---- the base ---------------------------------------------------------------

CDlgBase::CDlgBase(CLibraryClientApp* app, std::string name, std::string caption, int helpContext)
    : appframe::Dialog(std::move(name), std::move(caption)), app_(app), help_context_(helpContext) {
  // F1 opens the same topic as the Help button.
  HelpContextID = helpContext;
}

void CDlgBase::OnOK() {
  if (!app_->IsBusy()) DoOK();
}

void CDlgBase::OnCancel() {
  if (!app_->IsBusy()) DoCancel();
}

void CDlgBase::OnHelp() {
  if (!app_->IsBusy()) forms::ShowHelp(forms::App().HelpFile, help_context_);
}

void CDlgBase::InputError(forms::TextBox& field, const std::string& text, const std::string& title) {
  MessageBox(text, title, MB_ICONEXCLAMATION);
  FocusAndSelect(field);
}

std::string CDlgBase::Read(const forms::TextBox& edit) { return KeepField(edit.Text()); }

// ---- Fetch, Reserve, Unreserve, Replace --------------------------------------

namespace {
struct ElementCommand {
  const char* name;
  const char* caption;
  int help;
  int prefill;
};
const ElementCommand kElementCommands[] = {{"CFetchDlg", "Fetch", 502, 13},
                                           {"CReserveDlg", "Reserve", 503, 14},
                                           {"CUnreserveDlg", "Unreserve", 505, 18},
                                           {"CReplaceDlg", "Replace", 504, 15}};
}  // namespace

CElementCommandDlg::CElementCommandDlg(CLibraryClientApp* app, Kind kind)
    : CDlgBase(app, kElementCommands[kind].name, kElementCommands[kind].caption, kElementCommands[kind].help),
      kind_(kind) {
  const bool copy = kind == kFetch || kind == kReserve;
  use_generation.SetVisible(!copy);
  rename.SetVisible(copy);
  output.SetVisible(copy);
  no_local_copy.SetVisible(kind == kReserve);
  use_file.SetVisible(kind == kReplace);
  replacement.SetVisible(kind == kReplace);
  keep_reserved.SetVisible(kind == kReplace);
  use_reservation.SetVisible(!copy);
  reservation.SetVisible(!copy);
  rename.Caption = "&Rename output to:";
  no_local_copy.Caption = "&Don't create local copy of element(s)";
  use_file.Caption = "Replace with &file:";
  keep_reserved.Caption = "&Keep element(s) reserved after replace";
  use_reservation.Caption = "&Reservation ID:";
  use_generation.Caption = "&Generation:";
  rename.Click += [this] { Toggle(rename, output); };
  use_file.Click += [this] { Toggle(use_file, replacement); };
  use_reservation.Click += [this] { Toggle(use_reservation, reservation); };
  use_generation.Click += [this] { Toggle(use_generation, generation); };
}

void CElementCommandDlg::Toggle(forms::CheckBox& box, forms::TextBox& field) {
  field.SetEnabled(box.Value() == forms::vbChecked);
  if (box.Value() == forms::vbChecked) FocusAndSelect(field);
}

void CElementCommandDlg::OnInitDialog() {
  std::string name, gen;
  int number = 0;
  if (kind_ == kFetch || kind_ == kReserve) {
    rename.SetValue(forms::vbUnchecked);
    output.SetEnabled(false);
    app_->frame()->PrefillFromSelection(kElementCommands[kind_].prefill, &name, &gen, nullptr);
    element.SetText(name);
    generation.SetText(gen);
    return;
  }
  use_file.SetValue(forms::vbUnchecked);
  replacement.SetEnabled(false);
  use_reservation.SetValue(forms::vbUnchecked);
  reservation.SetEnabled(false);
  use_generation.SetValue(forms::vbUnchecked);
  generation.SetEnabled(false);
  app_->frame()->PrefillFromSelection(kElementCommands[kind_].prefill, &name, &gen, &number);
  element.SetText(name);
  if (!gen.empty()) {
    generation.SetText(gen);
    use_generation.SetValue(forms::vbChecked);
    generation.SetEnabled(true);
  }
  if (number != 0) {
    reservation.SetText(std::to_string(number));
    use_reservation.SetValue(forms::vbChecked);
    reservation.SetEnabled(true);
  }
}

void CElementCommandDlg::DoOK() {
  const std::string elem = Read(element);
  if (elem.empty()) return InputError(element, "You must provide an element name or wildcard.");
  CLibrarySession& s = app_->session();
  int ok = 0;
  if (kind_ == kFetch || kind_ == kReserve) {
    std::string gen = Read(generation);
    if (gen.empty()) gen = "1+";
    const std::string out = rename.Value() == forms::vbChecked ? Read(output) : "";
    if (kind_ == kFetch) ok = s.Fetch(elem, gen, Read(comment), out);
    else ok = s.Reserve(elem, gen, Read(comment), out, no_local_copy.Value() == forms::vbChecked);
  } else {
    const std::string gen = use_generation.Value() == forms::vbChecked ? Read(generation) : "";
    int number = 0;
    if (use_reservation.Value() == forms::vbChecked) {
      auto n = ReadNumber(Read(reservation));
      if (!n) return InputError(reservation, "The reservation ID number is not a valid number.", "Invalid Input");
      number = static_cast<std::int16_t>(*n & 0xFFFF);
    }
    if (kind_ == kUnreserve) {
      ok = s.Unreserve(elem, gen, Read(comment), number);
    } else {
      const std::string file = use_file.Value() == forms::vbChecked ? Read(replacement) : "";
      ok = s.Replace(elem, gen, Read(comment), number, file, keep_reserved.Value() == forms::vbChecked);
    }
  }
  if (ok) EndDialog(IDOK);
}

// ---- Create, Insert, Remove, Delete ------------------------------------------

namespace {
struct SimpleCommand {
  int command;
  const char* name;
  const char* caption;
  int help;
  int prefill;  // 0: none
  const char* firstCaption;
  const char* firstMissing;
  const char* secondCaption;  // null: no second field
  const char* secondMissing;
};
constexpr const char* kElement = "&Element:";
constexpr const char* kGroup = "&Group:";
constexpr const char* kClass = "&Class:";
const SimpleCommand kSimpleCommands[] = {
    {ID_CREATE_ELEMENT, "CCreateElementDlg", "Create Element", 506, 0, kElement,
     "You must provide an element name or wildcard.", nullptr, nullptr},
    {ID_CREATE_GROUP, "CCreateGroupDlg", "Create Group", 506, 0, kGroup, "You must provide a group name or wildcard.",
     nullptr, nullptr},
    {ID_CREATE_CLASS, "CCreateClassDlg", "Create Class", 506, 0, kClass, "You must provide a class name or wildcard.",
     nullptr, nullptr},
    {ID_INSERT_ELEMENT, "CInsertElementDlg", "Insert Element", 507, 23, kElement,
     "You must provide a element name or wild card", "&Into Group:", "You must provide a group name!"},
    {ID_INSERT_GROUP, "CInsertGroupDlg", "Insert Group", 507, 46, kGroup,
     "You must provide a sub_group name or wild card", "&Into Group:", "You must provide a group name!"},
    {ID_INSERT_GENERATION, "CInsertGenerationDlg", "Insert Generation", 507, 22, kElement,
     "You must provide a element name or wild card", "&Into Class:", "You must provide a class name!"},
    {ID_REMOVE_ELEMENT, "CRemoveElementDlg", "Remove Element", 508, 25, kElement,
     "You must provide a element name or wild card", "&From Group:", "You must provide a group name!"},
    {ID_REMOVE_GROUP, "CRemoveGroupDlg", "Remove Group", 508, 47, kGroup,
     "You must provide a sub_group name or wild card", "&From Group:", "You must provide a group name!"},
    {ID_REMOVE_GENERATION, "CRemoveGenerationDlg", "Remove Generation", 508, 24, kElement,
     "You must provide a element name or wild card", "&From Class:", "You must provide a class name!"},
    {ID_DELETE_ELEMENT, "CDeleteElementDlg", "Delete Element", 65536, 45, kElement,
     "You must provide an element name or wildcard.", nullptr, nullptr},
    {ID_DELETE_GROUP, "CDeleteGroupDlg", "Delete Group", 65536, 29, kGroup,
     "You must provide a group name or wildcard.", nullptr, nullptr},
    {ID_DELETE_CLASS, "CDeleteClassDlg", "Delete Class", 65536, 28, kClass,
     "You must provide a class name or wildcard.", nullptr, nullptr},
    {ID_DELETE_GENERATION, "CDeleteGenerationDlg", "Delete Generation", 65536, 48, kElement,
     "You must provide a element name or wild card", nullptr, nullptr},
};

const SimpleCommand& Simple(int command) {
  for (const auto& c : kSimpleCommands)
    if (c.command == command) return c;
  return kSimpleCommands[0];
}
}  // namespace

CSimpleCommandDlg::CSimpleCommandDlg(CLibraryClientApp* app, int command, std::optional<std::string> presetFirst,
                                     std::optional<std::string> presetGeneration)
    : CDlgBase(app, Simple(command).name, Simple(command).caption, Simple(command).help),
      command_(command),
      preset_first_(std::move(presetFirst)),
      preset_generation_(std::move(presetGeneration)) {
  const SimpleCommand& c = Simple(command);
  SetLabel(first, c.firstCaption);
  second.SetVisible(c.secondCaption != nullptr);
  if (c.secondCaption != nullptr) SetLabel(second, c.secondCaption);
  const bool create = command == ID_CREATE_ELEMENT;
  used_on.SetVisible(create);
  file_type.SetVisible(create);
  used_on.Caption = "Are the element(s) going to be used on OpenYLZ?";
  file_type.Caption = "File Type:";
  used_no.SetContainer(&used_on);
  used_yes.SetContainer(&used_on);
  text_file.SetContainer(&file_type);
  binary_file.SetContainer(&file_type);
  force.SetVisible(command == ID_INSERT_GENERATION);
  generation.SetVisible(command == ID_INSERT_GENERATION || command == ID_DELETE_GENERATION);
  if (generation.Visible()) SetLabel(generation, "&Generation:");
  const bool range = command == ID_DELETE_GENERATION;
  single_generation.SetVisible(range);
  range_generations.SetVisible(range);
  from_label.SetVisible(range);
  range_from.SetVisible(range);
  to_label.SetVisible(range);
  range_to.SetVisible(range);
  from_label.Caption = "&From:";
  to_label.Caption = "&To:";
  SetLabel(range_from, from_label);
  SetLabel(range_to, to_label);
  used_no.Caption = "&No";
  used_yes.Caption = "&Yes,";
  text_file.Caption = "&Text";
  binary_file.Caption = "&Binary";
  force.Caption = "&Force insert of generation";
  single_generation.Caption = "&Single generation:";
  range_generations.Caption = "&Range of generations:";
  used_no.Click += [this] {
    text_file.SetEnabled(false);
    binary_file.SetEnabled(false);
  };
  used_yes.Click += [this] {
    text_file.SetEnabled(true);
    binary_file.SetEnabled(true);
  };
  single_generation.Click += [this] {
    RangeMode(false);
    FocusAndSelect(generation);
  };
  range_generations.Click += [this] {
    RangeMode(true);
    FocusAndSelect(range_from);
  };
}

// The single generation's field, or the range's two with their labels.
void CSimpleCommandDlg::RangeMode(bool range) {
  generation.SetEnabled(!range);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&from_label, &range_from, &to_label, &range_to})
    c->SetEnabled(range);
}

void CSimpleCommandDlg::OnInitDialog() {
  if (command_ == ID_CREATE_ELEMENT) {
    used_no.SetValue(true);
    text_file.SetValue(true);
    text_file.SetEnabled(false);
    binary_file.SetEnabled(false);
  }
  const SimpleCommand& c = Simple(command_);
  if (c.prefill != 0) {
    std::string name, gen;
    if (!preset_first_) app_->frame()->PrefillFromSelection(c.prefill, &name, nullptr, nullptr);
    if (!preset_generation_ && generation.Visible())
      app_->frame()->PrefillFromSelection(c.prefill, nullptr, &gen, nullptr);
    first.SetText(preset_first_.value_or(name));
    if (generation.Visible()) generation.SetText(preset_generation_.value_or(gen));
  }
  if (command_ == ID_DELETE_GENERATION) single_generation.SetValue(true);
}

void CSimpleCommandDlg::DoOK() {
  const SimpleCommand& c = Simple(command_);
  const std::string a = Read(first);
  if (a.empty()) return InputError(first, c.firstMissing);
  const std::string b = Read(second);
  if (c.secondCaption != nullptr && b.empty()) return InputError(second, c.secondMissing);
  const std::string note = Read(comment);
  std::string gen = Read(generation);
  CLibrarySession& s = app_->session();
  int ok = 0;
  switch (command_) {
    case ID_CREATE_ELEMENT:
      ok = s.CreateElement(a, note, used_no.Value() || binary_file.Value() ? 1 : 0);
      break;
    case ID_CREATE_GROUP: ok = s.CreateGroup(a, note); break;
    case ID_CREATE_CLASS: ok = s.CreateClass(a, note); break;
    case ID_INSERT_ELEMENT: ok = s.InsertElement(a, b, note); break;
    case ID_INSERT_GROUP: ok = s.InsertGroup(a, b, note); break;
    case ID_INSERT_GENERATION:
      ok = s.InsertGeneration(a, gen.empty() ? "1+" : gen, b, note, force.Value() == forms::vbChecked);
      break;
    case ID_REMOVE_ELEMENT: ok = s.RemoveElement(a, b, note); break;
    case ID_REMOVE_GROUP: ok = s.RemoveGroup(a, b, note); break;
    case ID_REMOVE_GENERATION: ok = s.RemoveGeneration(a, b, note); break;
    case ID_DELETE_ELEMENT: ok = s.DeleteElement(a, note); break;
    case ID_DELETE_GROUP: ok = s.DeleteGroup(a, note); break;
    case ID_DELETE_CLASS: ok = s.DeleteClass(a, note); break;
    case ID_DELETE_GENERATION:
      if (range_generations.Value()) {
        std::string from = Read(range_from), to = Read(range_to);
        ok = s.DeleteGeneration(a, "", from.empty() ? "1" : from, to.empty() ? "1+" : to, note);
      } else {
        ok = s.DeleteGeneration(a, gen.empty() ? "1+" : gen, "", "", note);
      }
      break;
    default: break;
  }
  if (ok) EndDialog(IDOK);
}

// ---- choosers ---------------------------------------------------------------

namespace {

class CChooserDlg : public CDlgBase {
 public:
  CChooserDlg(CLibraryClientApp* app, const char* name, const char* caption, int help, const char* question,
              std::vector<std::pair<forms::CommandButton*, int>> buttons)
      : CDlgBase(app, name, caption, help) {
    text.Caption = question;
    element.Caption = "&Element...";
    group.Caption = "G&roup...";
    generation.Caption = "&Generation...";
    klass.Caption = "&Class...";
    reservations.Caption = "Reser&vations...";
    history.Caption = "&History...";
    ok_button.SetVisible(false);
    for (auto* b : {&element, &group, &generation, &klass, &reservations, &history}) b->SetVisible(false);
    for (auto [button, command] : buttons) {
      button->SetVisible(true);
      button->Click += [this, c = command] {
        chosen = c;
        EndDialog(IDOK);
      };
    }
  }
  forms::Label text{this, "text"};
  forms::CommandButton element{this, "element"};
  forms::CommandButton group{this, "group"};
  forms::CommandButton generation{this, "generation"};
  forms::CommandButton klass{this, "class"};
  forms::CommandButton reservations{this, "reservations"};
  forms::CommandButton history{this, "history"};
  int chosen = 0;
};

}  // namespace

void RunChooser(CLibraryClientApp* app, int chooser) {
  int chosen = 0;
  auto run = [&](const char* name, const char* caption, int help, const char* question, auto make) {
    CChooserDlg dlg(app, name, caption, help, question, {});
    make(dlg);
    dlg.DoModal();
    chosen = dlg.chosen;
  };
  using B = std::vector<std::pair<forms::CommandButton*, int>>;
  auto wire = [](CChooserDlg& d, const B& buttons) {
    for (auto [button, command] : buttons) {
      button->SetVisible(true);
      button->Click += [&d, c = command] {
        d.chosen = c;
        d.EndDialog(IDOK);
      };
    }
  };
  switch (chooser) {
    case ID_CREATE_CHOOSER:
      run("CCreateChooserDlg", "Create", 506, "What do you wish to create?", [&](CChooserDlg& d) {
        wire(d, {{&d.element, ID_CREATE_ELEMENT}, {&d.group, ID_CREATE_GROUP}, {&d.klass, ID_CREATE_CLASS}});
      });
      break;
    case ID_INSERT_CHOOSER:
      run("CInsertChooserDlg", "Insert", 507, "What do you wish to insert?", [&](CChooserDlg& d) {
        wire(d, {{&d.element, ID_INSERT_ELEMENT}, {&d.group, ID_INSERT_GROUP}, {&d.generation, ID_INSERT_GENERATION}});
      });
      break;
    case ID_REMOVE_CHOOSER:
      run("CRemoveChooserDlg", "Remove", 508, "What do you wish to remove?", [&](CChooserDlg& d) {
        wire(d, {{&d.element, ID_REMOVE_ELEMENT}, {&d.group, ID_REMOVE_GROUP}, {&d.generation, ID_REMOVE_GENERATION}});
      });
      break;
    case ID_DELETE_CHOOSER:
      run("CDeleteChooserDlg", "Delete", 65536, "What do you wish to delete?", [&](CChooserDlg& d) {
        wire(d, {{&d.element, ID_DELETE_ELEMENT},
                 {&d.group, ID_DELETE_GROUP},
                 {&d.generation, ID_DELETE_GENERATION},
                 {&d.klass, ID_DELETE_CLASS}});
      });
      break;
    case ID_VIEW_CHOOSER:
      run("CViewChooserDlg", "View", 14, "What do you wish to view?", [&](CChooserDlg& d) {
        wire(d, {{&d.element, ID_VIEW_ELEMENT},
                 {&d.group, ID_VIEW_GROUP},
                 {&d.generation, ID_VIEW_GENERATION},
                 {&d.klass, ID_VIEW_CLASS},
                 {&d.reservations, ID_VIEW_RESERVATIONS},
                 {&d.history, ID_VIEW_HISTORY}});
      });
      break;
    default: return;
  }
  if (chosen != 0) RunCommandDialog(app, chosen);
}

// ---- the listing dialogs ------------------------------------------------------

namespace {
struct ViewCommand {
  int command;
  const char* name;
  const char* caption;
  int prefill;
  int kind;
};
const ViewCommand kViewCommands[] = {
    {ID_VIEW_ELEMENT, "CViewElementDlg", "View Element", 12, kViewElement},
    {ID_VIEW_GENERATION, "CViewGenerationDlg", "View Generation", 44, kViewGeneration},
    {ID_VIEW_GROUP, "CViewGroupDlg", "View Group", 20, kViewGroup},
    {ID_VIEW_CLASS, "CViewClassDlg", "View Class", 19, kViewClass},
    {ID_VIEW_RESERVATIONS, "CViewReservationsDlg", "View Reservations", 30, kViewReservation},
    {ID_VIEW_HISTORY, "CViewHistoryDlg", "View History", 16, kViewHistory},
};
const ViewCommand& ViewOf(int command) {
  for (const auto& c : kViewCommands)
    if (c.command == command) return c;
  return kViewCommands[0];
}
}  // namespace

CViewDlg::CViewDlg(CLibraryClientApp* app, int command)
    : CDlgBase(app, ViewOf(command).name, ViewOf(command).caption, 14), command_(command) {
  generation.SetVisible(command == ID_VIEW_GENERATION);
  use_reservation.SetVisible(command == ID_VIEW_RESERVATIONS);
  reservation.SetVisible(command == ID_VIEW_RESERVATIONS);
  const bool history = command == ID_VIEW_HISTORY;
  for (forms::Control* c : std::initializer_list<forms::Control*>{&use_user, &user, &use_since, &since, &use_before,
                                                                  &before})
    c->SetVisible(history);
  auto toggle = [](forms::CheckBox& box, forms::TextBox& field) {
    box.Click += [&box, &field] {
      field.SetEnabled(box.Value() == forms::vbChecked);
      if (box.Value() == forms::vbChecked) FocusAndSelect(field);
    };
  };
  toggle(use_reservation, reservation);
  toggle(use_user, user);
  toggle(use_since, since);
  toggle(use_before, before);
  // The name field is labelled by what it names; an edit behind a check box
  // is labelled by the box.
  switch (command) {
    case ID_VIEW_GROUP: SetLabel(name, "&Group:"); break;
    case ID_VIEW_CLASS: SetLabel(name, "&Class:"); break;
    case ID_VIEW_HISTORY: SetLabel(name, "&Object:"); break;
    default: SetLabel(name, "&Element:"); break;
  }
  SetLabel(generation, "&Generation:");
  use_reservation.Caption = "Reservation ID";
  use_user.Caption = "Username";
  use_since.Caption = "Since";
  use_before.Caption = "Before";
  // One row per field, its label or check box in front of it; OK, Cancel
  // and Help down the right.
  const int px = forms::Screen().TwipsPerPixelX;
  constexpr int kGap = 8, kRow = 28, kLabel = 110, kField = 200, kButton = 88;
  const std::pair<forms::Control*, forms::Control*> rows[] = {
      {Find("label_name"), &name},         {Find("label_generation"), &generation},
      {&use_reservation, &reservation},    {&use_user, &user},
      {&use_since, &since},                {&use_before, &before}};
  int y = kGap;
  for (const auto& [front, field] : rows) {
    front->SetVisible(field->Visible());
    if (!field->Visible()) continue;
    front->Move(kGap * px, (y + 2) * px, kLabel * px, (kRow - 8) * px);
    field->Move((kGap + kLabel) * px, y * px, kField * px, (kRow - 6) * px);
    y += kRow;
  }
  const int buttons_x = kGap + kLabel + kField + 2 * kGap;
  int by = kGap;
  for (forms::CommandButton* b : {&ok_button, &cancel_button, &help_button}) {
    b->Move(buttons_x * px, by * px, kButton * px, (kRow - 6) * px);
    by += kRow;
  }
  const int client_w = buttons_x + kButton + kGap, client_h = std::max(y, by) + kGap;
  Move(0, 0, (client_w + 8) * px, (client_h + 30) * px);
  appframe::CentreOnScreen(*this);
}

void CViewDlg::OnInitDialog() {
  const ViewCommand& c = ViewOf(command_);
  std::string n, gen;
  int number = 0;
  bool selected = false;
  {
    std::string probe = "\x01";
    app_->frame()->PrefillFromSelection(c.prefill, &probe, &gen, &number);
    selected = probe != "\x01";
    if (selected) n = probe;
  }
  switch (command_) {
    case ID_VIEW_GENERATION:
      name.SetText(selected ? n : "*.*");
      generation.SetText(selected ? gen : "1+");
      break;
    case ID_VIEW_GROUP:
    case ID_VIEW_CLASS:
      name.SetText(selected ? n : "*");
      break;
    case ID_VIEW_RESERVATIONS:
      reservation.SetEnabled(false);
      name.SetText(selected ? n : "*.*");
      if (selected && number != 0) {
        reservation.SetText(std::to_string(number));
        use_reservation.SetValue(forms::vbChecked);
        reservation.SetEnabled(true);
      } else if (!selected) {
        reservation.SetText("1");
      }
      break;
    case ID_VIEW_HISTORY: {
      const std::string now = CLibraryClientApp::DateText() + " " + CLibraryClientApp::TimeText();
      since.SetText(now);
      before.SetText(now);
      for (auto* b : {&use_user, &use_since, &use_before}) b->SetValue(forms::vbUnchecked);
      for (auto* e : {&user, &since, &before}) e->SetEnabled(false);
      name.SetText(selected ? n : "");
      break;
    }
    default:
      name.SetText(selected ? n : "*.*");
  }
}

void CViewDlg::DoOK() {
  const ViewCommand& c = ViewOf(command_);
  const std::string n = Read(name);
  std::string gen = Read(generation);
  int number = 0;
  switch (command_) {
    case ID_VIEW_ELEMENT:
    case ID_VIEW_GENERATION:
    case ID_VIEW_RESERVATIONS:
      if (n.empty()) return InputError(name, "You must provide an element name or wildcard.");
      break;
    case ID_VIEW_GROUP:
      if (n.empty()) return InputError(name, "You must provide a group name or wildcard.");
      break;
    case ID_VIEW_CLASS:
      if (n.empty()) return InputError(name, "You must provide a class name or wildcard.");
      break;
    default: break;
  }
  if (command_ == ID_VIEW_RESERVATIONS && use_reservation.Value() == forms::vbChecked) {
    const std::string t = platform::Trim(Read(reservation));
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    if (t.empty() || end == t.c_str()) return InputError(reservation, "You must provide a reservation ID number.");
    number = static_cast<std::int16_t>(v & 0xFFFF);
  }
  if (command_ == ID_VIEW_GENERATION && gen.empty()) gen = "1+";
  auto owned_records = std::make_unique<CItemList>(c.kind);
  auto owned_request = std::make_unique<CItemList>(kListItems);
  CItemList* records = owned_records.get();
  CItemList* request = owned_request.get();
  CLibrarySession& s = app_->session();
  int ok = 0;
  switch (command_) {
    case ID_VIEW_ELEMENT: ok = s.ViewElement(n, records, request); break;
    case ID_VIEW_GENERATION: ok = s.ViewGeneration(n, gen, records, request); break;
    case ID_VIEW_GROUP: ok = s.ViewGroup(n, 0, records, request); break;
    case ID_VIEW_CLASS: ok = s.ViewClass(n, records, request); break;
    case ID_VIEW_RESERVATIONS: ok = s.ViewReservations(n, number, records, request); break;
    case ID_VIEW_HISTORY:
      ok = s.ViewHistory(n, use_since.Value() ? Read(since) : "", use_before.Value() ? Read(before) : "",
                         use_user.Value() ? Read(user) : "", records, request);
      break;
    default: break;
  }
  if (!ok || records->count() == 0) {
    if (ok) EndDialog(IDOK);
    return;
  }
  const std::string upper = platform::ToUpperAscii(n);
  std::string title;
  switch (command_) {
    case ID_VIEW_ELEMENT: title = "View Element " + upper; break;
    case ID_VIEW_GENERATION: title = "View Generation " + upper + "(" + platform::ToUpperAscii(gen) + ")"; break;
    case ID_VIEW_GROUP: title = "View Group " + upper + " "; break;
    case ID_VIEW_CLASS: title = "View Class " + upper + " "; break;
    case ID_VIEW_RESERVATIONS: title = "View Reservation " + upper; break;
    default: title = "View History " + upper; break;
  }
  EndDialog(IDOK);
  app_->frame()->OpenViewWindow(title, owned_records.release(), owned_request.release());
}

// ---- Change Directory -----------------------------------------------------------

CChangeDirectoryDlg::CChangeDirectoryDlg(CLibraryClientApp* app)
    : CDlgBase(app, "CChangeDirectoryDlg", "Change Directory", 39) {
  std::error_code ec;
  remembered_ = std::filesystem::current_path(ec).string();
  files.Sorted = true;
  directories.Sorted = true;
  drives.Click += [this] {
    if (!refreshing_) Refresh();
  };
  // The drive list takes the first focus, though the file list comes first
  // in the tab order.
  Activate += [this] {
    if (focused_) return;
    focused_ = true;
    drives.SetFocus();
  };
  directories.DblClick += [this] {
    const int i = directories.ListIndex();
    if (i < 0) return;
    std::string name = directories.List(i);
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    std::error_code e;
    std::filesystem::current_path(name, e);
    Refresh();
  };
  files.DblClick += [this] {
    const int i = files.ListIndex();
    if (i < 0) return;
    // The text editor, started without a shell.
    platform::shell::StartProgram("NOTEPAD.EXE", {files.List(i)});
    forms::GetJournal().Add(forms::JournalKind::Shell, "NOTEPAD.EXE " + files.List(i));
  };
}

void CChangeDirectoryDlg::Refresh() {
  namespace fs = std::filesystem;
  files.Clear();
  directories.Clear();
  drives.Clear();
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  if (here.has_relative_path()) directories.AddItem("[..]");
  for (fs::directory_iterator it(here, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    const std::string name = it->path().filename().string();
    if (it->is_directory(e)) directories.AddItem("[" + name + "]");
    else if (it->is_regular_file(e)) files.AddItem(name);
  }
  drives.AddItem("[-c-]");
  refreshing_ = true;
  drives.SetListIndex(0);
  refreshing_ = false;
  current.Caption = here.string();
  app_->m_szDirectory = here.string();
  app_->m_nDrive = 3;
  app_->frame()->SetDirectoryPane(app_->m_szDirectory);
}

void CChangeDirectoryDlg::DoCancel() {
  std::error_code ec;
  std::filesystem::current_path(remembered_, ec);
  app_->m_szDirectory = std::filesystem::current_path(ec).string();
  app_->m_nDrive = 3;
  app_->frame()->SetDirectoryPane(app_->m_szDirectory);
  EndDialog(IDCANCEL);
}

// ---- Set Library -------------------------------------------------------------

CSetLibraryDlg::CSetLibraryDlg(CLibraryClientApp* app) : CDlgBase(app, "CSetLibraryDlg", "Set Library", 21) {
  access.Caption = "Type of Access";
  for (forms::OptionButton* b : {&vnxnet, &tcpip, &alias}) b->SetContainer(&access);
  vnxnet.Caption = "&VNXnet";
  tcpip.Caption = "&TCP/IP";
  alias.Caption = "&Alias";
  user_label.Caption = "&Username:";
  password_label.Caption = "&Password:";
  password.PasswordChar = "*";
  library_label.Caption = "KRL &Library:";
  aliases.Style = 2;
  aliases.Sorted = true;
  vnxnet.Click += [this] { Mode(0, false); };
  tcpip.Click += [this] { Mode(1, false); };
  alias.Click += [this] { Mode(network_, true); };
}

void CSetLibraryDlg::Mode(int network, bool aliasMode) {
  alias_mode_ = aliasMode;
  network_ = network;
  aliases.SetVisible(aliasMode);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&node_label, &node, &user_label, &user,
                                                                  &password_label, &password, &library_label, &library})
    c->SetVisible(!aliasMode);
  if (!aliasMode) node_label.Caption = network == 0 ? "&Node:" : "&Host:";
}

void CSetLibraryDlg::OnInitDialog() {
  CLibrarySession& s = app_->session();
  network_ = s.GetTransport();
  node.SetText(s.GetNode() ? s.GetNode() : "");
  user.SetText(s.GetUser() ? s.GetUser() : "");
  library.SetText(s.GetLibrary() ? s.GetLibrary() : "");
  if (network_ == 1) tcpip.SetValue(true);
  else vnxnet.SetValue(true);
  Mode(network_, false);
  aliases.Clear();
  for (ListNode* n = app_->m_pAliases.head(); n != nullptr; n = n->next)
    aliases.AddItem(static_cast<AliasEntry*>(n)->name);
  if (aliases.ListCount() > 0) aliases.SetListIndex(0);
  aliases.SetVisible(false);
  if (app_->m_pAliases.count() > 0) {
    alias.SetValue(true);
    Mode(network_, true);
  }
}

void CSetLibraryDlg::DoOK() {
  std::string n, u, lib;
  std::optional<std::string> pw;
  int network = network_;
  if (!alias_mode_) {
    n = Read(node);
    if (n.empty())
      return InputError(node, network_ == 0 ? "You must enter a node name." : "You must enter a host name.");
    u = Read(user);
    if (u.empty()) return InputError(user, "You must enter a user name.");
    pw = Read(password);
    if (pw->empty()) {
      pw = AskRemotePassword(app_);
      if (!pw) {
        MessageBox("The password was never entered. Unable to Set Library.", "Set Library", MB_ICONINFORMATION);
        FocusAndSelect(password);
        return;
      }
    }
    lib = Read(library);
    if (lib.empty()) {
      WipeMemory(pw->data(), pw->size());
      return InputError(library, "You must enter a KRL library path.");
    }
  } else {
    AliasEntry* a = app_->FindAlias(aliases.Text());
    if (a == nullptr) return;
    n = a->node;
    u = a->user;
    lib = a->library;
    network = a->network;
    pw = AskRemotePassword(app_);
    if (!pw) {
      MessageBox("The password was never entered. Unable to Set Library.", "Set Library", MB_ICONINFORMATION);
      return;
    }
  }
  const int result = app_->session().SetLibrary(n.c_str(), u.empty() ? nullptr : u.c_str(), pw->c_str(), lib.c_str(),
                                                network);
  WipeMemory(pw->data(), pw->size());
  Wipe(password);
  PCKRLMDIFrame* f = app_->frame();
  f->Caption = app_->session().GetWindowTitle();
  f->EnableLibraryMenus(result == 1);
  if (result == 1) EndDialog(IDOK);
}

CRemotePasswordDlg::CRemotePasswordDlg(CLibraryClientApp* app)
    : CDlgBase(app, "CRemotePasswordDlg", "Set Library", 21) {
  password.PasswordChar = "*";
}

void CRemotePasswordDlg::DoOK() {
  answer = Read(password);
  Wipe(password);
  EndDialog(IDOK);
}

std::optional<std::string> AskRemotePassword(CLibraryClientApp* app) {
  CRemotePasswordDlg dlg(app);
  dlg.DoModal();
  return std::move(dlg.answer);
}

CStartupLibraryDlg::CStartupLibraryDlg(CLibraryClientApp* app) : appframe::Dialog("CStartupLibraryDlg", ""), app_(app) {
  text1.Caption = "Now connecting to KRL startup library.";
  text2.Caption = "Please wait.";
  ok_button.SetVisible(false);
  cancel_button.SetVisible(false);
  help_button.SetVisible(false);
}

void CStartupLibraryDlg::Run() {
  PCKRLMDIFrame* f = app_->frame();
  Show();
  AliasEntry* a = app_->m_pszStartupAlias ? app_->FindAlias(*app_->m_pszStartupAlias) : nullptr;
  if (a == nullptr) {
    f->m_bConnected = false;
  } else {
    Caption = a->name;
    std::optional<std::string> pw = AskRemotePassword(app_);
    if (!pw) {
      MessageBox("The password was not entered. Unable to Set Library.", "Set Library", MB_ICONINFORMATION);
      f->m_bConnected = false;
    } else {
      f->m_bConnected = app_->session().SetLibrary(a->node.c_str(), a->user.empty() ? nullptr : a->user.c_str(),
                                                   pw->c_str(), a->library.c_str(), a->network) == 1;
      WipeMemory(pw->data(), pw->size());
    }
  }
  EndDialog(IDCANCEL);
}

// ---- options ------------------------------------------------------------------

CConfirmationsDlg::CConfirmationsDlg(CLibraryClientApp* app) : CDlgBase(app, "CConfirmationsDlg", "Confirmations", 18) {
  static const char* const kTexts[] = {"Fetch",  "Reserve", "Replace", "Unreserve",   "Create",
                                       "Insert", "Remove",  "Delete",  "Set Library", "Exit"};
  confirm_on.Caption = "Set confirmation on...";
  for (int i = 0; i < 10; ++i) {
    confirm.Load(i).Caption = kTexts[i];
    confirm[i].SetContainer(&confirm_on);
  }
}

void CConfirmationsDlg::OnInitDialog() {
  for (int i = 0; i < 10; ++i)
    confirm[i].SetValue((app_->m_nConfirmations >> i) & 1u ? forms::vbChecked : forms::vbUnchecked);
}

void CConfirmationsDlg::DoOK() {
  unsigned mask = 0;
  for (int i = 0; i < 10; ++i)
    if (confirm[i].Value() == forms::vbChecked) mask |= 1u << i;
  app_->m_nConfirmations = mask;
  EndDialog(IDOK);
}

CSetPasswordDlg::CSetPasswordDlg(CLibraryClientApp* app) : CDlgBase(app, "CSetPasswordDlg", "Set Password", 512) {
  current_label.Caption = "Current &Password:";
  SetLabel(new_password, "&New Password:");
  SetLabel(confirmation, "&Confirmation:");
  for (auto* e : {&current, &new_password, &confirmation}) e->PasswordChar = "*";
}

void CSetPasswordDlg::OnInitDialog() {
  if (!app_->m_pszPassword) {
    MessageBox("There is currently no password set.", "Set Password", MB_ICONINFORMATION);
    current_label.SetEnabled(false);
    current.SetEnabled(false);
  }
}

void CSetPasswordDlg::DoOK() {
  const std::string typed = current.Text(), fresh = new_password.Text(), again = confirmation.Text();
  auto wipe = [&] {
    for (const std::string* s : {&typed, &fresh, &again}) WipeMemory(const_cast<char*>(s->data()), s->size());
  };
  if (app_->m_pszPassword && !MatchesPassword(typed, *app_->m_pszPassword)) {
    wipe();
    MessageBox("The current password entered does not match the real current password.", "Set Password",
               MB_ICONEXCLAMATION);
    return;
  }
  if (fresh != again) {
    wipe();
    MessageBox("The confirmation password does not match the new password.", "Set Password", MB_ICONEXCLAMATION);
    return;
  }
  app_->m_pszPassword.reset();
  PCKRLMDIFrame* f = app_->frame();
  if (fresh.empty()) {
    f->SetChecked(ID_ENABLE_PASSWORD, false);
    app_->m_bPasswordEnabled = false;
  } else {
    app_->m_pszPassword = MakePasswordCheck(fresh);
    f->SetChecked(ID_ENABLE_PASSWORD, true);
    app_->m_bPasswordEnabled = true;
  }
  wipe();
  for (auto* e : {&current, &new_password, &confirmation}) Wipe(*e);
  EndDialog(IDOK);
}

CEnterPasswordDlg::CEnterPasswordDlg(CLibraryClientApp* app)
    : appframe::Dialog("CEnterPasswordDlg", "KRL Client"), app_(app) {
  app_->m_bPasswordAccepted = false;
  prompt.Caption = "Please enter your password:";
  password.PasswordChar = "*";
}

void CEnterPasswordDlg::OnHelp() { forms::ShowHelp(forms::App().HelpFile, 83); }

void CEnterPasswordDlg::OnOK() {
  std::string typed = password.Text();
  const bool match = app_->m_pszPassword && MatchesPassword(typed, *app_->m_pszPassword);
  WipeMemory(typed.data(), typed.size());
  Wipe(password);
  if (match) {
    app_->m_bPasswordAccepted = true;
    EndDialog(IDOK);
    return;
  }
  if (++failures_ < 3) {
    MessageBox("Password did not match. Try again.", "Confirm Password", MB_ICONEXCLAMATION);
  } else {
    MessageBox("Sorry - too many failed attempts. Now exiting KRL Client.", "Confirm Password", MB_ICONEXCLAMATION);
    EndDialog(IDCANCEL);
  }
}

// ---- aliases ------------------------------------------------------------------

CLibraryAliasesDlg::CLibraryAliasesDlg(CLibraryClientApp* app) : CDlgBase(app, "CLibraryAliasesDlg", "KRL Aliases", 22) {
  list.Sorted = true;
  cancel_button.SetVisible(false);
  new_alias.Caption = "&New...";
  rename_alias.Caption = "&Rename...";
  change_alias.Caption = "&Change...";
  delete_alias.Caption = "&Delete...";
  new_alias.Click += [this] {
    CAliasFieldsDlg dlg(this, false);
    dlg.DoModal();
    EnableButtons();
  };
  rename_alias.Click += [this] {
    if (list.ListCount() == 0) {
      MessageBox("There are no aliases to rename!", "Error", MB_ICONEXCLAMATION);
      return;
    }
    CNewAliasNameDlg dlg(this);
    dlg.DoModal();
  };
  change_alias.Click += [this] {
    if (list.ListCount() == 0) {
      MessageBox("There are no aliases to change!", "Error", MB_ICONEXCLAMATION);
      return;
    }
    CAliasFieldsDlg dlg(this, true);
    dlg.DoModal();
  };
  delete_alias.Click += [this] { Delete(); };
}

std::string CLibraryAliasesDlg::CurrentName() const {
  const int i = list.ListIndex();
  return i >= 0 && i < list.ListCount() ? list.List(i) : std::string();
}

void CLibraryAliasesDlg::SelectFirst() {
  if (list.ListCount() > 0) list.SetListIndex(0);
}

void CLibraryAliasesDlg::EnableButtons() {
  const bool any = list.ListCount() > 0;
  rename_alias.SetEnabled(any);
  delete_alias.SetEnabled(any);
  change_alias.SetEnabled(any);
}

void CLibraryAliasesDlg::OnInitDialog() {
  list.Clear();
  for (ListNode* n = app_->m_pAliases.head(); n != nullptr; n = n->next) list.AddItem(static_cast<AliasEntry*>(n)->name);
  SelectFirst();
  EnableButtons();
}

void CLibraryAliasesDlg::Delete() {
  if (list.ListCount() == 0) {
    MessageBox("There are no aliases to delete!", "Error", MB_ICONEXCLAMATION);
    return;
  }
  const std::string name = CurrentName();
  if (MessageBox("Do you really want to delete the KRL alias \"" + name + "\"?", "Confirm Delete",
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  changed = true;
  if (list.ListIndex() >= 0) list.RemoveItem(list.ListIndex());
  SelectFirst();
  app_->m_pAliases.RemoveByKey(name);
  if (app_->m_pszStartupAlias && *app_->m_pszStartupAlias == name) app_->m_pszStartupAlias.reset();
  EnableButtons();
}

void CLibraryAliasesDlg::DoOK() {
  if (changed) app_->WriteAliasFile();
  EndDialog(IDOK);
}

CAliasFieldsDlg::CAliasFieldsDlg(CLibraryAliasesDlg* owner, bool change)
    : CDlgBase(owner->app(), change ? "CChangeLibraryAliasDlg" : "CNewLibraryAliasDlg",
               change ? "Change KRL Alias" : "New KRL Alias", change ? 63 : 60),
      owner_(owner),
      change_(change) {
  network.Caption = "Network:";
  vnxnet.SetContainer(&network);
  tcpip.SetContainer(&network);
  vnxnet.Caption = "&VNXnet";
  tcpip.Caption = "&TCP/IP";
  SetLabel(user, "&Username:");
  SetLabel(library, "KRL &library:");
  if (!change) SetLabel(alias_name, "&Alias Name:");
  alias_name.SetVisible(!change);
  group.SetVisible(change);
  vnxnet.Click += [this] { Network(0); };
  tcpip.Click += [this] { Network(1); };
}

void CAliasFieldsDlg::Network(int network) {
  network_ = network;
  node_label.Caption = network == 0 ? "&Node:" : "&Host:";
}

void CAliasFieldsDlg::OnInitDialog() {
  if (!change_) {
    vnxnet.SetValue(true);
    Network(0);
    return;
  }
  name_ = owner_->CurrentName();
  group.Caption = name_;
  AliasEntry* a = app_->FindAlias(name_);
  if (a == nullptr) return;
  node.SetText(a->node);
  user.SetText(a->user);
  library.SetText(a->library);
  if (a->network == 1) tcpip.SetValue(true);
  else vnxnet.SetValue(true);
  Network(a->network);
}

void CAliasFieldsDlg::DoOK() {
  const std::string n = Read(node), u = Read(user), lib = Read(library);
  if (n.empty()) return InputError(node, "Node must be defined!");
  if (lib.empty()) return InputError(library, "KRL library must be defined!");
  if (!change_) {
    const std::string name = Read(alias_name);
    if (name.empty()) return InputError(alias_name, "Alias to KRL library must be defined!");
    owner_->list.AddItem(name);
    owner_->SelectFirst();
    app_->m_pAliases.AddEntry(0, name.c_str(), n.c_str(), u.c_str(), lib.c_str(), network_);
  } else if (AliasEntry* a = app_->FindAlias(name_)) {
    a->node = n;
    a->user = u;
    a->library = lib;
    a->network = network_;
  }
  owner_->changed = true;
  EndDialog(IDOK);
}

CNewAliasNameDlg::CNewAliasNameDlg(CLibraryAliasesDlg* owner)
    : CDlgBase(owner->app(), "CNewAliasNameDlg", "New KRL Alias Name", 64), owner_(owner) {
  SetLabel(new_name, "New Alias Name:");
}

void CNewAliasNameDlg::OnInitDialog() { Caption = "Rename Alias \"" + owner_->CurrentName() + "\""; }

void CNewAliasNameDlg::DoOK() {
  const std::string old = owner_->CurrentName();
  AliasEntry* a = app_->FindAlias(old);
  if (a == nullptr) return;
  const std::string fresh = Read(new_name);
  a->name = fresh;
  if (app_->m_pszStartupAlias && *app_->m_pszStartupAlias == old) app_->m_pszStartupAlias = fresh;
  if (owner_->list.ListIndex() >= 0) owner_->list.RemoveItem(owner_->list.ListIndex());
  owner_->list.AddItem(fresh);
  owner_->SelectFirst();
  owner_->changed = true;
  EndDialog(IDOK);
}

CSelectStartupLibraryDlg::CSelectStartupLibraryDlg(CLibraryClientApp* app)
    : CDlgBase(app, "CSelectStartupLibraryDlg", "Select Startup Library", 59) {
  list.Sorted = true;
  no_startup.Caption = "&No Startup Library";
  no_startup.Click += [this] { list.SetListIndex(-1); };
}

void CSelectStartupLibraryDlg::OnInitDialog() {
  list.Clear();
  for (ListNode* n = app_->m_pAliases.head(); n != nullptr; n = n->next) list.AddItem(static_cast<AliasEntry*>(n)->name);
  if (app_->m_pszStartupAlias)
    for (int i = 0; i < list.ListCount(); ++i)
      if (list.List(i) == *app_->m_pszStartupAlias) list.SetListIndex(i);
}

void CSelectStartupLibraryDlg::DoOK() {
  const int i = list.ListIndex();
  if (i >= 0 && i < list.ListCount()) app_->m_pszStartupAlias = list.List(i);
  else app_->m_pszStartupAlias.reset();
  EndDialog(IDOK);
}

// ---- the file name prompt ---------------------------------------------------------

CFileNameTooLongDlg::CFileNameTooLongDlg(CLibraryClientApp* app, std::string oldName, std::string suggested)
    : CDlgBase(app, "CFileNameTooLongDlg", "File Name Is Too Long", 526),
      old_(std::move(oldName)),
      suggested_(std::move(suggested)) {
  cancel_button.SetVisible(false);
  old_name.Locked = true;
  SetLabel(old_name, "Old file name:");
  SetLabel(suggested_name, "Suggested file name:");
  // No Cancel button, but Escape closes the prompt all the same: the
  // caller's result stays as it was.
  KeyPreview = true;
  KeyDown += [this](int& code, int) {
    if (code != forms::vbKeyEscape) return;
    code = 0;
    EndDialog(appframe::IDCANCEL);
  };
}

void CFileNameTooLongDlg::OnInitDialog() {
  if (!old_.empty()) old_name.SetText(old_);
  if (!suggested_.empty()) suggested_name.SetText(suggested_);
}

void CFileNameTooLongDlg::DoOK() {
  const std::string name = Read(suggested_name);
  if (name.empty()) {
    MessageBox("You must enter a new name!", "Error", MB_ICONEXCLAMATION);
    return;
  }
  if (!CLibrarySession::FitsPcFileSystem(name)) {
    MessageBox("File name is too long for PC file system.", "Invalid Filename", MB_ICONEXCLAMATION);
    return;
  }
  chosen = name;
  EndDialog(IDOK);
}

CEnterCommentDlg::CEnterCommentDlg(CLibraryClientApp* app)
    : appframe::Dialog("CEnterCommentDlg", "Enter Comment"), app_(app) {
  prompt.Caption = "Please enter a comment:";
  help_button.SetVisible(false);
}

void CEnterCommentDlg::OnOK() {
  text = KeepField(comment.Text());
  EndDialog(IDOK);
}

void CEnterCommentDlg::OnCancel() {
  if (app_->IsBusy()) return;
  cancelled = true;
  EndDialog(IDCANCEL);
}

int PerformDropAction(CLibraryClientApp* app, int code, const CViewLine& drag, const std::string& group,
                      const std::string& cls) {
  if (app->IsBusy() || drag.line == nullptr || drag.line->record == nullptr) return 0;
  const ResultRecord& r = *drag.line->record;
  CViewWnd* view = app->frame()->FindViewWindow(drag.window);
  const int listing = view != nullptr ? view->kind() : drag.line->kind;
  CLibrarySession& s = app->session();
  auto comment = [app](std::string* out) {
    CEnterCommentDlg dlg(app);
    dlg.DoModal();
    *out = dlg.text;
    return !dlg.cancelled && dlg.result() == IDOK;
  };
  const int reservation = listing == kViewReservation ? r.reservationId : 0;
  std::string note;
  auto dialog = [app](int command, std::optional<std::string> first, std::optional<std::string> gen = std::nullopt) {
    CSimpleCommandDlg(app, command, std::move(first), std::move(gen)).DoModal();
    return 1;
  };
  switch (code) {
    case 13:
      if (listing == kViewClass) return s.Fetch("*.*", r.name, "", "");
      return s.Fetch(r.name, r.generation, "", "");
    case 14:
      if (!comment(&note)) return 0;
      return s.Reserve(r.name, r.generation, note, "", 0);
    case 15:
      if (!comment(&note)) return 0;
      return s.Replace(r.name, r.generation, note, reservation, "", 0);
    case 18:
      if (!comment(&note)) return 0;
      return s.Unreserve(r.name, r.generation, note, reservation);
    case 22:
      if (!cls.empty()) return s.InsertGeneration(r.name, r.generation, cls, "", 0);
      return dialog(ID_INSERT_GENERATION, r.name, r.generation);
    case 23:
      if (!group.empty()) return s.InsertElement(r.name, group, "");
      return dialog(ID_INSERT_ELEMENT, r.name);
    case 24:
      if (!cls.empty()) return s.RemoveGeneration(r.name, cls, "");
      return dialog(ID_REMOVE_GENERATION, r.name);
    case 25:
      if (!group.empty()) return s.RemoveElement(r.name, group, "");
      return dialog(ID_REMOVE_ELEMENT, r.name);
    case 46:
      if (!group.empty()) return s.InsertGroup(r.name, group, "");
      return dialog(ID_INSERT_GROUP, r.name);
    case 47:
      if (!group.empty()) return s.RemoveGroup(r.name, group, "");
      return dialog(ID_REMOVE_GROUP, r.name);
    case 28: return s.DeleteClass(r.name, "");
    case 29: return s.DeleteGroup(r.name, "");
    case 45: return s.DeleteElement(r.name, "");
    case 48: return s.DeleteGeneration(r.name, r.generation, "", "", "");
    default: return 0;
  }
}

CAboutDlg::CAboutDlg() : appframe::Dialog("CAboutDlg", "About KRL Client") {
  version.Caption = "Version V1.2a";
  product.Caption = "KRL Client for Windows, 32 bit";
  notice.Caption = "This program is protected by copyright law.\nUnauthorised copying or distribution is prohibited.";
  cancel_button.SetVisible(false);
  help_button.SetVisible(false);
  // Placed by hand: the picture at the left, the texts beside it, OK below
  // them on the right.
  const forms::Twips px = forms::Screen().TwipsPerPixelX, py = forms::Screen().TwipsPerPixelY;
  picture.Picture = forms::LoadPicture(CSplashWnd::kPicture);
  picture.Stretch = true;
  picture.Move(15 * px, 18 * py, 72 * px, 73 * py);
  product.Move(104 * px, 18 * py, 290 * px, 17 * py);
  version.Move(104 * px, 40 * py, 290 * px, 17 * py);
  notice.Move(104 * px, 62 * py, 290 * px, 34 * py);
  ok_button.Move(314 * px, 104 * py, 75 * px, 25 * py);
  SetClientSize(404 * px, 139 * py);
  LoadEvent += [this] { appframe::CentreOnScreen(*this); };
}

// ---- the command numbers ------------------------------------------------------------

void RunCommandDialog(CLibraryClientApp* app, int command) {
  switch (command) {
    case ID_SET_LIBRARY:
    case ID_SET_LIBRARY_UNCONNECTED: {
      CSetLibraryDlg dlg(app);
      dlg.DoModal();
      return;
    }
    case ID_FETCH: CElementCommandDlg(app, CElementCommandDlg::kFetch).DoModal(); return;
    case ID_RESERVE: CElementCommandDlg(app, CElementCommandDlg::kReserve).DoModal(); return;
    case ID_UNRESERVE: CElementCommandDlg(app, CElementCommandDlg::kUnreserve).DoModal(); return;
    case ID_REPLACE: CElementCommandDlg(app, CElementCommandDlg::kReplace).DoModal(); return;
    case ID_VIEW_ELEMENT:
    case ID_VIEW_GENERATION:
    case ID_VIEW_GROUP:
    case ID_VIEW_CLASS:
    case ID_VIEW_RESERVATIONS:
    case ID_VIEW_HISTORY: CViewDlg(app, command).DoModal(); return;
    case ID_CHANGE_DIRECTORY: CChangeDirectoryDlg(app).DoModal(); return;
    case ID_CONFIRMATIONS: CConfirmationsDlg(app).DoModal(); return;
    case ID_KNOWN_LIBRARIES: CLibraryAliasesDlg(app).DoModal(); return;
    case ID_STARTUP_LIBRARY: CSelectStartupLibraryDlg(app).DoModal(); return;
    case ID_SET_PASSWORD: CSetPasswordDlg(app).DoModal(); return;
    case ID_HELP_ABOUT: CAboutDlg().DoModal(); return;
    default:
      for (const auto& c : kSimpleCommands)
        if (c.command == command) {
          CSimpleCommandDlg(app, command).DoModal();
          return;
        }
  }
}

}  // namespace codelib
