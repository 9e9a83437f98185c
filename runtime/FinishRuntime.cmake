# cmake -DBUILD_DIR= -DCOMPONENT= -DCONFIG= -DSTAGE= -DOUT= -DPATCHELF= -DSTRIP=
#       [-DDPKG_QUERY=] [-DFONT_PACKAGES=] [-DREAD_IN_PART=] -P FinishRuntime.cmake
# Runs the runtime's install rules into STAGE, makes the result fit for any
# disc and puts it in OUT:
# - every library is a real file named by its soname (discs may carry no
#   symbolic links), and a library both sets need stays in lib/ only;
# - debug information is stripped;
# - every ELF file finds its neighbours through a $ORIGIN-relative RUNPATH;
# - each bundled package's copyright file goes along (licences/), the fonts'
#   next to the fonts.

cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " cmd "${ARGN}")
    message(FATAL_ERROR "${cmd} failed (${rc}): ${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${STAGE})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component ${COMPONENT} --prefix ${STAGE} --config ${CONFIG}
  RESULT_VARIABLE rc OUTPUT_FILE ${STAGE}.log ERROR_FILE ${STAGE}.log)
if(NOT rc EQUAL 0)
  file(READ ${STAGE}.log log)
  message(FATAL_ERROR "collecting the disc runtime failed:\n${log}")
endif()

set(rt ${STAGE}/.rvt)

# Real files under their sonames; the symbolic links go.
foreach(dir lib fallback)
  file(GLOB names LIST_DIRECTORIES false RELATIVE ${rt}/${dir} ${rt}/${dir}/*)
  foreach(name IN LISTS names)
    if(IS_SYMLINK ${rt}/${dir}/${name})
      continue()
    endif()
    execute_process(COMMAND ${PATCHELF} --print-soname ${rt}/${dir}/${name}
                    OUTPUT_VARIABLE soname OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(soname AND NOT soname STREQUAL name)
      file(REMOVE ${rt}/${dir}/${soname})
      file(RENAME ${rt}/${dir}/${name} ${rt}/${dir}/${soname})
    endif()
  endforeach()
  file(GLOB names LIST_DIRECTORIES false ${rt}/${dir}/*)
  foreach(path IN LISTS names)
    if(IS_SYMLINK ${path})
      file(REMOVE ${path})
    endif()
  endforeach()
endforeach()

# A library the launcher itself needs is loaded from lib/ in any case.
file(GLOB names LIST_DIRECTORIES false RELATIVE ${rt}/fallback ${rt}/fallback/*)
foreach(name IN LISTS names)
  if(EXISTS ${rt}/lib/${name})
    file(REMOVE ${rt}/fallback/${name})
  endif()
endforeach()

# Strip, then give each ELF file its search path relative to itself.
file(GLOB libs LIST_DIRECTORIES false ${rt}/lib/* ${rt}/fallback/*)
file(GLOB plugins LIST_DIRECTORIES false ${rt}/plugins/*/*)
set(start ${STAGE}/RVTLauncher)
run(${STRIP} --strip-unneeded --remove-section=.comment ${libs} ${plugins})
run(${STRIP} --strip-all --remove-section=.comment ${start})
foreach(path IN LISTS libs plugins)
  get_filename_component(dir ${path} DIRECTORY)
  get_filename_component(dir ${dir} NAME)
  if(path IN_LIST plugins)
    set(runpath "$ORIGIN/../../lib")
  elseif(dir STREQUAL "fallback")
    set(runpath "$ORIGIN:$ORIGIN/../lib")
  else()
    set(runpath "$ORIGIN")
  endif()
  run(${PATCHELF} --set-rpath ${runpath} ${path})
  file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
run(${PATCHELF} --remove-rpath ${start})

# Licences: the copyright file of every Debian package a file came from.
if(DPKG_QUERY)
  file(MAKE_DIRECTORY ${rt}/licences)
  set(patterns "")
  foreach(path IN LISTS libs plugins)
    get_filename_component(name ${path} NAME)
    if(NOT name STREQUAL "libRVTLauncher.so")
      list(APPEND patterns "*/${name}")
    endif()
  endforeach()
  execute_process(COMMAND ${DPKG_QUERY} --search ${patterns} OUTPUT_VARIABLE found ERROR_QUIET)
  string(REGEX MATCHALL "(^|\n)[^:\n]+" owners "${found}")
  set(packages "")
  foreach(owner IN LISTS owners)
    string(STRIP "${owner}" owner)
    string(REGEX REPLACE "[,].*" "" owner "${owner}")
    list(APPEND packages ${owner})
  endforeach()
  list(REMOVE_DUPLICATES packages)
  # One copyright file per source package (Qt's libraries share one).
  execute_process(COMMAND ${DPKG_QUERY} --show "--showformat=\${package} \${source:Package}\n" ${packages}
                  OUTPUT_VARIABLE sources ERROR_QUIET)
  string(REGEX MATCHALL "[^\n]+" sources "${sources}")
  foreach(line IN LISTS sources)
    separate_arguments(line)
    list(GET line 0 package)
    list(GET line 1 source)
    if(EXISTS /usr/share/doc/${package}/copyright AND NOT EXISTS ${rt}/licences/${source}.copyright)
      file(COPY_FILE /usr/share/doc/${package}/copyright ${rt}/licences/${source}.copyright)
    endif()
  endforeach()
  foreach(package IN LISTS FONT_PACKAGES)
    if(EXISTS /usr/share/doc/${package}/copyright)
      file(COPY_FILE /usr/share/doc/${package}/copyright ${rt}/fonts/${package}.copyright)
    else()
      message(FATAL_ERROR "the licence of ${package} (/usr/share/doc/${package}/copyright) is missing")
    endif()
  endforeach()
endif()

# The files every start reads, in the order the start program reads them
# ahead and rvt-disc lays them out on an image: the launcher and the
# libraries it loads, the plugins it loads at start, the title's font.
file(GLOB start_files LIST_DIRECTORIES false RELATIVE ${rt}
     ${rt}/lib/* ${rt}/plugins/platforms/* ${rt}/plugins/platforminputcontexts/* ${rt}/fonts/ComicNeue-*)
list(SORT start_files)
list(FILTER start_files EXCLUDE REGEX "${READ_IN_PART}")
list(REMOVE_ITEM start_files lib/libRVTLauncher.so)
list(PREPEND start_files lib/libRVTLauncher.so)
list(JOIN start_files "\n" start_list)
file(WRITE ${rt}/start-files "${start_list}\n")

file(REMOVE_RECURSE ${OUT})
get_filename_component(parent ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${parent})
file(RENAME ${STAGE} ${OUT})
