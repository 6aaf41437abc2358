#pragma once
// Stands in for the call-control (GSM), SIP and MiscApp tasks: owns their queues and records
// what the application task sends there (CC messages decoded, the SIP task's shutdown,
// restart and configuration commands), releasing each message as its task would.

#include <cstdint>
#include <string>
#include <vector>

#include "sipstack/gsm/cc_msg.h"

namespace ccapptest {

struct SentMessage {
  enum Queue { kGsm, kSip, kMisc } queue;
  explicit SentMessage(Queue q) : queue(q) {}
  int command = 0;      // the queue command
  int msg_id = -1;      // CC message id (CC messages only)
  int call_id = 0;
  int line = 0;
  int feature = -1;     // FEATURE: feature id
  std::string text;     // DIALSTRING dial string, FEATURE text data, INFO body
  std::string text2;    // INFO package and content type, or the feature's second text
  int value = 0;        // ONHOOK active list, FEATURE hold reason / media-cap reason, fail-fallback kind
  int value2 = 0;       // ONHOOK softkey, fail-fallback id, media-cap index, shutdown reason
  int value3 = 0;       // fail-fallback waited, media-cap bandwidth, dial string type
};

class CcQueueRecorder {
 public:
  /// Creates the three queues (the portability layer must be up).
  CcQueueRecorder();
  /// Releases whatever is left and destroys the queues.
  ~CcQueueRecorder();
  CcQueueRecorder(const CcQueueRecorder&) = delete;
  CcQueueRecorder& operator=(const CcQueueRecorder&) = delete;

  /// Everything sent since the last take, oldest first (queues read in turn).
  std::vector<SentMessage> take();
  /// Only the CC messages to the GSM task.
  std::vector<SentMessage> take_gsm();
};

const char* cc_msg_short_name(int msg_id);

}  // namespace ccapptest
