# The encoder's in-loop deblocking filter: one algorithm (com_deblock_template.h) built
# for SSE2 and for SSSE3; the encoder picks the build once from the processor's features.
sprocall_library(vek_h264_deblock STATIC SOURCES
  codec/common/com_deblock.cpp
  codec/common/com_deblock_ssse3.cpp
  LIBS vek_h264_common)
# -O3 lets the compiler keep the 16 lines of an edge in vector registers.
target_compile_options(vek_h264_deblock PRIVATE -O3)
set_source_files_properties(codec/common/com_deblock_ssse3.cpp PROPERTIES COMPILE_OPTIONS -mssse3)

sprocall_test(vek_h264_deblock_tests
  SOURCES
    tests/deblock_params_test.cpp
    tests/deblock_filter_test.cpp
    tests/deblock_reference_test.cpp
  LIBS vek_h264_deblock)
