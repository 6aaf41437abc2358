// Encrypted passwords come back from web pages; decrypting any bytes must fail cleanly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "callcontrol/src/utilities/encryption/Encryption.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<unsigned char> bytes(data, data + size);
  nuv::Encryption::decryptPassword("000102030405060708090a0b0c0d0e0f", bytes);
  return 0;
}
