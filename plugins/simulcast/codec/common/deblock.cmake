# The encoder's in-loop deblocking filter: one algorithm (com_deblock_template.h) built
# for SSE2 and for SSSE3; the encoder picks the build once from the processor's features.
sprocall_library(vek_h264_deblock STATIC SOURCES
  codec/common/com_deblock.cpp
  codec/common/com_deblock_ssse3.cpp
  LIBS vek_h264_common)
# -O3 unrolls the two 8-lane halves and the transpose rounds (about a third faster).
target_compile_options(vek_h264_deblock PRIVATE -O3)
set_source_files_properties(codec/common/com_deblock_ssse3.cpp PROPERTIES COMPILE_OPTIONS -mssse3)

sprocall_test(vek_h264_deblock_tests
  SOURCES
    tests/deblock_params_test.cpp
    tests/deblock_filter_test.cpp
    tests/deblock_reference_test.cpp
  LIBS vek_h264_deblock)

# Against a real decoder: libavcodec's loop filter on the encoder's intra pictures.
pkg_check_modules(VEK_DEBLOCK_AV REQUIRED IMPORTED_TARGET libavcodec libavutil)
sprocall_test(vek_h264_deblock_peer_tests
  SOURCES tests/deblock_peer_test.cpp
  LIBS vek_h264_enc PkgConfig::VEK_DEBLOCK_AV
  LABELS peer)
