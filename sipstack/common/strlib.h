#pragma once
// string_t: the stack's reference-counted string.
//
// A string_t is the address of the text; a header (reference count, capacity, allocating
// source position and the signature 0x5354 right before the text) precedes it. Strings are
// made, copied, changed and released only through the strlib_ calls; texts carried in
// inter-task messages are references owned by the message. The shared empty string
// (strlib_empty) is never counted or freed. A null string_t is a missing string.
//
// Every call checks the signature first; an invalid string is reported on the debug console
// and the call does nothing. Reference counts change atomically, so a message may release on
// the receiving task a string the sender still holds.

#include <cstdint>

#include "sipstack/common/zpr_types.h"

typedef const char* string_t;

#define STRLIB_SIGNATURE 0x5354

string_t strlib_malloc(const char* text, int length, const char* file, int line);
string_t strlib_empty();
/// Another reference to the same string.
string_t strlib_copy(string_t string);
void strlib_free(string_t string);
/// A string the caller may write with room for length characters (see the header comment of
/// the implementation for when it is the same string).
char* strlib_open(string_t string, int length, const char* file, int line);
string_t strlib_close(char* string);
string_t strlib_append(string_t string, const char* text, const char* file, int line);
string_t strlib_update(string_t string, const char* text, const char* file, int line);
boolean strlib_test_memory_is_string(const void* header);
/// Whether the text pointer carries the signature (no warning).
boolean strlib_is_string(string_t string);
/// The holders of a string: -1 for the shared empty string, 0 for an invalid one.
int strlib_ref_count(string_t string);

#define STRLIB_MALLOC(text) strlib_malloc((text), -1, __FILE__, __LINE__)
#define STRLIB_UPDATE(string, text) strlib_update((string), (text), __FILE__, __LINE__)
#define STRLIB_APPEND(string, text) strlib_append((string), (text), __FILE__, __LINE__)
