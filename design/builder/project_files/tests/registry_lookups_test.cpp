// The registry look-ups of the builder on the registry stand-in: the
// installation directory, the start command of a COM server and of the
// browser, and the type library of a class.
#include "design/builder/project_files/registry_lookups.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/registry/registry.h"
#include "platform/testing/testing.h"

namespace project_files {
namespace {

namespace reg = platform::registry;

class RegistryLookupsTest : public ::testing::Test {
 protected:
  platform::testing::ScopedWindowsDir windir;
};

TEST_F(RegistryLookupsTest, ClassLookupsFollowTheClassIdentifier) {
  const reg::HKEY cr = reg::HKEY_CLASSES_ROOT;
  reg::WriteString(cr, "HTML.Layout\\Clsid", "", "{11}");
  reg::WriteString(cr, "CLSID\\{11}\\LocalServer32", "", "C:\\PADS\\PAD.EXE /embedding");
  reg::WriteString(cr, "InternetExplorer.Application\\Clsid", "", "{22}");
  reg::WriteString(cr, "CLSID\\{22}\\LocalServer32", "", std::string("C:\\IE\\IEXPLORE.EXE\0junk", 23));
  reg::WriteString(cr, "KIVRODY.DictionaryField\\Clsid", "", "{33}");
  reg::WriteString(cr, "CLSID\\{33}\\TypeLib", "", "");
  reg::WriteString(cr, "MSDEV.APPLICATION\\Clsid", "", "{44}");  // no LocalServer32
  reg::WriteString(cr, "Expand.Class\\Clsid", "", "{55}");
  reg::WriteString(cr, "CLSID\\{55}\\LocalServer32", "", "%ROOT%\\X.EXE", reg::REG_EXPAND_SZ);

  struct Case {
    const char* what;
    int found;
    std::string value;
  };
  auto server = [](const char* prog_id) {
    int found = 7;
    std::string command = "left";
    bldrGetComServerPath(prog_id, found, command);
    return Case{prog_id, found, command};
  };
  int found = 7;
  std::string text = "left";
  bldrGetBrowserPath(found, text);
  const Case browser{"browser", found, text};
  bldrGetTypeLibId("KIVRODY.DictionaryField", found, text);
  const Case typelib{"typelib", found, text};
  const Case cases[] = {
      // Switches after the program stay with the command.
      {"HTML.Layout", -1, "C:\\PADS\\PAD.EXE /embedding"},
      // A class without LocalServer32, an unknown ProgID, a value of another type.
      {"MSDEV.APPLICATION", 0, ""},
      {"No.Such", 0, ""},
      {"Expand.Class", 0, ""},
  };
  for (const Case& c : cases) {
    const Case got = server(c.what);
    EXPECT_EQ(got.found, c.found) << c.what;
    EXPECT_EQ(got.value, c.value) << c.what;
  }
  // The value is cut at its NUL; an empty string value is found.
  EXPECT_EQ(browser.found, -1);
  EXPECT_EQ(browser.value, "C:\\IE\\IEXPLORE.EXE");
  EXPECT_EQ(typelib.found, -1);
  EXPECT_EQ(typelib.value, "");
}

TEST_F(RegistryLookupsTest, InstallDirIsReadBelowTheLocalMachine) {
  int found = 7;
  std::string dir = "before";
  bldrGetInstallDir("SOFTWARE\\Microsoft\\Visual Basic\\5.0", found, dir);
  EXPECT_EQ(found, 0);
  // Not found: the answer is empty, never what the caller held before.
  EXPECT_EQ(dir, "");
  reg::WriteString(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Visual Basic\\5.0", "InstallDir", "C:\\VB5");
  bldrGetInstallDir("SOFTWARE\\Microsoft\\Visual Basic\\5.0", found, dir);
  EXPECT_EQ(found, -1);
  EXPECT_EQ(dir, "C:\\VB5");
  // A key without the value is not found either.
  reg::WriteString(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Visual Basic\\6.0", "Path", "C:\\VB6");
  bldrGetInstallDir("SOFTWARE\\Microsoft\\Visual Basic\\6.0", found, dir);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(dir, "");
  EXPECT_EQ(bldrTrimAtNul(std::string("AB\0CD", 5)), "AB");
  EXPECT_EQ(bldrTrimAtNul("ABC"), "ABC");
}

}  // namespace
}  // namespace project_files
