#include "design/generator/app/odbc_design_database.h"

namespace generator {

design::ConnectionRecord gVtConnection;

bool IsSqlServer65(const std::string& dbms_name, const std::string& dbms_version) {
  return dbms_name == "Microsoft SQL Server" && dbms_version.size() > 3 && dbms_version.compare(0, 4, "06.5") == 0;
}

int ODBC_connect(design::ConnectionRecord& record, const std::string& data_source, const std::string& database,
                 std::string& user, std::string& password) {
  design::gVsDbName = database;
  int rc = design::ODBC_connect(record, data_source, user, password);
  if (rc != 0) return rc;
  if (IsSqlServer65(design::gVsDbmsName, design::gVsDbmsVersion)) {
    design::gVbBindParams = false;
    record.bind_params = false;
  }
  return 0;
}

int OdbcDesignDatabase::Connect(const GenerationSettings& settings, std::string& user, std::string& password) {
  // What the access library reads of the run: the title of its boxes and the
  // project type that decides the module-name columns.
  design::gVsAppTitle = std::string(kGeneratorWindowTitle);
  design::gVsProjectType = settings.ProjectType;
  return ODBC_connect(gVtConnection, settings.DataSource, settings.DatabaseName, user, password);
}

int OdbcDesignDatabase::Disconnect() { return design::ODBC_disconnect(gVtConnection); }

std::string OdbcDesignDatabase::ConnectionErrorText() {
  // A descriptor without a statement: the environment's and the
  // connection's errors.
  design::StatementDescriptor none;
  design::ODBC_describeError(none);
  return design::ODBC_getErrorText();
}

}  // namespace generator
