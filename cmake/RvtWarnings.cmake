# rvt_warnings(target): the project's warning set, applied per target.
function(rvt_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
endfunction()
