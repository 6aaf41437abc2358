#include "config/SecureStringReader.h"

#include <string.h>

namespace nuv {
namespace ecc {

struct SecureStringReader::Data {
  char* buffer = nullptr;
  unsigned long size = 0;
};

SecureStringReader::SecureStringReader() : data_(new Data) {}

SecureStringReader::SecureStringReader(char* buffer, unsigned long size) : data_(new Data) {
  data_->buffer = buffer;
  data_->size = buffer ? size : 0;
}

SecureStringReader::~SecureStringReader() {
  release();
  delete data_;
}

void SecureStringReader::release() {
  if (data_->buffer != nullptr) {
    explicit_bzero(data_->buffer, data_->size);
    delete[] data_->buffer;
  }
  data_->buffer = nullptr;
  data_->size = 0;
}

bool SecureStringReader::setValue(const char* buffer, unsigned long size) {
  release();
  if (buffer == nullptr || size == 0) return false;
  // The reader owns the buffer from here on; the const only reflects the caller's view.
  data_->buffer = const_cast<char*>(buffer);
  data_->size = size;
  return true;
}

bool SecureStringReader::setNativeValue(void* buffer, unsigned long size) {
  release();
  data_->buffer = static_cast<char*>(buffer);
  data_->size = buffer ? size : 0;
  return true;
}

SecureStringReader::operator char const*() const {
  return data_->buffer != nullptr && data_->size != 0 ? data_->buffer : "";
}

unsigned long SecureStringReader::getBufSize() const { return data_->size; }

}  // namespace ecc
}  // namespace nuv
