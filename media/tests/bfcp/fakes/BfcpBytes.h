#pragma once
// Hex text and BFCP packets for the BFCP tests: "20 0B 00 00" <-> bytes, and a packet built
// from bytes or from a message record.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/src/bfcp/ECC_BFCPLIB.h"

namespace bfcptest {

/// "20 0b 00" (spaces optional) to bytes.
inline std::vector<uint8_t> bytes(const std::string& hex) {
  std::vector<uint8_t> out;
  std::string digits;
  for (char c : hex)
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  return out;
}

/// Bytes to "20 0B 00".
inline std::string hex(const uint8_t* data, size_t size) {
  std::string out;
  char octet[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(octet, sizeof octet, i == 0 ? "%02X" : " %02X", data[i]);
    out += octet;
  }
  return out;
}

inline std::string hex(const std::vector<uint8_t>& data) { return hex(data.data(), data.size()); }

inline std::string hex(const ECC_BINPACKET& packet) {
  return hex(packet.data, static_cast<size_t>(packet.length));
}

inline ECC_BINPACKET packet(const std::vector<uint8_t>& data) {
  ECC_BINPACKET p;
  ECC_BFCPLIB_clearBinPacket(&p);
  std::memcpy(p.data, data.data(), data.size());
  p.length = static_cast<int32_t>(data.size());
  return p;
}

inline std::vector<uint8_t> toVector(const ECC_BINPACKET& p) {
  return std::vector<uint8_t>(p.data, p.data + p.length);
}

inline ECC_BINPACKET encoded(const ECC_BFCPMSG& message) {
  ECC_BINPACKET p;
  ECC_BFCPLIB_encode(&p, &message);
  return p;
}

/// A message built as the client builds it (error code 0, requested-by = user id).
inline ECC_BFCPMSG message(uint16_t primitive, uint32_t confId, uint16_t transactionId,
                           uint16_t userId, uint16_t floorId = 0, uint16_t floorRequestId = 0,
                           uint32_t requestStatus = 0, bool responder = false,
                           uint32_t errorCode = 0) {
  ECC_BFCPMSG m;
  ECC_BFCPLIB_create_bfcp_message(&m, primitive, confId, transactionId, userId, floorId,
                                  floorRequestId, requestStatus, errorCode, userId, responder);
  return m;
}

/// Decodes the first message of `data` into a cleared record; false when rejected.
inline bool decode(const std::vector<uint8_t>& data, ECC_BFCPMSG& out) {
  ECC_BINPACKET p = packet(data);
  ECC_BFCPLIB_initBfcpPacket(&out);
  bool more = false;
  return ECC_BFCPLIB_decodePacket(&out, &more, &p);
}

}  // namespace bfcptest
