// Reference-counted strings.
//
// strlib_open gives the same string when it has one holder and enough capacity; otherwise a
// private copy (cut to the length asked for), after which one reference to the old string is
// dropped.

#include "sipstack/common/strlib.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"

namespace {

// Lies directly in front of the text, so a string_t leads back to it by subtracting the header
// size. The filler pushes the signature to the very end, which the assertion below holds in place.
struct strlib_header_t {
  int16_t ref_count;  // -1 marks the shared empty string
  uint16_t length;    // capacity in characters (saturated at 65,535)
  int32_t line;
  const char* file;
  uint16_t filler[3];
  uint16_t signature;  // immediately before the text
};
static_assert(offsetof(strlib_header_t, signature) + sizeof(uint16_t) == sizeof(strlib_header_t),
              "the signature sits right before the text");

constexpr int16_t kEmptyRef = -1;
// strlib_copy stops counting here, one short of 32,767, the largest int16_t; wrapping to negative
// values would collide with the empty-string mark.
constexpr int16_t kMaxRef = 32766;

std::atomic<char*> empty_string{nullptr};

strlib_header_t* header_of(string_t string) {
  return reinterpret_cast<strlib_header_t*>(const_cast<char*>(string) - sizeof(strlib_header_t));
}

// Reads the two bytes before the text, so even a pointer that is not a string needs readable
// memory there. The memcpy makes no demand on alignment.
bool valid(string_t string) {
  if (!string) return false;
  uint16_t signature;
  memcpy(&signature, string - sizeof(uint16_t), sizeof(signature));
  return signature == STRLIB_SIGNATURE;
}

bool check(string_t string) {
  if (valid(string)) return true;
  debugif_printf("Strlib Warning: strlib_is_string passed invalid string\n");
  return false;
}

int16_t load_ref(strlib_header_t* header) { return __atomic_load_n(&header->ref_count, __ATOMIC_ACQUIRE); }

// Puts header, text and terminator in one block. "hello" with capacity 3 takes the header size + 3
// + 1 bytes and holds "hel"; a null text gives an empty string with the room asked for.
char* allocate(const char* text, size_t capacity, const char* file, int line, int16_t ref) {
  size_t block = sizeof(strlib_header_t) + capacity + 1;
  strlib_header_t* header = static_cast<strlib_header_t*>(zpr_malloc(block));
  if (!header) {
    err_msg("Error: Strlib_Malloc() Failed. Requested Size = %zu\n", block);
    return nullptr;
  }
  header->ref_count = ref;
  // 70,000 is stored as 65,535, where a plain cast would leave 4,464. Requests above 65,535
  // therefore always look too big to strlib_open, which copies.
  header->length = static_cast<uint16_t>(capacity > 0xFFFF ? 0xFFFF : capacity);
  header->line = line;
  header->file = file;
  header->filler[0] = header->filler[1] = header->filler[2] = 0;
  header->signature = STRLIB_SIGNATURE;
  char* data = reinterpret_cast<char*>(header + 1);
  size_t length = 0;
  // The scan stops at capacity, so a text without a terminator is not read past the length asked
  // for.
  if (text) {
    while (length < capacity && text[length] != '\0') ++length;
    memcpy(data, text, length);
  }
  data[length] = '\0';
  return data;
}

// Drops one reference, and the caller that brings the count to zero frees the block. The shared
// empty string leaves before the subtraction, since lowering its -1 would end in a free.
void release(string_t string) {
  strlib_header_t* header = header_of(string);
  if (load_ref(header) == kEmptyRef) return;
  if (__atomic_sub_fetch(&header->ref_count, 1, __ATOMIC_ACQ_REL) <= 0) {
    // Cleared first, so the block no longer reads as a string when it goes back to the allocator.
    header->signature = 0;
    zpr_free(header);
  }
}

}  // namespace

string_t strlib_malloc(const char* text, int length, const char* file, int line) {
  size_t capacity = length < 0 ? (text ? strlen(text) : 0) : static_cast<size_t>(length);
  return allocate(text, capacity, file, line, 1);
}

string_t strlib_empty() {
  char* empty = empty_string.load(std::memory_order_acquire);
  if (empty) return empty;
  char* made = allocate("", 0, __FILE__, __LINE__, kEmptyRef);
  if (!made) return nullptr;
  char* expected = nullptr;
  // A failed exchange loads the winner's pointer into expected, which is why that is what gets
  // returned.
  if (!empty_string.compare_exchange_strong(expected, made)) {
    // Another thread made it first; ours was never handed out.
    header_of(made)->signature = 0;
    zpr_free(header_of(made));
    return expected;
  }
  return made;
}

// Callers must keep the result and not assume it equals the argument: at 32,766 references a new
// string with a count of 1 comes back.
string_t strlib_copy(string_t string) {
  if (!check(string)) return nullptr;
  strlib_header_t* header = header_of(string);
  int16_t ref = load_ref(header);
  if (ref == kEmptyRef) return string;
  if (ref >= kMaxRef) {
    // The count is 16 bits wide: a string held that often is duplicated instead.
    return allocate(string, strlen(string), header->file, header->line, 1);
  }
  __atomic_add_fetch(&header->ref_count, 1, __ATOMIC_ACQ_REL);
  return string;
}

void strlib_free(string_t string) {
  if (!check(string)) return;
  release(string);
}

// On success the caller's reference to string is used up and the result takes its place; on null
// the caller still holds the old string. The shared empty string has count -1, so it is always
// copied.
char* strlib_open(string_t string, int length, const char* file, int line) {
  if (!check(string)) return nullptr;
  strlib_header_t* header = header_of(string);
  size_t wanted = length < 0 ? strlen(string) : static_cast<size_t>(length);
  // A sole holder can write in place without anyone else seeing it. The text is not cut on this
  // path, even when it is longer than wanted.
  if (load_ref(header) == 1 && header->length >= wanted) return const_cast<char*>(string);
  char* copy = allocate(string, wanted, file, line, 1);
  if (!copy) return nullptr;
  release(string);
  return copy;
}

string_t strlib_close(char* string) { return valid(string) ? string : nullptr; }

string_t strlib_append(string_t string, const char* text, const char* file, int line) {
  if (!string || !check(string)) return nullptr;
  size_t own = strlen(string);
  size_t extra = text ? strlen(text) : 0;
  // For "abc" plus "def" this asks for 3 + 3 + 1 = 7 characters; the copy below then writes 4
  // bytes at offset 3, terminator included.
  char* opened = strlib_open(string, static_cast<int>(own + extra + 1), file, line);
  if (!opened) return nullptr;
  if (text) memcpy(opened + own, text, extra + 1);
  return opened;
}

// Returns the string to hold from now on, which is the old one, still referenced, when an
// allocation fails.
string_t strlib_update(string_t string, const char* text, const char* file, int line) {
  // The tests match this spelling in the log text.
  static const char fname[] = "strlib_udpate";
  if (!string) {
    err_msg("%s: Destination String is invalid: %s:%d", fname, file ? file : "", line);
    return nullptr;
  }
  if (!check(string)) return nullptr;
  if (!text) err_msg("%s: Source String is invalid: %s:%d", fname, file ? file : "", line);
  if (!text || text[0] == '\0') {
    string_t empty = strlib_empty();
    if (!empty) return string;
    release(string);
    return empty;
  }
  // Copied before the old string is released, so text may point into that string.
  char* fresh = allocate(text, strlen(text), file, line, 1);
  if (!fresh) return string;
  release(string);
  return fresh;
}

// Takes the start of the block, where the header lies, not the text address that strlib_is_string
// expects.
boolean strlib_test_memory_is_string(const void* header) {
  if (!header) return FALSE;
  return static_cast<const strlib_header_t*>(header)->signature == STRLIB_SIGNATURE;
}

boolean strlib_is_string(string_t string) { return valid(string); }

int strlib_ref_count(string_t string) {
  if (!valid(string)) return 0;
  return load_ref(header_of(string));
}
