# libFuzzer build (VEXIO_FUZZ): every object is compiled with the fuzzer's
# coverage instrumentation and with AddressSanitizer and
# UndefinedBehaviorSanitizer; only the fuzz targets link the fuzzer's main.
if(VEXIO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
