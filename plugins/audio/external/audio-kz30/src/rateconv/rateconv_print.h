// Where the rate converter's printouts go, and how its modules allocate.
//
// The modules' range checks, refusals and state dumps print text. The process's standard
// output is the browser pipe, so nothing is written to a stream directly: every line goes
// to one process-wide hook. The default hook drops the text; a plug-in installs one that
// forwards to its log.
#pragma once

#include <cstddef>

enum rateconv_stream {
  RATECONV_OUT,  // state dumps
  RATECONV_ERR,  // refused arguments and allocation failures
};

typedef void (*rateconv_print_hook)(rateconv_stream stream, const char* text, void* user);

// Installs `hook` with its `user` pointer (null restores the silent default). Safe from any
// thread.
void rateconv_set_print_hook(rateconv_print_hook hook, void* user);
// The hook in force (null for the silent default).
rateconv_print_hook rateconv_get_print_hook();

// printf-style formatting into a bounded buffer (longer text is cut), then the hook.
void rateconv_print(rateconv_stream stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Zeroed, 64-byte aligned memory, or null. Free with rateconv_aligned_free (null is fine).
void* rateconv_aligned_alloc(std::size_t bytes);
void rateconv_aligned_free(void* p);

// Test hook: the next `n` allocations succeed and every later one fails, so that tests can
// walk through each creation failure path. -1 (the default) never fails.
void rateconv_set_allocation_budget(int n);
