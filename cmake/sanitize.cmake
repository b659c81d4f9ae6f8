# Sanitizer builds (clang): QUINTAR_SANITIZE is "address,undefined" or "thread". Every target is
# built with it; every executable gets the run-time options below compiled in, so that the
# binaries the tests start with a bare environment (the end-to-end harness) behave the same.
# A report goes to a file under sanitizer-reports/ of the build folder, and a test with a report
# fails: UBSan stops at the first one, ASan and LSan (leaks at exit) end with an error code,
# TSan too. scripts/sanitize-check.sh fails a run that left any report.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUINTAR_SANITIZE needs clang (./scripts/build.sh --sanitize=... uses it)")
endif()

set(QUINTAR_SANITIZER_REPORTS ${CMAKE_BINARY_DIR}/sanitizer-reports)
file(MAKE_DIRECTORY ${QUINTAR_SANITIZER_REPORTS})
set(QUINTAR_SANITIZER_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/sanitize)

add_compile_options(-fsanitize=${QUINTAR_SANITIZE} -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
# The locks stated in the code (cef/common/thread_annotations.h) are checked by clang here.
add_compile_options(-Wthread-safety -Werror=thread-safety)
add_link_options(-fsanitize=${QUINTAR_SANITIZE})
if(QUINTAR_SANITIZE MATCHES "address")
  # Coverage for libFuzzer in the same build, so that the fuzz targets reach the runtime's code.
  add_compile_options(-fsanitize=fuzzer-no-link)
  set(QUINTAR_FUZZ ON)
endif()

configure_file(${CMAKE_SOURCE_DIR}/cmake/sanitizer_options.cc.in
               ${CMAKE_BINARY_DIR}/sanitizer_options.cc @ONLY)

# Adds the options to every executable defined under |dir|; called once all targets exist.
function(quintar_add_sanitizer_options dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT target MATCHES "_fuzzer$")
      target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/sanitizer_options.cc)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    quintar_add_sanitizer_options(${subdir})
  endforeach()
endfunction()
