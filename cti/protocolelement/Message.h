#pragma once
// A Quoz message: the 32-byte header, the two entry points that encode and decode a whole
// message, and the header peeks with which a reader frames and routes received bytes before
// any message object exists.
//
// Header, eight little-endian words:
//   0 totalSize     fixedSize + varSize + 24 (the message length less 8)
//   4 type          0
//   8 magic         0xFFFFDDDD (bytes DD DD FF FF)
//  12 protoVersion  decides the optional fields of every part of the message
//  16 pduNum        selects the message class
//  20 hdrSize       32; the fixed part starts here
//  24 fixedSize     bytes of the fixed part
//  28 varSize       bytes of the variable part
//
// Decoding checks none of the header words for plausibility and never fails: what the bytes
// lack reads as 0 or keeps its default, and the message's decode report says so. The peeks
// read past no buffer end either; what is missing reads as 0.

#include <cstdint>
#include <string>
#include <string_view>

#include "cti/protocolelement/CQUOZHandle.h"
#include "cti/protocolelement/DecodeReport.h"
#include "cti/protocolelement/PduCatalogue.h"
#include "cti/protocolelement/ProtocolElement.h"

class Message : public ProtocolElement {
 public:
  /// Size of the header in bytes.
  static constexpr int kHeaderSize = 32;
  static constexpr uint32_t kMagic = 0xFFFFDDDD;

  uint32_t getProtoVersion() const { return protoVersion; }

  /// Replaces `out` with the encoded message; returns its PDU number.
  static int encode(Message& message, std::string& out);
  /// Fills `message` from the bytes (header included); returns the header's PDU number.
  static int decode(const std::string* in, Message& message);
  static int decode(std::string_view in, Message& message);

  /// Encodes as a newer sender would: every fixed part of the message and of each nested
  /// record and sequence element carries `extraWords` more words (zero) at its end, which a
  /// receiver of this protocol version does not know. For interoperability tests and seeds.
  static int encodeAsNewerSender(Message& message, std::string& out, int extraWords);

  // Peeks on received bytes; header words are read from offset 0, the fixed part from 32.
  /// The pduNum word.
  static int getPduNum(const std::string* in);
  static int getPduNum(std::string_view in);
  /// totalSize - 24 as a signed value, 0 when negative: the bytes that follow the header.
  static int getPduSize(const std::string* in);
  static int getPduSize(std::string_view in);
  /// The first fixed word (the request's sequence number) of a response of category 5, 6
  /// or 7 whose fixed part holds at least 4 bytes; else 0.
  static int getSequenceNum(const std::string* in);
  static int getSequenceNum(std::string_view in);
  /// Fills the handle from fixed words 0-1 when the fixed part holds them; else leaves it.
  static void getEventHandle(const std::string* in, CQUOZHandle& handle);
  static void getEventHandle(std::string_view in, CQUOZHandle& handle);
  static LineHandle getLineEventHandle(const std::string* in);
  static DeviceHandle getDeviceEventHandle(const std::string* in);

  /// The category of a PDU number; PDUTYPE_None for numbers outside 0-296.
  static int getPduType(int pduNum);
  /// Category of every PDU number.
  static const uint8_t pdutype[kPduCount];

  /// What the last decode into this message read past the end or refused.
  const DecodeReport& decodeReport() const { return decodeReport_; }
  /// True when the last decode refused an item or read past the end of the message, so that
  /// some fields hold defaults instead of what the sender meant.
  bool decodeFoundFaults() const { return !decodeReport_.clean(); }

  /// The PDU number; the class's own number once constructed, the header's once decoded.
  int32_t pduNum = 0;

 private:
  static int encodeMessage(Message& message, std::string& out, int extraWords);

  DecodeReport decodeReport_;
};
