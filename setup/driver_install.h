// The install step of the setup library: the driver's section
// "ODBC Over QBX" of odbcinst.ini, with Setup= naming the library.
#pragma once

#include <string>

namespace setup::kelstrup {

// Writes Setup=<library> into the driver's section (made when missing).
bool RegisterDriver(const std::string& setup_library);

}  // namespace setup::kelstrup
