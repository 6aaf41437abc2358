#pragma once
// Text utilities of the stack: bounded copies that always terminate, case-insensitive
// comparisons, copies from the stack's allocator, and a tokenizer for small XML texts.
// None of them locks or keeps state.

#include <cstddef>

#include "sipstack/common/zpr_types.h"

/// Copies at most n - 1 characters and always terminates; a missing source gives an empty
/// text; a missing destination (or n of 0) writes nothing. Returns the characters copied.
size_t sstrncpy(char* destination, const char* source, size_t n);
/// Appends at most n - 1 characters of the source and terminates; returns the address of the
/// new terminator, none for a missing destination.
char* sstrncat(char* destination, const char* source, size_t n);
/// A copy from the stack's allocator (release with zpr_free); none for a missing or empty
/// text or when memory is exhausted.
char* zpr_strdup(const char* text);
/// First occurrence of part in text, ignoring case; the text itself when text or part is
/// missing, when both are the same or when part is empty; none when absent.
char* zpr_strcasestr(const char* text, const char* part);
/// Difference of the upper-cased characters at the first mismatch; nonzero when exactly one
/// text is missing; 0 for the same pointer (and for n of 0).
int zpr_strcasecmp(const char* a, const char* b);
int zpr_strncasecmp(const char* a, const char* b, size_t n);
boolean is_empty_str(const char* text);
char* init_empty_str(char* buffer);
/// The whole text as an unsigned decimal number: true with the value; false with 0 when
/// anything else follows the digits or the number does not fit.
boolean gmt_string_to_seconds(const char* text, unsigned long* seconds);
/// Writes 1 to the delta and returns 0 (the stack keeps no absolute time).
int diff_current_time(unsigned long any, unsigned long* delta);

/// Tokens of parse_xml_tokens.
typedef enum {
  XML_TOKEN_OTHER = 0,
  XML_TOKEN_END = 1,           // end of text, or an unclosed quotation mark
  XML_TOKEN_START = 2,         // "<"
  XML_TOKEN_END_TAG = 3,       // "</"
  XML_TOKEN_EMPTY_END = 4,     // "/>"
  XML_TOKEN_CLOSE = 5,         // ">"
  XML_TOKEN_EQUALS = 6,        // "="
  XML_TOKEN_QUOTED = 7,        // a quoted value (copied without the quotes)
  XML_TOKEN_WORD = 8,          // a letter, digit or "{", then letters, digits, "-" and "}"
} xml_token_e;

/// Skips white space (and "<!" ... ">"), reads one token at the cursor and advances it.
int parse_xml_tokens(char** cursor, char* destination, int size);
