# One static library per source folder: every .cpp directly in the folder, tests in its tests/.
function(norvexa_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    # A folder that holds no code yet still takes its place in the link graph.
    set(sources "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${sources}" "namespace { [[maybe_unused]] int unused; }\n")
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# The folder's tests/*.cpp make one test program; every test case is its own CTest test so
# ctest -j runs them side by side. SUPPORT: the layer of test support and test main it takes
# (comm, kit, series, shell: tests/support and its folders), never one above the layer tested.
function(norvexa_tests name)
  cmake_parse_arguments(ARG "" "SUPPORT" "LINKS" ${ARGN})
  if(NOT NORVEXA_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(NOT ARG_SUPPORT)
    message(FATAL_ERROR "norvexa_tests(${name}): SUPPORT comm|kit|series|shell is required")
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} norvexa_testsupport_${ARG_SUPPORT})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# A series folder: its library and its test program, whose main registers the built-in series.
# READS_LOG_TEMPLATES: the tests read the log templates beside the program.
function(norvexa_series name)
  cmake_parse_arguments(ARG "READS_LOG_TEMPLATES" "TESTS" "LINKS;TEST_LINKS" ${ARGN})
  norvexa_library(${name} LINKS ${ARG_LINKS})
  norvexa_tests(${ARG_TESTS} LINKS ${ARG_TEST_LINKS} SUPPORT series)
  if(ARG_READS_LOG_TEMPLATES AND TARGET ${ARG_TESTS})
    add_dependencies(${ARG_TESTS} norvexa_log_templates)
  endif()
endfunction()
