#pragma once
// A scoped clear-text copy of a secret: the reader owns its buffer and zero-fills it before
// it is replaced or released. Hand it to SecureString::copyValue or a CredentialsHelper, use
// the text at once, and let the reader go out of scope.

namespace nuv {
namespace ecc {

class SecureStringReader {
 public:
  SecureStringReader();
  /// Takes ownership of `buffer` (allocated with new[]) of `size` bytes.
  SecureStringReader(char* buffer, unsigned long size);
  ~SecureStringReader();
  SecureStringReader(const SecureStringReader&) = delete;
  SecureStringReader& operator=(const SecureStringReader&) = delete;

  /// Wipes and frees the held buffer, then takes ownership of `buffer` (no copy) when it is
  /// given and `size` is not 0: true. Otherwise the reader stays empty: false.
  bool setValue(const char* buffer, unsigned long size);
  /// Wipes and frees the held buffer, then takes the new one as it is (also an empty one);
  /// true.
  bool setNativeValue(void* buffer, unsigned long size);

  /// The held text; "" when the reader is empty.
  operator char const*() const;
  /// The held size in bytes (for a copy of a secure string: its length plus 1).
  unsigned long getBufSize() const;

 private:
  struct Data;
  void release();

  Data* data_;
};

}  // namespace ecc
}  // namespace nuv
