#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/profile/profile.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::profile;

class ProfileTest : public ::testing::Test {
 protected:
  platform::testing::ScopedWindowsDir windir_;

  void Put(const std::string& name, const std::string& text) {
    std::ofstream out(windir_.path() / name, std::ios::binary);
    out << text;
  }
  std::string Get(const std::string& name) { return platform::ReadFileBytes(windir_.path() / name).value_or("<none>"); }

  static std::string Read(const char* section, const char* key, const char* def, const char* file,
                          std::uint32_t size = 255) {
    std::string buf(size, '\x7f');
    std::uint32_t n = GetPrivateProfileString(section, key, def, buf.data(), size, file);
    EXPECT_EQ(buf[n], '\0');
    return buf.substr(0, n);
  }
  // A NUL-separated list as the call leaves it.
  static std::vector<std::string> List(const char* section, const char* file, std::uint32_t size = 255) {
    std::string buf(size, '\x7f');
    std::uint32_t n = GetPrivateProfileString(section, nullptr, "", buf.data(), size, file);
    std::vector<std::string> out;
    size_t start = 0;
    while (start < n) {
      size_t nul = buf.find('\0', start);
      out.push_back(buf.substr(start, nul - start));
      start = nul + 1;
    }
    // Each name ends with a NUL and the list with one more.
    EXPECT_EQ(buf[n], '\0');
    EXPECT_EQ(n == 0 ? buf[1] : buf[n - 1], '\0');
    return out;
  }
};

const char kWinIni[] =
    "; settings of this machine\n"
    "[intl]\n"
    "iDate = 1 \n"
    "sList=,\n"
    "\n"
    "[VNX ODBC Driver]\r\n"
    "ProcOutParms=YES\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Count=42\r\n"
    "Negative=-3\r\n"
    "Words=12abc\r\n"
    "; a comment=not a key\r\n"
    "\r\n"
    "[Empty]\r";

struct ReadCase {
  const char* section;
  const char* key;
  const char* def;
  std::string want;
};

TEST_F(ProfileTest, ReadsValuesWithoutRegardToCaseAndFallsBackToDefaults) {
  Put("win.ini", kWinIni);
  const std::vector<ReadCase> cases = {
      {"intl", "iDate", "", "1"},
      {"INTL", "IDATE", "", "1"},
      {"vnx odbc driver", "procoutparms", "", "YES"},
      {"VNX ODBC Driver", "Quoted", "", "  spaced  "},
      {"intl", "missing", "dflt", "dflt"},
      {"intl", "missing", "dflt   ", "dflt"},
      {"intl", "missing", nullptr, ""},
      {"nosection", "iDate", "x", "x"},
      {"VNX ODBC Driver", "; a comment", "none", "none"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.section, c.key, c.def, "WIN.INI"), c.want) << c.section << "/" << c.key;
    EXPECT_EQ(Read(c.section, c.key, c.def, nullptr), c.want) << "WIN.INI by default";
  }
  char buf[64];
  ASSERT_GT(GetProfileString("intl", "sList", "", buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, ",");
  EXPECT_EQ(ReadProfileString("WIN.INI", "intl", "iDate"), "1");
  EXPECT_EQ(ReadProfileString("WIN.INI", "intl", "nope"), std::nullopt);

  // A missing file reads as the default.
  EXPECT_EQ(Read("intl", "iDate", "0", "NOFILE.INI"), "0");
  EXPECT_FALSE(fs::exists(windir_.path() / "NOFILE.INI"));
}

TEST_F(ProfileTest, CutsLongValuesToTheBuffer) {
  std::string long_value(300, 'v');
  Put("WIN.INI", "[s]\nk=" + long_value + "\n");
  EXPECT_EQ(Read("s", "k", "", "WIN.INI", 255), long_value.substr(0, 254));
  EXPECT_EQ(GetPrivateProfileString("s", "k", "", nullptr, 0, "WIN.INI"), 0u);
}

TEST_F(ProfileTest, ReadsNumbers) {
  Put("WIN.INI", kWinIni);
  EXPECT_EQ(GetPrivateProfileInt("VNX ODBC Driver", "Count", 7, "WIN.INI"), 42u);
  EXPECT_EQ(GetProfileInt("vnx odbc driver", "count", 7), 42u);
  EXPECT_EQ(GetProfileInt("VNX ODBC Driver", "Words", 7), 12u);
  EXPECT_EQ(GetProfileInt("VNX ODBC Driver", "ProcOutParms", 7), 0u);
  EXPECT_EQ(static_cast<int>(GetProfileInt("VNX ODBC Driver", "Negative", 7)), -3);
  EXPECT_EQ(GetProfileInt("VNX ODBC Driver", "Missing", 7), 7u);
}

TEST_F(ProfileTest, ListsSectionsAndKeys) {
  Put("WIN.INI", kWinIni);
  EXPECT_EQ(List(nullptr, "WIN.INI"), (std::vector<std::string>{"intl", "VNX ODBC Driver", "Empty"}));
  EXPECT_EQ(List("Vnx Odbc Driver", "WIN.INI"),
            (std::vector<std::string>{"ProcOutParms", "Quoted", "Count", "Negative", "Words"}));
  EXPECT_TRUE(List("Empty", "WIN.INI").empty());
  EXPECT_TRUE(List("missing", "WIN.INI").empty());
  EXPECT_TRUE(List(nullptr, "NOFILE.INI").empty());

  // A list that does not fit is cut and ends with two NULs.
  char buf[8];
  std::uint32_t n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "WIN.INI");
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(std::string(buf, 8), std::string("intl\0V\0\0", 8));
}

TEST_F(ProfileTest, WritesKeepTheOtherLinesAndEndLinesWithCrLf) {
  Put("WIN.INI", kWinIni);
  EXPECT_NE(WriteProfileString("intl", "IDATE", "2"), 0);  // replaces, keeps the key's spelling
  EXPECT_NE(WriteProfileString("intl", "sTime", ":"), 0);  // added after the section's last line
  EXPECT_NE(WriteProfileString("Empty", "first", "1"), 0);
  EXPECT_NE(WriteProfileString("New Section", "k", "v w"), 0);
  EXPECT_EQ(Get("WIN.INI"),
            "; settings of this machine\r\n"
            "[intl]\r\n"
            "iDate=2\r\n"
            "sList=,\r\n"
            "sTime=:\r\n"
            "\r\n"
            "[VNX ODBC Driver]\r\n"
            "ProcOutParms=YES\r\n"
            "Quoted=\"  spaced  \"\r\n"
            "Count=42\r\n"
            "Negative=-3\r\n"
            "Words=12abc\r\n"
            "; a comment=not a key\r\n"
            "\r\n"
            "[Empty]\r\n"
            "first=1\r\n"
            "\r\n"
            "[New Section]\r\n"
            "k=v w\r\n");
  EXPECT_EQ(Read("new section", "K", "", nullptr), "v w");

  // A new file is made in the Windows directory.
  EXPECT_NE(WritePrivateProfileString("a", "b", "c", "NEW.INI"), 0);
  EXPECT_EQ(Get("NEW.INI"), "[a]\r\nb=c\r\n");
}

TEST_F(ProfileTest, DeletesKeysAndSections) {
  Put("WIN.INI", kWinIni);
  EXPECT_NE(WriteProfileString("VNX ODBC DRIVER", "quoted", nullptr), 0);
  EXPECT_EQ(Read("VNX ODBC Driver", "Quoted", "gone", nullptr), "gone");
  EXPECT_NE(WriteProfileString("INTL", nullptr, nullptr), 0);
  EXPECT_EQ(List(nullptr, nullptr), (std::vector<std::string>{"VNX ODBC Driver", "Empty"}));
  EXPECT_EQ(Get("WIN.INI"),
            "; settings of this machine\r\n"
            "[VNX ODBC Driver]\r\n"
            "ProcOutParms=YES\r\n"
            "Count=42\r\n"
            "Negative=-3\r\n"
            "Words=12abc\r\n"
            "; a comment=not a key\r\n"
            "\r\n"
            "[Empty]\r\n");
  // Deleting what is not there succeeds and writes nothing.
  EXPECT_NE(WriteProfileString("none", "k", nullptr), 0);
  EXPECT_NE(WriteProfileString("none", nullptr, nullptr), 0);
  EXPECT_NE(WritePrivateProfileString("none", nullptr, nullptr, "NOFILE.INI"), 0);
  EXPECT_FALSE(fs::exists(windir_.path() / "NOFILE.INI"));
}

TEST_F(ProfileTest, FindsTheFileWithoutRegardToCase) {
  Put("Win.Ini", "[intl]\r\niDate=2\r\n");
  EXPECT_EQ(Read("intl", "iDate", "", "WIN.INI"), "2");
  EXPECT_NE(WriteProfileString("intl", "iDate", "0"), 0);
  EXPECT_EQ(Get("Win.Ini"), "[intl]\r\niDate=0\r\n");
  EXPECT_FALSE(fs::exists(windir_.path() / "WIN.INI"));
  // A full path is taken as it is.
  EXPECT_EQ(Read("intl", "iDate", "", (windir_.path() / "win.ini").c_str()), "0");
}

TEST_F(ProfileTest, RefusesTextThatWouldBreakOtherLines) {
  Put("WIN.INI", "[s]\r\nk=v\r\n");
  EXPECT_EQ(WriteProfileString("s", "k", "v\r\n[evil]\r\nx=y"), 0);
  EXPECT_EQ(WriteProfileString("s", "a=b", "v"), 0);
  EXPECT_EQ(WriteProfileString("s]x", "k", "v"), 0);
  EXPECT_EQ(WriteProfileString("s", "", "v"), 0);
  EXPECT_EQ(WriteProfileString(nullptr, "k", "v"), 0);
  EXPECT_EQ(Get("WIN.INI"), "[s]\r\nk=v\r\n");
}

TEST_F(ProfileTest, WritersInTwoProcessesLoseNothing) {
  constexpr int kKeys = 40;
  int failed = platform::testing::RunInChildProcesses(2, [](int w) {
    bool ok = true;
    for (int i = 0; i < kKeys; ++i) {
      std::string key = "k" + std::to_string(w) + "_" + std::to_string(i);
      ok = WriteProfileString("shared", key.c_str(), key.c_str()) && ok;
    }
    return ok;
  });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(ProfileKeyNames("WIN.INI", "shared").size(), 2u * kKeys);
  EXPECT_EQ(ProfileSectionNames("WIN.INI"), std::vector<std::string>{"shared"});
}

TEST_F(ProfileTest, NamesWithBlanksAroundThemAreTheTrimmedNames) {
  Put("WIN.INI", "[Old]\r\nkey=1\r\n");
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(WriteProfileString(" New ", " key ", "v"), 0);
    EXPECT_NE(WriteProfileString("\tOld ", "key\t", "2"), 0);
  }
  EXPECT_EQ(Get("WIN.INI"), "[Old]\r\nkey=2\r\n\r\n[New]\r\nkey=v\r\n");
  EXPECT_EQ(Read(" New ", " key ", "d", "WIN.INI"), "v");
  EXPECT_EQ(Read("new", "KEY", "d", "WIN.INI"), "v");
  EXPECT_EQ(ProfileKeyNames("WIN.INI", " old "), std::vector<std::string>{"key"});
  EXPECT_NE(WriteProfileString(" Old", " key", nullptr), 0);
  EXPECT_NE(WriteProfileString("New ", nullptr, nullptr), 0);
  EXPECT_EQ(Get("WIN.INI"), "[Old]\r\n\r\n");
}

TEST_F(ProfileTest, WritersNamingANewFileInDifferentCasesShareOneFile) {
  constexpr int kRounds = 40;
  constexpr int kKeys = 4;
  const char* const kNames[] = {"new%d.ini", "NEW%d.INI", "New%d.Ini"};
  int failed = platform::testing::RunInChildProcesses(3, [&](int w) {
    bool ok = true;
    for (int r = 0; r < kRounds; ++r) {
      char file[32];
      std::snprintf(file, sizeof file, kNames[w], r);
      for (int i = 0; i < kKeys; ++i) {
        std::string key = "w" + std::to_string(w) + "_" + std::to_string(i);
        ok = WritePrivateProfileString("Section", key.c_str(), "x", file) && ok;
      }
    }
    return ok;
  });
  EXPECT_EQ(failed, 0);
  for (int r = 0; r < kRounds; ++r) {
    std::string name = "new" + std::to_string(r) + ".ini";
    int files = 0;
    for (const auto& e : fs::directory_iterator(windir_.path()))
      if (platform::EqualsNoCase(e.path().filename().string(), name)) ++files;
    EXPECT_EQ(files, 1) << name;
    EXPECT_EQ(ProfileKeyNames(name, "Section").size(), 3u * kKeys) << name;
  }
}

}  // namespace
