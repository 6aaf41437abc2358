#pragma once
// RFC 5109 FEC packets (ULP FEC, level 0, short 16-bit mask) as built and parsed here.
//
//  0               1               2               3
//  RTP header, 12 bytes (V=2, CC=0) or 16 bytes (CC=1, media SSRC as CSRC 0)
//  H+0  |E|L|P|X|  CC  |M|    PT recovery  |          SN base              |
//  H+4  |                        TS recovery                               |
//  H+8  |        length recovery           |       protection length       |
//  H+12 |            mask (16 bit)         |  FEC payload ...
//
// The protected bytes of a media packet are everything after its 12-byte fixed header
// (CSRCs, extension, payload and padding), and its "protected length" is packet size - 12,
// as RFC 5109 section 7 defines them. Every routine takes that protected length.
// The routines do not check buffer sizes: the caller provides a FEC buffer of at least
// H + 14 + protection length bytes, zeroed before createFEC.
#include <cstdint>

constexpr uint32_t FEC_RTP_HEADER_SIZE = 12;
constexpr uint32_t FEC_HEADER_SIZE = 10;
constexpr uint32_t FEC_LEVEL0_HEADER_SIZE = 4;

inline uint32_t fecRtpHeaderSize(bool uniqueSsrc) { return uniqueSsrc ? 16 : 12; }

uint16_t getSNBase(const uint8_t* fecHeader);
uint16_t getSequencNumber(const uint8_t* rtpPacket);
uint16_t get16bitMask(const uint8_t* level0Header);
uint32_t getRtpHeaderTimeStamp(const uint8_t* rtpPacket);

void createRtpHeaderForFECPackage(uint8_t* fec, uint8_t payloadType, uint16_t sequenceNumber, const uint8_t* media,
                                  bool uniqueSsrc, uint32_t fecSsrc);
void updateRtpHeaderForFECPackage(uint8_t* fec, const uint8_t* media, bool uniqueSsrc);
void createFECHeader(uint8_t* fecHeader, const uint8_t* media, uint16_t length);
void updateFECHeader(uint8_t* fecHeader, const uint8_t* media, uint16_t length);
void createFECLevel0Header(uint8_t* level0, const uint8_t* unused, uint16_t protectionLength, uint16_t size);
void updateFECLevel0Header(uint8_t* level0, const uint8_t* media, uint16_t length, const uint8_t* fecHeader);
void createFECPayload(uint8_t* dst, const uint8_t* src, uint16_t length);
void updateFECPayload(uint8_t* dst, const uint8_t* src, uint16_t length);

/// Opens a FEC packet with the first media packet of a group.
void createFEC(uint8_t* fec, const uint8_t* media, uint16_t length, uint8_t payloadType, uint16_t sequenceNumber,
               bool uniqueSsrc, uint32_t fecSsrc);
/// Folds one more media packet in. False (nothing changed) when the media packet belongs to
/// another SSRC or cannot be marked in the 16-bit mask.
bool updateFEC(uint8_t* fec, const uint8_t* media, uint16_t length, bool uniqueSsrc);
/// True when the media packet lies 0..15 sequence numbers after the FEC packet's SN base.
bool fecCanCover(const uint8_t* fec, const uint8_t* media, bool uniqueSsrc);
/// Media SSRC that an open FEC packet protects.
uint32_t fecMediaSsrc(const uint8_t* fec, bool uniqueSsrc);
/// Protection length of the FEC packet.
uint16_t fecProtectionLength(const uint8_t* fec, bool uniqueSsrc);
