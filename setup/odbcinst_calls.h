// The ODBC installer's calls, bound by name at run time from unixODBC's
// installer library. A missing library or function makes the call answer
// false (or, for the profile reads, the default).
#pragma once

#include <cstdint>
#include <string>

namespace setup {

// SQLWriteDSNToIni: registers the data source name for the driver.
bool InstallerWriteDsnToIni(const char* dsn, const char* driver);
// SQLRemoveDSNFromIni: removes a data source.
bool InstallerRemoveDsnFromIni(const char* dsn);
// SQLGetTranslator: the installer's translator chooser.
bool InstallerGetTranslator(void* owner, char* name, std::uint16_t name_max, std::uint16_t* name_out, char* path,
                            std::uint16_t path_max, std::uint16_t* path_out, std::uint32_t* option);

// The profile on "odbc.ini" and "odbcinst.ini" (SQLGetPrivateProfileString,
// SQLWritePrivateProfileString). With `key` null the read lists the key
// names of the section, each ended by a NUL. A null `value` deletes the key.
int InstallerGetProfileString(const char* section, const char* key, const char* default_value, char* out, int size,
                              const char* file);
bool InstallerWriteProfileString(const char* section, const char* key, const char* value, const char* file);
// The same read as a string ("" on no answer).
std::string InstallerProfileString(const char* section, const char* key, const char* default_value,
                                   const char* file);

// SQLInstallDriverEx: registers a driver section in odbcinst.ini from a
// "Name\0Key=Value\0...\0\0" description; the folder the installer chose.
bool InstallerInstallDriver(const char* description, std::string* folder);

// SQLPostInstallerError: queues an error of the setup call for the caller's
// SQLInstallerError.
inline constexpr std::uint32_t kInstallerErrorInvalidKeywordValue = 8;  // ODBC_ERROR_INVALID_KEYWORD_VALUE
inline constexpr std::uint32_t kInstallerErrorInvalidDsn = 9;           // ODBC_ERROR_INVALID_DSN
inline constexpr std::uint32_t kInstallerErrorUserCanceled = 16;        // ODBC_ERROR_USER_CANCELED
void InstallerPostError(std::uint32_t code, const char* text);

}  // namespace setup
