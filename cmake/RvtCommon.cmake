# rvt_warnings(target): the project's warning set, applied per target.
function(rvt_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
endfunction()

# rvt_add_unprivileged_test(name target filter label): when the suite runs as
# root, runs `target`'s tests matching `filter` again as an unprivileged user.
find_program(RVT_SETPRIV setpriv)
function(rvt_add_unprivileged_test name target filter label)
  if(NOT RVT_SETPRIV)
    return()
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DSETPRIV=${RVT_SETPRIV} -DBIN=$<TARGET_FILE:${target}> -DFILTER=${filter}
            -DSCRATCH=${CMAKE_BINARY_DIR}/test-home -P ${PROJECT_SOURCE_DIR}/cmake/RunUnprivileged.cmake)
  set_tests_properties(${name} PROPERTIES LABELS "${label}" SKIP_RETURN_CODE 77)
endfunction()

# Every test runs with its home, XDG folders, runtime folder and scratch files
# inside the build tree, so nothing lands in the user's home or /tmp (Qt's
# file dialog writes QtProject.conf to the config folder, openbox its cache,
# and Qt makes a runtime folder of its own where none is set). No session bus
# is reachable: nothing a test starts may talk to the user's desktop, and a
# program without a bus address would try to start one.
set(RVT_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
foreach(dir home config cache data state runtime tmp)
  file(MAKE_DIRECTORY ${RVT_TEST_HOME}/${dir})
endforeach()
file(CHMOD ${RVT_TEST_HOME}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(RVT_TEST_ENVIRONMENT
  "HOME=set:${RVT_TEST_HOME}/home"
  "XDG_CONFIG_HOME=set:${RVT_TEST_HOME}/config"
  "XDG_CACHE_HOME=set:${RVT_TEST_HOME}/cache"
  "XDG_DATA_HOME=set:${RVT_TEST_HOME}/data"
  "XDG_STATE_HOME=set:${RVT_TEST_HOME}/state"
  "XDG_RUNTIME_DIR=set:${RVT_TEST_HOME}/runtime"
  "TMPDIR=set:${RVT_TEST_HOME}/tmp"
  "DBUS_SESSION_BUS_ADDRESS=set:disabled:")
# Discovered tests get it when ctest reads their list (after the build).
set(RVT_TEST_ENVIRONMENT_SCRIPT ${CMAKE_BINARY_DIR}/rvt-test-environment.cmake)
file(CONFIGURE OUTPUT ${RVT_TEST_ENVIRONMENT_SCRIPT} CONTENT [=[
get_cmake_property(_rvt_vars VARIABLES)
foreach(_rvt_var IN LISTS _rvt_vars)
  if(_rvt_var MATCHES "_TESTS$" AND NOT _rvt_var STREQUAL "_rvt_tests")
    foreach(_rvt_test IN LISTS ${_rvt_var})
      set_tests_properties("${_rvt_test}" PROPERTIES ENVIRONMENT_MODIFICATION "@RVT_TEST_ENVIRONMENT@")
    endforeach()
  endif()
endforeach()
]=] @ONLY)

# rvt_isolate_tests(): call at the end of a folder's CMakeLists.txt; gives
# every test of that folder the environment above.
function(rvt_isolate_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_tests_properties(${tests} PROPERTIES ENVIRONMENT_MODIFICATION "${RVT_TEST_ENVIRONMENT}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${RVT_TEST_ENVIRONMENT_SCRIPT})
endfunction()

# rvt_gtest(target PROPERTIES ...): registers a GoogleTest binary's tests
# with short names (no dumps of parameter values).
function(rvt_gtest target)
  gtest_discover_tests(${target} NO_PRETTY_VALUES NO_PRETTY_TYPES ${ARGN})
endfunction()
