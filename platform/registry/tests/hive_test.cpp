#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry/file_lock.h"
#include "platform/registry/hive.h"
#include "platform/testing/testing.h"

namespace {

using platform::registry::ParseHive;
using platform::registry::RegKey;
using platform::registry::RegValue;
using platform::registry::SerializeHive;


TEST(HiveText, RoundTripsKeysAndValuesWithAwkwardNames) {
  RegKey root;
  root.values.push_back(RegValue{"root value", 1, std::string("r\0", 2)});
  RegKey& soft = root.SubkeyOrAdd("SOFTWARE");
  soft.SubkeyOrAdd("Empty key");
  RegKey& odd = soft.SubkeyOrAdd("50% [odd]\tname");
  odd.values.push_back(RegValue{"", 1, std::string("default\0", 8)});
  odd.values.push_back(RegValue{"@", 4, std::string("\x10\0\0\0", 4)});
  odd.values.push_back(RegValue{"bytes", 3, std::string("\n\r\t\0\xff", 5)});
  odd.values.push_back(RegValue{"dword of 3", 4, std::string("abc", 3)});
  odd.values.push_back(RegValue{"type 99", 99, std::string("xyz", 3)});
  odd.values.push_back(RegValue{"ünïcode", 1, std::string("wert\0", 5)});
  root.SubkeyOrAdd("Another");

  std::string text = SerializeHive(root);
  RegKey back;
  std::string why;
  ASSERT_TRUE(ParseHive(text, &back, &why)) << why << "\n" << text;
  EXPECT_TRUE(root == back) << text;
  EXPECT_EQ(SerializeHive(back), text);
  // Subkeys are kept in name order without regard to case.
  ASSERT_EQ(back.subkeys.size(), 2u);
  EXPECT_EQ(back.subkeys[0].name, "Another");
  // Readers take CR LF line ends as well.
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_TRUE(ParseHive(crlf, &back, &why)) << why;
  EXPECT_TRUE(root == back);
}

// Reads `text`, writes it and reads it back: the same tree, and the text
// written reads back to the same text.
void ExpectStableRoundTrip(const std::string& text) {
  RegKey first, second;
  std::string why;
  ASSERT_TRUE(ParseHive(text, &first, &why)) << why << "\n" << text;
  std::string written = SerializeHive(first);
  ASSERT_TRUE(ParseHive(written, &second, &why)) << why << "\n" << written;
  EXPECT_TRUE(first == second) << written;
  EXPECT_EQ(SerializeHive(second), written);
}

TEST(HiveText, EveryByteOfANameOrTextSurvivesReadWriteRead) {
  const std::string h = "PRAVIK REGISTRY HIVE 1\n";
  // An escaped backslash is part of one key's name, not a path separator.
  ExpectStableRoundTrip(h + "[%5c]\nEND\n");
  ExpectStableRoundTrip(h + "[a\\b%5Cc%5c]\n\tv%5c\tREG_SZ\ttext\t%5c%00\nEND\n");

  // Every byte in key names at two depths, in value names and in text.
  RegKey root;
  std::string every;
  for (int c = 0; c < 256; ++c) {
    std::string one(1, static_cast<char>(c));
    every += one;
    root.SubkeyOrAdd(one).SubkeyOrAdd("x" + one + "y");
  }
  RegKey& top = root.SubkeyOrAdd("Top");
  for (int c = 0; c < 256; ++c)
    top.values.push_back(RegValue{std::to_string(c) + every.substr(c, 1), 1, every.substr(c, 1)});
  top.values.push_back(RegValue{every, 1, every});
  top.SubkeyOrAdd(every);
  std::string text = SerializeHive(root);
  RegKey back;
  std::string why;
  ASSERT_TRUE(ParseHive(text, &back, &why)) << why;
  EXPECT_TRUE(root == back);
  EXPECT_EQ(SerializeHive(back), text);
  ExpectStableRoundTrip(text);
}

struct BadText {
  std::string text;
  std::string why;
};

TEST(HiveText, NamesTheLineThatIsDamaged) {
  const std::string h = "PRAVIK REGISTRY HIVE 1\n";
  const std::vector<BadText> cases = {
      {"", "line 1: not a registry hive file"},
      {"PRAVIK REGISTRY HIVE 2\nEND\n", "line 1: not a registry hive file"},
      {h + "[A]\n", "line 3: the file ends without its END line"},
      {h + "[A\nEND\n", "line 2: key line without closing bracket"},
      {h + "[A\\\\B]\nEND\n", "line 2: bad key name"},
      {h + "[A]\n[a]\nEND\n", "line 3: key listed twice"},
      {h + "[A]\n\tv\tREG_SZ\ttext\n", "line 3: value line without its five fields"},
      {h + "[A]\n\tv\tREG_FOO\ttext\tx\nEND\n", "line 3: unknown value type"},
      {h + "[A]\n\tv\tREG_SZ\tbase64\tx\nEND\n", "line 3: bad value data"},
      {h + "[A]\n\tv\tREG_DWORD\tdword\t-1\nEND\n", "line 3: bad value data"},
      {h + "[A]\n\tv\tREG_SZ\ttext\tx\n\tV\tREG_SZ\ttext\ty\nEND\n", "line 4: value listed twice"},
      {h + "END\n[A]\n", "line 3: text after END"},
  };
  for (const auto& c : cases) {
    RegKey root;
    std::string why;
    EXPECT_FALSE(ParseHive(c.text, &root, &why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
  }
}

}  // namespace

// A lock held elsewhere is waited for only so long: the lock then fails and
// says why; once it is let go the lock is granted.
TEST(FileLock, AHeldLockIsWaitedForWithinItsLimit) {
  platform::testing::TempDir tmp;
  const std::filesystem::path file = tmp.path() / "data.lock";
  {
    platform::ExclusiveFileLock holder(file);
    ASSERT_TRUE(holder.locked()) << holder.error();
    platform::ExclusiveFileLock waiter(file, std::chrono::milliseconds(100));
    EXPECT_FALSE(waiter.locked());
    EXPECT_NE(waiter.error().find("held it for more than 100 ms"), std::string::npos) << waiter.error();
  }
  platform::ExclusiveFileLock after(file, std::chrono::milliseconds(100));
  EXPECT_TRUE(after.locked()) << after.error();
}
