// Building RFC 5109 FEC packets from media packets.
#include "plugins/rtp/functional/protocols/rtp_fec/fecRFC5109.h"

#include <cstring>

namespace {

// Reads big-endian network order byte by byte, so the pointer needs no alignment and the host's
// byte order does not matter.
uint16_t get16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
void put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }
uint32_t get32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
void put32(uint8_t* p, uint32_t v) { put16(p, uint16_t(v >> 16)); put16(p + 2, uint16_t(v)); }

}  // namespace

// Expects the FEC header itself, not the start of the packet.
uint16_t getSNBase(const uint8_t* fecHeader) { return get16(fecHeader + 2); }
uint16_t getSequencNumber(const uint8_t* rtpPacket) { return get16(rtpPacket + 2); }
uint16_t get16bitMask(const uint8_t* level0Header) { return get16(level0Header + 2); }
uint32_t getRtpHeaderTimeStamp(const uint8_t* rtpPacket) { return get32(rtpPacket + 4); }

// Writes an RTP version 2 header. With a separate FEC SSRC the first byte becomes 0x81, announcing
// one CSRC entry that carries the media SSRC; otherwise the FEC packet shares the media SSRC.
// fecMediaSsrc reads it back from the matching offset.
void createRtpHeaderForFECPackage(uint8_t* fec, uint8_t payloadType, uint16_t sequenceNumber, const uint8_t* media,
                                  bool uniqueSsrc, uint32_t fecSsrc) {
  fec[0] = uniqueSsrc ? 0x81 : 0x80;
  fec[1] = payloadType;
  put16(fec + 2, sequenceNumber);
  memcpy(fec + 4, media + 4, 4);
  if (uniqueSsrc) {
    put32(fec + 8, fecSsrc);
    memcpy(fec + 12, media + 8, 4);
  } else {
    memcpy(fec + 8, media + 8, 4);
  }
}

// The timestamp follows the packet folded in last. It is copied, not XORed, because this is the
// FEC packet's own header.
void updateRtpHeaderForFECPackage(uint8_t* fec, const uint8_t* media, bool) { memcpy(fec + 4, media + 4, 4); }

// Starts the recovery fields as a copy of the first packet's header. The mask 0x3F removes the RTP
// version bits, whose places the FEC header uses for its own flags. Bytes 2 and 3 receive the
// media sequence number, which becomes the base for the mask.
void createFECHeader(uint8_t* h, const uint8_t* media, uint16_t length) {
  memset(h, 0, FEC_HEADER_SIZE);
  h[0] = media[0] & 0x3F;
  memcpy(h + 1, media + 1, 7);
  put16(h + 8, length);
}

void updateFECHeader(uint8_t* h, const uint8_t* media, uint16_t length) {
  h[0] ^= media[0] & 0x3F;
  h[1] ^= media[1];
  // Bytes 2 and 3 are skipped: they hold the sequence number base, and XORing them would shift the
  // meaning of every mask bit.
  for (int i = 4; i < 8; ++i) h[i] ^= media[i];
  h[8] ^= uint8_t(length >> 8);
  h[9] ^= uint8_t(length);
}

void createFECLevel0Header(uint8_t* level0, const uint8_t*, uint16_t protectionLength, uint16_t size) {
  memset(level0, 0, size);
  put16(level0, protectionLength);
  // The leftmost mask bit stands for the base packet itself.
  level0[2] = 0x80;
  level0[3] = 0x00;
}

// The protection length grows to the longest packet of the group. The 16-bit difference survives a
// wrap: base 65534 and packet 1 give 3, which sets 0x10 in the first mask byte; a difference of 9
// sets 0x40 in the second.
void updateFECLevel0Header(uint8_t* level0, const uint8_t* media, uint16_t length, const uint8_t* fecHeader) {
  if (get16(level0) < length) put16(level0, length);
  uint16_t d = uint16_t(getSequencNumber(media) - getSNBase(fecHeader));
  if (d <= 7)
    level0[2] |= uint8_t(0x80 >> d);
  else if (d <= 15)
    level0[3] |= uint8_t(0x80 >> (d - 8));
}

void createFECPayload(uint8_t* dst, const uint8_t* src, uint16_t length) { memcpy(dst, src, length); }

// A shorter packet acts as if padded with zeros. When a packet is longer than all before it, the
// extra bytes are XORed into what the buffer already holds, so that area must be zero beforehand.
void updateFECPayload(uint8_t* dst, const uint8_t* src, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) dst[i] ^= src[i];
}

// Here length counts the bytes after the fixed RTP header, not the entire packet. The payload
// starts 14 bytes after the RTP header: 10 for the FEC header and 4 for the level 0 header.
void createFEC(uint8_t* fec, const uint8_t* media, uint16_t length, uint8_t payloadType, uint16_t sequenceNumber,
               bool uniqueSsrc, uint32_t fecSsrc) {
  uint32_t h = fecRtpHeaderSize(uniqueSsrc);
  createRtpHeaderForFECPackage(fec, payloadType, sequenceNumber, media, uniqueSsrc, fecSsrc);
  createFECHeader(fec + h, media, length);
  createFECLevel0Header(fec + h + FEC_HEADER_SIZE, nullptr, length, FEC_LEVEL0_HEADER_SIZE);
  createFECPayload(fec + h + 14, media + FEC_RTP_HEADER_SIZE, length);
}

// A packet older than the base is refused too: base 100 and packet 99 give 65535 in 16 bits.
bool fecCanCover(const uint8_t* fec, const uint8_t* media, bool uniqueSsrc) {
  uint32_t h = fecRtpHeaderSize(uniqueSsrc);
  return uint16_t(getSequencNumber(media) - getSNBase(fec + h)) <= 15;
}

uint32_t fecMediaSsrc(const uint8_t* fec, bool uniqueSsrc) { return get32(fec + (uniqueSsrc ? 12 : 8)); }

uint16_t fecProtectionLength(const uint8_t* fec, bool uniqueSsrc) {
  return get16(fec + fecRtpHeaderSize(uniqueSsrc) + FEC_HEADER_SIZE);
}

// Both checks run before the first write, so false leaves the FEC packet unchanged. Fold in each
// media packet only once, because a second XOR with the same data cancels the first while its mask
// bit stays set.
bool updateFEC(uint8_t* fec, const uint8_t* media, uint16_t length, bool uniqueSsrc) {
  uint32_t h = fecRtpHeaderSize(uniqueSsrc);
  if (fecMediaSsrc(fec, uniqueSsrc) != get32(media + 8) || !fecCanCover(fec, media, uniqueSsrc)) return false;
  updateRtpHeaderForFECPackage(fec, media, uniqueSsrc);
  updateFECHeader(fec + h, media, length);
  updateFECLevel0Header(fec + h + FEC_HEADER_SIZE, media, length, fec + h);
  updateFECPayload(fec + h + 14, media + FEC_RTP_HEADER_SIZE, length);
  return true;
}
