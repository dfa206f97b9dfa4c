// telmir --gui as the builder in windows starts it, on a display of its
// own (Xvfb) where it is installed: the progress window "PRAVIK Generator"
// at its place with the job's progress in its panel, and a message (here:
// the job's log cannot be written) as a message box window in front of it,
// which a person answers with Enter; then the generator ends. What it would
// have written to standard error headless, it shows in windows instead. A
// screenshot of the screen is kept in the build tree.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <QBuffer>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/structure_file.h"
#include "platform/appframe/qt/tests/on_display.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/forms/qt/renderer.h"
#include "platform/shell/launcher.h"
#include "platform/shell/windows.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;

// xdotool by its path (programs are run without a search of PATH).
std::string Xdotool() {
  for (const char* p : {"/usr/bin/xdotool", "/usr/local/bin/xdotool"})
    if (fs::exists(p)) return p;
  return "xdotool";
}

struct XWindow {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
};

// The visible windows titled `title`, from the X server.
std::vector<XWindow> WindowsTitled(const std::string& title, const fs::path& scratch) {
  std::vector<XWindow> out;
  const auto found = platform::testing::RunProgram({Xdotool(), "search", "--onlyvisible", "--name", "^" + title + "$"},
                                                   scratch, {.directory = {}, .environment = {}, .limit = std::chrono::seconds(10)});
  std::istringstream ids(found.out);
  for (std::string id; ids >> id;) {
    const auto geometry = platform::testing::RunProgram({Xdotool(), "getwindowgeometry", "--shell", id}, scratch,
                                                        {.directory = {}, .environment = {}, .limit = std::chrono::seconds(10)});
    XWindow w{id};
    std::istringstream lines(geometry.out);
    for (std::string line; std::getline(lines, line);) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      const int value = std::atoi(line.c_str() + eq + 1);
      if (key == "X") w.x = value;
      if (key == "Y") w.y = value;
      if (key == "WIDTH") w.width = value;
      if (key == "HEIGHT") w.height = value;
    }
    out.push_back(w);
  }
  return out;
}

// Where the client area of window `id` lies on the screen, as the X server
// has it (under a window manager the window's own position is within its
// frame); an empty rectangle, with a failure, where xwininfo (x11-utils)
// does not answer.
QRect ClientArea(const std::string& id, const fs::path& scratch) {
  const auto info = platform::testing::RunProgram({"/usr/bin/xwininfo", "-id", id}, scratch,
                                                  {.directory = {}, .environment = {}, .limit = std::chrono::seconds(10)});
  if (info.rc != 0) {
    ADD_FAILURE() << "xwininfo (x11-utils) did not tell where window " << id << " lies: " << info.rc << " " << info.err;
    return {};
  }
  std::map<std::string, int> values;
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    values[platform::Trim(line.substr(0, colon))] = std::atoi(line.c_str() + colon + 1);
  }
  return QRect(values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"]);
}

TEST(TelmirInWindows, ShowsItsProgressWindowAndAMessageBoxThatAPersonAnswers) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(180))) return;
  if (!std::getenv("DISPLAY") || std::string(std::getenv("DISPLAY")).empty() || Xdotool() == "xdotool")
    GTEST_SKIP() << "no Xvfb or no xdotool: the generator's windows are looked at on a display";
  platform::forms::qt::EnsureApplication(false);
  platform::testing::OdbcTestEnv& odbc = platform::testing::OdbcTestEnv::ForThisProgram();
  (void)odbc;
  TempDir dir, runtime;
  platform::testing::ScopedEnv runtime_env("XDG_RUNTIME_DIR", runtime.path().string());
  const fs::path modules = dir / "modules";
  fs::create_directories(modules);
  // A design database without design modules: the job fails, and its log
  // cannot be written where a folder holds its name.
  const fs::path db = dir / "design.db";
  {
    design::ConnectionRecord record;
    std::string user, password;
    design::gVsDbName.clear();
    ASSERT_EQ(design::CreateDesignDatabaseFile(db), "");
    ASSERT_EQ(design::ODBC_connect(record, db.string(), user, password), 0) << design::ODBC_getErrorText();
    design::StatementDescriptor d;
    design::ResultArray result;
    std::string sql = "CREATE TABLE qvd_system_def_opt (system_key CHAR(15), char_set_info CHAR(15))";
    EXPECT_EQ(design::ODBC_execSQL(d, sql, result), 0);
    EXPECT_EQ(design::ODBC_commit(), 0);
    EXPECT_EQ(design::ODBC_disconnect(record), 0);
  }
  std::ofstream(modules / "DEMOPROJC.GEN", std::ios::binary)
      << "#|#MODULE=CUST\r\n#|#DATASET=DEMO\r\n#|#DATASOURCE=" << db.string()
      << "\r\n#|#DATABASE=\r\n#|#USERNAME=designer\r\n#|#USERLANGUAGE=ENG            \r\n"
         "#|#GENMODE=NEW\r\n#|#TEMPLATEDIRECTORY=/nowhere\\BBLOCK\r\n#|#SERVERSRC=/nowhere\r\n"
         "#|#SERVERENV=\r\n#|#TEMPLATEVERSION=VB4\r\n#|#TGRPSUFFIX=T\r\n#|#PGRPSUFFIX=P\r\n#|#PROJECTTYPE=\r\n";
  fs::create_directory(modules / "custC.LOG");

  // Started as the builder in windows starts it.
  platform::shell::LaunchOptions options;
  options.standard_input = "pw\r\n";
  options.working_directory = dir.path();
  const fs::path err = dir / "telmir.err";
  const auto started = platform::shell::StartProgram(
      "/bin/sh", {"-c", "exec \"$0\" --gui \"$1\" 2>\"$2\"", TELMIR_PATH, "DEMOPROJ,," + modules.string(), err.string()},
      options);
  ASSERT_TRUE(started.started);

  // The progress window and the message box in front of it.
  std::vector<XWindow> shown;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((shown = WindowsTitled("PRAVIK Generator", dir.path())).size() < 2 &&
         std::chrono::steady_clock::now() < deadline && !platform::shell::WaitForExit(started.pid, std::chrono::milliseconds(100))) {
  }
  ASSERT_EQ(shown.size(), 2u) << platform::ReadFileBytes(err).value_or("");
  // The progress window is the strip 4965 by 300 twips at 4125,4980.
  const XWindow* progress = nullptr;
  const XWindow* box = nullptr;
  for (const XWindow& w : shown) (w.height <= 30 ? progress : box) = &w;
  ASSERT_NE(progress, nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_NEAR(progress->width, 323, 2);  // the client area of 4965 - 120 twips
  EXPECT_NEAR(progress->height, 20, 2);
  // The window's place is its frame's: under a window manager the client
  // area lies below the frame's title bar (and within its border).
  EXPECT_GE(progress->x, 273);
  EXPECT_LE(progress->x, 275 + 8);
  EXPECT_GE(progress->y, 330);
  EXPECT_LE(progress->y, 332 + 48);
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->geometry();
  for (const XWindow* w : {progress, box})
    EXPECT_TRUE(area.contains(QRect(w->x, w->y, w->width, w->height))) << w->id << " lies off the screen";

  // What a person sees, kept in the build tree.
  {
    // Once the box has drawn itself (its area holds more than one colour).
    auto drawn = [&] {
      const QImage image = screen->grabWindow(0, box->x, box->y, box->width, box->height).toImage();
      for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
          if (image.pixel(x, y) != image.pixel(0, 0)) return true;
      return false;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!drawn() && std::chrono::steady_clock::now() < until) QGuiApplication::processEvents();
    EXPECT_TRUE(drawn()) << "the message box shows nothing";
    // The progress line that a run without windows prints is the text of
    // the progress window's panel: dark letters on its grey, inside its
    // bevel.
    auto letters = [&] {
      const QRect client = ClientArea(progress->id, dir.path());
      const QImage image = screen->grabWindow(0, client.x(), client.y(), client.width(), client.height()).toImage();
      int dark = 0;
      for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
          if (qGray(image.pixel(x, y)) < 80) ++dark;
      return dark;
    };
    ASSERT_FALSE(ClientArea(progress->id, dir.path()).isEmpty());
    const auto shown_by = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (letters() < 40 && std::chrono::steady_clock::now() < shown_by) QGuiApplication::processEvents();
    EXPECT_GE(letters(), 40) << "the progress window shows no progress line";
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(screen->grabWindow(0).save(&buffer, "PNG"));
    std::error_code ec;
    fs::create_directories(SCREENSHOT_DIR, ec);
    EXPECT_TRUE(platform::WriteFileAtomically(fs::path(SCREENSHOT_DIR) / "telmir-progress-and-message.png",
                                              std::string_view(png.constData(), static_cast<std::size_t>(png.size()))));
  }

  // The builder's check for a running generator brings the generator's
  // window to the front, over a window of another program that has the
  // focus.
  {
    // The first word that xdotool prints (a window's number).
    auto run = [&](std::vector<std::string> args) {
      args.insert(args.begin(), Xdotool());
      std::istringstream out(platform::testing::RunProgram(
                                 args, dir.path(), {.directory = {}, .environment = {}, .limit = std::chrono::seconds(10)})
                                 .out);
      std::string word;
      out >> word;
      return word;
    };
    QWidget other;
    other.setWindowTitle("Another program");
    other.resize(500, 400);
    other.show();
    std::string other_id;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      QGuiApplication::processEvents();
      other_id = run({"search", "--onlyvisible", "--name", "^Another program$"});
      if (!other_id.empty()) {
        run({"windowactivate", "--sync", other_id});
        if (run({"getactivewindow"}) == other_id) break;
      }
    }
    ASSERT_FALSE(other_id.empty());
    ASSERT_EQ(run({"getactivewindow"}), other_id);
    EXPECT_TRUE(platform::shell::ActivateWindow(platform::shell::kGeneratorWindowTitle));
    auto generator_active = [&] {
      const std::string now = run({"getactivewindow"});
      return now == progress->id || now == box->id;
    };
    const auto raised_by = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!generator_active() && std::chrono::steady_clock::now() < raised_by) QGuiApplication::processEvents();
    EXPECT_TRUE(generator_active()) << "the active window is " << run({"getactivewindow"});
    other.hide();
  }

  // Enter answers the box; the generator then ends.
  platform::testing::RunProgram({Xdotool(), "windowfocus", box->id}, dir.path(), {.directory = {}, .environment = {}, .limit = std::chrono::seconds(10)});
  platform::testing::RunProgram({Xdotool(), "key", "Return"}, dir.path(), {.directory = {}, .environment = {}, .limit = std::chrono::seconds(10)});
  const auto exit = platform::shell::WaitForExit(started.pid, std::chrono::seconds(60));
  ASSERT_TRUE(exit.has_value()) << "telmir did not end";
  EXPECT_EQ(exit->code, 1);
  // The message and the progress line went to the windows, not to standard
  // error.
  const std::string printed = platform::ReadFileBytes(err).value_or("");
  for (const char* text : {"custC.LOG", "Generating Module"})
    EXPECT_EQ(printed.find(text), std::string::npos) << text << " in " << printed;
  EXPECT_TRUE(WindowsTitled("PRAVIK Generator", dir.path()).empty());
}

}  // namespace
