// Text utilities.

#include "sipstack/common/zpr_string.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "sipstack/common/zpr_memory.h"

// Provides bounded text copying, comparison and search, number parsing and a small pull tokenizer.
// The copy functions count the terminator within n, so a copy into 4 bytes holds at most 3
// characters; the returned count shows how many went in, not how long the source was. The
// case-insensitive functions compare upper-cased bytes through toupper. parse_xml_tokens is called
// repeatedly with the same cursor, which carries the whole state between calls.
size_t sstrncpy(char* destination, const char* source, size_t n) {
  if (!destination || n == 0) return 0;
  if (!source) {
    destination[0] = '\0';
    return 0;
  }
  size_t count = 0;
  while (count + 1 < n && source[count] != '\0') {
    destination[count] = source[count];
    ++count;
  }
  destination[count] = '\0';
  return count;
}

// The limit n covers the appended part, not the whole buffer, so the destination needs room for
// its current length plus n. Appending "defg" to "abc" with n = 3 gives "abcde" and returns the
// address of its terminator, which can be the destination of the next append.
char* sstrncat(char* destination, const char* source, size_t n) {
  if (!destination) return nullptr;
  char* end = destination + strlen(destination);
  if (!source || n == 0) return end;
  size_t count = 0;
  while (count + 1 < n && source[count] != '\0') {
    end[count] = source[count];
    ++count;
  }
  end[count] = '\0';
  return end + count;
}

char* zpr_strdup(const char* text) {
  if (!text) return nullptr;
  size_t length = strlen(text);
  if (length == 0) return nullptr;
  char* copy = static_cast<char*>(zpr_malloc(length + 1));
  if (!copy) return nullptr;
  memcpy(copy, text, length + 1);
  return copy;
}

char* zpr_strcasestr(const char* text, const char* part) {
  if (!text || !part || text == part || *part == '\0') return const_cast<char*>(text);
  for (const char* start = text; *start; ++start) {
    const char* a = start;
    const char* b = part;
    while (*a && *b && toupper(static_cast<unsigned char>(*a)) == toupper(static_cast<unsigned char>(*b))) {
      ++a;
      ++b;
    }
    if (*b == '\0') return const_cast<char*>(start);
    // The text ran out during a partial match, so later starts have even fewer characters left and
    // cannot match either. Searching "xxab" for "abc" stops here at the third character.
    if (*a == '\0') return nullptr;
  }
  return nullptr;
}

int zpr_strncasecmp(const char* a, const char* b, size_t n) {
  if (a == b || n == 0) return 0;
  if (!a) return -1;
  if (!b) return 1;
  for (size_t i = 0; i < n; ++i) {
    int ca = toupper(static_cast<unsigned char>(a[i]));
    int cb = toupper(static_cast<unsigned char>(b[i]));
    // Equal terminators give 0, and a shorter text sorts first: "ab" against "abc" gives 0 - 'C',
    // which is -67.
    if (ca != cb || ca == '\0') return ca - cb;
  }
  return 0;
}

int zpr_strcasecmp(const char* a, const char* b) { return zpr_strncasecmp(a, b, SIZE_MAX); }

boolean is_empty_str(const char* text) { return !text || text[0] == '\0'; }

char* init_empty_str(char* buffer) {
  if (buffer) buffer[0] = '\0';
  return buffer;
}

boolean gmt_string_to_seconds(const char* text, unsigned long* seconds) {
  unsigned long value = 0;
  const char* cursor = text ? text : "";
  for (; *cursor; ++cursor) {
    if (*cursor < '0' || *cursor > '9') {
      if (seconds) *seconds = 0;
      return FALSE;
    }
    unsigned long digit = static_cast<unsigned long>(*cursor - '0');
    // Tests for overflow before multiplying. With a 32-bit long and value 429496729, digit 5
    // passes and gives 4294967295, while digit 6 lowers the limit to 429496728 and is rejected.
    if (value > (ULONG_MAX - digit) / 10) {
      if (seconds) *seconds = 0;
      return FALSE;
    }
    value = value * 10 + digit;
  }
  // Missing or empty text arrives here without entering the loop and counts as a valid 0.
  if (seconds) *seconds = value;
  return TRUE;
}

int diff_current_time(unsigned long, unsigned long* delta) {
  if (delta) *delta = 1;
  return 0;
}

namespace {
// An opening brace can only begin a word, so "{12-ab}" is one token. A colon belongs to no word:
// "a:b" yields a word, an OTHER token and a word.
bool is_word_start(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '{'; }
bool is_word_char(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '}'; }
}  // namespace

// Reading <a b="1"/> yields START, WORD a, WORD b, EQUALS, QUOTED 1, EMPTY_END and then END on
// each further call. The destination is written only for words and quoted values and keeps its old
// content otherwise.
int parse_xml_tokens(char** cursor_in, char* destination, int size) {
  if (!cursor_in || !*cursor_in) return XML_TOKEN_END;
  char* cursor = *cursor_in;
  for (;;) {
    while (*cursor && isspace(static_cast<unsigned char>(*cursor))) ++cursor;
    if (cursor[0] == '<' && cursor[1] == '!') {
      char* close = strchr(cursor, '>');
      cursor = close ? close + 1 : cursor + strlen(cursor);
      continue;
    }
    break;
  }
  int token = XML_TOKEN_OTHER;
  char c = *cursor;
  if (c == '\0') {
    token = XML_TOKEN_END;
  } else if (c == '<') {
    if (cursor[1] == '/') {
      token = XML_TOKEN_END_TAG;
      cursor += 2;
    } else {
      token = XML_TOKEN_START;
      cursor += 1;
    }
  } else if (c == '/' && cursor[1] == '>') {
    token = XML_TOKEN_EMPTY_END;
    cursor += 2;
  } else if (c == '>') {
    token = XML_TOKEN_CLOSE;
    cursor += 1;
  } else if (c == '=') {
    token = XML_TOKEN_EQUALS;
    cursor += 1;
  } else if (c == '"') {
    char* close = strchr(cursor + 1, '"');
    if (!close) {
      token = XML_TOKEN_END;
      // Moving to the end of the text makes later calls return END as well.
      cursor += strlen(cursor);
    } else {
      token = XML_TOKEN_QUOTED;
      if (destination && size > 0) {
        size_t length = static_cast<size_t>(close - (cursor + 1));
        // A value that is too long is cut to size - 1 characters, but the cursor still moves past
        // all of it, so the next token is read correctly.
        if (length > static_cast<size_t>(size - 1)) length = static_cast<size_t>(size - 1);
        memcpy(destination, cursor + 1, length);
        destination[length] = '\0';
      }
      cursor = close + 1;
    }
  } else if (is_word_start(c)) {
    token = XML_TOKEN_WORD;
    char* start = cursor;
    ++cursor;
    while (*cursor && is_word_char(*cursor)) ++cursor;
    if (destination && size > 0) {
      size_t length = static_cast<size_t>(cursor - start);
      if (length > static_cast<size_t>(size - 1)) length = static_cast<size_t>(size - 1);
      memcpy(destination, start, length);
      destination[length] = '\0';
    }
  } else {
    // Consuming the unknown character guarantees progress, so a caller looping until END
    // terminates.
    cursor += 1;
  }
  *cursor_in = cursor;
  return token;
}
