#pragma once
// Read and write streams over a caller's text, used by the message reader and writer and by
// the body parsers.
//
// Read stream: lines end at CR LF, a lone CR or a lone LF; a line end followed by a space or
// tab continues the line (folding: the line end goes, the blank stays). The end of the
// stream's size before a line end ends the stream and loses the unterminated line. A NUL byte
// is read as any other character: the line keeps it (so its text ends there for C string
// functions), and the stream records it, with the line's true length, for the caller to
// judge. The text stays the caller's.
//
// Write stream: writes into a caller's buffer and never grows it; a write that does not fit
// fails and leaves the length unchanged. Lines get CR LF appended.

#include <cstddef>
#include <cstdint>

#include "sipstack/common/zpr_types.h"

/// Lines handed to the write stream are at most this long.
#define PMH_MAX_LINE_LEN 3584

typedef struct {
  const char* buff;    // start of the text
  const char* loc;     // cursor
  int32_t nbytes;      // size of the text
  int32_t bytes_read;  // bytes consumed
  uint8_t eof;
  uint8_t closed;
  int32_t line_length;  // characters of the last line returned, NUL bytes included
  uint8_t line_nul;     // the last line returned holds a NUL byte
} pmhutils_rstream_t;

typedef struct {
  char* buff;
  uint32_t nbytes;  // written
  uint32_t total_bytes;
  uint8_t growable;
} pmhutils_wstream_t;

pmhutils_rstream_t* pmhutils_rstream_create(const char* text, int32_t size);
/// Starts a read stream in a caller's record (no allocation).
void pmhutils_rstream_init(pmhutils_rstream_t* stream, const char* text, int32_t size);
/// The next line, without its line end, from the stack's allocator; null at the end.
char* pmhutils_rstream_read_line(pmhutils_rstream_t* stream);
/// Exactly n bytes and a NUL, or null when fewer remain.
char* pmhutils_rstream_read_bytes(pmhutils_rstream_t* stream, int32_t n);
/// Closes the stream and releases the text when asked; the caller releases the record.
void pmhutils_rstream_delete(pmhutils_rstream_t* stream, boolean release_text);

pmhutils_wstream_t* pmhutils_wstream_create_with_buf(char* buffer, uint32_t capacity);
/// Starts a write stream over a caller's buffer in a caller's record (no allocation).
void pmhutils_wstream_init_with_buf(pmhutils_wstream_t* stream, char* buffer, uint32_t capacity);
boolean pmhutils_wstream_write_byte(pmhutils_wstream_t* stream, char byte);
boolean pmhutils_wstream_write_bytes(pmhutils_wstream_t* stream, const char* bytes, uint32_t n);
boolean pmhutils_wstream_write_line(pmhutils_wstream_t* stream, const char* text);
uint32_t pmhutils_wstream_get_length(const pmhutils_wstream_t* stream);
/// Grows a growable stream by 1,024 bytes: 1, else 0 (no stream of this system is growable).
boolean pmhutils_wstream_grow(pmhutils_wstream_t* stream);
void pmhutils_wstream_delete(pmhutils_wstream_t* stream, boolean release_buffer);
