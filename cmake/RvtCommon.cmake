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
            -P ${PROJECT_SOURCE_DIR}/cmake/RunUnprivileged.cmake)
  set_tests_properties(${name} PROPERTIES LABELS "${label}" SKIP_RETURN_CODE 77)
endfunction()
