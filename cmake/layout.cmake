# The installed layout (GNUInstallDirs), set before the targets so that the
# probe knows where an installed module is; cmake/install.cmake describes
# the tree.

if(WIN32)
  set(_default_root ".")
else()
  set(_default_root "${CMAKE_INSTALL_LIBDIR}/vexio")
endif()
set(VEXIO_INSTALL_ROOTDIR "${_default_root}" CACHE STRING
  "Installed tree of the plugin (plugins/toria/ and conf/), relative to the prefix")
if(VEXIO_INSTALL_ROOTDIR STREQUAL ".")
  set(VEXIO_INSTALL_PLUGINDIR "plugins/toria")
  set(VEXIO_INSTALL_CONFDIR "conf")
else()
  set(VEXIO_INSTALL_PLUGINDIR "${VEXIO_INSTALL_ROOTDIR}/plugins/toria")
  set(VEXIO_INSTALL_CONFDIR "${VEXIO_INSTALL_ROOTDIR}/conf")
endif()
if(WIN32)
  set(VEXIO_INSTALL_TOOLDIR "${VEXIO_INSTALL_PLUGINDIR}")
  set(VEXIO_INSTALL_DOCDIR "doc")
else()
  set(VEXIO_INSTALL_TOOLDIR "${CMAKE_INSTALL_BINDIR}")
  set(VEXIO_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/vexio-plugin")
endif()
set(VEXIO_INSTALL_DEBUGDIR "${CMAKE_INSTALL_LIBDIR}/debug")
# The HTML reference (bash scripts/run.sh docs), installed when it exists.
set(VEXIO_REFERENCE_DIR "${CMAKE_BINARY_DIR}/docs/html" CACHE PATH "HTML reference to install when it was built")

# Where the installed probe finds the module, relative to its own directory.
file(RELATIVE_PATH VEXIO_PROBE_PLUGIN_RELDIR /prefix/${VEXIO_INSTALL_TOOLDIR} /prefix/${VEXIO_INSTALL_PLUGINDIR})
if(VEXIO_PROBE_PLUGIN_RELDIR STREQUAL "")
  set(VEXIO_PROBE_PLUGIN_RELDIR ".")
endif()

