# ferry_add_library(<name> SOURCES <files> [DEPS <targets>] [PRIVATE_DEPS <targets>])
# A static library whose headers are included from the repository root.
function(ferry_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  ferry_warnings(${name})
endfunction()

# ferry_add_test(<name> SOURCES <files> [DEPS <targets>] [LABELS <labels>] [REAL_REDMINE]
#                [REAL_ICINGA2])
# A GoogleTest program; every test case becomes its own ctest entry. LABELS defaults to
# "unit"; tests that need the built binary or a real server say "e2e" or "peer".
# FERRY_TESTDATA names the `testdata/` folder beside the calling CMakeLists.txt.
# REAL_REDMINE: each test requires the real Redmine fixture and holds its lock.
# REAL_ICINGA2: each test requires the real Icinga2 fixture and holds its lock.
function(ferry_add_test name)
  cmake_parse_arguments(ARG "REAL_REDMINE;REAL_ICINGA2" "" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  set(fixtures)
  if(ARG_REAL_REDMINE)
    list(APPEND fixtures real_redmine)
  endif()
  if(ARG_REAL_ICINGA2)
    list(APPEND fixtures real_icinga2)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE FERRY_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
  ferry_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
  if(fixtures)
    # A list value does not survive gtest_discover_tests' PROPERTIES, so the fixtures are set
    # by a script that ctest reads after the discovered tests (their names in ${name}_TESTS).
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_fixtures.cmake)
    file(WRITE ${script}
         "foreach(t IN LISTS ${name}_TESTS)\n"
         "  set_tests_properties(\"\${t}\" PROPERTIES FIXTURES_REQUIRED \"${fixtures}\"\n"
         "                       RESOURCE_LOCK \"${fixtures}\")\n"
         "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()

# ferry_add_benchmark(<name> SOURCES <files> [DEPS <targets>])
# FERRY_TESTDATA as for ferry_add_test.
function(ferry_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT FERRY_BENCH)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE FERRY_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
  ferry_warnings(${name})
endfunction()
