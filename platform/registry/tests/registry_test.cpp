#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/registry/hive.h"
#include "platform/registry/registry.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::registry;

class RegistryTest : public ::testing::Test {
 protected:
  platform::testing::ScopedWindowsDir windir_;

  fs::path Hive(const char* name) { return windir_.path() / (std::string(name) + ".reg"); }

  static std::string Query(HKEY k, const char* name, DWORD* type = nullptr) {
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(k, name, nullptr, type, nullptr, &size), ERROR_SUCCESS) << name;
    std::string buf(size, '\0');
    EXPECT_EQ(RegQueryValueEx(k, name, nullptr, type, reinterpret_cast<BYTE*>(buf.data()), &size), ERROR_SUCCESS);
    buf.resize(size);
    return buf;
  }

  static LONG Set(HKEY k, const char* name, DWORD type, std::string_view bytes) {
    return RegSetValueEx(k, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                         static_cast<DWORD>(bytes.size()));
  }

  static HKEY Create(HKEY root, const char* path, DWORD* disposition = nullptr) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &k,
                             disposition),
              ERROR_SUCCESS)
        << path;
    return k;
  }
};

struct TypedCase {
  const char* name;
  DWORD type;
  std::string bytes;
};

TEST_F(RegistryTest, TypedValuesRoundTripThroughTheHiveFile) {
  std::string all_bytes;
  for (int i = 0; i < 256; ++i) all_bytes += static_cast<char>(i);
  const std::vector<TypedCase> cases = {
      {"", REG_SZ, std::string("C:\\QBX\\\0", 8)},
      {"Path", REG_EXPAND_SZ, std::string("%HOME%\\bin\0", 11)},
      {"List", REG_MULTI_SZ, MultiString({"one", "two words", "three"})},
      {"Preferences", REG_DWORD, std::string("\x07\x00\x00\x00", 4)},
      {"Big", REG_DWORD, std::string("\xff\xff\xff\xff", 4)},
      {"WindowPlacement", REG_BINARY, all_bytes},
      {"Empty", REG_BINARY, ""},
      {"EmptyText", REG_SZ, std::string("\0", 1)},
      {"Embedded", REG_SZ, std::string("before\0after\0", 13)},
      {"@", REG_SZ, std::string("at\0", 3)},
      {"odd name\twith tab, 50% = [x]", REG_SZ, std::string("line1\r\nline2\t%41\0", 18)},
      {"Short dword", REG_DWORD, std::string("\x01\x02", 2)},
      {"Other", 11, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
  };
  HKEY k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\ROOT");
  for (const auto& c : cases) EXPECT_EQ(Set(k, c.name, c.type, c.bytes), ERROR_SUCCESS) << c.name;
  RegCloseKey(k);

  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\ROOT", 0, KEY_READ, &k), ERROR_SUCCESS);
  for (const auto& c : cases) {
    DWORD type = 99;
    EXPECT_EQ(Query(k, c.name, &type), c.bytes) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
  RegCloseKey(k);

  // The file stays readable for a person.
  auto text = platform::ReadFileBytes(Hive("HKEY_LOCAL_MACHINE"));
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("[SOFTWARE\\Tarventcorp\\QBX\\ROOT]\n\t@\tREG_SZ\ttext\tC:\\QBX\\%00\n"), std::string::npos);
  EXPECT_NE(text->find("\tPreferences\tREG_DWORD\tdword\t7\n"), std::string::npos);
}

TEST_F(RegistryTest, QueryTellsSizeAndTypeAndRefusesSmallBuffers) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Tarvent Corporation\\BVT Client\\Settings");
  ASSERT_EQ(Set(k, "AliasPath", REG_SZ, std::string("/home/u\0", 8)), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueEx(k, "AliasPath", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 8u);

  char buf[16];
  std::memset(buf, 'x', sizeof buf);
  size = 7;
  EXPECT_EQ(RegQueryValueEx(k, "AliasPath", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  size = 8;
  EXPECT_EQ(RegQueryValueEx(k, "AliasPath", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "/home/u");

  EXPECT_EQ(RegQueryValueEx(k, "AliasPath", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), nullptr),
            ERROR_INVALID_PARAMETER);
  // Type and existence alone.
  EXPECT_EQ(RegQueryValueEx(k, "AliasPath", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(k);
}

TEST_F(RegistryTest, MissingKeysValuesAndBadHandlesAnswerTheirErrors) {
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Some");
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(k, "missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueEx(k, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(k, "missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "\\SOFTWARE", 0, KEY_READ, &k), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\\\Some", 0, KEY_READ, &k), ERROR_BAD_PATHNAME);
  HKEY trailing = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Some\\", 0, KEY_READ, &trailing), ERROR_SUCCESS);
  RegCloseKey(trailing);

  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Some", 0, KEY_READ, &k), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueEx(k, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  // Nothing above wrote a key that was not asked for.
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing"));
}

TEST_F(RegistryTest, NamesAreComparedWithoutRegardToCaseAndKeepTheirCase) {
  DWORD disposition = 0;
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Tarvent Corporation\\BVT Client", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  ASSERT_EQ(Set(k, "MessageWndSize", REG_DWORD, std::string("\x28\0\0\0", 4)), ERROR_SUCCESS);
  RegCloseKey(k);

  k = Create(HKEY_CURRENT_USER, "SOFTWARE\\TARVENT CORPORATION\\bvt client", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(Query(k, "messagewndsize"), std::string("\x28\0\0\0", 4));
  // Setting under another case replaces the value and keeps its first name.
  ASSERT_EQ(Set(k, "MESSAGEWNDSIZE", REG_DWORD, std::string("\x32\0\0\0", 4)), ERROR_SUCCESS);
  RegCloseKey(k);

  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, "software"), std::vector<std::string>{"Tarvent Corporation"});
  auto values = Values(HKEY_CURRENT_USER, "software\\tarvent corporation\\BVT CLIENT");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].name, "MessageWndSize");
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, "Software\\Tarvent Corporation\\BVT Client", "MessageWndSize"), 50u);
}

TEST_F(RegistryTest, EnumeratesSubkeysInNameOrderAndValuesInTheOrderSet) {
  HKEY nodes = Create(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Vqrd\\Database\\Nodes");
  for (const char* n : {"node_c", "Node_A", "node_b"}) {
    HKEY sub = Create(nodes, n);
    RegCloseKey(sub);
  }
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD size = sizeof name;
    FILETIME ft{1, 1};
    LONG rc = RegEnumKeyEx(nodes, i, name, &size, nullptr, nullptr, nullptr, &ft);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(size, std::strlen(name));
    names.push_back(name);
    ASSERT_LT(i, 10u);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Node_A", "node_b", "node_c"}));

  char small[6];
  DWORD small_size = sizeof small;
  EXPECT_EQ(RegEnumKeyEx(nodes, 0, small, &small_size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(small_size, 7u);
  RegCloseKey(nodes);

  HKEY k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\JOURNAL");
  ASSERT_EQ(Set(k, "", REG_SZ, std::string("D:\\JNL\0\0", 8)), ERROR_SUCCESS);
  ASSERT_EQ(Set(k, "Zeta", REG_DWORD, std::string("\1\0\0\0", 4)), ERROR_SUCCESS);
  ASSERT_EQ(Set(k, "Alpha", REG_SZ, std::string("a\0", 2)), ERROR_SUCCESS);
  std::vector<std::string> value_names;
  for (DWORD i = 0;; ++i) {
    char name[16];
    DWORD name_size = sizeof name;
    BYTE data[64];
    DWORD data_size = sizeof data;
    DWORD type = 0;
    LONG rc = RegEnumValue(k, i, name, &name_size, nullptr, &type, data, &data_size);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    value_names.push_back(name);
    if (i == 0) {
      EXPECT_EQ(type, REG_SZ);
      EXPECT_EQ(data_size, 8u);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(data), data_size), std::string("D:\\JNL\0\0", 8));
    }
    ASSERT_LT(i, 10u);
  }
  EXPECT_EQ(value_names, (std::vector<std::string>{"", "Zeta", "Alpha"}));

  char name[16];
  DWORD name_size = sizeof name;
  BYTE data[4];
  DWORD data_size = sizeof data;
  EXPECT_EQ(RegEnumValue(k, 0, name, &name_size, nullptr, nullptr, data, &data_size), ERROR_MORE_DATA);
  EXPECT_EQ(data_size, 8u);
  name_size = 3;
  data_size = sizeof data;
  EXPECT_EQ(RegEnumValue(k, 1, name, &name_size, nullptr, nullptr, data, &data_size), ERROR_MORE_DATA);
  RegCloseKey(k);
}

// The build client's own tree delete: take the first subkey until none is
// left, then delete the key.
LONG DeleteKeyTreeByHand(HKEY root, const char* sub) {
  HKEY k = nullptr;
  if (LONG rc = RegOpenKeyEx(root, sub, 0, KEY_ALL_ACCESS, &k)) return rc;
  LONG first = ERROR_SUCCESS;
  for (int guard = 0; guard < 100; ++guard) {
    char name[256];
    DWORD size = sizeof name;
    LONG rc = RegEnumKeyEx(k, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) {
      if (rc != ERROR_NO_MORE_ITEMS && first == ERROR_SUCCESS) first = rc;
      break;
    }
    rc = DeleteKeyTreeByHand(k, name);
    if (rc != ERROR_SUCCESS) {
      first = rc;
      break;
    }
  }
  RegCloseKey(k);
  LONG rc = RegDeleteKey(root, sub);
  return first != ERROR_SUCCESS ? first : rc;
}

TEST_F(RegistryTest, DeletesKeysAndTrees) {
  ASSERT_EQ(WriteString(HKEY_CURRENT_USER, "Software\\Tarventcorp\\BVT Client\\A\\B", "x", "1"), ERROR_SUCCESS);
  ASSERT_EQ(WriteString(HKEY_CURRENT_USER, "Software\\Tarventcorp\\BVT Client\\A\\C", "y", "2"), ERROR_SUCCESS);
  ASSERT_EQ(WriteString(HKEY_CURRENT_USER, "Software\\Tarventcorp\\Other", "z", "3"), ERROR_SUCCESS);

  // A key with subkeys is not deleted by RegDeleteKey.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Tarventcorp\\BVT Client"), ERROR_ACCESS_DENIED);
  HKEY held = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Tarventcorp\\BVT Client\\A\\B", 0, KEY_READ, &held),
            ERROR_SUCCESS);

  EXPECT_EQ(DeleteKeyTreeByHand(HKEY_CURRENT_USER, "Software\\Tarventcorp\\BVT Client"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Tarventcorp\\BVT Client"));
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, "Software\\Tarventcorp\\Other", "z"), "3");

  // A handle on a deleted key says so.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(held, "x", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  RegCloseKey(held);

  ASSERT_EQ(WriteString(HKEY_CURRENT_USER, "Software\\T\\A\\B\\C", "v", "deep"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "software\\t"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\T"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software"));

  // A null subkey empties the key and keeps it.
  ASSERT_EQ(WriteString(HKEY_CURRENT_USER, "Software\\E\\Sub", "v", "1"), ERROR_SUCCESS);
  ASSERT_EQ(WriteString(HKEY_CURRENT_USER, "Software\\E", "w", "2"), ERROR_SUCCESS);
  HKEY e = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\E", 0, KEY_ALL_ACCESS, &e), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(e, nullptr), ERROR_SUCCESS);
  RegCloseKey(e);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\E"));
  EXPECT_TRUE(SubkeyNames(HKEY_CURRENT_USER, "Software\\E").empty());
  EXPECT_TRUE(Values(HKEY_CURRENT_USER, "Software\\E").empty());

  // The roots stay.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DeleteValue(HKEY_CURRENT_USER, "Software\\Tarventcorp\\Other", "z"), ERROR_SUCCESS);
  EXPECT_FALSE(ReadString(HKEY_CURRENT_USER, "Software\\Tarventcorp\\Other", "z"));
}

TEST_F(RegistryTest, HandlesKeepTheRightsTheyWereOpenedWith) {
  ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\R", "v", "1"), ERROR_SUCCESS);
  HKEY r = nullptr, w = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\R", 0, KEY_READ, &r), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\R", 0, KEY_WRITE, &w), ERROR_SUCCESS);
  EXPECT_EQ(Set(r, "v", REG_SZ, std::string("2\0", 2)), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValue(r, "v"), ERROR_ACCESS_DENIED);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(w, "v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Set(w, "v", REG_SZ, std::string("2\0", 2)), ERROR_SUCCESS);
  EXPECT_EQ(Query(r, "v"), std::string("2\0", 2));
  RegCloseKey(r);
  RegCloseKey(w);
}

TEST_F(RegistryTest, OlderCallsReadAndWriteTheDefaultValue) {
  // What the installer does: create the key, set its default string.
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\ROOT", &k), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValue(k, nullptr, REG_SZ, "C:\\QBX\\", 0), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(RegSetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\Version", REG_SZ, "QBX V3.1D (167)", 0),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\X", REG_DWORD, "1", 0), ERROR_INVALID_PARAMETER);

  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\ROOT", ""), "C:\\QBX\\");
  char buf[64];
  LONG size = sizeof buf;
  EXPECT_EQ(RegQueryValue(HKEY_LOCAL_MACHINE, "software\\tarventcorp\\qbx\\version", buf, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "QBX V3.1D (167)");
  EXPECT_EQ(size, 16);
  size = 4;
  EXPECT_EQ(RegQueryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\Version", buf, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 16);
  // A key without a default value reads as the empty string.
  size = sizeof buf;
  EXPECT_EQ(RegQueryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp", buf, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "");

  // Null or empty subkeys give the same handle back.
  HKEY same = nullptr;
  EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "", &same), ERROR_SUCCESS);
  EXPECT_EQ(same, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarventcorp\\QBX\\Missing", &same), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, EachHiveIsItsOwnFileInTheWindowsDirectory) {
  ASSERT_EQ(WriteString(HKEY_CLASSES_ROOT, "HTML.Layout\\Clsid", "", "{812AE312-8B8E-11CF-93C8-00AA00C08FDF}"),
            ERROR_SUCCESS);
  ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\A", "v", "m"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "HTML.Layout"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "SOFTWARE"));
  EXPECT_TRUE(fs::exists(Hive("HKEY_CLASSES_ROOT")));
  EXPECT_TRUE(fs::exists(Hive("HKEY_LOCAL_MACHINE")));
  EXPECT_FALSE(fs::exists(Hive("HKEY_CURRENT_USER")));
  // The lookups of installed programs: ProgID, class id, then the server.
  auto clsid = ReadString(HKEY_CLASSES_ROOT, "html.layout\\CLSID", "");
  ASSERT_TRUE(clsid);
  EXPECT_EQ(*clsid, "{812AE312-8B8E-11CF-93C8-00AA00C08FDF}");
}

TEST_F(RegistryTest, PathHelpersReadWhatTheyWrite) {
  const char* key = "Software\\Tarvent Corporation\\BVT Client\\BuildSettings";
  ASSERT_EQ(WriteString(HKEY_CURRENT_USER, key, "BuildTarget", "all"), ERROR_SUCCESS);
  ASSERT_EQ(WriteDword(HKEY_CURRENT_USER, key, "InputFlags", 6), ERROR_SUCCESS);
  ASSERT_EQ(WriteBinary(HKEY_CURRENT_USER, key, "Blob", std::string("\0\1\2", 3)), ERROR_SUCCESS);
  ASSERT_EQ(WriteString(HKEY_CURRENT_USER, key, "Expand", "%TMP%", REG_EXPAND_SZ), ERROR_SUCCESS);
  ASSERT_EQ(WriteBinary(HKEY_CURRENT_USER, key, "Multi", ""), ERROR_SUCCESS);

  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key, "BuildTarget"), "all");
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key, "Expand"), "%TMP%");
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key, "InputFlags"), std::nullopt);  // not a string
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, key, "InputFlags"), 6u);
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, key, "Blob"), std::nullopt);
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, key, "Blob")->data, std::string("\0\1\2", 3));
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, "Software\\Missing", "x"), std::nullopt);
  // The stored string carries its NUL.
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, key, "BuildTarget")->data, std::string("all\0", 4));

  EXPECT_EQ(SplitMultiString(MultiString({"a", "bc", "d e"})), (std::vector<std::string>{"a", "bc", "d e"}));
  EXPECT_TRUE(SplitMultiString(MultiString({})).empty());

  ScopedKey k;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, k.out()), ERROR_SUCCESS);
  EXPECT_NE(k.get(), nullptr);
}

struct DamageCase {
  const char* what;
  std::string text;
};

TEST_F(RegistryTest, ADamagedHiveIsReportedAndNeverWrittenOver) {
  const std::vector<DamageCase> cases = {
      {"not a hive", "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n"},
      {"cut short", "PRAVIK REGISTRY HIVE 1\n[SOFTWARE]\n\tv\tREG_SZ\ttext\tabc%00\n"},
      {"bad escape", "PRAVIK REGISTRY HIVE 1\n[SOFTWARE]\n\tv\tREG_SZ\ttext\tabc%0\nEND\n"},
      {"bad hex", "PRAVIK REGISTRY HIVE 1\n[SOFTWARE]\n\tv\tREG_BINARY\thex\t0g\nEND\n"},
      {"unknown line", "PRAVIK REGISTRY HIVE 1\n[SOFTWARE]\nv=1\nEND\n"},
      {"empty file", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path file = Hive("HKEY_LOCAL_MACHINE");
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << c.text;
    }
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &k), ERROR_BADDB);
    std::string detail = LastErrorDetail();
    EXPECT_NE(detail.find(file.string()), std::string::npos) << detail;
    EXPECT_NE(detail.find("damaged"), std::string::npos) << detail;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                             nullptr),
              ERROR_BADDB);
    EXPECT_EQ(WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE", "v", "x"), ERROR_BADDB);
    EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE"), ERROR_BADDB);
    EXPECT_EQ(platform::ReadFileBytes(file), c.text);
    // Other hives go on working.
    EXPECT_EQ(WriteString(HKEY_CURRENT_USER, "Software", "v", "x"), ERROR_SUCCESS);
  }
}

TEST_F(RegistryTest, AKeyNameWithAnEscapedBackslashStaysReadableAfterAWrite) {
  fs::path file = Hive("HKEY_LOCAL_MACHINE");
  std::ofstream(file, std::ios::binary) << "PRAVIK REGISTRY HIVE 1\n[%5c]\n\tv\tREG_SZ\ttext\tslash%00\nEND\n";
  ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE", "v", "x"), ERROR_SUCCESS);
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &k), ERROR_SUCCESS) << LastErrorDetail();
  RegCloseKey(k);
  ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE", "w", "y"), ERROR_SUCCESS);
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE", "v"), "x");
  // The key named by a backslash keeps its value.
  RegKey root;
  std::string detail;
  ASSERT_EQ(ReadHive(HiveId::kLocalMachine, &root, &detail), 0) << detail;
  const RegKey* slash = root.FindSubkey("\\");
  ASSERT_NE(slash, nullptr);
  ASSERT_NE(slash->FindValue("v"), nullptr);
  EXPECT_EQ(slash->FindValue("v")->data, std::string("slash\0", 6));
}

TEST_F(RegistryTest, ALinkPlantedAtTheLockFileIsNeverFollowed) {
  platform::testing::TempDir elsewhere;
  fs::create_symlink(elsewhere / "made-through-the-link", Hive("HKEY_LOCAL_MACHINE").string() + ".lock");
  EXPECT_EQ(WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE", "v", "x"), ERROR_REGISTRY_IO_FAILED);
  EXPECT_FALSE(fs::exists(elsewhere / "made-through-the-link"));
  EXPECT_FALSE(fs::exists(Hive("HKEY_LOCAL_MACHINE")));
}

TEST_F(RegistryTest, UnchangedHivesAreNotRewritten) {
  ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\A", "v", "1"), ERROR_SUCCESS);
  struct stat before {};
  ASSERT_EQ(stat(Hive("HKEY_LOCAL_MACHINE").c_str(), &before), 0);
  ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, "software\\a", "V", "1"), ERROR_SUCCESS);
  HKEY k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\A");
  RegCloseKey(k);
  struct stat after {};
  ASSERT_EQ(stat(Hive("HKEY_LOCAL_MACHINE").c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(RegistryTest, TwoProcessesWritingTheSameHiveLoseNothing) {
  constexpr int kWriters = 3;
  constexpr int kValues = 60;
  int failed = platform::testing::RunInChildProcesses(kWriters, [](int w) {
    bool ok = true;
    for (int i = 0; i < kValues; ++i) {
      std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
      ok = WriteDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", name, static_cast<DWORD>(i)) == ERROR_SUCCESS && ok;
      ok = WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared\\" + name, "", name) == ERROR_SUCCESS && ok;
    }
    return ok;
  });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(Values(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared").size(), static_cast<size_t>(kWriters * kValues));
  EXPECT_EQ(SubkeyNames(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared").size(), static_cast<size_t>(kWriters * kValues));
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kValues; i += 17) {
      std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
      EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", name), static_cast<DWORD>(i)) << name;
      EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared\\" + name, ""), name);
    }
}

}  // namespace
