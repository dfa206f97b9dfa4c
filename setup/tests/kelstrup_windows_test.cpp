// The setup library's dialogs in the Qt view: a caller that passes its
// window and has no form run time of its own to answer them (the ODBC
// administrator) gets them in real windows, worked with the keyboard and
// the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/qt/layout_check.h"
#include "platform/forms/qt/renderer.h"
#include "platform/forms/runtime.h"
#include "setup/tests/kelstrup_fixture.h"

namespace setup::kelstrup {
namespace {

namespace forms = platform::forms;

// The shown top-level window of the form `name`; nullptr when none.
QWidget* Shown(const std::string& name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName().toStdString() == name) return w;
  return nullptr;
}

class DialogInWindows : public fixture::KelstrupTest {
 protected:
  void SetUp() override {
    KelstrupTest::SetUp();
    forms::qt::EnsureApplication(true);
    forms::ResetRuntime();
  }
  void TearDown() override { forms::ResetRuntime(); }
};

// A new data source from the caller's window: the dialog shows, the name is
// typed into it and OK stores the data source with the dialog's defaults.
TEST_F(DialogInWindows, ANewDataSourceIsTypedIntoTheShownDialog) {
  ASSERT_EQ(forms::CurrentUserAgent(), nullptr);
  bool typed = false, clicked = false;
  std::vector<std::string> faults{"not looked at"};
  QTimer person;
  person.setInterval(50);
  QObject::connect(&person, &QTimer::timeout, [&] {
    QWidget* dialog = Shown("ConfigureDlg");
    if (dialog == nullptr || !dialog->windowHandle() || !dialog->windowHandle()->isExposed()) return;
    auto* name = dialog->findChild<QLineEdit*>("ConfigureDlg.txt_dsn");
    auto* ok = dialog->findChild<QPushButton*>("ConfigureDlg.cmd_ok");
    if (name == nullptr || ok == nullptr) return;
    if (!typed) {
      // Looked at as a person sees it: every field and label whole and
      // readable (a picture in the build tree).
      faults = forms::qt::CheckLayout(dialog, forms::qt::LayoutRules{});
      if (!forms::qt::SaveWindowPicture(dialog, SCREENSHOT_DIR, "kelstrup-ConfigureDlg"))
        faults.push_back("no picture");
      QTest::mouseClick(name, Qt::LeftButton);
      QTest::keyClicks(name, "Sales");
      typed = true;
      return;
    }
    if (!ok->isEnabled()) return;
    person.stop();
    clicked = true;
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  person.start();
  // A bound on the wait: a dialog still open then is closed (Cancel).
  QTimer::singleShot(30000, [] {
    if (QWidget* dialog = Shown("ConfigureDlg")) dialog->close();
  });
  const void* window = reinterpret_cast<void*>(static_cast<std::intptr_t>(0x2a00001));
  EXPECT_TRUE(Config(const_cast<void*>(window), ODBC_ADD_DSN, fixture::Attributes({})));
  EXPECT_TRUE(typed);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_EQ(Key("Sales", "Driver"), "ODBC Over QBX");
  EXPECT_EQ(Key("Sales", "Facility"), "QBX$DEFAULT_FACILITY");
  EXPECT_EQ(Shown("ConfigureDlg"), nullptr);
}

// Help opens the driver's help file in a window that the dialog owns: it
// stays above the dialog, and goes with it.
TEST_F(DialogInWindows, HelpOpensAWindowThatTheDialogOwns) {
  bool pressed = false;
  QWidget* dialog_shown = nullptr;
  QWidget* help_owner = nullptr;
  QTimer person;
  person.setInterval(50);
  QObject::connect(&person, &QTimer::timeout, [&] {
    QWidget* dialog = Shown("ConfigureDlg");
    if (dialog == nullptr || !dialog->windowHandle() || !dialog->windowHandle()->isExposed()) return;
    if (!pressed) {
      auto* help = dialog->findChild<QPushButton*>("ConfigureDlg.cmd_help");
      if (help == nullptr) return;
      dialog_shown = dialog;
      pressed = true;
      QTest::mouseClick(help, Qt::LeftButton);
      return;
    }
    QWidget* viewer = Shown("help_viewer");
    if (viewer == nullptr) return;
    person.stop();
    help_owner = viewer->parentWidget();
    viewer->close();
    dialog->close();
  });
  person.start();
  QTimer::singleShot(30000, [] {
    if (QWidget* dialog = Shown("ConfigureDlg")) dialog->close();
  });
  const void* window = reinterpret_cast<void*>(static_cast<std::intptr_t>(0x2a00001));
  Config(const_cast<void*>(window), ODBC_ADD_DSN, fixture::Attributes({}));
  EXPECT_TRUE(pressed);
  ASSERT_NE(dialog_shown, nullptr);
  EXPECT_EQ(help_owner, dialog_shown);
}

}  // namespace
}  // namespace setup::kelstrup
