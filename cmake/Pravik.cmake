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
#   pravik_test_objects(NAME <target> SOURCES <files...> [DEPS <targets...>])
#     Helper sources that several test programs share (fixtures), compiled
#     once and linked whole into every program that names <target> in its
#     DEPS. They see PRAVIK_SOURCE_DIR as a test's own sources do.
#
#   pravik_benchmark(NAME <target> SOURCES <files...> [DEPS <targets...>])
#     A Google Benchmark executable, built only with PRAVIK_BENCHMARKS=ON.

#   pravik_help_files(<target> <files...>)
#     Copies the help files (platform/forms/help.h) beside the program
#     <target> when it is built, where its help window finds them.

#   pravik_paths(<target> NAME="value" ...)
#     Paths of this checkout (the source folder, the build folder, a program
#     the build makes) for the C++ sources of <target>: each NAME is a macro
#     that gives the value as a const char*. The values are compiled into one
#     small generated source of the target; every other source sees only the
#     names through a forced include. So no path of the checkout is on a
#     source's compile line, and the compiler cache serves a clone in another
#     folder the objects of this one.

# The linker: lld where it is installed (scripts/install-packages.sh installs
# it). It links the sanitized test programs several times faster than the
# default one; PRAVIK_LINKER names another (-fuse-ld=<name>) or, empty, none.
if(NOT DEFINED PRAVIK_LINKER)
  find_program(PRAVIK_LLD ld.lld)
  if(PRAVIK_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" PRAVIK_HAVE_LLD)
  endif()
  if(PRAVIK_HAVE_LLD)
    set(PRAVIK_LINKER lld CACHE STRING "Linker for -fuse-ld= (empty: the compiler's default)")
  else()
    set(PRAVIK_LINKER "" CACHE STRING "Linker for -fuse-ld= (empty: the compiler's default)")
  endif()
endif()
if(PRAVIK_LINKER)
  add_link_options(-fuse-ld=${PRAVIK_LINKER})
endif()

# The order of the suite (see cmake/test-costs.cmake): ctest -j starts the
# cases of the highest COST first.
#   pravik_test_cost(<out var> <test program or ctest case> <its TIMEOUT or "">)
include(${CMAKE_CURRENT_LIST_DIR}/test-costs.cmake)

function(pravik_test_cost out name timeout)
  if(DEFINED PRAVIK_COST_${name})
    set(${out} ${PRAVIK_COST_${name}} PARENT_SCOPE)
  elseif(timeout)
    math(EXPR cost "${timeout} / 10")
    set(${out} ${cost} PARENT_SCOPE)
  else()
    set(${out} 0 PARENT_SCOPE)
  endif()
endfunction()

# What a case asks of the machine (see cmake/test-costs.cmake): a case of a
# program that mostly waits (PRAVIK_WAITING_TESTS) takes one "wait" slot,
# every other case one "cpu" slot, so that neither kind can take all of
# ctest's jobs. ctest counts the slots only when it is given a resource file
# (the Makefile's test target writes one).
#   pravik_test_load(<out var> <test program>)
function(pravik_test_load out name)
  if(name MATCHES "${PRAVIK_WAITING_TESTS}")
    set(${out} RESOURCE_GROUPS wait:1 PARENT_SCOPE)
  else()
    set(${out} RESOURCE_GROUPS cpu:1 PARENT_SCOPE)
  endif()
endfunction()

function(pravik_help_files target)
  set(files)
  foreach(f ${ARGN})
    list(APPEND files ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${files} $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()

function(pravik_paths target)
  get_target_property(done ${target} PRAVIK_PATH_NAMES)
  if(NOT done)
    set(done "")
  endif()
  string(MAKE_C_IDENTIFIER "${target}" id)
  set(decls "")
  set(defs "")
  foreach(pair IN LISTS ARGN)
    string(FIND "${pair}" "=" eq)
    string(SUBSTRING "${pair}" 0 ${eq} name)
    math(EXPR start "${eq} + 1")
    string(SUBSTRING "${pair}" ${start} -1 value)
    string(REGEX REPLACE "^\"(.*)\"$" "\\1" value "${value}")
    if(name IN_LIST done)
      continue()
    endif()
    list(APPEND done ${name})
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(APPEND decls "PRAVIK_PATH_EXTERN const char* pravik_path_${id}_${name}(void);\n#define ${name} pravik_path_${id}_${name}()\n")
    string(APPEND defs "PRAVIK_PATH_EXTERN const char* pravik_path_${id}_${name}(void) { return \"${value}\"; }\n")
  endforeach()
  if(decls STREQUAL "")
    return()
  endif()
  get_target_property(count ${target} PRAVIK_PATH_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_target_properties(${target} PROPERTIES PRAVIK_PATH_COUNT ${count} PRAVIK_PATH_NAMES "${done}")
  set(base ${CMAKE_CURRENT_BINARY_DIR}/pravik_paths/${id}_${count})
  set(extern "#ifdef __cplusplus\n#define PRAVIK_PATH_EXTERN extern \"C\"\n#else\n#define PRAVIK_PATH_EXTERN\n#endif\n")
  file(GENERATE OUTPUT ${base}.h CONTENT "#pragma once\n${extern}${decls}")
  file(GENERATE OUTPUT ${base}.c CONTENT "#include \"${id}_${count}.h\"\n${defs}")
  target_sources(${target} PRIVATE ${base}.c)
  target_compile_options(${target} PRIVATE "SHELL:-include ${base}.h")
endfunction()

if(PRAVIK_TESTS)
  # The sanitizer defaults of every test program (cmake/sanitizer_defaults.cpp),
  # compiled once for the programs that load ODBC drivers and once for the rest.
  add_library(pravik_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/cmake/sanitizer_defaults.cpp)
  add_library(pravik_sanitizer_defaults_odbc OBJECT ${PROJECT_SOURCE_DIR}/cmake/sanitizer_defaults.cpp)
  target_compile_definitions(pravik_sanitizer_defaults_odbc PRIVATE PRAVIK_ODBC_PROGRAM=1)

  # The test programs' sources read GoogleTest and GoogleMock from one
  # precompiled header, made once for the whole build (a few seconds of every
  # test source's compilation otherwise). gcc uses it only ahead of the first
  # declaration and only with the flags it was made with, so it is the first
  # forced include (before pravik_paths') and the sources are compiled as
  # position-independent code as the header is (Qt's programs need -fPIC).
  #   pravik_use_test_pch(<target>)
  add_library(pravik_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/sanitizer_defaults.cpp)
  target_link_libraries(pravik_test_pch PRIVATE GTest::gmock GTest::gtest)
  target_precompile_headers(pravik_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  set(PRAVIK_TEST_PCH ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/pravik_test_pch.dir/cmake_pch.hxx)
  # A target-level dependency on an object library does not wait for its
  # precompiled header; one on a custom target that wants it does.
  add_custom_target(pravik_test_pch_made)
  add_dependencies(pravik_test_pch_made pravik_test_pch)
endif()

function(pravik_use_test_pch target)
  target_compile_options(${target} PRIVATE -fPIC
    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Winvalid-pch -include ${PRAVIK_TEST_PCH}>")
  add_dependencies(${target} pravik_test_pch_made)
endfunction()

function(pravik_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
  if(PRAVIK_UNITY)
    # After the directory's target_sources calls, which add to the library.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL pravik_unity ${ARG_NAME})")
  endif()
endfunction()

# Unity build of a library or a test program: its C++ sources are compiled
# PRAVIK_UNITY_BATCH at a time, each batch as one generated source that
# includes them. Most of a compilation is spent in the headers that the
# sources of a target share, so a batch costs little more than one of its
# sources. Each TEST of a batch still registers itself and is still found by
# the program's --gtest_list_tests. The generated source
# names the sources relative to the checkout ("platform/base/paths.cpp",
# found through the include path), never by absolute path, so the compiler
# cache serves a clone in another folder as it does without batches.
# A source that cannot share a batch (its internal names or macros clash with
# another's) is named in cmake/unity-apart.cmake, or marked
# SKIP_UNITY_BUILD_INCLUSION, and compiled on its own.
#   pravik_unity(<target>)
set(PRAVIK_UNITY_BATCH 8 CACHE STRING "C++ sources of a library compiled together (unity build)")
include(${CMAKE_CURRENT_LIST_DIR}/unity-apart.cmake)
function(pravik_unity target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(batch "")
  set(batches "")
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$" OR src MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${dir}")
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${path}")
    get_source_file_property(skip "${path}" SKIP_UNITY_BUILD_INCLUSION)
    if(skip OR rel IN_LIST PRAVIK_UNITY_APART OR rel MATCHES "^\\.\\./")
      continue()
    endif()
    list(APPEND batch "${rel}")
    list(LENGTH batch n)
    if(n EQUAL PRAVIK_UNITY_BATCH)
      string(REPLACE ";" "|" batch "${batch}")
      list(APPEND batches "${batch}")
      set(batch "")
    endif()
  endforeach()
  if(batch)
    string(REPLACE ";" "|" batch "${batch}")
    list(APPEND batches "${batch}")
  endif()
  # The batched sources leave the target's own list (not marked header-only:
  # another target of the directory may compile the same file by itself).
  set(i 0)
  set(batched "")
  set(unities "")
  foreach(batch IN LISTS batches)
    string(REPLACE "|" ";" batch "${batch}")
    list(LENGTH batch n)
    if(n LESS 2)
      continue()
    endif()
    set(text "")
    foreach(rel IN LISTS batch)
      string(APPEND text "#include \"${rel}\"\n")
      list(APPEND batched "${PROJECT_SOURCE_DIR}/${rel}")
    endforeach()
    math(EXPR i "${i} + 1")
    set(unity ${CMAKE_CURRENT_BINARY_DIR}/pravik_unity/${target}_${i}.cpp)
    file(CONFIGURE OUTPUT ${unity} CONTENT "${text}" @ONLY)
    list(APPEND unities ${unity})
  endforeach()
  set(kept "")
  foreach(src IN LISTS sources)
    get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${dir}")
    if(NOT path IN_LIST batched)
      list(APPEND kept "${src}")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${unities})
endfunction()

function(pravik_test)
  if(NOT PRAVIK_TESTS)
    return()
  endif()
  # TIMEOUT: seconds a single case may take (300 unless given). SERIAL: its
  # cases run with no other case beside them (cases that time a window
  # manager's answers, which a machine busy with the rest of the suite
  # delays out of their order).
  cmake_parse_arguments(ARG "ODBC;SERIAL" "NAME;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  pravik_test_cost(cost ${ARG_NAME} "${ARG_TIMEOUT}")
  pravik_test_load(PRAVIK_TEST_LOAD ${ARG_NAME})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(ARG_ODBC)
    set(defaults pravik_sanitizer_defaults_odbc)
  else()
    set(defaults pravik_sanitizer_defaults)
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES} $<TARGET_OBJECTS:${defaults}>)
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
  pravik_use_test_pch(${ARG_NAME})
  pravik_paths(${ARG_NAME} PRAVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(ARG_ODBC)
    target_link_libraries(${ARG_NAME} PRIVATE ODBC::ODBC)
  endif()
  if(PRAVIK_UNITY)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL pravik_unity ${ARG_NAME})")
  endif()
  set(serial "")
  if(ARG_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "PRAVIK_SOURCE_DIR=${PROJECT_SOURCE_DIR}" TIMEOUT ${ARG_TIMEOUT} COST ${cost}
               ${PRAVIK_TEST_LOAD} ${serial})
endfunction()

function(pravik_test_objects)
  if(NOT PRAVIK_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_library(${ARG_NAME} OBJECT ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} GTest::gmock GTest::gtest)
  pravik_use_test_pch(${ARG_NAME})
  pravik_paths(${ARG_NAME} PRAVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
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

#   pravik_fuzz(NAME <target> SOURCES <files...> [DEPS <targets...>] CORPUS <dir> [RUNS <n>]
#               [INPUT_SECONDS <s>])
#     A libFuzzer target for a parser of outside input. In the fuzz build
#     (PRAVIK_FUZZ=ON, clang) it is an executable built with -fsanitize=fuzzer.
#     In the test configuration it is a ctest case "fuzz.<target>" that runs
#     the executable of the fuzz build for <n> inputs (default 2000) from the
#     seed corpus <dir> (relative to the calling CMakeLists.txt). New inputs go
#     to a folder in the build tree, never into the corpus. Without clang the
#     case is skipped. An input that takes longer than <s> seconds (default
#     10) fails the case as a crash would: no outside input may stall the
#     code it feeds.
#
#   pravik_fuzz_build()
#     Called once at the end of the top-level CMakeLists.txt: in the test
#     configuration it adds the fuzz build (build/<preset>/fuzz) as an external
#     project, when clang is installed and there are fuzz targets.

function(pravik_fuzz)
  cmake_parse_arguments(ARG "" "NAME;CORPUS;RUNS;INPUT_SECONDS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 2000)
  endif()
  if(NOT ARG_INPUT_SECONDS)
    set(ARG_INPUT_SECONDS 10)
  endif()
  if(PRAVIK_FUZZ)
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} Threads::Threads)
    target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY PRAVIK_FUZZ_TARGETS ${ARG_NAME})
  elseif(PRAVIK_TESTS)
    file(RELATIVE_PATH rel ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    set(exe ${PROJECT_BINARY_DIR}/fuzz/${rel}/${ARG_NAME})
    add_test(NAME fuzz.${ARG_NAME}
      COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/run_fuzz.sh ${exe} ${ARG_RUNS}
              ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.work ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS}
              ${ARG_INPUT_SECONDS})
    pravik_test_cost(cost fuzz.${ARG_NAME} "")
    if(cost EQUAL 0)
      set(cost ${PRAVIK_FUZZ_COST})
    endif()
    set_tests_properties(fuzz.${ARG_NAME} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 COST ${cost}
                         RESOURCE_GROUPS cpu:1)
    set_property(GLOBAL APPEND PROPERTY PRAVIK_FUZZ_TARGETS ${ARG_NAME})
  endif()
endfunction()

function(pravik_fuzz_build)
  get_property(targets GLOBAL PROPERTY PRAVIK_FUZZ_TARGETS)
  if(PRAVIK_FUZZ)
    if(targets)
      add_custom_target(pravik_fuzz_all DEPENDS ${targets})
    else()
      add_custom_target(pravik_fuzz_all)
    endif()
    return()
  endif()
  if(NOT PRAVIK_TESTS OR NOT targets)
    return()
  endif()
  find_program(PRAVIK_CLANG clang)
  find_program(PRAVIK_CLANGXX clang++)
  if(NOT PRAVIK_CLANG OR NOT PRAVIK_CLANGXX)
    message(STATUS "clang not found: the fuzz targets are not built and their tests skip")
    return()
  endif()
  set(args -DCMAKE_C_COMPILER=${PRAVIK_CLANG} -DCMAKE_CXX_COMPILER=${PRAVIK_CLANGXX}
           -DCMAKE_BUILD_TYPE=Debug -DPRAVIK_FUZZ=ON -DPRAVIK_TESTS=OFF -DPRAVIK_BENCHMARKS=OFF
           "-DCMAKE_C_FLAGS_DEBUG=${CMAKE_C_FLAGS_DEBUG}" "-DCMAKE_CXX_FLAGS_DEBUG=${CMAKE_CXX_FLAGS_DEBUG}"
           "-DPRAVIK_LINKER=${PRAVIK_LINKER}" -DPRAVIK_UNITY=${PRAVIK_UNITY}
           -DPRAVIK_UNITY_BATCH=${PRAVIK_UNITY_BATCH})
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    list(APPEND args -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
                     -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER})
  endif()
  include(ExternalProject)
  ExternalProject_Add(pravik_fuzz_build
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/fuzz
    CMAKE_ARGS ${args}
    BUILD_COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/fuzz-build.sh ${CMAKE_COMMAND} <BINARY_DIR>
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
endfunction()
