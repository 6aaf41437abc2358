#pragma once
// Little-endian writer: a growable byte buffer that knows its length. Encoding writes the
// fixed part of a message into one writer and the variable part into another.

#include <cstddef>
#include <cstdint>
#include <string>

class LittleEndianOutputStream {
 public:
  LittleEndianOutputStream& operator<<(int32_t value);
  LittleEndianOutputStream& operator<<(uint32_t value);
  LittleEndianOutputStream& operator<<(int16_t value);  // the 2-byte form

  void writeBytes(const void* data, size_t count) {
    buffer_.append(static_cast<const char*>(data), count);
  }
  void append(const LittleEndianOutputStream& other) { buffer_ += other.buffer_; }

  size_t length() const { return buffer_.size(); }
  const std::string& bytes() const { return buffer_; }
  void reserve(size_t n) { buffer_.reserve(n); }

 private:
  std::string buffer_;
};
