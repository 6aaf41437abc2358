#pragma once
// Un-escaping of the %-escapes in the user part of a SIP URI (RFC 3261 section 19.1.2), as
// the remote-call-control readers use it for dial strings ("12%2334" dials "12#34").

#include <cstddef>

/// Copies `text` into `buffer` (of `size` bytes), turning each "%" followed by two hexadecimal
/// digits into the character of that value kept to 7 bits; a "%" without two hexadecimal
/// digits after it is copied as it is. At most size - 1 characters are written and the
/// buffer is always terminated. Returns 1 when the text holds a "%" (the buffer is written),
/// 0 when it holds none (the buffer is left untouched), and also 0 for a missing text or
/// buffer or a size of 0.
int unescape_UserInfo(const char* text, char* buffer, size_t size);
