# ctest Layout.TestDoublesLiveWithTheTests: cmake -DSOURCE=<checkout> -P CheckTestCodeStaysInTests.cmake
# Test doubles live in a tests/ folder of their area, and no production source includes anything
# from one, so that no production target can build on a fake. What serves only tests is not
# production: the tests/ and testsupport/ folders, the benchmarks (bench/) and the fuzz targets
# (fuzz/), which drive the code under test through the tests' own harnesses.

file(GLOB tops RELATIVE "${SOURCE}" "${SOURCE}/*")
set(sources "")
foreach(top IN LISTS tops)
  if(NOT IS_DIRECTORY "${SOURCE}/${top}" OR top MATCHES "^(build|\\.)")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE "${SOURCE}" "${SOURCE}/${top}/*.h" "${SOURCE}/${top}/*.cpp" "${SOURCE}/${top}/*.c")
  list(APPEND sources ${found})
endforeach()

set(faults "")
foreach(file IN LISTS sources)
  if(file MATCHES "(^|/)(tests|testsupport)/" OR file MATCHES "^(bench|fuzz)/")
    continue()
  endif()
  get_filename_component(name "${file}" NAME)
  if(name MATCHES "^Fake")
    list(APPEND faults "${file}: a test double outside a tests/ folder")
  endif()
  file(STRINGS "${SOURCE}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*/)?tests/")
  foreach(line IN LISTS includes)
    list(APPEND faults "${file}: ${line}")
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Test code outside the tests:\n  ${text}")
endif()
