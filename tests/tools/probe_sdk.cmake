# Script mode, a ctest: vexio-probe against SDK libraries, run as a person
# runs it, its exit status and output read back.
#
#   -DPROBE=<vexio-probe> [-DEMULATOR=<wine>]
#   -DCASE=check   -DLIBRARY=<complete SDK> -DPARTIAL=<SDK without OMITTED> -DOMITTED=<name>
#                  -DENTRY_HEADER=<vexio_sdk_entry_points.h, the build's list>
#   -DCASE=nocontrol -DSTUB_DIR=<dir with an SDK library without control API>
#                  -DMODULE=<vexio_plugin> -DFLEET=<fleet file>

function(run_probe rc_out out_out err_out)
  execute_process(COMMAND ${EMULATOR} ${PROBE} ${ARGN} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  set(${rc_out} "${_rc}" PARENT_SCOPE)
  set(${out_out} "${_out}" PARENT_SCOPE)
  set(${err_out} "${_err}" PARENT_SCOPE)
endfunction()

# expect(TEXT condition...): fails the test with TEXT unless the condition holds.
function(expect text)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${text}")
  endif()
endfunction()

function(count_matches out regex text)
  string(REGEX MATCHALL "${regex}" _all "${text}")
  list(LENGTH _all _n)
  set(${out} ${_n} PARENT_SCOPE)
endfunction()

if(CASE STREQUAL "check")
  file(READ ${ENTRY_HEADER} _header)
  string(REGEX MATCH "#define VEXIO_SDK_ENTRY_POINT_COUNT ([0-9]+)" _ "${_header}")
  set(COUNT ${CMAKE_MATCH_1})
  # The complete library: every entry point present.
  run_probe(rc out err sdk-check ${LIBRARY})
  count_matches(present "\n  present  +[A-Za-z0-9_]+" "\n${out}")
  expect("sdk-check of ${LIBRARY} exited ${rc}:\n${out}${err}" rc EQUAL 0)
  expect("sdk-check listed ${present} present entry points, the build's list has ${COUNT}:\n${out}" present EQUAL COUNT)
  expect("no summary line:\n${out}" out MATCHES "${COUNT} of ${COUNT} entry points")
  # A library without one: that one, and only that one, missing.
  run_probe(rc out err sdk-check ${PARTIAL})
  count_matches(missing "\n  MISSING +[A-Za-z0-9_]+" "\n${out}")
  expect("sdk-check of a library without ${OMITTED} exited ${rc}:\n${out}${err}" rc EQUAL 1)
  expect("sdk-check named ${missing} missing entry points, not one:\n${out}" missing EQUAL 1)
  expect("sdk-check did not name ${OMITTED}:\n${out}" out MATCHES "\n  MISSING +${OMITTED}\n")
  expect("the summary does not name ${OMITTED}:\n${out}" out MATCHES "missing: ${OMITTED}\n")
  expect("the stub library has no control API:\n${out}" out MATCHES "control API of the stand-in SDK: none")
  # Bad usage, and a library that is not there.
  run_probe(rc out err sdk-check)
  expect("sdk-check without a library exited ${rc}" rc EQUAL 2)
  run_probe(rc out err sdk-check ${LIBRARY} extra)
  expect("sdk-check with two arguments exited ${rc}" rc EQUAL 2)
  run_probe(rc out err sdk-check ${PARTIAL}.absent)
  expect("sdk-check of a missing file exited ${rc}" rc EQUAL 1)
  expect("sdk-check of a missing file printed data:\n${out}" NOT out MATCHES ".")
elseif(CASE STREQUAL "nocontrol")
  # The module over an SDK without control API, the probe beside them (on
  # Windows a module's DLLs are found beside the program).
  get_filename_component(_module_name ${MODULE} NAME)
  get_filename_component(_probe_name ${PROBE} NAME)
  file(COPY ${MODULE} ${PROBE} DESTINATION ${STUB_DIR})
  set(PROBE ${STUB_DIR}/${_probe_name})
  set(_module ${STUB_DIR}/${_module_name})
  run_probe(rc out err --module ${_module} --fleet ${FLEET} demo)
  expect("the demo without a control API exited ${rc}:\n${out}${err}" rc EQUAL 1)
  expect("the demo does not say why:\n${err}" err MATCHES "needs the stand-in SDK's control API")
  set(ENV{TRSIM_DEVSIM} "127.0.0.1:39900")
  run_probe(rc out err --module ${_module} info 127.0.0.1 39000 user password)
  unset(ENV{TRSIM_DEVSIM})
  expect("info with TRSIM_DEVSIM without a control API exited ${rc}:\n${out}${err}" rc EQUAL 1)
  expect("TRSIM_DEVSIM without a control API is not refused plainly:\n${err}" err MATCHES "TRSIM_DEVSIM=127.0.0.1:39900 \\(vexio-devsim\\) needs the stand-in SDK's control API")
else()
  message(FATAL_ERROR "probe_sdk.cmake: CASE check or nocontrol, not '${CASE}'")
endif()
