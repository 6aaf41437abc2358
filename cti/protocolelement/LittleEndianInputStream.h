#pragma once
// Little-endian reader over a received message: a view of the caller's bytes (nothing is
// copied) with a movable position. The position may lie beyond the end; a word read there,
// or one that would cross the end, yields 0 and is noted in the decode report.
//
// Offsets are absolute: 0 is the first byte of the message header. One decode uses a reader
// from one thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

struct DecodeReport;

class LittleEndianInputStream {
 public:
  explicit LittleEndianInputStream(std::string_view message, size_t position = 0,
                                   DecodeReport* report = nullptr)
      : message_(message), position_(position), report_(report) {}

  LittleEndianInputStream& operator>>(int32_t& value);
  LittleEndianInputStream& operator>>(uint32_t& value);
  LittleEndianInputStream& operator>>(uint16_t& value);  // the 2-byte form

  int32_t readInt32();
  uint32_t readUInt32();
  int16_t readInt16();

  void seek(size_t position) { position_ = position; }
  size_t position() const { return position_; }

  /// Length of the whole message.
  size_t length() const { return message_.size(); }
  /// Bytes from `offset` to the end of the message; 0 when the offset lies beyond it.
  size_t bytesFrom(size_t offset) const {
    return offset < message_.size() ? message_.size() - offset : 0;
  }
  /// The bytes at [offset, offset + count); the caller has checked that they exist.
  std::string_view bytesAt(size_t offset, size_t count) const {
    return message_.substr(offset, count);
  }

  std::string_view message() const { return message_; }
  DecodeReport* report() const { return report_; }

 private:
  // The bytes at the position when `n` of them remain, else null (noted as a read past the
  // end); the position moves by n either way.
  const unsigned char* take(size_t n);

  std::string_view message_;
  size_t position_;
  DecodeReport* report_;
};
