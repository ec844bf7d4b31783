# Helpers shared by every folder of the project.

# kyp_add_library(name SOURCES ... [LIBS ...])
#   A static library of our own code; headers are found from the project root,
#   so includes read "lib/xpt/xpt_err.h".
function(kyp_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# kyp_add_program(name SOURCES ... [LIBS ...])
#   A program of the suite, placed in the installation tree's bin folder.
function(kyp_add_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${KYP_BIN_DIR}")
endfunction()

# kyp_install_file(source dest-relative-to-KYP_ROOT)
#   Copies a system file (a library, a table) into the installation tree.
function(kyp_install_file src dest)
  configure_file("${src}" "${KYP_ROOT_DIR}/${dest}" COPYONLY)
endfunction()

# kyp_add_test(name SOURCES ... [LIBS ...] [DEPENDS programs...])
#   A GoogleTest executable. Its main (tests/support) gives every test an
#   empty HOME and KYP_ROOT pointing at the installation tree; DEPENDS names
#   the programs the test runs, so they are built first. Its cases get the
#   labels of cmake/kyp_test_labels.cmake by name (`slow`, `sweep`).
function(kyp_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${A_LIBS} kyp_test_support GTest::gtest)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/bin")
  if(KYP_SANITIZE)
    # The test code itself is built without optimisation under the
    # sanitizers: instrumented -O2 code generation of the assertion macros
    # takes about four times as long. It is still instrumented, and the
    # code under test (libraries, programs) keeps -O2.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KYP_TEST_ROOT=${KYP_ROOT_DIR};KYP_TEST_CIRCUITS=${KYP_CIRCUITS_DIR};KYP_TEST_SOURCE=${CMAKE_SOURCE_DIR}")
  # The cases are only known once the executable is built, so their labels
  # are given when ctest reads the list: this file runs after the list's.
  set(labels "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${labels}" "set(kyp_discovered_tests \"\${${name}_TESTS}\")\n"
                         "include(\"${CMAKE_SOURCE_DIR}/cmake/kyp_test_labels.cmake\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels}")
endfunction()

# kyp_add_benchmark(name SOURCES ... [LIBS ...])
#   A Google Benchmark executable (not run by ctest).
function(kyp_add_benchmark name)
  if(NOT KYP_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()
