if(VEXIO_SANITIZE)
  string(REPLACE "," ";" _vexio_san_list "${VEXIO_SANITIZE}")
  set(_vexio_san_flags "-fsanitize=${VEXIO_SANITIZE}" -fno-omit-frame-pointer)
  if("undefined" IN_LIST _vexio_san_list)
    list(APPEND _vexio_san_flags -fno-sanitize-recover=undefined)
  endif()
  # GCC's flow analysis sees through the instrumentation poorly and reports
  # "may be used uninitialized" inside the standard library (std::regex,
  # std::function) in sanitizer builds only.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND _vexio_san_flags -Wno-maybe-uninitialized)
  endif()
  add_compile_options(${_vexio_san_flags})
  add_link_options(-fsanitize=${VEXIO_SANITIZE})
endif()
