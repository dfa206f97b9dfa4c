#include "design/utility/shell/design_db_load.h"

#include "design/dbaccess/msgbox.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/structure_file.h"

namespace utility {

std::string LoadDesignDatabase(const std::filesystem::path& structure_without_ext,
                               const std::string& data_source, const std::string& user,
                               const std::string& password) {
  std::string first_box;
  design::SetMsgBoxAnswerer([&](std::string_view prompt, int buttons, std::string_view) {
    if (first_box.empty()) first_box = std::string(prompt);
    return (buttons & 7) == design::vbYesNo ? design::vbYes : design::vbOK;
  });
  design::ConnectionRecord record;
  std::string login_user = user, login_password = password;
  std::string failure;
  if (design::ODBC_connect(record, data_source, login_user, login_password) != 0) {
    design::ODBC_describeError(design::StatementDescriptor{});
    failure = "Can not connect to " + data_source + ": " + design::ODBC_getErrorText();
  } else {
    design::gVsStructFilePath = structure_without_ext.string();
    int rc = design::ODBC_loadTableStructureFile("DATA_TO_DBASE");
    design::ODBC_disconnect(record);
    if (rc != 0 || !first_box.empty())
      failure = "Loading " + structure_without_ext.string() + ".IMP failed" +
                (first_box.empty() ? std::string() : ": " + first_box);
  }
  design::SetMsgBoxAnswerer(nullptr);
  return failure;
}

}  // namespace utility
