#pragma once
// Wide (UTF-32, one code point per element) and narrow (UTF-8) strings of the CTI layers.
//
// Both directions convert leniently: an encoded surrogate in UTF-8 becomes U+FFFD, and a
// surrogate code point in a wide string is written in its three-byte form. A conversion fails
// on malformed or truncated UTF-8, or on a wide value above U+10FFFF (which is written as
// U+FFFD). The result always ends at the first zero code point or byte. Any thread.

#include <string>

static_assert(sizeof(wchar_t) == 4, "wide strings hold UTF-32 code points");

/// UTF-32 `in` to UTF-8 `out`: 0 on success, 1 when the conversion failed; `out` then holds
/// what was converted before the failure.
int conv_wstring_to_cstring(const std::wstring& in, std::string& out);

/// UTF-8 `in` to UTF-32 `out`: 0 or 1 as above.
int conv_cstring_to_wstring(const std::string& in, std::wstring& out);

/// The converted text, or the empty wide string when the conversion failed.
std::wstring conv_cstring(const std::string& in);

/// The converted text, or the empty string when the conversion failed.
std::string conv_wstring(const std::wstring& in);
