#include "tools/build/dialogs.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <set>

#include "platform/appframe/layout.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/runtime.h"
#include "platform/shell/help.h"
#include "tools/build/app.h"
#include "tools/build/server_files.h"
#include "tools/build/mainframe.h"
#include "tools/codelib/protocol/netio.h"

namespace voltane {

using namespace appframe;  // NOLINT: the window layer's box styles and answers
using buildnet::CClientStatus;

namespace {

constexpr int kHelpButtonId = 57670;
// The pictures of Known Sessions' list: an alias, the startup alias.
constexpr const char* kAliasPicture = "IMG_CONN";
constexpr const char* kStartupAliasPicture = "IMG_CONN_CURR";

void WipeField(forms::TextBox& edit) {
  std::string t = edit.Text();
  codelib::WipeMemory(t.data(), t.size());
  edit.SetText("");
}

bool SameNoCase(const std::string& a, const std::string& b) {
  return platform::ToUpperAscii(a) == platform::ToUpperAscii(b);
}

void Password(forms::TextBox& edit) { edit.PasswordChar = "*"; }

// Gives `c` its place and size in pixels of the model's screen.
void Place(forms::Control& c, int x, int y, int w, int h = 22) {
  const int px = forms::Screen().TwipsPerPixelX, py = forms::Screen().TwipsPerPixelY;
  c.Move(x * px, y * py, w * px, h * py);
}

}  // namespace

std::optional<std::string> CurrentLibrary(CBuildClientApp* app, int kind, bool silent, bool eitherNotDefined) {
  std::string library;
  CClientStatus st = app->server().GetCurrentLibrary(kind, &library);
  if (!st.IsError()) return library;
  const bool krl = st.HasCode(buildnet::kKrlLibraryNotDefined), qdx = st.HasCode(buildnet::kQdxLibraryNotDefined);
  const bool notDefined = eitherNotDefined ? krl || qdx : kind == 0 ? krl : qdx;
  if (!silent && !notDefined) StatusErrorBox("Unable to get current library.", st, MB_OK);
  return std::nullopt;
}

unsigned HelpContext(int dialog, int control) {
  if (control == IDOK || control == IDCANCEL || control == kHelpButtonId) dialog = 187;
  const bool sessionField = control == 1195 || control == 1196 || control == 1197 || control == 1205 ||
                            control == 1199 || control == 1200;
  if (sessionField && (dialog == 164 || dialog == 188 || dialog == 189)) dialog = 189;
  return 0x80000000u + static_cast<unsigned>(dialog) * 65536u + static_cast<unsigned>(control);
}

void ShowHelpTopic(unsigned context, const char* command) {
  const std::string file = forms::App().HelpFile;
  forms::GetJournal().Add(forms::JournalKind::Help,
                          "help " + std::string(command) + " " + file + " " + std::to_string(context));
  platform::shell::HelpRequest request;
  request.file = file;
  request.command = std::string_view(command) == "contents" ? platform::shell::HelpCommand::kContents
                                                             : platform::shell::HelpCommand::kContext;
  request.context = context;
  platform::shell::ShowHelp(request);
  if (forms::UserAgent* agent = forms::CurrentUserAgent()) agent->ShowHelpPage(forms::HelpPageOf(file, context));
}

void ShowTableHelp(unsigned context, bool contextMenu) { ShowHelpTopic(context, contextMenu ? "contextmenu" : "wm_help"); }

CHelpDlgBase::CHelpDlgBase(CBuildClientApp* app, std::string name, std::string caption, int dialogId)
    : appframe::Dialog(std::move(name), std::move(caption)), app_(app), dialog_id_(dialogId) {
  help_button.Caption = "Help";
  // F1 shows the help of the control with the focus, from the table.
  KeyPreview = true;
  KeyDown += [this](int& key, int shift) {
    // Shift+F10 and the menu key ask for the focused control's context
    // menu, as the right button does over it.
    if ((key == forms::vbKeyF10 && shift == forms::vbShiftMask) || (key == forms::vbKeyApps && shift == 0)) {
      key = 0;
      ShowContextHelp(ActiveControl());
      return;
    }
    if (key != forms::vbKeyF1 || shift != 0) return;
    key = 0;
    ShowControlHelp(ActiveControl());
  };
  // A control pressed in the context-help mode (the caption's help button):
  // its topic as for F1; none for the dialog's own surface.
  ContextHelp += [this](forms::Control* pressed) {
    if (pressed != nullptr) ShowControlHelp(pressed);
  };
}

void CHelpDlgBase::SetGroupBoxes(std::vector<GroupBox> groups) {
  groups_ = std::move(groups);
  // Hidden while the dialog is laid out (a box is no row of its own), shown
  // once placed.
  for (GroupBox& g : groups_) g.box->SetVisible(false);
  Activate += [this] { PlaceGroupBoxes(); };
}

void CHelpDlgBase::PlaceGroupBoxes() {
  if (groups_.empty() || groups_.front().box->Visible()) return;
  const forms::Twips px = forms::Screen().TwipsPerPixelX, py = forms::Screen().TwipsPerPixelY;
  // Room above each box's rows for its top line (drawn where a caption's
  // middle would be) and below them.
  const forms::Twips above = 14 * py, below = 6 * py;
  struct Span {
    forms::Twips top = 0, bottom = 0;
  };
  std::vector<Span> spans;
  for (const GroupBox& g : groups_) {
    Span s{std::numeric_limits<forms::Twips>::max(), 0};
    for (const forms::Control* m : g.members) {
      s.top = std::min<forms::Twips>(s.top, m->Top);
      s.bottom = std::max<forms::Twips>(s.bottom, m->Top + m->Height);
    }
    spans.push_back(s);
  }
  // How far a row at `y` moves down: a margin for each box that begins at
  // it or above it and one more for each box that ends above it.
  auto shift = [&spans, above, below](forms::Twips y) {
    forms::Twips d = 0;
    for (const Span& s : spans) d += (y >= s.top ? above : 0) + (y >= s.bottom ? below : 0);
    return d;
  };
  std::set<const forms::Control*> fixed = {&ok_button, &cancel_button, &help_button};
  for (const GroupBox& g : groups_) fixed.insert(g.box);
  forms::Twips right = 0;
  std::vector<std::pair<forms::Control*, forms::Twips>> moves;
  for (forms::Control* c : Controls()) {
    if (fixed.count(c) != 0 || c->container() != nullptr || dynamic_cast<forms::MenuItem*>(c) != nullptr ||
        (c->Width == 0 && c->Height == 0))
      continue;
    right = std::max<forms::Twips>(right, c->Left + c->Width);
    moves.emplace_back(c, c->Top + shift(c->Top));
  }
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    const Span& s = spans[i];
    const forms::Twips top = s.top + shift(s.top) - above + 2 * py;
    forms::Frame& box = *groups_[i].box;
    box.Move(3 * px, top, right, s.bottom - s.top + above + below - 4 * py);
    box.SetVisible(true);
    // The rows of the box, their labels too, go into it.
    for (auto& [c, new_top] : moves) {
      if (c->Top < s.top || c->Top >= s.bottom) continue;
      c->SetContainer(&box);
      c->Left -= box.Left;
      new_top -= box.Top;
    }
  }
  for (auto& [c, top] : moves) c->Top = top;
  const forms::Twips taller = (above + below) * static_cast<forms::Twips>(groups_.size());
  Height += taller;
  Top = std::max<forms::Twips>(0, Top - taller / 2);
}

void CHelpDlgBase::SetHelpTable(std::vector<HelpEntry> entries) {
  entries.push_back({&ok_button, IDOK});
  entries.push_back({&cancel_button, IDCANCEL});
  entries.push_back({&help_button, kHelpButtonId});
  help_.clear();
  for (const HelpEntry& e : entries) {
    help_.emplace_back(e.control, HelpContext(e.dialog != 0 ? e.dialog : dialog_id_, e.id));
    // The right mouse button over a control shows its help too.
    e.control->MouseUp += [this, c = e.control](int button, int, forms::Twips, forms::Twips) {
      if (button != forms::vbRightButton) return;
      ShowContextHelp(c);
    };
  }
}

unsigned CHelpDlgBase::ControlHelp(const forms::Control* control) const {
  for (const auto& [c, context] : help_)
    if (c == control) return context;
  return 0;
}

void CHelpDlgBase::ShowControlHelp(const forms::Control* control) const {
  if (const unsigned context = ControlHelp(control)) ShowTableHelp(context, false);
}

void CHelpDlgBase::ShowContextHelp(const forms::Control* clicked) const {
  if (static_cast<const void*>(clicked) == static_cast<const void*>(this)) return;
  if (const unsigned context = ControlHelp(clicked)) ShowTableHelp(context, true);
}

void CHelpDlgBase::OnHelp() {
  // The dialog's own topic, as the window layer's dialog help numbers it.
  ShowHelpTopic(0x20000u + static_cast<unsigned>(dialog_id_));
}

bool RequireField(forms::TextBox& field, const std::string& message) {
  std::string text = field.Text();
  if (text.size() > 259) text.resize(259);
  const std::string trimmed = platform::Trim(text);
  field.SetText(trimmed);
  if (!trimmed.empty()) return true;
  MessageBox(message, "BVT Client", MB_ICONEXCLAMATION);
  Dialog::FocusAndSelect(field);
  return false;
}

void FillListBox(forms::ListControl& list, const std::vector<std::string>& names, bool cutVersions, bool lowerCase) {
  for (std::string name : names) {
    if (lowerCase) name = platform::ToLowerAscii(name);
    if (cutVersions) StripVersion(name);
    list.AddItem(name);
  }
}

void SetDefaultButton(CBuildClientApp* app, forms::CommandButton& button) {
  if (!app->BrowseOnEnter) return;
  forms::Form* form = &button.form();
  if (forms::CommandButton* old = form->DefaultButton(); old != nullptr && old != &button) old->Default = false;
  button.Default = true;
}

void EnableByCheckBox(forms::CheckBox& box, forms::TextBox& edit, forms::CommandButton* button, bool enable) {
  const bool on = box.Value() == forms::vbChecked;
  if (enable) {
    edit.SetEnabled(on);
    if (button) button->SetEnabled(on);
  }
  if (on) Dialog::FocusAndSelect(edit);
}

// ---- passwords ----------------------------------------------------------------------

CEnterAliasPasswordDlg::CEnterAliasPasswordDlg(CBuildClientApp* app, const std::string& node,
                                               const std::string& user)
    : CHelpDlgBase(app, "CEnterAliasPasswordDlg", "Enter Password", 185) {
  SetHelpTable({{&password, 1206}});
  Password(password);
  prompt.Caption = node.empty() ? "Please enter your password for the remote system:"
                                : "Please enter your password for " + node + "::" + user;
}

CEnterAliasPasswordDlg::~CEnterAliasPasswordDlg() {
  codelib::WipeMemory(answer.data(), answer.size());
  WipeField(password);
}

void CEnterAliasPasswordDlg::OnOK() {
  answer = password.Text();
  WipeField(password);
  EndDialog(IDOK);
}

CStartupPasswordDlg::CStartupPasswordDlg(CBuildClientApp* app)
    : CHelpDlgBase(app, "CStartupPasswordDlg", "Enter Password", 199) {
  SetHelpTable({{&password, 1229}});
  SetLabel(password, "Please enter your password for the BVT Client:");
  Password(password);
}

void CStartupPasswordDlg::OnOK() {
  const bool match = MatchesCheckValue(password.Text(), app_->settings.passwordCheck);
  WipeField(password);
  if (match) {
    accepted = true;
    EndDialog(IDOK);
    return;
  }
  if (++failed < 3) {
    MessageBox("Password did not match. Try again.", "Confirm Password", MB_ICONEXCLAMATION);
    return;
  }
  MessageBox("Sorry - too many failed attempts. Now exiting BVT Client.", "Confirm Password", MB_ICONEXCLAMATION);
  EndDialog(IDOK);
}

CBuildSetPasswordDlg::CBuildSetPasswordDlg(CBuildClientApp* app)
    : CHelpDlgBase(app, "CBuildSetPasswordDlg", "Set Password", 192) {
  SetHelpTable({{&current, 1169}, {&new_password, 1170}, {&confirmation, 1171}});
  Password(current);
  Password(new_password);
  Password(confirmation);
  current_label.Caption = "Current Password:";
  SetLabel(new_password, "New Password:");
  SetLabel(confirmation, "Confirmation:");
}

CBuildSetPasswordDlg::~CBuildSetPasswordDlg() {
  WipeField(current);
  WipeField(new_password);
  WipeField(confirmation);
}

void CBuildSetPasswordDlg::OnInitDialog() {
  if (app_->settings.passwordCheck.empty()) {
    current_label.SetEnabled(false);
    current.PasswordChar.clear();
    current.SetText(" (none)");
    current.SetEnabled(false);
  }
}

void CBuildSetPasswordDlg::OnOK() {
  const std::string cur = platform::Trim(current.Text()), next = platform::Trim(new_password.Text()),
                    conf = platform::Trim(confirmation.Text());
  if (!app_->settings.passwordCheck.empty() && !MatchesCheckValue(cur, app_->settings.passwordCheck)) {
    MessageBox("The current password entered does not match the real current password.", "Set Password",
               MB_ICONEXCLAMATION);
    FocusAndSelect(current);
    return;
  }
  if (next != conf) {
    MessageBox("The confirmation password does not match the new password.", "Set Password", MB_ICONEXCLAMATION);
    FocusAndSelect(confirmation);
    return;
  }
  app_->settings.passwordCheck = MakeCheckValue(next);
  app_->settings.protection = !next.empty();
  EndDialog(IDOK);
}

// ---- Set Session ----------------------------------------------------------------------

namespace {
constexpr const char* kNone = "   (none)   ";

// The two networks a session is reached over, as one group.
void AccessChoice(forms::Frame& group, forms::OptionButton& vnxnet, forms::OptionButton& tcpip) {
  group.Caption = "Type of Access:";
  vnxnet.Caption = "&VNXnet";
  tcpip.Caption = "&TCP/IP";
  vnxnet.SetContainer(&group);
  tcpip.SetContainer(&group);
}
}

CSetSessionDlg::CSetSessionDlg(CBuildClientApp* app) : CHelpDlgBase(app, "CSetSessionDlg", "Set Session", 164) {
  SetHelpTable({{&vnxnet, 1199}, {&tcpip, 1200}, {&node, 1195}, {&user, 1196}, {&password, 1010}, {&library, 1197},
                {&description, 1205}, {&alias, 1003}, {&aliases, 1231}});
  SetLabel(alias, "&Alias:");
  alias.Style = 2;  // a drop-down list: an alias is chosen, not typed
  alias.Sorted = true;
  SetLabel(node, "&Node:");
  SetLabel(user, "&Username:");
  SetLabel(password, "&Password:");
  SetLabel(library, "&KRL Library (optional):");
  SetLabel(description, "D&escription File (optional):");
  AccessChoice(access_type, vnxnet, tcpip);
  aliases.Caption = "Aliases...";
  Password(password);
  tcpip.SetValue(true);
  alias.Click += [this] { SelectionChanged(); };
  for (forms::TextBox* t : {&node, &user, &library, &description}) t->Change += [this] { Edited(); };
  vnxnet.Click += [this] { Edited(); };
  tcpip.Click += [this] {
    Edited();
    ok_button.SetEnabled(true);
  };
  for (forms::TextBox* t : {&node, &user})
    t->LostFocus += [this] {
      password.SetText((app_->settings.Preferences & kPrefReusePasswords)
                           ? app_->RememberedPassword(node.Text(), user.Text())
                           : std::string());
    };
  aliases.Click += [this] {
    const int before = alias.ListIndex();
    const std::string shown = before >= 0 && before < static_cast<int>(items_.size()) && items_[before] != nullptr
                                  ? items_[before]->name
                                  : std::string();
    CAliasEntry* chosen = nullptr;
    const int result = RunKnownSessions(app_, &chosen);
    // The alias file read again had a wrong format and the user chose to
    // end the program.
    if (app_->exited()) {
      EndDialog(IDCANCEL);
      return;
    }
    // The box is filled again after Cancel too: a cancelled Known Sessions
    // that had changes reloads the alias list, and the box must not keep
    // the entries it had. The fields stay as they were.
    FillAliases();
    if (result == IDOK) {
      // The alias chosen there is selected and fills the fields; with none
      // chosen the box is left without a selection.
      for (std::size_t i = 0; i < items_.size(); ++i)
        if (chosen != nullptr && items_[i] == chosen) alias.SetListIndex(static_cast<int>(i));
      return;
    }
    filling_ = true;
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i] != nullptr && !shown.empty() && items_[i]->name == shown) {
        alias.SetListIndex(static_cast<int>(i));
        break;
      }
    filling_ = false;
  };
}

CSetSessionDlg::~CSetSessionDlg() {
  WipeField(password);
  codelib::WipeMemory(a_password.data(), a_password.size());
}

void CSetSessionDlg::FillAliases() {
  filling_ = true;
  alias.Clear();
  items_.clear();
  // The box sorts the names itself (without regard to case).
  app_->aliases.FillComboBox(alias, items_);
  none_index_ = -1;
  if (!items_.empty()) {
    none_index_ = static_cast<int>(items_.size());
    alias.AddItem(kNone, alias.ListCount());  // after the names, not sorted in
    items_.push_back(nullptr);
  }
  filling_ = false;
}

void CSetSessionDlg::OnInitDialog() {
  FillAliases();
  int found = -1;
  for (int i = 0; i < static_cast<int>(items_.size()); ++i)
    if (items_[i] != nullptr && SameNoCase(items_[i]->name, app_->lastAlias)) {
      found = i;
      break;
    }
  if (!initialised_) {
    vnx_available_ = buildnet::CBuildServer::IsVnxnetAvailable();
    if (found >= 0) alias.SetListIndex(found);
    initialised_ = true;
  } else if (found >= 0) {
    filling_ = true;
    alias.SetListIndex(found);
    filling_ = false;
  }
  vnxnet.SetEnabled(vnx_available_);
}

void CSetSessionDlg::SelectionChanged() {
  if (filling_) return;
  const int i = alias.ListIndex();
  if (i < 0 || i >= static_cast<int>(items_.size())) return;
  CAliasEntry empty;
  const CAliasEntry& a = items_[i] != nullptr ? *items_[i] : empty;
  filling_ = true;
  node.SetText(a.node);
  user.SetText(a.user);
  library.SetText(a.library);
  description.SetText(a.description);
  password.SetText(app_->RememberedPassword(a.node, a.user));
  if (a.access == 1) vnxnet.SetValue(true);
  else tcpip.SetValue(true);
  ok_button.SetEnabled(!(a.access == 1 && !vnx_available_));
  filling_ = false;
}

void CSetSessionDlg::Edited() {
  if (filling_ || none_index_ < 0 || alias.ListIndex() == none_index_) return;
  filling_ = true;
  alias.SetListIndex(none_index_);
  filling_ = false;
}

void CSetSessionDlg::OnOK() {
  if (!RequireField(node, "Node must be specified!")) return;
  if (!RequireField(user, "Username must be specified!")) return;
  const int i = alias.ListIndex();
  if (items_.empty() || i == none_index_) app_->lastAlias.clear();
  else if (i >= 0 && items_[i] != nullptr) app_->lastAlias = items_[i]->name;
  a_node = node.Text();
  a_user = user.Text();
  a_password = password.Text();
  a_library = library.Text();
  a_description = description.Text();
  access = vnxnet.Value() ? 0 : 1;
  EndDialog(IDOK);
}

// ---- aliases ------------------------------------------------------------------------------

CNewSessionAliasDlg::CNewSessionAliasDlg(CBuildClientApp* app, const CAliasEntry* change)
    : CHelpDlgBase(app, change ? "CChangeSessionAliasDlg" : "CNewSessionAliasDlg",
                   change ? "Change BVT Alias \"" + change->name + "\"" : "New BVT Alias", change ? 189 : 188),
      change_(change) {
  std::vector<HelpEntry> table = {{&vnxnet, 1199}, {&tcpip, 1200}, {&node, 1195},
                                  {&user, 1196},   {&library, 1197}, {&description, 1205}};
  if (!change) table.push_back({&alias_name, 1012});
  SetHelpTable(std::move(table));
  SetLabel(node, "&Node:");
  SetLabel(user, "&Username:");
  SetLabel(library, change ? "&KRL Library:" : "&KRL Library (optional):");
  SetLabel(description, change ? "Description &File:" : "D&escription File (optional):");
  // The alias name of a change is shown in the caption only; Rename changes it.
  if (!change) SetLabel(alias_name, "&Alias Name:");
  alias_name.SetVisible(!change);
  AccessChoice(access_type, vnxnet, tcpip);
  alias_name.MaxLength = 40;
  tcpip.SetValue(true);
  if (change) {
    result = *change;
    node.SetText(change->node);
    user.SetText(change->user);
    library.SetText(change->library);
    description.SetText(change->description);
    if (change->access == 1) vnxnet.SetValue(true);
  }
}

void CNewSessionAliasDlg::OnInitDialog() { vnxnet.SetEnabled(buildnet::CBuildServer::IsVnxnetAvailable()); }

void CNewSessionAliasDlg::OnOK() {
  if (!RequireField(node, "Node must be specified!")) return;
  if (!RequireField(user, "Username must be specified!")) return;
  if (!change_ && !RequireField(alias_name, "Alias name must be specified!")) return;
  if (!change_) result.name = alias_name.Text();
  result.node = node.Text();
  result.user = user.Text();
  result.library = library.Text();
  result.description = description.Text();
  result.access = vnxnet.Value() ? 1 : 0;
  EndDialog(IDOK);
}

CKnownSessionsDlg::CKnownSessionsDlg(CBuildClientApp* app, CAliasEntry* chosenAlias)
    : CHelpDlgBase(app, "CKnownSessionsDlg", "Known Sessions (Aliases)", 187), chosen(chosenAlias) {
  SetHelpTable({{&list, 1194}, {&new_alias, 1157}, {&change, 1158}, {&rename, 1159}, {&delete_alias, 1160},
                {&mark_startup, 1203}, {&no_startup, 1202}});
  new_alias.Caption = "&New..";
  change.Caption = "&Change...";
  rename.Caption = "&Rename";
  delete_alias.Caption = "&Delete";
  mark_startup.Caption = "&Mark as startup connection";
  no_startup.Caption = "N&o startup connection";
  // The list on the left; OK, Cancel and Help at the top of a column of
  // buttons on its right, the alias buttons under them. In pixels of the
  // model's screen.
  constexpr int kColumn = 252, kButtonWidth = 184, kStep = 28;
  int y = 8;
  for (forms::CommandButton* b : {&ok_button, &cancel_button, &help_button}) {
    Place(*b, kColumn, y, kButtonWidth);
    y += kStep;
  }
  y += 12;
  for (forms::CommandButton* b : {&new_alias, &change, &rename, &delete_alias, &mark_startup, &no_startup}) {
    Place(*b, kColumn, y, kButtonWidth);
    y += kStep;
  }
  const int bottom = y - kStep + 22;
  Place(list, 8, 8, kColumn - 16, bottom - 8);
  SetClientSize((kColumn + kButtonWidth + 8) * forms::Screen().TwipsPerPixelX,
                (bottom + 8) * forms::Screen().TwipsPerPixelY);
  LoadEvent += [this] { appframe::CentreOnScreen(*this); };
  images.Add("alias", forms::LoadPicture(kAliasPicture));
  images.Add("startup", forms::LoadPicture(kStartupAliasPicture));
  list.SmallIcons = &images;
  list.LabelEdit = true;
  list.Click += [this] { SelectionChanged(); };
  // A press in the list's empty area below the aliases unselects the alias
  // selected.
  list.MouseDown += [this](int, int, forms::Twips, forms::Twips y) {
    if (list.ListIndex() >= 0 && list.ItemAt(y) < 0) list.SetListIndex(-1);
  };
  list.DblClick += [this] { OnChange(); };
  // A click elsewhere ends a label edit as Enter does.
  list.LostFocus += [this] { list.EndLabelEdit(false); };
  list.AfterLabelEdit += [this](int index, bool cancelled, const std::string& text) {
    OnLabelEdited(index, cancelled, text);
  };
  change.Click += [this] { OnChange(); };
  rename.Click += [this] { OnRename(); };
  delete_alias.Click += [this] { OnDelete(); };
  new_alias.Click += [this] {
    CNewSessionAliasDlg dlg(app_, nullptr);
    if (dlg.DoModal() != IDOK) return;
    CAliasEntry& entry = app_->aliases.Append(dlg.result);
    modified = true;
    // The new alias, the last item, selected; the list takes the focus.
    list.AddItem(entry.name, list.ListCount());
    list.SetItemImage(list.NewIndex(), 0);
    items_.push_back(&entry);
    list.SetListIndex(list.NewIndex());
    list.SetFocus();
  };
  mark_startup.Click += [this] {
    const int i = list.ListIndex();
    if (Selected() == nullptr) return;
    ClearStartup();
    list.SetItemImage(i, 1);
    startup = items_[static_cast<std::size_t>(i)]->name;
    modified = true;
  };
  no_startup.Click += [this] {
    if (startup.empty()) return;
    ClearStartup();
    modified = true;
  };
}

int CKnownSessionsDlg::FindItem(const std::string& name) const {
  for (int i = 0; i < list.ListCount(); ++i)
    if (SameNoCase(list.List(i), name)) return i;
  return -1;
}

void CKnownSessionsDlg::ClearStartup() {
  if (startup.empty()) return;
  if (const int i = FindItem(startup); i >= 0) list.SetItemImage(i, 0);
  startup.clear();
}

CAliasEntry* CKnownSessionsDlg::Selected() {
  const int i = list.ListIndex();
  return i >= 0 && i < static_cast<int>(items_.size()) ? items_[static_cast<std::size_t>(i)] : nullptr;
}

void CKnownSessionsDlg::SelectionChanged() {
  const bool on = Selected() != nullptr;
  for (forms::CommandButton* b : {&rename, &change, &delete_alias, &mark_startup}) b->SetEnabled(on);
}

void CKnownSessionsDlg::OnInitDialog() {
  modified = false;
  list.Clear();
  items_.clear();
  app_->aliases.FillListControl(list, items_);
  startup = app_->settings.StartupAlias;
  if (!startup.empty())
    if (const int i = FindItem(startup); i >= 0) list.SetItemImage(i, 1);
  if (chosen != nullptr)
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == chosen) list.SetListIndex(static_cast<int>(i));
  SelectionChanged();
}

void CKnownSessionsDlg::OnChange() {
  CAliasEntry* a = Selected();
  if (a == nullptr) return;
  CNewSessionAliasDlg dlg(app_, a);
  if (dlg.DoModal() != IDOK) return;
  a->node = dlg.result.node;
  a->user = dlg.result.user;
  a->access = dlg.result.access;
  a->library = dlg.result.library;
  a->description = dlg.result.description;
  modified = true;
}

void CKnownSessionsDlg::OnRename() {
  // The selected item's name is edited in place, in the list.
  if (Selected() == nullptr) return;
  list.SetFocus();
  list.StartLabelEdit(list.ListIndex());
}

void CKnownSessionsDlg::OnLabelEdited(int index, bool cancelled, const std::string& text) {
  if (cancelled || index < 0 || index >= static_cast<int>(items_.size())) return;
  if (text.empty()) {
    forms::Beep();  // the old name stays
    return;
  }
  CAliasEntry* a = items_[static_cast<std::size_t>(index)];
  if (a->name == startup) startup = text;
  a->name = text;
  list.SetList(index, text);
  modified = true;
}

void CKnownSessionsDlg::OnDelete() {
  CAliasEntry* a = Selected();
  if (a == nullptr) return;
  if (MessageBox("Do you really want to delete BVT alias \"" + a->name + "\"?", "BVT Client",
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (a->name == startup) startup.clear();
  const int i = list.ListIndex();
  app_->aliases.Remove(a);
  items_.erase(items_.begin() + i);
  list.RemoveItem(i);
  modified = true;
  SelectionChanged();
}

void CKnownSessionsDlg::OnCancel() {
  if (list.EditedItem() >= 0) {
    list.EndLabelEdit(true);  // Escape cancels a label edit only
    return;
  }
  EndDialog(IDCANCEL);
}

void CKnownSessionsDlg::OnOK() {
  if (list.EditedItem() >= 0) {
    list.EndLabelEdit(false);  // Enter ends a label edit
    return;
  }
  // Enter in the list changes the selected alias.
  if (ActiveControl() == &list) {
    OnChange();
    return;
  }
  chosen = Selected();
  EndDialog(IDOK);
}

int RunKnownSessions(CBuildClientApp* app, CAliasEntry** chosen) {
  CKnownSessionsDlg dlg(app, chosen ? *chosen : nullptr);
  const int r = dlg.DoModal();
  if (dlg.modified && r == IDOK) {
    app->aliases.Save();
    app->settings.StartupAlias = dlg.startup;
    WriteStringValue("Settings", "StartupAlias", dlg.startup);
  } else if (dlg.modified) {
    app->ReloadAliasFile();
    if (app->exited()) return IDCANCEL;
  }
  if (r == IDOK && chosen) *chosen = dlg.chosen;
  return r;
}

// ---- Start Build --------------------------------------------------------------------------

CStartBuildDlg::CStartBuildDlg(CBuildClientApp* app) : CHelpDlgBase(app, "CStartBuildDlg", "Start BVT Build", 169) {
  SetHelpTable({{&description, 1025}, {&description_files, 1026}, {&fetch_description, 1034}, {&no_description, 1129},
                {&target, 1027}, {&init_file, 1029}, {&init_files, 1028}, {&directory, 1031}, {&directories, 1032},
                {&log_file, 1030}, {&log_files, 1033}, {&log_info, 1136}, {&krl_library, 1154}, {&options, 1095},
                {&save, 1130}});
  SetGroupBoxes({{&description_group, {&description, &description_files, &fetch_description, &no_description}},
                 {&build_group, {&target, &init_file, &init_files, &directory, &directories}},
                 {&log_group, {&log_file, &log_files, &log_info}},
                 {&commands_group, {&krl_library, &options, &save}}});
  SetLabel(description, "&Description File:");
  SetLabel(target, "&Target:");
  SetLabel(init_file, "&Initialization File:");
  SetLabel(directory, "&Build Directory:");
  SetLabel(log_file, "&Log File:");
  description_files.Caption = "Files...";
  fetch_description.Caption = "Fetch Description File";
  no_description.Caption = "No Description File";
  init_files.Caption = "Files...";
  directories.Caption = "Directories...";
  log_files.Caption = "Files...";
  log_info.Caption = "Log Informational Messages";
  krl_library.Caption = "KRL Library...";
  options.Caption = "Options...";
  save.Caption = "Save";
  const BuildSettings& b = app->settings.build;
  description.SetText(app->CurrentDescriptionFile.empty() ? b.BuildDescFile : app->CurrentDescriptionFile);
  target.SetText(b.BuildTarget);
  init_file.SetText(b.BuildInitFile);
  directory.SetText(b.BuildDirectory);
  log_file.SetText(b.BuildLogFile);
  fetch_description.SetValue(b.BuildFlags & 1 ? 1 : 0);
  no_description.SetValue(b.BuildFlags & 2 ? 1 : 0);
  log_info.SetValue(b.BuildFlags & 4 ? 1 : 0);
  fetch_description.Click += [this] {
    if (fetch_description.Value()) no_description.SetValue(0);
    Enable();
  };
  no_description.Click += [this] {
    if (no_description.Value()) fetch_description.SetValue(0);
    Enable();
  };
  auto pickFile = [this](forms::TextBox& field, const char* title, const char* filter) {
    CSelectFileDlg dlg(app_, title, filter);
    dlg.preset = field.Text();
    if (dlg.DoModal() == IDOK) field.SetText(dlg.result);
  };
  description_files.Click += [this, pickFile] { pickFile(description, "Select BVT Description File", "*.BVT"); };
  init_files.Click += [this, pickFile] { pickFile(init_file, "Select Initialization File", "*.COM"); };
  log_files.Click += [this, pickFile] { pickFile(log_file, "Select Log File", "*.LOG"); };
  directories.Click += [this] {
    CSelectDirectoryDlg dlg(app_, "Select Build Directory", 0);
    dlg.preset = directory.Text();
    if (dlg.DoModal() == IDOK) directory.SetText(dlg.result);
  };
  krl_library.Click += [this] {
    CSelectDirectoryDlg dlg(app_, "Select KRL Library", 1);
    dlg.preset = CurrentLibrary(app_, 0).value_or("");
    if (dlg.DoModal() != IDOK) return;
    WaitCursor wait;
    CClientStatus st = app_->server().SetLibrary(0, dlg.result.c_str());
    if (st.IsError()) StatusErrorBox("Unable to set KRL library.", st, MB_OK);
  };
  options.Click += [this] { RunBuildOptions(app_); };
  save.Click += [this] {
    Store();
    SaveBuildSettings(app_->settings.build);
  };
}

void CStartBuildDlg::Enable() {
  const bool on = no_description.Value() == 0;
  description.SetEnabled(on);
  description_files.SetEnabled(on);
}

void CStartBuildDlg::OnInitDialog() { Enable(); }

void CStartBuildDlg::Store() {
  BuildSettings& b = app_->settings.build;
  b.BuildFlags = (b.BuildFlags & ~7u) | (fetch_description.Value() ? 1 : 0) | (no_description.Value() ? 2 : 0) |
                 (log_info.Value() ? 4 : 0);
  b.BuildDescFile = description.Text();
  b.BuildTarget = target.Text();
  b.BuildInitFile = init_file.Text();
  b.BuildDirectory = directory.Text();
  b.BuildLogFile = log_file.Text();
}

void CStartBuildDlg::OnOK() {
  if (no_description.Value() &&
      !RequireField(target, "A target must be specified when \"No Description File\"\nis checked."))
    return;
  EndDialog(IDOK);
}

// ---- remote file and directory selection ------------------------------------------------------

namespace {

// The directory part of the browse specification, with its subdirectories
// listed into the Browse list.
std::string FillBrowseList(CBuildClientApp* app, const std::string& spec, forms::ListBox& directories) {
  std::string dir, name;
  SplitFileSpec(spec, &dir, &name);
  std::vector<std::string> dirs;
  CClientStatus st = app->server().ListDirectories((dir + "*.DIR").c_str(), &dirs);
  if (st.IsError()) StatusErrorBox("Unable to enumerate directories.", st, MB_OK);
  else FillListBox(directories, dirs, false, app->LowercaseNames != 0);
  return dir;
}

// A Browse list entry chosen: the browse specification moves into it.
bool BrowseInto(forms::ListBox& directories, forms::TextBox& browse) {
  const int i = directories.ListIndex();
  if (i < 0) return false;
  std::string dir, name;
  SplitFileSpec(browse.Text(), &dir, &name);
  browse.SetText(directories.List(i) + name);
  return true;
}

}  // namespace

std::string SelectionCaption(const std::string& prefix, const std::string& caption) {
  if (caption.rfind("Select", 0) == 0) return prefix + (caption.size() > 7 ? caption.substr(7) : std::string());
  return prefix + caption;
}

std::string SubdirectorySelection(const std::string& current, std::string entry) {
  StripVersion(entry);
  entry = platform::ToLowerAscii(entry);
  if (entry.size() < 4 || entry.compare(entry.size() - 4, 4, ".dir") != 0) return {};
  const std::string name = entry.substr(0, entry.size() - 4);
  const std::string base = current.empty() ? "[." : current.substr(0, current.size() - 1) + ".";
  return base + name + "]";
}

namespace {

// The labels and buttons that both remote selection dialogs have.
void CaptionSelectionControls(forms::Label& filter, forms::CommandButton& filter_button, forms::Label& directories,
                              forms::Label& selection, forms::CommandButton& help) {
  filter.Caption = "&Filter:";
  filter_button.Caption = "Filter";
  directories.Caption = "Browse:";
  selection.Caption = "&Selection:";
  help.Caption = "Help";
}

}  // namespace

CSelectFileDlg::CSelectFileDlg(CBuildClientApp* app, const std::string& caption, const std::string& filter)
    : CHelpDlgBase(app, "CSelectFileDlg", SelectionCaption("Select File: ", caption), 168), filter_(filter) {
  CaptionSelectionControls(filter_label, filter_button, directories_label, selection_label, help_button);
  files_label.Caption = "Files:";
  read_only.Caption = "Open as &read-only";
  SetLabel(browse, filter_label);
  SetLabel(directories, directories_label);
  SetLabel(files, files_label);
  SetLabel(selection, selection_label);
  files.Sorted = true;
  SetHelpTable({{&browse, 1019}, {&filter_button, 1023}, {&directories, 1020}, {&files, 1021}, {&selection, 1022},
                {&read_only, 1211}});
  filter_button.Click += [this] { Refresh(); };
  directories.Click += [this] {
    if (BrowseInto(directories, browse)) Refresh();
  };
  files.Click += [this] {
    if (files.ListIndex() >= 0) selection.SetText(current_ + files.List(files.ListIndex()));
  };
  files.DblClick += [this] { OnOK(); };
  browse.GotFocus += [this] { SetDefaultButton(app_, filter_button); };
  browse.LostFocus += [this] { SetDefaultButton(app_, ok_button); };
}

void CSelectFileDlg::OnInitDialog() {
  read_only.SetVisible(show_read_only);
  read_only.SetValue(readOnly ? 1 : 0);
  std::string filter = filter_;
  if (app_->NoVersions) filter += ";";
  std::string dir, name;
  SplitFileSpec(preset, &dir, &name);
  browse.SetText(preset.empty() ? filter : dir + filter);
  selection.SetText(preset);
  Refresh();
}

void CSelectFileDlg::Refresh() {
  WaitCursor wait;
  const std::string spec = browse.Text();
  files.Clear();
  directories.Clear();
  current_.clear();
  std::vector<std::string> names;
  CClientStatus st = app_->server().ListFiles(spec.c_str(), 0, &names);
  if (st.IsError()) {
    StatusErrorBox("Unable to enumerate files.", st, MB_OK);
    return;
  }
  const bool cut = spec.empty() ? app_->NoVersions != 0 : spec.back() == ';';
  FillListBox(files, names, cut, app_->LowercaseNames != 0);
  // The files are seen while the server lists the directories.
  forms::Form::Refresh();
  current_ = FillBrowseList(app_, spec, directories);
}

void CSelectFileDlg::OnOK() {
  if (!RequireField(selection, "Enter a file specification in the Selection box,\nclick on an entry in Files box"))
    return;
  result = selection.Text();
  readOnly = read_only.Value() != 0;
  EndDialog(IDOK);
}

CSelectDirectoryDlg::CSelectDirectoryDlg(CBuildClientApp* app, const std::string& caption, int kind)
    : CHelpDlgBase(app, "CSelectDirectoryDlg", SelectionCaption("Select Directory: ", caption), 165), kind_(kind) {
  CaptionSelectionControls(filter_label, filter_button, directories_label, selection_label, help_button);
  SetLabel(browse, filter_label);
  SetLabel(candidates, candidates_label);
  SetLabel(directories, directories_label);
  SetLabel(selection, selection_label);
  candidates.Sorted = true;
  SetHelpTable({{&browse, 1008}, {&filter_button, 1009}, {&directories, 1011}, {&candidates, 1010}, {&selection, 1012}});
  filter_button.Click += [this] { Refresh(); };
  directories.Click += [this] {
    if (BrowseInto(directories, browse)) Refresh();
  };
  candidates.Click += [this] {
    const int i = candidates.ListIndex();
    if (i < 0) return;
    if (kind_ != 0) selection.SetText(candidates.List(i));
    else selection.SetText(SubdirectorySelection(current_, candidates.List(i)));
  };
  candidates.DblClick += [this] { OnOK(); };
  browse.GotFocus += [this] { SetDefaultButton(app_, filter_button); };
  browse.LostFocus += [this] { SetDefaultButton(app_, ok_button); };
}

void CSelectDirectoryDlg::OnInitDialog() {
  static const char* const kLabels[] = {"Directories:", "KRL Libraries:", "QDX Libraries:"};
  candidates_label.Caption = kLabels[kind_ >= 0 && kind_ <= 2 ? kind_ : 0];
  std::string dir, name;
  SplitFileSpec(preset, &dir, &name);
  browse.SetText(preset.empty() ? "*.DIR" : dir + "*.DIR");
  selection.SetText(preset);
  Refresh();
}

void CSelectDirectoryDlg::Refresh() {
  WaitCursor wait;
  const std::string spec = browse.Text();
  candidates.Clear();
  directories.Clear();
  current_.clear();
  std::vector<std::string> names;
  CClientStatus st;
  const char* failure = "Unable to enumerate files.";
  if (kind_ == 0) {
    st = app_->server().ListFiles(spec.c_str(), 1, &names);
  } else {
    st = app_->server().ListLibraries(kind_ == 1 ? 0 : 1, spec.c_str(), &names);
    failure = kind_ == 1 ? "Unable to enumerate KRL Libraries." : "Unable to enumerate QDX Libraries.";
  }
  if (st.IsError()) {
    StatusErrorBox(failure, st, MB_OK);
    return;
  }
  FillListBox(candidates, names, true, app_->LowercaseNames != 0);
  current_ = FillBrowseList(app_, spec, directories);
}

void CSelectDirectoryDlg::OnOK() {
  if (!RequireField(selection, "Enter a directory specification in the Selection box,\nor click on a name in the " +
                                   candidates_label.Caption + " box"))
    return;
  result = selection.Text();
  EndDialog(IDOK);
}

// ---- small dialogs ------------------------------------------------------------------------------

namespace {
struct ConfirmBit {
  forms::CheckBox CBuildConfirmationsDlg::*box;
  unsigned bit;
  const char* caption;
};
const ConfirmBit kConfirmBits[] = {
    {&CBuildConfirmationsDlg::exit, kConfirmExit, "E&xit"},
    {&CBuildConfirmationsDlg::fetch, kConfirmFetch, "&Fetch"},
    {&CBuildConfirmationsDlg::generate, kConfirmGenerate, "&Generate"},
    {&CBuildConfirmationsDlg::open, kConfirmOpen, "&Open"},
    {&CBuildConfirmationsDlg::save_settings, kConfirmSaveSettings, "Sa&ve Settings"},
    {&CBuildConfirmationsDlg::start_build, kConfirmStartBuild, "Start &Build"},
    {&CBuildConfirmationsDlg::stop_build, kConfirmStopBuild, "&Stop Build"},
    {&CBuildConfirmationsDlg::end_session, kConfirmEndSession, "&End Session"},
};
}  // namespace

CBuildConfirmationsDlg::CBuildConfirmationsDlg(CBuildClientApp* app)
    : CHelpDlgBase(app, "CBuildConfirmationsDlg", "Confirmations", 174) {
  SetHelpTable({{&fetch, 1087}, {&open, 1088}, {&start_build, 1089}, {&stop_build, 1091}, {&generate, 1092},
                {&end_session, 1090}, {&save_settings, 1093}, {&exit, 1094}});
  confirm_on.Caption = "Set Confirmations On";
  for (const ConfirmBit& c : kConfirmBits) {
    (this->*c.box).Caption = c.caption;
    (this->*c.box).SetContainer(&confirm_on);
  }
}

void CBuildConfirmationsDlg::OnInitDialog() {
  for (const ConfirmBit& c : kConfirmBits) (this->*c.box).SetValue(confirmations & c.bit ? 1 : 0);
}

void CBuildConfirmationsDlg::OnOK() {
  for (const ConfirmBit& c : kConfirmBits)
    confirmations = (this->*c.box).Value() ? confirmations | c.bit : confirmations & ~c.bit;
  EndDialog(IDOK);
}

void RunConfirmations(CBuildClientApp* app) {
  CBuildConfirmationsDlg dlg(app);
  dlg.confirmations = app->settings.Confirmations;
  if (dlg.DoModal() != IDOK) return;
  app->settings.Confirmations = dlg.confirmations;
  WriteNumberValue("Settings", "Confirmations", app->settings.Confirmations);
}

CSetSessionLibraryDlg::CSetSessionLibraryDlg(CBuildClientApp* app, const std::string& caption, int kind)
    : CHelpDlgBase(app, "CSetSessionLibraryDlg", caption, 172), kind_(kind) {
  SetHelpTable({{&library, 1060}, {&libraries, 1061}});
  libraries.Caption = kind == 0 ? "KRL Libraries..." : "QDX Libraries...";
  libraries.Click += [this] {
    CSelectDirectoryDlg dlg(app_, kind_ == 0 ? "Select KRL Library" : "Select QDX Library", kind_ == 0 ? 1 : 2);
    dlg.preset = library.Text();
    if (dlg.DoModal() == IDOK) library.SetText(dlg.result);
  };
}

void CSetSessionLibraryDlg::OnInitDialog() {
  WaitCursor wait;
  library.SetText(CurrentLibrary(app_, kind_, false, true).value_or(""));
}

void CSetSessionLibraryDlg::OnOK() {
  result = library.Text();
  EndDialog(IDOK);
}

CSessionInformationDlg::CSessionInformationDlg(CBuildClientApp* app, const std::string& title, int kind,
                                               const std::vector<std::string>& items)
    : CHelpDlgBase(app, "CSessionInformationDlg", title, 173), kind_(kind), list_(items) {
  SetHelpTable({{&list, 1074}});
  SetGroupBoxes({{&info_group, {&info_label, &list}}});
  list.Sorted = true;
}

void CSessionInformationDlg::OnInitDialog() {
  info_label.Caption = kind_ == 0 ? "Logical Names:" : "Symbols:";
  for (const std::string& s : list_) list.AddItem(s);
}

CFetchDescriptionFileDlg::CFetchDescriptionFileDlg(CBuildClientApp* app)
    : CHelpDlgBase(app, "CFetchDescriptionFileDlg", "Fetch BVT Description File", 166) {
  SetHelpTable({{&library, 1014}, {&library_button, 1153}, {&filter, 1015}, {&filter_button, 1016}, {&files, 1017},
                {&selection, 1019}});
  SetGroupBoxes({{&library_group, {&library, &library_button}},
                 {&filter_group, {&filter, &filter_button}},
                 {&files_group, {&files}},
                 {&selection_group, {&selection}}});
  SetLabel(library, "&KRL Library:");
  library_button.Caption = "KRL Library...";
  SetLabel(filter, "&Filter:");
  filter_button.Caption = "Filter";
  SetLabel(files, "&Description Files:");
  SetLabel(selection, "&Selection:");
  filter_button.Click += [this] { List(); };
  files.Click += [this] {
    const int i = files.ListIndex();
    if (i < 0) return;
    const std::string item = files.List(i);
    const bool join = !listed_.empty() && listed_.back() != ':' && listed_.back() != ']';
    selection.SetText(listed_ + (join ? ":" : "") + item);
  };
  files.DblClick += [this] { OnOK(); };
  library_button.Click += [this] {
    CSelectDirectoryDlg dlg(app_, "Select KRL Library", 1);
    dlg.preset = library.Text();
    if (dlg.DoModal() != IDOK) return;
    WaitCursor wait;
    CClientStatus st = app_->server().SetLibrary(0, dlg.result.c_str());
    if (st.IsError()) {
      StatusErrorBox("Unable to set default KRL Library.", st, MB_OK);
      return;
    }
    if (app_->Verbose) app_->AppendMessage("KRL Library set to " + dlg.result);
    library.SetText(dlg.result);
    List();
  };
  for (forms::TextBox* t : {&filter, &library}) {
    t->GotFocus += [this] { SetDefaultButton(app_, filter_button); };
    t->LostFocus += [this] { SetDefaultButton(app_, ok_button); };
  }
}

void CFetchDescriptionFileDlg::OnInitDialog() {
  filter.SetText("*.BVT");
  if (library.Text().empty()) {
    WaitCursor wait;
    const auto current = CurrentLibrary(app_, 0);
    if (!current) return;
    library.SetText(*current);
  }
  List();
}

void CFetchDescriptionFileDlg::List() {
  WaitCursor wait;
  files.Clear();
  listed_.clear();
  std::vector<std::string> names;
  CClientStatus st = app_->server().ListLibraryElements(filter.Text().c_str(), &names, library.Text().c_str());
  if (st.IsError()) {
    StatusErrorBox("Unable to enumerate elements.", st, MB_OK);
    return;
  }
  listed_ = library.Text();
  FillListBox(files, names, false, app_->LowercaseNames != 0);
}

void CFetchDescriptionFileDlg::OnOK() {
  if (!RequireField(selection,
                    "Enter an element name in the Selection box,\nor click on a name in the Description Files box"))
    return;
  result = selection.Text();
  EndDialog(IDOK);
}

// ---- the folder browser ---------------------------------------------------------------------------

CFolderBrowserDlg::CFolderBrowserDlg(const std::string& title, const std::string& path)
    : appframe::Dialog("CFolderBrowserDlg", "Browse for Folder"), start_(path) {
  title_label.Caption = title;
  help_button.SetVisible(false);
  folders.Click += [this] {
    const int i = folders.ListIndex();
    if (i < 0) return;
    const std::string entry = folders.List(i);
    std::filesystem::path now(folder.Text());
    Fill(entry == ".." ? now.parent_path().string() : (now / entry).string());
  };
}

void CFolderBrowserDlg::OnInitDialog() {
  std::error_code ec;
  Fill(std::filesystem::is_directory(start_, ec) ? start_ : std::filesystem::current_path(ec).string());
}

void CFolderBrowserDlg::Fill(const std::string& path) {
  namespace fs = std::filesystem;
  folder.SetText(path);
  folders.Clear();
  std::error_code ec;
  if (fs::path(path).has_parent_path() && fs::path(path) != fs::path(path).root_path()) folders.AddItem("..");
  std::vector<std::string> names;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) folders.AddItem(n);
}

void CFolderBrowserDlg::OnOK() {
  std::error_code ec;
  const std::string chosen = platform::Trim(folder.Text());
  if (chosen.empty() || !std::filesystem::is_directory(chosen, ec)) {
    MessageBox("SHGetPathFromIDList failed", "BVT Client", MB_OK | MB_ICONSTOP);
    return;
  }
  result = std::filesystem::absolute(chosen, ec).lexically_normal().string();
  if (result.size() > 1 && result.back() == '/') result.pop_back();
  EndDialog(IDOK);
}

int BrowseForFolder(const std::string& title, std::string& path) {
  CFolderBrowserDlg dlg(title, path);
  if (dlg.DoModal() != IDOK) return IDCANCEL;
  path = dlg.result;
  return IDOK;
}

int ChangeWorkingDirectory() {
  std::error_code ec;
  std::string path = std::filesystem::current_path(ec).string();
  if (ec) path.clear();
  if (BrowseForFolder("Select working directory", path) != IDOK) return IDCANCEL;
  std::filesystem::current_path(path, ec);
  if (ec) {
    SystemErrorBox("Can't change working directory.", ec.value(), MB_OK | MB_ICONEXCLAMATION);
    return IDCANCEL;
  }
  return IDOK;
}

// ---- About -------------------------------------------------------------------------------------

namespace {
// The version information of the program's own file.
struct VersionEntry {
  const char* name;
  const char* value;
};
constexpr VersionEntry kVersionInfo[] = {
    {"FileDescription", "BVT Client"},
    {"FileVersion", "1.0"},
    {"LegalCopyright", "Copyright (C) Tarvent Corporation"},
};
}  // namespace

std::string VersionValue(const char* name) {
  for (const VersionEntry& e : kVersionInfo)
    if (std::string_view(e.name) == name && *e.value != '\0') return e.value;
  return "Error " + std::to_string(ENOENT);
}

std::string BuildDateText(const std::string& compilerDate) {
  // "Dec 18 2026" or "Dec  8 2026" -> "Dec 18 2026" / "Dec 8 2026"
  std::string month = compilerDate.substr(0, 3);
  std::string rest = compilerDate.size() > 4 ? compilerDate.substr(4) : std::string();
  while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  return month + " " + rest;
}

CBuildAboutDlg::CBuildAboutDlg() : appframe::Dialog("CBuildAboutDlg", "About BVT Client") {
  description.Caption = "FileDescription";
  version.Caption = "FileVersion";
  legal.Caption = "LegalCopyright";
  cancel_button.SetVisible(false);
  help_button.SetVisible(false);
  // Placed by hand: the program's picture at the left, the texts beside it,
  // OK at the right.
  const forms::Twips px = forms::Screen().TwipsPerPixelX, py = forms::Screen().TwipsPerPixelY;
  picture.Picture = forms::LoadPicture(MDIFrameWnd::kFrameIcon);
  picture.Stretch = true;
  picture.Move(11 * px, 17 * py, 32 * px, 32 * py);
  int top = 10;
  for (forms::Label* l : {&build_date, &description, &version, &legal, &system}) {
    l->Move(56 * px, top * py, 290 * px, 17 * py);
    top += 21;
  }
  ok_button.Move(358 * px, 10 * py, 75 * px, 25 * py);
  SetClientSize(444 * px, (top + 6) * py);
  LoadEvent += [this] { appframe::CentreOnScreen(*this); };
}

void CBuildAboutDlg::OnInitDialog() {
  build_date.Caption = BuildDateText(__DATE__);
  description.Caption = VersionValue("FileDescription");
  version.Caption = VersionValue("FileVersion") + "   (Intel)";
  legal.Caption = VersionValue("LegalCopyright");
  struct utsname u {};
  system.Caption = ::uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : std::string("unknown system");
  forms::GetJournal().Add(forms::JournalKind::Note, "bvt about: " + build_date.Caption + " | " +
                                                        description.Caption + " | " + version.Caption + " | " +
                                                        legal.Caption);
}

CUndocumentedOptionsDlg::CUndocumentedOptionsDlg(CBuildClientApp* app)
    : appframe::Dialog("CUndocumentedOptionsDlg", "Undocumented Options"), app_(app) {
  // A plain dialog without help.
  help_button.SetVisible(false);
  options_on.Caption = "Set Options On";
  int n = 1;
  for (forms::CheckBox* b :
       {&option1, &option2, &option3, &option4, &option5, &option6, &option7, &option8, &option9}) {
    b->Caption = "Option " + std::to_string(n++);
    b->SetContainer(&options_on);
  }
}

void CUndocumentedOptionsDlg::OnInitDialog() {
  option1.Caption = "Verbose";
  option2.Caption = "Browse on Enter";
  option3.Caption = "No Versions";
  option4.Caption = "Lowercase Names";
  option7.Caption = "Enable Menus";
}

void RunUndocumentedOptions(CBuildClientApp* app) {
  CUndocumentedOptionsDlg dlg(app);
  dlg.option1.SetValue(app->Verbose);
  dlg.option2.SetValue(app->BrowseOnEnter);
  dlg.option3.SetValue(app->NoVersions);
  dlg.option4.SetValue(app->LowercaseNames);
  dlg.option7.SetValue(app->EnableMenus);
  if (dlg.DoModal() != IDOK) return;
  app->Verbose = dlg.option1.Value() ? 1 : 0;
  app->BrowseOnEnter = dlg.option2.Value() ? 1 : 0;
  app->NoVersions = dlg.option3.Value() ? 1 : 0;
  app->LowercaseNames = dlg.option4.Value() ? 1 : 0;
  app->EnableMenus = dlg.option7.Value() ? 1 : 0;
  if (app->frame()) app->frame()->UpdateCommands();
  if (!dlg.command.Text().empty()) app->ExecuteCommand(dlg.command.Text());
}

// ---- the generator dialogs ------------------------------------------------------------------------

CDescriptionFileGeneratorDlg::CDescriptionFileGeneratorDlg(CBuildClientApp* app)
    : CHelpDlgBase(app, "CDescriptionFileGeneratorDlg", "BVT Description File Generator", 170) {
  SetHelpTable({{&description, 1039}, {&scan_includes, 1040}, {&sources, 1037}, {&files, 1038}, {&compiler, 1050},
                {&linker, 1049}, {&target, 1052}, {&libraries, 1141}, {&save, 1142}});
  SetGroupBoxes({{&description_group, {&description, &scan_includes}},
                 {&sources_group, {&sources, &files, &compiler, &linker}},
                 {&target_group, {&target, &libraries, &save}}});
  SetLabel(description, "&Description File:");
  scan_includes.Caption = "Scan &Include Files";
  SetLabel(sources, "&Sources:");
  files.Caption = "Files...";
  SetLabel(compiler, "&Compiler Switches:");
  SetLabel(linker, "&Linker Switches:");
  SetLabel(target, "&Target:");
  libraries.Caption = "Libraries...";
  save.Caption = "Save";
  const GeneratorSettings& g = app->settings.generator;
  description.SetText(g.DescFile);
  scan_includes.SetValue(g.GeneratorFlags & 1 ? 1 : 0);
  sources.SetText(g.Sources);
  compiler.SetText(g.CompilerSwitches);
  linker.SetText(g.LinkerSwitches);
  target.SetText(g.Target);
  libraries.Click += [this] { RunGeneratorLibraries(app_); };
  files.Click += [this] { PickSources(); };
  save.Click += [this] {
    Store();
    SaveGeneratorSettings(app_->settings.generator);
  };
}

void CDescriptionFileGeneratorDlg::OnInitDialog() {
  compiler.SetEnabled(false);
  linker.SetEnabled(false);
}

void CDescriptionFileGeneratorDlg::Store() {
  GeneratorSettings& g = app_->settings.generator;
  g.DescFile = description.Text();
  g.GeneratorFlags = (g.GeneratorFlags & ~1u) | (scan_includes.Value() ? 1 : 0);
  g.Sources = sources.Text();
  g.CompilerSwitches = compiler.Text();
  g.LinkerSwitches = linker.Text();
  g.Target = target.Text();
}

void CDescriptionFileGeneratorDlg::PickSources() {
  CSelectObjectsDlg dlg(app_, "Select Source Files", 0);
  dlg.objects = sources.Text();
  if (dlg.DoModal() == IDOK) sources.SetText(dlg.objects);
}

void CDescriptionFileGeneratorDlg::OnOK() {
  if (app_->BrowseOnEnter && ActiveControl() == &sources) {
    PickSources();
    return;
  }
  if (!RequireField(description, "A Description File name must be specified!")) return;
  if (!RequireField(sources, "One or more source files must be specified")) return;
  EndDialog(IDOK);
}

CGeneratorLibrariesDlg::CGeneratorLibrariesDlg(CBuildClientApp* app)
    : CHelpDlgBase(app, "CGeneratorLibrariesDlg", "BVT Description File Generator Libraries", 1141) {
  SetHelpTable({{&object_library, 1047}, {&object_button, 1048}, {&link_libraries, 1045}, {&link_button, 1046},
                {&option_files, 1043}, {&option_button, 1044}, {&qdx_library, 1041}, {&qdx_button, 1042}});
  SetGroupBoxes({{&libraries_group, {&object_library, &object_button, &link_libraries, &link_button}},
                 {&files_group, {&option_files, &option_button, &qdx_library, &qdx_button}}});
  SetLabel(object_library, "&Object Library:");
  object_button.Caption = "Library...";
  SetLabel(link_libraries, "&Link Libraries:");
  link_button.Caption = "Libraries...";
  SetLabel(option_files, "O&ption Files:");
  option_button.Caption = "Files...";
  SetLabel(qdx_library, "&QDX Library:");
  qdx_button.Caption = "QDX Library...";
  object_button.Click += [this] {
    CSelectFileDlg dlg(app_, "Select Object Library", "*.OLB");
    dlg.preset = object_library.Text();
    if (dlg.DoModal() == IDOK) object_library.SetText(dlg.result);
  };
  auto objects = [this](forms::TextBox& field, const char* title, int kind) {
    CSelectObjectsDlg dlg(app_, title, kind);
    dlg.objects = field.Text();
    if (dlg.DoModal() == IDOK) field.SetText(dlg.objects);
  };
  link_button.Click += [this, objects] { objects(link_libraries, "Select Link Libraries", 1); };
  option_button.Click += [this, objects] { objects(option_files, "Select Option Files", 2); };
  qdx_button.Click += [this] {
    CSelectDirectoryDlg dlg(app_, "Select QDX Library", 2);
    dlg.preset = qdx_library.Text();
    if (dlg.DoModal() == IDOK) qdx_library.SetText(dlg.result);
  };
}

void CGeneratorLibrariesDlg::OnOK() {
  const std::string qdx = qdx_library.Text();
  if (!qdx.empty()) {
    CClientStatus st = app_->server().SetLibrary(1, qdx.c_str());
    if (st.IsError() && !st.HasCode(buildnet::kQdxLibraryNotDefined))
      StatusErrorBox("Unable to set current library.", st, MB_OK);
  }
  EndDialog(IDOK);
}

void RunGeneratorLibraries(CBuildClientApp* app) {
  GeneratorSettings& g = app->settings.generator;
  const std::string current = CurrentLibrary(app, 1).value_or("");
  CGeneratorLibrariesDlg dlg(app);
  dlg.object_library.SetText(g.ObjectLibrary);
  dlg.link_libraries.SetText(g.LinkLibraries);
  dlg.option_files.SetText(g.OptionsFiles);
  dlg.qdx_library.SetText(current);
  if (dlg.DoModal() != IDOK) return;
  g.ObjectLibrary = dlg.object_library.Text();
  g.LinkLibraries = dlg.link_libraries.Text();
  g.OptionsFiles = dlg.option_files.Text();
  g.QDXLibrary = dlg.qdx_library.Text();
}

// ---- object selection ----------------------------------------------------------------------------

namespace {
constexpr const char* kNoGroup = "  (none)  ";
constexpr std::size_t kItemTextMax = 48;
constexpr const char* kObjectPicture = "IMG_ELEMENT";
}  // namespace

CDirectoryTree::CDirectoryTree(forms::Form* form, std::string name) : forms::TreeView(form, std::move(name)) {
  HideSelection = false;
  Lines = true;
  LabelEdit = true;
  AfterLabelEdit += [this](forms::Node& node, bool cancelled, const std::string& text) {
    if (!cancelled) Rename(&node, text);
  };
  // A click elsewhere ends a label edit as Enter does.
  LostFocus += [this] { EndLabelEdit(false); };
  KeyDown += [this](int& key, int shift) {
    if (EditedNode() != nullptr) return;
    if (key == forms::vbKeyDelete) {
      if (forms::Node* n = SelectedItem()) Remove(n->Key());
      return;
    }
    if (shift == 0) MoveFocus(key);
  };
  // A drag begins when the mouse moves with a button held over an item.
  MouseDown += [this](int, int, forms::Twips x, forms::Twips y) {
    forms::Node* pressed = HitTest(x, y);
    dragged_ = pressed != nullptr ? pressed->Key() : std::string();
    if (pressed != nullptr) SetSelectedItem(pressed);
  };
  MouseMove += [this](int button, int, forms::Twips, forms::Twips) {
    forms::Node* pressed = Find(dragged_);
    if (pressed == nullptr || (button & (forms::vbLeftButton | forms::vbRightButton)) == 0) return;
    // The item dragged shows its own picture.
    forms::Picture picture = ImageList != nullptr ? ImageList->Find(pressed->Image) : nullptr;
    DragIcon = picture ? forms::LoadPicture(picture->name + "_DRAG") : nullptr;
    Drag(forms::vbBeginDrag);
  };
  DragDrop += [this](forms::Control& source, forms::Twips x, forms::Twips y) {
    if (&source != this) return;  // a drop from the candidate list: the dialog's
    forms::Node* dragged = Find(dragged_);
    forms::Node* target = dragged != nullptr ? DropTargetAt(source, x, y) : nullptr;
    dragged_.clear();
    SetDropHighlight(nullptr);
    if (dragged == nullptr) return;
    DropItem(dragged, target);
  };
  // The drop target is highlighted while the drag is over the tree, and
  // no longer once it has left.
  DragOver += [this](forms::Control& source, forms::Twips x, forms::Twips y, int state) {
    SetDropHighlight(state == forms::vbLeave ? nullptr : DropTargetAt(source, x, y));
  };
}

forms::Node* CDirectoryTree::DropTargetAt(forms::Control& source, forms::Twips x, forms::Twips y) const {
  forms::Node* target = HitTest(x, y);
  if (target != nullptr || &source != this) return target;
  // An item of the tree dragged over a row but beside its item is over the
  // dragged item itself; only the empty area below the last row is over no
  // item.
  return OnARow(y) ? Find(dragged_) : nullptr;
}

void CDirectoryTree::MoveFocus(int key) {
  const std::vector<forms::Node*> shown = VisibleNodes();
  if (shown.empty()) return;
  forms::Node* at = SelectedItem();
  const auto it = std::find(shown.begin(), shown.end(), at);
  forms::Node* to = nullptr;
  if (it == shown.end()) {
    // Nothing focused yet: a key that moves focuses the first item.
    if (key == forms::vbKeyUp || key == forms::vbKeyDown || key == forms::vbKeyLeft || key == forms::vbKeyRight ||
        key == forms::vbKeyHome)
      to = shown.front();
    else if (key == forms::vbKeyEnd)
      to = shown.back();
  } else if (key == forms::vbKeyUp) {
    to = it == shown.begin() ? at : *(it - 1);
  } else if (key == forms::vbKeyDown) {
    to = it + 1 == shown.end() ? at : *(it + 1);
  } else if (key == forms::vbKeyHome) {
    to = shown.front();
  } else if (key == forms::vbKeyEnd) {
    to = shown.back();
  } else if (key == forms::vbKeyLeft) {
    // An open item closes; a closed one or an object moves to its group.
    if (at->Expanded() && at->ChildrenCount() > 0) return at->SetExpanded(false);
    to = at->Parent() != nullptr ? at->Parent() : at;
  } else if (key == forms::vbKeyRight) {
    // A closed item opens; an open one moves to its first object.
    if (at->ChildrenCount() == 0) return;
    if (!at->Expanded()) return at->SetExpanded(true);
    to = at->Child();
  }
  if (to == nullptr) return;
  SetSelectedItem(to);
  to->EnsureVisible();
}

std::string CDirectoryTree::NewKey() { return "item" + std::to_string(++next_key_); }

forms::Node* CDirectoryTree::AddGroup(const std::string& text, bool library) {
  const char* image = library ? "library" : "directory";
  forms::Node& g = Add({}, forms::tvwLast, NewKey(), text, image, image);
  g.Tag = library ? "1" : "0";
  g.SetExpanded(true);
  return &g;
}

forms::Node* CDirectoryTree::AddItem(forms::Node* group, const std::string& text, forms::Node* before, bool first) {
  forms::Node* n = nullptr;
  if (before != nullptr) n = &Add(before->Key(), forms::tvwPrevious, NewKey(), text, "object", "object");
  else if (first && group->Child() != nullptr)
    n = &Add(group->Child()->Key(), forms::tvwFirst, NewKey(), text, "object", "object");
  else n = &Add(group->Key(), forms::tvwChild, NewKey(), text, "object", "object");
  n->Tag = "0";
  n->EnsureVisible();
  return n;
}

forms::Node* CDirectoryTree::CopyBranch(forms::Node* item, forms::Node* after, forms::Node* parent) {
  std::string text = item->Text.substr(0, std::min(item->Text.size(), kItemTextMax));
  forms::Node* copy = nullptr;
  if (after != nullptr) {
    copy = &Add(after->Key(), forms::tvwNext, NewKey(), text, item->Image, item->SelectedImage);
  } else if (parent == nullptr) {
    copy = &Add({}, forms::tvwFirst, NewKey(), text, item->Image, item->SelectedImage);
  } else if (parent->Child() != nullptr) {
    copy = &Add(parent->Child()->Key(), forms::tvwFirst, NewKey(), text, item->Image, item->SelectedImage);
  } else {
    copy = &Add(parent->Key(), forms::tvwChild, NewKey(), text, item->Image, item->SelectedImage);
  }
  copy->Tag = item->Tag;
  const std::vector<forms::Node*> children = item->Children();
  for (forms::Node* child : children) {
    forms::Node* last = copy->Children().empty() ? nullptr : copy->Children().back();
    CopyBranch(child, last, copy);
    Remove(child->Key());
  }
  if (item->Expanded()) copy->SetExpanded(true);
  return copy;
}

void CDirectoryTree::Rename(forms::Node* node, const std::string& text) {
  if (text.empty()) {
    forms::Beep();
    return;
  }
  node->Text = text;
  if (IsGroup(node) && text.back() != ']' && text.back() != ':')
    MessageBox("This may not be a valid directory specification", "BVT Client", MB_OK | MB_ICONINFORMATION);
}

void CDirectoryTree::DropItem(forms::Node* dragged, forms::Node* target) {
  if (target == dragged || (IsGroup(dragged) && target != nullptr && target->Parent() == dragged)) {
    forms::Beep();
    return;
  }
  const std::string original = dragged->Key();
  forms::Node* copy = nullptr;
  if (IsGroup(dragged)) {
    if (target == nullptr) {
      copy = CopyBranch(dragged, Roots().back(), nullptr);
    } else if (IsGroup(target)) {
      forms::Node* before = target->Previous();
      copy = CopyBranch(dragged, before, nullptr);
    } else {
      copy = CopyBranch(dragged, target->Parent(), nullptr);
    }
  } else if (target == nullptr) {
    forms::Node* group = Roots().back();
    copy = CopyBranch(dragged, group->Children().empty() ? nullptr : group->Children().back(), group);
  } else if (IsGroup(target)) {
    copy = CopyBranch(dragged, nullptr, target);
  } else {
    copy = CopyBranch(dragged, target->Previous(), target->Parent());
  }
  Remove(original);
  SetSelectedItem(copy);
}

void CDirectoryTree::DeleteAll() { Clear(); }

CSelectObjectsDlg::CSelectObjectsDlg(CBuildClientApp* app, const std::string& caption, int kind)
    : CHelpDlgBase(app, "CSelectObjectsDlg", SelectionCaption("Select Objects: ", caption), 171), kind_(kind) {
  SetHelpTable({{&selected, 1210}, {&candidates, 1213}, {&all, 1044}, {&main, 1045}, {&add, 1048}, {&remove, 1058},
                {&main_object, 1046}, {&reset, 1047}, {&filter, 1049}, {&filter_button, 1050},
                {&current_directory, 1052}, {&other_directory, 1051}, {&other_text, 1054}, {&other_button, 1055},
                {&krl_library, 1053}, {&library_text, 1056}, {&library_button, 1057}});
  tree_images.Add("object", forms::LoadPicture(kObjectPicture));
  tree_images.Add("directory", forms::LoadPicture("IMG_GROUP"));
  tree_images.Add("library", forms::LoadPicture("IMG_DICT"));
  selected.ImageList = &tree_images;
  // A candidate dragged shows its object's picture, held 12 pixels to the
  // right of the pointer and a caption's height below it.
  candidates.DragIcon = forms::LoadPicture(std::string(kObjectPicture) + "_DRAG");
  candidates.DragIconHotSpot = forms::Control::DragHotSpot{-12, 0, true};
  current_directory.SetValue(true);
  current_directory.Click += [this] { SourceChanged(); };
  other_directory.Click += [this] { SourceChanged(); };
  krl_library.Click += [this] { SourceChanged(); };
  filter_button.Click += [this] { Refresh(); };
  other_button.Click += [this] {
    CSelectDirectoryDlg dlg(app_, "Select Other Directory", 0);
    dlg.preset = other_text.Text();
    if (dlg.DoModal() != IDOK) return;
    other_text.SetText(dlg.result);
    Refresh();
  };
  library_button.Click += [this] {
    CSelectDirectoryDlg dlg(app_, "Select KRL Library", 1);
    dlg.preset = library_text.Text();
    if (dlg.DoModal() != IDOK) return;
    library_text.SetText(dlg.result);
    Refresh();
  };
  add.Click += [this] {
    if (candidates.ListIndex() >= 0) TakeFromList(candidates.ListIndex(), nullptr, false);
  };
  candidates.DblClick += [this] {
    if (candidates.ListIndex() >= 0) TakeFromList(candidates.ListIndex(), nullptr, false);
  };
  all.Click += [this] {
    CheckGroupKind();
    for (int i = 0; i < candidates.ListCount(); ++i) AddObject(list_source_, candidates.List(i), krl_library.Value());
    candidates.Clear();
  };
  remove.Click += [this] {
    if (forms::Node* n = selected.SelectedItem()) selected.Remove(n->Key());
  };
  main.Click += [this] {
    forms::Node* n = selected.SelectedItem();
    if (n == nullptr) return;
    if (CDirectoryTree::IsGroup(n)) {
      forms::Beep();
      return;
    }
    main_object.SetText(n->Text);
    // The object first in its group, then its group first of all.
    forms::Node* group = n->Parent();
    const std::string key = n->Key();
    selected.CopyBranch(n, nullptr, group);
    selected.Remove(key);
    const std::string groupKey = group->Key();
    forms::Node* first = selected.CopyBranch(group, nullptr, nullptr);
    selected.Remove(groupKey);
    if (last_group_ == groupKey) last_group_ = first->Key();
    selected.SetSelectedItem(first->Child());
  };
  reset.Click += [this] {
    main_object.SetText("");
    candidates.Clear();
    selected.DeleteAll();
    last_group_.clear();
  };
  // The list and the tree show the buttons that act on them.
  for (forms::CommandButton* b : {&all, &add, &main, &remove}) b->SetVisible(false);
  candidates.GotFocus += [this] {
    main.SetVisible(false);
    remove.SetVisible(false);
    all.SetVisible(true);
    add.SetVisible(true);
  };
  selected.GotFocus += [this] {
    all.SetVisible(false);
    add.SetVisible(false);
    main.SetVisible(true);
    remove.SetVisible(true);
  };
  // Dragging a candidate onto the tree: the one pressed, selected or not.
  candidates.MouseDown += [this](int button, int, forms::Twips, forms::Twips y) {
    pressed_list_item_ = button == forms::vbLeftButton ? candidates.ItemAt(y) : -1;
  };
  candidates.MouseMove += [this](int button, int, forms::Twips, forms::Twips) {
    if ((button & forms::vbLeftButton) == 0 || pressed_list_item_ < 0 || pressed_list_item_ >= candidates.ListCount())
      return;
    dragged_list_item_ = pressed_list_item_;
    pressed_list_item_ = -1;
    candidates.Drag(forms::vbBeginDrag);
  };
  selected.DragDrop += [this](forms::Control& source, forms::Twips x, forms::Twips y) {
    if (&source != &candidates || dragged_list_item_ < 0) return;
    const int item = dragged_list_item_;
    dragged_list_item_ = -1;
    selected.SetDropHighlight(nullptr);
    TakeFromList(item, selected.HitTest(x, y), true);
  };
  // A candidate let go anywhere but on the tree (on the dialog or on any of
  // its other controls, the list itself included) stays in the list.
  auto droppedOutside = [this](forms::Control& source, forms::Twips, forms::Twips) {
    if (&source != &candidates) return;
    dragged_list_item_ = -1;
    selected.SetDropHighlight(nullptr);
    forms::Beep();
  };
  DragDrop += droppedOutside;
  for (forms::Control* c : Controls())
    if (c != &selected) c->DragDrop += droppedOutside;
  for (forms::TextBox* t : {&filter, &other_text, &library_text}) {
    t->GotFocus += [this] { SetDefaultButton(app_, filter_button); };
    t->LostFocus += [this] { SetDefaultButton(app_, ok_button); };
  }
  LayOut();
}

void CSelectObjectsDlg::TakeFromList(int index, forms::Node* target, bool dropped) {
  if (index < 0 || index >= candidates.ListCount()) return;
  const std::string text = candidates.List(index);
  // The kind check may empty the tree, and the target with it: the target
  // is found again by its key.
  const std::string targetKey = target != nullptr ? target->Key() : std::string();
  CheckGroupKind();
  target = selected.Find(targetKey);
  candidates.RemoveItem(index);
  if (dropped && target != nullptr) {
    if (CDirectoryTree::IsGroup(target)) selected.AddItem(target, text, nullptr, true);
    else selected.AddItem(target->Parent(), text, target);
    return;
  }
  AddObject(list_source_, text, krl_library.Value());
}

void CSelectObjectsDlg::AddObject(std::string group, const std::string& object, bool library) {
  if (group.empty()) group = kNoGroup;
  forms::Node* g = selected.Find(last_group_);
  if (g == nullptr || g->Text != group) {
    g = selected.AddGroup(group, library);
    last_group_ = g->Key();
  }
  selected.AddItem(g, object);
}

void CSelectObjectsDlg::CheckGroupKind() {
  if (selected.Count() == 0) return;
  const bool library = krl_library.Value();
  forms::Node* first = selected.FirstVisible();
  if (first == nullptr) return;
  if (!CDirectoryTree::IsGroup(first)) first = first->Parent();
  const bool firstLibrary = CDirectoryTree::IsLibrary(first);
  if (firstLibrary != library || (library && first->Text != library_text.Text())) {
    selected.DeleteAll();
    last_group_.clear();
  }
}

void CSelectObjectsDlg::SourceChanged() {
  other_text.SetEnabled(other_directory.Value());
  other_button.SetEnabled(other_directory.Value());
  library_text.SetEnabled(krl_library.Value());
  library_button.SetEnabled(krl_library.Value());
  if (current_directory.Value()) {
    Refresh();
    return;
  }
  forms::TextBox& edit = other_directory.Value() ? other_text : library_text;
  FocusAndSelect(edit);
  if (!edit.Text().empty()) Refresh();
  else candidates.Clear();
}

void CSelectObjectsDlg::LayOut() {
  selected_label.Caption = "Selected Objects:";
  candidates_label.Caption = "Objects:";
  main_label.Caption = "&Main Object:";
  filter_label.Caption = "&Filter:";
  current_directory.Caption = "Current &Directory";
  other_directory.Caption = "&Other Directory";
  other_button.Caption = "Other Directory...";
  krl_library.Caption = "&KRL Library";
  library_button.Caption = "KRL Library...";
  filter_button.Caption = "Filter";
  main.Caption = "Main";
  reset.Caption = "Reset";
  all.Caption = "All";
  add.Caption = "Add";
  remove.Caption = "Remove";
  // The tree of selected objects on the left with the main object and the
  // buttons that act on the tree under it; the candidates on the right with
  // their buttons, the filter and the three sources (each source's text
  // and button on its row); OK, Cancel and Help along the bottom right. In
  // pixels of the model's screen.
  const int px = forms::Screen().TwipsPerPixelX;
  Place(selected_label, 8, 8, 200, 18);
  Place(selected, 8, 28, 264, 208);
  Place(main_label, 8, 245, 84, 18);
  Place(main_object, 96, 242, 176);
  Place(reset, 8, 268, 62);
  Place(main, 74, 268, 62);
  Place(remove, 140, 268, 64);
  Place(candidates_label, 288, 8, 200, 18);
  Place(candidates, 288, 28, 392, 150);
  Place(all, 288, 184, 64);
  Place(add, 356, 184, 64);
  Place(filter_label, 288, 215, 50, 18);
  Place(filter, 342, 212, 214);
  Place(filter_button, 560, 212, 120);
  Place(current_directory, 288, 242, 200);
  Place(other_directory, 288, 268, 124);
  Place(other_text, 416, 268, 140);
  Place(other_button, 560, 268, 120);
  Place(krl_library, 288, 294, 124);
  Place(library_text, 416, 294, 140);
  Place(library_button, 560, 294, 120);
  int x = 416;
  for (forms::CommandButton* b : {&ok_button, &cancel_button, &help_button}) {
    Place(*b, x, 330, 84);
    x += 88;
  }
  SetClientSize(688 * px, 360 * px);
}

void CSelectObjectsDlg::OnInitDialog() {
  appframe::CentreOnScreen(*this);
  if (kind_ != 0)
    main_label.SetEnabled(false), main_object.SetEnabled(false), main.SetEnabled(false), reset.SetEnabled(false);
  if (kind_ == 1) krl_library.SetEnabled(false);
  std::string copy = objects;
  copy.push_back('\0');
  std::vector<std::string> items;
  for (const char* i = NextListItem(copy.data()); i != nullptr; i = NextListItem(nullptr)) items.emplace_back(i);
  for (std::string item : items) {
    const bool library = !item.empty() && item.back() == '~';
    if (library) item.pop_back();
    std::string dir, name;
    SplitFileSpec(item, &dir, &name);
    AddObject(dir, name, library);
  }
  filter.SetText(std::string(kind_ == 0 ? "*.*" : kind_ == 1 ? "*.OLB" : "*.OPT") + (app_->NoVersions ? ";" : ""));
  SourceChanged();
  // Empty, and nothing told, when the library cannot be read.
  library_text.SetText(CurrentLibrary(app_, 0, true).value_or(""));
}

void CSelectObjectsDlg::Refresh() {
  WaitCursor wait;
  std::string spec = filter.Text();
  candidates.Clear();
  std::vector<std::string> names;
  CClientStatus st;
  bool cut = spec.empty() ? app_->NoVersions != 0 : spec.back() == ';';
  if (current_directory.Value()) {
    std::string dir;
    st = app_->server().GetDefaultDirectory(&dir);
    if (st.IsError()) {
      StatusErrorBox("Unable to determine default directory.", st, MB_OK);
      return;
    }
    list_source_ = dir;
    st = app_->server().ListFiles(spec.c_str(), 0, &names);
    if (st.IsError()) return (void)StatusErrorBox("Unable to enumerate files.", st, MB_OK);
  } else if (other_directory.Value()) {
    st = app_->server().ListFiles((other_text.Text() + spec).c_str(), 0, &names);
    if (st.IsError()) return (void)StatusErrorBox("Unable to enumerate files.", st, MB_OK);
    list_source_ = other_text.Text();
  } else {
    StripVersion(spec);
    st = app_->server().ListLibraryElements(spec.c_str(), &names, library_text.Text().c_str());
    if (st.IsError()) return (void)StatusErrorBox("Unable to enumerate elements.", st, MB_OK);
    list_source_ = library_text.Text();
    cut = false;
  }
  FillListBox(candidates, names, cut, app_->LowercaseNames != 0);
}

void CSelectObjectsDlg::OnCancel() {
  // Escape while a label is edited cancels the edit only.
  if (selected.EditedNode() != nullptr) {
    selected.EndLabelEdit(true);
    return;
  }
  EndDialog(IDCANCEL);
}

void CSelectObjectsDlg::OnOK() {
  // Enter while a label is edited ends the edit.
  if (selected.EditedNode() != nullptr) {
    selected.EndLabelEdit(false);
    return;
  }
  std::string out;
  for (forms::Node* g : selected.Roots()) {
    std::string group = platform::Trim(g->Text);
    if (group == "(none)") group.clear();
    for (forms::Node* o : g->Children()) {
      const std::string object = platform::Trim(o->Text);
      if (object.empty()) continue;
      if (!out.empty()) out += ",";
      out += group + object;
      if (!CDirectoryTree::IsLibrary(g)) continue;
      // Each library object makes sure the session's KRL library is its own.
      std::string current;
      CClientStatus st = app_->server().GetCurrentLibrary(0, &current);
      if (st.IsError() || current != group) {
        st = app_->server().SetLibrary(0, group.c_str());
        if (st.IsError()) StatusErrorBox("Unable to set KRL library.", st, MB_OK);
      }
      out += "~";
    }
  }
  objects = out;
  EndDialog(IDOK);
}

// ---- build options ---------------------------------------------------------------------------------

namespace {
struct FlagBox {
  forms::CheckBox CBuildOptionsSheet::*box;
  unsigned BuildSettings::*word;
  unsigned bit;
};
const FlagBox kFlagBoxes[] = {
    {&CBuildOptionsSheet::input_changed, &BuildSettings::InputFlags, 1},
    {&CBuildOptionsSheet::input_macro, &BuildSettings::InputFlags, 2},
    {&CBuildOptionsSheet::input_rules, &BuildSettings::InputFlags, 4},
    {&CBuildOptionsSheet::input_krl, &BuildSettings::InputFlags, 8},
    {&CBuildOptionsSheet::output_list, &BuildSettings::OutputFlags, 1},
    {&CBuildOptionsSheet::output_action, &BuildSettings::OutputFlags, 2},
    {&CBuildOptionsSheet::output_debug, &BuildSettings::OutputFlags, 4},
    {&CBuildOptionsSheet::output_listings, &BuildSettings::OutputFlags, 8},
    {&CBuildOptionsSheet::output_diag, &BuildSettings::OutputFlags, 16},
    {&CBuildOptionsSheet::output_qdx, &BuildSettings::OutputFlags, 32},
    {&CBuildOptionsSheet::control_check, &BuildSettings::ControlFlags, 1},
    {&CBuildOptionsSheet::control_action, &BuildSettings::ControlFlags, 2},
    {&CBuildOptionsSheet::control_override, &BuildSettings::ControlFlags, 4},
    {&CBuildOptionsSheet::control_revise, &BuildSettings::ControlFlags, 8},
    {&CBuildOptionsSheet::control_skip, &BuildSettings::ControlFlags, 16},
    {&CBuildOptionsSheet::control_force, &BuildSettings::ControlFlags, 32},
    {&CBuildOptionsSheet::control_ignore, &BuildSettings::ControlFlags, 64},
    {&CBuildOptionsSheet::control_sources, &BuildSettings::ControlFlags, 128},
};
}  // namespace

CBuildOptionsSheet::CBuildOptionsSheet(CBuildClientApp* app)
    : CHelpDlgBase(app, "CBuildOptionsSheet", "Build Options", 193) {
  // The caption's help button: a click on a control then shows its help.
  ContextHelpButton = true;
  SetHelpTable({{&input_changed, 1170, 193},   {&input_changed_text, 1171, 193}, {&input_changed_button, 1097, 193},
                {&input_macro, 1172, 193},     {&input_macro_text, 1173, 193},   {&input_macro_button, 1107, 193},
                {&input_rules, 1174, 193},     {&input_rules_text, 1175, 193},   {&input_rules_button, 1110, 193},
                {&input_krl, 1176, 193},       {&input_krl_class, 1177, 193},    {&output_list, 1178, 194},
                {&output_list_text, 1179, 194}, {&output_list_button, 1104, 194}, {&output_action, 1180, 194},
                {&output_qdx, 1181, 194},      {&output_listings, 1182, 194},    {&output_debug, 1183, 194},
                {&output_diag, 1184, 194},     {&control_force, 1185, 195},      {&control_override, 1186, 195},
                {&control_action, 1187, 195},  {&control_revise, 1188, 195},     {&control_check, 1189, 195},
                {&control_sources, 1190, 195}, {&control_skip, 1191, 195},       {&control_ignore, 1192, 195},
                {&severity_warning, 1133, 195}, {&severity_error, 1134, 195},    {&severity_fatal, 1135, 195}});
  pages.SetTabCaption(0, "Input");
  pages.SetTabCaption(1, "Output");
  pages.SetTabCaption(2, "Control");
  const std::vector<forms::Control*> input = {&input_changed, &input_changed_text, &input_changed_button, &input_macro,
                                              &input_macro_text, &input_macro_button, &input_rules, &input_rules_text,
                                              &input_rules_button, &input_krl, &input_krl_class};
  const std::vector<forms::Control*> output = {&output_list,     &output_list_text, &output_list_button, &output_action,
                                               &output_qdx,      &output_listings,  &output_debug,       &output_diag};
  const std::vector<forms::Control*> control = {&control_force,   &control_override, &control_action,
                                                &control_revise,  &control_check,    &control_sources,
                                                &control_skip,    &control_ignore,   &severity_warning,
                                                &severity_error,  &severity_fatal};
  for (forms::Control* c : input) c->SetContainer(&pages, 0);
  for (forms::Control* c : output) c->SetContainer(&pages, 1);
  for (forms::Control* c : control) c->SetContainer(&pages, 2);
  pages.SetTab(0);
  LayOutPages();
  const BuildSettings& b = app->settings.build;
  for (const FlagBox& f : kFlagBoxes) (this->*f.box).SetValue(b.*f.word & f.bit ? 1 : 0);
  input_changed_text.SetText(b.ChangedSource);
  input_macro_text.SetText(b.MacroFile);
  input_rules_text.SetText(b.RulesFile);
  input_krl_class.SetText(b.KRLClass);
  output_list_text.SetText(b.ListFile);
  if (b.SeverityLevel == 0) severity_warning.SetValue(true);
  else if (b.SeverityLevel == 1) severity_error.SetValue(true);
  else if (b.SeverityLevel == 2) severity_fatal.SetValue(true);
  input_changed.Click += [this] { EnableByCheckBox(input_changed, input_changed_text, &input_changed_button); };
  input_macro.Click += [this] { EnableByCheckBox(input_macro, input_macro_text, &input_macro_button); };
  input_rules.Click += [this] { EnableByCheckBox(input_rules, input_rules_text, &input_rules_button); };
  input_krl.Click += [this] { EnableByCheckBox(input_krl, input_krl_class, nullptr); };
  output_list.Click += [this] { EnableByCheckBox(output_list, output_list_text, &output_list_button); };
  auto pick = [this](forms::TextBox& field, const char* title, const char* filter) {
    CSelectFileDlg dlg(app_, title, filter);
    dlg.preset = field.Text();
    if (dlg.DoModal() == IDOK) field.SetText(dlg.result);
  };
  input_changed_button.Click += [this] {
    CSelectObjectsDlg dlg(app_, "Select Changed Source Files", 0);
    dlg.objects = input_changed_text.Text();
    if (dlg.DoModal() == IDOK) input_changed_text.SetText(dlg.objects);
  };
  input_macro_button.Click += [this, pick] { pick(input_macro_text, "Select Macro FIle", "*.BVT"); };
  input_rules_button.Click += [this, pick] { pick(input_rules_text, "Select BVT Rules File", "*.BVT"); };
  output_list_button.Click += [this, pick] { pick(output_list_text, "Select List File", "*.LST"); };
}

void CBuildOptionsSheet::LayOutPages() {
  input_changed.Caption = "&Regard As Changed";
  input_changed_button.Caption = "Changed Source...";
  input_macro.Caption = "&Macro Definitions";
  input_macro_button.Caption = "Macro File...";
  input_rules.Caption = "R&ules";
  input_rules_button.Caption = "Rules File...";
  input_krl.Caption = "Use &KRL";
  krl_class_label.Caption = "KRL Class:";
  output_list.Caption = "&List File";
  output_list_button.Caption = "List File...";
  output_action.Caption = "&Display Action Lines";
  output_qdx.Caption = "Generate &QDX Library";
  output_listings.Caption = "&Compilation Listings (LIST Macro)";
  output_debug.Caption = "D&ebug Info (DEBUG Macro)";
  output_diag.Caption = "D&iagnostic Info (DIAG Macro)";
  control_force.Caption = "&Force Target Update";
  control_override.Caption = "&Override Macros";
  control_action.Caption = "&Execute Action Lines";
  control_revise.Caption = "&Revise date";
  control_check.Caption = "&Check Status";
  control_sources.Caption = "&Build From Sources";
  control_skip.Caption = "&Skip Intermediate";
  control_ignore.Caption = "&Ignore Severity Level";
  severity_warning.Caption = "Warning";
  severity_error.Caption = "Error";
  severity_fatal.Caption = "Fatal";
  krl_class_label.SetContainer(&pages, 0);

  // Each page in rows below the tabs: a check box, the text it enables
  // and the text's button; the Control page in two columns, the severity
  // under Ignore Severity Level. OK, Cancel and Help along the bottom right.
  // In pixels of the model's screen.
  const int px = forms::Screen().TwipsPerPixelX;
  constexpr int kTop = 36, kStep = 30, kHigh = 22, kPageWidth = 496, kPageHeight = 216, kMargin = 8;
  auto place = [px](forms::Control& c, int x, int row, int width, int down = 0) {
    c.Move(x * px, (kTop + row * kStep + down) * px, width * px, (kHigh - 2 * down) * px);
  };
  const struct {
    forms::CheckBox* box;
    forms::TextBox* text;
    forms::CommandButton* button;
  } rows[] = {{&input_changed, &input_changed_text, &input_changed_button},
              {&input_macro, &input_macro_text, &input_macro_button},
              {&input_rules, &input_rules_text, &input_rules_button},
              {&output_list, &output_list_text, &output_list_button}};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const int row = i < 3 ? static_cast<int>(i) : 0;
    place(*rows[i].box, 12, row, 150);
    place(*rows[i].text, 166, row, 180);
    place(*rows[i].button, 352, row, 132);
  }
  place(input_krl, 12, 3, 84);
  place(krl_class_label, 100, 3, 62, 3);
  place(input_krl_class, 166, 3, 180);
  int row = 1;
  for (forms::CheckBox* box : {&output_action, &output_qdx, &output_listings, &output_debug, &output_diag})
    place(*box, 12, row++, 320);
  row = 0;
  for (forms::CheckBox* box : {&control_force, &control_override, &control_action, &control_revise})
    place(*box, 12, row++, 220);
  row = 0;
  for (forms::CheckBox* box : {&control_check, &control_sources, &control_skip, &control_ignore})
    place(*box, 250, row++, 220);
  place(severity_warning, 270, 4, 80);
  place(severity_error, 356, 4, 70);
  place(severity_fatal, 432, 4, 60);
  pages.Move(kMargin * px, kMargin * px, kPageWidth * px, kPageHeight * px);
  const int buttons_top = 2 * kMargin + kPageHeight, button_width = 88;
  int x = kMargin + kPageWidth - 3 * button_width - 2 * 6;
  for (forms::CommandButton* b : {&ok_button, &cancel_button, &help_button}) {
    b->Move(x * px, buttons_top * px, button_width * px, kHigh * px);
    x += button_width + 6;
  }
  SetClientSize((2 * kMargin + kPageWidth) * px, (buttons_top + kHigh + kMargin) * px);
}

void CBuildOptionsSheet::OnInitDialog() {
  appframe::CentreOnScreen(*this);
  auto enable = [](forms::CheckBox& box, forms::TextBox& edit, forms::CommandButton* button) {
    const bool on = box.Value() != 0;
    edit.SetEnabled(on);
    if (button) button->SetEnabled(on);
  };
  enable(input_changed, input_changed_text, &input_changed_button);
  enable(input_macro, input_macro_text, &input_macro_button);
  enable(input_rules, input_rules_text, &input_rules_button);
  enable(input_krl, input_krl_class, nullptr);
  enable(output_list, output_list_text, &output_list_button);
}

void RunBuildOptions(CBuildClientApp* app) {
  CBuildOptionsSheet sheet(app);
  if (sheet.DoModal() != IDOK) return;
  BuildSettings& b = app->settings.build;
  for (const FlagBox& f : kFlagBoxes)
    b.*f.word = (sheet.*f.box).Value() ? b.*f.word | f.bit : b.*f.word & ~f.bit;
  b.ChangedSource = sheet.input_changed_text.Text();
  b.MacroFile = sheet.input_macro_text.Text();
  b.RulesFile = sheet.input_rules_text.Text();
  b.KRLClass = sheet.input_krl_class.Text();
  b.ListFile = sheet.output_list_text.Text();
  b.SeverityLevel = sheet.severity_warning.Value() ? 0
                    : sheet.severity_error.Value() ? 1
                    : sheet.severity_fatal.Value() ? 2
                                                   : -1;
}

}  // namespace voltane
