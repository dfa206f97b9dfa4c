// libkelstrup.so: the setup library that the ODBC installer loads through
// the Setup= key of the driver's section in odbcinst.ini.
#include "setup/dsn_setup.h"

extern "C" __attribute__((visibility("default"))) int ConfigDSN(void* hWnd, unsigned short fRequest,
                                                                 const char* pszDriver, const char* pszAttributes) {
  try {
    return setup::kelstrup::ConfigDSN(hWnd, fRequest, pszDriver, pszAttributes);
  } catch (...) {
    return 0;
  }
}
