#pragma once
// Helpers shared by the FEC tests: media packets and an encoder driving the packet routines
// the way the FEC encoder element does.
#include "plugins/rtp/functional/protocols/rtp_fec/fecRFC5109.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fectest {

inline std::vector<uint8_t> media(uint16_t seq, size_t payload, uint32_t ssrc = 0x11223344, uint8_t pt = 96,
                                  bool marker = false, uint32_t ts = 0) {
  std::vector<uint8_t> p(12 + payload);
  p[0] = 0x80;
  p[1] = uint8_t((marker ? 0x80 : 0) | pt);
  p[2] = uint8_t(seq >> 8); p[3] = uint8_t(seq);
  if (!ts) ts = 1000u * seq;
  p[4] = uint8_t(ts >> 24); p[5] = uint8_t(ts >> 16); p[6] = uint8_t(ts >> 8); p[7] = uint8_t(ts);
  p[8] = uint8_t(ssrc >> 24); p[9] = uint8_t(ssrc >> 16); p[10] = uint8_t(ssrc >> 8); p[11] = uint8_t(ssrc);
  for (size_t i = 0; i < payload; ++i) p[12 + i] = uint8_t(seq * 7 + i);
  return p;
}

// Builds one FEC packet over the given media packets.
inline std::vector<uint8_t> fecOver(const std::vector<std::vector<uint8_t>>& group, uint8_t pt = 22,
                                    uint16_t fecSeq = 0, bool unique = false, uint32_t fecSsrc = 0x0FEC) {
  std::vector<uint8_t> buf(1728, 0);
  size_t maxLen = 0;
  for (size_t i = 0; i < group.size(); ++i) {
    uint16_t len = uint16_t(group[i].size() - 12);
    if (len > maxLen) maxLen = len;
    if (i == 0)
      createFEC(buf.data(), group[i].data(), len, pt, fecSeq, unique, fecSsrc);
    else
      updateFEC(buf.data(), group[i].data(), len, unique);
  }
  buf.resize(fecRtpHeaderSize(unique) + 14 + maxLen);
  return buf;
}

}  // namespace fectest
