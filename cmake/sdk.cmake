# The Toria network SDK the plugin is built against, as the target
# `trnetsdk`:
#
#  - by default the stand-in of sdk/ (client API, simulated devices and
#    their control API trsim.h), built here;
#  - with VEXIO_SDK_ROOT=DIR, an SDK delivered as a directory: headers in
#    DIR/include (trnetsdk.h, trplay.h; no trsim.h needed), libraries in
#    DIR/lib (libtrnetsdk.so and what it brings; on Windows trnetsdk.dll,
#    in DIR/lib or DIR/bin, with its import library in DIR/lib). Nothing of
#    sdk/ is built or linked. Every shared library of the delivery is copied
#    beside the module in the build tree and installed with it.
#
# VEXIO_SDK_LIBRARIES names the libraries the plugin links from the
# delivery (default trnetsdk).
#
# Sets VEXIO_DELIVERED_SDK (ON/OFF), VEXIO_SDK_INCLUDE_DIR,
# VEXIO_SDK_MAIN_TARGET (the target of the library file trnetsdk itself)
# and VEXIO_SDK_RUNTIME_FILES (the delivered files installed beside the
# module).

set(VEXIO_SDK_ROOT "" CACHE PATH
  "Build against the Toria SDK delivered in this directory (DIR/include, DIR/lib) instead of the stand-in of sdk/")
set(VEXIO_SDK_LIBRARIES "trnetsdk" CACHE STRING "Libraries of the delivered SDK that the plugin links (VEXIO_SDK_ROOT)")

set(VEXIO_SDK_RUNTIME_FILES "")
if(NOT VEXIO_SDK_ROOT)
  set(VEXIO_DELIVERED_SDK OFF)
  set(VEXIO_SDK_INCLUDE_DIR ${PROJECT_SOURCE_DIR}/sdk/include)
  set(VEXIO_SDK_MAIN_TARGET trnetsdk)
  add_subdirectory(sdk)
  return()
endif()

set(VEXIO_DELIVERED_SDK ON)
get_filename_component(_root "${VEXIO_SDK_ROOT}" ABSOLUTE BASE_DIR ${CMAKE_BINARY_DIR})
if(VEXIO_FUZZ)
  message(FATAL_ERROR "VEXIO_FUZZ links the stand-in SDK's own sources: leave VEXIO_SDK_ROOT empty")
endif()
if(NOT EXISTS ${_root}/include/trnetsdk.h)
  message(FATAL_ERROR "VEXIO_SDK_ROOT=${VEXIO_SDK_ROOT}: no include/trnetsdk.h there")
endif()
set(VEXIO_SDK_INCLUDE_DIR ${_root}/include)
# Another delivery: forget the files found in the one before.
if(DEFINED CACHE{VEXIO_SDK_ROOT_FOUND} AND NOT VEXIO_SDK_ROOT_FOUND STREQUAL _root)
  foreach(_name ${VEXIO_SDK_LIBRARIES})
    string(MAKE_C_IDENTIFIER "${_name}" _id)
    unset(VEXIO_SDK_LIB_${_id} CACHE)
    unset(VEXIO_SDK_DLL_${_id} CACHE)
  endforeach()
endif()
set(VEXIO_SDK_ROOT_FOUND "${_root}" CACHE INTERNAL "The delivery the SDK files were found in")

# The delivered SDK's headers come first, whatever else a target includes.
add_library(trnetsdk INTERFACE)
target_include_directories(trnetsdk SYSTEM INTERFACE ${VEXIO_SDK_INCLUDE_DIR})
foreach(_name ${VEXIO_SDK_LIBRARIES})
  string(MAKE_C_IDENTIFIER "${_name}" _id)
  set(_target vexio_sdk_${_id})
  # The delivery's own directories only, never re-rooted (cross builds)
  # nor the build machine's.
  find_library(VEXIO_SDK_LIB_${_id} NAMES ${_name} PATHS ${_root}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT VEXIO_SDK_LIB_${_id})
    message(FATAL_ERROR "VEXIO_SDK_ROOT=${VEXIO_SDK_ROOT}: no library ${_name} in lib/")
  endif()
  add_library(${_target} SHARED IMPORTED GLOBAL)
  if(WIN32)
    find_file(VEXIO_SDK_DLL_${_id} NAMES ${_name}.dll lib${_name}.dll PATHS ${_root}/lib ${_root}/bin
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT VEXIO_SDK_DLL_${_id})
      message(FATAL_ERROR "VEXIO_SDK_ROOT=${VEXIO_SDK_ROOT}: no ${_name}.dll in lib/ or bin/")
    endif()
    set_target_properties(${_target} PROPERTIES IMPORTED_LOCATION ${VEXIO_SDK_DLL_${_id}}
                                                IMPORTED_IMPLIB ${VEXIO_SDK_LIB_${_id}})
  else()
    set_target_properties(${_target} PROPERTIES IMPORTED_LOCATION ${VEXIO_SDK_LIB_${_id}})
  endif()
  target_link_libraries(trnetsdk INTERFACE ${_target})
endforeach()
# The library file the plugin's SDK is loaded from, for the programs that
# look it up at run time (the first of VEXIO_SDK_LIBRARIES).
list(GET VEXIO_SDK_LIBRARIES 0 _first)
string(MAKE_C_IDENTIFIER "${_first}" _first)
set(VEXIO_SDK_MAIN_TARGET vexio_sdk_${_first})

# Every shared library of the delivery, symbolic links kept as links.
if(WIN32)
  file(GLOB _files ${_root}/lib/*.dll ${_root}/bin/*.dll)
else()
  file(GLOB _files ${_root}/lib/*.so ${_root}/lib/*.so.*)
endif()
list(SORT _files)
set(_copies "")
foreach(_file ${_files})
  get_filename_component(_name ${_file} NAME)
  set(_copy ${VEXIO_OUT_DIR}/${_name})
  if(IS_SYMLINK ${_file})
    file(READ_SYMLINK ${_file} _link)
    add_custom_command(OUTPUT ${_copy} COMMAND ${CMAKE_COMMAND} -E create_symlink ${_link} ${_copy}
                       DEPENDS ${_file} COMMENT "Linking ${_name} of the delivered SDK" VERBATIM)
  else()
    add_custom_command(OUTPUT ${_copy} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_file} ${_copy}
                       DEPENDS ${_file} COMMENT "Copying ${_name} of the delivered SDK" VERBATIM)
  endif()
  list(APPEND _copies ${_copy})
endforeach()
add_custom_target(vexio_sdk_copies ALL DEPENDS ${_copies})
set(VEXIO_SDK_RUNTIME_FILES ${_files})

message(STATUS "vexio: the delivered SDK in ${_root} (${VEXIO_SDK_LIBRARIES}); the stand-in SDK is not built. "
  "Left out because they need the stand-in's control API (trsim.h): the unit, SDK, exit and fault tests, "
  "the host-door tests that load a fleet, the probe's demo test, the benchmarks and vexio-devsim")
