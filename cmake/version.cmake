# The project's one version (project() in the top CMakeLists.txt) as the
# programs, the libraries and the packages see it.
#
#   vexio_version         INTERFACE target: the compile definition
#                         VEXIO_VERSION="<major>.<minor>.<patch>.<tweak>"
#   vexio_version_resource(target DESCRIPTION)
#                         on Windows, a VERSIONINFO resource in the binary
#                         (file and product version, product name,
#                         description, original file name)

add_library(vexio_version INTERFACE)
target_compile_definitions(vexio_version INTERFACE VEXIO_VERSION="${PROJECT_VERSION}")

set(VEXIO_PRODUCT_NAME "vexio-plugin")

if(WIN32)
  enable_language(RC)
endif()

function(vexio_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  set(VEXIO_RC_DESCRIPTION "${description}")
  set(VEXIO_RC_FILE_NAME "$<TARGET_FILE_NAME:${target}>")
  foreach(_part MAJOR MINOR PATCH TWEAK)
    set(VEXIO_RC_${_part} "${PROJECT_VERSION_${_part}}")
    if(VEXIO_RC_${_part} STREQUAL "")
      set(VEXIO_RC_${_part} 0)
    endif()
  endforeach()
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    set(VEXIO_RC_FILE_TYPE VFT_APP)
  else()
    set(VEXIO_RC_FILE_TYPE VFT_DLL)
  endif()
  set(_configured ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc.in)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${_configured} @ONLY)
  # The file name is a generator expression: the final file is written at
  # generation time.
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc INPUT ${_configured})
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
endfunction()
