#pragma once
// Holder of one secret text (a user name or a password). The value is kept up to its first
// zero byte, zero-filled when it is replaced and when the holder is destroyed, and handed out
// only as a copy inside a SecureStringReader. Not copyable, so no stray copy of the secret is
// made by accident.

#include <string>

namespace nuv {
namespace ecc {

class SecureStringReader;

class SecureString {
 public:
  SecureString();
  /// Stores the characters of `value` up to its first zero byte (null: empty); `length` does
  /// not limit or extend the copy.
  SecureString(const char* value, unsigned long length);
  explicit SecureString(const std::string& value);
  ~SecureString();
  SecureString(const SecureString&) = delete;
  SecureString& operator=(const SecureString&) = delete;

  /// Wipes the old value and stores the new one (up to its first zero byte).
  void setValue(const char* value, unsigned long length);
  void setValue(const std::string& value);

  /// Gives `reader` a new buffer holding the value and its terminating zero (length + 1
  /// bytes); the result of reader.setValue.
  bool copyValue(SecureStringReader& reader) const;

 private:
  struct Data;
  void wipe();

  Data* data_;
};

}  // namespace ecc
}  // namespace nuv
