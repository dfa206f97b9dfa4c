#include "platform/registry/registry.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/registry/hive.h"

namespace platform::registry {

namespace {

struct OpenKey {
  HiveId hive = HiveId::kLocalMachine;
  std::vector<std::string> path;  // below the hive's root
  REGSAM access = KEY_ALL_ACCESS;
};

std::mutex g_mu;
std::unordered_map<std::uintptr_t, OpenKey> g_keys;
std::uintptr_t g_next_key = 0x1000;

thread_local std::string t_detail;

LONG Fail(LONG code, std::string detail = {}) {
  t_detail = detail.empty() ? ErrorText(code) : std::move(detail);
  return code;
}

LONG Resolve(HKEY key, OpenKey* out) {
  auto v = reinterpret_cast<std::uintptr_t>(key);
  if (v == 0x80000000u || v == 0x80000001u || v == 0x80000002u) {
    *out = OpenKey{};
    out->hive = v == 0x80000000u ? HiveId::kClassesRoot
                : v == 0x80000001u ? HiveId::kCurrentUser
                                   : HiveId::kLocalMachine;
    return ERROR_SUCCESS;
  }
  std::lock_guard<std::mutex> lock(g_mu);
  auto it = g_keys.find(v);
  if (it == g_keys.end()) return Fail(ERROR_INVALID_HANDLE);
  *out = it->second;
  return ERROR_SUCCESS;
}

HKEY Register(OpenKey key) {
  std::lock_guard<std::mutex> lock(g_mu);
  std::uintptr_t id = g_next_key;
  g_next_key += 8;
  g_keys.emplace(id, std::move(key));
  return reinterpret_cast<HKEY>(id);
}

// A subkey path: names separated by single backslashes; one trailing
// backslash is allowed.
LONG SplitPath(std::string_view sub, std::vector<std::string>* parts) {
  parts->clear();
  if (sub.empty()) return ERROR_SUCCESS;
  if (sub.front() == '\\') return Fail(ERROR_BAD_PATHNAME);
  if (sub.back() == '\\') sub.remove_suffix(1);
  size_t start = 0;
  for (;;) {
    size_t bs = sub.find('\\', start);
    std::string_view part = sub.substr(start, bs == std::string_view::npos ? std::string_view::npos : bs - start);
    if (part.empty()) return Fail(ERROR_BAD_PATHNAME);
    parts->emplace_back(part);
    if (bs == std::string_view::npos) break;
    start = bs + 1;
  }
  return ERROR_SUCCESS;
}

std::string_view View(const char* s) { return s ? std::string_view(s) : std::string_view(); }

LONG StorageError(LONG rc, std::string& detail) { return Fail(rc, detail); }

// Walks from the root to the handle's key and then `parts`: a missing key
// of the handle is ERROR_KEY_DELETED, a missing key below it
// ERROR_FILE_NOT_FOUND.
template <typename K>
LONG Walk(K* root, const OpenKey& base, const std::vector<std::string>& parts, K** out) {
  K* k = root;
  for (const auto& n : base.path) {
    k = k->FindSubkey(n);
    if (!k) return ERROR_KEY_DELETED;
  }
  for (const auto& n : parts) {
    k = k->FindSubkey(n);
    if (!k) return ERROR_FILE_NOT_FOUND;
  }
  *out = k;
  return ERROR_SUCCESS;
}

// Runs `fn` on the key `sub` below `key`, read from the hive as it is now.
LONG ReadKey(HKEY key, std::string_view sub, REGSAM need, const std::function<LONG(const RegKey&)>& fn) {
  OpenKey base;
  if (LONG rc = Resolve(key, &base)) return rc;
  if ((base.access & need) != need) return Fail(ERROR_ACCESS_DENIED);
  std::vector<std::string> parts;
  if (LONG rc = SplitPath(sub, &parts)) return rc;
  RegKey root;
  std::string detail;
  if (LONG rc = ReadHive(base.hive, &root, &detail)) return StorageError(rc, detail);
  const RegKey* k = nullptr;
  if (LONG rc = Walk<const RegKey>(&root, base, parts, &k)) return Fail(rc);
  LONG rc = fn(*k);
  return rc ? Fail(rc) : ERROR_SUCCESS;
}

// Runs `fn` on the key `sub` below `key` under the hive's lock; with
// `create`, missing keys on the way are made. `fn` gets the key and its
// parent (null for a hive root) and sets `changed` when it changed anything.
using ChangeFn = std::function<LONG(RegKey& k, RegKey* parent, bool& changed)>;

LONG ChangeKey(HKEY key, std::string_view sub, REGSAM need, bool create, const ChangeFn& fn,
               std::vector<std::string>* opened_path = nullptr, bool* created_any = nullptr) {
  OpenKey base;
  if (LONG rc = Resolve(key, &base)) return rc;
  if ((base.access & need) != need) return Fail(ERROR_ACCESS_DENIED);
  std::vector<std::string> parts;
  if (LONG rc = SplitPath(sub, &parts)) return rc;
  if (create && !parts.empty() && !(base.access & KEY_CREATE_SUB_KEY)) return Fail(ERROR_ACCESS_DENIED);
  std::string detail;
  LONG rc = ChangeHive(
      base.hive,
      [&](RegKey& root, bool& changed) -> LONG {
        RegKey* parent = nullptr;
        RegKey* k = &root;
        std::vector<std::string> names;
        for (const auto& n : base.path) {
          parent = k;
          k = k->FindSubkey(n);
          if (!k) return ERROR_KEY_DELETED;
          names.push_back(k->name);
        }
        for (const auto& n : parts) {
          parent = k;
          if (create) {
            bool made = false;
            k = &k->SubkeyOrAdd(n, &made);
            if (made) {
              changed = true;
              if (created_any) *created_any = true;
            }
          } else {
            k = k->FindSubkey(n);
            if (!k) return ERROR_FILE_NOT_FOUND;
          }
          names.push_back(k->name);
        }
        if (opened_path) *opened_path = names;
        return fn(*k, parent, changed);
      },
      &detail);
  if (rc == ERROR_BADDB || rc == ERROR_CANTREAD || rc == ERROR_CANTWRITE || rc == ERROR_REGISTRY_IO_FAILED)
    return StorageError(rc, detail);
  return rc ? Fail(rc) : ERROR_SUCCESS;
}

LONG CopyOut(std::string_view bytes, BYTE* data, DWORD* size) {
  if (data) {
    if (*size < bytes.size()) {
      *size = static_cast<DWORD>(bytes.size());
      return ERROR_MORE_DATA;
    }
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  }
  if (size) *size = static_cast<DWORD>(bytes.size());
  return ERROR_SUCCESS;
}

// A name into a character buffer of *size characters with room for the NUL;
// *size becomes the length without the NUL, or the room needed.
LONG CopyName(const std::string& n, char* out, DWORD* size) {
  if (*size < n.size() + 1) {
    *size = static_cast<DWORD>(n.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::memcpy(out, n.data(), n.size());
  out[n.size()] = '\0';
  *size = static_cast<DWORD>(n.size());
  return ERROR_SUCCESS;
}

LONG OpenOrCreate(HKEY key, const char* sub_key, REGSAM desired, bool create, HKEY* result, DWORD* disposition) {
  if (!result) return Fail(ERROR_INVALID_PARAMETER);
  OpenKey base;
  if (LONG rc = Resolve(key, &base)) return rc;
  OpenKey opened = base;
  opened.access = desired;
  if (create) {
    bool created = false;
    std::vector<std::string> names;
    LONG rc = ChangeKey(
        key, View(sub_key), 0, true, [](RegKey&, RegKey*, bool&) { return ERROR_SUCCESS; }, &names, &created);
    if (rc) return rc;
    opened.path = std::move(names);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  } else {
    std::vector<std::string> parts;
    if (LONG rc = SplitPath(View(sub_key), &parts)) return rc;
    LONG rc = ReadKey(key, "", 0, [&](const RegKey& k) -> LONG {
      const RegKey* cur = &k;
      opened.path = base.path;
      for (const auto& n : parts) {
        cur = cur->FindSubkey(n);
        if (!cur) return ERROR_FILE_NOT_FOUND;
        opened.path.push_back(cur->name);
      }
      return ERROR_SUCCESS;
    });
    if (rc) return rc;
  }
  *result = Register(std::move(opened));
  return ERROR_SUCCESS;
}

// The older calls: every right, and the same handle back for no subkey.
LONG OpenOrCreateOlder(HKEY key, const char* sub_key, bool create, HKEY* result) {
  if (!result) return Fail(ERROR_INVALID_PARAMETER);
  if (!sub_key || !*sub_key) {
    OpenKey k;
    if (LONG rc = Resolve(key, &k)) return rc;
    *result = key;
    return ERROR_SUCCESS;
  }
  return OpenOrCreate(key, sub_key, KEY_ALL_ACCESS, create, result, nullptr);
}

LONG SetValue(RegKey& k, std::string_view name, DWORD type, std::string_view bytes, bool& changed) {
  if (RegValue* v = k.FindValue(name)) {
    if (v->type != type || v->data != bytes) {
      v->type = type;
      v->data = std::string(bytes);
      changed = true;
    }
    return ERROR_SUCCESS;
  }
  k.values.push_back(RegValue{std::string(name), type, std::string(bytes)});
  changed = true;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, const char* sub_key, DWORD, REGSAM desired, HKEY* result) {
  return OpenOrCreate(key, sub_key, desired, false, result, nullptr);
}

LONG RegOpenKey(HKEY key, const char* sub_key, HKEY* result) {
  return OpenOrCreateOlder(key, sub_key, false, result);
}

LONG RegCreateKeyEx(HKEY key, const char* sub_key, DWORD, char*, DWORD, REGSAM desired, const void*, HKEY* result,
                    DWORD* disposition) {
  return OpenOrCreate(key, sub_key, desired, true, result, disposition);
}

LONG RegCreateKey(HKEY key, const char* sub_key, HKEY* result) {
  return OpenOrCreateOlder(key, sub_key, true, result);
}

LONG RegCloseKey(HKEY key) {
  auto v = reinterpret_cast<std::uintptr_t>(key);
  if (v == 0x80000000u || v == 0x80000001u || v == 0x80000002u) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> lock(g_mu);
  if (g_keys.erase(v) == 0) return Fail(ERROR_INVALID_HANDLE);
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const char* value_name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  if (data && !size) return Fail(ERROR_INVALID_PARAMETER);
  return ReadKey(key, "", KEY_QUERY_VALUE, [&](const RegKey& k) -> LONG {
    const RegValue* v = k.FindValue(View(value_name));
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    return CopyOut(v->data, data, size);
  });
}

LONG RegSetValueEx(HKEY key, const char* value_name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size > 0) return Fail(ERROR_INVALID_PARAMETER);
  std::string_view bytes(reinterpret_cast<const char*>(data), data ? size : 0);
  return ChangeKey(key, "", KEY_SET_VALUE, false, [&](RegKey& k, RegKey*, bool& changed) {
    return SetValue(k, View(value_name), type, bytes, changed);
  });
}

LONG RegQueryValue(HKEY key, const char* sub_key, char* data, LONG* size) {
  if (data && !size) return Fail(ERROR_INVALID_PARAMETER);
  return ReadKey(key, View(sub_key), 0, [&](const RegKey& k) -> LONG {
    std::string text;
    if (const RegValue* v = k.FindValue("")) {
      if (v->type != REG_SZ && v->type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
      text = v->data.substr(0, v->data.find('\0'));
    }
    LONG needed = static_cast<LONG>(text.size() + 1);
    if (data) {
      if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
      }
      std::memcpy(data, text.c_str(), text.size() + 1);
    }
    if (size) *size = needed;
    return ERROR_SUCCESS;
  });
}

LONG RegSetValue(HKEY key, const char* sub_key, DWORD type, const char* data, DWORD) {
  if (type != REG_SZ || !data) return Fail(ERROR_INVALID_PARAMETER);
  std::string bytes(data, std::strlen(data) + 1);
  return ChangeKey(key, View(sub_key), 0, true, [&](RegKey& k, RegKey*, bool& changed) {
    return SetValue(k, "", REG_SZ, bytes, changed);
  });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD*, char* key_class, DWORD* class_size,
                  FILETIME* last_write) {
  if (!name || !name_size) return Fail(ERROR_INVALID_PARAMETER);
  return ReadKey(key, "", KEY_ENUMERATE_SUB_KEYS, [&](const RegKey& k) -> LONG {
    if (index >= k.subkeys.size()) return ERROR_NO_MORE_ITEMS;
    if (LONG rc = CopyName(k.subkeys[index].name, name, name_size)) return rc;
    if (key_class && class_size && *class_size > 0) key_class[0] = '\0';
    if (class_size) *class_size = 0;
    if (last_write) *last_write = FILETIME{0, 0};
    return ERROR_SUCCESS;
  });
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD*, DWORD* type, BYTE* data,
                  DWORD* data_size) {
  if (!name || !name_size || (data && !data_size)) return Fail(ERROR_INVALID_PARAMETER);
  return ReadKey(key, "", KEY_QUERY_VALUE, [&](const RegKey& k) -> LONG {
    if (index >= k.values.size()) return ERROR_NO_MORE_ITEMS;
    const RegValue& v = k.values[index];
    if (LONG rc = CopyName(v.name, name, name_size)) return rc;
    if (type) *type = v.type;
    return CopyOut(v.data, data, data_size);
  });
}

LONG RegDeleteValue(HKEY key, const char* value_name) {
  return ChangeKey(key, "", KEY_SET_VALUE, false, [&](RegKey& k, RegKey*, bool& changed) -> LONG {
    if (!k.RemoveValue(View(value_name))) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteKey(HKEY key, const char* sub_key) {
  if (!sub_key) return Fail(ERROR_INVALID_PARAMETER);
  return ChangeKey(key, sub_key, 0, false, [](RegKey& k, RegKey* parent, bool& changed) -> LONG {
    if (!parent) return ERROR_ACCESS_DENIED;
    if (!k.subkeys.empty()) return ERROR_ACCESS_DENIED;
    std::string name = k.name;
    parent->RemoveSubkey(name);
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteTree(HKEY key, const char* sub_key) {
  if (!sub_key) {
    return ChangeKey(key, "", 0, false, [](RegKey& k, RegKey*, bool& changed) -> LONG {
      changed = !k.values.empty() || !k.subkeys.empty();
      k.values.clear();
      k.subkeys.clear();
      return ERROR_SUCCESS;
    });
  }
  return ChangeKey(key, sub_key, 0, false, [](RegKey& k, RegKey* parent, bool& changed) -> LONG {
    if (!parent) return ERROR_ACCESS_DENIED;
    std::string name = k.name;
    parent->RemoveSubkey(name);
    changed = true;
    return ERROR_SUCCESS;
  });
}

// --- Path-based helpers -------------------------------------------------------

std::optional<ValueEntry> ReadValue(HKEY root, std::string_view key_path, std::string_view value_name) {
  std::optional<ValueEntry> out;
  ReadKey(root, key_path, KEY_QUERY_VALUE, [&](const RegKey& k) -> LONG {
    const RegValue* v = k.FindValue(value_name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    out = ValueEntry{v->name, v->type, v->data};
    return ERROR_SUCCESS;
  });
  return out;
}

std::optional<std::string> ReadString(HKEY root, std::string_view key_path, std::string_view value_name) {
  auto v = ReadValue(root, key_path, value_name);
  if (!v || (v->type != REG_SZ && v->type != REG_EXPAND_SZ)) return std::nullopt;
  return v->data.substr(0, v->data.find('\0'));
}

std::optional<DWORD> ReadDword(HKEY root, std::string_view key_path, std::string_view value_name) {
  auto v = ReadValue(root, key_path, value_name);
  if (!v || v->type != REG_DWORD || v->data.size() != 4) return std::nullopt;
  DWORD d = 0;
  for (int i = 3; i >= 0; --i) d = (d << 8) | static_cast<unsigned char>(v->data[i]);
  return d;
}

namespace {

LONG WriteValue(HKEY root, std::string_view key_path, std::string_view value_name, DWORD type,
                std::string_view bytes) {
  return ChangeKey(root, key_path, KEY_SET_VALUE, true, [&](RegKey& k, RegKey*, bool& changed) {
    return SetValue(k, value_name, type, bytes, changed);
  });
}

}  // namespace

LONG WriteString(HKEY root, std::string_view key_path, std::string_view value_name, std::string_view text,
                 DWORD type) {
  std::string bytes(text);
  bytes += '\0';
  return WriteValue(root, key_path, value_name, type, bytes);
}

LONG WriteDword(HKEY root, std::string_view key_path, std::string_view value_name, DWORD value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  return WriteValue(root, key_path, value_name, REG_DWORD, bytes);
}

LONG WriteBinary(HKEY root, std::string_view key_path, std::string_view value_name, std::string_view bytes) {
  return WriteValue(root, key_path, value_name, REG_BINARY, bytes);
}

LONG DeleteValue(HKEY root, std::string_view key_path, std::string_view value_name) {
  return ChangeKey(root, key_path, KEY_SET_VALUE, false, [&](RegKey& k, RegKey*, bool& changed) -> LONG {
    if (!k.RemoveValue(value_name)) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG DeleteTree(HKEY root, std::string_view key_path) {
  return RegDeleteTree(root, std::string(key_path).c_str());
}

std::vector<std::string> SubkeyNames(HKEY root, std::string_view key_path) {
  std::vector<std::string> out;
  ReadKey(root, key_path, KEY_ENUMERATE_SUB_KEYS, [&](const RegKey& k) -> LONG {
    for (const auto& s : k.subkeys) out.push_back(s.name);
    return ERROR_SUCCESS;
  });
  return out;
}

std::vector<ValueEntry> Values(HKEY root, std::string_view key_path) {
  std::vector<ValueEntry> out;
  ReadKey(root, key_path, KEY_QUERY_VALUE, [&](const RegKey& k) -> LONG {
    for (const auto& v : k.values) out.push_back(ValueEntry{v.name, v.type, v.data});
    return ERROR_SUCCESS;
  });
  return out;
}

bool KeyExists(HKEY root, std::string_view key_path) {
  return ReadKey(root, key_path, 0, [](const RegKey&) { return ERROR_SUCCESS; }) == ERROR_SUCCESS;
}

std::string MultiString(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& s : items) {
    out += s;
    out += '\0';
  }
  out += '\0';
  return out;
}

std::vector<std::string> SplitMultiString(std::string_view data) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < data.size()) {
    size_t nul = data.find('\0', start);
    if (nul == std::string_view::npos) nul = data.size();
    if (nul == start) break;  // the empty string that ends the list
    out.emplace_back(data.substr(start, nul - start));
    start = nul + 1;
  }
  return out;
}

ScopedKey& ScopedKey::operator=(ScopedKey&& o) noexcept {
  if (this != &o) {
    reset();
    key_ = o.key_;
    o.key_ = nullptr;
  }
  return *this;
}

void ScopedKey::reset() {
  if (key_) RegCloseKey(key_);
  key_ = nullptr;
}

std::string ErrorText(LONG code) {
  switch (code) {
    case ERROR_SUCCESS:
      return "The operation completed.";
    case ERROR_FILE_NOT_FOUND:
      return "The registry key or value does not exist.";
    case ERROR_ACCESS_DENIED:
      return "The key was not opened for this, or it cannot be deleted while it has subkeys.";
    case ERROR_INVALID_HANDLE:
      return "The registry key handle is not open.";
    case ERROR_INVALID_DATA:
      return "The registry value is not of the type asked for.";
    case ERROR_INVALID_PARAMETER:
      return "A registry call was given an invalid argument.";
    case ERROR_BAD_PATHNAME:
      return "The registry key path is not well formed.";
    case ERROR_MORE_DATA:
      return "The buffer is too small for the registry data.";
    case ERROR_NO_MORE_ITEMS:
      return "There are no more registry entries.";
    case ERROR_BADDB:
      return "A registry hive file is damaged.";
    case ERROR_BADKEY:
      return "The registry key name is not valid.";
    case ERROR_CANTREAD:
      return "A registry hive file cannot be read.";
    case ERROR_CANTWRITE:
      return "A registry hive file cannot be written.";
    case ERROR_REGISTRY_IO_FAILED:
      return "A registry hive file cannot be locked.";
    case ERROR_KEY_DELETED:
      return "The registry key has been deleted.";
    default:
      return "Registry error " + std::to_string(code) + ".";
  }
}

std::string LastErrorDetail() { return t_detail; }

}  // namespace platform::registry
