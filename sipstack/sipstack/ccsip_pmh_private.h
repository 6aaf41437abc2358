#pragma once
// What the pmh parser files share: character classes, cursor helpers and error reporting.

#include <cstddef>
#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_pmh.h"

namespace pmh {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_alnum(char c) { return is_alpha(c) || is_digit(c); }
/// Token characters of tags, parameter names and other tokens.
inline bool is_token(char c) { return is_alnum(c) || (c != '\0' && strchr("@!%'*+-.:_`~", c) != nullptr); }

inline char* skip_blanks(char* p) {
  while (is_blank(*p)) ++p;
  return p;
}
inline const char* skip_blanks(const char* p) {
  while (is_blank(*p)) ++p;
  return p;
}
inline char* skip_white(char* p) {
  while (is_white(*p)) ++p;
  return p;
}
inline char* skip_token(char* p) {
  while (is_token(*p)) ++p;
  return p;
}

/// True when the text starts with the name (ignoring case) and the name ends there (the next
/// character is no token character).
inline bool name_is(const char* text, const char* name) {
  size_t length = strlen(name);
  return zpr_strncasecmp(text, name, length) == 0 && !is_token(text[length]);
}
inline bool starts_with_ci(const char* text, const char* prefix) {
  return zpr_strncasecmp(text, prefix, strlen(prefix)) == 0;
}

/// A copy of [start, start + length) from the stack's allocator (an empty text is copied too).
inline char* copy_n(const char* start, size_t length) {
  char* copy = static_cast<char*>(zpr_malloc(length + 1));
  if (!copy) return nullptr;
  memcpy(copy, start, length);
  copy[length] = '\0';
  return copy;
}
inline char* copy_text(const char* text) { return copy_n(text, strlen(text)); }

/// Sets parse_errno and, for codes with a text, writes it to the error log.
void report(int code, const char* function, const char* where = "");

/// The quoted string starting at an opening quote: position of its closing quote (one not
/// preceded by a backslash), or null.
char* closing_quote(char* open);

}  // namespace pmh

/// Parses a URI from a copy of [text, text + length); the record owns the copy.
sip_url_rec_t* pmh_parse_url_n(const char* text, size_t length);
