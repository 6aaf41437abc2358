#pragma once
// The only reader of standard input. On its own thread it cuts the byte stream into channel
// texts, logs each (passwords hidden), and pushes one RecvChannelTextTask per text onto the
// request queue. At the end of input it sets its end event and its thread ends.
//
// Framing, chosen once at start-up:
//   browser mode: a 4-byte unsigned length in host byte order, then exactly that many bytes.
//     A declared length above kMaxMessageLength ends the reader like a broken pipe: the
//     stream cannot be resynchronised after a length that is not honoured.
//   newline mode: one text per line; the line feed is not part of the text.
// Empty texts are skipped. After every pass the reader pauses (100 ms by default), so a burst
// from the browser waits in the pipe.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/base/Event.h"
#include "platform/base/Runnable.h"
#include "platform/base/Thread.h"

namespace rivez {

class ILog;
class ITaskSink;

class StdinHandler : public nuv::Runnable {
 public:
  static constexpr uint32_t kMaxMessageLength = 16u * 1024u * 1024u;

  StdinHandler();

  void configure(ILog* log, std::shared_ptr<ITaskSink> sink, bool browserMode);
  /// Reads from this stream instead of standard input (tests). Call before start().
  void setInput(FILE* input) { input_ = input; }
  /// The pause after every pass, in milliseconds. Call before start().
  void setPauseMs(long ms) { pauseMs_ = ms; }

  /// Starts the reader thread; later calls do nothing.
  void start();
  void run() override;
  /// Waits for the reader thread to end (the host never does; tests do).
  bool join() { return thread_.join(); }

  /// Set once, by the reader, when its input has ended.
  nuv::Event& getEndEvent() { return endEvent_; }

 private:
  bool readMessage(bool bigEndian, std::string& message);

  nuv::Event endEvent_{true};
  ILog* log_ = nullptr;
  std::weak_ptr<ITaskSink> sink_;
  nuv::Thread thread_;
  bool browserMode_ = false;
  bool started_ = false;
  FILE* input_ = stdin;
  long pauseMs_ = 100;
};

}  // namespace rivez
