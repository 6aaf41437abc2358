#pragma once
// Base64 of the password texts (RFC 4648, standard alphabet, "=" padding, no line breaks).
// Decoding never fails: it stops at the end, at the first "=" or at the first character outside
// the alphabet, and gives the bytes of what it read (a lone leftover character gives nothing).

#include <string>

namespace rivez {

std::string base64_encode(const unsigned char* data, unsigned int length);
std::string base64_decode(const std::string& text);

}  // namespace rivez
