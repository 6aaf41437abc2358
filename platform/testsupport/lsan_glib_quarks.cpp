// AddressSanitizer trees: GLib's first quark block, kept from LeakSanitizer's report.
//
// GLib keeps its quark strings in blocks of 2048 entries and reads them without a lock. When a
// process registers more quarks than that (a test that loads many stock plug-ins: libav alone
// registers hundreds of types), GLib copies the table into a larger block and never frees the old
// one, on purpose, because another thread may still be reading it. LeakSanitizer then reports the
// first block, which glib_init allocated before main, with a stack of GLib's internal functions
// that has no symbol to suppress by (a suppression on the library's name would hide every leak
// of memory that GLib allocates, ours included). So this file finds that one block while GLib
// still points at it, and marks exactly it as not a leak; every other report stays.
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// The sanitizer runtime's allocator queries (g++ ships no header for them).
extern "C" int __sanitizer_get_ownership(const volatile void* p);
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);

namespace {

constexpr size_t kQuarkBlockEntries = 2048;  // GLib's QUARK_BLOCK_SIZE

using QuarkToString = const char* (*)(uint32_t);

struct Search {
  QuarkToString quarkToString;
  bool found = false;
};

// Whether p is GLib's current quark block: a heap block of one block's size whose entry 0 is
// empty (no quark 0) and whose entry 1 is quark 1's string once that exists.
bool isQuarkBlock(const void* p, QuarkToString quarkToString) {
  if (p == nullptr || !__sanitizer_get_ownership(p)) return false;
  if (__sanitizer_get_allocated_size(p) != kQuarkBlockEntries * sizeof(char*)) return false;
  const char* const* entries = static_cast<const char* const*>(p);
  const char* first = quarkToString(1);
  return entries[0] == nullptr && (first == nullptr || entries[1] == first);
}

// Looks through GLib's writable data for its pointer to the quark block.
int visit(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "/libglib-2.0.so") == nullptr) return 0;
  for (int i = 0; i < info->dlpi_phnum && !search->found; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0) continue;
    const uintptr_t begin = (info->dlpi_addr + segment.p_vaddr + sizeof(void*) - 1) & ~(sizeof(void*) - 1);
    const uintptr_t end = info->dlpi_addr + segment.p_vaddr + segment.p_memsz;
    for (uintptr_t at = begin; at + sizeof(void*) <= end; at += sizeof(void*)) {
      const void* p = *reinterpret_cast<void* const*>(at);
      if (isQuarkBlock(p, search->quarkToString)) {
        __lsan_ignore_object(p);
        search->found = true;
        break;
      }
    }
  }
  return search->found ? 1 : 0;
}

// Runs after GLib's own initialisation (a library initialises before the programs that use it)
// and before a test can register quarks enough to make GLib drop the block.
__attribute__((constructor)) void keepGlibFirstQuarkBlock() {
  auto quarkToString = reinterpret_cast<QuarkToString>(dlsym(RTLD_DEFAULT, "g_quark_to_string"));
  if (quarkToString == nullptr) return;  // GLib is not loaded: nothing to keep
  Search search{quarkToString};
  dl_iterate_phdr(visit, &search);
}

}  // namespace
