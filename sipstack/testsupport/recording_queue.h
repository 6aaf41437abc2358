#pragma once
// Stands in for a task's queue: the test puts a queue of its own in place of a task's queue
// global (the MiscApp, GSM, SIP or CCApp queue) and reads what was posted there, command and
// bytes. The previous queue comes back when it goes.

#include <cstdint>
#include <cstring>
#include <vector>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/zpr_msgq.h"

namespace siptest {

class RecordingQueue {
 public:
  struct Posted {
    uint32_t command;
    std::vector<uint8_t> bytes;
    template <typename T>
    T as() const {
      T value{};
      memcpy(static_cast<void*>(&value), bytes.data(), bytes.size() < sizeof(T) ? bytes.size() : sizeof(T));
      return value;
    }
  };

  /// `ccapp`: the queue is the application task's (posts check that it is open).
  explicit RecordingQueue(zprMsgQueue_t& global, bool ccapp = false)
      : global_(global), previous_(global), queue_(zprCreateMessageQueue("recording")), ccapp_(ccapp) {
    global_ = queue_;
    if (ccapp_) ccapp_queue_open = true;
  }
  ~RecordingQueue() {
    take();
    if (ccapp_) ccapp_queue_open = false;
    global_ = previous_;
    zprDestroyMessageQueue(queue_);
  }
  RecordingQueue(const RecordingQueue&) = delete;
  RecordingQueue& operator=(const RecordingQueue&) = delete;

  /// Everything posted since the last call, oldest first (the buffers are released).
  std::vector<Posted> take() {
    std::vector<Posted> out;
    for (;;) {
      zpr_msg_header_rec_t* header = nullptr;
      void* buffer = zprGetMessage(queue_, 0, &header);
      if (!buffer && !header) break;
      Posted posted{header ? header->command : 0u, {}};
      if (header && buffer) {
        auto* bytes = static_cast<uint8_t*>(buffer);
        posted.bytes.assign(bytes, bytes + header->data_len);
      }
      if (header) zprReleaseSysHeader(header);
      if (buffer) zprReleaseBuffer(buffer);
      out.push_back(std::move(posted));
    }
    return out;
  }
  zprMsgQueue_t queue() const { return queue_; }

 private:
  zprMsgQueue_t& global_;
  zprMsgQueue_t previous_;
  zprMsgQueue_t queue_;
  bool ccapp_;
};

}  // namespace siptest
