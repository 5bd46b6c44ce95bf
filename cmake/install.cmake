# What `cmake --install` puts where (GNUInstallDirs), in components that
# the packages (cmake/packaging.cmake) are made of:
#
#   plugin  the module, the SDK beside it (the stand-in's libtrnetsdk.so, or
#           every library of a delivered SDK), the settings files, README,
#           CHANGELOG and the HTML reference when it was built
#   dev     the host headers, the CMake package config (vexio::headers) and
#           the pkg-config file
#   tools   vexio-probe and vexio-devsim, and the sample fleet of the probe's demo
#   debug   the debug information split off the installed binaries
#   sdk-drop  (only when asked for by name) the stand-in SDK as an SDK is
#           delivered: public headers without trsim.h and the library, in
#           include/ and lib/, for building against with VEXIO_SDK_ROOT
#
# The module reads vexio_plugin_config.xml from its own directory and
# conf/drv_config_item.xml from two directories above it, so they are one
# tree under VEXIO_INSTALL_ROOTDIR:
#
#   <root>/plugins/toria/vexio_plugin.so  (.dll), libtrnetsdk.so, vexio_plugin_config.xml
#   <root>/conf/drv_config_item.xml, sim-fleet.json
#
# <root> is lib/vexio on Linux and the top of the tree on Windows, where the
# probe sits beside the DLLs (Windows finds a module's DLLs beside the
# program).

include(CMakePackageConfigHelpers)

# vexio_install_binary(target DESTINATION dir COMPONENT component): the
# target, stripped at install time; its debug information, split off by
# the build into debug-files/, goes to the debug component.
set(VEXIO_DEBUG_FILES_DIR ${CMAKE_BINARY_DIR}/debug-files)
function(vexio_install_binary target)
  cmake_parse_arguments(ARG "" "DESTINATION;COMPONENT" "" ${ARGN})
  install(TARGETS ${target} LIBRARY DESTINATION ${ARG_DESTINATION} COMPONENT ${ARG_COMPONENT}
                            RUNTIME DESTINATION ${ARG_DESTINATION} COMPONENT ${ARG_COMPONENT}
                            ARCHIVE DESTINATION lib COMPONENT sdk-drop EXCLUDE_FROM_ALL)
  if(NOT CMAKE_OBJCOPY OR NOT CMAKE_STRIP)
    return()
  endif()
  set(_debug ${VEXIO_DEBUG_FILES_DIR}/${target}.debug)
  add_custom_command(OUTPUT ${_debug}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VEXIO_DEBUG_FILES_DIR}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${_debug}
    DEPENDS ${target} COMMENT "Splitting the debug information off ${target}" VERBATIM)
  set_property(GLOBAL APPEND PROPERTY VEXIO_DEBUG_FILES ${_debug})
  set(_installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ARG_DESTINATION}/$<TARGET_FILE_NAME:${target}>")
  install(CODE "execute_process(COMMAND \${CMAKE_COMMAND} -DACTION=strip \"-DBINARY=${_installed}\"
      \"-DDEBUG_FILE=${_debug}\" \"-DOBJCOPY=${CMAKE_OBJCOPY}\" \"-DSTRIP=${CMAKE_STRIP}\"
      -P \"${PROJECT_SOURCE_DIR}/cmake/debug_files.cmake\" COMMAND_ERROR_IS_FATAL ANY)"
    COMPONENT ${ARG_COMPONENT})
  if(WIN32)
    set(_readelf "")
  else()
    set(_readelf "${CMAKE_READELF}")
  endif()
  install(CODE "execute_process(COMMAND \${CMAKE_COMMAND} -DACTION=install \"-DDEBUG_FILE=${_debug}\"
      \"-DDESTINATION=\${CMAKE_INSTALL_PREFIX}/${VEXIO_INSTALL_DEBUGDIR}\"
      \"-DBINARY_DIR=\${CMAKE_INSTALL_PREFIX}/${ARG_DESTINATION}\" \"-DREADELF=${_readelf}\"
      -P \"${PROJECT_SOURCE_DIR}/cmake/debug_files.cmake\" COMMAND_ERROR_IS_FATAL ANY)"
    COMPONENT debug)
endfunction()

# ---- plugin ----------------------------------------------------------------------
vexio_install_binary(vexio_plugin DESTINATION ${VEXIO_INSTALL_PLUGINDIR} COMPONENT plugin)
if(VEXIO_DELIVERED_SDK)
  # As delivered, but for the symbols and debug information that the
  # dynamic linker does not need (a package's binaries are stripped); the
  # Windows DLLs stay as they are.
  install(FILES ${VEXIO_SDK_RUNTIME_FILES} DESTINATION ${VEXIO_INSTALL_PLUGINDIR} COMPONENT plugin)
  if(NOT WIN32 AND CMAKE_STRIP)
    foreach(_file ${VEXIO_SDK_RUNTIME_FILES})
      if(IS_SYMLINK ${_file})
        continue()
      endif()
      get_filename_component(_name ${_file} NAME)
      install(CODE "execute_process(COMMAND \${CMAKE_COMMAND} -DACTION=strip
          \"-DBINARY=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VEXIO_INSTALL_PLUGINDIR}/${_name}\"
          \"-DSTRIP=${CMAKE_STRIP}\" -P \"${PROJECT_SOURCE_DIR}/cmake/debug_files.cmake\" COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT plugin)
    endforeach()
  endif()
else()
  vexio_install_binary(trnetsdk DESTINATION ${VEXIO_INSTALL_PLUGINDIR} COMPONENT plugin)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/conf/vexio_plugin_config.xml DESTINATION ${VEXIO_INSTALL_PLUGINDIR}
        COMPONENT plugin)
install(FILES ${PROJECT_SOURCE_DIR}/conf/drv_config_item.xml DESTINATION ${VEXIO_INSTALL_CONFDIR} COMPONENT plugin)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${VEXIO_INSTALL_DOCDIR}
        COMPONENT plugin)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/diagrams DESTINATION ${VEXIO_INSTALL_DOCDIR}/docs COMPONENT plugin
        FILES_MATCHING PATTERN "*.svg" PATTERN "*.png")
install(DIRECTORY ${VEXIO_REFERENCE_DIR}/ DESTINATION ${VEXIO_INSTALL_DOCDIR}/html COMPONENT plugin OPTIONAL)

# ---- tools -----------------------------------------------------------------------
vexio_install_binary(vexio-probe DESTINATION ${VEXIO_INSTALL_TOOLDIR} COMPONENT tools)
if(TARGET vexio-devsim)
  vexio_install_binary(vexio-devsim DESTINATION ${VEXIO_INSTALL_TOOLDIR} COMPONENT tools)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/conf/sim-fleet.json DESTINATION ${VEXIO_INSTALL_CONFDIR} COMPONENT tools)

get_property(_vexio_debug_files GLOBAL PROPERTY VEXIO_DEBUG_FILES)
add_custom_target(vexio_debug_files ALL DEPENDS ${_vexio_debug_files})

# ---- dev: headers, package config, pkg-config ------------------------------------------
add_library(vexio_headers INTERFACE)
add_library(vexio::headers ALIAS vexio_headers)
set_target_properties(vexio_headers PROPERTIES EXPORT_NAME headers)
target_include_directories(vexio_headers INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
                                                   $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS vexio_headers EXPORT vexioTargets COMPONENT dev)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/vexio DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
        FILES_MATCHING PATTERN "*.h")
# Headers only: the package config and the pkg-config file are the same
# for every architecture.
set(VEXIO_INSTALL_CMAKEDIR "${CMAKE_INSTALL_DATADIR}/cmake/vexio")
install(EXPORT vexioTargets NAMESPACE vexio:: DESTINATION ${VEXIO_INSTALL_CMAKEDIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vexioConfig.cmake.in
  ${CMAKE_BINARY_DIR}/vexioConfig.cmake INSTALL_DESTINATION ${VEXIO_INSTALL_CMAKEDIR}
  PATH_VARS VEXIO_INSTALL_PLUGINDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/vexioConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/vexioConfig.cmake ${CMAKE_BINARY_DIR}/vexioConfigVersion.cmake
        DESTINATION ${VEXIO_INSTALL_CMAKEDIR} COMPONENT dev)
file(RELATIVE_PATH VEXIO_PC_PREFIX_FROM_PCDIR /prefix/${CMAKE_INSTALL_DATADIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/vexio.pc.in ${CMAKE_BINARY_DIR}/vexio.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/vexio.pc DESTINATION ${CMAKE_INSTALL_DATADIR}/pkgconfig COMPONENT dev)

# ---- sdk-drop: the stand-in as an SDK is delivered ----------------------------------------
if(NOT VEXIO_DELIVERED_SDK)
  install(TARGETS trnetsdk LIBRARY DESTINATION lib COMPONENT sdk-drop EXCLUDE_FROM_ALL
                           RUNTIME DESTINATION lib COMPONENT sdk-drop EXCLUDE_FROM_ALL
                           ARCHIVE DESTINATION lib COMPONENT sdk-drop EXCLUDE_FROM_ALL)
  file(GLOB _vexio_sdk_headers ${PROJECT_SOURCE_DIR}/sdk/include/*.h)
  list(FILTER _vexio_sdk_headers EXCLUDE REGEX "/trsim\\.h$")
  install(FILES ${_vexio_sdk_headers} DESTINATION include COMPONENT sdk-drop EXCLUDE_FROM_ALL)
endif()
