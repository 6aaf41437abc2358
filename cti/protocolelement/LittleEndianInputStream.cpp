/*
 * Assembles integers from single bytes, lowest first, so neither the host's byte order nor the
 * alignment of the message matters. The numeric reads all go through take, which checks the bounds
 * and moves the position.
 */
#include "cti/protocolelement/LittleEndianInputStream.h"

#include "cti/protocolelement/DecodeReport.h"

const unsigned char* LittleEndianInputStream::take(size_t n) {
  const size_t at = position_;
  position_ += n;
  // The first test keeps the subtraction from wrapping. In a 10-byte message, 4 bytes at position
  // 8 fail because only 2 remain.
  if (at < message_.size() && message_.size() - at >= n)
    return reinterpret_cast<const unsigned char*>(message_.data()) + at;
  if (report_) report_->notePastEnd();
  return nullptr;
}

uint32_t LittleEndianInputStream::readUInt32() {
  const unsigned char* b = take(4);
  if (!b) return 0;
  // Widening before the shift keeps the top byte out of an int's sign bit.
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

int32_t LittleEndianInputStream::readInt32() { return static_cast<int32_t>(readUInt32()); }

int16_t LittleEndianInputStream::readInt16() {
  const unsigned char* b = take(2);
  if (!b) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
}

LittleEndianInputStream& LittleEndianInputStream::operator>>(int32_t& value) {
  value = readInt32();
  return *this;
}

LittleEndianInputStream& LittleEndianInputStream::operator>>(uint32_t& value) {
  value = readUInt32();
  return *this;
}

LittleEndianInputStream& LittleEndianInputStream::operator>>(uint16_t& value) {
  value = static_cast<uint16_t>(readInt16());
  return *this;
}
