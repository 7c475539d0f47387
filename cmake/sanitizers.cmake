# One sanitizer build (ASan + UBSan) for the whole tree; CI runs the unit tests in it.
if(FERRY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzz targets are libFuzzer programs; they exist only in a clang build with FERRY_FUZZ. The
# libraries are instrumented too, or the fuzzer would see no coverage of the code under test.
if(FERRY_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# scripts/fuzz-smoke reads the targets from this list: one line per target, "name|binary|seeds"
# with the seed folders separated by ";".
set(FERRY_FUZZ_TARGETS ${CMAKE_BINARY_DIR}/fuzz-targets.txt)
if(FERRY_FUZZ)
  file(WRITE ${FERRY_FUZZ_TARGETS} "")
endif()

# ferry_add_fuzzer(<name> SOURCES <files> [DEPS <targets>] [SEEDS <folders>])
# The seeds are the starting corpus: the given folders (relative to this one), or else the
# `testdata/` and `fuzz-seeds/` folders beside the target, those of them that exist.
function(ferry_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SEEDS" ${ARGN})
  if(NOT FERRY_FUZZ)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FERRY_FUZZ needs clang (set CMAKE_CXX_COMPILER=clang++)")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set(seeds)
  if(NOT ARG_SEEDS)
    foreach(folder testdata fuzz-seeds)
      if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
        list(APPEND ARG_SEEDS ${folder})
      endif()
    endforeach()
  endif()
  foreach(folder IN LISTS ARG_SEEDS)
    get_filename_component(folder ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT IS_DIRECTORY ${folder})
      message(FATAL_ERROR "${name}: no seed folder ${folder}")
    endif()
    list(APPEND seeds ${folder})
  endforeach()
  file(APPEND ${FERRY_FUZZ_TARGETS} "${name}|${CMAKE_CURRENT_BINARY_DIR}/${name}|${seeds}\n")
endfunction()
