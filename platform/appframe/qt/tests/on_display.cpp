#include "platform/appframe/qt/tests/on_display.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <set>
#include <sstream>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <fstream>
#include <thread>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "design/builder/app/tests/person.h"
#include "design/builder/app/tests/x_display.h"
#include "platform/appframe/qt/windows.h"
#include "platform/forms/qt/layout_check.h"
#include "platform/appframe/script.h"
#include "platform/base/text.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/qt/renderer.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace appframe::qt::testing {

namespace fs = std::filesystem;

bool RanOnOwnDisplay(std::chrono::seconds limit, bool managed) {
  return builder_app::testing::RanOnOwnDisplay(limit, managed);
}

int RunToolAsStarted(appframe::HeadlessProgram& program, const std::string& journal,
                     builder_app::testing::Person& person) {
  std::vector<std::string> args = {program.name, "--gui", "--journal", journal};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  person.Begin();
  const int rc = RunToolInWindows(static_cast<int>(argv.size()), argv.data(), program);
  EXPECT_EQ(person.failure(), "");
  EXPECT_TRUE(person.done());
  return rc;
}

namespace {

// The program `name` on the PATH; empty when it is not there.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    std::error_code ec;
    const fs::path p = fs::path(dir) / name;
    if (fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0) return p.string();
  }
  return "";
}

// The processor time (user and system) that process `pid` has spent, in
// seconds; nullopt when it cannot be read.
std::optional<double> ProcessorSeconds(pid_t pid) {
  // A file of the kernel's, whose size says nothing: read as a stream.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::optional<std::string> stat;
  if (std::getline(in, stat.emplace()); !in && !in.eof()) return std::nullopt;
  // The fields after the command's name (in parentheses, which may hold
  // blanks): state is the 3rd field, utime the 14th and stime the 15th.
  const std::size_t end = stat->rfind(')');
  if (end == std::string::npos) return std::nullopt;
  std::istringstream fields(stat->substr(end + 1));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

std::optional<double> ProcessorShareWithDialogOpen(const std::vector<std::string>& arguments, const fs::path& folder,
                                                   const std::vector<std::pair<std::string, std::string>>& environment,
                                                   const std::string& frame, const std::vector<std::string>& keys,
                                                   const std::string& dialog, std::string& why) {
  const std::string xdotool = OnPath("xdotool");
  if (xdotool.empty()) {
    why = "xdotool is not installed";
    return std::nullopt;
  }
  platform::testing::TempDir dir;
  std::unique_ptr<builder_app::testing::XDisplay> display = builder_app::testing::XDisplay::Start(dir.path(), why, false);
  if (!display) return std::nullopt;
  platform::testing::RunOptions options;
  options.directory = folder;
  options.environment = environment;
  options.environment.push_back({"DISPLAY", display->name()});
  options.environment.push_back({"XAUTHORITY", display->authority().string()});
  options.environment.push_back({"QT_QPA_PLATFORM", "xcb"});
  const pid_t pid = platform::testing::StartProgram(arguments, dir.path(), options);
  if (pid <= 0) {
    ADD_FAILURE() << arguments.at(0) << " did not start";
    return std::nullopt;
  }
  platform::testing::RunOptions x;
  x.environment = {{"DISPLAY", display->name()}, {"XAUTHORITY", display->authority().string()}};
  x.limit = std::chrono::seconds(20);
  fs::create_directories(dir / "x");
  // The window whose title matches `title`, within `limit`; "" when none.
  auto window = [&](const std::string& title, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
      const platform::testing::ProgramResult r =
          platform::testing::RunProgram({xdotool, "search", "--onlyvisible", "--name", title}, dir / "x", x);
      std::istringstream ids(r.out);
      std::string id;
      if (r.rc == 0 && ids >> id) return id;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::string();
  };
  std::optional<double> share;
  const std::string frame_id = window(frame, std::chrono::seconds(120));
  EXPECT_NE(frame_id, "") << "no window titled " << frame << " came";
  bool open = false;
  // The person presses the keys in the frame until the dialog is there (the
  // frame may not take keys yet while the program starts).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!frame_id.empty() && !open && std::chrono::steady_clock::now() < deadline) {
    platform::testing::RunProgram({xdotool, "windowfocus", frame_id}, dir / "x", x);
    for (const std::string& key : keys) {
      platform::testing::RunProgram({xdotool, "key", key}, dir / "x", x);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    open = !window(dialog, std::chrono::seconds(5)).empty();
    if (!open) platform::testing::RunProgram({xdotool, "key", "Escape"}, dir / "x", x);
  }
  EXPECT_TRUE(frame_id.empty() || open) << "no window titled " << dialog << " came";
  if (open) {
    const auto from = std::chrono::steady_clock::now();
    const std::optional<double> before = ProcessorSeconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::optional<double> after = ProcessorSeconds(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    EXPECT_NE(window(dialog, std::chrono::seconds(5)), "") << dialog << " closed while it was measured";
    if (before && after) share = (*after - *before) / wall;
    else ADD_FAILURE() << "the processor time of " << arguments.at(0) << " could not be read";
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  if (!share) why = "not measured";
  return share;
}

std::vector<appframe::ScriptStep> Steps(const std::string& text) {
  std::istringstream script(text);
  std::vector<appframe::ScriptStep> steps;
  std::string error;
  EXPECT_TRUE(appframe::ParseScript(script, steps, error)) << error;
  return steps;
}

void Looker::ExpectSeen(const std::vector<std::string>& forms) const {
  for (const std::string& f : forms) EXPECT_TRUE(seen_.count(f)) << f << " was not seen";
}

void OpenEachAndClose(builder_app::testing::Person& person, Looker& looker, const std::string& frame_name,
                      const std::vector<std::string>& items, std::vector<std::string>& boxes) {
  namespace bt = builder_app::testing;
  // The window in front: a dialog the item opened (not the frame or one of
  // its children), or a box.
  auto front = []() -> platform::forms::Form* {
    const std::vector<platform::forms::Form*> shown = platform::forms::WindowsFrontToBack();
    return shown.empty() ? nullptr : shown.front();
  };
  for (const std::string& item : items) {
    std::istringstream line("menu " + item + "\n");
    std::vector<appframe::ScriptStep> steps;
    std::string error;
    EXPECT_TRUE(appframe::ParseScript(line, steps, error)) << error;
    bt::DoScript(person, steps, {}, frame_name);
    // What comes in front, a box or a dialog (a box may come before its
    // dialog), is looked at and closed, until the frame is in front again.
    auto close_front = [&looker, &boxes, front, item, frame_name]() -> bool {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxes.push_back(item + ": " + box->text().toStdString());
        QTest::keyClick(box, Qt::Key_Escape);
        return true;
      }
      platform::forms::Form* f = front();
      if (!f || f->name() == frame_name || f->IsMdiChild() || !platform::forms::qt::ShownWindow(f->name()))
        return false;
      // The form may go while it is looked at: only its name is used after.
      const std::string name = f->name();
      looker.Look(name);
      // Its Cancel button, or OK where it has only that (a list that is
      // kept as it is changed); else Escape.
      for (const char* button : {"IDCANCEL", "IDOK"}) {
        QWidget* b = bt::WidgetOf(name, button);
        if (b && b->isVisible() && b->isEnabled())
          if (std::optional<QPoint> at = bt::ClickablePoint(b)) {
            bt::ClickAt(b, *at);
            return true;
          }
      }
      // (It may have gone while it was looked at.)
      QWidget* w = platform::forms::qt::ShownWindow(name);
      if (w) QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
      return true;
    };
    person.When("the window of " + item, close_front, [] {});
    person.When("the frame in front again after " + item, [front, frame_name, close_front] {
      if (QApplication::activeModalWidget() && qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        close_front();
        return false;
      }
      platform::forms::Form* f = front();
      if (f && (f->name() == frame_name || f->IsMdiChild())) return true;
      close_front();
      return false;
    }, [] {});
  }
}

namespace {

// What the layout checks above leave to a person's eye: a list, grid or
// tree of the form that lies outside its window, even wholly (a person
// cannot see its rows), and a window too narrow for its title beside its
// title-bar buttons.
std::vector<std::string> OutOfSight(QWidget* window, const std::string& form) {
  std::vector<std::string> bad;
  auto* sub = qobject_cast<QMdiSubWindow*>(window);
  QWidget* client = sub && sub->widget() ? sub->widget() : window;
  const std::string prefix = form + ".";
  for (QAbstractItemView* v : client->findChildren<QAbstractItemView*>()) {
    const std::string name = v->objectName().toStdString();
    if (!v->isVisible() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const QRect r(v->mapTo(client, QPoint()), v->size());
    if (!client->rect().adjusted(-1, -1, 1, 1).contains(r))
      bad.push_back(name.substr(prefix.size()) + ": outside the window (" + std::to_string(r.x()) + "," +
                    std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height()) +
                    " in " + std::to_string(client->width()) + "x" + std::to_string(client->height()) + ")");
  }
  if (!sub) {
    // The title bar holds the icon and the close, minimise and maximise
    // boxes beside the title: about 96 pixels of a window manager's.
    const QString title = window->windowTitle();
    const int needed = QFontMetrics(QApplication::font()).horizontalAdvance(title) + 96;
    if (!title.isEmpty() && window->width() < needed)
      bad.push_back("the title \"" + title.toStdString() + "\" is cut: the window is " +
                    std::to_string(window->width()) + " pixels wide, the title needs " + std::to_string(needed));
  }
  return bad;
}

}  // namespace

Looker::Looker(std::string prefix, platform::forms::qt::LayoutRules rules)
    : prefix_(std::move(prefix)), rules_(std::move(rules)) {
  rules_.screenshot_dir = SCREENSHOT_DIR;
  rules_.screenshot_prefix = prefix_ + "-";
}

bool ShownWhole(const std::string& form) {
  QWidget* w = platform::forms::qt::ShownWindow(form);
  if (!w || !w->isVisible()) return false;
  // Not yet on the display, or not yet given any size (a window is mapped
  // at 1 x 1 before its first layout).
  QWindow* shown = w->window()->windowHandle();  // (an MDI child's is its frame's)
  if (!shown || !shown->isExposed() || w->width() <= 1 || w->height() <= 1) return false;
  // (Its frame as the window manager gives it may come a moment later, or
  // Qt may not learn it for long: the checks take the window for its frame
  // then, KnownFrame.)
  // (Among the loaded forms: Qt may show the window a moment before the form
  // counts as shown.)
  for (platform::forms::Form* f : platform::forms::Forms())
    if (f->name() == form && !f->IsMdiChild())
      if (auto* client = w->findChild<QWidget*>(QString::fromStdString(form + ".client")))
        return client->width() >= platform::forms::qt::Px(f->ScaleWidth()) &&
               client->height() >= platform::forms::qt::Px(f->ScaleHeight());
  return true;
}

void Looker::Look(const std::string& form, const std::string& state) {
  if (form.empty()) return;
  QWidget* w = platform::forms::qt::ShownWindow(form);
  if (!w || !w->isVisible()) return;
  // The view shows a new window before it gives it its place and size: it is
  // looked at once its client area has the form's size (or after 10 s, as it is).
  (void)QTest::qWaitFor([&] { return !platform::forms::qt::ShownWindow(form) || ShownWhole(form); }, 10000);
  w = platform::forms::qt::ShownWindow(form);
  if (!w || !w->isVisible()) return;
  for (const std::string& b : builder_app::testing::BadlyLaidOut(w)) bad_.insert(form + ": " + b);
  for (const std::string& b : OutOfSight(w, form)) bad_.insert(form + ": " + b);
  // The picture is taken the first time only.
  const std::string seen = state.empty() ? form : form + "-" + state;
  platform::forms::qt::LayoutRules rules = rules_;
  rules.screenshot_dir.clear();
  if (seen_.insert(seen).second &&
      !platform::forms::qt::SaveWindowPicture(w, rules_.screenshot_dir, rules_.screenshot_prefix + seen))
    bad_.insert(seen + ": cannot write its picture");
  for (const std::string& b : platform::forms::qt::CheckLayout(w, rules)) bad_.insert(b);
  for (QLabel* l : w->findChildren<QLabel*>())
    if (l->isVisible()) labels_[l->objectName().toStdString()] = l->text().toStdString();
  for (QLineEdit* e : w->findChildren<QLineEdit*>())
    if (e->isVisible()) first_texts_.emplace(e->objectName().toStdString(), e->text().toStdString());
}

std::string Looker::ReadHelp(const std::string& state) {
  auto help = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "help_viewer" && w->isVisible()) return w;
    return static_cast<QWidget*>(nullptr);
  };
  // The page asked for, shown after the ask (on a busy machine the window
  // may still show the page before it), and given its place by the window
  // manager once it is shown on the display.
  const int before = help_pages_before_;
  auto asked = [&help, before] {
    QWidget* w = help();
    return w && w->property(platform::forms::qt::kHelpPageShown).toInt() > before && w->windowHandle() &&
           w->windowHandle()->isExposed();
  };
  if (!QTest::qWaitFor(asked, 30000)) return "no help window shown for " + state;
  QWidget* w = help();
  const std::string seen = "help-" + state;
  for (const std::string& b : builder_app::testing::BadlyLaidOut(w)) bad_.insert(seen + ": " + b);
  QScreen* screen = w->screen();
  const QRect frame = platform::forms::qt::KnownFrame(w);
  if (screen && !screen->availableGeometry().contains(frame))
    bad_.insert(seen + ": the window lies off the screen");
  if (screen) {
    const QPoint off = frame.center() - screen->geometry().center();
    if (std::abs(off.x()) > 16 || std::abs(off.y()) > 24) bad_.insert(seen + ": not centred");
  }
  if (seen_.insert(seen).second &&
      !platform::forms::qt::SaveWindowPicture(w, rules_.screenshot_dir, rules_.screenshot_prefix + seen))
    bad_.insert(seen + ": cannot write its picture");
  auto* text = w->findChild<QPlainTextEdit*>("help_text");
  const std::string read =
      w->windowTitle().toStdString() + ": " + (text ? text->toPlainText().toStdString() : std::string());
  if (auto* close = w->findChild<QAbstractButton*>("help_close")) QTest::mouseClick(close, Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return !help(); }, 30000)) bad_.insert(seen + ": its Close button does not close it");
  return read;
}

namespace {
// Whether `control` of the loaded form `form` is a button captioned "Help"
// (with its access key), as the find windows' Help buttons are.
bool IsHelpButton(const std::string& form, const std::string& control) {
  for (platform::forms::Form* f : platform::forms::Forms()) {
    if (f->name() != form) continue;
    auto* b = dynamic_cast<platform::forms::CommandButton*>(f->Find(control));
    if (!b) return false;
    std::string caption = b->Caption;
    std::erase(caption, '&');
    return caption == "Help";
  }
  return false;
}
}  // namespace

void Looker::ReadHelpOf(const appframe::ScriptStep& step) {
  // A step may be looked at more than once (its window brought to the
  // front first).
  const std::string id = std::to_string(step.line) + " " + step.text;
  if (id == help_step_) return;
  help_step_ = id;
  if (!help_asked_.empty()) help_read_.push_back(ReadHelp(help_asked_));
  help_asked_.clear();
  // The pages shown so far, as this step (which may ask for help) acts.
  help_pages_before_ = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "help_viewer")
      help_pages_before_ = std::max(help_pages_before_, w->property(platform::forms::qt::kHelpPageShown).toInt());
  if (step.text == "key F1") {
    platform::forms::Form* f = platform::forms::ActiveForm();
    help_asked_ = f ? f->name() : "F1";
  } else if (static const std::set<std::string> kHelpItems = {"help_contents", "help_search", "help_introduction",
                                                              "contents_item", "search_item", "index_item",
                                                              "getstart_item", "tutor_item", "jobaids_item"};
             step.verb == "menu" && kHelpItems.count(step.text_arg)) {
    help_asked_ = step.text_arg;
  } else if (step.verb == "click" && (step.at.control == "com_helpF1" || step.at.control == "IDHELP" ||
                                      IsHelpButton(step.at.form, step.at.control))) {
    help_asked_ = step.at.form + "-help";
  }
}

}  // namespace appframe::qt::testing
