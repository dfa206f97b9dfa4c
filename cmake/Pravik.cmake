# Helpers shared by every subsystem directory.
#
#   pravik_library(NAME <target> SOURCES <files...> [DEPS <targets...>] [PUBLIC_DEPS <targets...>])
#     A static library whose headers are included as "<dir>/<header>" relative
#     to the repository root (for example "platform/base/paths.h").
#
#   pravik_test(NAME <target> SOURCES <files...> [DEPS <targets...>] [ODBC])
#     A GoogleTest executable registered with ctest; every TEST becomes one
#     ctest case. Tests run with the working directory set to the build folder
#     of the test and with PRAVIK_SOURCE_DIR pointing at the repository.
#     ODBC: the test calls the ODBC driver manager. The drivers it loads keep
#     memory for the life of the process; full stack unwinding lets the leak
#     checker attribute that memory to them (cmake/sanitizer_defaults.cpp).
#
#   pravik_benchmark(NAME <target> SOURCES <files...> [DEPS <targets...>])
#     A Google Benchmark executable, built only with PRAVIK_BENCHMARKS=ON.

function(pravik_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
endfunction()

function(pravik_test)
  if(NOT PRAVIK_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "ODBC" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/sanitizer_defaults.cpp)
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${ARG_NAME} PRIVATE PRAVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(ARG_ODBC)
    target_link_libraries(${ARG_NAME} PRIVATE ODBC::ODBC)
    target_compile_definitions(${ARG_NAME} PRIVATE PRAVIK_FULL_UNWIND=1)
  endif()
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "PRAVIK_SOURCE_DIR=${PROJECT_SOURCE_DIR}" TIMEOUT 300)
endfunction()

function(pravik_benchmark)
  if(NOT PRAVIK_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} benchmark::benchmark_main Threads::Threads)
endfunction()
