#pragma once
// Shared set-up for the SDP tests: the configuration the SIP side makes at start-up, and
// parse/build helpers that own their descriptions.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sipstack/sdp/sdp.h"

struct SdpDeleter {
  void operator()(sdp_description_t* p) const {
    if (p) sdp_free_description(p);
  }
};
using SdpPtr = std::unique_ptr<sdp_description_t, SdpDeleter>;

// The stack's configuration: every media type, network IN, IP4 and IP6, RTP/AVP and udptl, no
// s= requirement.
inline sdp_config_t* sdp_test_config() {
  sdp_config_t* c = sdp_init_config();
  for (int m = 0; m < SDP_MAX_MEDIA_TYPES; ++m) sdp_media_supported(c, (sdp_media_e)m, true);
  sdp_nettype_supported(c, SDP_NT_INTERNET, true);
  sdp_addrtype_supported(c, SDP_AT_IP4, true);
  sdp_addrtype_supported(c, SDP_AT_IP6, true);
  sdp_transport_supported(c, SDP_TRANSPORT_RTPAVP, true);
  sdp_transport_supported(c, SDP_TRANSPORT_UDPTL, true);
  sdp_require_session_name(c, false);
  for (int d = 0; d < SDP_MAX_DEBUG_TYPES; ++d) sdp_appl_debug(c, (sdp_debug_e)d, true);
  return c;
}

inline SdpPtr sdp_new() { return SdpPtr(sdp_init_description(sdp_test_config())); }

// Parses text into a fresh description; the result code goes to *rc.
inline SdpPtr sdp_parse_text(const std::string& text, sdp_result_code_e* rc, sdp_config_t* conf = nullptr) {
  SdpPtr sdp(sdp_init_description(conf ? conf : sdp_test_config()));
  const char* p = text.c_str();
  *rc = sdp_parse(sdp.get(), &p, (uint16_t)text.size());
  return sdp;
}

inline std::string sdp_build_text(sdp_description_t* sdp, sdp_result_code_e* rc, size_t size = 4096) {
  std::string buf(size, '\0');
  char* p = &buf[0];
  *rc = sdp_build(sdp, &p, (uint16_t)size);
  return std::string(buf.c_str());
}

// One line "a=..." parsed at media level 1 of a minimal description.
inline std::string sdp_with_media_attr(const std::string& media_line, const std::string& attr_line) {
  return "v=0\r\no=- 1 1 IN IP4 10.0.0.1\r\ns=-\r\nc=IN IP4 10.0.0.1\r\nt=0 0\r\n" + media_line + "\r\n" + attr_line + "\r\n";
}
inline std::string sdp_audio_with(const std::string& attr_line) {
  return sdp_with_media_attr("m=audio 5000 RTP/AVP 0 8 18 97 101", attr_line);
}
