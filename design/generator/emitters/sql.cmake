# The client code emitters of the database module (read, insert, update and
# delete statements) and of the forms and control modules (check-box
# conversion, data entry, moves between record and form, field positioning,
# the field collection, returned data).
pravik_library(NAME generator_emitters_sql
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/emit_scope.cpp ${CMAKE_CURRENT_LIST_DIR}/read_key_parts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sql_statements.cpp ${CMAKE_CURRENT_LIST_DIR}/data_entry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/form_fields.cpp ${CMAKE_CURRENT_LIST_DIR}/returned_data.cpp
  DEPS generator_reader generator_engine design_common)

pravik_test(NAME generator_emitters_sql_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/sql_statements_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/form_fields_test.cpp
  DEPS generator_emitters_sql platform_testing)

pravik_test(NAME generator_emitters_custmas_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/custmas_statements_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../dbaccess/tests/db_fixture.cpp
  DEPS generator_emitters_sql generator_reader design_utility_shell design_dbaccess platform_testing
  ODBC)
