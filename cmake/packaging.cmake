# Packages of the install components (cmake/install.cmake), made by CPack
# (`bash scripts/run.sh package` makes them all into build/packages/):
#
#   Linux    Debian packages: vexio-plugin (plugin), vexio-plugin-dev (dev,
#            architecture all), vexio-plugin-tools (tools) and
#            vexio-plugin-dbg (debug); their dependencies on the system's
#            libraries computed by dpkg-shlibdeps, among themselves from the
#            component dependencies
#   Windows  one zip of the plugin, dev and tools components

set(VEXIO_PACKAGE_MAINTAINER "vexio-plugin maintainers <vexio-plugin@example.com>" CACHE STRING
  "Maintainer named in the packages")

set(CPACK_PACKAGE_NAME vexio-plugin)
set(CPACK_PACKAGE_VENDOR "vexio-plugin")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Toria device-access plugin for video gateway hosts")
set(CPACK_PACKAGE_CONTACT "${VEXIO_PACKAGE_MAINTAINER}")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES OFF)  # the install strips, keeping the debug information apart
set(CPACK_VERBATIM_VARIABLES ON)

set(CPACK_COMPONENT_PLUGIN_DISPLAY_NAME "Plugin")
set(CPACK_COMPONENT_PLUGIN_DESCRIPTION
"Toria device-access plugin for video gateway hosts
The module vexio_plugin that a video gateway host loads to reach Toria network
video devices (DVRs, NVRs and IP cameras): live video, recordings and
playback, PTZ, configuration, events and status, through the Toria network
SDK installed beside it, with its settings files.")
set(CPACK_COMPONENT_DEV_DISPLAY_NAME "Development files")
set(CPACK_COMPONENT_DEV_DESCRIPTION
"Host interface of the Toria device-access plugin (headers)
The headers through which a host loads and drives vexio_plugin (entry points,
callbacks, fixed-layout records and named command numbers), with a CMake
package config (find_package(vexio CONFIG), target vexio::headers) and a
pkg-config file.")
set(CPACK_COMPONENT_TOOLS_DISPLAY_NAME "Tools")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
"Tools for the Toria device-access plugin
vexio-probe, a small host that loads vexio_plugin and drives it from the
command line (device facts, live video, records, events, PTZ, configuration,
status, and a check of an SDK library), and vexio-devsim, the simulated
devices of the stand-in SDK served over TCP.")
set(CPACK_COMPONENT_TOOLS_DEPENDS plugin)
set(CPACK_COMPONENT_DEBUG_DISPLAY_NAME "Debug information")
set(CPACK_COMPONENT_DEBUG_DESCRIPTION
"Debug information of the Toria device-access plugin
The debug information split off the plugin's module, its stand-in SDK and the
tools, found by their build ids.")
set(CPACK_COMPONENT_DEBUG_DEPENDS plugin)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)  # vexio-plugin-<version>-win64/
  set(CPACK_COMPONENTS_ALL plugin dev tools)
  set(CPACK_PACKAGE_FILE_NAME "vexio-plugin-${PROJECT_VERSION}-win64")
  set(CPACK_ARCHIVE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL plugin dev tools debug)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VEXIO_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PLUGIN_PACKAGE_NAME vexio-plugin)
  set(CPACK_DEBIAN_PLUGIN_PACKAGE_SECTION video)
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME vexio-plugin-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vexio-plugin-tools)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_DEBUG_PACKAGE_NAME vexio-plugin-dbg)
  set(CPACK_DEBIAN_DEBUG_PACKAGE_SECTION debug)
  # Each package's synopsis is the first line of its component's
  # description: no summary of the whole to put in front of it.
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
  # The module finds its SDK beside it ($ORIGIN); dpkg-shlibdeps is told
  # where that is in the package.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${VEXIO_INSTALL_PLUGINDIR}")

  # Every Debian package carries its copyright file and its changelog in
  # /usr/share/doc/<package>/.
  string(TIMESTAMP _date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  foreach(_component plugin dev tools debug)
    string(TOUPPER ${_component} _upper)
    set(_package ${CPACK_DEBIAN_${_upper}_PACKAGE_NAME})
    set(_dir ${CMAKE_BINARY_DIR}/debian-doc/${_package})
    file(MAKE_DIRECTORY ${_dir})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/debian-copyright.in ${_dir}/copyright @ONLY)
    file(WRITE ${_dir}/changelog
"${_package} (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}: see CHANGELOG.md of vexio-plugin.

 -- ${VEXIO_PACKAGE_MAINTAINER}  ${_date}
")
    execute_process(COMMAND gzip -9nf ${_dir}/changelog RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "gzip failed on ${_dir}/changelog")
    endif()
    install(FILES ${_dir}/copyright ${_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package}
            COMPONENT ${_component})
  endforeach()
endif()

include(CPack)
