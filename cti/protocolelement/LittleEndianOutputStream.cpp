/*
 * Appends integers lowest byte first, whatever the host's byte order. Signed values pass through
 * their unsigned type, so -2 becomes fe ff ff ff as an int32 and fe ff as an int16.
 */
#include "cti/protocolelement/LittleEndianOutputStream.h"

LittleEndianOutputStream& LittleEndianOutputStream::operator<<(uint32_t value) {
  const char b[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                     static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
  buffer_.append(b, 4);
  return *this;
}

LittleEndianOutputStream& LittleEndianOutputStream::operator<<(int32_t value) {
  return *this << static_cast<uint32_t>(value);
}

LittleEndianOutputStream& LittleEndianOutputStream::operator<<(int16_t value) {
  const auto u = static_cast<uint16_t>(value);
  const char b[2] = {static_cast<char>(u), static_cast<char>(u >> 8)};
  buffer_.append(b, 2);
  return *this;
}
