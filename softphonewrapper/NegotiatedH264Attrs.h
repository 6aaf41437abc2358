#pragma once
// What the media binding read from the peer's description for one accepted H.264 payload:
// made by vcmCheckAttribs, kept by the stack with the media line, handed back with the stream
// starts (vcm_attrs_t::video) and freed by vcmFreeMediaPtr. A parameter the peer did not send
// stays 0.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sipstack/sdp/sdp.h"

namespace nuv {
namespace ecc {
namespace softphone {

struct NegotiatedH264Attrs {
  static constexpr std::size_t kSpropMax = 115;  // characters kept of sprop-parameter-sets
  char sprop[kSpropMax + 1];                     // always terminated
  int32_t pack_mode;
  int32_t profile_level_id;  // profile, constraints and level in three bytes
  int32_t max_mbps;
  int32_t max_fs;
  int32_t max_cpb;
  int32_t max_dpb;
  int32_t max_br;
  int32_t max_rcmd_nalu_size;
  sdp_bw_modifier_e bw_modifier;  // media-level b= line; SDP_BW_MODIFIER_UNSUPPORTED: no line
  int32_t bw;                     // never 0 with a line: such a payload is refused
  sdp_bw_modifier_e session_bw_modifier;  // session-level b= line
  int32_t session_bw;
  bool level_asymmetry_allowed;

  /// Keeps the first kSpropMax characters of the peer's text, terminated.
  void setSprop(const char* text) {
    std::strncpy(sprop, text, kSpropMax);
    sprop[kSpropMax] = '\0';
  }
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
