#include "host/StdinHandler.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "host/ChannelTextRedaction.h"
#include "host/ILog.h"
#include "host/ITaskSink.h"
#include "host/PlatformUtil.h"
#include "host/tasks/RecvChannelTextTask.h"

namespace rivez {

namespace {

// Probed at the first browser-mode message, for the whole process.
PlatformUtil::ByteOrderOnce byteOrder;

// The 4 length bytes in the host's byte order; false when fewer than 4 can be read.
bool readSize(bool bigEndian, FILE* in, uint32_t& size) {
  unsigned char b[4];
  if (std::fread(b, 1, sizeof b, in) != sizeof b) return false;
  size = bigEndian ? (uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3])
                   : (uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0]);
  return true;
}

}  // namespace

StdinHandler::StdinHandler() { endEvent_.reset(); }

void StdinHandler::configure(ILog* log, std::shared_ptr<ITaskSink> sink, bool browserMode) {
  log_ = log;
  sink_ = sink;
  browserMode_ = browserMode;
}

void StdinHandler::start() {
  if (started_) return;
  started_ = true;
  thread_.start(*this);
}

// One message into message; false at the end of input (or after a refused length).
bool StdinHandler::readMessage(bool bigEndian, std::string& message) {
  auto say = [this](const std::string& text, const LogSite& site = LogSite::here()) {
    if (log_) log_->logInfo(text, site);
  };
  if (!browserMode_) {
    char* line = nullptr;
    size_t capacity = 0;
    const ssize_t n = ::getline(&line, &capacity, input_);
    if (n < 0) {
      free(line);
      say("stdin received EOF");
      return false;
    }
    message.assign(line, static_cast<size_t>(n));
    free(line);
    if (!message.empty() && message.back() == '\n') message.pop_back();
    return true;
  }

  uint32_t length = 0;
  if (!readSize(bigEndian, input_, length)) {
    say("stdin received EOF");
    return false;
  }
  if (length > kMaxMessageLength) {
    say("Refused message: declared length " + std::to_string(length) + " exceeds the limit of " +
        std::to_string(kMaxMessageLength) + " bytes; the stream cannot be resynchronised");
    return false;
  }
  // Grown as the bytes arrive, so a declared length that is never honoured costs nothing.
  size_t got = 0;
  char chunk[64 * 1024];
  while (got < length) {
    const size_t want = std::min<size_t>(sizeof chunk, length - got);
    const size_t n = std::fread(chunk, 1, want, input_);
    message.append(chunk, n);
    got += n;
    if (n < want) break;
  }
  if (got < length) {
    // The bytes that did arrive are still handed on; the next length read ends the reader.
    say("stdin received EOF");
    say("Message cut short: " + std::to_string(length - got) + " of " + std::to_string(length) +
        " bytes missing");
  }
  return true;
}

void StdinHandler::run() {
  auto say = [this](const std::string& text, const LogSite& site = LogSite::here()) {
    if (log_) log_->logInfo(text, site);
  };
  say("Stdin handler running");
  const bool bigEndian = browserMode_ ? byteOrder.isBigEndian(log_) : false;
  for (;;) {
    std::string message;
    if (!readMessage(bigEndian, message)) {
      say("pipe between extension and host is broken - shutdown now");
      break;
    }
    if (!message.empty()) {
      say("[recv] " + ChannelTextRedaction::logCopy(message));
      auto task = std::make_shared<RecvChannelTextTask>();
      task->setMessageString(message);
      if (auto sink = sink_.lock()) sink->push(task);
    }
    nuv::Thread::sleep(pauseMs_);
  }
  endEvent_.set();
  say("Stdin handler exiting ");
}

}  // namespace rivez
