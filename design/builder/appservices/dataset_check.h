// The check of one item of the signed-in dataset's configuration: the
// operator, the design database's version, the server environment, the data
// source's driver, the dataset's directories, the builder's help file and
// the project templates. Only reads and tests; the callers decide which
// failures stop the sign-in.
#pragma once

#include <string>

namespace appservices {

// Items: "DSRC", "USER", "DB21", "STOR", "ODBC", "FILE", "DEXE", "VEXE",
// "PROJ" (exact). Status out: "Y" in order, "N" not ("N" also for an unknown
// item), "E" the value could not be read. The message is set only when the
// status is not "Y".
void glo_chkDatasetItem(const std::string& item, const std::string& argument, std::string& status,
                        std::string& message);

}  // namespace appservices
