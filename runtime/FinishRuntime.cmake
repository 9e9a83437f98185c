# cmake -DBUILD_DIR= -DCOMPONENT= -DCONFIG= -DSTAGE= -DOUT= -DPATCHELF= -DSTRIP=
#       -DREADELF= -DMAKE_PACK= -DPACK_CACHE= -DICUDATA= -DPLUGINS= -DFALLBACK_GROUPS=
#       -DGLIBC_FLOOR= -DGLIBCXX_FLOOR= [-DDPKG_QUERY=] [-DFONT_PACKAGES=] -P FinishRuntime.cmake
# Runs the runtime's install rules into STAGE, makes the result fit for any
# disc and puts it in OUT:
# - every library is a real file named by its soname (discs may carry no
#   symbolic links), and a library both sets need stays in lib/ only;
# - ICU's data library is the trimmed one;
# - debug information is stripped;
# - every ELF file finds its neighbours through a $ORIGIN-relative RUNPATH;
# - nothing needs a newer C or C++ library than GLIBC_FLOOR and GLIBCXX_FLOOR;
# - each bundled package's copyright file goes along (licences/), the fonts'
#   next to the fonts;
# - the libraries every start loads go into start.pack, in load order; the
#   plugins and what only they need are listed in plugins.list.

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

# ICU's data, trimmed to what the launcher uses.
get_filename_component(icu_name ${ICUDATA} NAME)
if(NOT EXISTS ${rt}/lib/${icu_name})
  message(FATAL_ERROR "the runtime holds no ${icu_name} to trim")
endif()
file(COPY_FILE ${ICUDATA} ${rt}/lib/${icu_name})

# Strip, then give each ELF file its search path relative to itself.
file(GLOB libs LIST_DIRECTORIES false ${rt}/lib/* ${rt}/fallback/*)
file(GLOB plugins LIST_DIRECTORIES false ${rt}/plugins/*/*)
set(start ${STAGE}/RVTLauncher)
set(message ${rt}/rvt-message)
run(${STRIP} --strip-unneeded --remove-section=.comment ${libs} ${plugins})
run(${STRIP} --strip-all --remove-section=.comment ${start} ${message})
# The plugins keep theirs (none): the launcher loads what they need before
# them, and patchelf would move the note that holds a plugin's metadata away
# from where its code looks for it.
foreach(path IN LISTS libs)
  get_filename_component(dir ${path} DIRECTORY)
  get_filename_component(dir ${dir} NAME)
  if(dir STREQUAL "fallback")
    set(runpath "$ORIGIN:$ORIGIN/../lib")
  else()
    set(runpath "$ORIGIN")
  endif()
  run(${PATCHELF} --set-rpath ${runpath} ${path})
endforeach()
foreach(path IN LISTS libs plugins)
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
  # The message program links these statically.
  foreach(package libc6 libxcb1 libxau6 libxdmcp6)
    execute_process(COMMAND ${DPKG_QUERY} --show "--showformat=\${source:Package}" ${package}
                    OUTPUT_VARIABLE source ERROR_QUIET)
    if(source AND EXISTS /usr/share/doc/${package}/copyright AND NOT EXISTS ${rt}/licences/${source}.copyright)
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

# Nothing may need a newer C or C++ library than the floors, which the
# message on older systems names.
function(version_floor_check)
  set(worst_c "0.0")
  set(worst_cxx "0.0.0")
  foreach(path IN LISTS libs plugins start)
    run(${READELF} -W -V ${path})
    string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" c "${run_output}")
    string(REGEX MATCHALL "Name: GLIBCXX_[0-9.]+" cxx "${run_output}")
    foreach(v IN LISTS c)
      string(REGEX REPLACE "Name: GLIBC_" "" v "${v}")
      if(v VERSION_GREATER worst_c)
        set(worst_c ${v})
        set(worst_c_file ${path})
      endif()
    endforeach()
    foreach(v IN LISTS cxx)
      string(REGEX REPLACE "Name: GLIBCXX_" "" v "${v}")
      if(v VERSION_GREATER worst_cxx)
        set(worst_cxx ${v})
        set(worst_cxx_file ${path})
      endif()
    endforeach()
  endforeach()
  if(worst_c VERSION_GREATER GLIBC_FLOOR OR worst_cxx VERSION_GREATER GLIBCXX_FLOOR)
    message(FATAL_ERROR "the runtime needs GNU C library ${worst_c} (${worst_c_file}) and GLIBCXX "
                        "${worst_cxx} (${worst_cxx_file}); raise the floors and the systems named in Bundle.cmake")
  endif()
endfunction()
version_floor_check()

# ---- the start pack and the plugin list ----
# The libraries each library needs.
file(GLOB lib_names LIST_DIRECTORIES false RELATIVE ${rt}/lib ${rt}/lib/*)
file(GLOB fallback_names LIST_DIRECTORIES false RELATIVE ${rt}/fallback ${rt}/fallback/*)
foreach(path IN LISTS libs plugins)
  run(${PATCHELF} --print-needed ${path})
  string(REGEX MATCHALL "[^\n]+" needed "${run_output}")
  get_filename_component(name ${path} NAME)
  set(needs_${name} ${needed})
endforeach()
# Which fallback group a fallback library belongs to (by the group's number),
# also for what only the group's libraries need.
set(g 0)
foreach(group IN LISTS FALLBACK_GROUPS)
  separate_arguments(members UNIX_COMMAND "${group}")
  set(group_${g} "${group}")
  set(pending ${members})
  while(pending)
    list(POP_FRONT pending name)
    if(DEFINED group_of_${name} OR NOT name IN_LIST fallback_names)
      continue()
    endif()
    set(group_of_${name} ${g})
    list(APPEND pending ${needs_${name}})
  endwhile()
  math(EXPR g "${g} + 1")
endforeach()

# Depth first, dependencies before what needs them: "lib NAME" entries for
# libraries in lib/, "group N" for the fallback groups. The order and what
# was visited are global properties (a function's variables would not
# outlive its call).
function(visit name)
  get_property(seen GLOBAL PROPERTY rvt_visited)
  if(name IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY rvt_visited ${name})
  if(DEFINED group_of_${name})
    set(node "group ${group_of_${name}}")
    get_property(order GLOBAL PROPERTY rvt_order)
    if(node IN_LIST order)
      return()
    endif()
    # A group's disc copies may need libraries of lib/ (the group comes after them).
    foreach(member IN LISTS fallback_names)
      if("${group_of_${member}}" STREQUAL "${group_of_${name}}")
        foreach(dep IN LISTS needs_${member})
          if(dep IN_LIST lib_names)
            visit(${dep})
          endif()
        endforeach()
      endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY rvt_order "${node}")
  elseif(name IN_LIST lib_names)
    foreach(dep IN LISTS needs_${name})
      visit(${dep})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY rvt_order "lib ${name}")
  endif()
endfunction()

# Every start: the launcher and the plugins loaded with any platform or with X11.
set(pack_roots libRVTLauncher.so)
set(manifest "")
foreach(entry IN LISTS PLUGINS)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 when)
  list(GET entry 1 file)
  get_filename_component(name ${file} NAME)
  if(when STREQUAL "always" OR when STREQUAL "xcb")
    list(APPEND pack_roots ${needs_${name}})
  endif()
endforeach()
foreach(root IN LISTS pack_roots)
  visit(${root})
endforeach()
get_property(order GLOBAL PROPERTY rvt_order)
list(REMOVE_ITEM order "lib libRVTLauncher.so")
list(APPEND order "lib libRVTLauncher.so")
set(pack_args "")
set(packed "")
foreach(node IN LISTS order)
  if(node MATCHES "^lib (.*)")
    list(APPEND pack_args "lib:${rt}/lib/${CMAKE_MATCH_1}")
    list(APPEND packed ${CMAKE_MATCH_1})
  elseif(node MATCHES "^group (.*)")
    list(APPEND pack_args "group:${group_${CMAKE_MATCH_1}}")
  endif()
endforeach()
# A packed library is loaded from memory, where it has no folder: whatever it
# needs must be packed, a fallback group or the host's.
foreach(name IN LISTS packed)
  foreach(dep IN LISTS needs_${name})
    if(dep IN_LIST lib_names AND NOT dep IN_LIST packed)
      message(FATAL_ERROR "${name} needs ${dep}, which is not packed")
    endif()
  endforeach()
endforeach()
file(MAKE_DIRECTORY ${PACK_CACHE})
run(${MAKE_PACK} ${rt}/start.pack ${PACK_CACHE} ${pack_args})
foreach(name IN LISTS packed)
  file(REMOVE ${rt}/lib/${name})
endforeach()

# The plugin list: per plugin, the libraries of lib/ it needs that are not
# packed, dependencies first, then the plugin; "WHEN PATH" relative to .rvt.
set(manifest "")
foreach(entry IN LISTS PLUGINS)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 when)
  list(GET entry 1 file)
  get_filename_component(name ${file} NAME)
  set_property(GLOBAL PROPERTY rvt_order "")
  foreach(dep IN LISTS needs_${name})
    visit(${dep})
  endforeach()
  get_property(order GLOBAL PROPERTY rvt_order)
  foreach(node IN LISTS order)
    if(node MATCHES "^lib (.*)")
      string(APPEND manifest "${when} lib/${CMAKE_MATCH_1}\n")
    elseif(node MATCHES "^group")
      message(FATAL_ERROR "the plugin ${file} needs a fallback library that no start loads")
    endif()
  endforeach()
  string(APPEND manifest "${when} plugins/${file}\n")
endforeach()
file(WRITE ${rt}/plugins.list "${manifest}")

# The files a start reads after the pack, in the order it reads them and
# rvt-disc lays them out on an image: the plugin list, the plugins loaded
# with X11, the title's font.
set(start_files plugins.list)
foreach(entry IN LISTS PLUGINS)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 when)
  list(GET entry 1 file)
  if(when STREQUAL "always" OR when STREQUAL "xcb")
    list(APPEND start_files plugins/${file})
  endif()
endforeach()
file(GLOB fonts LIST_DIRECTORIES false RELATIVE ${rt} ${rt}/fonts/ComicNeue-*.otf)
list(SORT fonts)
list(APPEND start_files ${fonts})
list(JOIN start_files "\n" start_list)
file(WRITE ${rt}/start-files "${start_list}\n")

file(REMOVE_RECURSE ${OUT})
get_filename_component(parent ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${parent})
file(RENAME ${STAGE} ${OUT})
