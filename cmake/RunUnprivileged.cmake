# cmake -DSETPRIV=... -DBIN=... -DFILTER=... -DSCRATCH=... -P RunUnprivileged.cmake
# Runs the tests that need file permissions to bite as "nobody" when we are
# root (root reads and writes every file); reports "skipped" (77) otherwise.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
  message("not root: the permission tests already ran unprivileged")
  cmake_language(EXIT 77)
endif()
string(RANDOM LENGTH 8 tag)
set(dir "${SCRATCH}/rvt-unpriv-${tag}")
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND chmod 1777 ${dir})
execute_process(
  COMMAND ${SETPRIV} --reuid=65534 --regid=65534 --clear-groups
          env TMPDIR=${dir} HOME=${dir} XDG_RUNTIME_DIR=${dir} XDG_CONFIG_HOME=${dir}/config
              XDG_CACHE_HOME=${dir}/cache XDG_DATA_HOME=${dir}/data QT_QPA_PLATFORM=offscreen
          ${BIN} --gtest_filter=${FILTER}
  RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${dir})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "permission tests failed as an unprivileged user (${rc})")
endif()
