#pragma once
// Text services of the device tables: phrase localisation (two-byte phrase escapes in party
// and status texts, 0x80 + index - 100 or 0x1E + index, turned into the host's phrases) and the
// external-number mask.

#include <cstdint>

#include "sipstack/common/strlib.h"

/// Releases `old` and returns a new string with the text's phrase escapes replaced (at most
/// 255 characters); `string_id` (when given) receives the status-string id of the first
/// phrase (15 when none names one). A null or empty text, or a failed phrase, gives the
/// empty string. The text is read up to its terminator and never past it.
string_t ccsnap_EscapeStrToLocaleStr(string_t old, const char* text, int* string_id);
/// The number under the mask ('X' takes the number's digit, '%' nothing, else the mask
/// character), or null (missing or empty input, lengths adding up to 100 or more, a letter
/// in the number). The caller releases the result.
string_t CCAPI_ApplyTranslationMask(const char* number, const char* mask);
