// The registry of the system: keys with names compared without regard to
// case (kept as created) and typed values, in three hives kept as files in
// the Windows directory (hive.h). Two interfaces:
//
// - the calls with the registry's usual names and error numbers
//   (RegOpenKeyEx, RegQueryValueEx, ...), for code that talks to the
//   registry call by call;
// - a few path-based helpers (ReadString, WriteDword, SubkeyNames, ...).
//
// Every call reads the hive file afresh, so a change by another process is
// seen at once; every change is written before the call returns. A handle
// names a key by its path: when another caller deletes the key, calls on the
// handle answer ERROR_KEY_DELETED.
//
// Use `using namespace platform::registry;` or name the calls in full.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

using DWORD = std::uint32_t;
using LONG = std::int32_t;
using BYTE = std::uint8_t;
using REGSAM = DWORD;

struct RegKeyHandle;
using HKEY = RegKeyHandle*;

// The hive roots. They are always open; closing one does nothing.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// Access rights asked for when a key is opened. A handle without the right
// a call needs answers ERROR_ACCESS_DENIED.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// RegCreateKeyEx options and dispositions.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Error numbers the calls answer.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_DATA = 13;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_BADKEY = 1010;
constexpr LONG ERROR_CANTREAD = 1012;
constexpr LONG ERROR_CANTWRITE = 1013;
constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;
constexpr LONG ERROR_KEY_DELETED = 1018;

// Time of the last write of a key; keys keep none here, so it reads 0.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// Opens `sub_key` below `key` (null or "" opens `key` itself again).
LONG RegOpenKeyEx(HKEY key, const char* sub_key, DWORD options, REGSAM desired, HKEY* result);
// Opens with every right; null or "" gives `key` back unchanged.
LONG RegOpenKey(HKEY key, const char* sub_key, HKEY* result);
// Opens `sub_key`, creating it and the keys above it when missing.
// `disposition` (may be null) tells REG_CREATED_NEW_KEY or
// REG_OPENED_EXISTING_KEY. Class and security arguments are not kept.
LONG RegCreateKeyEx(HKEY key, const char* sub_key, DWORD reserved, char* key_class, DWORD options,
                    REGSAM desired, const void* security, HKEY* result, DWORD* disposition);
// RegCreateKeyEx with every right; null or "" gives `key` back unchanged.
LONG RegCreateKey(HKEY key, const char* sub_key, HKEY* result);
LONG RegCloseKey(HKEY key);

// Reads a value (null or "" names the default value). With `data` null and
// `size` set, only the type and the size are told. A buffer smaller than the
// value answers ERROR_MORE_DATA with the size needed in *size.
LONG RegQueryValueEx(HKEY key, const char* value_name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// Stores `size` bytes of `data` as the value (strings with their NUL, as the
// caller counts them).
LONG RegSetValueEx(HKEY key, const char* value_name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// The default value of `sub_key` (a string; "" when it has none), the older
// call. *size is in bytes with the NUL.
LONG RegQueryValue(HKEY key, const char* sub_key, char* data, LONG* size);
// Sets the default value of `sub_key` (created when missing) to the string
// `data`; `type` must be REG_SZ; `size` is not used (the string's own length
// and its NUL are stored), as with the older call.
LONG RegSetValue(HKEY key, const char* sub_key, DWORD type, const char* data, DWORD size);

// The subkey at `index` in name order, without regard to case. *name_size is
// in characters: the room with the NUL going in, the length without it
// coming out. Past the last subkey: ERROR_NO_MORE_ITEMS.
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD* reserved, char* key_class,
                  DWORD* class_size, FILETIME* last_write);
// The value at `index`, in the order the values were first set.
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD* reserved, DWORD* type, BYTE* data,
                  DWORD* data_size);

LONG RegDeleteValue(HKEY key, const char* value_name);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has).
// "" deletes the key of `key` itself; a hive root cannot be deleted.
LONG RegDeleteKey(HKEY key, const char* sub_key);
// Deletes `sub_key` with everything below it; null empties `key` (its
// values and subkeys go, the key stays).
LONG RegDeleteTree(HKEY key, const char* sub_key);

// --- Path-based helpers -----------------------------------------------------

struct ValueEntry {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;  // bytes as stored
};

// A string value (REG_SZ or REG_EXPAND_SZ), cut before its first NUL;
// nullopt when the key or value is missing or of another type.
std::optional<std::string> ReadString(HKEY root, std::string_view key_path, std::string_view value_name);
// A REG_DWORD value of 4 bytes.
std::optional<DWORD> ReadDword(HKEY root, std::string_view key_path, std::string_view value_name);
// Any value, raw.
std::optional<ValueEntry> ReadValue(HKEY root, std::string_view key_path, std::string_view value_name);

// Each creates the key when missing. Strings are stored with their NUL.
LONG WriteString(HKEY root, std::string_view key_path, std::string_view value_name, std::string_view text,
                 DWORD type = REG_SZ);
LONG WriteDword(HKEY root, std::string_view key_path, std::string_view value_name, DWORD value);
LONG WriteBinary(HKEY root, std::string_view key_path, std::string_view value_name, std::string_view bytes);
LONG DeleteValue(HKEY root, std::string_view key_path, std::string_view value_name);
// Deletes the key with everything below it.
LONG DeleteTree(HKEY root, std::string_view key_path);

// Subkey names and values of a key (empty when the key is missing).
std::vector<std::string> SubkeyNames(HKEY root, std::string_view key_path);
std::vector<ValueEntry> Values(HKEY root, std::string_view key_path);
bool KeyExists(HKEY root, std::string_view key_path);

// A REG_MULTI_SZ payload from its strings, and back.
std::string MultiString(const std::vector<std::string>& items);
std::vector<std::string> SplitMultiString(std::string_view data);

// Owns an open key and closes it when it goes.
class ScopedKey {
 public:
  ScopedKey() = default;
  explicit ScopedKey(HKEY key) : key_(key) {}
  ~ScopedKey() { reset(); }
  ScopedKey(ScopedKey&& o) noexcept : key_(o.key_) { o.key_ = nullptr; }
  ScopedKey& operator=(ScopedKey&& o) noexcept;
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  HKEY get() const { return key_; }
  HKEY* out() {
    reset();
    return &key_;
  }
  void reset();

 private:
  HKEY key_ = nullptr;
};

// A sentence for an error number the calls answer.
std::string ErrorText(LONG code);
// The fuller account of the last failed call on this thread (which hive
// file, which line is damaged); ErrorText of the code when there is none.
std::string LastErrorDetail();

}  // namespace platform::registry
