# Script mode (cmake -P), run at install time for one installed binary:
# strips the installed copy of its debug information and links it to the
# debug file the build split off (a .gnu_debuglink with the file's name and
# checksum), or installs that debug file where debuggers look for it.
#
#   -DACTION=strip   -DBINARY=<installed file> [-DDEBUG_FILE=<build tree .debug>]
#                    (without a debug file: only stripped, as a delivered SDK's libraries)
#   -DACTION=install -DDEBUG_FILE=<build tree .debug> -DDESTINATION=<debug root>
#                    -DBINARY_DIR=<installed directory of the binary, for PE files>
#                    (both without DESTDIR, which file(INSTALL) puts in front)
#   -DOBJCOPY=<objcopy> -DSTRIP=<strip> -DREADELF=<readelf> (ELF only)
#
# ELF debug files go to DESTINATION/.build-id/xx/yyyy.debug (found by the
# binary's build id, as gdb and debuginfod look for them); PE files have no
# build id and their debug files go to .debug/ beside the binary.

if(ACTION STREQUAL "strip")
  execute_process(COMMAND ${STRIP} --strip-unneeded --remove-section=.comment ${BINARY} RESULT_VARIABLE _rc)
  if(_rc EQUAL 0 AND DEBUG_FILE)
    execute_process(COMMAND ${OBJCOPY} --add-gnu-debuglink=${DEBUG_FILE} ${BINARY} RESULT_VARIABLE _rc)
  endif()
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cannot strip ${BINARY} (${_rc})")
  endif()
  return()
endif()

if(NOT ACTION STREQUAL "install")
  message(FATAL_ERROR "debug_files.cmake: ACTION strip or install, not '${ACTION}'")
endif()
get_filename_component(_name ${DEBUG_FILE} NAME)
if(READELF)
  execute_process(COMMAND ${READELF} -n ${DEBUG_FILE} OUTPUT_VARIABLE _notes RESULT_VARIABLE _rc ERROR_QUIET)
  if(NOT _rc EQUAL 0 OR NOT _notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${DEBUG_FILE} carries no build id")
  endif()
  file(INSTALL ${DEBUG_FILE} DESTINATION ${DESTINATION}/.build-id/${CMAKE_MATCH_1}
       RENAME ${CMAKE_MATCH_2}.debug PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
else()
  file(INSTALL ${DEBUG_FILE} DESTINATION ${BINARY_DIR}/.debug
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
