/*
 * Turns hex text into bytes and back, and fills in parameter records and small RTP and RTCP
 * packets with fixed contents. The functions are inline and keep no changing state, so several
 * test programs can include them and equal arguments give equal bytes.
 */
#pragma once
// Helpers shared by the SRTP tests: hex conversion and parameter records.
#include "plugins/rtp/functional/protocols/srtp/srtp.h"

#include <cstring>
#include <string>
#include <vector>

namespace srtptest {

// Skips characters that are not hex digits, so vectors may contain spaces. An odd digit at the end
// is dropped: "ABC" gives the single byte AB.
inline std::vector<uint8_t> hex(const std::string& text) {
  std::vector<uint8_t> out;
  std::string digits;
  for (char c : text)
    if (isxdigit(static_cast<unsigned char>(c))) digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

inline std::string toHex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

// The lengths are not checked, so key and salt must fit the arrays of the record. Fields not set
// here, such as flags and MKI size, stay zero.
inline SRTPParams params(uint32_t type, const std::vector<uint8_t>& key, const std::vector<uint8_t>& salt,
                         uint16_t authLen = 10, uint32_t cipher = SRTP_CIPHER_AES_CM) {
  SRTPParams p;
  memset(&p, 0, sizeof p);
  p.iType = type;
  memcpy(p.masterKey, key.data(), key.size());
  memcpy(p.masterSalt, salt.data(), salt.size());
  p.iKeySize = uint32_t(key.size() * 8);
  p.iCipher = cipher;
  p.iAuth = SRTP_AUTH_HMAC_SHA1;
  p.iAuthLen = authLen;
  return p;
}

inline std::vector<uint8_t> rtpPacket(uint16_t seq, uint32_t ssrc, size_t payload, uint8_t fill = 0xab) {
  // `fill` shows only in the payload, as the 12 header bytes are overwritten below.
  std::vector<uint8_t> p(12 + payload, fill);
  p[0] = 0x80; p[1] = 0x60; p[2] = uint8_t(seq >> 8); p[3] = uint8_t(seq);
  p[4] = 0; p[5] = 0; p[6] = 0x10; p[7] = 0x00;
  p[8] = uint8_t(ssrc >> 24); p[9] = uint8_t(ssrc >> 16); p[10] = uint8_t(ssrc >> 8); p[11] = uint8_t(ssrc);
  return p;
}

// SR with no report blocks (28 bytes) followed by an SDES CNAME chunk.
inline std::vector<uint8_t> rtcpPacket(uint32_t ssrc) {
  // RTCP lengths count 32-bit words minus one: 28 / 4 - 1 = 6 here, and 16 / 4 - 1 = 3 for the
  // second part.
  std::vector<uint8_t> p = {0x80, 200, 0, 6};
  for (int i = 3; i >= 0; --i) p.push_back(uint8_t(ssrc >> (8 * i)));
  for (int i = 0; i < 20; ++i) p.push_back(uint8_t(i));
  std::vector<uint8_t> sdes = {0x81, 202, 0, 3};
  for (int i = 3; i >= 0; --i) sdes.push_back(uint8_t(ssrc >> (8 * i)));
  sdes.insert(sdes.end(), {1, 2, 'a', 'b', 0, 0, 0, 0});
  p.insert(p.end(), sdes.begin(), sdes.end());
  return p;
}

}  // namespace srtptest
