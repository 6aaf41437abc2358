#include "host/FileWriter.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "host/ChannelTextRedaction.h"
#include "host/ILog.h"
#include "host/PlatformUtil.h"

namespace rivez {

namespace {

// Probed at the first browser-mode message, for the whole process.
PlatformUtil::ByteOrderOnce byteOrder;

// Flushes the stream; a failure is logged and the unwritten bytes are dropped, so that a
// failed message is not sent again in front of the next one. Replies fit the stream's
// buffer, so a closed pipe usually shows here rather than at the write.
void flushChecked(FILE* stream, ILog* log) {
  errno = 0;
  if (std::fflush(stream) == 0) return;
  const int err = errno;
  __fpurge(stream);
  std::clearerr(stream);
  if (!log) return;
  log->logInfo("Failed flushing output");
  log->logInfo("errno->" + std::to_string(err) + " " + std::strerror(err));
}

void checkErrno(ILog* log) {
  if (errno != 0 && log) log->logInfo("errno->" + std::to_string(errno) + std::strerror(errno));
}

void writeSizeByte(unsigned char byte, FILE* stream, ILog* log) {
  errno = 0;
  if (std::fputc(byte, stream) == EOF) checkErrno(log);
}

void writeSize(bool bigEndian, FILE* stream, uint32_t length, ILog* log) {
  for (int i = 0; i < 4; ++i) {
    const int shift = bigEndian ? (3 - i) * 8 : i * 8;
    writeSizeByte(static_cast<unsigned char>(length >> shift), stream, log);
  }
}

}  // namespace

void FileWriter::say(const std::string& text, const LogSite& site) const {
  if (log_) log_->logInfo(text, site);
}

void FileWriter::write(const std::string& text) {
  switch (mode_) {
    case WriteModeChrome:
      writeModeChrome(text);
      break;
    case WriteModeNewline:
      writeModeNewline(text);
      break;
    default:
      say("FileWriter, unimplemented mode: " + std::to_string(static_cast<int>(mode_)));
      break;
  }
}

void FileWriter::writeModeNewline(const std::string& text) {
  if (!stream_) {
    say("Cannot write to output, no FILE");
    return;
  }
  say("[send] " + ChannelTextRedaction::logCopy(text));
  std::fprintf(stream_, "%s\n", text.c_str());
  flushChecked(stream_, log_);
}

void FileWriter::writeModeChrome(const std::string& text) {
  if (!stream_) {
    say("Cannot write to output, no FILE");
    return;
  }
  if (text.size() > kMaxMessageLength) {
    say("Message not written: " + std::to_string(text.size()) +
        " bytes exceed the browser's limit of " + std::to_string(kMaxMessageLength) + " bytes");
    return;
  }
  const bool bigEndian = byteOrder.isBigEndian(log_);
  const auto length = static_cast<uint32_t>(text.size());
  say("[send] (len=" + std::to_string(length) + ") " + ChannelTextRedaction::logCopy(text));
  writeSize(bigEndian, stream_, length, log_);
  errno = 0;
  const size_t written = std::fwrite(text.data(), 1, length, stream_);
  if (written < length) {
    const int err = errno;
    say("Failed writing to output. numWritten=" + std::to_string(written));
    say("errno->" + std::to_string(err) + " " + std::strerror(err));
  }
  flushChecked(stream_, log_);
}

}  // namespace rivez
