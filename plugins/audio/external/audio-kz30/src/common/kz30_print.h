// Where the voice-processing library's printouts go.
//
// The library's setters, status printouts, debug levels and allocation failures print text.
// The process's standard output is the browser pipe, so nothing is written to a stream
// directly: every line goes to one process-wide hook. The default hook drops the text; the
// audio engine installs one that forwards to its log.
#pragma once

#include <cstdarg>

namespace kz30 {

enum class PrintStream {
    Out,  // status printouts, setter confirmations, debug statistics
    Err,  // allocation failures and refused arguments
};

using PrintHook = void (*)(PrintStream stream, const char* text, void* user);

// Installs `hook` (null restores the silent default). Safe to call from any thread; a line
// being printed at the same moment may still reach the previous hook.
void setPrintHook(PrintHook hook, void* user);

// printf-style formatting into a bounded buffer (longer text is cut), then the hook.
void printOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printErr(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "on"/"off" and "true"/"false" words of the printouts.
inline const char* onOff(int value) { return value ? "on" : "off"; }
inline const char* trueFalse(int value) { return value ? "true" : "false"; }

}  // namespace kz30
