#pragma once
// Writes one outbound channel text to the kept standard-output stream, in the framing chosen
// at start-up, and flushes it at once so the browser gets each message as one unit.
//
//   WriteModeChrome (11):  4-byte length in host byte order, then the text's bytes
//   WriteModeNewline (10): the text up to its first zero byte, then a line feed
//
// The browser closes the port of a native host that sends it a message over
// kMaxMessageLength bytes, so such a text is never written in browser framing: it is logged
// and dropped (the reply and event senders keep their texts within the limit; this is the
// last guard). A failed write or flush is logged and the writer goes on with the next message.
// Used by the writer thread only. The stream is not owned and never closed.

#include <cstddef>
#include <cstdio>
#include <string>

#include "host/ILog.h"

namespace rivez {

class FileWriter {
 public:
  enum WriteMode { WriteModeNewline = 10, WriteModeChrome = 11 };

  /// The largest message the browser accepts from a native host (1 MiB).
  static constexpr size_t kMaxMessageLength = 1024 * 1024;

  void setLog(ILog* log) { log_ = log; }
  void setWriteMode(WriteMode mode) { mode_ = mode; }
  void setFILE(FILE* stream) { stream_ = stream; }

  void write(const std::string& text);
  void writeModeNewline(const std::string& text);
  void writeModeChrome(const std::string& text);

 private:
  void say(const std::string& text, const LogSite& site = LogSite::here()) const;

  ILog* log_ = nullptr;
  WriteMode mode_ = WriteModeNewline;
  FILE* stream_ = nullptr;
};

}  // namespace rivez
