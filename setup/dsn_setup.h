// KELSTRUP, the setup library of the ODBC driver over the router: adds,
// changes and removes data sources of "ODBC Over QBX" for the ODBC
// installer (ConfigDSN). With a parent window it runs the data-source dialog
// (dsn_dialogs.h); without one it stores the attributes it was given.
#pragma once

#include <cstdint>

namespace setup::kelstrup {

using HWND = void*;
using BOOL = int;
using WORD = std::uint16_t;

// Requests of ConfigDSN.
constexpr WORD ODBC_ADD_DSN = 1;
constexpr WORD ODBC_CONFIG_DSN = 2;
constexpr WORD ODBC_REMOVE_DSN = 3;

// One value of a data source during one call.
struct ATTR {
  std::int32_t fSupplied;  // 1 when it came in the attribute string
  char szAttr[256];
  std::int32_t fCut;  // 1 when the value that came was longer than szAttr holds
};

// The slots of _aAttr.
enum Slot {
  KEY_DSN = 0,
  KEY_DESC,
  KEY_USERNAME,
  KEY_FACILITY,
  KEY_ACCESS,
  KEY_SERVER,
  KEY_TRANSNAME,
  KEY_TRANSDLL,
  KEY_TRANSOPTION,
  NUMOFKEYS
};

struct KEY {
  const char* pszKey;
  std::int16_t i16Key;
};
extern const KEY _astKeys[11];

// The library's strings, by number.
const char* LoadString(int id);

// The section of the driver-wide settings in odbcinst.ini, and the files.
inline constexpr char kDriverSection[] = "ODBC Over QBX";
inline constexpr char kOdbcIni[] = "odbc.ini";
inline constexpr char kOdbcInstIni[] = "odbcinst.ini";

// Module-wide state, set anew by each ConfigDSN call. Calls must not
// overlap.
extern ATTR* _aAttr;
extern HWND _hWndParent;
extern const char* _pszDriver;
extern bool _fNewDSN;
extern bool _fDefault;
extern bool _fQbxV3;
extern char _pszDSN[33];
extern bool _fDSNValid;
extern bool _fFacilityValid;
extern char _pszAsynchronous[256];

BOOL ConfigDSN(HWND hWnd, WORD fRequest, const char* pszDriver, const char* pszAttributes);

// Fills the slots from a "key=value\0...\0\0" list.
void _ParseAttributes(const char* pszAttributes);
// Validates, registers and writes the data source of slot 0; `hWnd` is the
// window for messages (none in silent mode).
bool _fSetDSNAttributes(HWND hWnd);
// True when the name holds a forbidden character or only blanks.
bool _fDSNContainsBadCharacters(const char* pszName);

// Whether the router library `file` loads and exports qbx_open_channel.
bool ProbeRouterLibrary(const char* file);
// The router library ConfigDSN probes.
inline constexpr char kRouterLibrary[] = "libzentrix.so";

}  // namespace setup::kelstrup
