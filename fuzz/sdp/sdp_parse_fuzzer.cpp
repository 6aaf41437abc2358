// Feeds arbitrary text to sdp_parse with the stack's configuration, then builds, copies and
// re-parses whatever was accepted. The input is copied into a buffer of its exact size, without
// a terminator, so that any read past the given length is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "sipstack/sdp/sdp.h"

namespace {
sdp_config_t* config() {
  static sdp_config_t* c = [] {
    sdp_config_t* conf = sdp_init_config();
    for (int m = 0; m < SDP_MAX_MEDIA_TYPES; ++m) sdp_media_supported(conf, (sdp_media_e)m, true);
    sdp_nettype_supported(conf, SDP_NT_INTERNET, true);
    sdp_addrtype_supported(conf, SDP_AT_IP4, true);
    sdp_addrtype_supported(conf, SDP_AT_IP6, true);
    sdp_transport_supported(conf, SDP_TRANSPORT_RTPAVP, true);
    sdp_transport_supported(conf, SDP_TRANSPORT_UDPTL, true);
    sdp_require_session_name(conf, false);
    return conf;
  }();
  return c;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFF) return 0;
  std::unique_ptr<char[]> text(new char[size ? size : 1]);
  if (size) memcpy(text.get(), data, size);
  sdp_description_t* sdp = sdp_init_description(config());
  if (sdp == nullptr) return 0;
  const char* cursor = text.get();
  sdp_result_code_e rc = sdp_parse(sdp, &cursor, (uint16_t)size);
  if (cursor < text.get() || cursor > text.get() + size) __builtin_trap();
  static char out[4096];
  char* p = out;
  sdp_result_code_e brc = sdp_build(sdp, &p, sizeof out);
  if (p < out || p > out + sizeof out) __builtin_trap();
  if (rc == SDP_SUCCESS && brc == SDP_SUCCESS) {
    sdp_description_t* again = sdp_init_description(config());
    const char* c2 = out;
    sdp_parse(again, &c2, (uint16_t)strlen(out));
    sdp_free_description(again);
  }
  sdp_description_t* copy = sdp_copy(sdp);
  if (copy) sdp_free_description(copy);
  sdp_crypto_debug(text.get(), size);
  sdp_free_description(sdp);
  return 0;
}
