// Read and write streams over caller text.

#include "sipstack/sipstack/pmhutils.h"

#include <cstring>

#include "sipstack/common/zpr_memory.h"

namespace {

// Gives the message code a cursor for reading lines or counted bytes out of a text and an append
// position for writing into a buffer. Reads hand out NUL-terminated copies that the caller owns,
// and move the cursor only through one helper, which also notes when the text is used up. Writes
// check the room before copying, so the written count never passes the capacity. Neither delete
// function releases the stream record itself, which lets records live on the stack as well as on
// the heap.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

void consume(pmhutils_rstream_t* stream, const char* to) {
  stream->bytes_read += static_cast<int32_t>(to - stream->loc);
  stream->loc = to;
  if (stream->bytes_read >= stream->nbytes) stream->eof = 1;
}

}  // namespace

void pmhutils_rstream_init(pmhutils_rstream_t* stream, const char* text, int32_t size) {
  stream->buff = text;
  stream->loc = text;
  stream->nbytes = size;
  stream->bytes_read = 0;
  stream->eof = 0;
  stream->closed = 0;
  stream->line_length = 0;
  stream->line_nul = 0;
}

pmhutils_rstream_t* pmhutils_rstream_create(const char* text, int32_t size) {
  if (!text || size <= 0) return nullptr;
  auto* stream = static_cast<pmhutils_rstream_t*>(zpr_malloc(sizeof(pmhutils_rstream_t)));
  if (!stream) return nullptr;
  pmhutils_rstream_init(stream, text, size);
  return stream;
}

// Scans first to find the line's end and its unfolded length, then allocates exactly that and
// copies. An empty line comes back as an empty string, distinct from the null at the end.
char* pmhutils_rstream_read_line(pmhutils_rstream_t* stream) {
  if (!stream || stream->closed || stream->eof) return nullptr;
  if (stream->bytes_read >= stream->nbytes) {
    stream->eof = 1;
    return nullptr;
  }
  const char* start = stream->loc;
  const char* end = stream->buff + stream->nbytes;
  const char* cursor = start;
  size_t length = 0;
  bool folded = false;
  bool nul = false;
  for (;;) {
    // Only the size bounds the scan: a NUL byte inside a line must not hide the rest of a
    // datagram, whose answer needs the headers behind it.
    if (cursor >= end) {
      // No line end was found, so the rest is consumed and later reads return null as well.
      consume(stream, cursor);
      stream->eof = 1;
      return nullptr;
    }
    char c = *cursor;
    if (c != '\r' && c != '\n') {
      nul = nul || c == '\0';
      ++length;
      ++cursor;
      continue;
    }
    const char* after = cursor + 1;
    if (c == '\r' && after < end && *after == '\n') ++after;
    // An empty line is never a continuation: it ends the headers even if the body that
    // follows starts with a blank.
    if (length > 0 && after < end && is_blank(*after)) {
      // The cursor lands on the blank, which is then counted as an ordinary character. "A: b", CR
      // LF, " c" is returned as "A: b c", length 6.
      folded = true;
      cursor = after;
      continue;
    }
    break;
  }
  char* line = static_cast<char*>(zpr_malloc(length + 1));
  // The cursor has not moved yet and eof stays 0, so a failed allocation leaves the stream at the
  // start of the same line.
  if (!line) return nullptr;
  if (!folded) {
    memcpy(line, start, length);
  } else {
    size_t out = 0;
    for (const char* p = start; p < cursor; ++p) {
      // The CR and LF characters before the cursor can only come from folds, since any other line
      // end stops the scan. Dropping them therefore fills exactly the counted length.
      if (*p != '\r' && *p != '\n') line[out++] = *p;
    }
  }
  line[length] = '\0';
  stream->line_length = static_cast<int32_t>(length);
  stream->line_nul = nul ? 1 : 0;
  const char* after = cursor + 1;
  if (*cursor == '\r' && after < end && *after == '\n') ++after;
  // This may set eof when the line is the last one. The line is still returned, and the next call
  // yields null.
  consume(stream, after);
  return line;
}

char* pmhutils_rstream_read_bytes(pmhutils_rstream_t* stream, int32_t n) {
  if (!stream || stream->closed || stream->eof || n < 0) return nullptr;
  if (stream->bytes_read >= stream->nbytes) {
    stream->eof = 1;
    return nullptr;
  }
  // Asking for too much neither moves the cursor nor sets eof, so the remaining bytes can still be
  // read with a smaller count.
  if (stream->nbytes - stream->bytes_read < n) return nullptr;
  char* bytes = static_cast<char*>(zpr_malloc(static_cast<size_t>(n) + 1));
  if (!bytes) return nullptr;
  memcpy(bytes, stream->loc, static_cast<size_t>(n));
  bytes[n] = '\0';
  consume(stream, stream->loc + n);
  return bytes;
}

void pmhutils_rstream_delete(pmhutils_rstream_t* stream, boolean release_text) {
  if (!stream) return;
  stream->closed = 1;
  // Releasing the text is only valid when it came from the allocator behind zpr_free, not for a
  // stack or static buffer.
  if (release_text) {
    zpr_free(const_cast<char*>(stream->buff));
    stream->buff = stream->loc = nullptr;
  }
}

void pmhutils_wstream_init_with_buf(pmhutils_wstream_t* stream, char* buffer, uint32_t capacity) {
  stream->buff = buffer;
  stream->nbytes = 0;
  stream->total_bytes = capacity;
  stream->growable = 0;
}

pmhutils_wstream_t* pmhutils_wstream_create_with_buf(char* buffer, uint32_t capacity) {
  if (!buffer || capacity == 0) return nullptr;
  auto* stream = static_cast<pmhutils_wstream_t*>(zpr_malloc(sizeof(pmhutils_wstream_t)));
  if (!stream) return nullptr;
  pmhutils_wstream_init_with_buf(stream, buffer, capacity);
  return stream;
}

boolean pmhutils_wstream_write_bytes(pmhutils_wstream_t* stream, const char* bytes, uint32_t n) {
  if (!stream || !stream->buff || (!bytes && n > 0)) return FALSE;
  // Comparing against the room left avoids the overflow that adding n to the written count could
  // cause. A fixed buffer fails here before anything is copied.
  while (stream->total_bytes - stream->nbytes < n) {
    if (!pmhutils_wstream_grow(stream)) return FALSE;
  }
  if (n > 0) memcpy(stream->buff + stream->nbytes, bytes, n);
  stream->nbytes += n;
  return TRUE;
}

boolean pmhutils_wstream_write_byte(pmhutils_wstream_t* stream, char byte) {
  return pmhutils_wstream_write_bytes(stream, &byte, 1);
}

boolean pmhutils_wstream_write_line(pmhutils_wstream_t* stream, const char* text) {
  if (!stream || !text) return FALSE;
  // The scan is bounded, so an overlong text is recognised after one character too many instead of
  // being measured to its end.
  size_t length = strnlen(text, PMH_MAX_LINE_LEN + 1);
  if (length > PMH_MAX_LINE_LEN) return FALSE;
  // Text and line end are checked together so that a fixed buffer never receives a line without
  // its CR LF. With 10 bytes left, 9 characters need 11 and nothing is written.
  if (stream->total_bytes - stream->nbytes < length + 2 && !stream->growable) return FALSE;
  return pmhutils_wstream_write_bytes(stream, text, static_cast<uint32_t>(length)) &&
         pmhutils_wstream_write_bytes(stream, "\r\n", 2);
}

uint32_t pmhutils_wstream_get_length(const pmhutils_wstream_t* stream) { return stream ? stream->nbytes : 0; }

boolean pmhutils_wstream_grow(pmhutils_wstream_t* stream) {
  if (!stream || !stream->growable) return FALSE;
  char* grown = static_cast<char*>(zpr_realloc(stream->buff, stream->total_bytes + 1024));
  if (!grown) return FALSE;
  // The fields change only once the new block exists, so a failed growth leaves the stream as it
  // was.
  stream->buff = grown;
  stream->total_bytes += 1024;
  return TRUE;
}

void pmhutils_wstream_delete(pmhutils_wstream_t* stream, boolean release_buffer) {
  if (!stream) return;
  if (release_buffer) {
    zpr_free(stream->buff);
    stream->buff = nullptr;
  }
}
