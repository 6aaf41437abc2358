#include "config/SecureString.h"

#include <string.h>

#include "config/SecureStringReader.h"

namespace nuv {
namespace ecc {

// The value lives in a buffer of exactly its length, so that wiping it reaches every byte
// (a std::string could leave copies behind when it grows or in its inline storage).
struct SecureString::Data {
  char* value = nullptr;
  size_t length = 0;
};

SecureString::SecureString() : data_(new Data) {}

SecureString::SecureString(const char* value, unsigned long length) : data_(new Data) {
  setValue(value, length);
}

SecureString::SecureString(const std::string& value) : data_(new Data) { setValue(value); }

SecureString::~SecureString() {
  wipe();
  delete data_;
}

void SecureString::wipe() {
  if (data_->value != nullptr) {
    explicit_bzero(data_->value, data_->length);
    delete[] data_->value;
  }
  data_->value = nullptr;
  data_->length = 0;
}

void SecureString::setValue(const char* value, unsigned long) {
  wipe();
  if (value == nullptr) return;
  const size_t length = strlen(value);
  if (length == 0) return;
  data_->value = new char[length];
  memcpy(data_->value, value, length);
  data_->length = length;
}

void SecureString::setValue(const std::string& value) { setValue(value.c_str(), value.size()); }

bool SecureString::copyValue(SecureStringReader& reader) const {
  char* copy = new char[data_->length + 1];
  if (data_->length != 0) memcpy(copy, data_->value, data_->length);
  copy[data_->length] = '\0';
  return reader.setValue(copy, data_->length + 1);
}

}  // namespace ecc
}  // namespace nuv
