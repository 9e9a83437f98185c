# cmake -DOURS=FILE -DRUNTIME=DIR -DOUT=FILE -P Copyright.cmake
# Writes the package's copyright file: OURS, then, when RUNTIME names the
# disc runtime, the copyright file of each package it bundles files from.
file(READ ${OURS} text)
if(RUNTIME)
  file(GLOB licences ${RUNTIME}/.rvt/licences/*.copyright ${RUNTIME}/.rvt/fonts/*.copyright)
  list(SORT licences)
  if(licences)
    string(APPEND text "\nThe launcher's disc runtime, installed in the package's rvt/disc-runtime\n"
                       "folder, bundles files from the Debian packages below. Their copyright\n"
                       "files follow, each under its source package's name.\n")
  endif()
  foreach(licence IN LISTS licences)
    get_filename_component(name ${licence} NAME_WE)
    file(READ ${licence} body)
    string(APPEND text "\n==> ${name} <==\n\n${body}")
  endforeach()
endif()
file(WRITE ${OUT}.tmp "${text}")
file(RENAME ${OUT}.tmp ${OUT})
