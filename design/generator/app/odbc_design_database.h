// The design-database connection of a generator run, over the access
// library: the generator's connect (the database name comes from the
// generation request), the disconnect at the end and the error text.
#pragma once

#include <string>

#include "design/dbaccess/odbc_lib.h"
#include "design/generator/driver/startup.h"

namespace generator {

// The connection record of the run: filled by ODBC_connect, freed by
// design::ODBC_disconnect at the end.
extern design::ConnectionRecord gVtConnection;

// Connects the access library to `data_source` as `user`; `database` joins
// the connect string when not empty. 0 when connected and set up, else the
// code of the first step that failed. The pair "AUTO"/"AUTO" asks for a
// prompted login and empties both.
int ODBC_connect(design::ConnectionRecord& record, const std::string& data_source, const std::string& database,
                 std::string& user, std::string& password);

// SQL Server 6.5 takes no bound parameters: the readers write literals there.
bool IsSqlServer65(const std::string& dbms_name, const std::string& dbms_version);

class OdbcDesignDatabase : public DesignDatabase {
 public:
  int Connect(const GenerationSettings& settings, std::string& user, std::string& password) override;
  int Disconnect() override;
  std::string ConnectionErrorText() override;
};

}  // namespace generator
