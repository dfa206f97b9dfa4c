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

// Whether the design database has a stored procedure of that name (the
// driver's catalogue is asked; a DBMS without procedures has none).
bool ProcedureExists(const std::string& name);

// Whether a file named by a Windows (or native) path exists, found without
// regard to case; a failing look-up counts as missing.
bool FileFoundNoCase(const std::string& path);

// One check of the sign-in's warning series: after the check the progress
// indicator moves to `progress`; a failure shows the message with `icon`
// (the normal pointer while it is shown) and notes a warning. `white`: the
// indicator's text turns white before the check (showing `white_at` first
// when it is not -1) or, with `white_after`, between the check and the move.
struct CheckStep {
  const char* item;
  const char* argument;
  int progress;
  int icon;
  bool white = false;
  int white_at = -1;
  bool white_after = false;
};
// Runs the steps in order; true when a warning was noted.
bool RunWarningChecks(const CheckStep* steps, int count);
// "Do you want to proceed with login despite given warnings ?" answered Yes.
bool ProceedDespiteWarnings();

}  // namespace appservices
