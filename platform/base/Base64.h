#pragma once
// Base64 text of bytes (RFC 4648 section 4: the standard alphabet with "=" padding), as HTTP
// basic authentication and the password cipher's texts use it.

#include <cstddef>
#include <string>

namespace nuv {

/// The Base64 text of `length` bytes at `bytes` (none when `bytes` is null).
/// `singleLine` true gives the text as one line, as HTTP headers need it; false breaks it
/// after every 76 characters with a line feed (MIME's line length), with no line feed at the
/// end.
std::string base64_encode(const unsigned char* bytes, size_t length, bool singleLine);

}  // namespace nuv
