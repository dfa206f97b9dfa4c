#include "setup/dsn_setup.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "odbc/driver/strings.h"
#include "platform/forms/msgbox.h"
#include "setup/dsn_dialogs.h"
#include "setup/odbcinst_calls.h"

namespace setup::kelstrup {

using namespace platform::forms;

const KEY _astKeys[11] = {
    {"DSN", KEY_DSN},
    {"Description", KEY_DESC},
    {"UserName", KEY_USERNAME},
    {"Facility", KEY_FACILITY},
    {"Access", KEY_ACCESS},
    {"Server", KEY_SERVER},
    {"TranslationName", KEY_TRANSNAME},
    {"TranslationDLL", KEY_TRANSDLL},
    {"TranslationOption", KEY_TRANSOPTION},
    {"DESC", KEY_DESC},
    {"UID", KEY_USERNAME},
};

ATTR* _aAttr = nullptr;
HWND _hWndParent = nullptr;
const char* _pszDriver = "";
bool _fNewDSN = false;
bool _fDefault = false;
bool _fQbxV3 = false;
char _pszDSN[33] = {};
bool _fDSNValid = false;
bool _fFacilityValid = false;
char _pszAsynchronous[256] = {};

const char* LoadString(int id) {
  switch (id) {
    case 200: return "ODBC Over QBX";
    case 201: return "QBX$DEFAULT_FACILITY";
    case 202: return "0";
    case 203: return "2000";
    case 204: return "2000";
    case 205: return "6";
    case 206: return "3000";
    case 207: return "3000";
    case 208: return "9";
    case 209: return "FALSE";
    case 210:
      return "This driver requires Windows NT. You are running a wrong version .\n\nChoose OK to continue, Cancel to "
             "select another network host.";
    case 211: return "ZYQ Driver (ODBC Over QBX) Setup";
    case 212:
      return "'%s' cannot be used as a data source name. Make sure that\nthe first character is a letter, that it "
             "contains at least\none non-blank character, and that it doesn't contain any of\nthe following "
             "characters: [ ] { } ( ) ? * = ! @ , ;";
    case 213: return "Data source %s already exists.\nOverwrite?";
    case 214: return "[]{}()?*=!@,;";
    default: return "";
  }
}

namespace {

// The odbc.ini keys of slots 1 to 8.
const char* const kSlotKey[NUMOFKEYS] = {"",       "Description",     "UserName",       "Facility",         "Access",
                                         "Server", "TranslationName", "TranslationDLL", "TranslationOption"};

// printf-style formatting of a library string with one text.
std::string Format(int id, const char* text) {
  std::string pattern = LoadString(id);
  size_t at = pattern.find("%s");
  if (at == std::string::npos) return pattern;
  return pattern.substr(0, at) + text + pattern.substr(at + 2);
}

// A value that would start another line of odbc.ini (and so could add a
// key such as Driver to the section) is never written.
bool HasControlCharacter(const char* s) {
  for (; *s; ++s)
    if (static_cast<unsigned char>(*s) < 0x20 || *s == 0x7f) return true;
  return false;
}

bool NameBreaksRules(const char* name) {
  if (!name[0]) return true;
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return true;
  // The kept incoming name holds 32 characters; a longer one is refused
  // rather than cut, so that a rename never takes another data source's
  // name for the old one.
  if (std::strlen(name) > sizeof _pszDSN - 1) return true;
  if (HasControlCharacter(name)) return true;
  return _fDSNContainsBadCharacters(name);
}

// Why the last store was refused, for the installer's error queue
// (SQLInstallerError) of the caller: posted when ConfigDSN answers false,
// after the installer calls of the store, each of which empties the queue.
struct Refusal {
  std::uint32_t code = 0;
  std::string text;
};
Refusal& LastRefusal() {
  static Refusal refusal;
  return refusal;
}
bool Refuse(std::uint32_t code, std::string text) {
  LastRefusal() = {code, std::move(text)};
  return false;
}
void PostRefusal() {
  const Refusal& r = LastRefusal();
  if (!r.text.empty()) InstallerPostError(r.code, r.text.c_str());
}

std::string SlotName(int slot) { return slot == KEY_DSN ? "DSN" : kSlotKey[slot]; }

void BadNameMessage(HWND hWnd) {
  if (hWnd) MsgBox(Format(212, _aAttr[KEY_DSN].szAttr), vbOKOnly | vbExclamation, LoadString(211));
}

bool Exists(const char* name) {
  char keys[256];
  InstallerGetProfileString(name, nullptr, "", keys, sizeof keys, kOdbcIni);
  return keys[0] != '\0';
}

// The keys and values of a data source's section.
std::vector<std::pair<std::string, std::string>> SectionValues(const char* name) {
  char keys[4096];
  InstallerGetProfileString(name, nullptr, "", keys, sizeof keys, kOdbcIni);
  std::vector<std::pair<std::string, std::string>> values;
  for (const char* k = keys; *k && k < keys + sizeof keys; k += std::strlen(k) + 1)
    values.emplace_back(k, InstallerProfileString(name, k, "", kOdbcIni));
  return values;
}

void WriteKey(int slot) {
  InstallerWriteProfileString(_aAttr[KEY_DSN].szAttr, kSlotKey[slot], _aAttr[slot].szAttr, kOdbcIni);
}

// Clears the module-wide state of a call on every way out.
struct CallScope {
  std::unique_ptr<ATTR[]> block;
  ~CallScope() {
    _aAttr = nullptr;
    _hWndParent = nullptr;
    _pszDriver = "";
  }
};

}  // namespace

bool _fDSNContainsBadCharacters(const char* pszName) {
  const char* bad = LoadString(214);
  bool only_blanks = true;
  for (const char* p = pszName; *p; ++p) {
    if (std::strchr(bad, *p)) return true;
    if (*p != ' ') only_blanks = false;
  }
  return only_blanks;
}

void _ParseAttributes(const char* pszAttributes) {
  const char* p = pszAttributes;
  while (*p) {
    const char* eq = p;
    while (*eq && *eq != '=') ++eq;
    if (*eq != '=') return;  // a pair without "=" ends the list
    std::string key(p, static_cast<size_t>(eq - p));
    int slot = -1;
    for (const KEY& row : _astKeys) {
      if (iStrICmp(row.pszKey, key.c_str()) == 0) {
        slot = row.i16Key;
        break;
      }
    }
    const char* value = eq + 1;
    size_t length = std::strlen(value);
    if (slot >= 0) {
      ATTR& a = _aAttr[slot];
      a.fSupplied = 1;
      size_t n = length < sizeof a.szAttr - 1 ? length : sizeof a.szAttr - 1;
      std::memcpy(a.szAttr, value, n);
      a.szAttr[n] = '\0';
      a.fCut = n < length ? 1 : 0;
    }
    p = value + length + 1;
  }
}

bool _fSetDSNAttributes(HWND hWnd) {
  const char* name = _aAttr[KEY_DSN].szAttr;
  LastRefusal() = {};
  if (!name[0]) return Refuse(kInstallerErrorInvalidDsn, "No data source name was given.");
  // A value that came longer than a slot holds cannot be stored whole: it is
  // refused, not cut (a window shows the cut value to the user instead).
  for (int slot = 0; slot < NUMOFKEYS && !hWnd; ++slot)
    if (_aAttr[slot].fCut)
      return Refuse(kInstallerErrorInvalidKeywordValue,
                    "The value of " + SlotName(slot) + " is longer than 255 characters: it cannot be stored whole.");
  bool exists = Exists(name);
  if (NameBreaksRules(name)) {
    BadNameMessage(hWnd);
    return Refuse(kInstallerErrorInvalidDsn, std::strlen(name) > sizeof _pszDSN - 1
                                                 ? "The data source name is longer than 32 characters."
                                                 : Format(212, name));
  }
  for (int slot = 1; slot < NUMOFKEYS; ++slot)
    if (HasControlCharacter(_aAttr[slot].szAttr))
      return Refuse(kInstallerErrorInvalidKeywordValue,
                    "The value of " + SlotName(slot) + " holds a control character (such as a line break).");
  if (_fNewDSN && hWnd && exists) {
    if (MsgBox(Format(213, name), vbYesNo | vbQuestion) == vbNo)
      return Refuse(kInstallerErrorUserCanceled, "The existing data source was not overwritten.");
  }
  // Warning 210 is for platforms other than Windows NT; this one counts as
  // Windows NT, so it is never shown.
  // unixODBC registers a name by writing its section afresh: the keys of
  // an existing data source are kept and written back.
  auto before = exists ? SectionValues(name) : decltype(SectionValues(name)){};
  if (!InstallerWriteDsnToIni(name, _pszDriver)) {
    BadNameMessage(hWnd);
    return Refuse(kInstallerErrorInvalidDsn, Format(212, name));
  }
  for (const auto& [key, value] : before) {
    if (iStrICmp(key.c_str(), "Driver") == 0) continue;
    InstallerWriteProfileString(name, key.c_str(), value.c_str(), kOdbcIni);
  }
  for (int slot = KEY_DESC; slot <= KEY_SERVER; ++slot)
    if (_hWndParent || _aAttr[slot].fSupplied) WriteKey(slot);
  if (_hWndParent || _aAttr[KEY_TRANSNAME].fSupplied) {
    if (_aAttr[KEY_TRANSNAME].szAttr[0]) {
      for (int slot = KEY_TRANSNAME; slot <= KEY_TRANSOPTION; ++slot) WriteKey(slot);
    } else {
      for (int slot = KEY_TRANSNAME; slot <= KEY_TRANSOPTION; ++slot)
        InstallerWriteProfileString(name, kSlotKey[slot], nullptr, kOdbcIni);
    }
  }
  // A renamed data source gives up its old name. An add never removes one:
  // the name the caller proposed may belong to a data source that already
  // exists and that the user chose not to replace.
  if (!_fNewDSN && _aAttr[KEY_DSN].fSupplied && iStrICmp(_pszDSN, name) != 0) InstallerRemoveDsnFromIni(_pszDSN);
  return true;
}

namespace {

// A value longer than a slot holds is shown in the dialog as its first 255
// characters; the user is told which first.
void TellCutValues() {
  for (int slot = 0; slot < NUMOFKEYS; ++slot) {
    if (!_aAttr[slot].fCut) continue;
    MsgBox("The value of " + SlotName(slot) + " is longer than 255 characters: only its first 255 characters are kept.",
           vbOKOnly | vbExclamation, LoadString(211));
  }
}

}  // namespace

bool ProbeRouterLibrary(const char* file) {
  void* lib = dlopen(file, RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return false;
  bool found = dlsym(lib, "qbx_open_channel") != nullptr;
  dlclose(lib);
  return found;
}

BOOL ConfigDSN(HWND hWnd, WORD fRequest, const char* pszDriver, const char* pszAttributes) {
  CallScope scope;
  scope.block.reset(new (std::nothrow) ATTR[NUMOFKEYS]());
  if (!scope.block) return 0;
  _aAttr = scope.block.get();
  if (pszAttributes) _ParseAttributes(pszAttributes);
  std::memset(_pszDSN, 0, sizeof _pszDSN);
  if (_aAttr[KEY_DSN].fSupplied) {
    size_t n = std::strlen(_aAttr[KEY_DSN].szAttr);
    if (n > sizeof _pszDSN - 1) n = sizeof _pszDSN - 1;
    std::memcpy(_pszDSN, _aAttr[KEY_DSN].szAttr, n);
  }

  if (fRequest == ODBC_REMOVE_DSN) {
    if (!_aAttr[KEY_DSN].szAttr[0]) {
      InstallerPostError(kInstallerErrorInvalidDsn, "No data source name was given.");
      return 0;
    }
    InstallerRemoveDsnFromIni(_aAttr[KEY_DSN].szAttr);
    return 1;
  }
  _hWndParent = hWnd;
  _pszDriver = pszDriver ? pszDriver : "";
  _fNewDSN = fRequest == ODBC_ADD_DSN;
  _fQbxV3 = ProbeRouterLibrary(kRouterLibrary);
  _fDefault = iStrICmp(_aAttr[KEY_DSN].szAttr, "Default") == 0;
  if (hWnd) {
    TellCutValues();
    bool saved = false;
    LastRefusal() = {};
    int end = RunConfigureDialog(hWnd, &saved);
    // The dialog closes after the attempt to store; a store that failed is
    // reported as a failure.
    if (end == 1 && !saved) PostRefusal();
    return end == 1 && saved;
  }
  const bool stored = _fSetDSNAttributes(nullptr);
  if (!stored) PostRefusal();
  return stored;
}

}  // namespace setup::kelstrup
