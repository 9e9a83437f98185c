# cmake -DLIBRARY= -DENTRY= -DDIR= -DREADELF= -DICUPKG= -DGENCCODE= [-DITEMS=] -P TrimIcuData.cmake
# Takes ICU's data package out of its installed library (the bytes of the
# symbol ENTRY_dat), keeps the ITEMS only (icupkg) and writes it as
# DIR/trimmed_dat.S (genccode), to be built into a library of the same name.

cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " cmd "${ARGN}")
    message(FATAL_ERROR "${cmd} failed (${rc}): ${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${DIR}/work)
file(MAKE_DIRECTORY ${DIR}/work)

# Where the symbol's bytes lie in the file: its address, less its section's
# address, plus the section's offset.
run(${READELF} -W --dyn-syms ${LIBRARY})
string(REGEX MATCH "[0-9]+: ([0-9a-f]+) +([0-9a-fx]+) +OBJECT +GLOBAL +DEFAULT +([0-9]+) ${ENTRY}_dat" _ "${run_output}")
if(NOT CMAKE_MATCH_0)
  message(FATAL_ERROR "${LIBRARY} holds no ${ENTRY}_dat")
endif()
set(address "0x${CMAKE_MATCH_1}")
set(size "${CMAKE_MATCH_2}")
set(section "${CMAKE_MATCH_3}")
run(${READELF} -W -S ${LIBRARY})
string(REGEX MATCH "\\[ *${section}\\] [^ ]+ +[A-Z]+ +([0-9a-f]+) ([0-9a-f]+)" _ "${run_output}")
math(EXPR offset "${address} - 0x${CMAKE_MATCH_1} + 0x${CMAKE_MATCH_2}")
math(EXPR size "${size}")

# The package, cut out with dd's byte offsets.
set(dat ${DIR}/work/${ENTRY}l.dat)
run(dd if=${LIBRARY} of=${dat} iflag=skip_bytes,count_bytes skip=${offset} count=${size} status=none)

# Everything but ITEMS out.
run(${ICUPKG} -l ${dat})
string(REGEX MATCHALL "[^\n]+" all "${run_output}")
set(remove "")
foreach(item IN LISTS all)
  if(NOT item IN_LIST ITEMS)
    string(APPEND remove "${item}\n")
  endif()
endforeach()
foreach(item IN LISTS ITEMS)
  if(NOT item IN_LIST all)
    message(FATAL_ERROR "ICU's data holds no item ${item}")
  endif()
endforeach()
file(WRITE ${DIR}/work/remove.lst "${remove}")
run(${ICUPKG} -r ${DIR}/work/remove.lst ${dat} ${DIR}/work/trimmed.dat)
run(${GENCCODE} -q -e ${ENTRY} -a gcc -d ${DIR}/work ${DIR}/work/trimmed.dat)
file(RENAME ${DIR}/work/trimmed_dat.S ${DIR}/trimmed_dat.S)
